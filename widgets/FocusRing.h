#pragma once

#include <QPointer>
#include <QWidget>

// A ring around the control that holds the keyboard focus, shown while the focus moves by keyboard (Tab, the
// arrows of a list) and gone at the next click: the program's controls are flat and show no focus of their
// own. One per window, drawn above everything in it.
class FocusRing : public QWidget
{
    Q_OBJECT
public:
    explicit FocusRing(QWidget* window);

    QWidget* Target() const { return target; }
    // Whether the user is working the window by keyboard: from a keyboard move of the focus until the next
    // click. A page that replaces the focused one then puts the focus on its first row.
    bool Keyboard() const { return keyboard; }
    static bool Keyboard(const QWidget* inWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* widget);
    void place();

    QPointer<QWidget> target;
    bool keyboard = false;
    // The target and its parents: a move of any of them (a list scrolled) moves the ring.
    QList<QPointer<QWidget>> watched;
};
