/*
 * Reads and writes rows of metas by identifier and key, with a new query on the default database
 * connection for each call. Failed writes and failed whole-table reads go to StoreErrors;
 * single-row reads stay silent and return the same default as for a missing row. Both functions
 * that read key 4 decode the row through leftOffFrom, so they agree on what counts as a usable
 * entry.
 */
#include "store/MetaStore.h"

#include "store/StoreErrors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <climits>

namespace MetaStore {

namespace {
// Keys past 0 and 1 hold a number and bytes each.
bool keep(const QByteArray& id, int key, qint64 num, const QByteArray& buf)
{
    // Writes the row as a whole: num and buf are replaced together, so a caller has to pass both
    // even when only one has changed.
    QSqlQuery query;
    query.prepare(QStringLiteral("REPLACE INTO metas (id, key, num, buf) VALUES (?, ?, ?, ?)"));
    query.addBindValue(id);
    query.addBindValue(key);
    query.addBindValue(num);
    query.addBindValue(buf);
    if (query.exec()) return true;
    StoreErrors::Report(query.lastError());
    return false;
}
} // namespace

int Position(const QByteArray& id)
{
    const qint64 number = Number(id);
    // A number outside int gives 0 instead of a wrapped value: 3000000000 is above INT_MAX, so
    // Position returns 0 while Number still returns it in full.
    return number >= INT_MIN && number <= INT_MAX ? int(number) : 0;
}

qint64 Number(const QByteArray& id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT num FROM metas WHERE id=? AND key=0"));
    query.addBindValue(id);
    // A stored 0, a missing row and a failed query all look the same to the caller.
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
    // Only a stored 1 means on, matching the 1 or 0 that SetSubtitles writes.
    choice.on = query.value(0).toLongLong() == 1;
    choice.language = QString::fromUtf8(query.value(1).toByteArray());
    return choice;
}

bool SetSubtitles(const QByteArray& cid, const SubtitleRules::Choice& choice)
{
    return keep(cid, 2, choice.on ? 1 : 0, choice.language.toUtf8());
}

QByteArray Watched(const QByteArray& id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT buf FROM metas WHERE id=? AND key=3"));
    query.addBindValue(id);
    if (!query.exec() || !query.next()) return QByteArray();
    return query.value(0).toByteArray();
}

bool SetWatched(const QByteArray& id, const QByteArray& ranges)
{
    // Key 3 needs no number, so num is a constant 0 that neither Watched nor AllWatched reads.
    return keep(id, 3, 0, ranges);
}

QHash<QByteArray, QByteArray> AllWatched()
{
    QHash<QByteArray, QByteArray> all;
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT id, buf FROM metas WHERE key=3"))) {
        StoreErrors::Report(query.lastError());
        return all;
    }
    while (query.next())
        all.insert(query.value(0).toByteArray(), query.value(1).toByteArray());
    return all;
}

namespace {
// The entry's 12 bytes, then its title in UTF-8.
constexpr int entryLength = 12;

LeftOff leftOffFrom(qint64 permille, const QByteArray& buf)
{
    LeftOff leftOff;
    // Too short to hold an entry: the default LeftOff goes back, and its empty entry is what
    // AllLeftOff tests for. With 15 bytes, the first 12 become the entry and the last 3 the title;
    // with exactly 12 the title is empty.
    if (buf.size() < entryLength) return leftOff;
    leftOff.entry = buf.left(entryLength);
    leftOff.title = QString::fromUtf8(buf.mid(entryLength));
    // Clamped while still 64 bits wide, so the cast to int cannot overflow: 1200 reads as 1000 and
    // -5 as 0.
    leftOff.permille = int(std::clamp<qint64>(permille, 0, 1000));
    return leftOff;
}
} // namespace

LeftOff LeftOffOf(const QByteArray& cid)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT num, buf FROM metas WHERE id=? AND key=4"));
    query.addBindValue(cid);
    if (!query.exec() || !query.next()) return LeftOff();
    return leftOffFrom(query.value(0).toLongLong(), query.value(1).toByteArray());
}

bool SetLeftOff(const QByteArray& cid, const LeftOff& leftOff)
{
    // Entry and title are joined without a separator, so any other entry length would move the
    // point where leftOffFrom splits them. The refusal comes before any write and is not reported
    // to StoreErrors.
    if (leftOff.entry.size() != entryLength) return false;
    return keep(cid, 4, leftOff.permille, leftOff.entry + leftOff.title.toUtf8());
}

QHash<QByteArray, LeftOff> AllLeftOff()
{
    QHash<QByteArray, LeftOff> all;
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT id, num, buf FROM metas WHERE key=4"))) {
        StoreErrors::Report(query.lastError());
        return all;
    }
    while (query.next()) {
        const LeftOff leftOff = leftOffFrom(query.value(1).toLongLong(), query.value(2).toByteArray());
        // A row whose bytes are too short for an entry is left out, so every value in the result
        // has a full 12-byte entry.
        if (!leftOff.entry.isEmpty()) all.insert(query.value(0).toByteArray(), leftOff);
    }
    return all;
}

} // namespace MetaStore
