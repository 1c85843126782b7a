#pragma once

#include <QWidget>

// What the player area shows while nothing is open.
class WLogo : public QWidget
{
    Q_OBJECT
public:
    explicit WLogo(QWidget* parent = nullptr);
};
