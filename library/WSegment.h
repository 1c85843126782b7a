#pragma once

#include "library/WSearch.h"

#include <QVector>

struct CourseSegment;
class QVBoxLayout;
class WContent;
class WSegHead;

// A collapsible group of a course's contents: a header row and, while open, its entries.
class WSegment : public WSearch
{
    Q_OBJECT
public:
    explicit WSegment(const CourseSegment& segment, QWidget* parent = nullptr);

    // Every entry is searched, the segment stays visible when one of them or the segment itself matches.
    // Never counts as a match itself, and never opens or closes the segment.
    bool Search(const QString& text) override;

    void Add(WContent* entry);
    // Opens or closes the body and turns the arrow.
    void SetOpen(bool open);

    bool open = false;
    bool holdsSelection = false;
    WSegHead* head;
    QWidget* body;
    QVBoxLayout* bodyLayout;
    QVector<WContent*> entries;
};
