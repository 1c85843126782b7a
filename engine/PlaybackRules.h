#pragma once

#include <QtGlobal>

#include <vector>

// The pure rules of a playback run: where it starts, which pictures it shows, how far it may seek and
// when the reader waits for the fetch. Plain values in and out, so each rule is checked by a table.
namespace PlaybackRules {

// The demuxer reads in blocks of this size; less than one block ahead of the reader means it must wait.
constexpr int readBlock = 131072;
// A stored position this close to the end starts the entry from the beginning instead.
constexpr int resumeMargin = 30;
// With fewer frames than this queued, decoding has fallen behind the sound and pictures give way.
constexpr int lowQueue = 4;

// Second at which an entry starts: the stored position when it is fetched already and more than the
// margin before the end, else 0.
int resumeStart(int stored, int playable, int duration);

// Whether the n-th decoded picture since the last start or seek is dropped. At rates above 1 only a
// share 1/rate is shown; a low queue drops pictures until the sound's lead is back (only when sound
// paces playback: without it the queue holds nothing but pictures). The first picture, and the first
// one after a seek (skipping), always shows.
bool dropsPicture(double n, double rate, bool skipping, int queued, bool pacedBySound);

// One entry of the audio stream's seek index: byte position inside the media stream and time stamp.
struct IndexPoint
{
    qint64 position;
    qint64 timestamp;
};

struct Extent
{
    int seconds;
    int cursor; // where the next search starts; positions only grow, so it never moves back
};

// Seconds from the start that are fetched: the time stamp of the last index entry whose data starts
// before the fetched length. The whole duration when the file is complete, has no index, or every
// entry is fetched.
Extent playableExtent(const std::vector<IndexPoint>& index, int cursor, qint64 fetched, qint64 total,
                      int headerLength, int timeBaseNum, int timeBaseDen, int duration);

// Whole seconds of a time stamp, truncated toward zero.
int wholeSeconds(qint64 timestamp, int timeBaseNum, int timeBaseDen);
// The time stamp of a second, within [0, streamDuration] when the duration is known (positive).
qint64 streamTimestamp(int seconds, int timeBaseNum, int timeBaseDen, qint64 streamDuration);

// Whether a read at filePos must first wait for the fetch: the file is incomplete and less than one
// block is fetched beyond the read.
bool readMustWait(qint64 fetched, qint64 filePos, qint64 total);
// Bytes to wait for, counted from the fetched length when the wait starts: a cushion of pcache
// mebibytes beyond the read position, or the rest of the file.
qint64 cushionTarget(qint64 fetched, qint64 filePos, qint64 total, int pcache);

} // namespace PlaybackRules
