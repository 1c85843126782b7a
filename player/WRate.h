#pragma once

#include "player/WHover.h"

class QLabel;

// Playback rate control: a label that opens into a slider while the mouse is over it.
class WRate : public WHover
{
    Q_OBJECT
public:
    explicit WRate(QWidget* parent = nullptr);

    // One rule for the factor the engine plays and the label shows, so the two cannot disagree
    // (steps 0..35 are 0.5x..4.0x; 5 is "1.0x").
    static double FactorFor(int step);
    static QString LabelFor(int step);

    void SetLabel(const QString& text);
    QLabel* Label() const { return label; }

private:
    QLabel* label;
};
