#pragma once

#include <QByteArray>
#include <QSet>

// The metas table: one number per entry identifier under key 0 (a lesson's resume position in whole
// seconds, an exam's start of the retake wait), and under key 1 the mark of a lesson played to its end.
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

} // namespace MetaStore
