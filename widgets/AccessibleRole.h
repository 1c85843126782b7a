#pragma once

#include <QAccessible>

class QWidget;

namespace AccessibleRole {

// Makes a plain container read as role to screen readers (Qt calls every plain widget a "filler"), so a
// list of rows is announced as a list and each row as one of its items. Set before the widget is shown.
void Set(QWidget* widget, QAccessible::Role role);

} // namespace AccessibleRole
