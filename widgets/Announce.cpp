#include "widgets/Announce.h"

#include <QAccessible>
#include <QWidget>

namespace Announce {

void Said(QWidget* widget)
{
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace Announce
