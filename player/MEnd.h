#pragma once

#include <QWidget>

class QPushButton;

// Over a lesson's last picture once it has played to its end: play it again, or go on to the next lesson.
class MEnd : public QWidget
{
    Q_OBJECT
public:
    explicit MEnd(QWidget* parent = nullptr);

    // Shows the choice, with "Next lesson" only when there is one to go on to.
    void Show(bool next);

    QPushButton* ReplayButton() const { return replay; }
    QPushButton* NextButton() const { return next; }

private:
    QPushButton* replay;
    QPushButton* next;
};
