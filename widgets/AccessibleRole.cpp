#include "widgets/AccessibleRole.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {
const char* const roleProperty = "velmoraAccessibleRole";
} // namespace

void AccessibleRole::Set(QWidget* widget, QAccessible::Role role)
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            if (!object || !object->isWidgetType()) return nullptr;
            const QVariant role = object->property(roleProperty);
            if (!role.isValid()) return nullptr;
            return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
        });
    }
    widget->setProperty(roleProperty, int(role));
    // Qt makes a widget's interface as soon as an active screen reader hears of the widget (taking a parent
    // is enough) and keeps it; one made before the role was set is dropped, so the next query makes it anew.
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (made && made->role() != role) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
