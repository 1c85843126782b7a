/*
 * Draws a ring around the focused widget of one window while focus is being moved by keyboard. An
 * event filter on the whole application picks the target from focus and mouse events; follow()
 * records it with its ancestors, and place() lays the ring over its visible part or hides it. The
 * ring is a child of the window, raised above its siblings, and takes neither mouse nor focus
 * itself.
 */
#include "widgets/FocusRing.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>

namespace {
constexpr int thickness = 2;

// setFocus() called without a reason reports OtherFocusReason, so focus moved by code counts as
// keyboard too.
bool byKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}
} // namespace

FocusRing::FocusRing(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    qApp->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watchedObject, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto* widget = qobject_cast<QWidget*>(watchedObject);
        if (!widget || widget->window() != window() || widget == this) break;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Other reasons, such as the window becoming active again, leave the mode as it was.
        if (byKeyboard(reason)) keyboard = true;
        if (reason == Qt::MouseFocusReason) keyboard = false;
        follow(keyboard && widget != window() ? widget : nullptr);
        break;
    }
    case QEvent::FocusOut:
        if (watchedObject == target) follow(nullptr);
        break;
    case QEvent::MouseButtonPress:
        // A press hides the ring at once, even where it moves no focus; the keyboard flag stays as
        // it is.
        if (target && watchedObject->isWidgetType() &&
            static_cast<QWidget*>(watchedObject)->window() == window())
            follow(nullptr);
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // A moved or hidden ancestor shifts or covers the target without any event on the target
        // itself.
        for (const QPointer<QWidget>& w : watched)
            if (w == watchedObject) {
                place();
                break;
            }
        break;
    default:
        break;
    }
    return false;
}

bool FocusRing::Keyboard(const QWidget* inWindow)
{
    const QWidget* window = inWindow ? inWindow->window() : nullptr;
    const auto* ring =
        window ? window->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return ring && ring->keyboard;
}

void FocusRing::follow(QWidget* widget)
{
    target = widget;
    watched.clear();
    for (QWidget* w = widget; w && w != window(); w = w->parentWidget())
        watched << w;
    place();
}

void FocusRing::place()
{
    if (!target || !target->isVisible()) {
        hide();
        return;
    }
    // Only the part one can see: a row half scrolled out of its list gets a ring around its visible half.
    const QRect visible = target->visibleRegion().boundingRect();
    if (visible.isEmpty()) {
        hide();
        return;
    }
    const QRect inWindow(target->mapTo(window(), visible.topLeft()), visible.size());
    // A target at (10, 10) of 100x20 gets a ring at (8, 8) of 104x24, cut off at the window's
    // edges.
    setGeometry(inWindow.adjusted(-thickness, -thickness, thickness, thickness) & window()->rect());
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // White with a dark edge reads on the dark panel, on the accent of a selected row and on the white pages.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(0, 0, 0, 180), 1));
    painter.drawRoundedRect(outer, 3, 3);
    // Drawn second and one pixel further in, so white covers the dark line where they overlap.
    painter.setPen(QPen(Qt::white, thickness - 0.5));
    painter.drawRoundedRect(outer.adjusted(1, 1, -1, -1), 3, 3);
}
