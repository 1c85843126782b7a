/*
 * Ties a speaker button to the slider that WHover opens. A click only sets the slider's value;
 * valueChanged then redraws the icon, so clicks and drags take one path.
 */
#include "player/WGain.h"

#include "player/WSlider.h"
#include "widgets/BButton.h"
#include "widgets/SVGIconEngine.h"

#include <QFile>
#include <QHBoxLayout>
#include <QIcon>

WGain::WGain(QWidget* parent) : WHover(42, 42, 0, 100, 50, parent)
{
    QFile file(QStringLiteral(":/img/volume.svg"));
    if (file.open(QIODevice::ReadOnly)) svg = file.readAll();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    button = new BButton(QStringLiteral("volume"), tr("Mute/Unmute"), 24, 42, 42, 14);
    Slider()->setFixedHeight(28);
    layout->addWidget(button);
    layout->addWidget(Slider(), 0, Qt::AlignTop);
    // Muting does not keep the level: 80 goes to 0, and the next click gives 50.
    connect(button, &QPushButton::clicked, this,
            [this] { Slider()->setValue(Slider()->value() > 0 ? 0 : 50); });
    connect(Slider(), &QSlider::valueChanged, this, &WGain::showVolume);
    // The slider got its starting 50 before the connection above, so the first icon is drawn by a
    // direct call.
    showVolume(Slider()->value());
}

void WGain::showVolume(int percent)
{
    button->setIcon(QIcon(new SVGIconEngine(percent == 0 ? SVGIconEngine::mutedSvg(svg)
                                                         : SVGIconEngine::volumeSvg(svg, percent))));
}
