#pragma once

#include <QByteArray>
#include <QString>

#include <limits>

// What the file system holding a course folder allows a file to be. A lesson past 4 GiB cannot be kept on
// FAT, whose directory entries hold a file's length in 32 bits; the write at the 4 GiB mark would fail midway
// through a fetch of hours.
namespace FileSystem {

// No limit that a file's 64-bit length could reach.
constexpr qint64 noLimit = std::numeric_limits<qint64>::max();
// FAT: 4 GiB less one byte.
constexpr qint64 fatLargestFile = 0xFFFFFFFFLL;

// The largest file the file system holding path (an existing file or folder) can keep; noLimit when it has
// none, or when it cannot be asked.
qint64 largestFile(const QString& path);

// The rule behind it: the file system's magic number as statfs gives it (0 where there is none) and its
// type name, as the mount table gives it on Linux (FUSE mounts share one magic number) and the volume
// information on Windows.
qint64 largestFileOf(quint64 magic, const QByteArray& typeName);

} // namespace FileSystem
