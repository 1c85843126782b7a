/*
 * Paints a segment's title and arrow straight onto the widget and passes clicks and keys on to the
 * owning segment. A toggle goes in a circle: the mouse or key handler calls the segment's SetOpen,
 * which shows or hides the body and then calls SetOpen here to swap the arrow. The size is
 * computed on the first request and kept, so it relies on the title and font staying as the
 * constructor set them.
 */
#include "library/WSegHead.h"

#include "BuildProfile.h"
#include "app/Shared.h"
#include "library/RowInput.h"
#include "library/WSegment.h"
#include "text/TextDirection.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {
// Space around the title and the arrow; none below, where the body or the next head follows.
constexpr int sideMargin = 15;
constexpr int topMargin = 15;
} // namespace

WSegHead::WSegHead(WSegment* owner, const QString& name) : segment(owner)
{
    setObjectName(QStringLiteral("head"));
    setCursor(Qt::PointingHandCursor);
    RowInput::MakeRow(this);
    setAccessibleName(name);
    setToolTip(Shared::PlainToolTip(TextDirection::isolated(name)));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    title = TextDirection::isolated(Shared::Metrics().elidedText(name, Qt::ElideRight, Shared::titleWidth));
    font = QFont(QStringLiteral("qzfont"));
    font.setPixelSize(15);
    font.setBold(true);
    // Loads the closed arrow before any layout can ask for the size, which is cached with the
    // arrow's width in it.
    SetOpen(false);
}

void WSegHead::SetOpen(bool open)
{
    arrow = Shared::Icons().value(open ? QStringLiteral("dw") : QStringLiteral("uw"));
    update();
}

void WSegHead::SetArrowOpacity(qreal opacity)
{
    arrowOpacity = opacity;
    update();
}

QSize WSegHead::sizeHint() const
{
    // Measured once: layouts ask often, and each measure of the title shapes it again.
    if (hint.isEmpty()) {
        const QSize icon = arrow.isNull() ? QSize() : arrow.size() / arrow.devicePixelRatio();
        const QFontMetrics metrics(font);
        // A 200-pixel title with a 16-pixel arrow asks for 15 + 200 + 16 + 15 = 246 pixels.
        hint = {2 * sideMargin + metrics.horizontalAdvance(title) + icon.width(),
                topMargin + std::max(metrics.height(), icon.height())};
    }
    return hint;
}

QSize WSegHead::minimumSizeHint() const
{
    return {2 * sideMargin, sizeHint().height()};
}

void WSegHead::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = rect().adjusted(sideMargin, topMargin, -sideMargin, 0);
    const QSize icon = arrow.size() / arrow.devicePixelRatio();
    // The arrow at the row's far end, the title in the rest: mirrored in a right-to-left interface.
    const QRect arrowBox =
        QStyle::alignedRect(layoutDirection(), Qt::AlignRight | Qt::AlignVCenter, icon, box);
    // With a box 320 wide starting at 15 and a 16-pixel arrow, the title gets 304 pixels from 15;
    // mirrored, it starts at 31.
    QRect titleBox = box;
    titleBox.setWidth(box.width() - icon.width());
    titleBox = QStyle::visualRect(layoutDirection(), box, titleBox);
    painter.setFont(font);
    painter.setPen(QColor(QLatin1String(Profile::HeadingColor)));
    painter.drawText(
        titleBox, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)), title);
    // Set after the title is drawn, so only the arrow fades.
    painter.setOpacity(arrowOpacity);
    painter.drawPixmap(arrowBox.topLeft(), arrow);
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
