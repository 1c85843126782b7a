#include "engine/HandOver.h"

#if defined(__SANITIZE_THREAD__)

#include <QCoreApplication>
#include <QThread>

#include <sanitizer/tsan_interface.h>

namespace {

// One lock per receiving thread, found by the thread's address. Two threads sharing a lock are only ordered
// more than they need to be; with this many, that is rare among the handful of threads a run has.
// Recursive: a thread posting may post again to the same thread from a slot it calls directly.
std::recursive_mutex& receiverLock(const QThread* thread)
{
    static std::recursive_mutex locks[64];
    return locks[(quintptr(thread) / alignof(std::max_align_t)) % 64];
}

// Called by Qt in the receiving thread before every event is delivered.
bool eventArrives(void**)
{
    std::lock_guard<std::recursive_mutex> taken(receiverLock(QThread::currentThread()));
    return false;
}

const bool installed = QInternal::registerCallback(QInternal::EventNotifyCallback, eventArrives);

const QThread* mainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application ? application->thread() : nullptr;
}

} // namespace

HandOver::HandOver(const QThread* to) : lock(receiverLock(to ? to : mainThread()))
{
    (void)installed;
    lock.lock();
}

HandOver::~HandOver()
{
    lock.unlock();
}

void HandOver::Watch(QThread* thread)
{
    // Direct: finished is emitted in the ending thread itself, after its last work.
    QObject::connect(
        thread, &QThread::finished, thread, [thread] { __tsan_release(thread); }, Qt::DirectConnection);
}

void HandOver::Wait(QThread* thread)
{
    thread->wait();
    __tsan_acquire(thread);
}

#endif
