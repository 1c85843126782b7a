#include "downloads/SDownloads.h"

#include "app/Service.h"
#include "downloads/DownloadRules.h"
#include "downloads/SDownloader.h"
#include "downloads/WDownload.h"
#include "engine/HandOver.h"
#include "library/CourseDocument.h"
#include "store/DownloadStore.h"
#include "widgets/BButton.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDevice>
#include <QHBoxLayout>
#include <QLabel>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// How often the interface thread looks whether the worker has let go of a file that is about to be opened.
constexpr int releasePollMs = 10;
} // namespace

SDownloads::SDownloads(QWidget* parent) : WPane(parent)
{
    Title()->setText(tr("Download List"));
    playIcon = QIcon(QStringLiteral(":/img/play.svg"));
    pauseIcon = QIcon(QStringLiteral(":/img/pause.svg"));
    playOnIcon = QIcon(QStringLiteral(":/img/play_on.svg"));
    pauseOnIcon = QIcon(QStringLiteral(":/img/pause_on.svg"));

    resetButton = new BButton(QStringLiteral("refresh"), tr("Reset Errors"), 18, 30);
    resetButton->hide();
    rowLayout->addWidget(resetButton);
    pauseButton = new BButton(QStringLiteral("pause"), tr("Pause/Download"), 18, 30);
    rowLayout->addWidget(pauseButton);
    helpButton = new BButton(QStringLiteral("help"), tr("Downloads Help"), 18, 30);
    rowLayout->addWidget(helpButton);
    connect(resetButton, &QPushButton::clicked, this, &SDownloads::ResetErrors);
    connect(pauseButton, &QPushButton::clicked, this, [this] { Pause(!paused, QByteArray()); });
    connect(helpButton, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(Service::HelpUrl(QStringLiteral("downloads")))); });

    emptyLabel = notice(tr("Downloads Empty."));
    mainLayout->insertWidget(1, emptyLabel);
    offLabel = notice(tr("Downloads Off."));
    mainLayout->insertWidget(2, offLabel);
    // Off until the settings page applies the stored window.
    pauseButton->hide();

    auto* outer = new QVBoxLayout(Content());
    outer->setContentsMargins(15, 15, 15, 15);
    column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(15);
    outer->addLayout(column);
    outer->addStretch(1);

    QVector<DownloadStore::Row> rows;
    DownloadStore::List(rows);
    for (const DownloadStore::Row& row : rows) {
        auto* entry = new WDownload(this, row.id, row.lid, row.cid, row.mid, row.low, row.size, row.name);
        column->addWidget(entry);
        list.append(entry);
    }
    emptyLabel->setVisible(list.isEmpty());

    worker = new SDownloader;
    connect(worker, &SDownloader::Reported, this, &SDownloads::Report, Qt::QueuedConnection);
    timer.setSingleShot(true);
    timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&timer, &QTimer::timeout, this, &SDownloads::Check);
}

SDownloads::~SDownloads()
{
    delete worker;
}

QLabel* SDownloads::notice(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(15, 15, 15, 15);
    label->setStyleSheet(QStringLiteral("background: #402; border-top: 1px solid #102;"));
    return label;
}

WDownload* SDownloads::entry(qint64 id) const
{
    for (WDownload* item : list)
        if (item->id == id) return item;
    return nullptr;
}

bool SDownloads::Add(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid, int low,
                     qint64 size, const QString& name)
{
    const qint64 id = DownloadStore::Add({0, lid, cid, mid, low, size, name});
    if (id == 0) return false;
    auto* item = new WDownload(this, id, lid, cid, mid, low, size, name);
    column->addWidget(item);
    list.append(item);
    emptyLabel->hide();
    Next();
    return true;
}

void SDownloads::Remove(WDownload* item)
{
    if (!list.contains(item)) return;
    DownloadStore::Remove(item->id);
    item->hide();
    list.removeOne(item);
    if (list.isEmpty()) emptyLabel->show();
    if (item == current && worker->busy) {
        // The job's final report starts the next entry.
        worker->running = false;
        HandOver::Queue(worker, &SDownloader::Stop);
        return;
    }
    Next();
}

void SDownloads::Next()
{
    if (paused || playbackHold || !inWindow || worker->busy || list.isEmpty()) return;
    for (WDownload* item : list) {
        if (item->state >= 1 || isHeld(item) || openFiles.contains(item->mid)) continue;
        QString folder;
        const DownloadStore::Found found = DownloadStore::CourseFolder(item->lid, item->cid, folder);
        // The store has said what went wrong; the entry stays eligible for the next try.
        if (found == DownloadStore::Found::Failed) return;
        const QString name = CourseDocument::mediaFileName(item->mid, item->low);
        if (found == DownloadStore::Found::No || name.isEmpty()) {
            item->Error(DownloadRules::CourseMissing, 0);
            resetButton->show();
            continue;
        }
        // A relative folder would resolve against wherever the program runs: no file is written there.
        if (QDir::isRelativePath(folder)) {
            item->Error(DownloadRules::OpenFailed, int(QFileDevice::OpenError));
            resetButton->show();
            continue;
        }
        current = item;
        const QString address = DownloadRules::addressTemplate(item->lid, item->cid, item->mid, item->low);
        const QString path = QDir(folder).filePath(name);
        const qint64 size = item->size;
        const qint64 id = item->id;
        worker->busy = true;
        worker->running = true;
        HandOver::Queue(worker, [w = worker, address, path, size, id] { w->Start(address, path, size, id); });
        item->Busy(true);
        return;
    }
}

void SDownloads::stopWorker(const QByteArray& mid)
{
    worker->running = false;
    HandOver::Queue(worker, &SDownloader::Stop);
    if (!current || mid.isEmpty() || current->mid != mid) return;
    // The caller opens or deletes this file next: the worker must have closed it first. A stop ends a job
    // within one retry step, so this wait is short.
    while (worker->busy)
        QThread::msleep(releasePollMs);
}

void SDownloads::Pause(bool pause, const QByteArray& mid)
{
    paused = pause;
    if (paused || playbackHold || !inWindow)
        stopWorker(mid);
    else
        Next();
    showPauseIcon();
}

void SDownloads::HoldForPlayback(const QByteArray& mid)
{
    playbackHold = true;
    ++openFiles[mid];
    stopWorker(mid);
}

void SDownloads::ReleasePlayback()
{
    playbackHold = false;
    Next();
}

void SDownloads::FileClosed(const QByteArray& mid)
{
    const auto found = openFiles.find(mid);
    if (found == openFiles.end()) return;
    if (--found.value() > 0) return;
    openFiles.erase(found);
    Next();
}

void SDownloads::showPauseIcon()
{
    if (inWindow)
        pauseButton->setIcon(paused ? playOnIcon : pauseOnIcon);
    else
        pauseButton->setIcon(paused ? playIcon : pauseIcon);
}

void SDownloads::Window(int first, int last)
{
    offLabel->setVisible(first == -1);
    pauseButton->setVisible(first != -1);
    from = first;
    till = last;
    inWindow = false;
    timer.stop();
    if (from != -1) {
        Check();
    } else {
        worker->running = false;
        HandOver::Queue(worker, &SDownloader::Stop);
    }
}

void SDownloads::Check()
{
    const DownloadRules::WindowCheck check = DownloadRules::checkWindow(clock(), from, till);
    inWindow = check.inWindow;
    timer.start(int(check.timerMs));
    Pause(paused, QByteArray());
}

void SDownloads::ResetErrors()
{
    for (WDownload* item : list) {
        item->state = 0;
        if (item->ErrorIcon()) item->ErrorIcon()->hide();
    }
    resetButton->hide();
    Next();
}

void SDownloads::Report(double fraction, int code, int detail, qint64 id)
{
    WDownload* item = entry(id);
    if (fraction < 1 && item) {
        item->Progress(fraction);
        if (code != 0) item->Error(code, detail);
    }
    if (fraction >= 1) {
        // An entry removed meanwhile has gone already; the next one starts all the same.
        if (item)
            Remove(item);
        else
            Next();
    } else if (code != 0) {
        Next();
    }
    if (code > 0) resetButton->show();
}

void SDownloads::Hold(const QByteArray& mid)
{
    held.insert(mid);
    if (current && current->mid == mid && worker->busy) stopWorker(mid);
}

void SDownloads::Release(const QByteArray& mid)
{
    held.remove(mid);
    Next();
}

bool SDownloads::isHeld(const WDownload* item) const
{
    return held.contains(item->mid) || heldCourses.contains(item->lid + item->cid);
}

void SDownloads::HoldCourse(const QByteArray& lid, const QByteArray& cid)
{
    heldCourses.insert(lid + cid);
    if (current && current->lid == lid && current->cid == cid && worker->busy) stopWorker(current->mid);
}

void SDownloads::ReleaseCourse(const QByteArray& lid, const QByteArray& cid)
{
    heldCourses.remove(lid + cid);
    Next();
}
