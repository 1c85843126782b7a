#include "library/RowInput.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QTapAndHoldGesture>
#include <QWidget>

namespace {
// A press held into the long-press gesture shows the menu; the release that ends it must not open the
// row as a click would. Kept on the row, so every row class shares the rule without a member of its own.
const char* const heldProperty = "rowInputHeld";
} // namespace

namespace RowInput {

std::optional<bool> Handle(QWidget* row, QEvent* event, const std::function<void()>& open,
                           const std::function<void(const QPoint&)>& menu)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // When the menu takes the release of a long press the mark stays; the next press starts afresh.
        row->setProperty(heldProperty, false);
        return std::nullopt;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (row->property(heldProperty).toBool())
                row->setProperty(heldProperty, false);
            else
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
        if (hold && hold->state() == Qt::GestureStarted) {
            // Before the menu: an entry chosen there may rebuild the list and take the row with it.
            row->setProperty(heldProperty, true);
            menu(hold->position().toPoint());
        }
        return true;
    }
    default:
        return std::nullopt;
    }
}

} // namespace RowInput
