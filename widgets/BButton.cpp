#include "widgets/BButton.h"

#include <QEvent>
#include <QIcon>

BButton::BButton(const QString& icon, const QString& toolTip, int iconSize, int width, int height,
                 int paddingBottom)
{
    // Tab reaches it; a click does not take the keyboard from the window.
    setFocusPolicy(Qt::TabFocus);
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setFixedSize(width, height ? height : width);
    setIcon(QIcon(":/img/" + icon + ".svg"));
    setIconSize(QSize(iconSize, iconSize));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    if (paddingBottom) setStyleSheet("QPushButton {padding-bottom: " + QString::number(paddingBottom) + "}");
}

bool BButton::event(QEvent* event)
{
    // An icon says nothing to a screen reader: the button's name follows what its tool tip says.
    if (event->type() == QEvent::ToolTipChange) setAccessibleName(toolTip());
    return QPushButton::event(event);
}
