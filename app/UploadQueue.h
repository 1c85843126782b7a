#pragma once

#include "app/Service.h"
#include "app/UploadRecords.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The persistent queue of records for the content service (viewing reports, exam results) and the direct
// exam-start request. Every record is stored before it is sent, and its row is deleted only when the service
// accepts it with a 2xx answer; rows that were not accepted wait for the next Resend, at the next start.
// Lives on the user-interface thread, with the database.
class UploadQueue : public QObject
{
    Q_OBJECT
public:
    // deadlineMs bounds each answer (a record's, an exam start's) as a whole; see Service::Deadline.
    explicit UploadQueue(QNetworkAccessManager& network, QObject* parent = nullptr,
                         int deadlineMs = Service::answerDeadlineMs);

    // What became of a record handed to Upload.
    struct Result
    {
        qint64 id = 0; // the row that holds the record; 0 when none does
        UploadRecords::Problem problem = UploadRecords::Problem::None;
    };
    // k < 0: a new record of kind 109 - k (-1 viewing report, -2 exam result) around body, for the course
    // (lid, cid); it is stored, then sent unless queueOnly (the program is quitting; a record the table
    // cannot take then is held for the next start). A record that is not well formed is refused with its
    // problem and nothing is stored or sent. k >= 0: sends body, the stored row k, as it is; lid, cid and
    // queueOnly are not used.
    Result Upload(int k, const QByteArray& body, bool queueOnly, const QByteArray& lid = {},
                  const QByteArray& cid = {});
    // The end of a record's reply: deletes row id on a 2xx answer, keeps it otherwise. Returns whether the
    // service accepted the record.
    bool Uploaded(QNetworkReply* reply, qint64 id);
    // Sends every stored row, oldest first, after queuing the records held at the last quit. Rows whose
    // previous send is still out are not sent twice. The rows go a page at a time from the event loop, at
    // most inFlightLimit out at once, the next page read as replies come back; rows stored after the call are
    // the business of their own Upload.
    void Resend();

    // Enough records out at once to keep the network manager's six connections to the service busy; few
    // enough that a queue of a year offline never sits whole in memory, nor waits in the network manager
    // while its answers' deadlines run.
    static constexpr int inFlightLimit = 16;

    using Callback = std::function<void(int error, int wait)>;
    // Asks the service whether exam examId of package lid may start. The callback gets the network error (0
    // for a 2xx answer; a non-2xx answer without one gives UnknownContentError) and the "x-wait" seconds. It
    // always runs later, from the event loop, also for a refused request (then
    // ProtocolInvalidOperationError), and not at all once context, when given, is gone. Nothing is stored.
    UploadRecords::Problem Request(const QByteArray& lid, const QByteArray& examId, Callback callback,
                                   const QObject* context = nullptr);

signals:
    // A record's reply ended: whether the service accepted it (and its row, if any, was deleted).
    void Answered(qint64 id, bool accepted);

private:
    void send(qint64 id, const QByteArray& body);
    // Sends the next page of the drain when at most half of inFlightLimit is out.
    void drain();

    QNetworkAccessManager& network;
    const int deadlineMs;
    // Rows whose reply has not ended.
    QSet<qint64> pending;
    // The drain Resend began: the last row it has handed out, and the newest row it covers (0: none under
    // way).
    qint64 drainedTo = 0;
    qint64 drainEnd = 0;
    QTimer drainStart;
};
