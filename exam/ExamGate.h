#pragma once

#include "library/CourseContents.h"

#include <QJsonObject>

#include <optional>

// Which exam locks an entry, and whether it still does: an entry behind an exam opens once the user has
// passed that exam, as the course showed it or as the user record has said since.
namespace ExamGate {

struct Gate
{
    bool exists = false; // the entry names an exam of the contents that gates it
    CourseEntry exam;    // that exam, when it exists
    bool closed = false; // not passed yet: the entry may not open
};

// Whether the exam is passed: as the contents were read, or by the user record as it is now.
bool passed(const CourseEntry& exam, const QJsonObject& userRecord);
Gate of(const CourseEntry& entry, const CourseContents& contents, const QJsonObject& userRecord);
// The lesson after entry in contents order that may open now: a media entry no exam locks; none at the end.
std::optional<CourseEntry> nextLesson(const CourseEntry& entry, const CourseContents& contents,
                                      const QJsonObject& userRecord);
// The user record with the exam among its passed "exams", written as the document writes its identifier;
// the record as it is when it lists the exam already.
QJsonObject withPass(const QJsonObject& userRecord, const CourseEntry& exam);

} // namespace ExamGate
