#pragma once

#include <QPoint>

#include <functional>
#include <optional>

class QEvent;
class QWidget;

// Clicks on a list row of the side panel: the left button opens it, the right button or a long press
// opens its menu (the long press for touch screens, which have no right button).
namespace RowInput {

// The event's result when it is a row click or a long press, nothing when the row's base class should
// handle it.
std::optional<bool> Handle(QWidget* row, QEvent* event, const std::function<void()>& open,
                           const std::function<void(const QPoint&)>& menu);

} // namespace RowInput
