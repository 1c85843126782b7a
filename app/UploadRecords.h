#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

// The records the player sends to the content service, as bytes in and bytes out.
namespace UploadRecords {

// Why a record or request was not built. Nothing is stored or sent for it.
enum class Problem
{
    None,
    Kind,      // k is neither -1 (viewing report) nor -2 (exam result)
    PackageId, // the package identifier is not 12 bytes
    CourseId,  // the course identifier is not 12 bytes
    ItemId,    // the lesson or exam identifier is not 12 bytes
    Payload,   // the payload does not have the shape of its kind
    Span       // a span boundary is not a number
};
QString ProblemText(Problem problem);

struct Built
{
    QByteArray bytes; // empty unless problem is None
    Problem problem = Problem::None;
    bool Valid() const { return problem == Problem::None; }
};

constexpr int viewingKind = 110;
constexpr int examResultKind = 111;
constexpr int startKind = 50;
constexpr int idLength = 12;

// Kind 109 - k, version 1, the access field, package, course, then the payload. There is no tail: the
// payload runs to the end of the body. The payload must have its kind's shape (a viewing report: an item
// id and 4 bytes per span; an exam result: an item id, a count and 13 bytes per answer), since a body the
// service cannot read would be sent again at every start and never leave the queue.
Built Envelope(int k, const QByteArray& lid, const QByteArray& cid, const QByteArray& payload);

// A watched stretch of a lesson, boundaries in seconds.
struct Span
{
    double first = 0;
    double last = 0;
};
// The boundary in units of 5 seconds, rounded half away from zero. Values beyond the 16-bit range (past
// about 45 hours) are clamped to its ends instead of wrapping, so a long lesson never reports a span that
// runs backwards or starts at a negative time.
qint16 roundedHalfAway(double seconds);
// The lesson's identifier, then each span's first and last boundary as 16-bit signed big-endian integers.
Built ViewingPayload(const QByteArray& entryId, const QVector<Span>& spans);

// One answered question of an exam attempt: its identifier and the index in "opts" of the chosen option.
struct Answer
{
    QByteArray question;
    int option = 0;
};
// The exam's identifier, the number of correct answers (low 8 bits), then per answer the question's
// identifier and the option (one byte each). Answers whose question has no valid identifier are left out:
// the service could not tell which question they answer, and a record of another shape would never leave
// the queue.
Built ExamResultPayload(const QByteArray& examId, int correct, const QVector<Answer>& answers);

// The exam an exam-result record (as Envelope built it) of package lid is about; empty for any other body.
QByteArray ResultExam(const QByteArray& body, const QByteArray& lid);
// What ResultExam reads, as places in a body, so that a store can pick the exam results of a package out of
// many records itself: a body is one when it is at least minimumLength bytes long and holds the bytes of
// each mark at its offset (the kind, the package identifier); its exam is the idLength bytes at examAt.
struct ResultPick
{
    QVector<QPair<int, QByteArray>> marks;
    int minimumLength = 0;
    int examAt = 0;
};
ResultPick ResultExamPick(const QByteArray& lid);

// Kind 50, version 1, the package identifier and the exam's identifier; the access parameters travel in
// the service address only. Never stored.
Built StartBody(const QByteArray& lid, const QByteArray& examId);

// The "x-wait" header: seconds left of an exam attempt already under way. Absent or not a decimal integer
// reads as 0; a negative value as 0, since no time is left; one beyond the int range as the largest int,
// so an overlong wait never turns into starting at once.
int Wait(const QByteArray& header);

// A record is accepted only by a 2xx answer without a network error: Qt reports a 3xx without an error
// and does not follow it.
bool Accepted(int networkError, int httpStatus);

} // namespace UploadRecords
