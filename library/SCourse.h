#pragma once

#include "library/CourseContents.h"
#include "library/WSPane.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

class QVBoxLayout;
class SDownloads;
class WContent;

// The contents of the open course: its segments with their lessons, text pages and exams.
class SCourse : public WSPane
{
    Q_OBJECT
public:
    explicit SCourse(SDownloads* downloads = nullptr, QWidget* parent = nullptr);

    // Replaces the page with the course's segments and entries (all segments closed) and shows it.
    void Show(const QDir& folder, const QJsonObject& info, const QJsonArray& contents,
              const QJsonObject& record);
    void Search(const QString& text) override;
    // Highlights the entry with this identifier and no other; an empty identifier clears the selection.
    void Select(const QByteArray& id);

    // The content widget holding the segments and top-level entries, and its layout.
    QWidget* Rows() const { return rows; }
    QVBoxLayout* Layout() const { return layout; }
    // The records the page shows.
    const CourseContents& Contents() const { return contents; }

    SDownloads* downloads;

signals:
    // What the page asks of the window, which decides whether the entry may open.
    void EntryClicked(const CourseEntry& entry);
    // After the user confirmed: remove both variants of the entry's file.
    void DeleteFiles(const CourseEntry& entry);
    // Queue the entry's file of the given variant (0 normal, 1 low-complexity) on the download list.
    void AddDownload(const CourseEntry& entry, int variant);

private:
    QWidget* rows = nullptr;
    QVBoxLayout* layout = nullptr;
    CourseContents contents;
};
