#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QVector>

// A course package file (".velmora"), as the web site hands it out:
// {"lid": "<24 hex digits>", "courses": [<course info document>, ...]}.
// Reading takes bytes and gives values; nothing is written until the whole file has passed.
class CoursePackage
{
public:
    enum class Problem
    {
        None,
        Foreign,   // not JSON, or JSON without "lid" and "courses": some other file
        PackageId, // "lid" is not 24 hexadecimal digits
        Empty,     // "courses" is not a list or lists nothing
        Course     // the course at badCourse is damaged or repeated
    };

    struct Course
    {
        QByteArray cid; // 12 bytes
        QJsonObject info;
        QString name;
    };

    // A package lists a handful of courses; anything far larger is some other file.
    static constexpr qint64 maxBytes = 4 * 1024 * 1024;

    static CoursePackage Read(const QByteArray& bytes);

    bool Valid() const { return problem == Problem::None; }

    Problem problem = Problem::Foreign;
    int badCourse = -1; // 0-based position of the first damaged course
    QByteArray lid;     // 12 bytes
    QVector<Course> courses;
};
