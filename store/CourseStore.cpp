/*
 * Runs the SQL over the courses table on the default connection, so the database must be open
 * before a call and the caller must be on the thread that owns that connection. A row is named by
 * its lid and cid together. Order gives the keys alone and Listed then fills one row at a time,
 * while Infos walks the table in slices; Find and Contents fetch the large documents of a single
 * course. Failures go to StoreErrors, except in Add, which hands its error back in the result.
 */
#include "store/CourseStore.h"

#include "store/StoreErrors.h"

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace CourseStore {

bool Order(QVector<Row>& rows)
{
    QSqlQuery query;
    // Read once, front to back: the rows need no cached copy inside the query.
    query.setForwardOnly(true);
    // A statement that fails to prepare keeps the database's own reason; exec would only say "No query".
    if (!query.prepare(QStringLiteral("SELECT lid, cid FROM courses ORDER BY last DESC, rowid")) ||
        !query.exec()) {
        StoreErrors::Report(query.lastError());
        return false;
    }
    // Rows are appended, so what the caller's vector already holds stays. SQLite sorts NULL below
    // every number, so courses never opened come last here, in rowid order.
    while (query.next()) {
        Row row;
        row.lid = query.value(0).toByteArray();
        row.cid = query.value(1).toByteArray();
        rows.append(row);
    }
    return true;
}

bool Listed(Row& row)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT path, info FROM courses WHERE lid = ? AND cid = ?"));
    query.addBindValue(row.lid);
    query.addBindValue(row.cid);
    if (!query.exec()) {
        StoreErrors::Report(query.lastError());
        return false;
    }
    // A course that is gone gives false without a report; the row then keeps its old path and
    // info.
    if (!query.next()) return false;
    row.path = query.value(0).toString();
    row.info = query.value(1).toByteArray();
    return true;
}

bool Infos(qint64& after, int count, QVector<Row>& rows)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT rowid, lid, cid, info FROM courses WHERE rowid > ? ORDER BY rowid LIMIT ?"));
    query.addBindValue(after);
    query.addBindValue(count);
    if (!query.exec()) {
        StoreErrors::Report(query.lastError());
        return false;
    }
    while (query.next()) {
        // The place moves with each row read, so the next call resumes behind it. With rowids 3,
        // 7, 9 and count 2, the first call from 0 reads 3 and 7 and leaves 7; the second reads 9.
        // A call past the end returns true and appends nothing, which is how a caller knows it is
        // done.
        after = query.value(0).toLongLong();
        Row row;
        row.lid = query.value(1).toByteArray();
        row.cid = query.value(2).toByteArray();
        row.info = query.value(3).toByteArray();
        rows.append(row);
    }
    return true;
}

Found Find(const QByteArray& lid, const QByteArray& cid, Row& row)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT info, data, path, sync FROM courses WHERE lid = ? AND cid = ?"));
    query.addBindValue(lid);
    query.addBindValue(cid);
    if (!query.exec()) {
        StoreErrors::Report(query.lastError());
        return Found::Failed;
    }
    // Up to here the caller's row is untouched, so No and Failed leave it as it was.
    if (!query.next()) return Found::No;
    row.lid = lid;
    row.cid = cid;
    row.info = query.value(0).toByteArray();
    row.data = query.value(1).toByteArray();
    row.path = query.value(2).toString();
    // A NULL stamp, as Add leaves it, reads as 0.
    row.sync = query.value(3).toLongLong();
    return Found::Yes;
}

bool Contents(const QByteArray& lid, const QByteArray& cid, QByteArray& data)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT data FROM courses WHERE lid = ? AND cid = ?"));
    query.addBindValue(lid);
    query.addBindValue(cid);
    if (!query.exec()) {
        StoreErrors::Report(query.lastError());
        return false;
    }
    // A missing course and a NULL document both give empty data and true; Find is the call that
    // tells them apart.
    data = query.next() ? query.value(0).toByteArray() : QByteArray();
    return true;
}

bool StoreDocuments(const QByteArray& lid, const QByteArray& cid, const QJsonObject& info,
                    const QJsonArray& data, qint64 stamp)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE courses SET info=?, data=?, sync=? WHERE lid = ? AND cid = ?"));
    // Bound as a string so that SQLite stores it as text; the byte array bound next is stored as a
    // blob.
    query.addBindValue(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
    query.addBindValue(QJsonDocument(data).toJson(QJsonDocument::Compact));
    query.addBindValue(stamp);
    query.addBindValue(lid);
    query.addBindValue(cid);
    // An UPDATE that matches no row also succeeds, so true doesn't prove that the course exists.
    // The same holds for SetLast and SetPath.
    if (query.exec()) return true;
    StoreErrors::Report(query.lastError());
    return false;
}

bool SetLast(const QByteArray& lid, const QByteArray& cid, qint64 ms)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE courses SET last = ? WHERE lid = ? AND cid = ?"));
    query.addBindValue(ms);
    query.addBindValue(lid);
    query.addBindValue(cid);
    if (query.exec()) return true;
    StoreErrors::Report(query.lastError());
    return false;
}

bool SetPath(const QByteArray& lid, const QByteArray& cid, const QString& path)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE courses SET path = ? WHERE lid = ? AND cid = ?"));
    query.addBindValue(path);
    query.addBindValue(lid);
    query.addBindValue(cid);
    if (query.exec()) return true;
    StoreErrors::Report(query.lastError());
    return false;
}

// Deletes the course's row only; files under its path and its rows in other tables stay. Removing
// an absent course returns true.
bool Remove(const QByteArray& lid, const QByteArray& cid)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("DELETE FROM courses WHERE lid=? AND cid=?"));
    query.addBindValue(lid);
    query.addBindValue(cid);
    if (query.exec()) return true;
    StoreErrors::Report(query.lastError());
    return false;
}

Added Add(const QByteArray& lid, const QVector<NewCourse>& courses)
{
    Added result;
    QSqlDatabase db = QSqlDatabase::database();
    // Undoes the whole package. The name lists are cleared because the rollback takes back the
    // inserts they report; the error arrives as an argument, read before the rollback runs.
    const auto fail = [&](const QSqlError& error) {
        db.rollback();
        result.error = error;
        result.added.clear();
        result.present.clear();
        return result;
    };
    // Nothing has begun when this fails, so there is nothing to roll back.
    if (!db.transaction()) {
        result.error = db.lastError();
        return result;
    }
    QSqlQuery exists;
    // Both statements are prepared once and run per course; after each exec, addBindValue starts
    // again at the first placeholder.
    exists.prepare(QStringLiteral("SELECT 1 FROM courses WHERE lid = ? AND cid = ?"));
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, ?, ?)"));
    for (const NewCourse& course : courses) {
        exists.addBindValue(lid);
        exists.addBindValue(course.cid);
        if (!exists.exec()) return fail(exists.lastError());
        const bool present = exists.next();
        // Ends the read before the insert and the commit, so no open SELECT is left on the table.
        exists.finish();
        // The check sees inserts of this same transaction. A package listing cids A, B, A writes A
        // and B, and the second A lands in present.
        if (present) {
            result.present << course.name;
            continue;
        }
        insert.addBindValue(lid);
        insert.addBindValue(course.cid);
        insert.addBindValue(QString::fromUtf8(QJsonDocument(course.info).toJson(QJsonDocument::Compact)));
        insert.addBindValue(course.path);
        if (!insert.exec()) return fail(insert.lastError());
        result.added << course.name;
    }
    if (!db.commit()) return fail(db.lastError());
    return result;
}

} // namespace CourseStore
