#pragma once

#include <QByteArray>
#include <QVector>

// The uploads table: records waiting for the content service, each exactly as it will be sent. Failures are
// reported to StoreErrors, since each one puts a record at risk of being lost or sent twice.
namespace UploadStore {

struct Row
{
    qint64 id = 0;
    QByteArray body;
};

// The new row's id; 0 when the insert failed (row ids start at 1).
qint64 Insert(const QByteArray& body);
bool Delete(qint64 id);
// Every row, oldest first; false when the query failed.
bool All(QVector<Row>& rows);
// The rows after row after up to row last, oldest first, at most count of them; false when the query failed.
bool Page(qint64 after, qint64 last, int count, QVector<Row>& rows);
// The newest row's id; 0 when the table is empty or the query failed.
qint64 Last();

} // namespace UploadStore
