#include "widgets/BButton.h"

#include <QIcon>

BButton::BButton(const QString& icon, const QString& toolTip, int iconSize, int width, int height,
                 int paddingBottom)
{
    setFocusPolicy(Qt::NoFocus);
    setToolTip(toolTip);
    setFixedSize(width, height ? height : width);
    setIcon(QIcon(":/img/" + icon + ".svg"));
    setIconSize(QSize(iconSize, iconSize));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    if (paddingBottom) setStyleSheet("QPushButton {padding-bottom: " + QString::number(paddingBottom) + "}");
}
