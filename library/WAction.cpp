/*
 * Puts a label into a menu entry as its default widget, which the action then owns.
 */
#include "library/WAction.h"

#include <QLabel>

WAction::WAction(const QString& text, QObject* parent, std::function<void()> action)
    : QWidgetAction(parent), label(new QLabel(text))
{
    setText(text);
    setDefaultWidget(label);
    if (action) connect(this, &QAction::triggered, this, [action = std::move(action)] { action(); });
}

QWidget* WAction::createWidget(QWidget*)
{
    // Null means no extra widget.
    return nullptr;
}
