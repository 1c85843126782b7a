/*
 * Paints a two-pixel bar with chapter gaps and a handle, and keeps presses and drags inside the
 * playable part. The geometry lives in free functions that take the width and state as arguments,
 * and the paint, tooltip and mouse handlers feed them the widget's own. The playable extent is
 * kept as a fraction of the maximum, not in seconds. While a press or drag is under way,
 * inMouseEvent and isSliderDown() hold Changed back, and the release reports the final value once;
 * other value changes report at once.
 */
#include "player/WSlider.h"

#include "player/SClickable.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using namespace SliderRules;

const QColor WSlider::backgroundColour(QStringLiteral("#555"));
const QColor WSlider::playableColour(QStringLiteral("#CCC"));
const QColor WSlider::playedColour(QStringLiteral("#06e69a"));

namespace SliderRules {

int roundedHalfAway(double x)
{
    return int(std::round(x));
}

bool pressReachesPlayable(int width, double playable, double x)
{
    // With width 200 and playable 0.5 the limit is 100: x = 99.4 rounds to 99 and passes, 99.5
    // rounds to 100 and is refused.
    return width * playable > roundedHalfAway(x);
}

double dragXWithinPlayable(int width, double playable, double x)
{
    const double limit = width * playable;
    return roundedHalfAway(x) > limit ? limit : x;
}

namespace {
void addSegment(QVector<SliderFill>& fills, int first, int end, int playableEnd, int playedEnd)
{
    // Background, then playable, then played, so each covers the one before.
    const int span = end - first;
    // Either count is negative when its extent ends before this segment starts; the checks below
    // drop such runs, and empty ones.
    const int playableCount = std::min(span, playableEnd - first);
    const int playedCount = std::min(span, playedEnd - first);
    if (span > 0) fills.append({SliderFill::Background, first, span});
    if (playableCount > 0) fills.append({SliderFill::Playable, first, playableCount});
    if (playedCount > 0) fills.append({SliderFill::Played, first, playedCount});
}
} // namespace

QVector<SliderFill> sliderFills(int width, int maximum, const QVector<int>& chapterStarts, double playable,
                                int value)
{
    // An entry without a duration counts as one second instead of dividing by zero.
    const double perSecond = double(width) / std::max(maximum, 1);
    const int playableEnd = roundedHalfAway(width * playable);
    const int playedEnd = roundedHalfAway(value * perSecond);
    QVector<SliderFill> fills;
    int first = 0;
    for (int start : chapterStarts) {
        // With width 100, maximum 50 and a start at 25, the mark is 50: this segment covers
        // columns 0 to 48, and the next begins at 51. A start at 0 yields an empty segment and
        // leaves column 0 unpainted.
        const int mark = roundedHalfAway(start * perSecond);
        addSegment(fills, first, mark - 1, playableEnd, playedEnd);
        first = mark + 1;
    }
    addSegment(fills, first, width, playableEnd, playedEnd);
    return fills;
}

int chapterAt(int width, int maximum, const QVector<int>& chapterStarts, int x)
{
    if (maximum <= 0) return -1;
    int found = -1;
    // The last match in list order wins, so the starts must be in ascending order.
    for (int i = 0; i < chapterStarts.size(); ++i)
        if (roundedHalfAway(double(width - 2) * chapterStarts[i] / maximum) <= x) found = i;
    return found;
}

} // namespace SliderRules

WSlider::WSlider(int minimum, int maximum, int value, QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setRange(minimum, maximum);
    setValue(value);
    // setStyle() does not take ownership, so the parent is what deletes the style with the slider.
    auto* style = new SClickable;
    style->setParent(this);
    setStyle(style);
    // Connected after the initial value is set, so that one is not reported. A later setValue()
    // from code that changes the value does emit Changed unless the handle is held or signals are
    // blocked.
    connect(this, &QSlider::valueChanged, this, [this](int changed) {
        if (!inMouseEvent && !isSliderDown()) emit Changed(changed);
    });
}

void WSlider::SetPlayable(int seconds)
{
    // The fraction uses the maximum at the time of the call, so set the range first and call this
    // again after changing it.
    playable = maximum() == 0 ? 0.0 : double(seconds) / maximum();
    update();
}

void WSlider::SetChapters(const Chapters& list)
{
    chapters = list;
    update();
}

QVector<int> WSlider::chapterStarts() const
{
    QVector<int> starts;
    starts.reserve(chapters.size());
    for (const auto& chapter : chapters)
        starts.append(chapter.second);
    return starts;
}

void WSlider::keyPressEvent(QKeyEvent* event)
{
    // A slider in a right-to-left layout would run its arrows backwards.
    if (passKeys)
        event->ignore();
    else
        QSlider::keyPressEvent(event);
}

bool WSlider::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || chapters.isEmpty()) return QSlider::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    if (maximum() <= 0) {
        // An entry without a duration has no chapter marks to point at.
        QToolTip::hideText();
        return true;
    }
    // The blank tip replaces the previous chapter's name while the mouse is left of the first mark.
    QToolTip::showText(help->globalPos(), QStringLiteral(" "), this);
    const int index = chapterAt(width(), maximum(), chapterStarts(), help->pos().x());
    if (index >= 0) QToolTip::showText(help->globalPos(), chapters[index].first, this);
    return true;
}

void WSlider::mousePressEvent(QMouseEvent* event)
{
    // A refused press never reaches QSlider, so the handle is not held and the matching release
    // emits nothing.
    if (!pressReachesPlayable(width(), playable, event->localPos().x())) return;
    // Qt sets the value at an absolute press before it marks the handle held.
    inMouseEvent = true;
    QSlider::mousePressEvent(event);
    inMouseEvent = false;
}

void WSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the base class handles the release, which clears the held state.
    const bool wasDown = isSliderDown();
    inMouseEvent = true;
    QSlider::mouseReleaseEvent(event);
    inMouseEvent = false;
    if (wasDown) emit Changed(value());
}

void WSlider::mouseMoveEvent(QMouseEvent* event)
{
    const double x = dragXWithinPlayable(width(), playable, event->localPos().x());
    // Exact comparison works because an x within the limit comes back unchanged.
    if (x == event->localPos().x()) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    QMouseEvent clamped(event->type(), QPointF(x, 0), event->windowPos(), event->screenPos(), event->button(),
                        event->buttons(), event->modifiers());
    QSlider::mouseMoveEvent(&clamped);
}

void WSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int top = height() / 2 - 1;
    // In a mirrored layout the style draws the handle from the right: the fill follows it.
    const bool mirrored = isRightToLeft();
    for (const SliderFill& fill : sliderFills(width(), maximum(), chapterStarts(), playable, value())) {
        const QColor& colour = fill.layer == SliderFill::Background ? backgroundColour
                               : fill.layer == SliderFill::Playable ? playableColour
                                                                    : playedColour;
        // Mirrored, a run at 0 of 49 columns in a width of 100 starts at 51.
        painter.fillRect(mirrored ? width() - fill.first - fill.count : fill.first, top, fill.count, 2,
                         colour);
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Only the handle is left to the style, since its groove would cover the fills.
    option.subControls = QStyle::SC_SliderHandle;
    option.activeSubControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}
