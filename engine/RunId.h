#pragma once

#include <QByteArray>
#include <QMetaType>

// Which playback run an engine signal comes from: the entry's identifier and the number Open returned.
// A receiver compares the number with the run it is waiting for and drops what belongs to an older one.
struct RunId
{
    QByteArray entry;
    int number = 0;
};
Q_DECLARE_METATYPE(RunId)
