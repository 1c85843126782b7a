#pragma once

#include <QString>
#include <QTemporaryDir>

// A real file system of a given type for one test, made in a small image file and mounted: through a loop
// device where the kernel has the file system, otherwise through its FUSE driver (fusefat for FAT,
// exfat-fuse for exFAT). Needs the right to mount and the formatting tools (dosfstools, exfatprogs); without
// them isValid() is false and problem() says why, for the test to skip with.
class ImageVolume
{
public:
    enum Type
    {
        Fat,
        Exfat
    };

    explicit ImageVolume(Type type);
    ~ImageVolume();
    ImageVolume(const ImageVolume&) = delete;
    ImageVolume& operator=(const ImageVolume&) = delete;

    bool isValid() const { return mounted; }
    QString path() const { return dir.filePath(QStringLiteral("mount")); }
    QString problem() const { return error; }

private:
    // Runs program; false (with error set to what it said) when it fails.
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr);

    QTemporaryDir dir;
    QString loopDevice; // attached here, detached after the unmount
    bool mounted = false;
    QString error;
};
