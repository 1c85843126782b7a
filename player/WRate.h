#pragma once

#include "player/WHover.h"

class QLabel;

// Playback rate control: a label that opens into a slider while the mouse is over it.
class WRate : public WHover
{
    Q_OBJECT
public:
    explicit WRate(QWidget* parent = nullptr);

    void SetLabel(const QString& text);
    QLabel* Label() const { return label; }

private:
    QLabel* label;
};
