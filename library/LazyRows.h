#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <functional>

class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

// The rows of a side-panel list, built only as they come into the visible part of the list, so a library
// or a course of thousands of rows opens as fast as one of a screenful. Unbuilt rows are stood for by
// spacers, each row at the height that built rows of its kind have, so the scroll bar tells the length of
// the whole list. Where rows of a kind differ in height, rows are built in order: every shown row above
// the lowest built one is built too, so nothing above the view changes height under the user. Where they
// do not, only the rows in view are built, wherever the view is.
class LazyRows : public QObject
{
    Q_OBJECT
public:
    // Makes row i's widget; it takes the page's current search itself.
    using Builder = std::function<QWidget*(int row)>;
    // Whether a built row holds something of its own (open, selected) and must stay built.
    using Keeper = std::function<bool(QWidget* row)>;

    // layout is the empty layout of scroll's content; kinds[i] groups rows of a kind. exactHeights: every
    // row of a kind has one height while unselected and closed. The rows go first in the layout: anything
    // the page adds goes after them.
    LazyRows(QScrollArea* scroll, QVBoxLayout* layout, const QVector<int>& kinds, Builder build,
             bool exactHeights = false);
    // With exact heights: built rows more than a screen away from the view are destroyed again, unless
    // keep says otherwise or the keyboard focus is in them, so a long list scrolled through costs no more
    // to lay out, search or replace than a few screens of it. A row may be destroyed whenever the list is
    // filled: hold rows through Row and Built only, never across a scroll.
    void ReleaseFarRows(Keeper keep);

    int Count() const { return widgets.size(); }
    // The row's widget, or null while it is not built.
    QWidget* Built(int row) const { return widgets.value(row); }
    // The row's widget, built now if need be (in order: with every shown row above it).
    QWidget* Row(int row);
    // Whether the row takes a place in the list (a search may hide it). The page shows or hides the
    // built widget itself; an unbuilt row that is not shown stays unbuilt.
    void SetShown(int row, bool shown);
    // Builds the rows that reach into the visible part of the list.
    void Fill();
    // Scrolls the widget (a row or something inside one) into view once the layout has placed it.
    void Reveal(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(int row);
    // Destroys a built row: an unbuilt row stands in its place again.
    void release(int row);
    bool releasable(int row) const;
    int heightOf(QWidget* row) const;
    int expectedHeight(int kind) const;
    int rowWidth() const;
    int viewHeight() const;
    void updateSpacer();
    // With exact heights: each spacer's height made that of the unbuilt rows it stands for.
    void arrange();
    void settled();

    QScrollArea* scroll;
    QVBoxLayout* layout;
    // The widgets whose events are watched, kept apart: the filter also sees events sent while the scroll
    // area and the layout are being destroyed, when asking them for these is no longer valid.
    QWidget* viewport = nullptr;
    QWidget* content = nullptr;
    QVector<int> kinds;
    Builder builder;
    Keeper keeper; // set: far rows are released
    bool sparse;
    // With exact heights the layout holds a spacer before each built row and one after the last:
    // placed[k] is the k-th built row, gaps[k] the spacer before it.
    QVector<int> placed;
    QVector<QSpacerItem*> gaps;
    bool arranged = false; // the spacers' heights are up to date
    QVector<QWidget*> widgets;
    QVector<bool> shown;
    // Heights measured on built rows, by kind: their sum and count.
    QVector<qint64> heightSums;
    QVector<int> heightCounts;
    // Rows neither built nor hidden, by kind: what the spacer stands for.
    QVector<int> waiting;
    // One past the lowest built row.
    int builtEnd = 0;
    // A search showed rows again that may lie between built ones: the next fill looks at every row.
    bool reshown = false;
    QSpacerItem* spacer = nullptr; // rows built in order: the one spacer below them
    int spacerHeight = 0;
    // Layout changes arrive as posted events; the list is filled again once they have all been handled.
    QTimer refill;
    QPointer<QWidget> revealed;
};
