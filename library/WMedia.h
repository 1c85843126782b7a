#pragma once

#include "library/WContent.h"

#include <QDir>
#include <QPair>
#include <QString>
#include <QVector>

class QMenu;

// A video or audio lesson. The engine reads its values when it opens the entry.
class WMedia : public WContent
{
    Q_OBJECT
public:
    // A record without a row, for code that only reads the values.
    explicit WMedia(QWidget* parent = nullptr);
    // The row of the contents page for a listed "vid" or "aud" entry.
    WMedia(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, const QDir& folder,
           SCourse* page);

    // 0 the normal file, 1 the low-complexity one: the latter when preferred and offered.
    int Variant(bool preferLow) const;
    // "<24 lower-case hex digits>[L].orvo"; empty when the entry has no valid identifier.
    QString FileName(int variant) const;

    // The context menu at a global position, shown modally.
    void Menu(const QPoint& global);
    // The menu's entries for the file as it is on disk now, without showing it (parent owns the menu):
    // "Add to Download List" while the file of the chosen variant is shorter than its size,
    // "Delete File" while that file exists.
    QMenu* NewMenu(QWidget* parent);

    bool audio = false;
    qint64 sizes[2] = {0, 0};
    int masks[2] = {0, 0};
    QString picture;
    QDir folder;
    QVector<QPair<QString, int>> chapters; // title, start in seconds

protected:
    bool event(QEvent* event) override;

private:
    void confirmDelete();
};
