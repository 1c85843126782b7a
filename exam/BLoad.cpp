/*
 * Turns a plain frame into a push area: a mouse release or a key press ends in the same signal,
 * and one busy flag holds back both. The flag stays set until the owner clears it through SetBusy.
 */
#include "exam/BLoad.h"

#include "widgets/WLoad.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

BLoad::BLoad(const QString& text, QWidget* parent) : QFrame(parent)
{
    spinner = new WLoad(this, 12, 2, 0, QColor(QStringLiteral("#FFF")));
    spinner->Progress(1);
    caption = new QLabel(text, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 7);
    layout->setSpacing(6);
    layout->addStretch();
    layout->addWidget(spinner);
    layout->addWidget(caption);
    layout->addStretch();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(text);
}

void BLoad::SetBusy(bool value)
{
    busy = value;
    spinner->Progress(busy ? 0 : 1);
}

void BLoad::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return QFrame::keyPressEvent(event);
    if (!busy) emit Clicked();
}

void BLoad::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // The release can arrive with the pointer already outside, so dragging off before letting go
    // cancels the click.
    if (!busy && rect().contains(event->pos())) emit Clicked();
}
