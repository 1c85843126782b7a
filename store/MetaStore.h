#pragma once

#include "player/SubtitleRules.h"

#include <QByteArray>
#include <QSet>

// The metas table: one number per entry identifier under key 0 (a lesson's resume position in whole
// seconds, an exam's start of the retake wait), under key 1 the mark of a lesson played to its end, and
// under key 2, per course identifier, the learner's subtitle choice.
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

} // namespace MetaStore
