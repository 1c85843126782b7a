#pragma once

#include <QPoint>

#include <functional>
#include <optional>

class QEvent;
class QKeyEvent;
class QWidget;

// Clicks and keys on a list row of the side panel: the left button or Enter opens it, the right button, a
// long press (touch screens have no right button), the menu key or Shift+F10 open its menu, and Up and Down
// move the keyboard focus to the row above or below.
namespace RowInput {

// Makes a widget a row: Tab reaches it and Up and Down find it.
void MakeRow(QWidget* row);
// Moves the keyboard focus to the next row down (or up) that can take it, scrolled into view. False when
// there is none.
bool MoveFocus(QWidget* row, bool down);
// A key on a row: Enter opens it, the menu key or Shift+F10 opens its menu (when it has one), Up and Down
// move the focus. False for the keys the row leaves to the window (Space plays and pauses wherever the focus
// is).
bool Key(QWidget* row, QKeyEvent* event, const std::function<void()>& open,
         const std::function<void(const QPoint&)>& menu = {});
// Puts the keyboard focus on the first row of a page just shown, when the window is worked by keyboard: the
// row that had it may have gone with the page before.
void FocusFirst(QWidget* page);

// The event's result when it is a row click or a long press, nothing when the row's base class should
// handle it.
std::optional<bool> Handle(QWidget* row, QEvent* event, const std::function<void()>& open,
                           const std::function<void(const QPoint&)>& menu);

} // namespace RowInput
