#include "app/PlaybackControl.h"

#include "app/Access.h"
#include "engine/Decoder.h"
#include "library/CourseDocument.h"
#include "store/MetaStore.h"

PlaybackControl::PlaybackControl(Decoder& decoder, QObject* parent) : QObject(parent), engine(decoder) {}

RunJob PlaybackControl::JobFor(const CourseEntry& entry, const CoursePlace& course, const RunSettings& settings)
{
    const int variant = CourseDocument::variant(settings.vlow, entry.sizes[1]);
    RunJob job;
    job.entry = entry.id;
    job.lid = course.lid;
    job.folder = course.folder;
    job.fileName = CourseDocument::mediaFileName(entry.id, variant);
    job.mediaSize = entry.sizes[variant];
    job.mask = entry.masks[variant];
    job.prefix = Access::DownloadPrefix(course.lid, course.cid);
    job.resume = settings.pcont ? MetaStore::Position(entry.id) : 0;
    job.settings = settings;
    return job;
}

int PlaybackControl::Open(const CourseEntry& media, const CoursePlace& course, const RunSettings& settings)
{
    entry = media;
    open = true;
    position = 0;
    rangeStart = 0;
    playable = 0;
    ranges.clear();
    run = engine.Open(JobFor(entry, course, settings));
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
