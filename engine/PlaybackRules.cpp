/*
 * Holds the arithmetic of playback: where to start, which pictures to drop, how far the fetched
 * bytes reach and when reading must wait. The functions keep no state; the caller carries the
 * index cursor from one call to the next.
 */
#include "engine/PlaybackRules.h"

#include <algorithm>
#include <cmath>

namespace PlaybackRules {

int resumeStart(int stored, int playable, int duration)
{
    return stored < playable && duration - stored > resumeMargin ? stored : 0;
}

bool dropsPicture(double n, double rate, bool skipping, int queued, bool pacedBySound)
{
    if (n == 0 || skipping) return false;
    // At rate 1.5 pictures 3 and 6 are dropped, one in three; at rates up to 1 the remainder stays
    // below 1.
    return std::fmod(n + 1, rate) >= 1 || (pacedBySound && queued < lowQueue);
}

Extent playableExtent(const std::vector<IndexPoint>& index, int cursor, qint64 fetched, qint64 total,
                      int headerLength, int timeBaseNum, int timeBaseDen, int duration)
{
    if (fetched >= total || index.empty()) return {duration, cursor};
    for (int i = std::max(cursor, 0); i < int(index.size()); ++i) {
        if (index[size_t(i)].position + headerLength < fetched) continue;
        if (i == 0) return {0, 0};
        // Point i is not fetched yet, so playback may reach the point before it, where the next
        // search resumes.
        return {wholeSeconds(index[size_t(i) - 1].timestamp, timeBaseNum, timeBaseDen), i - 1};
    }
    return {duration, cursor};
}

int wholeSeconds(qint64 timestamp, int timeBaseNum, int timeBaseDen)
{
    return timeBaseDen == 0 ? 0 : int(timeBaseNum * timestamp / timeBaseDen);
}

qint64 streamTimestamp(int seconds, int timeBaseNum, int timeBaseDen, qint64 streamDuration)
{
    if (timeBaseNum == 0) return 0;
    const qint64 ts = qint64(timeBaseDen) * seconds / timeBaseNum;
    return streamDuration > 0 ? std::clamp<qint64>(ts, 0, streamDuration) : std::max<qint64>(ts, 0);
}

bool readMustWait(qint64 fetched, qint64 filePos, qint64 total)
{
    return fetched < total && fetched - filePos < readBlock;
}

qint64 cushionTarget(qint64 fetched, qint64 filePos, qint64 total, int pcache)
{
    const qint64 shortfall = std::max<qint64>(filePos - fetched, 0);
    // The shortfall covers a read position already past the fetched bytes; the target never
    // exceeds what remains to fetch.
    return std::min(total - fetched, qint64(pcache) * 1048576 + shortfall);
}

} // namespace PlaybackRules
