#include "app/UploadRecords.h"

#include "app/Access.h"

#include <QtEndian>

#include <cmath>
#include <limits>

namespace {
constexpr char recordVersion = 1;
// The kind and version bytes that open every record, before the access field.
constexpr int kindAndVersionBytes = 2;
// Each span boundary counts units of this many seconds.
constexpr double spanUnitSeconds = 5;
constexpr int spanBytes = 4;
// An exam result: the exam's identifier and the number of correct answers, then per answer a question
// identifier and the chosen option's index.
constexpr int resultHeadBytes = UploadRecords::idLength + 1;
constexpr int answerBytes = UploadRecords::idLength + 1;

bool payloadFits(int kind, const QByteArray& payload)
{
    if (kind == UploadRecords::viewingKind)
        return payload.size() >= UploadRecords::idLength &&
               (payload.size() - UploadRecords::idLength) % spanBytes == 0;
    return payload.size() >= resultHeadBytes && (payload.size() - resultHeadBytes) % answerBytes == 0;
}

UploadRecords::Built refused(UploadRecords::Problem problem)
{
    return {QByteArray(), problem};
}
} // namespace

namespace UploadRecords {

QString ProblemText(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::Kind:
        return QStringLiteral("the record kind is neither a viewing report (-1) nor an exam result (-2)");
    case Problem::PackageId:
        return QStringLiteral("the package identifier is not 12 bytes");
    case Problem::CourseId:
        return QStringLiteral("the course identifier is not 12 bytes");
    case Problem::ItemId:
        return QStringLiteral("the lesson or exam identifier is not 12 bytes");
    case Problem::Payload:
        return QStringLiteral("the payload does not have the shape of its record kind");
    case Problem::Span:
        return QStringLiteral("a span boundary is not a number");
    }
    return {};
}

Built Envelope(int k, const QByteArray& lid, const QByteArray& cid, const QByteArray& payload)
{
    const int kind = 109 - k;
    if (kind != viewingKind && kind != examResultKind) return refused(Problem::Kind);
    if (lid.size() != idLength) return refused(Problem::PackageId);
    if (cid.size() != idLength) return refused(Problem::CourseId);
    if (!payloadFits(kind, payload)) return refused(Problem::Payload);
    QByteArray body;
    body.append(char(kind));
    body.append(recordVersion);
    body.append(Access::BodyField());
    body.append(lid);
    body.append(cid);
    body.append(payload);
    return {body, Problem::None};
}

qint16 roundedHalfAway(double seconds)
{
    // std::round rounds halves away from zero; the clamp comes first so no conversion overflows.
    const double units = std::round(seconds / spanUnitSeconds);
    if (units >= std::numeric_limits<qint16>::max()) return std::numeric_limits<qint16>::max();
    if (units <= std::numeric_limits<qint16>::min()) return std::numeric_limits<qint16>::min();
    return qint16(units);
}

Built ViewingPayload(const QByteArray& entryId, const QVector<Span>& spans)
{
    if (entryId.size() != idLength) return refused(Problem::ItemId);
    QByteArray payload = entryId;
    for (const Span& span : spans) {
        if (std::isnan(span.first) || std::isnan(span.last)) return refused(Problem::Span);
        char bytes[spanBytes];
        qToBigEndian(roundedHalfAway(span.first), bytes);
        qToBigEndian(roundedHalfAway(span.last), bytes + 2);
        payload.append(bytes, spanBytes);
    }
    return {payload, Problem::None};
}

Built ExamResultPayload(const QByteArray& examId, int correct, const QVector<Answer>& answers)
{
    if (examId.size() != idLength) return refused(Problem::ItemId);
    QByteArray payload = examId;
    payload.append(char(correct & 0xFF));
    for (const Answer& answer : answers) {
        if (answer.question.size() != idLength) continue;
        payload.append(answer.question);
        payload.append(char(answer.option & 0xFF));
    }
    return {payload, Problem::None};
}

QByteArray ResultExam(const QByteArray& body, const QByteArray& lid)
{
    const ResultPick pick = ResultExamPick(lid);
    if (body.size() < pick.minimumLength) return {};
    for (const auto& [at, bytes] : pick.marks)
        if (body.mid(at, bytes.size()) != bytes) return {};
    return body.mid(pick.examAt, idLength);
}

ResultPick ResultExamPick(const QByteArray& lid)
{
    const int lidAt = kindAndVersionBytes + Access::BodyField().size();
    const int examAt = lidAt + 2 * idLength;
    ResultPick pick{
        {{0, QByteArray(1, char(examResultKind))}, {lidAt, lid}}, examAt + resultHeadBytes, examAt};
    // No record is of a package whose identifier has another length, yet its mark could match the start of
    // one that has the right length: the pick asks for a body longer than any instead.
    if (lid.size() != idLength) pick.minimumLength = std::numeric_limits<int>::max();
    return pick;
}

Built StartBody(const QByteArray& lid, const QByteArray& examId)
{
    if (lid.size() != idLength) return refused(Problem::PackageId);
    if (examId.size() != idLength) return refused(Problem::ItemId);
    QByteArray body;
    body.append(char(startKind));
    body.append(recordVersion);
    body.append(lid);
    body.append(examId);
    return {body, Problem::None};
}

int Wait(const QByteArray& header)
{
    const QByteArray text = header.trimmed();
    int at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at == text.size()) return 0;
    qint64 value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return 0;
        // Past the int range the digits that follow cannot bring it back.
        if (value <= std::numeric_limits<int>::max()) value = value * 10 + (text[at] - '0');
    }
    if (negative) return 0;
    return int(qMin<qint64>(value, std::numeric_limits<int>::max()));
}

bool Accepted(int networkError, int httpStatus)
{
    return networkError == 0 && httpStatus >= 200 && httpStatus < 300;
}

} // namespace UploadRecords
