#include "player/WFoot.h"

#include "player/LTime.h"
#include "player/WGain.h"
#include "player/WRate.h"
#include "player/WSlider.h"
#include "widgets/BButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

WFoot::WFoot(QWidget* parent)
    : QFrame(parent), playIcon(QStringLiteral(":/img/play.svg")), pauseIcon(QStringLiteral(":/img/pause.svg"))
{
    setFixedHeight(125);
    setStyleSheet(
        QStringLiteral("WFoot {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(0, "
                       "0, 0, 0), stop: 1 rgba(0, 0, 0, 0.8));}"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(0);
    layout->addStretch();

    auto* info = new QHBoxLayout;
    info->setContentsMargins(10, 0, 10, 5);
    time = new LTime;
    info->addWidget(time, 0, Qt::AlignBottom);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    title = new QLabel;
    chapter = new QLabel;
    chapter->hide();
    names->addWidget(title);
    names->addWidget(chapter);
    info->addLayout(names);
    layout->addLayout(info);

    seek = new WSlider(0, 0, 0);
    seek->SetPlayable(0);
    seek->setTracking(false);
    layout->addWidget(seek);
    connect(seek, &QSlider::sliderPressed, this, [this] { dragging = true; });
    connect(seek, &QSlider::sliderReleased, this, [this] { dragging = false; });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    play = new BButton(QStringLiteral("play"), tr("Play/Pause"), 20, 42, 42, 14);
    gain = new WGain;
    rate = new WRate;
    side = new BButton(QStringLiteral("side_on"), tr("Open Sidebar"), 22, 42, 42, 14);
    buttons->addWidget(play);
    buttons->addWidget(gain);
    buttons->addStretch();
    buttons->addWidget(rate);
    buttons->addSpacing(5);
    buttons->addWidget(side);
    layout->addLayout(buttons);
}

void WFoot::SetPosition(int seconds)
{
    if (!dragging) {
        const bool blocked = seek->blockSignals(true);
        seek->setValue(seconds);
        seek->blockSignals(blocked);
    }
    time->SetPosition(seconds);
}

void WFoot::ShowPlaying(bool playing)
{
    play->setIcon(playing ? pauseIcon : playIcon);
}
