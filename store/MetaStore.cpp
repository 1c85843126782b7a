#include "store/MetaStore.h"

#include "store/StoreErrors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <climits>

namespace MetaStore {

int Position(const QByteArray& id)
{
    const qint64 number = Number(id);
    return number >= INT_MIN && number <= INT_MAX ? int(number) : 0;
}

qint64 Number(const QByteArray& id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    query.addBindValue(id);
    if (!query.exec() || !query.next()) return 0;
    return query.value(0).toLongLong();
}

bool SetPosition(const QByteArray& id, qint64 value)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
    query.addBindValue(id);
    query.addBindValue(value);
    if (query.exec()) return true;
    // A position that could not be kept is said, as every failed write is.
    StoreErrors::Report(query.lastError());
    return false;
}

} // namespace MetaStore
