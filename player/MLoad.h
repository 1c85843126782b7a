#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class WLoad;

// Overlay that shows that data is awaited, with the fetch's message while it keeps failing.
class MLoad : public QFrame
{
    Q_OBJECT
public:
    explicit MLoad(QWidget* parent = nullptr);

    void Progress(double progress, const QString& text);
    void Hide();

private:
    bool hidden = true;
    WLoad* ring;
    QLabel* text;
    QPushButton* help;
};
