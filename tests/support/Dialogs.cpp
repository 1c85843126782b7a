/*
 * Finds the visible WDialog windows among the application's top-level widgets and reads or
 * searches their child widgets.
 */
#include "support/Dialogs.h"

#include "widgets/WDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace Dialogs {

QList<WDialog*> Open()
{
    QList<WDialog*> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<WDialog*>(w); d && d->isVisible()) dialogs << d;
    return dialogs;
}

QString Text(WDialog* dialog)
{
    QString text;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        text += label->text();
    return text;
}

QPushButton* Button(WDialog* dialog, const QString& text)
{
    // The text must match exactly; the first match wins.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

void CloseAll()
{
    // Open returns a list of its own, so deleting dialogs does not disturb the loop.
    for (WDialog* d : Open())
        delete d;
}

} // namespace Dialogs
