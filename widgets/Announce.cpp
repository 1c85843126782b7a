#include "widgets/Announce.h"

#include <QAccessible>
#include <QWidget>

namespace Announce {

void Said(QWidget* widget)
{
    // Nothing happens unless a screen reader listens: updateAccessibility checks that itself.
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace Announce
