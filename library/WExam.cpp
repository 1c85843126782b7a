/*
 * Fills an exam's row from its JSON entry, taking the settings from the nested "exam" object and
 * the questions from the entry itself.
 */
#include "library/WExam.h"

#include "library/CourseDocument.h"

WExam::WExam(QWidget* parent) : WContent(Exam, parent) {}

WExam::WExam(int number, const QJsonObject& entry, WSegment* segment, WExam* gate, bool hasPassed,
             SCourse* contents)
    : WContent(Exam, number, entry, segment, gate, contents), passed(hasPassed)
{
    using namespace CourseDocument;
    const QJsonObject exam = entry.value(QLatin1String("exam")).toObject();
    prerequisite = readFlag(exam.value(QLatin1String("preq")));
    online = readFlag(exam.value(QLatin1String("online")));
    mark = readInt(exam.value(QLatin1String("mark")));
    wait = readInt(exam.value(QLatin1String("wait")));
    time = readInt(exam.value(QLatin1String("time")));
    // A missing or non-array "items" gives an empty array, so the count becomes 0.
    questions = entry.value(QLatin1String("items")).toArray();
    questionCount = questions.size();
}
