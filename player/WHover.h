#pragma once

#include <QWidget>

class WSlider;

// A control of the bar that widens to show its slider only while the mouse is over it, so the bar
// keeps its room for the title.
class WHover : public QWidget
{
    Q_OBJECT
public:
    // Moves the slider by delta (relative) or to delta, within its range.
    void Step(int delta, bool relative);
    WSlider* Slider() const { return slider; }

protected:
    // The slider is created hidden; the subclass places it in its layout.
    WHover(int collapsedWidth, int height, int minimum, int maximum, int value, QWidget* parent);

    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const int collapsedWidth;
    WSlider* slider;
};
