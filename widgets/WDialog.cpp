#include "widgets/WDialog.h"

#include "widgets/Announce.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

WDialog::WDialog(QWidget* parent) : QDialog(parent)
{
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setMinimumSize(330, 100);
    // A screen reader names a window by its title; a dialog without a head of its own is the program's.
    setWindowTitle(QGuiApplication::applicationDisplayName());

    head = new QLabel(this);
    head->setObjectName("head");
    head->hide();
    body = new QWidget(this);
    btns = new QFrame(this);
    btns->setObjectName("btns");
    auto* row = new QHBoxLayout(btns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);

    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(head);
    column->addWidget(body);
    column->addWidget(btns);

    centre();
}

void WDialog::Title(const QString& text)
{
    head->setText(text);
    head->show();
    setWindowTitle(text);
}

void WDialog::Message(const QString& text, bool open)
{
    auto* label = new QLabel("<div>" + text + "</div>");
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    label->setStyleSheet("font-size: 14px; margin: 0; padding: 20px; line-height: 2.5");
    label->setWordWrap(true);
    label->setMinimumHeight(80);
    Body(label);
    if (open) {
        QDialog::open();
        setFixedHeight(label->height() + 40);
    } else {
        // The label is laid out only when the caller shows the dialog, so its height is not known yet:
        // settle the width the dialog will be shown with and fit head, wrapped text and buttons at it.
        adjustSize();
        setFixedHeight(qMax(heightForWidth(width()), minimumHeight()));
    }
    centre();
}

void WDialog::Body(QWidget* widget)
{
    if (widget == body) return;
    column->replaceWidget(body, widget);
    delete body;
    body = widget;
}

QPushButton* WDialog::Button(const QString& text, std::function<void()> action)
{
    auto* button = new QPushButton(text, btns);
    btns->layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, action] {
        // The action may open the next dialog or restart the program, so this one is out of the way first.
        deleteLater();
        close();
        if (action) action();
    });
    return button;
}

bool WDialog::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        dragging = false;
        if (mouse->button() == Qt::LeftButton) {
            dragFrom = mouse->globalPos();
            dragging = true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        dragging = false;
        break;
    case QEvent::MouseMove:
        if (dragging) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            move(pos() + mouse->globalPos() - dragFrom);
            dragFrom = mouse->globalPos();
        }
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void WDialog::showEvent(QShowEvent* event)
{
    // Showing settles the final size, which moves the centre away from the parent's.
    centre();
    QDialog::showEvent(event);
    Announce::Said(this);
}

void WDialog::centre()
{
    if (!parentWidget()) return;
    const QWidget* window = parentWidget()->window();
    move(window->geometry().center() - rect().center());
}
