#pragma once

#include "app/WatchedRanges.h"
#include "engine/RunJob.h"
#include "library/CourseContents.h"
#include "library/CoursePlace.h"

#include <QByteArray>
#include <QObject>

class Decoder;

// The window's part in playing a lesson: opens a media entry on the engine, follows the run's position
// reports, keeps the watched ranges and, when the entry stops, stores its position and gives back its
// viewing report. Plain values in and out; the window shows the results.
class PlaybackControl : public QObject
{
    Q_OBJECT
public:
    explicit PlaybackControl(Decoder& engine, QObject* parent = nullptr);

    // The engine's job for a media entry of the course: the variant the settings prefer, its file and hosts,
    // and the stored position when playback continues where it stopped.
    static RunJob JobFor(const CourseEntry& entry, const CoursePlace& course, const RunSettings& settings);

    // Opens a media entry of the course; returns the run number its signals will carry.
    int Open(const CourseEntry& entry, const CoursePlace& course, const RunSettings& settings);
    // Stores the position of the open entry, closes the running range and stops the run (closing also
    // ends the engine's thread). Returns the viewing report's payload, empty when nothing counts.
    QByteArray Stop(bool closing);
    // A position report of the open run: a jump closes the running range and starts the next.
    void Position(int seconds, bool seeked);
    // The open run's playable extent grew to seconds. The engine reports it from the moment the file opens,
    // before the entry starts and its control bar is loaded, so it is kept here for the bar to take up.
    void Playable(int seconds);
    int PlayableExtent() const { return playable; }

    bool HasEntry() const { return open; }
    // The media entry opened last; kept after it stops, for the error overlay's Retry and Redownload.
    const CourseEntry& Entry() const { return entry; }
    int Run() const { return run; }
    int CurrentPosition() const { return position; }
    const QVector<UploadRecords::Span>& Ranges() const { return ranges; }

private:
    void closeRange();

    Decoder& engine;
    CourseEntry entry;
    bool open = false;
    int run = 0;
    int position = 0;
    int rangeStart = 0;
    int playable = 0;
    QVector<UploadRecords::Span> ranges;
};
