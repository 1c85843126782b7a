#include "app/CourseProgress.h"

#include "app/WatchedRanges.h"

#include <algorithm>

namespace CourseProgress {

int Permille(const CourseContents& contents, const QHash<QByteArray, QByteArray>& watched,
             const QSet<QByteArray>& finished)
{
    qint64 total = 0;
    qint64 seen = 0;
    for (const CourseEntry& entry : contents.entries) {
        if (entry.kind != CourseEntry::Media || entry.duration <= 0) continue;
        total += entry.duration;
        if (finished.contains(entry.id)) {
            seen += entry.duration;
            continue;
        }
        // Ranges past the lesson's end (a longer file than the document says) count up to its length.
        QVector<UploadRecords::Span> ranges = WatchedRanges::Decoded(watched.value(entry.id));
        for (auto& range : ranges)
            range.last = std::min(range.last, double(entry.duration));
        seen += WatchedRanges::Seconds(ranges);
    }
    return total > 0 ? int(seen * 1000 / total) : 0;
}

} // namespace CourseProgress
