#pragma once

#include <QDialog>
#include <QPoint>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Frameless modal dialog: a title strip, a body and a row of buttons. Created on the heap for each
// question; a button click closes it and it deletes itself. As a top-level window it takes the
// application's layout direction (start-up sets it from the translation), not its parent's.
class WDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WDialog(QWidget* parent = nullptr);

    void Title(const QString& text);
    void Message(const QString& text, bool open);
    void Body(QWidget* widget);
    QPushButton* Button(const QString& text, std::function<void()> action = {});

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void centre();

    QLabel* head;
    QWidget* body;
    QFrame* btns;
    bool dragging = false;
    QPoint dragFrom;
    QVBoxLayout* column;
};
