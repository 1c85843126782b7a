#include "library/WSegHead.h"

#include "app/Shared.h"
#include "library/RowInput.h"
#include "library/WSegment.h"
#include "text/TextDirection.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

WSegHead::WSegHead(WSegment* owner, const QString& name) : segment(owner)
{
    setObjectName(QStringLiteral("head"));
    setCursor(Qt::PointingHandCursor);
    RowInput::MakeRow(this);
    setAccessibleName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 0);
    layout->setSpacing(0);
    auto* title = new QLabel(
        TextDirection::isolated(Shared::Metrics().elidedText(name, Qt::ElideRight, Shared::titleWidth)));
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("name"));
    title->setToolTip(Shared::PlainToolTip(TextDirection::isolated(name)));
    layout->addWidget(title);
    layout->addStretch();
    arrow = new QLabel;
    arrowOpacity = new QGraphicsOpacityEffect(arrow);
    arrowOpacity->setOpacity(1.0);
    arrow->setGraphicsEffect(arrowOpacity);
    layout->addWidget(arrow);
    SetOpen(false);
}

void WSegHead::SetOpen(bool open)
{
    arrow->setPixmap(Shared::Icons().value(open ? QStringLiteral("dw") : QStringLiteral("uw")));
}

void WSegHead::keyPressEvent(QKeyEvent* event)
{
    if (!RowInput::Key(this, event, [this] {
            if (clickable) segment->SetOpen(!segment->open);
        }))
        QWidget::keyPressEvent(event);
}

void WSegHead::mouseReleaseEvent(QMouseEvent* event)
{
    if (!clickable || event->button() != Qt::LeftButton) return;
    segment->SetOpen(!segment->open);
}
