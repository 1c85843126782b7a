#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// The card the player area's overlays draw on, so that loading and errors look alike: it fills its
// overlay and keeps its rows centred one below the other.
class MCard : public QWidget
{
    Q_OBJECT
public:
    // Lays itself out over the whole overlay, which has no layout of its own.
    explicit MCard(QWidget* overlay);

    void Add(QWidget* row, Qt::Alignment alignment = {});
    // Adds the overlay's message line.
    QLabel* AddText();

private:
    QVBoxLayout* column;
};
