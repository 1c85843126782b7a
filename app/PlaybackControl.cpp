#include "app/PlaybackControl.h"

#include "engine/Decoder.h"
#include "store/MetaStore.h"

PlaybackControl::PlaybackControl(Decoder& decoder, QObject* parent) : QObject(parent), engine(decoder) {}

int PlaybackControl::Open(const CourseEntry& media, const CoursePlace& course, const RunSettings& settings)
{
    entry = media;
    open = true;
    position = 0;
    rangeStart = 0;
    playable = 0;
    ranges.clear();
    run = engine.Open(entry, course, settings);
    return run;
}

QByteArray PlaybackControl::Stop(bool closing)
{
    QByteArray report;
    if (open) {
        MetaStore::SetPosition(entry.id, position);
        closeRange();
        if (!ranges.isEmpty()) report = UploadRecords::ViewingPayload(entry.id, ranges).bytes;
        ranges.clear();
        position = 0;
        rangeStart = 0;
        open = false;
    }
    run = 0;
    engine.Stop(closing);
    return report;
}

void PlaybackControl::Position(int seconds, bool seeked)
{
    if (!open) return;
    if (seeked) {
        closeRange();
        rangeStart = seconds;
    }
    position = seconds;
}

void PlaybackControl::Playable(int seconds)
{
    if (open) playable = seconds;
}

void PlaybackControl::closeRange()
{
    if (const auto range = WatchedRanges::Closed(rangeStart, position)) ranges.append(*range);
}
