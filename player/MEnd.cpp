/*
 * Offers the choice at a lesson's end with two buttons that are built once and start hidden. Show
 * then decides whether the second is offered, fits and raises the widget, and announces the end.
 */
#include "player/MEnd.h"

#include "widgets/Announce.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>

MEnd::MEnd(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("end"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    replay = new QPushButton(tr("Replay"));
    next = new QPushButton(tr("Next Lesson"));
    for (QPushButton* button : {replay, next}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            QStringLiteral("QPushButton {background: rgba(0,0,0,0.6); color: #FFF; font-size: "
                           "16px; font-weight: bold; border: 1px solid rgba(255,255,255,0.5); "
                           "border-radius: 4px; padding: 8px 18px} QPushButton:hover "
                           "{background: rgba(0,0,0,0.8)}"));
        row->addWidget(button);
    }
    hide();
}

void MEnd::Show(bool hasNext)
{
    // The player area stays left to right; the choice reads in the interface's direction, the next lesson
    // lying ahead of the replay.
    setLayoutDirection(QGuiApplication::layoutDirection());
    next->setVisible(hasNext);
    // A hidden button takes no room in the row, so the size is worked out after its visibility is
    // set.
    adjustSize();
    show();
    // Sibling widgets stacked higher would otherwise cover the choice.
    raise();
    Announce::Alert(this, tr("Lesson Finished"));
}
