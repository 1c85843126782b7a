/*
 * Reduces stretches of playback to a normal form of whole-second ranges and stores that form as
 * bytes. Joined makes the form; Seconds, Encoded and Decoded all go through it, so an overlap
 * counts once and pairs come out sorted and disjoint.
 */
#include "app/WatchedRanges.h"

#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>

namespace WatchedRanges {

std::optional<UploadRecords::Span> Closed(int start, int position)
{
    // Exactly 5 seconds is too short: 10 to 15 gives nothing, 10 to 16 a range.
    if (position - start <= shortestSeconds) return std::nullopt;
    return UploadRecords::Span{double(start), double(position)};
}

QVector<UploadRecords::Span> Joined(QVector<UploadRecords::Span> ranges)
{
    for (auto& range : ranges) {
        range.first = std::max(0.0, std::floor(range.first));
        range.last = std::ceil(range.last);
    }
    // Negated so that a NaN end, which compares false, is dropped too.
    ranges.erase(std::remove_if(ranges.begin(), ranges.end(),
                                [](const UploadRecords::Span& range) { return !(range.last > range.first); }),
                 ranges.end());
    std::sort(ranges.begin(), ranges.end(),
              [](const UploadRecords::Span& a, const UploadRecords::Span& b) { return a.first < b.first; });
    QVector<UploadRecords::Span> joined;
    for (const auto& range : ranges) {
        // Touching counts as overlapping: 0-10 and 10-20 become 0-20, and 5-10 after 0-30 leaves
        // 0-30.
        if (!joined.isEmpty() && range.first <= joined.last().last)
            joined.last().last = std::max(joined.last().last, range.last);
        else
            joined.append(range);
    }
    return joined;
}

int Seconds(const QVector<UploadRecords::Span>& ranges)
{
    double seconds = 0;
    for (const auto& range : Joined(ranges))
        seconds += range.last - range.first;
    return int(std::min(seconds, double(INT_MAX)));
}

QByteArray Encoded(const QVector<UploadRecords::Span>& ranges)
{
    QByteArray bytes;
    for (const auto& range : Joined(ranges)) {
        for (double seconds : {range.first, range.last}) {
            // Clamped first, as a double beyond the 32-bit range has no defined conversion.
            const qint32 value = qint32(std::min(seconds, double(INT32_MAX)));
            char raw[4];
            qToLittleEndian(value, raw);
            bytes.append(raw, 4);
        }
    }
    return bytes;
}

QVector<UploadRecords::Span> Decoded(const QByteArray& bytes)
{
    QVector<UploadRecords::Span> ranges;
    // A trailing piece shorter than 8 bytes is ignored.
    for (int at = 0; at + 8 <= bytes.size(); at += 8) {
        const qint32 first = qFromLittleEndian<qint32>(bytes.constData() + at);
        const qint32 last = qFromLittleEndian<qint32>(bytes.constData() + at + 4);
        ranges.append({double(first), double(last)});
    }
    return Joined(ranges);
}

} // namespace WatchedRanges
