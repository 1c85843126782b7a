#pragma once

#include "library/WContent.h"

class QMenu;

// The row of a video or audio lesson, with its context menu.
class WMedia : public WContent
{
    Q_OBJECT
public:
    WMedia(const CourseEntry& entry, WSegment* segment, const QString& folder, SCourse* page);

    // The context menu at a global position, shown modally.
    void Menu(const QPoint& global);
    // The menu's entries for the file as it is on disk now, without showing it (parent owns the menu):
    // "Add to Download List" while the file of the chosen variant is shorter than its size,
    // "Delete File" while that file exists.
    QMenu* NewMenu(QWidget* parent);

    const QString folder; // the course's storage folder

protected:
    bool event(QEvent* event) override;

private:
    void confirmDelete();
};
