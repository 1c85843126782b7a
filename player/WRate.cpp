#include "player/WRate.h"

#include "player/WSlider.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

WRate::WRate(QWidget* parent) : QWidget(parent)
{
    setFixedSize(36, 40);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 14);
    slider = new WSlider(0, 35, 5);
    slider->hide();
    label = new QLabel(QStringLiteral("1.0x"));
    label->setAlignment(Qt::AlignRight);
    label->setFixedSize(36, 16);
    label->setStyleSheet(QStringLiteral("background: #DDD; color: #111; border-radius: 3px; font-size: 12px; "
                                        "padding: 2px 3px; font-weight: bold"));
    layout->addWidget(slider);
    layout->addWidget(label);
}

void WRate::Step(int delta, bool relative)
{
    const int value = delta + (relative ? slider->value() : 0);
    slider->setValue(std::max(slider->minimum(), std::min(value, slider->maximum())));
}

void WRate::SetLabel(const QString& text)
{
    label->setText(text);
}

void WRate::enterEvent(QEvent* event)
{
    setFixedWidth(170);
    slider->show();
    QWidget::enterEvent(event);
}

void WRate::leaveEvent(QEvent* event)
{
    slider->hide();
    setFixedWidth(36);
    QApplication::processEvents();
    QWidget::leaveEvent(event);
}
