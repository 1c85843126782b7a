#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Files past 4 GiB made without writing gigabytes: only the pieces given are written; the rest is a hole of
// the file system, which reads as zeros and takes no room. Comparing two such files reads only where either
// holds data, so a test of a 4 GiB file takes seconds.
namespace SparseFiles {

constexpr qint64 mebibyte = 1 << 20;
constexpr qint64 fourGibibytes = qint64(1) << 32;

struct Piece
{
    qint64 offset;
    QByteArray bytes;
};

// A new file at path, length bytes long, holding the pieces at their offsets and zeros elsewhere.
bool make(const QString& path, qint64 length, const QVector<Piece>& pieces);

// The first length bytes of from as a new file at to; its holes stay holes.
bool copyPrefix(const QString& from, const QString& to, qint64 length);

// The first offset at which the files differ, the shorter one's length when it is a prefix of the other,
// -1 when they are the same. -2 when either cannot be read.
qint64 firstDifference(const QString& a, const QString& b);

// A lesson of mediaSize bytes (past 4 GiB) as the stand-in serves it: start (random bytes when empty) at
// its start, random bytes across the 4 GiB boundary of the stored file, zeros elsewhere. Writes the media the
// stand-in reads and, at completePath, the whole stored file (header + media) that a fetch must end up with.
bool makeLesson(const QString& mediaPath, const QString& completePath, const QByteArray& header,
                qint64 mediaSize, const QByteArray& start = {});

} // namespace SparseFiles
