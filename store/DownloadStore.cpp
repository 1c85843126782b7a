/*
 * Keeps the queue of files to fetch in the downloads table and looks up course folders in the
 * courses table. Queries run on the default connection unless Remove is given another. A worker
 * thread gets its own from OpenConnection, passes it to Remove and ends with CloseConnection under
 * the same name.
 */
#include "store/DownloadStore.h"

#include "store/StoreErrors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace DownloadStore {

namespace {
// SQLite's codes for a refused constraint: the unique index over (lid, cid, mid, low) says "queued already".
bool isDuplicate(const QSqlError& error)
{
    // SQLite's extended codes hold the primary code in their low byte: 2067 is 8 * 256 + 19 and
    // 1555 is 6 * 256 + 19, so the plain and the extended forms are both matched.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("19") || code == QLatin1String("2067") || code == QLatin1String("1555");
}
} // namespace

qint64 Add(const Row& row)
{
    QSqlQuery query;
    if (!query.prepare(QStringLiteral(
            "INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, ?, ?, ?)"))) {
        StoreErrors::Report(query.lastError());
        return 0;
    }
    query.addBindValue(row.lid);
    query.addBindValue(row.cid);
    query.addBindValue(row.mid);
    query.addBindValue(row.low);
    query.addBindValue(row.size);
    query.addBindValue(row.name);
    if (!query.exec()) {
        // A duplicate is an expected answer and stays unreported. The 0 can't be mistaken for a
        // row, since SQLite's automatic ids start at 1.
        if (!isDuplicate(query.lastError())) StoreErrors::Report(query.lastError());
        return 0;
    }
    return query.lastInsertId().toLongLong();
}

bool Remove(qint64 id, const QSqlDatabase& connection)
{
    QSqlQuery query(connection);
    if (!query.prepare(QStringLiteral("DELETE FROM downloads WHERE id=?"))) {
        StoreErrors::Report(query.lastError());
        return false;
    }
    query.addBindValue(id);
    // An id that is already gone also gives true. AUTOINCREMENT doesn't hand out an id twice, so a
    // late call can't delete a newer row.
    if (query.exec()) return true;
    StoreErrors::Report(query.lastError());
    return false;
}

bool List(QVector<Row>& rows)
{
    QSqlQuery query;
    if (!query.prepare(
            QStringLiteral("SELECT id, lid, cid, mid, low, size, name FROM downloads ORDER BY id")) ||
        !query.exec()) {
        StoreErrors::Report(query.lastError());
        return false;
    }
    // Appends to what the vector already holds.
    while (query.next()) {
        Row row;
        row.id = query.value(0).toLongLong();
        row.lid = query.value(1).toByteArray();
        row.cid = query.value(2).toByteArray();
        row.mid = query.value(3).toByteArray();
        row.low = query.value(4).toInt();
        row.size = query.value(5).toLongLong();
        row.name = query.value(6).toString();
        rows.append(row);
    }
    return true;
}

Found CourseFolder(const QByteArray& lid, const QByteArray& cid, QString& folder)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT path FROM courses WHERE lid = ? AND cid = ?"));
    query.addBindValue(lid);
    query.addBindValue(cid);
    if (!query.exec()) {
        StoreErrors::Report(query.lastError());
        return Found::Failed;
    }
    if (!query.next()) return Found::No;
    // Written only when the course exists; a NULL path gives an empty string.
    folder = query.value(0).toString();
    return Found::Yes;
}

bool CourseFolders(QStringList& folders)
{
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT DISTINCT path FROM courses"))) {
        StoreErrors::Report(query.lastError());
        return false;
    }
    // DISTINCT compares the stored text, so two spellings of one folder both appear.
    while (query.next())
        folders << query.value(0).toString();
    return true;
}

QSqlDatabase OpenConnection(const QString& name)
{
    if (!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection))) return {};
    // The overload by name clones without touching the other thread's connection object.
    QSqlDatabase db = QSqlDatabase::cloneDatabase(QLatin1String(QSqlDatabase::defaultConnection), name);
    // A connection that fails to open is still returned and its name stays registered, so the
    // caller has to check isOpen and still call CloseConnection.
    if (!db.open()) StoreErrors::Report(db.lastError());
    return db;
}

void CloseConnection(const QString& name)
{
    {
        // This handle must be gone before removeDatabase, which warns about a connection still in
        // use; hence the inner block. Queries and copies held by the caller must be gone too. The
        // false keeps the lookup from opening a closed connection.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid()) db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace DownloadStore
