#include "widgets/WLoad.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

WLoad::WLoad(QWidget* parent, int diameter, int penWidth, int fontSize, const QColor& color,
             std::optional<QBrush> background)
    : QWidget(parent), diameter(diameter), penWidth(penWidth), fontSize(fontSize),
      animation(new QVariantAnimation(this)), background(std::move(background)), color(color)
{
    hide();
    setFixedSize(diameter + penWidth + 2, diameter + penWidth + 2);
    centreArea();
    animation->setStartValue(0.0);
    animation->setEndValue(2.0);
    animation->setDuration(2000);
    animation->setLoopCount(-1);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        phase = value.toDouble();
        update(area);
    });
}

void WLoad::Progress(double value)
{
    progress = value;
    if (progress >= 1) {
        animation->stop();
        hide();
        return;
    }
    if (animation->state() != QAbstractAnimation::Running) animation->start();
    centreArea();
    show();
    update();
}

void WLoad::Stop()
{
    animation->stop();
    hide();
}

WLoad::Arc WLoad::arcAngles(double phase, qint64 elapsedMs)
{
    // The ring grows from 45 to 315 degrees in the first half, then shrinks while its start runs ahead.
    const double offset = phase <= 1 ? 225 * phase : 225 + 495 * (phase - 1);
    const double span = phase <= 1 ? 45 + 270 * phase : 315 - 270 * (phase - 1);
    return {int(-(elapsedMs / 2) - std::trunc(offset * 16)), int(std::trunc(-16 * span))};
}

QString WLoad::percentText(double progress)
{
    return QString("%1%").arg(std::lround(progress * 100));
}

void WLoad::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (background) painter.fillRect(event->rect(), *background);
    painter.setPen(QPen(color, penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const Arc arc = arcAngles(phase, animation->currentTime());
    painter.drawArc(QRect((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter), arc.start,
                    arc.span);
    if (progress > 0) {
        QFont bold = font();
        bold.setWeight(75);
        if (fontSize > 0) bold.setPixelSize(fontSize);
        painter.setFont(bold);
        painter.setPen(QColor("#FFF"));
        painter.drawText(rect(), Qt::AlignCenter, percentText(progress));
    }
}

void WLoad::resizeEvent(QResizeEvent* event)
{
    // A page may lift the fixed size and stretch the ring's widget; the repainted square follows the centre.
    centreArea();
    QWidget::resizeEvent(event);
}

void WLoad::centreArea()
{
    // The pen straddles the circle, so half of it lies outside the diameter; the repainted square has to
    // take it in (plus a pixel of antialiasing), or each step leaves the previous ring's outer edge behind.
    const int margin = (penWidth + 1) / 2 + 1;
    area = QRect((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter)
               .adjusted(-margin, -margin, margin, margin);
}
