#pragma once

#include "library/WSPane.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

class QVBoxLayout;
class SDownloads;
class WContent;
class WMedia;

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

    // The content widget holding the segments and top-level entries, and its layout.
    QWidget* Rows() const { return rows; }
    QVBoxLayout* Layout() const { return layout; }

    // What the page asks of the main window, which sets these when it builds the panel; unset, the
    // request is dropped. The window decides whether the entry may open and selects it.
    std::function<void(WContent*)> openEntry;
    // After the user confirmed: remove both variants of the entry's file.
    std::function<void(WMedia*)> deleteFiles;
    // Queue the entry's file of the given variant (0 normal, 1 low-complexity) on the download list.
    std::function<void(WMedia*, int)> addDownload;

    SDownloads* downloads;

private:
    QWidget* rows = nullptr;
    QVBoxLayout* layout = nullptr;
};
