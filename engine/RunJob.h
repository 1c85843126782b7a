#pragma once

#include "engine/RunSettings.h"

#include <QByteArray>
#include <QString>

// Everything a playback run needs, made by the caller: which file to play and fetch, what its header must
// name, where it is served, where to begin and with which preferences. The engine reads nothing else.
struct RunJob
{
    QByteArray
        entry;      // the entry's identifier: the header must name it, and every signal of the run carries it
    QByteArray lid; // the package identifier the header must name
    QString folder; // the course folder holding the file
    QString fileName;
    qint64 mediaSize = 0; // of the media alone, without the header
    int mask = 0;         // the download hosts that serve the file, one bit each
    QString prefix;       // host suffix and course folder on the download hosts
    int resume = 0;       // seconds to begin at
    RunSettings settings;
};
