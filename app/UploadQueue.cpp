#include "app/UploadQueue.h"

#include "app/Service.h"
#include "store/HeldUploads.h"
#include "store/UploadStore.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
QNetworkRequest serviceRequest()
{
    QNetworkRequest request{QUrl(Service::Address())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    return request;
}

int httpStatus(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}
} // namespace

UploadQueue::UploadQueue(QNetworkAccessManager& manager, QObject* parent, int deadline)
    : QObject(parent), network(manager), deadlineMs(deadline)
{
    // The window's start returns to the event loop before the first record goes.
    drainStart.setSingleShot(true);
    drainStart.setInterval(0);
    connect(&drainStart, &QTimer::timeout, this, &UploadQueue::drain);
}

UploadQueue::Result UploadQueue::Upload(int k, const QByteArray& body, bool queueOnly, const QByteArray& lid,
                                        const QByteArray& cid)
{
    if (k >= 0) {
        send(k, body);
        return {k, UploadRecords::Problem::None};
    }
    const UploadRecords::Built record = UploadRecords::Envelope(k, lid, cid, body);
    if (!record.Valid()) return {0, record.problem};
    // A failed insert is reported by the store and reads as row 0; the record is then sent once all the same.
    // While quitting there is no answer to wait for: it is held where the next start finds it.
    const qint64 id = UploadStore::Insert(record.bytes);
    if (queueOnly && id == 0) HeldUploads::Hold(record.bytes);
    if (!queueOnly) send(id, record.bytes);
    return {id, UploadRecords::Problem::None};
}

void UploadQueue::send(qint64 id, const QByteArray& body)
{
    if (id > 0) {
        // A reply still out for this row will delete it or keep it; a second copy would only reach the
        // service twice.
        if (pending.contains(id)) return;
        pending.insert(id);
    }
    QNetworkReply* reply = network.post(serviceRequest(), body);
    Service::Deadline(reply, deadlineMs);
    // Each reply carries its own row id, so replies may end in any order. A record that no row holds keeps
    // its bytes here: it is stored once more if the service does not take it.
    const QByteArray unstored = id > 0 ? QByteArray() : body;
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id, unstored] {
        pending.remove(id);
        const bool accepted = Uploaded(reply, id);
        if (!accepted && id == 0) UploadStore::Insert(unstored);
        emit Answered(id, accepted);
        drain();
    });
}

bool UploadQueue::Uploaded(QNetworkReply* reply, qint64 id)
{
    const bool accepted = UploadRecords::Accepted(reply->error(), httpStatus(reply));
    if (accepted && id > 0) UploadStore::Delete(id);
    return accepted;
}

void UploadQueue::Resend()
{
    // Records held at the last quit go first, in their order; those the table takes leave the file.
    const QVector<QByteArray> held = HeldUploads::Read();
    int taken = 0;
    while (taken < held.size() && UploadStore::Insert(held.at(taken)) > 0)
        ++taken;
    if (taken > 0) HeldUploads::Keep(held.mid(taken));
    // A drain under way starts over: rows it has already seen refused go again, rows still out do not.
    drainedTo = 0;
    drainEnd = UploadStore::Last();
    if (drainEnd > 0) drainStart.start();
}

void UploadQueue::drain()
{
    // Refilling only from half empty reads pages of several rows instead of one row per reply.
    if (drainEnd == 0 || pending.size() > inFlightLimit / 2) return;
    while (drainEnd > 0 && pending.size() < inFlightLimit) {
        QVector<UploadStore::Row> rows;
        // A page that cannot be read ends the drain; the rows after it wait for the next Resend.
        if (!UploadStore::Page(drainedTo, drainEnd, inFlightLimit - pending.size(), rows) || rows.isEmpty()) {
            drainEnd = 0;
            return;
        }
        for (const UploadStore::Row& row : rows) {
            drainedTo = row.id;
            send(row.id, row.body);
        }
    }
}

UploadRecords::Problem UploadQueue::Request(const QByteArray& lid, const QByteArray& examId,
                                            Callback callback, const QObject* context)
{
    if (!callback) callback = [](int, int) {};
    const QObject* receiver = context ? context : this;
    const UploadRecords::Built body = UploadRecords::StartBody(lid, examId);
    if (!body.Valid()) {
        // Callers wait for their answer from the event loop, as for any request.
        QTimer::singleShot(0, receiver,
                           [callback] { callback(QNetworkReply::ProtocolInvalidOperationError, 0); });
        return body.problem;
    }
    QNetworkReply* reply = network.post(serviceRequest(), body.bytes);
    Service::Deadline(reply, deadlineMs);
    // The reply goes also when the context went first and the callback never runs.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(reply, &QNetworkReply::finished, receiver, [reply, callback] {
        int error = reply->error();
        // A 3xx arrives without a network error, yet the service did not answer the question.
        if (error == QNetworkReply::NoError && !UploadRecords::Accepted(error, httpStatus(reply)))
            error = QNetworkReply::UnknownContentError;
        callback(error, UploadRecords::Wait(reply->rawHeader("x-wait")));
    });
    return UploadRecords::Problem::None;
}
