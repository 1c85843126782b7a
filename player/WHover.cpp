#include "player/WHover.h"

#include "player/WSlider.h"

#include <algorithm>

namespace {
// Room for the slider beside the button or label.
constexpr int expandedWidth = 170;
} // namespace

WHover::WHover(int collapsedWidth, int height, int minimum, int maximum, int value, QWidget* parent)
    : QWidget(parent), collapsedWidth(collapsedWidth)
{
    setFixedSize(collapsedWidth, height);
    slider = new WSlider(minimum, maximum, value, this);
    slider->hide();
}

void WHover::Step(int delta, bool relative)
{
    const int value = delta + (relative ? slider->value() : 0);
    slider->setValue(std::max(slider->minimum(), std::min(value, slider->maximum())));
}

void WHover::enterEvent(QEvent* event)
{
    setFixedWidth(expandedWidth);
    slider->show();
    QWidget::enterEvent(event);
}

void WHover::leaveEvent(QEvent* event)
{
    // The bar's layout takes the new width on its own pass; turning the event loop here would run
    // queued work in the middle of this event.
    slider->hide();
    setFixedWidth(collapsedWidth);
    QWidget::leaveEvent(event);
}
