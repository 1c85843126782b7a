#pragma once

#include "library/CourseContents.h"
#include "library/PreparedContents.h"
#include "library/StoredFiles.h"
#include "library/WSPane.h"
#include "store/MetaStore.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

class LazyRows;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SDownloads;
class StoredReader;
class WContent;
class WSegment;

// The contents of the open course: its segments with their lessons, text pages and exams.
class SCourse : public WSPane
{
    Q_OBJECT
public:
    explicit SCourse(SDownloads* downloads = nullptr, QWidget* parent = nullptr);

    // Replaces the page with the course's segments and entries (all segments closed) and shows it. Rows
    // are built as they come near the visible part of the page.
    void Show(const QDir& folder, const QJsonObject& info, const QJsonArray& contents,
              const QJsonObject& record);
    // The same with the contents read already (off the interface thread, as a course opens).
    void Show(const QDir& folder, const QJsonObject& info, PreparedContents read);
    void Search(const QString& text) override;
    // The open course's pictures folder: the only place its descriptions may show pictures from.
    QString PicturesFolder() const;
    // Highlights the entry with this identifier and no other, and scrolls it into view; an empty
    // identifier clears the selection.
    void Select(const QByteArray& id);
    // The row of the entry with this identifier, built now if need be (with its segment); null when the
    // page lists no such entry.
    WContent* Entry(const QByteArray& id);
    // The course user record changed: the exams it lists as passed count and show as passed.
    void Record(const QJsonObject& userRecord);
    // The lesson played to its end: its row takes the check mark.
    void Finished(const QByteArray& id);
    // The entry's file may have changed on disk (fetched, deleted): its mark and the course's bytes are
    // looked at again, for this one file.
    void Restat(const QByteArray& id);
    // Every file again, off the interface thread (after files were deleted or a fetch ended).
    void Reread();
    // What of each entry's file is on disk (in the order of Contents().entries; None for entries without
    // a file), once the folder has been read; empty until then.
    const QVector<StoredState>& Stored() const { return stored; }
    StoredState StoredOf(const QByteArray& id) const;
    // The bytes the course's folder takes, or -1 until it has been read.
    qint64 CourseBytes() const { return courseBytes; }
    QLabel* BytesLabel() const { return bytesLabel; }
    // Where the learner left this course: the head offers to continue with that lesson while the page lists
    // it.
    void SetLeftOff(const MetaStore::LeftOff& leftOff);
    QPushButton* ContinueButton() const { return continueButton; }

    // The content widget holding the segments and top-level entries built so far, and its layout.
    QWidget* Rows() const { return rows; }
    QVBoxLayout* Layout() const { return layout; }
    // The records the page shows.
    const CourseContents& Contents() const { return prepared.contents; }

    SDownloads* downloads;

signals:
    // The course's folder has been read: the marks and the bytes show.
    void StoredRead();
    // The learner asked to continue where the course was left.
    void ContinueClicked();
    // What the page asks of the window, which decides whether the entry may open.
    void EntryClicked(const CourseEntry& entry);
    // After the user confirmed: remove both variants of the entry's file.
    void DeleteFiles(const CourseEntry& entry);
    // Queue the entry's file of the given variant (0 normal, 1 low-complexity) on the download list.
    void AddDownload(const CourseEntry& entry, int variant);

private:
    QWidget* newRow(int index);
    WContent* newEntry(const CourseEntry& entry, WSegment* segment);
    bool matches(const CourseContents::Row& row, const QString& text) const;
    void storedRead(const StoredFiles::Found& found);
    // The entry's row if it has been made; never makes one.
    WContent* madeEntry(int index) const;
    // The entry's place in contents.entries, or -1.
    int indexOf(const QByteArray& id) const;
    void showBytes();

    QWidget* rows = nullptr;
    QVBoxLayout* layout = nullptr;
    PreparedContents prepared;
    QString folderPath;
    QString query;
    LazyRows* lazy = nullptr;
    StoredReader* reader;
    QVector<StoredState> stored;
    qint64 courseBytes = -1;
    QLabel* bytesLabel;
    QPushButton* continueButton;
};
