#pragma once

#include "store/DownloadStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <functional>

class SDownloader;

// The download list: files queued to be fetched whole ahead of time, one at a time, only inside the daily
// window and only while neither the user's pause nor a playing lesson holds it. The queue lives in the
// downloads table; the worker fetches on its own thread. Nothing here waits for the worker: a caller that
// needs it off a file (to open or delete the file) gives a continuation, which runs once the worker has let
// go of the file, at once when it has not got it.
class DownloadQueue : public QObject
{
    Q_OBJECT
public:
    struct Item
    {
        DownloadStore::Row row;
        // 0 waiting, -1 interrupted, above 0 failed with that code (DownloadRules::Result or an HTTP status).
        int state = 0;
    };

    // Reads the queue from the downloads table. Off until Window sets the daily hours.
    explicit DownloadQueue(QObject* parent = nullptr);
    // Ends the worker's thread; a job still running ends without a report.
    ~DownloadQueue() override;

    // Queues a file; a file queued already is left as it is. False when nothing was added.
    bool Add(const DownloadStore::Row& row);
    void Remove(qint64 id);
    // Starts the first eligible file when nothing holds the list and the worker is idle.
    void Next();
    // The user's pause (or resume). Stops the job, never waits for it.
    void Pause(bool pause);
    // The hold while a lesson plays, apart from the user's pause: the list runs only when neither holds, so
    // a lesson never undoes the user's pause, nor the user's resume the lesson's hold. The list stays off
    // the lesson's file until FileClosed says the engine's run on it (one per hold) has closed it; then runs
    // once the worker has let go of that file, unless context has gone meanwhile.
    void HoldForPlayback(const QByteArray& mid, const QObject* context, std::function<void()> then);
    // The lesson ended. The list resumes after the events already queued, so a lesson opened right after
    // another keeps it held throughout.
    void ReleasePlayback();
    void FileClosed(const QByteArray& mid);
    // Keeps the worker away from an entry's files while they are deleted; then runs once it has let go.
    void Hold(const QByteArray& mid, const QObject* context, std::function<void()> then);
    void Release(const QByteArray& mid);
    // The same for every file of a course.
    void HoldCourse(const QByteArray& lid, const QByteArray& cid, const QObject* context,
                    std::function<void()> then);
    void ReleaseCourse(const QByteArray& lid, const QByteArray& cid);
    // The daily hours as the settings page sets them; from -1 turns scheduled downloading off.
    void Window(int from, int till);
    // Checks the clock against the window, and again at its next edge.
    void Check();
    void ResetErrors();
    // The user's limit on what the library keeps on disk, in bytes; 0 turns it off. The list stops before a
    // file whose missing bytes would take the library past it; a new limit lets it check again.
    void Limit(qint64 bytes);

    // The clock the window is checked against; the system's local time unless a test sets another.
    void SetClock(std::function<QDateTime()> now) { clock = std::move(now); }

    const QVector<Item>& Items() const { return items; }
    // The row of the job started last, 0 before any; it stays after the row left the queue.
    qint64 Current() const { return current; }
    SDownloader* Worker() const { return worker; }
    bool WindowSet() const { return from != -1; }
    bool InWindow() const { return inWindow; }
    bool Paused() const { return paused; }
    bool PlaybackHeld() const { return playbackHold; }
    qint64 StorageLimit() const { return limit; }
    // Stopped before a file that would take the library past the limit.
    bool LimitReached() const { return limitReached; }
    const QTimer& Timer() const { return timer; }

signals:
    void Added(const DownloadStore::Row& row);
    void Removed(qint64 id);
    void Started(qint64 id);
    void Progress(qint64 id, double fraction);
    // The job ended short of the whole file: code -1 (interrupted) or above 0, as Item::state.
    void Stopped(qint64 id, int code, int detail);
    void ErrorsReset();
    // The pause, the window, whether the list is on, or whether it stopped at the storage limit changed.
    void StateChanged();
    // A course's files are held (while they are deleted) or released.
    void CourseHeld(const QByteArray& lid, const QByteArray& cid, bool held);

private:
    struct Waiting
    {
        QPointer<const QObject> context;
        std::function<void()> then;
    };
    void report(double fraction, int code, int detail, qint64 id);
    int indexOf(qint64 id) const;
    bool isHeld(const Item& item) const;
    // Clears running and stops the job, if any.
    void stopWorker();
    // Whether the worker still has a file the test names open.
    bool workerHas(const std::function<bool(const DownloadStore::Row&)>& names) const;
    // Runs then now when the worker has none of the files the test names, else once it has let go.
    void afterLetGo(const std::function<bool(const DownloadStore::Row&)>& names, const QObject* context,
                    std::function<void()> then);
    void letGo();
    // Something that may change the measure happened (files deleted, the limit or the queue changed): a
    // stop at the limit, or one a job in flight is about to report, no longer stands.
    void checkLimitAgain();

    int from = -1;
    int till = 0;
    bool inWindow = false;
    bool paused = false;
    bool playbackHold = false;
    qint64 limit = 0;
    bool limitReached = false;
    // Counts checkLimitAgain: a job's LimitReached stops the list only if nothing has changed since it began.
    int limitRound = 0;
    int jobLimitRound = 0;
    // Files the engine has (or is about to have) open, with the number of runs on each: never fetched here
    // meanwhile.
    QHash<QByteArray, int> openFiles;
    QSet<QByteArray> held;
    QSet<QByteArray> heldCourses; // lid + cid
    QVector<Item> items;
    qint64 current = 0;
    DownloadStore::Row job; // of the worker's job while it is busy
    QVector<Waiting> waiting;
    SDownloader* worker;
    QTimer timer;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};
