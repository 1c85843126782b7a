/*
 * Builds the refresh request, reads its answer and merges the user record, without network or
 * storage access of its own. A caller sends RefreshBody with the stored stamp and passes the
 * answer through ReadReply. UnlistedPasses then names the exams worth looking up in the upload
 * queue, and UserRecordAfter takes those found there. Both ask the same lists helper, so they
 * agree on what the service already knows.
 */
#include "app/CourseSync.h"

#include "app/Access.h"
#include "app/Service.h"
#include "library/CourseDocument.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUrl>
#include <QtEndian>

namespace {
constexpr char refreshKind = 11;
constexpr char refreshVersion = 1;
// Only this much of "sec" reaches the stamp; the clock fills up what a short value leaves.
constexpr int secKept = 12;

// By identifier, not by text: the service may write the digits in the other case.
bool lists(const QJsonArray& exams, const QByteArray& id)
{
    for (const QJsonValue& exam : exams)
        if (CourseDocument::readId(exam) == id) return true;
    return false;
}

QByteArray bigEndian(qint64 value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}
} // namespace

namespace CourseSync {

QByteArray RefreshBody(const QByteArray& lid, const QByteArray& cid, qint64 stamp)
{
    QByteArray body;
    body.append(refreshKind);
    body.append(refreshVersion);
    body.append(Access::BodyField());
    // No lengths or separators are written: a lid or cid of another length would shift every field
    // after it.
    body.append(lid);
    body.append(cid);
    body.append(bigEndian(stamp));
    body.append(Access::Tail());
    return body;
}

qint64 Stamp(const QJsonValue& sec, qint64 nowMs)
{
    QByteArray bytes;
    if (sec.isString()) {
        // Strict decoding gives up on the first illegal character instead of skipping it, so a
        // damaged value adds no bytes at all.
        const auto decoded = QByteArray::fromBase64Encoding(sec.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) bytes = decoded.decoded.left(secKept);
    }
    // Eight clock bytes are appended whatever was decoded, so the read below never runs past the
    // end. Without a usable "sec" the stamp is nowMs itself; "AAAB" gives the bytes 0, 0, 1
    // followed by the clock's upper five; eight or more decoded bytes leave the clock no part.
    bytes.append(bigEndian(nowMs));
    const qint64 stamp = qFromBigEndian<qint64>(bytes.constData());
    return stamp < 0 ? 0 : stamp;
}

Reply ReadReply(const QByteArray& body, qint64 nowMs)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject answer = document.object();
    Reply reply;
    reply.readable = document.isObject();
    reply.stamp = Stamp(answer.value(QLatin1String("sec")), nowMs);
    // Documents from anything but an object would wipe the stored ones with nothing.
    const QJsonValue crs = answer.value(QLatin1String("crs"));
    if (crs.isObject()) {
        reply.hasCourse = true;
        reply.info = crs.toObject().value(QLatin1String("info")).toObject();
        reply.data = crs.toObject().value(QLatin1String("data")).toArray();
    }
    reply.user = answer.value(QLatin1String("lcn")).toObject().value(QLatin1String("data")).toObject();
    return reply;
}

QJsonObject UserRecordAfter(const QJsonObject& stored, const Reply& reply,
                            const QSet<QByteArray>& queuedResults)
{
    if (!reply.readable) return stored;
    QJsonObject record = reply.user;
    QJsonArray exams = record.value(QLatin1String("exams")).toArray();
    bool kept = false;
    for (const QJsonValue& exam : stored.value(QLatin1String("exams")).toArray()) {
        const QByteArray id = CourseDocument::readId(exam);
        // An exam without a readable identifier cannot be matched to a queued result and is
        // dropped; one the service lists already is not added twice.
        if (id.isEmpty() || !queuedResults.contains(id) || lists(exams, id)) continue;
        exams.append(exam);
        kept = true;
    }
    // Written back only after an addition, so a record that came without "exams" does not gain an
    // empty list.
    if (kept) record.insert(QStringLiteral("exams"), exams);
    return record;
}

QSet<QByteArray> UnlistedPasses(const QJsonObject& stored, const Reply& reply)
{
    QSet<QByteArray> unlisted;
    if (!reply.readable) return unlisted;
    const QJsonArray exams = reply.user.value(QLatin1String("exams")).toArray();
    for (const QJsonValue& exam : stored.value(QLatin1String("exams")).toArray()) {
        const QByteArray id = CourseDocument::readId(exam);
        if (!id.isEmpty() && !lists(exams, id)) unlisted.insert(id);
    }
    return unlisted;
}

QString PictureAddress(const QString& name)
{
    QString address = Service::Address();
    const QString path = QStringLiteral("img/") + QString::fromLatin1(QUrl::toPercentEncoding(name, "/"));
    // The first question mark starts the query. One inside the name is already escaped, and "a
    // b/c.png" becomes "img/a%20b/c.png".
    return address.replace(address.indexOf(QLatin1Char('?')), 1, path + QLatin1Char('?'));
}

} // namespace CourseSync
