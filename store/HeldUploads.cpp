/*
 * Keeps a list of byte records in one file in the data folder. Hold reads the whole list, appends
 * one record and passes the list to Keep, which rewrites the file in full through encoded; Read
 * undoes that encoding. Nothing is cached between calls, so each one starts from the file.
 */
#include "store/HeldUploads.h"

#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace HeldUploads {

namespace {
// Each record is its length (4 bytes, big-endian) followed by its bytes.
constexpr int lengthBytes = 4;

QByteArray encoded(const QVector<QByteArray>& records)
{
    QByteArray bytes;
    for (const QByteArray& record : records) {
        char length[lengthBytes];
        qToBigEndian(quint32(record.size()), length);
        bytes.append(length, lengthBytes);
        bytes.append(record);
    }
    return bytes;
}
} // namespace

QString FileName()
{
    return QDir(Platform::DataFolder()).filePath(QStringLiteral("uploads.held"));
}

QVector<QByteArray> Read()
{
    QVector<QByteArray> records;
    QFile file(FileName());
    if (!file.open(QIODevice::ReadOnly)) return records;
    const QByteArray bytes = file.readAll();
    qsizetype at = 0;
    while (bytes.size() - at >= lengthBytes) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        at += lengthBytes;
        // Compared in 64 bits, so no length can wrap. With 10 bytes in the file and a first length
        // of 8, 6 bytes remain after the prefix, and 6 < 8 ends the list without that record.
        if (quint64(bytes.size() - at) < length) break;
        records.append(bytes.mid(at, int(length)));
        at += length;
    }
    return records;
}

bool Keep(const QVector<QByteArray>& records)
{
    // An empty list is stored as no file, and a file already absent counts as success.
    if (records.isEmpty()) return !QFile::exists(FileName()) || QFile::remove(FileName());
    // Written whole or not at all, so a failure keeps the records held before.
    QSaveFile file(FileName());
    return file.open(QIODevice::WriteOnly) && file.write(encoded(records)) >= 0 && file.commit();
}

bool Hold(const QByteArray& record)
{
    QVector<QByteArray> records = Read();
    records.append(record);
    return Keep(records);
}

} // namespace HeldUploads
