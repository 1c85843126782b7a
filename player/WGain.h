#pragma once

#include "player/WHover.h"

#include <QByteArray>

class BButton;

// Volume control: a speaker button (mute/unmute) that opens into a slider while the mouse is over it.
class WGain : public WHover
{
    Q_OBJECT
public:
    explicit WGain(QWidget* parent = nullptr);

    BButton* Button() const { return button; }

private:
    void showVolume(int percent);

    QByteArray svg;
    BButton* button;
};
