#pragma once

#include <QByteArray>

// The metas table: one number per entry identifier under key 0 (a lesson's resume position in whole
// seconds, an exam's start of the retake wait).
namespace MetaStore {

// The stored number, 0 without a row.
int Position(const QByteArray& id);
// The same in 64 bits, for numbers that are times in seconds since 1970.
qint64 Number(const QByteArray& id);
bool SetPosition(const QByteArray& id, qint64 value);

} // namespace MetaStore
