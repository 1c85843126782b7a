#pragma once

#include <QSlider>

// Horizontal slider of the control bar that refuses to go beyond the playable extent.
class WSlider : public QSlider
{
    Q_OBJECT
public:
    WSlider(int minimum, int maximum, int value, QWidget* parent = nullptr);

    void SetPlayable(int seconds);
    double Playable() const { return playable; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double playable = 1.0;
};
