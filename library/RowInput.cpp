#include "library/RowInput.h"

#include "widgets/AccessibleRole.h"
#include "widgets/FocusRing.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTapAndHoldGesture>
#include <QWidget>

namespace {
// A press held into the long-press gesture shows the menu; the release that ends it must not open the
// row as a click would. Kept on the row, so every row class shares the rule without a member of its own.
const char* const heldProperty = "rowInputHeld";
const char* const rowProperty = "listRow";

bool isRow(QWidget* widget)
{
    return widget->property(rowProperty).toBool() && widget->isVisible() && widget->isEnabled();
}
} // namespace

namespace RowInput {

void MakeRow(QWidget* row)
{
    row->setProperty(rowProperty, true);
    row->setFocusPolicy(Qt::TabFocus);
    AccessibleRole::Set(row, QAccessible::ListItem);
}

bool MoveFocus(QWidget* row, bool down)
{
    QWidget* next = down ? row->nextInFocusChain() : row->previousInFocusChain();
    while (next && next != row && !(isRow(next) && next->window() == row->window()))
        next = down ? next->nextInFocusChain() : next->previousInFocusChain();
    if (!next || next == row) return false;
    next->setFocus(Qt::TabFocusReason);
    for (QWidget* up = next->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(next, 0, 0);
            break;
        }
    }
    return true;
}

void FocusFirst(QWidget* page)
{
    if (!FocusRing::Keyboard(page) || !page->isVisible()) return;
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (isRow(w) && page->isAncestorOf(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool Key(QWidget* row, QKeyEvent* key, const std::function<void()>& open,
         const std::function<void(const QPoint&)>& menu)
{
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open();
        return true;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        if (!menu || (key->key() == Qt::Key_F10 && !shift)) return false;
        menu(row->mapToGlobal(row->rect().center()));
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        MoveFocus(row, key->key() == Qt::Key_Down);
        return true;
    default:
        return false;
    }
}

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
    case QEvent::KeyPress:
        return Key(row, static_cast<QKeyEvent*>(event), open, menu) ? std::optional<bool>(true)
                                                                    : std::nullopt;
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
