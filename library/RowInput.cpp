#include "library/RowInput.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QTapAndHoldGesture>
#include <QWidget>

namespace RowInput {

std::optional<bool> Handle(QWidget* row, QEvent* event, const std::function<void()>& open,
                           const std::function<void(const QPoint&)>& menu)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            open();
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            menu(row->mapToGlobal(mouse->localPos().toPoint()));
            return true;
        }
        return false;
    }
    case QEvent::Gesture: {
        auto* hold = static_cast<QTapAndHoldGesture*>(
            static_cast<QGestureEvent*>(event)->gesture(Qt::TapAndHoldGesture));
        if (hold && hold->state() == Qt::GestureStarted) menu(hold->position().toPoint());
        return true;
    }
    default:
        return std::nullopt;
    }
}

} // namespace RowInput
