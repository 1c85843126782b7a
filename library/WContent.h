#pragma once

#include "library/CourseContents.h"
#include "library/StoredFiles.h"
#include "library/WSearch.h"

class QLabel;
class SCourse;
class WSegment;

// The row of an entry on the contents page. It shows a record (CourseEntry) and forwards clicks to its
// page; it is never what the window or the engine hold on to.
class WContent : public WSearch
{
    Q_OBJECT
public:
    WContent(const CourseEntry& entry, WSegment* segment, SCourse* page);

    bool Search(const QString& text) override;

    // The selected entry is highlighted, shows its description and keeps its segment open.
    void SetSelected(bool selected);
    // A passed exam's row carries a check mark, and so does a lesson played to its end.
    void SetPassed(bool passed);
    // A lesson's row marks what of its file is on this computer: whole, its share, or nothing.
    void SetStored(const StoredState& state);
    const StoredState& Stored() const { return stored; }
    // The mark's words, also what a screen reader says of the row.
    static QString StoredText(const StoredState& state);

    // Builds the row's labels if they are not there yet. Entries of a closed segment wait for the
    // segment's first opening, so a large course shows its page without laying out every row.
    void BuildRow();
    bool RowBuilt() const { return rowBuilt; }

    // A description label whose links open only when they are web or mail addresses.
    static QLabel* NewDescription(const QString& html, const QString& picturesFolder);

    const CourseEntry entry;
    WSegment* segment = nullptr;
    SCourse* page = nullptr;     // the contents page it is listed on
    QLabel* descLabel = nullptr; // made when the row is first selected, if the entry has a description
    bool selected = false;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Asks the page (and through it the window) to open this entry.
    void Open();

private:
    void showPassed();
    void makeDescription();

    void showStored();

    bool rowBuilt = false;
    bool passed = false;
    QLabel* passedLabel = nullptr;
    StoredState stored;
    bool storedKnown = false; // the folder has been read
    QLabel* storedLabel = nullptr;
};
