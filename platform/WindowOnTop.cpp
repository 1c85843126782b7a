#include "platform/WindowOnTop.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace WindowOnTop {

void Set(QWidget* window, bool on)
{
#ifdef Q_OS_WIN
    SetWindowPos(reinterpret_cast<HWND>(window->winId()), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
#else
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    // Changing the flags recreates the native window, which hides it and can lose its place.
    const bool visible = window->isVisible();
    const QRect normal =
        window->isMaximized() || window->isFullScreen() ? window->normalGeometry() : window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    window->setGeometry(normal);
    if (visible) window->show();
#endif
}

} // namespace WindowOnTop
