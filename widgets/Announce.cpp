#include "widgets/Announce.h"

#include "widgets/AccessibleRole.h"

#include <QAccessible>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWidget>

namespace Announce {

void Said(QWidget* widget)
{
    // Nothing happens unless a screen reader listens: updateAccessibility checks that itself.
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void Alert(QWidget* widget, const QString& text)
{
    AccessibleRole::Set(widget, QAccessible::AlertMessage);
    widget->setAccessibleName(Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText()
                                                        : text);
    Said(widget);
    // Qt's AT-SPI bridge drops alert events; Linux screen readers read an alert when it comes to show, so it
    // is told again that it shows, which also covers a message changing while its overlay stays up.
    QAccessibleEvent shown(widget, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace Announce
