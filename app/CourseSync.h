#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The course refresh exchange with the content service, as values in and values out.
namespace CourseSync {

// Kind 11, version 1, the access field, package, course, the stamp (8 bytes, big-endian) and the tail.
QByteArray RefreshBody(const QByteArray& lid, const QByteArray& cid, qint64 stamp);

// The synchronisation stamp from the answer's "sec": its Base64 bytes (nothing when invalid or missing),
// at most 12 of them, followed by now in milliseconds (8 bytes, big-endian); the first 8 bytes of that,
// read as a big-endian signed integer, 0 when the top bit is set.
qint64 Stamp(const QJsonValue& sec, qint64 nowMs);

struct Reply
{
    bool hasCourse = false; // "crs" came: info and data replace the stored documents
    QJsonObject info;
    QJsonArray data;
    qint64 stamp = 0;
    QJsonObject user; // the package's course user record; empty when "lcn" or its "data" is missing
};
// Reads a refresh answer's body. A body that is no JSON object reads as an answer without documents.
Reply ReadReply(const QByteArray& body, qint64 nowMs);

// The service address with "?" replaced by "img/" + name + "?"; the name's characters that have a
// meaning in addresses are escaped, its "/" separators kept.
QString PictureAddress(const QString& name);

} // namespace CourseSync
