#pragma once

#include "player/SubtitleRules.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

// The metas table: one number per entry identifier under key 0 (a lesson's resume position in whole
// seconds, an exam's start of the retake wait), under key 1 the mark of a lesson played to its end, and
// under key 2, per course identifier, the learner's subtitle choice, under key 3 a lesson's watched ranges,
// and under key 4, per course identifier, where the learner left off.
namespace MetaStore {

// The stored number, 0 without a row.
int Position(const QByteArray& id);
// The same in 64 bits, for numbers that are times in seconds since 1970.
qint64 Number(const QByteArray& id);
bool SetPosition(const QByteArray& id, qint64 value);

// The lesson has played to its end on this machine.
bool SetFinished(const QByteArray& id);
// Every lesson that has; empty when the table cannot be read.
QSet<QByteArray> Finished();

// A course's subtitle choice; never chosen reads as off without a language.
SubtitleRules::Choice Subtitles(const QByteArray& cid);
bool SetSubtitles(const QByteArray& cid, const SubtitleRules::Choice& choice);

// A lesson's watched ranges as kept (WatchedRanges::Encoded); empty without a row.
QByteArray Watched(const QByteArray& id);
bool SetWatched(const QByteArray& id, const QByteArray& ranges);
// Every lesson's; empty when the table cannot be read.
QHash<QByteArray, QByteArray> AllWatched();

// Where the learner left a course: the lesson opened last, its title as the contents list it, and the share
// of the course's lessons watched, in thousandths.
struct LeftOff
{
    QByteArray entry;
    QString title;
    int permille = 0;
};
// An empty entry when the course was never played here.
LeftOff LeftOffOf(const QByteArray& cid);
bool SetLeftOff(const QByteArray& cid, const LeftOff& leftOff);
// Every course's, read at once for the course list.
QHash<QByteArray, LeftOff> AllLeftOff();

} // namespace MetaStore
