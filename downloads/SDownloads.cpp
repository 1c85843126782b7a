/*
 * Presents a DownloadQueue as a column of rows and changes nothing in the queue except through its
 * calls. The constructor makes a row for each item already queued, then connects the queue's
 * signals, which from then on add, hide and update rows found by their id. Buttons go the other
 * way: pause, reset and a row's deletion call the queue, and the page changes only when the queue
 * signals back. A row that leaves the queue drops out of the ordered list but stays in the id map,
 * so the two containers can differ.
 */
#include "downloads/SDownloads.h"

#include "app/Service.h"
#include "downloads/DownloadQueue.h"
#include "downloads/DownloadRules.h"
#include "downloads/WDownload.h"
#include "widgets/BButton.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

SDownloads::SDownloads(QWidget* parent) : WPane(parent), queue(new DownloadQueue(this))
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
    connect(resetButton, &QPushButton::clicked, queue, &DownloadQueue::ResetErrors);
    connect(pauseButton, &QPushButton::clicked, this, [this] { queue->Pause(!queue->Paused()); });
    connect(helpButton, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(Service::HelpUrl(QStringLiteral("downloads")))); });

    emptyLabel = notice(tr("Downloads Empty."));
    // The labels have no parent until a layout takes them. The positions 1, 2 and 3 build on one
    // another, so the notices stack as empty, off, limit.
    mainLayout->insertWidget(1, emptyLabel);
    offLabel = notice(tr("Downloads Off."));
    mainLayout->insertWidget(2, offLabel);
    limitLabel = notice(QString());
    limitLabel->hide();
    mainLayout->insertWidget(3, limitLabel);
    // Off until the settings page applies the stored window.
    pauseButton->hide();

    auto* outer = new QVBoxLayout(Content());
    outer->setContentsMargins(15, 15, 15, 15);
    column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(15);
    outer->addLayout(column);
    // The stretch follows the inner column, so rows added later stay packed at the top.
    outer->addStretch(1);

    for (const DownloadQueue::Item& item : queue->Items())
        added(item.row);
    emptyLabel->setVisible(list.isEmpty());

    connect(queue, &DownloadQueue::Added, this, &SDownloads::added);
    connect(queue, &DownloadQueue::Removed, this, &SDownloads::removed);
    connect(queue, &DownloadQueue::Started, this, [this](qint64 id) {
        if (WDownload* row = rows.value(id)) row->Busy(true);
    });
    connect(queue, &DownloadQueue::Progress, this, [this](qint64 id, double fraction) {
        if (WDownload* row = rows.value(id)) row->Progress(fraction);
    });
    connect(queue, &DownloadQueue::Stopped, this, &SDownloads::stopped);
    connect(queue, &DownloadQueue::ErrorsReset, this, &SDownloads::errorsReset);
    connect(queue, &DownloadQueue::StateChanged, this, &SDownloads::showState);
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

WDownload* SDownloads::Current() const
{
    return rows.value(queue->Current());
}

void SDownloads::Remove(WDownload* entry)
{
    // An entry that has already left the list is ignored, so a second click on a removed row sends
    // no second request.
    if (list.contains(entry)) queue->Remove(entry->id);
}

void SDownloads::added(const DownloadStore::Row& row)
{
    auto* entry = new WDownload(this, row.id, row.lid, row.cid, row.mid, row.low, row.size, row.name);
    // The row's constructor passes QWidget no parent; adding it to the column, whose layout
    // belongs to Content(), supplies one.
    column->addWidget(entry);
    list.append(entry);
    rows.insert(row.id, entry);
    emptyLabel->hide();
}

void SDownloads::removed(qint64 id)
{
    WDownload* entry = rows.value(id);
    if (!entry) return;
    // The row is hidden, not deleted, because the id map still holds its pointer and Current() may
    // return it.
    entry->hide();
    list.removeOne(entry);
    if (list.isEmpty()) emptyLabel->show();
}

void SDownloads::stopped(qint64 id, int code, int detail)
{
    // This runs for code 0 and -1 too, since Error() also ends the row's busy state; only a code
    // above 0 offers the reset button.
    if (WDownload* entry = rows.value(id)) entry->Error(code, detail);
    if (code > 0) resetButton->show();
}

void SDownloads::errorsReset()
{
    for (WDownload* entry : list) {
        entry->state = 0;
        // The icon is null until a row's first failure.
        if (entry->ErrorIcon()) entry->ErrorIcon()->hide();
    }
    resetButton->hide();
}

void SDownloads::showState()
{
    const bool on = queue->WindowSet();
    offLabel->setVisible(!on);
    // The text is renewed only while the limit is reached, as the label is hidden otherwise.
    if (queue->LimitReached())
        limitLabel->setText(
            tr("Storage Limit %1.").arg(DownloadRules::storageLimitText(queue->StorageLimit())));
    limitLabel->setVisible(queue->LimitReached());
    pauseButton->setVisible(on);
    const bool paused = queue->Paused();
    // The icon shows what a click will do: paused inside the window gives playOnIcon, running
    // outside it gives pauseIcon.
    if (queue->InWindow())
        pauseButton->setIcon(paused ? playOnIcon : pauseOnIcon);
    else
        pauseButton->setIcon(paused ? playIcon : pauseIcon);
}
