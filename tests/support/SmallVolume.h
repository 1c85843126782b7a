#pragma once

#include <QString>
#include <QTemporaryDir>

// A real file system of its own for one test: a memory file system of a few hundred kilobytes (to run out of
// space) or a read-only one (where even root cannot create a file or change one). Mounting needs the right to
// mount; without it isValid() is false and the test says why it skips.
class SmallVolume
{
public:
    // options as mount -o takes them, for example "size=512k" or "ro,size=64k".
    explicit SmallVolume(const QString& options);
    ~SmallVolume();
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    bool isValid() const { return mounted; }
    // Mounts it again with other options ("ro", "rw") while the files on it stay; false when mount refuses
    // (a volume with a file open for writing cannot become read-only).
    bool remount(const QString& options);
    QString path() const { return dir.path(); }
    // What mount said when it failed.
    QString problem() const { return error; }

private:
    QTemporaryDir dir;
    bool mounted = false;
    QString error;
};
