#pragma once

#include "library/WPane.h"

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QList>

class DownloadQueue;
class QLabel;
class QVBoxLayout;
class WDownload;
namespace DownloadStore {
struct Row;
}

// The download list's page: shows the queue, its rows' progress and failures, and forwards the user's
// pause, reset and deletions to it.
class SDownloads : public WPane
{
    Q_OBJECT
public:
    explicit SDownloads(QWidget* parent = nullptr);

    DownloadQueue* Queue() const { return queue; }
    // The row's delete button.
    void Remove(WDownload* entry);

    // The rows still queued, in order.
    QList<WDownload*> Entries() const { return list; }
    // The row of the job started last, null before any.
    WDownload* Current() const;
    BButton* PauseButton() const { return pauseButton; }
    BButton* ResetButton() const { return resetButton; }
    BButton* HelpButton() const { return helpButton; }
    QLabel* EmptyLabel() const { return emptyLabel; }
    QLabel* OffLabel() const { return offLabel; }
    QLabel* LimitLabel() const { return limitLabel; }

private:
    void added(const DownloadStore::Row& row);
    void removed(qint64 id);
    void stopped(qint64 id, int code, int detail);
    void errorsReset();
    void showState();
    QLabel* notice(const QString& text);

    DownloadQueue* queue;
    BButton* pauseButton;
    BButton* resetButton;
    BButton* helpButton;
    QLabel* emptyLabel;
    QLabel* offLabel;
    QLabel* limitLabel;
    QVBoxLayout* column;
    QList<WDownload*> list;
    // Every row made, those that left the queue too: the last job's row is still named after it went.
    QHash<qint64, WDownload*> rows;
    QIcon playIcon;
    QIcon pauseIcon;
    QIcon playOnIcon;
    QIcon pauseOnIcon;
};
