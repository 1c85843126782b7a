/*
 * Queues a wait on the given object's thread, which then blocks until Release frees the semaphore.
 */
#include "support/HeldThread.h"

#include "engine/HandOver.h"

HeldThread::HeldThread(QObject* onThread)
{
    HandOver::Queue(onThread, [this] { semaphore.acquire(); });
}

void HeldThread::Release()
{
    if (released) return;
    released = true;
    semaphore.release();
}
