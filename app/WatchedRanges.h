#pragma once

#include <QPair>
#include <QVector>
#include <QtGlobal>

#include <optional>

// Which stretches of a lesson were watched, in units of 5 seconds: a range covers continuous playback
// between two jumps, and one of 5 seconds or less is not counted.
namespace WatchedRanges {

constexpr int unitSeconds = 5;

using Range = QPair<qint16, qint16>;

// Seconds in units, rounded half away from zero, clamped to what 16 bits hold.
qint16 Units(int seconds);
// The range from start to position when it is long enough to count.
std::optional<Range> Closed(int start, int position);

} // namespace WatchedRanges
