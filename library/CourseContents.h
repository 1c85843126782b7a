#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QVector>

// One entry of a course's contents as plain values, read once from the contents document. The rows of
// the contents page show it, the window and the engine take it by value: nothing that reads an entry
// holds a widget.
struct CourseEntry
{
    enum Kind
    {
        Media = 0,
        Text = 1,
        Exam = 2
    };

    int kind = Media;
    int number = 0;   // display number
    int segment = -1; // index of its segment in CourseContents::segments; -1 at the top level
    int gate = -1;    // index in CourseContents::entries of the exam that must be passed first; -1 when none
    QByteArray id;    // 12 bytes; empty when "_id" is malformed
    // "_id" as written: the user record names passed exams this way.
    QString idWritten;
    QString type;     // "vid", "aud", "txt", "dls" or "exm"
    QString title;    // "name" as written
    QString desc;     // "desc" as written
    int duration = 0; // seconds

    // Media.
    bool audio = false;
    qint64 sizes[2] = {0, 0}; // the normal and the low-complexity variant's media length
    int masks[2] = {0, 0};    // download hosts of each variant
    QString picture;
    QVector<QPair<QString, int>> chapters;      // title, start in seconds
    QVector<QPair<QString, QString>> subtitles; // language code, file name in the pictures folder

    // Text: the page body with "/img" standing for the course's pictures folder already replaced.
    QString html;

    bool finished = false; // played to its end once on this machine

    // Exam.
    bool passed = false;
    bool prerequisite = false; // later entries open only once this exam is passed
    bool online = false;
    int mark = 0; // percent of correct answers needed
    int wait = 0; // minutes before another attempt after a failure
    int time = 0; // minutes allowed; 0 for no limit
    QJsonArray questions;

    // 0 the normal file, 1 the low-complexity one: the latter when preferred and offered.
    int Variant(bool preferLow) const;
    // "<24 lower-case hex digits>[L].orvo"; empty when the entry has no valid identifier.
    QString FileName(int variant) const;
    // The number and title as the contents page lists the entry: "5. Counting".
    QString NumberedTitle() const;
    // Whether the course user record's "exams" lists this exam as passed: by its "_id" as the document
    // writes it, or as the player writes it when the user passes it.
    bool PassedIn(const QJsonObject& userRecord) const;
};

struct CourseSegment
{
    QString title;
    QString desc;
};

// A course's contents in the order the contents page lists them.
struct CourseContents
{
    struct Row
    {
        bool segment = false;
        int index = 0; // into segments or entries
    };

    QVector<CourseSegment> segments;
    QVector<CourseEntry> entries;
    QVector<Row> rows;

    // The listing, numbering, segment and prerequisite rules applied to a contents document; the user
    // record says which exams are passed, the course folder where text pages find their pictures.
    static CourseContents Read(const QJsonArray& contents, const QJsonObject& userRecord,
                               const QString& courseFolder);
    // The entry with this identifier, or null.
    const CourseEntry* Find(const QByteArray& id) const;
};
