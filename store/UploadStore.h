#pragma once

#include <QByteArray>
#include <QPair>
#include <QSet>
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
// The rows after row after up to row last, oldest first, at most count of them; false when the query failed.
bool Page(qint64 after, qint64 last, int count, QVector<Row>& rows);
// The newest row's id; 0 when the table is empty or the query failed.
qint64 Last();
// Which of candidates (each length bytes) stand at offset at (0 is a body's first byte) of some body that is
// at least minimumLength bytes long and holds the bytes of each mark at the mark's offset. SQLite compares
// the bodies itself, so a long queue is never read into memory. The query runs without candidates too, so
// false always means that the table could not be read.
bool Present(const QVector<QPair<int, QByteArray>>& marks, int minimumLength, int at, int length,
             const QSet<QByteArray>& candidates, QSet<QByteArray>& found);

} // namespace UploadStore
