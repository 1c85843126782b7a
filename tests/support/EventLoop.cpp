/*
 * Runs the Qt event loop beside a single-shot timer that notes its firing before it quits, which
 * tells a timeout from an ordinary quit.
 */
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QTimer>

namespace EventLoop {

bool RunUntilQuit(int guardMs)
{
    bool guardFired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&guardFired] {
        guardFired = true;
        QCoreApplication::quit();
    });
    guard.start(guardMs);
    QCoreApplication::exec();
    return guardFired;
}

} // namespace EventLoop
