#pragma once

#include "app/UploadRecords.h"

#include <QByteArray>
#include <QVector>

#include <optional>

// Which stretches of a lesson were watched: a range covers continuous playback between two jumps, and one of
// 5 seconds or less is not counted. Boundaries stay in seconds; the viewing report rounds them to its units.
namespace WatchedRanges {

constexpr int shortestSeconds = 5;

// The range from start to position when it is long enough to count.
std::optional<UploadRecords::Span> Closed(int start, int position);

// What this machine keeps of a lesson's watching: the union of every range watched, in whole seconds.
// Sorted, overlapping and touching ranges joined; empty and backward ones dropped.
QVector<UploadRecords::Span> Joined(QVector<UploadRecords::Span> ranges);
// The seconds the ranges cover (joined first).
int Seconds(const QVector<UploadRecords::Span>& ranges);
// Kept as pairs of 32-bit little-endian seconds; what cannot be read back is dropped.
QByteArray Encoded(const QVector<UploadRecords::Span>& ranges);
QVector<UploadRecords::Span> Decoded(const QByteArray& bytes);

} // namespace WatchedRanges
