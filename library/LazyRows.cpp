#include "library/LazyRows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// What an unbuilt row is taken to need before any row has been measured.
constexpr int unmeasuredHeight = 40;
} // namespace

LazyRows::LazyRows(QScrollArea* area, QVBoxLayout* rows, const QVector<int>& rowKinds, Builder build,
                   bool exactHeights)
    : QObject(rows->parentWidget()), scroll(area), layout(rows), kinds(rowKinds), builder(std::move(build)),
      sparse(exactHeights), widgets(rowKinds.size(), nullptr), shown(rowKinds.size(), true)
{
    const int kindCount = kinds.isEmpty() ? 0 : *std::max_element(kinds.cbegin(), kinds.cend()) + 1;
    heightSums.fill(0, kindCount);
    heightCounts.fill(0, kindCount);
    waiting.fill(0, kindCount);
    for (int kind : kinds)
        ++waiting[kind];
    if (sparse) {
        gaps.append(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
        layout->addItem(gaps.last());
    } else {
        spacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        layout->addItem(spacer);
    }

    refill.setSingleShot(true);
    refill.setInterval(0);
    connect(&refill, &QTimer::timeout, this, &LazyRows::settled);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyRows::Fill);
    // Rows built during a flick lengthen the list; the kinetic scroller learns the new end at once.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (QScroller::hasScroller(scroll) && QScroller::scroller(scroll)->state() != QScroller::Inactive)
            QScroller::scroller(scroll)->resendPrepareEvent();
    });
    viewport = scroll->viewport();
    content = layout->parentWidget();
    viewport->installEventFilter(this);
    content->installEventFilter(this);
    Fill();
}

bool LazyRows::eventFilter(QObject* watched, QEvent* event)
{
    // A resized view or rows that changed height (a segment opened, a description shown) may uncover rows.
    if ((watched == viewport && event->type() == QEvent::Resize) ||
        (watched == content && event->type() == QEvent::LayoutRequest))
        refill.start();
    return false;
}

void LazyRows::settled()
{
    Fill();
    if (revealed) scroll->ensureWidgetVisible(revealed, 0, 0);
    revealed = nullptr;
}

void LazyRows::Reveal(QWidget* widget)
{
    revealed = widget;
    refill.start();
}

int LazyRows::rowWidth() const
{
    // Until the layout has placed the rows, the nearest widget that has been given a size tells the width.
    const QWidget* sized = layout->parentWidget();
    while (sized->parentWidget() && !sized->testAttribute(Qt::WA_Resized))
        sized = sized->parentWidget();
    const QMargins margins = layout->contentsMargins();
    return std::max(1, sized->width() - margins.left() - margins.right());
}

int LazyRows::heightOf(QWidget* row) const
{
    return row->hasHeightForWidth() ? row->heightForWidth(rowWidth()) : row->sizeHint().height();
}

int LazyRows::expectedHeight(int kind) const
{
    if (heightCounts.at(kind) > 0) return int(heightSums.at(kind) / heightCounts.at(kind));
    qint64 sum = 0;
    int count = 0;
    for (int i = 0; i < heightSums.size(); ++i) {
        sum += heightSums.at(i);
        count += heightCounts.at(i);
    }
    return count > 0 ? int(sum / count) : unmeasuredHeight;
}

void LazyRows::build(int row)
{
    QWidget* widget = builder(row);
    widgets[row] = widget;
    if (sparse) {
        const int k = int(std::lower_bound(placed.cbegin(), placed.cend(), row) - placed.cbegin());
        auto* before = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        layout->insertItem(2 * k, before);
        layout->insertWidget(2 * k + 1, widget);
        placed.insert(k, row);
        gaps.insert(k, before);
        arranged = false;
    } else {
        const int index = int(std::count_if(widgets.cbegin(), widgets.cbegin() + row,
                                            [](const QWidget* built) { return built != nullptr; }));
        layout->insertWidget(index, widget);
    }
    builtEnd = std::max(builtEnd, row + 1);
    if (shown.at(row)) --waiting[kinds.at(row)];
    // Measured as built, closed and unselected: the state every unbuilt row of its kind is in.
    if (!widget->isHidden()) {
        heightSums[kinds.at(row)] += heightOf(widget);
        heightCounts[kinds.at(row)] += 1;
    }
}

void LazyRows::ReleaseFarRows(Keeper keep)
{
    if (sparse) keeper = std::move(keep);
}

bool LazyRows::releasable(int row) const
{
    QWidget* widget = widgets.at(row);
    const QWidget* focus = widget->window()->focusWidget(); // kept while the window is inactive too
    // A hidden row is measured at its hidden height, not its kind's: it stays until a search shows it.
    if (widget->isHidden() && shown.at(row)) return false;
    return !(focus && (focus == widget || widget->isAncestorOf(focus))) && widget != revealed &&
           !keeper(widget);
}

void LazyRows::release(int row)
{
    const int k = int(std::lower_bound(placed.cbegin(), placed.cend(), row) - placed.cbegin());
    QWidget* widget = widgets.at(row);
    // The spacer after the row joins the one before it, which the next arrangement makes as long as the
    // unbuilt rows between the neighbours.
    QLayoutItem* after = layout->takeAt(2 * k + 2);
    layout->removeWidget(widget);
    delete after;
    gaps.removeAt(k + 1);
    placed.removeAt(k);
    widgets[row] = nullptr;
    if (shown.at(row)) ++waiting[kinds.at(row)];
    arranged = false;
    // Later: the row may be what sent the event that led here (a key that moved the view).
    widget->hide();
    widget->deleteLater();
}

QWidget* LazyRows::Row(int row)
{
    if (row < 0 || row >= widgets.size()) return nullptr;
    for (int i = sparse ? row : 0; i <= row; ++i)
        if (!widgets.at(i) && (shown.at(i) || i == row)) build(i);
    updateSpacer();
    return widgets.at(row);
}

void LazyRows::SetShown(int row, bool show)
{
    if (row < 0 || row >= shown.size() || shown.at(row) == show) return;
    shown[row] = show;
    if (!widgets.at(row)) {
        waiting[kinds.at(row)] += show ? 1 : -1;
        arranged = false;
    }
    if (show && row < builtEnd) reshown = true;
}

int LazyRows::viewHeight() const
{
    // Until the page is laid out its view has no height yet: the window's, or the screen's, stands in.
    const QWidget* view = scroll->viewport();
    if (view->testAttribute(Qt::WA_Resized) && view->height() > 0) return view->height();
    if (view->window()->testAttribute(Qt::WA_Resized)) return view->window()->height();
    const QScreen* screen = view->screen() ? view->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : unmeasuredHeight;
}

void LazyRows::Fill()
{
    const QWidget* view = scroll->viewport();
    const int top = -layout->parentWidget()->mapTo(view, QPoint(0, 0)).y();
    const int bottom = top + viewHeight();
    const int spacing = std::max(0, layout->spacing());
    if (sparse) {
        // Every row's height is known: only the rows that reach into the view are built, and with far rows
        // released, those more than a screen away go again.
        const int margin = keeper ? bottom - top : 0;
        QVector<int> far;
        int y = layout->contentsMargins().top();
        // Below the view the walk goes on only as far as the lowest built row, to find those to release.
        const int lowestBuilt = keeper && !placed.isEmpty() ? placed.last() : -1;
        for (int i = 0; i < widgets.size() && (y < bottom || i <= lowestBuilt); ++i) {
            if (!widgets.at(i) && (!shown.at(i) || y >= bottom)) {
                if (shown.at(i)) y += expectedHeight(kinds.at(i)) + spacing;
                continue;
            }
            int height = widgets.at(i) ? heightOf(widgets.at(i)) : expectedHeight(kinds.at(i));
            if (!widgets.at(i) && y + height > top) {
                build(i);
                height = heightOf(widgets.at(i));
            } else if (widgets.at(i) && (y + height < top - margin || y > bottom + margin)) {
                far.append(i);
            }
            if (shown.at(i)) y += height + spacing;
        }
        for (int row : far)
            if (releasable(row)) release(row);
        arrange();
        return;
    }
    // The walk starts below the lowest row the layout has placed; the rows above it are all built.
    int first = 0;
    int y = layout->contentsMargins().top();
    if (!reshown) {
        for (int i = builtEnd - 1; i >= 0; --i) {
            const QWidget* built = widgets.at(i);
            if (!built || !shown.at(i) || !built->testAttribute(Qt::WA_Resized)) continue;
            first = i + 1;
            y = built->geometry().bottom() + 1 + spacing;
            break;
        }
    }
    reshown = false;
    for (int i = first; i < widgets.size() && y < bottom; ++i) {
        if (!shown.at(i)) continue;
        if (!widgets.at(i)) build(i);
        y += heightOf(widgets.at(i)) + spacing;
    }
    updateSpacer();
}

void LazyRows::updateSpacer()
{
    if (sparse) return arrange();
    const int spacing = std::max(0, layout->spacing());
    qint64 rest = 0;
    for (int kind = 0; kind < waiting.size(); ++kind)
        rest += qint64(waiting.at(kind)) * (expectedHeight(kind) + spacing);
    const int height = int(std::min<qint64>(rest, QWIDGETSIZE_MAX / 2));
    if (height == spacerHeight) return;
    spacerHeight = height;
    spacer->changeSize(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->invalidate();
}

void LazyRows::arrange()
{
    if (arranged) return;
    arranged = true;
    const int spacing = std::max(0, layout->spacing());
    bool changed = false;
    for (int k = 0; k < gaps.size(); ++k) {
        const int from = k == 0 ? 0 : placed.at(k - 1) + 1;
        const int to = k < placed.size() ? placed.at(k) : widgets.size();
        qint64 gap = 0;
        for (int i = from; i < to; ++i)
            if (shown.at(i)) gap += expectedHeight(kinds.at(i)) + spacing;
        const int height = int(std::min<qint64>(gap, QWIDGETSIZE_MAX / 2));
        if (gaps.at(k)->sizeHint().height() == height) continue;
        gaps.at(k)->changeSize(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
        changed = true;
    }
    if (changed) layout->invalidate();
}
