#include "store/Database.h"

#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
const char* const schema[] = {
    "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync INTEGER, star INTEGER, "
    "last INTEGER, PRIMARY KEY (lid, cid))",
    "CREATE TABLE downloads (id INTEGER PRIMARY KEY AUTOINCREMENT, lid BLOB, cid BLOB, mid BLOB, low "
    "INTEGER, "
    "size INTEGER, name TEXT)",
    "CREATE UNIQUE INDEX uniq ON downloads (lid, cid, mid, low)",
    "CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, body BLOB)",
    "CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER, buf BLOB, PRIMARY KEY (id, key))",
    "CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)",
    "INSERT INTO configs (key, val) VALUES ('ver', '1')",
};
// The course list reads the courses in the order of their last opening. Without this index the order
// is found by reading every row whole, its documents too, at every start.
const char* const listIndex = "CREATE INDEX IF NOT EXISTS lastopened ON courses (last, lid, cid)";
const char* const oldConnection = "qz4";
} // namespace

QString Database::FileName()
{
    return QDir(Platform::DataFolder()).filePath(QStringLiteral("qz5.db"));
}

QString Database::BackupName(const QDateTime& localTime)
{
    return QStringLiteral("qz4@") + localTime.toString(QStringLiteral("yyyy-MM-dd-hh-mm")) +
           QStringLiteral(".db");
}

bool Database::Open()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    const QString folder = Platform::DataFolder();
    QDir().mkpath(folder);
    db.setDatabaseName(QDir(folder).filePath(QStringLiteral("qz5.db")));
    if (!db.open()) return false;

    const int ver = version();
    // A file that cannot be read (held by another process past the driver's wait, or not a database) is
    // a file that cannot be opened: taken for an empty one, the library would look lost and the
    // database-error dialog would offer the reset that deletes it.
    if (ver < 0) {
        db.close();
        return false;
    }
    if (ver == 0)
        create();
    else if (ver != 1)
        return true;
    // A file that cannot take the index (read-only, full) works as before, only slower to list.
    QSqlQuery index;
    index.exec(QString::fromLatin1(listIndex));
    migrate(folder);
    return true;
}

int Database::version()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT val FROM configs WHERE key='ver'"))) {
        // Only a file without the table is new; any other failure leaves its contents unknown.
        const QSqlError error = q.lastError();
        return error.nativeErrorCode() == QLatin1String("1") &&
                       error.databaseText().startsWith(QLatin1String("no such table"))
                   ? 0
                   : -1;
    }
    if (!q.next()) return 0;
    bool ok = false;
    const int v = q.value(0).toString().toInt(&ok, 10);
    return ok ? v : 0;
}

void Database::create()
{
    // Failures are not checked: a half-created file stays at version 0 and the next start
    // runs the remaining statements.
    for (const char* statement : schema) {
        QSqlQuery q;
        q.exec(QString::fromLatin1(statement));
    }
}

void Database::migrate(const QString& folder)
{
    const QString oldPath = QDir(folder).filePath(QStringLiteral("qz.db"));
    if (!QFile::exists(oldPath)) return;
    {
        QSqlDatabase old =
            QSqlDatabase::contains(QLatin1String(oldConnection))
                ? QSqlDatabase::database(QLatin1String(oldConnection), false)
                : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(oldConnection));
        old.setDatabaseName(oldPath);
        if (!old.open()) return;
        // The old file is put aside only once every row it holds is here: a row that cannot be read or
        // written (the file locked by another program, a full drive, a refusing trigger) takes the whole
        // write back and keeps the file for the next start.
        const bool copied = copyCourses(old);
        old.close();
        if (!copied) return;
    }
    // When the rename fails the next start migrates again; the inserts then change nothing.
    QFile::rename(oldPath, QDir(folder).filePath(BackupName(QDateTime::currentDateTime())));
}

bool Database::copyCourses(QSqlDatabase& old)
{
    QSqlQuery rows(old);
    if (!rows.exec(QStringLiteral("SELECT * FROM courses"))) return false;
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction()) return false;
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, ?, ?)"));
    bool copied = true;
    while (copied && rows.next()) {
        const QVariant lid = rows.value(QLatin1String("lid"));
        const QVariant cid = rows.value(QLatin1String("cid"));
        for (const QVariant& value :
             {lid, cid, rows.value(QLatin1String("info")), rows.value(QLatin1String("path"))})
            insert.addBindValue(value);
        // A row that is already here fails on the primary key and is skipped; any other failure is not.
        copied = insert.exec() || hasCourse(lid, cid);
    }
    // next() ends false both at the last row and on a read error; only the error leaves lastError set.
    copied = copied && !rows.lastError().isValid();
    rows.finish();
    if (copied && db.commit()) return true;
    db.rollback();
    return false;
}

bool Database::hasCourse(const QVariant& lid, const QVariant& cid)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT 1 FROM courses WHERE lid = ? AND cid = ?"));
    q.addBindValue(lid);
    q.addBindValue(cid);
    return q.exec() && q.next();
}

void Database::Close()
{
    QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (db.isValid()) db.close();
}

void Database::Reset(const QString& program)
{
    {
        QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
        db.close();
    }
    QFile::remove(FileName());
    QProcess::startDetached(program.isEmpty() ? QCoreApplication::applicationFilePath() : program, {});
    QCoreApplication::quit();
}
