#pragma once

#include <QFrame>

class QVBoxLayout;
class Win;

// The side panel beside the player area: the library's pages, one visible at a time.
class WSide : public QFrame
{
    Q_OBJECT
public:
    explicit WSide(Win* window);

    // Creates the pages that need the player area; called once the window has it.
    void Init();
    void ShowCourses();

private:
    Win* window;
    QVBoxLayout* layout;
};
