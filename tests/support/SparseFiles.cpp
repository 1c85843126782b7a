#include "support/SparseFiles.h"

#include <QDebug>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SparseFiles {

namespace {

// Compared in blocks of this size; a block starts where either file next holds data.
constexpr qint64 compareBlock = mebibyte;

// Where data starts at or after offset; length when only a hole follows. A file system that cannot say
// answers offset, so everything is read there.
qint64 nextData(int descriptor, qint64 offset, qint64 length)
{
    const off_t at = lseek(descriptor, off_t(offset), SEEK_DATA);
    if (at >= 0) return std::min<qint64>(at, length);
    return errno == ENXIO ? length : offset;
}

bool readAt(int descriptor, qint64 offset, char* into, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = pread(descriptor, into + done, size_t(count - done), off_t(offset + done));
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

qint64 lengthOf(int descriptor)
{
    struct stat info;
    return fstat(descriptor, &info) == 0 ? qint64(info.st_size) : -1;
}

struct Descriptor
{
    explicit Descriptor(const QString& path) : value(open(QFile::encodeName(path).constData(), O_RDONLY)) {}
    ~Descriptor()
    {
        if (value >= 0) close(value);
    }
    int value;
};

QByteArray randomBytes(qint64 count, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(int(count), Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

} // namespace

bool make(const QString& path, qint64 length, const QVector<Piece>& pieces)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "cannot make" << path << file.errorString();
        return false;
    }
    for (const Piece& piece : pieces) {
        if (!file.seek(piece.offset) || file.write(piece.bytes) != piece.bytes.size()) {
            qWarning() << "cannot write into" << path << file.errorString();
            return false;
        }
    }
    // Growing by truncation leaves a hole: nothing is written.
    return file.resize(length);
}

bool copyPrefix(const QString& from, const QString& to, qint64 length)
{
    const Descriptor source(from);
    if (source.value < 0) return false;
    length = std::min(length, lengthOf(source.value));
    QVector<Piece> pieces;
    for (qint64 at = nextData(source.value, 0, length); at < length;) {
        const off_t hole = lseek(source.value, off_t(at), SEEK_HOLE);
        const qint64 end = std::min<qint64>(hole > at ? hole : length, length);
        for (; at < end; at += compareBlock) {
            QByteArray bytes(int(std::min(compareBlock, end - at)), Qt::Uninitialized);
            if (!readAt(source.value, at, bytes.data(), bytes.size())) return false;
            pieces.append({at, bytes});
        }
        at = nextData(source.value, end, length);
    }
    return make(to, length, pieces);
}

qint64 firstDifference(const QString& a, const QString& b)
{
    const Descriptor first(a);
    const Descriptor second(b);
    if (first.value < 0 || second.value < 0) return -2;
    const qint64 firstLength = lengthOf(first.value);
    const qint64 secondLength = lengthOf(second.value);
    const qint64 common = std::min(firstLength, secondLength);
    QByteArray one(int(compareBlock), Qt::Uninitialized);
    QByteArray other(int(compareBlock), Qt::Uninitialized);
    for (qint64 at = 0; at < common;) {
        // Where both hold a hole, both read zeros: skipped.
        at = std::min(nextData(first.value, at, common), nextData(second.value, at, common));
        if (at >= common) break;
        const qint64 count = std::min(compareBlock, common - at);
        if (!readAt(first.value, at, one.data(), count) || !readAt(second.value, at, other.data(), count))
            return -2;
        const auto mismatch = std::mismatch(one.constData(), one.constData() + count, other.constData());
        if (mismatch.first != one.constData() + count) return at + (mismatch.first - one.constData());
        at += count;
    }
    return firstLength == secondLength ? -1 : common;
}

bool makeLesson(const QString& mediaPath, const QString& completePath, const QByteArray& header,
                qint64 mediaSize, const QByteArray& start)
{
    // Random bytes from 3 MiB before the stored file's 4 GiB boundary to the end, and at the start: a write
    // at an offset cut to 32 bits would land in the start and show there.
    const qint64 acrossAt = fourGibibytes - 3 * mebibyte - header.size();
    const QVector<Piece> media{{0, start.isEmpty() ? randomBytes(mebibyte, 4001) : start},
                               {acrossAt, randomBytes(mediaSize - acrossAt, 4002)}};
    QVector<Piece> complete{{0, header}};
    for (const Piece& piece : media)
        complete.append({header.size() + piece.offset, piece.bytes});
    return make(mediaPath, mediaSize, media) && make(completePath, header.size() + mediaSize, complete);
}

} // namespace SparseFiles
