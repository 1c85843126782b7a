#pragma once

#include <QPushButton>

// Flat icon button of page headers, player controls and list entries; its whole look is set here.
class BButton : public QPushButton
{
    Q_OBJECT

public:
    // A height of 0 makes the button square.
    BButton(const QString& icon, const QString& toolTip, int iconSize, int width, int height = 0,
            int paddingBottom = 0);

protected:
    bool event(QEvent* event) override;
};
