#pragma once

#include <QObject>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <utility>

// Debian's Qt is not built for ThreadSanitizer, so the order Qt guarantees between posting a call to a thread
// and its delivery there, or between a thread's end and QThread::wait(), is invisible to the checker, and
// every value that crosses threads that way would be reported as a race. In a build checked by it, these
// model what Qt does inside: a thread posts to another while holding a lock of the receiving thread (a
// HandOver in scope), as Qt holds that thread's event-list lock, every event is delivered after its thread
// took its own lock, and a thread's end is ordered before the return of the wait for it. In any other build
// all of this is empty.
class HandOver
{
public:
#if defined(__SANITIZE_THREAD__)
    // Held while the current thread posts to the thread `to` (the main thread when null).
    explicit HandOver(const QThread* to = nullptr);
    ~HandOver();
    // Marks the end of every run of the thread for Wait; once, before the thread first starts.
    static void Watch(QThread* thread);
    // QThread::wait(), after which everything the thread did is ordered before what follows.
    static void Wait(QThread* thread);
#else
    explicit HandOver(const QThread* = nullptr) {}
    static void Watch(QThread*) {}
    static void Wait(QThread* thread)
    {
        thread->wait();
    }
#endif
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    // Emits a signal whose receivers live in the main thread.
    template <typename Sender, typename... Params, typename... Args>
    static void Emit(Sender* sender, void (Sender::*signal)(Params...), Args&&... args)
    {
        const HandOver handOver;
        (sender->*signal)(std::forward<Args>(args)...);
    }

    // Queues a call into the receiver's thread.
    template <typename Receiver, typename Call> static void Queue(Receiver* receiver, Call&& call)
    {
        const HandOver handOver(static_cast<const QObject*>(receiver)->thread());
        QMetaObject::invokeMethod(receiver, std::forward<Call>(call), Qt::QueuedConnection);
    }

    // Runs a call in the receiver's thread and waits for it, as a blocking queued call does, but through a
    // lock the checker sees in both directions.
    template <typename Receiver, typename Call> static void Await(Receiver* receiver, Call call)
    {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        Queue(receiver, [&] {
            call();
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            finished.notify_one();
        });
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&] { return done; });
    }

private:
#if defined(__SANITIZE_THREAD__)
    std::recursive_mutex& lock;
#endif
};
