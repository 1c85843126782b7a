#include "downloads/DownloadQueue.h"

#include "downloads/DownloadRules.h"
#include "downloads/SDownloader.h"
#include "engine/HandOver.h"
#include "library/CourseDocument.h"

#include <QDir>
#include <QFileDevice>

DownloadQueue::DownloadQueue(QObject* parent) : QObject(parent)
{
    QVector<DownloadStore::Row> rows;
    DownloadStore::List(rows);
    for (const DownloadStore::Row& row : rows)
        items.append({row, 0});

    worker = new SDownloader;
    connect(worker, &SDownloader::Reported, this, &DownloadQueue::report, Qt::QueuedConnection);
    timer.setSingleShot(true);
    timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&timer, &QTimer::timeout, this, &DownloadQueue::Check);
}

DownloadQueue::~DownloadQueue()
{
    delete worker;
}

int DownloadQueue::indexOf(qint64 id) const
{
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).row.id == id) return i;
    return -1;
}

bool DownloadQueue::Add(const DownloadStore::Row& row)
{
    const qint64 id = DownloadStore::Add(row);
    if (id == 0) return false;
    Item item{row, 0};
    item.row.id = id;
    items.append(item);
    emit Added(item.row);
    Next();
    return true;
}

void DownloadQueue::Remove(qint64 id)
{
    const int at = indexOf(id);
    if (at < 0) return;
    DownloadStore::Remove(id);
    items.remove(at);
    emit Removed(id);
    checkLimitAgain();
    if (id == current && worker->busy) {
        // The job's final report starts the next entry.
        stopWorker();
        return;
    }
    Next();
}

void DownloadQueue::Next()
{
    // The last job may have ended without its report heard yet: its file is closed, and the next job
    // must not keep those waiting for it.
    if (!worker->busy && !waiting.isEmpty()) letGo();
    if (paused || playbackHold || !inWindow || limitReached || worker->busy) return;
    DownloadLimit storage{limit, {}};
    // The store has said what went wrong; the list tries again at its next start.
    if (limit > 0 && !DownloadStore::CourseFolders(storage.folders)) return;
    for (int i = 0; i < items.size(); ++i) {
        Item& item = items[i];
        if (item.state >= 1 || isHeld(item) || openFiles.contains(item.row.mid)) continue;
        const DownloadStore::Row row = item.row;
        QString folder;
        const DownloadStore::Found found = DownloadStore::CourseFolder(row.lid, row.cid, folder);
        // The store has said what went wrong; the entry stays eligible for the next try.
        if (found == DownloadStore::Found::Failed) return;
        const QString name = CourseDocument::mediaFileName(row.mid, row.low);
        int refused = 0;
        int detail = 0;
        if (found == DownloadStore::Found::No || name.isEmpty()) {
            refused = DownloadRules::CourseMissing;
        } else if (QDir::isRelativePath(folder)) {
            // A relative folder would resolve against wherever the program runs: no file is written there.
            refused = DownloadRules::OpenFailed;
            detail = int(QFileDevice::OpenError);
        }
        if (refused != 0) {
            item.state = refused;
            emit Stopped(row.id, refused, detail);
            continue;
        }
        current = row.id;
        job = row;
        const QString address = DownloadRules::addressTemplate(row.lid, row.cid, row.mid, row.low);
        const QString path = QDir(folder).filePath(name);
        jobLimitRound = limitRound;
        worker->busy = true;
        worker->running = true;
        HandOver::Queue(worker, [w = worker, address, path, size = row.size, id = row.id, storage] {
            w->Start(address, path, size, id, storage);
        });
        emit Started(row.id);
        return;
    }
}

void DownloadQueue::stopWorker()
{
    worker->running = false;
    HandOver::Queue(worker, &SDownloader::Stop);
}

bool DownloadQueue::workerHas(const std::function<bool(const DownloadStore::Row&)>& names) const
{
    return worker->busy && names(job);
}

void DownloadQueue::afterLetGo(const std::function<bool(const DownloadStore::Row&)>& names,
                               const QObject* context, std::function<void()> then)
{
    if (!then) return;
    if (workerHas(names))
        waiting.append({context, std::move(then)});
    else
        then();
}

void DownloadQueue::letGo()
{
    // A continuation may add waiters of its own (it cannot while the worker is idle, but it may start a
    // lesson that holds again): run the ones taken now.
    const QVector<Waiting> due = std::exchange(waiting, {});
    for (const Waiting& wait : due)
        if (wait.context) wait.then();
}

void DownloadQueue::Pause(bool pause)
{
    paused = pause;
    if (paused || playbackHold || !inWindow)
        stopWorker();
    else
        Next();
    emit StateChanged();
}

void DownloadQueue::HoldForPlayback(const QByteArray& mid, const QObject* context, std::function<void()> then)
{
    playbackHold = true;
    ++openFiles[mid];
    stopWorker();
    afterLetGo([mid](const DownloadStore::Row& row) { return row.mid == mid; }, context, std::move(then));
}

void DownloadQueue::ReleasePlayback()
{
    playbackHold = false;
    QTimer::singleShot(0, this, &DownloadQueue::Next);
}

void DownloadQueue::FileClosed(const QByteArray& mid)
{
    const auto found = openFiles.find(mid);
    if (found == openFiles.end()) return;
    if (--found.value() > 0) return;
    openFiles.erase(found);
    Next();
}

void DownloadQueue::Hold(const QByteArray& mid, const QObject* context, std::function<void()> then)
{
    held.insert(mid);
    const auto names = [mid](const DownloadStore::Row& row) { return row.mid == mid; };
    if (workerHas(names)) stopWorker();
    afterLetGo(names, context, std::move(then));
}

void DownloadQueue::Release(const QByteArray& mid)
{
    held.remove(mid);
    // The entry's files were being deleted: the library may now fit under the limit.
    checkLimitAgain();
    Next();
}

void DownloadQueue::HoldCourse(const QByteArray& lid, const QByteArray& cid, const QObject* context,
                               std::function<void()> then)
{
    heldCourses.insert(lid + cid);
    emit CourseHeld(lid, cid, true);
    const auto names = [lid, cid](const DownloadStore::Row& row) { return row.lid == lid && row.cid == cid; };
    if (workerHas(names)) stopWorker();
    afterLetGo(names, context, std::move(then));
}

void DownloadQueue::ReleaseCourse(const QByteArray& lid, const QByteArray& cid)
{
    heldCourses.remove(lid + cid);
    emit CourseHeld(lid, cid, false);
    checkLimitAgain();
    Next();
}

bool DownloadQueue::isHeld(const Item& item) const
{
    return held.contains(item.row.mid) || heldCourses.contains(item.row.lid + item.row.cid);
}

void DownloadQueue::Window(int first, int last)
{
    from = first;
    till = last;
    inWindow = false;
    timer.stop();
    if (from != -1) {
        Check();
    } else {
        stopWorker();
        emit StateChanged();
    }
}

void DownloadQueue::Check()
{
    const DownloadRules::WindowCheck check = DownloadRules::checkWindow(clock(), from, till);
    inWindow = check.inWindow;
    timer.start(int(check.timerMs));
    Pause(paused);
}

void DownloadQueue::ResetErrors()
{
    for (Item& item : items)
        item.state = 0;
    emit ErrorsReset();
    Next();
}

void DownloadQueue::Limit(qint64 bytes)
{
    limit = bytes;
    checkLimitAgain();
    Next();
}

void DownloadQueue::checkLimitAgain()
{
    ++limitRound;
    if (!limitReached) return;
    limitReached = false;
    emit StateChanged();
}

void DownloadQueue::report(double fraction, int code, int detail, qint64 id)
{
    const int at = indexOf(id);
    if (code == DownloadRules::LimitReached) {
        // Not the entry's failure: it stays first in line, and nothing of its file changed.
        if (at >= 0) {
            items[at].state = DownloadRules::Interrupted;
            emit Stopped(id, DownloadRules::Interrupted, 0);
        }
        if (!worker->busy) letGo();
        if (jobLimitRound == limitRound) {
            limitReached = true;
            emit StateChanged();
        } else {
            Next();
        }
        return;
    }
    if (fraction < 1 && at >= 0) {
        emit Progress(id, fraction);
        if (code != 0) {
            items[at].state = code;
            emit Stopped(id, code, detail);
        }
    }
    // The worker clears busy once it has closed the job's file, before its last report.
    if (!worker->busy) letGo();
    if (fraction >= 1) {
        // An entry removed meanwhile has gone already; the next one starts all the same.
        if (at >= 0)
            Remove(id);
        else
            Next();
    } else if (code != 0) {
        Next();
    }
}
