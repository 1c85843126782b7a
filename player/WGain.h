#pragma once

#include <QByteArray>
#include <QWidget>

class BButton;
class WSlider;

// Volume control: a speaker button (mute/unmute) that opens into a slider while the mouse is over it.
class WGain : public QWidget
{
    Q_OBJECT
public:
    explicit WGain(QWidget* parent = nullptr);

    void Step(int delta, bool relative);
    WSlider* Slider() const { return slider; }
    BButton* Button() const { return button; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showVolume(int percent);

    QByteArray svg;
    BButton* button;
    WSlider* slider;
};
