#include "store/UploadStore.h"

#include "store/StoreErrors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace UploadStore {

qint64 Insert(const QByteArray& body)
{
    QSqlQuery query;
    // A statement that fails to prepare keeps the database's own reason; exec would only say "No query".
    if (!query.prepare(QStringLiteral("INSERT INTO uploads (body) VALUES (?)"))) {
        StoreErrors::Report(query.lastError());
        return 0;
    }
    query.addBindValue(body);
    if (!query.exec()) {
        StoreErrors::Report(query.lastError());
        return 0;
    }
    return query.lastInsertId().toLongLong();
}

bool Delete(qint64 id)
{
    QSqlQuery query;
    if (!query.prepare(QStringLiteral("DELETE FROM uploads WHERE id = ?"))) {
        StoreErrors::Report(query.lastError());
        return false;
    }
    query.addBindValue(id);
    if (query.exec()) return true;
    StoreErrors::Report(query.lastError());
    return false;
}

bool Page(qint64 after, qint64 last, int count, QVector<Row>& rows)
{
    QSqlQuery query;
    // The primary key is the table's own order, so each page is a short range walk, however long the queue.
    if (!query.prepare(
            QStringLiteral("SELECT id, body FROM uploads WHERE id > ? AND id <= ? ORDER BY id LIMIT ?"))) {
        StoreErrors::Report(query.lastError());
        return false;
    }
    query.addBindValue(after);
    query.addBindValue(last);
    query.addBindValue(count);
    if (!query.exec()) {
        StoreErrors::Report(query.lastError());
        return false;
    }
    while (query.next())
        rows.append({query.value(0).toLongLong(), query.value(1).toByteArray()});
    return true;
}

qint64 Last()
{
    QSqlQuery query;
    if (!query.prepare(QStringLiteral("SELECT MAX(id) FROM uploads")) || !query.exec()) {
        StoreErrors::Report(query.lastError());
        return 0;
    }
    return query.next() ? query.value(0).toLongLong() : 0;
}

bool Present(const QVector<QPair<int, QByteArray>>& marks, int minimumLength, int at, int length,
             const QSet<QByteArray>& candidates, QSet<QByteArray>& found)
{
    // substr counts from 1 and, on a blob, in bytes; the cast keeps it to bytes should a body ever be text.
    // The marks come first: they leave most bodies after a byte or two.
    QString sql = QStringLiteral("SELECT DISTINCT substr(CAST(body AS BLOB), ?, ?) FROM uploads WHERE ");
    for (int mark = 0; mark < marks.size(); ++mark)
        sql += QStringLiteral("substr(CAST(body AS BLOB), ?, ?) = ? AND ");
    sql += QStringLiteral("length(CAST(body AS BLOB)) >= ? AND substr(CAST(body AS BLOB), ?, ?) IN (");
    for (int candidate = 0; candidate < candidates.size(); ++candidate)
        sql += candidate == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    sql += QLatin1Char(')');
    QSqlQuery query;
    if (!query.prepare(sql)) {
        StoreErrors::Report(query.lastError());
        return false;
    }
    query.addBindValue(at + 1);
    query.addBindValue(length);
    for (const auto& [offset, bytes] : marks) {
        query.addBindValue(offset + 1);
        query.addBindValue(bytes.size());
        query.addBindValue(bytes);
    }
    query.addBindValue(minimumLength);
    query.addBindValue(at + 1);
    query.addBindValue(length);
    for (const QByteArray& candidate : candidates)
        query.addBindValue(candidate);
    if (!query.exec()) {
        StoreErrors::Report(query.lastError());
        return false;
    }
    while (query.next())
        found.insert(query.value(0).toByteArray());
    return true;
}

} // namespace UploadStore
