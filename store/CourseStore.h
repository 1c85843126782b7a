#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlError>
#include <QString>
#include <QVector>

// The courses table. Failures of the statements whose failure matters are reported to StoreErrors.
namespace CourseStore {

struct Row
{
    QByteArray lid;
    QByteArray cid;
    QByteArray info; // compact JSON as stored
    QByteArray data;
    QString path;
    qint64 sync = 0;
};

// Every course's lid and cid only, the most recently opened first (courses opened at the same moment in
// the order they were stored): what a list of any length needs at once. False when the query failed.
bool Order(QVector<Row>& rows);
// The path and info of the course the row names, for listing it; false when it is gone or unreadable.
bool Listed(Row& row);
// Up to count courses' lid, cid and info, in storage order, after the one at place after (0: from the
// first); after moves to the last one read. Reading a long library a slice at a time keeps each read short.
bool Infos(qint64& after, int count, QVector<Row>& rows);

enum class Found
{
    Yes,
    No,
    Failed
};
// One course with its documents and stamp.
Found Find(const QByteArray& lid, const QByteArray& cid, Row& row);

// The course's stored contents document as stored (empty when there is none); false, with the failure
// reported, when it could not be read.
bool Contents(const QByteArray& lid, const QByteArray& cid, QByteArray& data);

// Replaces both documents and the stamp after a refresh.
bool StoreDocuments(const QByteArray& lid, const QByteArray& cid, const QJsonObject& info,
                    const QJsonArray& data, qint64 stamp);
// The time of the last opening, in ms since 1970, that orders the course list.
bool SetLast(const QByteArray& lid, const QByteArray& cid, qint64 ms);
// Both report a failure to the store's error channel and return false.
bool SetPath(const QByteArray& lid, const QByteArray& cid, const QString& path);
bool Remove(const QByteArray& lid, const QByteArray& cid);

struct NewCourse
{
    QByteArray cid;
    QString name;
    QJsonObject info;
    QString path;
};
struct Added
{
    QStringList added;   // names of the courses written
    QStringList present; // names of the courses already in the library, left as they were
    QSqlError error;     // set when nothing was written because a statement failed
};
// Writes the courses of a package that are not in the library yet in one transaction, all or none:
// data, sync and last stay empty, so the first opening fetches the documents.
Added Add(const QByteArray& lid, const QVector<NewCourse>& courses);

} // namespace CourseStore
