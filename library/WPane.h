#pragma once

#include <QWidget>

class BButton;
class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The frame every side-panel page shares: a header with a back button and a title, and a
// kinetic scroll area below it. Created hidden.
class WPane : public QWidget
{
    Q_OBJECT
public:
    explicit WPane(QWidget* parent = nullptr);

    BButton* Back() const { return back; }
    QLabel* Title() const { return title; }
    QScrollArea* Scroll() const { return scroll; }
    QWidget* Content() const { return content; }

    // Replaces the content with an empty widget and returns it. The old one is deleted later, from the
    // event loop, because the rebuild may be triggered from inside one of its children.
    QWidget* NewContent();

protected:
    void showEvent(QShowEvent* event) override;

    QVBoxLayout* mainLayout;
    QFrame* header;
    QVBoxLayout* headerLayout;
    QWidget* row;
    QHBoxLayout* rowLayout;

private:
    BButton* back;
    QLabel* title;
    QScrollArea* scroll;
    // The scroll area keeps one widget for good; the pages' contents are sheets inside it. Taking a
    // widget out of the scroll area would re-style every row in it on the way out.
    QVBoxLayout* sheets;
    QWidget* content;
};
