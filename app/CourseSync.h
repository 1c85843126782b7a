#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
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
    bool readable = false;  // the body was a JSON object
    bool hasCourse = false; // "crs" came: info and data replace the stored documents
    QJsonObject info;
    QJsonArray data;
    qint64 stamp = 0;
    QJsonObject user; // the package's course user record; empty when "lcn" or its "data" is missing
};
// Reads a refresh answer's body. A body that is no JSON object reads as an answer without documents.
Reply ReadReply(const QByteArray& body, qint64 nowMs);

// The package's user record after a refresh answer. A body that was no JSON object says nothing about it, so
// the stored record stays. A refreshed record keeps every exam the stored one lists as passed while that
// exam's result (queuedResults: exam identifiers, 12 bytes) still waits in the upload queue: the service
// cannot list a pass it has not received, and the lessons it gates must not lock again meanwhile.
QJsonObject UserRecordAfter(const QJsonObject& stored, const Reply& reply,
                            const QSet<QByteArray>& queuedResults);
// The passes of the stored record (exam identifiers, 12 bytes) that the refreshed one does not list: the only
// ones a queued result can keep, so the only ones to look for in the queue. None when the body was no JSON
// object.
QSet<QByteArray> UnlistedPasses(const QJsonObject& stored, const Reply& reply);

// The service address with "?" replaced by "img/" + name + "?"; the name's characters that have a
// meaning in addresses are escaped, its "/" separators kept.
QString PictureAddress(const QString& name);

} // namespace CourseSync
