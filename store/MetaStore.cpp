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

bool SetFinished(const QByteArray& id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 1, 1)"));
    query.addBindValue(id);
    if (query.exec()) return true;
    StoreErrors::Report(query.lastError());
    return false;
}

QSet<QByteArray> Finished()
{
    QSet<QByteArray> ids;
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT id FROM metas WHERE key=1 AND num=1"))) {
        StoreErrors::Report(query.lastError());
        return ids;
    }
    while (query.next())
        ids.insert(query.value(0).toByteArray());
    return ids;
}

SubtitleRules::Choice Subtitles(const QByteArray& cid)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT num, buf FROM metas WHERE id=? AND key=2"));
    query.addBindValue(cid);
    SubtitleRules::Choice choice;
    if (!query.exec() || !query.next()) return choice;
    choice.on = query.value(0).toLongLong() == 1;
    choice.language = QString::fromUtf8(query.value(1).toByteArray());
    return choice;
}

bool SetSubtitles(const QByteArray& cid, const SubtitleRules::Choice& choice)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("REPLACE INTO metas (id, key, num, buf) VALUES (?, 2, ?, ?)"));
    query.addBindValue(cid);
    query.addBindValue(choice.on ? 1 : 0);
    query.addBindValue(choice.language.toUtf8());
    if (query.exec()) return true;
    StoreErrors::Report(query.lastError());
    return false;
}

} // namespace MetaStore
