/*
 * Carries one entry at a time from Open to Stop, between the download list and the engine. Open
 * resets the state and hands the list a start callback, which may run at once or later. Position
 * reports then extend the current range, and Stop turns the collected ranges into the report and
 * the stored record. The opens counter ties a late callback to the Open that made it.
 */
#include "app/PlaybackControl.h"

#include "app/Access.h"
#include "downloads/DownloadQueue.h"
#include "engine/Decoder.h"
#include "store/MetaStore.h"

PlaybackControl::PlaybackControl(Decoder& decoder, DownloadQueue* downloads, QObject* parent)
    : QObject(parent), engine(decoder), list(downloads)
{
    // Each run on a file the list was kept off ends with the engine closing it; runs opened elsewhere are
    // not counted there and change nothing.
    if (list)
        connect(
            &engine, &Decoder::Closed, this, [this](const RunId& id) { list->FileClosed(id.entry); },
            Qt::QueuedConnection);
}

RunJob PlaybackControl::JobFor(const CourseEntry& entry, const CoursePlace& course,
                               const RunSettings& settings)
{
    // Chosen once, so that name, size and mask all describe the same file.
    const int variant = entry.Variant(settings.vlow);
    RunJob job;
    job.entry = entry.id;
    job.lid = course.lid;
    job.folder = course.folder;
    job.fileName = entry.FileName(variant);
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
    // Stays 0 until start has run, which tells the caller that the file is still being waited for.
    run = 0;
    const int serial = ++opens;
    const RunJob job = JobFor(entry, course, settings);
    const auto start = [this, serial, job] {
        if (serial == opens)
            run = engine.Open(job);
        else if (list)
            list->FileClosed(job.entry); // stopped first: the engine never had the file
    };
    if (list)
        list->HoldForPlayback(entry.id, this, start);
    else
        start();
    return run;
}

QByteArray PlaybackControl::Stop(bool closing)
{
    QByteArray report;
    if (open) {
        // Everything stored here is keyed by the entry's identifier, so it has to happen before
        // another Open replaces the entry.
        MetaStore::SetPosition(entry.id, position);
        // The range still running is not in the list yet; without this, an entry played without a
        // jump would report nothing.
        closeRange();
        if (!ranges.isEmpty()) {
            report = UploadRecords::ViewingPayload(entry.id, ranges).bytes;
            // Kept here too, joined with what was watched before: the report leaves with the queue.
            MetaStore::SetWatched(
                entry.id,
                WatchedRanges::Encoded(WatchedRanges::Decoded(MetaStore::Watched(entry.id)) + ranges));
        }
        ranges.clear();
        position = 0;
        rangeStart = 0;
        open = false;
    }
    run = 0;
    // Counted even when no entry is open, so a start still waiting at the list finds its serial
    // outdated.
    ++opens;
    // The engine is told to stop before the list is released to work on files again.
    engine.Stop(closing);
    if (list && !closing) list->ReleasePlayback();
    return report;
}

void PlaybackControl::Ended()
{
    // Has an effect only before Stop, which clears open.
    if (open) MetaStore::SetFinished(entry.id);
}

void PlaybackControl::Position(int seconds, bool seeked)
{
    if (!open) return;
    if (seeked) {
        // Has to run while position still holds the place before the jump. Played from 0 to 40 and
        // then moved to 100, the range closes as 0 to 40 and the next starts at 100; with position
        // updated first, the skipped 60 seconds would count as watched.
        closeRange();
        rangeStart = seconds;
    }
    position = seconds;
}

void PlaybackControl::Playable(int seconds)
{
    if (open) playable = seconds;
}

Platform::Awake PlaybackControl::AwakeWhile(bool playing) const
{
    if (!playing || !open) return Platform::Awake::None;
    return entry.audio ? Platform::Awake::System : Platform::Awake::Display;
}

void PlaybackControl::closeRange()
{
    // Closed decides whether the stretch counts; when it gives nothing, the list stays as it is.
    if (const auto range = WatchedRanges::Closed(rangeStart, position)) ranges.append(*range);
}
