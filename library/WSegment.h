#pragma once

#include "library/CourseContents.h"
#include "library/WSearch.h"

#include <QVector>

#include <functional>

class QVBoxLayout;
class WContent;
class WSegHead;

// A collapsible group of a course's contents: a header row and, while open, its description and
// entries. What the body holds is made when the segment first opens (or when one of its entries is asked
// for), so a course of many segments costs no more to show than its visible heads.
class WSegment : public WSearch
{
    Q_OBJECT
public:
    // Makes the row of one of the segment's entries; the page knows what each kind of entry needs.
    using EntryMaker = std::function<WContent*(const CourseEntry& entry, WSegment* segment)>;

    // picturesFolder: where the description may show pictures from (none when empty).
    explicit WSegment(const CourseSegment& segment, QVector<CourseEntry> records = {}, EntryMaker maker = {},
                      const QString& picturesFolder = {}, QWidget* parent = nullptr);

    // Every entry is searched, the segment stays visible when one of them or the segment itself matches.
    // Never counts as a match itself, and never opens or closes the segment.
    bool Search(const QString& text) override;

    void Add(WContent* entry);
    // Opens or closes the body and turns the arrow.
    void SetOpen(bool open);
    // The entries' rows, made now (with the body) if the segment has not made them yet.
    const QVector<WContent*>& Entries();

    bool open = false;
    bool holdsSelection = false;
    WSegHead* head;
    // The description and the entries' rows: null until the segment first opens or its entries are asked
    // for, as most segments of a long course are never opened.
    QWidget* body = nullptr;
    QVBoxLayout* bodyLayout = nullptr;
    // The rows made so far: empty until the segment first opens or Entries is asked.
    QVector<WContent*> entries;

private:
    // The description and the entries' rows, once.
    void makeBody();

    QString desc;
    QString pictures;
    QVector<CourseEntry> records; // the entries whose rows are not made yet
    EntryMaker maker;
    QString query; // the last search, for rows made after it
};
