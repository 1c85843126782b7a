#include "exam/ExamGate.h"

#include "library/CourseDocument.h"

#include <QJsonArray>

namespace ExamGate {

bool passed(const CourseEntry& exam, const QJsonObject& userRecord)
{
    return exam.passed || exam.PassedIn(userRecord);
}

Gate of(const CourseEntry& entry, const CourseContents& contents, const QJsonObject& userRecord)
{
    Gate gate;
    gate.exists = entry.gate >= 0 && entry.gate < contents.entries.size();
    if (!gate.exists) return gate;
    gate.exam = contents.entries.at(entry.gate);
    gate.closed = !passed(gate.exam, userRecord);
    return gate;
}

QJsonObject withPass(const QJsonObject& userRecord, const CourseEntry& exam)
{
    if (exam.PassedIn(userRecord)) return userRecord;
    QJsonObject updated = userRecord;
    QJsonArray exams = updated.value(QLatin1String("exams")).toArray();
    exams.append(exam.idWritten.isEmpty() ? CourseDocument::idText(exam.id) : exam.idWritten);
    updated.insert(QStringLiteral("exams"), exams);
    return updated;
}

} // namespace ExamGate
