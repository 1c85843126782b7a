#include "app/WatchedRanges.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace WatchedRanges {

qint16 Units(int seconds)
{
    const double units = std::round(double(seconds) / unitSeconds); // std::round rounds halves away from 0
    return qint16(std::clamp(units, double(std::numeric_limits<qint16>::min()),
                             double(std::numeric_limits<qint16>::max())));
}

std::optional<Range> Closed(int start, int position)
{
    if (position - start <= unitSeconds) return std::nullopt;
    return Range(Units(start), Units(position));
}

} // namespace WatchedRanges
