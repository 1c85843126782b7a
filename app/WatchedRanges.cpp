#include "app/WatchedRanges.h"

namespace WatchedRanges {

std::optional<UploadRecords::Span> Closed(int start, int position)
{
    if (position - start <= shortestSeconds) return std::nullopt;
    return UploadRecords::Span{double(start), double(position)};
}

} // namespace WatchedRanges
