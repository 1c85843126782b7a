#include "player/WGain.h"

#include "player/WSlider.h"
#include "widgets/BButton.h"
#include "widgets/SVGIconEngine.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>

#include <algorithm>

WGain::WGain(QWidget* parent) : QWidget(parent)
{
    setFixedSize(42, 42);
    QFile file(QStringLiteral(":/img/volume.svg"));
    if (file.open(QIODevice::ReadOnly)) svg = file.readAll();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    button = new BButton(QStringLiteral("volume"), tr("Mute/Unmute"), 24, 42, 42, 14);
    slider = new WSlider(0, 100, 50);
    slider->setFixedHeight(28);
    slider->hide();
    layout->addWidget(button);
    layout->addWidget(slider, 0, Qt::AlignTop);
    connect(button, &QPushButton::clicked, this, [this] { slider->setValue(slider->value() > 0 ? 0 : 50); });
    connect(slider, &QSlider::valueChanged, this, &WGain::showVolume);
    showVolume(slider->value());
}

void WGain::Step(int delta, bool relative)
{
    const int value = delta + (relative ? slider->value() : 0);
    slider->setValue(std::max(slider->minimum(), std::min(value, slider->maximum())));
}

void WGain::showVolume(int percent)
{
    button->setIcon(QIcon(new SVGIconEngine(SVGIconEngine::volumeSvg(svg, percent))));
}

void WGain::enterEvent(QEvent* event)
{
    setFixedWidth(170);
    slider->show();
    QWidget::enterEvent(event);
}

void WGain::leaveEvent(QEvent* event)
{
    slider->hide();
    setFixedWidth(42);
    QApplication::processEvents();
    QWidget::leaveEvent(event);
}
