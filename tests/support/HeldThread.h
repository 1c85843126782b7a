#pragma once

#include <QSemaphore>

class QObject;

// Keeps the thread an object lives on busy until released (at the latest when this goes), so that what a
// test does meanwhile cannot race what that thread would do.
class HeldThread
{
public:
    explicit HeldThread(QObject* onThread);
    ~HeldThread() { Release(); }
    HeldThread(const HeldThread&) = delete;
    HeldThread& operator=(const HeldThread&) = delete;

    void Release();

private:
    QSemaphore semaphore;
    bool released = false;
};
