#pragma once

#include <QString>
#include <QVector>

struct CourseEntry;

// What of a lesson's file is on this computer.
struct StoredState
{
    enum Kind
    {
        None,
        Part,
        Whole
    };
    Kind kind = None;
    int percent = 0;   // of the whole file, as the download list counts it; 100 only when whole
    qint64 length = 0; // bytes on disk
};

// Reading the state of a course's lesson files. The page shows it for every lesson, so a course of
// thousands of lessons is read with one listing of its folder, never a file opened per lesson.
namespace StoredFiles {

// A file of this length whose header kind is kind, holding a media stream of mediaSize bytes.
StoredState StateOf(qint64 length, int kind, qint64 mediaSize);
// Whether the file's kind (its first byte) decides between whole and part: only for lengths where
// the headers of different kinds end the file at different places.
bool KindMatters(qint64 length, qint64 mediaSize);

struct Wanted
{
    QString name; // the file's name in the course folder; empty: no file
    qint64 mediaSize = 0;
};
// The file an entry's lesson is kept in, of the variant the settings prefer; no file for other entries.
Wanted WantedOf(const CourseEntry& entry, bool preferLow);
// One per entry, in order.
QVector<Wanted> WantedOf(const QVector<CourseEntry>& entries, bool preferLow);

struct Found
{
    QVector<StoredState> states; // one per wanted file, in order
    qint64 folderBytes = 0;      // the library's files in it (StorageUse's rule): lessons and pictures
};

// Blocking: the folder is listed once and a file is opened only when KindMatters. Run it off the
// interface thread.
Found Read(const QString& folder, const QVector<Wanted>& files);
// One file: a look at its length (and its first byte when it matters).
StoredState ReadOne(const QString& folder, const Wanted& file);

} // namespace StoredFiles
