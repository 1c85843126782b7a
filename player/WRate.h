#pragma once

#include <QWidget>

class QLabel;
class WSlider;

// Playback rate control: a label that opens into a slider while the mouse is over it.
class WRate : public QWidget
{
    Q_OBJECT
public:
    explicit WRate(QWidget* parent = nullptr);

    void Step(int delta, bool relative);
    void SetLabel(const QString& text);
    WSlider* Slider() const { return slider; }
    QLabel* Label() const { return label; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    WSlider* slider;
    QLabel* label;
};
