#pragma once

#include <QFrame>
#include <QIcon>

class BButton;
class LTime;
class QLabel;
class WGain;
class WRate;
class WSlider;

// Control bar at the bottom of the player area while a media entry plays.
class WFoot : public QFrame
{
    Q_OBJECT
public:
    explicit WFoot(QWidget* parent = nullptr);

    void SetPosition(int seconds);
    void ShowPlaying(bool playing);

    BButton* PlayButton() const { return play; }
    BButton* SideButton() const { return side; }
    WSlider* SeekBar() const { return seek; }
    WGain* Gain() const { return gain; }
    WRate* Rate() const { return rate; }
    LTime* Time() const { return time; }

private:
    bool dragging = false;
    QIcon playIcon;
    QIcon pauseIcon;
    LTime* time;
    QLabel* title;
    QLabel* chapter;
    WSlider* seek;
    BButton* play;
    WGain* gain;
    WRate* rate;
    BButton* side;
};
