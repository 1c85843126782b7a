#include "library/WPane.h"

#include "store/Settings.h"
#include "widgets/AccessibleRole.h"
#include "widgets/BButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScroller>
#include <QScrollerProperties>
#include <QShowEvent>
#include <QVBoxLayout>

WPane::WPane(QWidget* parent) : QWidget(parent)
{
    hide();
    // A screen reader tells the page by its title when the focus comes into it.
    AccessibleRole::Set(this, QAccessible::Pane);
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    header = new QFrame;
    header->setObjectName(QStringLiteral("SHead"));
    mainLayout->addWidget(header);
    headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(10, 14, 10, 16);
    row = new QWidget;
    headerLayout->addWidget(row);
    rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);

    // The arrow points away from the pages' reading direction.
    back = new BButton(Settings::get().ltr ? QStringLiteral("a1l") : QStringLiteral("a1r"),
                       tr("Back to Courses"), 18, 30);
    rowLayout->addWidget(back);
    rowLayout->addSpacing(3);
    title = new QLabel;
    title->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(title);
    rowLayout->addStretch(1);

    scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    auto* frame = new QWidget;
    sheets = new QVBoxLayout(frame);
    sheets->setContentsMargins(0, 0, 0, 0);
    sheets->setSpacing(0);
    content = new QWidget;
    sheets->addWidget(content);
    scroll->setWidget(frame);
    mainLayout->addWidget(scroll);

    // Dragging with the mouse scrolls like a finger on a touch screen; the list never bounces past its ends.
    QScroller::grabGesture(scroll, QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(scroll);
    QScrollerProperties properties = scroller->scrollerProperties();
    const QVariant off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    scroller->setScrollerProperties(properties);
}

QWidget* WPane::NewContent()
{
    content->hide();
    sheets->removeWidget(content);
    content->deleteLater();
    content = new QWidget;
    sheets->addWidget(content);
    return content;
}

void WPane::showEvent(QShowEvent* event)
{
    // Titles are set by each page as it fills, after the page was made.
    setAccessibleName(title->text());
    QWidget::showEvent(event);
}
