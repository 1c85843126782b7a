/*
 * Turns the bytes of a package into a list of courses, or into the first reason to refuse them.
 * The checks run from the outside in: size and JSON shape, the package's identifier, the list,
 * then each course in order. The result starts out as Foreign, so the earliest returns set no
 * problem, and None is set only after the last course has passed.
 */
#include "library/CoursePackage.h"

#include "library/CourseDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

namespace {
// A course needs its identifier and a title to be listed; "desc" and "img" may be missing but, when
// present, must be text like every other reader expects.
bool courseReadable(const QJsonObject& course)
{
    if (CourseDocument::readId(course.value(QLatin1String("_id"))).isEmpty()) return false;
    const QJsonValue name = course.value(QLatin1String("name"));
    if (!name.isString() || CourseDocument::courseName(course).trimmed().isEmpty()) return false;
    for (const char* key : {"desc", "img"}) {
        const QJsonValue value = course.value(QLatin1String(key));
        // Only a missing key is undefined: "desc": null is present without being text, so it makes
        // the course unreadable.
        if (!value.isUndefined() && !value.isString()) return false;
    }
    return true;
}
} // namespace

CoursePackage CoursePackage::Read(const QByteArray& bytes)
{
    CoursePackage package;
    if (bytes.size() > maxBytes) return package;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return package;
    const QJsonObject root = document.object();
    if (!root.contains(QLatin1String("lid")) || !root.contains(QLatin1String("courses"))) return package;

    package.lid = CourseDocument::readId(root.value(QLatin1String("lid")));
    if (package.lid.isEmpty()) {
        package.problem = Problem::PackageId;
        return package;
    }
    const QJsonValue list = root.value(QLatin1String("courses"));
    if (!list.isArray() || list.toArray().isEmpty()) {
        package.problem = Problem::Empty;
        return package;
    }

    QSet<QByteArray> seen;
    const QJsonArray courses = list.toArray();
    for (int i = 0; i < courses.size(); ++i) {
        const QJsonObject course = courses.at(i).toObject();
        const QByteArray cid = CourseDocument::readId(course.value(QLatin1String("_id")));
        // An element that is not an object became an empty one above. Repeats are found by the
        // identifier as readId returns it, so with A, B, A badCourse is 2.
        if (!courses.at(i).isObject() || !courseReadable(course) || seen.contains(cid)) {
            package.problem = Problem::Course;
            package.badCourse = i;
            package.courses.clear();
            // The courses accepted before this one are dropped, while lid stays filled in.
            return package;
        }
        seen.insert(cid);
        package.courses.append({cid, course, CourseDocument::courseName(course)});
    }
    package.problem = Problem::None;
    return package;
}
