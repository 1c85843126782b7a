#pragma once

#include <QProcess>
#include <QString>

// Another process (a second copy of the program, a backup tool) holding a database file exclusively locked
// until it is let go: every statement of this process waits out the driver's wait and fails.
class DatabaseLock
{
public:
    DatabaseLock() = default;
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    // True once the other process holds the lock on the file at path.
    bool hold(const QString& path);
    // Lets the lock go; true once the other process has ended.
    bool release();

private:
    QProcess holder;
};
