#include "store/UploadStore.h"

#include "store/StoreErrors.h"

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

bool All(QVector<Row>& rows)
{
    QSqlQuery query;
    if (!query.prepare(QStringLiteral("SELECT id, body FROM uploads ORDER BY id")) || !query.exec()) {
        StoreErrors::Report(query.lastError());
        return false;
    }
    while (query.next())
        rows.append({query.value(0).toLongLong(), query.value(1).toByteArray()});
    return true;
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

} // namespace UploadStore
