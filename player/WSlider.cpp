#include "player/WSlider.h"

#include "player/SClickable.h"

#include <QMouseEvent>

#include <cmath>

WSlider::WSlider(int minimum, int maximum, int value, QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setRange(minimum, maximum);
    setValue(value);
    auto* style = new SClickable;
    style->setParent(this);
    setStyle(style);
}

void WSlider::SetPlayable(int seconds)
{
    playable = maximum() == 0 ? 0.0 : double(seconds) / maximum();
    update();
}

void WSlider::mousePressEvent(QMouseEvent* event)
{
    const double limit = width() * playable;
    if (limit > std::round(event->localPos().x())) QSlider::mousePressEvent(event);
}

void WSlider::mouseMoveEvent(QMouseEvent* event)
{
    const double limit = width() * playable;
    if (std::round(event->localPos().x()) > limit) {
        QMouseEvent clamped(event->type(), QPointF(limit, 0), event->windowPos(), event->screenPos(),
                            event->button(), event->buttons(), event->modifiers());
        QSlider::mouseMoveEvent(&clamped);
        return;
    }
    QSlider::mouseMoveEvent(event);
}
