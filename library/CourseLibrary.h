#pragma once

#include "library/StoredFiles.h"
#include "store/CourseStore.h"
#include "store/DownloadStore.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>

class CoursePackage;

// The library's rows and files outside the list's widgets: adding a package's courses, and removing
// what the program stored for a course.
namespace CourseLibrary {

using Added = CourseStore::Added;

// The storage folder a course of a package gets inside the chosen base folder.
QString CourseFolder(const QString& base, const QByteArray& cid);

// Writes every course of the package that is not in the library yet, all or none: lid, cid, the course's
// info document and its storage folder; data, sync and last stay empty, so the first opening fetches
// the documents. The course folders are created once the rows are in; a relative base is taken from the
// working folder and stored absolute.
Added Add(const CoursePackage& package, const QString& base);

// The names of an entry's media files: both variants; none without an identifier.
QStringList EntryFiles(const QByteArray& id);
// The names of a course's own media files: both variants of every entry with an identifier.
QStringList MediaFiles(const QJsonArray& contents);
// Removes both variants' media files of an entry from the course folder; what could not be removed, as
// "path: reason" each. A file already gone is no failure.
QStringList RemoveEntryFiles(const QString& folder, const QByteArray& id);

// Removes the course's media files and its pictures folder from its storage folder, then the folder
// itself if nothing else is left in it. Other files stay: the folder may be one the user keeps other
// things in. False when something of ours could not be removed.
bool DeleteFiles(const QString& folder, const QJsonArray& contents);

// What the course list's menu does to a course, each saying whether it happened; a store failure has been
// reported to the store's error channel.
enum class Deleted
{
    Yes,
    StoreFailed, // the contents could not be read: nothing was touched
    FilesFailed  // something of ours is still there
};
// Deletes the course's own files (DeleteFiles) as its stored contents document names them.
Deleted DeleteCourseFiles(const QByteArray& lid, const QByteArray& cid, const QString& folder);
// The download list's rows for every lesson of the course, of the variant preferLow chooses, in contents
// order. False when the contents cannot be read; no rows when they are not fetched yet (the course never
// opened).
bool LessonFiles(const QByteArray& lid, const QByteArray& cid, bool preferLow,
                 QVector<DownloadStore::Row>& rows);
// The rows among them whose file is not whole, given the files' states in the same order.
QVector<DownloadStore::Row> NotWhole(const QVector<DownloadStore::Row>& rows,
                                     const QVector<StoredState>& states);
// Removes the course's row; its files stay.
bool RemoveCourse(const QByteArray& lid, const QByteArray& cid);
// Stores a new storage folder for the course.
bool Relocate(const QByteArray& lid, const QByteArray& cid, const QString& folder);

} // namespace CourseLibrary
