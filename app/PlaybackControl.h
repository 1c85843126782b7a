#pragma once

#include "app/WatchedRanges.h"
#include "engine/RunJob.h"
#include "library/CourseContents.h"
#include "library/CoursePlace.h"
#include "platform/Platform.h"

#include <QByteArray>
#include <QObject>

class Decoder;
class DownloadQueue;

// The window's part in playing a lesson: holds the download list while a lesson is open and opens the
// entry on the engine once the list's worker has let go of its file, follows the run's position reports,
// keeps the watched ranges and, when the entry stops, stores its position, releases the list and gives back
// its viewing report. Plain values in and out; the window shows the results.
class PlaybackControl : public QObject
{
    Q_OBJECT
public:
    // list may be null: no download list to keep off the lesson's file.
    explicit PlaybackControl(Decoder& engine, DownloadQueue* list = nullptr, QObject* parent = nullptr);

    // The engine's job for a media entry of the course: the variant the settings prefer, its file and hosts,
    // and the stored position when playback continues where it stopped.
    static RunJob JobFor(const CourseEntry& entry, const CoursePlace& course, const RunSettings& settings);

    // Opens a media entry of the course; returns the run number its signals will carry, or 0 while the
    // download list's worker still has the file (the run starts once it has let go; Run says its number).
    // An entry stopped before then never starts.
    int Open(const CourseEntry& entry, const CoursePlace& course, const RunSettings& settings);
    // Stores the position of the open entry, closes the running range and stops the run (closing also
    // ends the engine's thread); unless closing, the download list may run again. Returns the viewing
    // report's payload, empty when nothing counts.
    QByteArray Stop(bool closing);
    // The open entry played to its end: it is marked so on this machine.
    void Ended();
    // A position report of the open run: a jump closes the running range and starts the next.
    void Position(int seconds, bool seeked);
    // The open run's playable extent grew to seconds. The engine reports it from the moment the file opens,
    // before the entry starts and its control bar is loaded, so it is kept here for the bar to take up.
    void Playable(int seconds);
    int PlayableExtent() const { return playable; }

    // What must stay awake while the open entry plays or not: a video keeps screen and system awake, an
    // audio lesson only the system; a pause or no entry releases both.
    Platform::Awake AwakeWhile(bool playing) const;

    bool HasEntry() const { return open; }
    // The media entry opened last; kept after it stops, for the error overlay's Retry and Redownload.
    const CourseEntry& Entry() const { return entry; }
    int Run() const { return run; }
    int CurrentPosition() const { return position; }
    const QVector<UploadRecords::Span>& Ranges() const { return ranges; }

private:
    void closeRange();

    Decoder& engine;
    DownloadQueue* list;
    int opens = 0; // each Open and Stop counts one: a start for an older count is dropped
    CourseEntry entry;
    bool open = false;
    int run = 0;
    int position = 0;
    int rangeStart = 0;
    int playable = 0;
    QVector<UploadRecords::Span> ranges;
};
