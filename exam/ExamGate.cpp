/*
 * Works out from the contents and the user record what an exam still locks. The search for the
 * next lesson asks the gate rule, which asks the pass rule. Nothing is kept between calls, so a
 * new pass counts only once the caller hands in the updated record.
 */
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
    // An index outside the entries means no gate, and closed stays false.
    gate.exists = entry.gate >= 0 && entry.gate < contents.entries.size();
    if (!gate.exists) return gate;
    gate.exam = contents.entries.at(entry.gate);
    gate.closed = !passed(gate.exam, userRecord);
    return gate;
}

std::optional<CourseEntry> nextLesson(const CourseEntry& entry, const CourseContents& contents,
                                      const QJsonObject& userRecord)
{
    int at = -1;
    for (int i = 0; i < contents.entries.size() && at < 0; ++i)
        if (contents.entries.at(i).id == entry.id && !entry.id.isEmpty()) at = i;
    if (at < 0) return std::nullopt;
    for (int i = at + 1; i < contents.entries.size(); ++i) {
        const CourseEntry& later = contents.entries.at(i);
        // Locked lessons are passed over: after entry 2, with 3 locked and 4 free, the result is
        // 4.
        if (later.kind == CourseEntry::Media && !of(later, contents, userRecord).closed) return later;
    }
    return std::nullopt;
}

QJsonObject withPass(const QJsonObject& userRecord, const CourseEntry& exam)
{
    // Asks the record alone, so an exam passed only by the contents is still added.
    if (exam.PassedIn(userRecord)) return userRecord;
    QJsonObject updated = userRecord;
    QJsonArray exams = updated.value(QLatin1String("exams")).toArray();
    exams.append(exam.idWritten.isEmpty() ? CourseDocument::idText(exam.id) : exam.idWritten);
    updated.insert(QStringLiteral("exams"), exams);
    return updated;
}

} // namespace ExamGate
