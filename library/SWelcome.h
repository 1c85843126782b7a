#pragma once

#include "library/WPane.h"

class QPushButton;

// What the side panel shows while the library holds no course: where courses come from, and the way
// to add the first one.
class SWelcome : public WPane
{
    Q_OBJECT
public:
    explicit SWelcome(QWidget* parent = nullptr);

    QPushButton* AddButton() const { return addButton; }
    BButton* SettingsButton() const { return settingsButton; }

private:
    QPushButton* addButton;
    BButton* settingsButton;
};
