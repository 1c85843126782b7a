#include "platform/FileSystem.h"

#ifdef Q_OS_WIN
#include <QDir>

#include <windows.h>
#else
#include <QFile>
#include <QStorageInfo>

#include <sys/vfs.h>
#endif

namespace FileSystem {

namespace {
constexpr quint64 msdosMagic = 0x4d44;    // vfat and msdos alike
constexpr quint64 fuseMagic = 0x65735546; // every FUSE mount: its driver names it in the mount table
} // namespace

qint64 largestFileOf(quint64 magic, const QByteArray& typeName)
{
    if (magic == msdosMagic) return fatLargestFile;
    // FAT12/16/32 and FAT's FUSE driver; exFAT keeps 64-bit lengths and is no FAT here.
    const QByteArray type = typeName.toLower();
    for (const char* fat : {"vfat", "msdos", "fat", "fat12", "fat16", "fat32", "fuse.fusefat"})
        if (type == fat) return fatLargestFile;
    return noLimit;
}

qint64 largestFile(const QString& path)
{
#ifdef Q_OS_WIN
    wchar_t root[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    if (!GetVolumePathNameW(native.c_str(), root, MAX_PATH) ||
        !GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH))
        return noLimit;
    return largestFileOf(0, QString::fromWCharArray(name).toLatin1());
#else
    struct statfs info;
    if (statfs(QFile::encodeName(path).constData(), &info) != 0) return noLimit;
    const auto magic = quint64(info.f_type);
    // Only a FUSE mount needs the mount table to say what it is.
    return largestFileOf(magic, magic == fuseMagic ? QStorageInfo(path).fileSystemType() : QByteArray());
#endif
}

} // namespace FileSystem
