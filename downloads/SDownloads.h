#pragma once

#include "library/WPane.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QTimer>

#include <functional>

class QLabel;
class QVBoxLayout;
class SDownloader;
class WDownload;

// The download list: files queued to be fetched whole ahead of time, one at a time, only inside the daily
// window and only while nothing plays. The queue lives in the downloads table; the worker fetches.
class SDownloads : public WPane
{
    Q_OBJECT
public:
    explicit SDownloads(QWidget* parent = nullptr);
    ~SDownloads() override;

    // Queues a file; a file queued already is left as it is. False when nothing was added.
    bool Add(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid, int low, qint64 size,
             const QString& name);
    void Remove(WDownload* entry);
    void Next();
    // The user's pause (or resume). Pausing for the file of mid waits until the worker has let go of it, so
    // the caller may open the file next; pausing for any other file does not wait.
    void Pause(bool pause, const QByteArray& mid);
    // The hold while a lesson plays, apart from the user's pause: the list runs only when neither holds, so
    // a lesson never undoes the user's pause, nor the user's resume the lesson's hold. Holding for the
    // lesson's file waits until the worker has let go of it, and the list stays off that file until
    // FileClosed says the engine's run on it (one per hold) has closed it.
    void HoldForPlayback(const QByteArray& mid);
    void ReleasePlayback();
    void FileClosed(const QByteArray& mid);
    // The window's hours as the settings page sets them; from -1 turns scheduled downloading off.
    void Window(int from, int till);
    void Check();
    void ResetErrors();
    void Report(double fraction, int code, int detail, qint64 id);

    // Keeps the worker away from an entry's files while they are deleted; a job on them is stopped first.
    void Hold(const QByteArray& mid);
    void Release(const QByteArray& mid);
    // The same for every file of a course, while the course's files are deleted.
    void HoldCourse(const QByteArray& lid, const QByteArray& cid);
    void ReleaseCourse(const QByteArray& lid, const QByteArray& cid);

    // The clock the window is checked against; the system's local time unless a test sets another.
    void SetClock(std::function<QDateTime()> now) { clock = std::move(now); }

    QList<WDownload*> Entries() const { return list; }
    WDownload* Current() const { return current; }
    SDownloader* Worker() const { return worker; }
    bool InWindow() const { return inWindow; }
    bool Paused() const { return paused; }
    bool PlaybackHeld() const { return playbackHold; }
    const QTimer& Timer() const { return timer; }
    BButton* PauseButton() const { return pauseButton; }
    BButton* ResetButton() const { return resetButton; }
    BButton* HelpButton() const { return helpButton; }
    QLabel* EmptyLabel() const { return emptyLabel; }
    QLabel* OffLabel() const { return offLabel; }

private:
    WDownload* entry(qint64 id) const;
    // Clears running and stops the job; when it is on the file of mid, waits until the worker has let go.
    void stopWorker(const QByteArray& mid);
    bool isHeld(const WDownload* item) const;
    void showPauseIcon();
    QLabel* notice(const QString& text);

    int from = -1;
    int till = 0;
    bool inWindow = false;
    bool paused = false;
    bool playbackHold = false;
    // Files the engine has (or is about to have) open, with the number of runs on each: never fetched here
    // meanwhile.
    QHash<QByteArray, int> openFiles;
    QTimer timer;
    BButton* pauseButton;
    BButton* resetButton;
    BButton* helpButton;
    QLabel* emptyLabel;
    QLabel* offLabel;
    QVBoxLayout* column;
    QList<WDownload*> list;
    SDownloader* worker;
    WDownload* current = nullptr;
    QIcon playIcon;
    QIcon pauseIcon;
    QIcon playOnIcon;
    QIcon pauseOnIcon;
    QSet<QByteArray> held;
    QSet<QByteArray> heldCourses; // lid + cid
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};
