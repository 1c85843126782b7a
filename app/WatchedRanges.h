#pragma once

#include "app/UploadRecords.h"

#include <optional>

// Which stretches of a lesson were watched: a range covers continuous playback between two jumps, and one of
// 5 seconds or less is not counted. Boundaries stay in seconds; the viewing report rounds them to its units.
namespace WatchedRanges {

constexpr int shortestSeconds = 5;

// The range from start to position when it is long enough to count.
std::optional<UploadRecords::Span> Closed(int start, int position);

} // namespace WatchedRanges
