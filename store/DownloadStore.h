#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

// The downloads table: the files queued for fetching ahead, in the order they were added. Failures other
// than a second add of the same file are reported to StoreErrors.
namespace DownloadStore {

struct Row
{
    qint64 id = 0;
    QByteArray lid;
    QByteArray cid;
    QByteArray mid;
    int low = 0;
    qint64 size = 0;
    QString name;
};

// The new row's id; 0 when the file is queued already (the unique index refuses it) or the insert failed.
qint64 Add(const Row& row);
bool Remove(qint64 id, const QSqlDatabase& connection = QSqlDatabase::database());
// Every row in adding order; false when the query failed.
bool List(QVector<Row>& rows);

enum class Found
{
    Yes,
    No,
    Failed
};
// The storage folder of a course, as the library keeps it.
Found CourseFolder(const QByteArray& lid, const QByteArray& cid, QString& folder);
// The storage folder of every course in the library, each named once; false when the query failed.
bool CourseFolders(QStringList& folders);

// A connection of its own for a worker thread, opened on that thread on the same file as the default one;
// an invalid one when there is no default database.
QSqlDatabase OpenConnection(const QString& name);
void CloseConnection(const QString& name);

} // namespace DownloadStore
