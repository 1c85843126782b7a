/*
 * Runs the program's SQLite store against real files: creating the schema, reopening, taking over
 * an older database file, resetting, and meeting locked, full or unreadable files. Tests that need
 * a file on disk lay it down through the fixture writers under a connection of their own, then
 * open the store and look at the result through the default connection. What the store does at a
 * start happens inside the opening, so a test that checks a later start closes the database and
 * opens it again. Refused writes are watched in two ways, by the return value and by the error
 * signal.
 */
#include "store/Database.h"
#include "store/MetaStore.h"
#include "store/StoreErrors.h"
#include "store/UploadStore.h"
#include "support/DatabaseLock.h"
#include "support/SmallVolume.h"
#include "support/TestData.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <limits>

namespace {
// Twelve equal bytes, so a test can write the same key as a hex literal: id('b') is x'62' twelve
// times over, which is what the trigger in takeoverIsAllOrNothing matches.
QByteArray id(char fill)
{
    return QByteArray(12, fill);
}

// Reads the first column of the first row on the default connection, so the database must be open.
// A failed query or an empty result gives -1, which no expected count equals; a NULL value reads
// as 0.
int count(const QString& sql)
{
    QSqlQuery q;
    if (!q.exec(sql) || !q.next()) return -1;
    return q.value(0).toInt();
}

// An older database file with the given courses, as a previous generation of the program kept it.
void writeOldDatabase(const QString& path, const QList<QByteArray>& courses)
{
    {
        // A named connection leaves the default one, which the store and count() use, untouched.
        // The inner block ends the lives of the handle and the query before removeDatabase,
        // because Qt warns about a connection still in use and its queries stop working.
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        old.setDatabaseName(path);
        QVERIFY(old.open());
        QSqlQuery q(old);
        // This older layout has an extra column and lacks star and last, so its rows can't be
        // copied to the current table by position; the columns have to be named.
        QVERIFY(q.exec(
            QStringLiteral("CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, "
                           "sync INTEGER, extra TEXT, PRIMARY KEY (lid, cid))")));
        for (const QByteArray& cid : courses) {
            q.prepare(QStringLiteral("INSERT INTO courses VALUES (?, ?, ?, ?, ?, ?, ?)"));
            // Every row shares one lid, so cid alone keeps the primary keys apart; passing the
            // same cid twice would fail the insert.
            q.addBindValue(id('L'));
            q.addBindValue(cid);
            q.addBindValue(QByteArray("{\"old\":1}"));
            // Info and path are built from the cid, which lets a test tell whether each value
            // arrived with its own row: id('a') gives the path /courses/616161616161616161616161.
            q.addBindValue(QStringLiteral("{\"name\":\"%1\"}").arg(QString::fromLatin1(cid.toHex())));
            q.addBindValue(QStringLiteral("/courses/") + QString::fromLatin1(cid.toHex()));
            // A value that isn't null, so that a null sync after the takeover shows the stamp was
            // left behind and not merely missing from the start.
            q.addBindValue(77);
            q.addBindValue(QStringLiteral("x"));
            QVERIFY(q.exec());
        }
        old.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

// The program's database file in folder, made by these statements alone.
void writeDatabase(const QString& folder, const QStringList& statements)
{
    // SQLite creates a missing file but not a missing folder, so the folder has to be there before
    // the open.
    QDir().mkpath(folder);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("qz5.db")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& statement : statements)
            QVERIFY2(q.exec(statement), qPrintable(statement));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

// Names of the files an old database was moved to, matched by the fixed part of what
// Database::BackupName returns; the time in the middle is left open.
QStringList backups(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("qz4@*.db")}, QDir::Files);
}
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data isn't a
// test: it fills the table from which the slot of the same name is run once per row.
class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void firstStartCreatesTheSchema();
    void reopeningKeepsRows();
    void courseListIsReadFromItsIndex();
    void foreignVersionIsLeftAlone();
    void unreadableVersionCountsAsEmpty();
    void oldCoursesAreTakenOver();
    void takeoverSkipsRowsAlreadyCopied();
    void takeoverIsAllOrNothing_data();
    void takeoverIsAllOrNothing();
    void oldFileHeldByAnotherProgramIsTakenOverLater();
    void backupNameFollowsLocalTime();
    void folderThatCannotBeCreatedFailsToOpen();
    void resetDeletesTheFileAndStartsTheProgram();
    void positionWrittenWhileAnotherProcessLocksTheFile();
    void writesOnAFullDriveFailWholeAndKeepWhatIsStored();
    void fileThatCannotBeReadIsNotOpened_data();
    void fileThatCannotBeReadIsNotOpened();
    void fileHeldByAnotherProcessAtStartIsNotTakenForEmpty();
};

void TestDatabase::firstStartCreatesTheSchema()
{
    TestData data;
    QVERIFY(!QDir(data.folder()).exists());
    QVERIFY(data.openDatabase());
    QVERIFY(QFile::exists(QDir(data.folder()).filePath(QStringLiteral("qz5.db"))));

    QSqlQuery q;
    // The version row must be the only row: the second next() has to fail, so any further setting
    // written at creation breaks this test.
    QVERIFY(q.exec(QStringLiteral("SELECT key, val FROM configs")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ver"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("1"));
    QVERIFY(!q.next());
    for (const char* table : {"courses", "downloads", "uploads", "metas"})
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);

    // The statements as created, column for column.
    QVERIFY(q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='courses'")) && q.next());
    // SQLite keeps the text of a CREATE statement in sqlite_master, so this comparison covers
    // spacing and column order too. Even a harmless reformatting of the statement in the store
    // shows up here.
    QCOMPARE(q.value(0).toString(),
             QStringLiteral("CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync "
                            "INTEGER, star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))"));
    QVERIFY(q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='uniq'")) && q.next());
    QCOMPARE(q.value(0).toString(),
             QStringLiteral("CREATE UNIQUE INDEX uniq ON downloads (lid, cid, mid, low)"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN "
                                  "('courses','downloads','uploads','metas','configs')")),
             5);
}

// The second opening meets a file that already has its version row. The stored 42 would be gone if
// that opening created the tables afresh.
void TestDatabase::reopeningKeepsRows()
{
    TestData data;
    QVERIFY(data.openDatabase());
    QSqlQuery q;
    q.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
    q.addBindValue(id('m'));
    q.addBindValue(42);
    QVERIFY(q.exec());
    TestData::closeDatabase();

    QVERIFY(data.openDatabase());
    QCOMPARE(count(QStringLiteral("SELECT num FROM metas")), 42);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM configs WHERE key='ver'")), 1);
}

void TestDatabase::courseListIsReadFromItsIndex()
{
    // A file made before the list had its index, as every library of an earlier version is.
    TestData data;
    // The single row carries a document of 100000 bytes, the kind of content that makes reading
    // whole rows to sort a list costly.
    writeDatabase(
        data.folder(),
        {QStringLiteral("CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, "
                        "sync INTEGER, star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))"),
         QStringLiteral("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"),
         QStringLiteral("INSERT INTO configs (key, val) VALUES ('ver', '1')"),
         QStringLiteral("INSERT INTO courses (lid, cid, data, last) VALUES (x'01', x'02', "
                        "zeroblob(100000), 5)")});

    // The first opening has to add the index to a file that lacks it, and the second has to accept
    // that it is already there.
    for (int opening = 0; opening < 2; ++opening) {
        QVERIFY(data.openDatabase());
        // The order comes from the index alone: no row, documents and all, is read to find it.
        QSqlQuery plan;
        QVERIFY(plan.exec(
            QStringLiteral("EXPLAIN QUERY PLAN SELECT lid, cid FROM courses ORDER BY last DESC, rowid")));
        QString steps;
        // Column 3 of EXPLAIN QUERY PLAN holds the readable description of a step; the columns
        // before it are numbers.
        while (plan.next())
            steps += plan.value(3).toString() + QLatin1Char('\n');
        // COVERING means that lid, cid and last all come from the index. Dropping lid or cid from
        // it would send SQLite back to the table for every row.
        QVERIFY2(steps.contains(QLatin1String("COVERING INDEX lastopened")), qPrintable(steps));
        // Only courses opened at the same moment (never, for new ones) are put in order among themselves.
        QVERIFY2(!steps.contains(QLatin1String("USE TEMP B-TREE FOR ORDER BY")), qPrintable(steps));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM courses WHERE last=5")), 1);
        TestData::closeDatabase();
    }
}

void TestDatabase::foreignVersionIsLeftAlone()
{
    TestData data;
    writeDatabase(data.folder(), {QStringLiteral("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"),
                                  QStringLiteral("INSERT INTO configs (key, val) VALUES ('ver', '2')")});
    // An old file is placed beside the database so that a takeover would have something to do;
    // otherwise its absence would prove nothing.
    writeOldDatabase(QDir(data.folder()).filePath(QStringLiteral("qz.db")), {id('a')});

    QVERIFY(data.openDatabase());
    // The one table is configs from the fixture. Opening reports success, yet adds neither tables
    // nor the index.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name='lastopened'")), 0);
    // No takeover at a version this program does not know.
    QVERIFY(QFile::exists(QDir(data.folder()).filePath(QStringLiteral("qz.db"))));
    QVERIFY(backups(data.folder()).isEmpty());
}

void TestDatabase::unreadableVersionCountsAsEmpty()
{
    TestData data;
    writeDatabase(data.folder(), {QStringLiteral("CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)"),
                                  QStringLiteral("INSERT INTO configs (key, val) VALUES ('ver', 'one')")});

    QVERIFY(data.openDatabase());
    // Creation runs; the existing table fails to be created and the rest goes on.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN "
                                  "('courses','downloads','uploads','metas','configs')")),
             5);
}

void TestDatabase::oldCoursesAreTakenOver()
{
    TestData data;
    QDir().mkpath(data.folder());
    const QString oldPath = QDir(data.folder()).filePath(QStringLiteral("qz.db"));
    writeOldDatabase(oldPath, {id('a'), id('b'), id('c')});
    QFile old(oldPath);
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The bytes are read before the opening, because afterwards the file no longer has this name.
    // They are compared with the backup at the end, which shows that the takeover moved the file
    // without changing its content.
    const QByteArray oldBytes = old.readAll();
    old.close();

    QVERIFY(data.openDatabase());
    QSqlQuery q;
    // Sorting by cid fixes the order the loop relies on: a, b, c are 0x61, 0x62, 0x63.
    QVERIFY(q.exec(QStringLiteral("SELECT lid, cid, info, path, data, sync FROM courses ORDER BY cid")));
    for (char c : {'a', 'b', 'c'}) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toByteArray(), id('L'));
        QCOMPARE(q.value(1).toByteArray(), id(c));
        QCOMPARE(q.value(2).toString(),
                 QStringLiteral("{\"name\":\"%1\"}").arg(QString::fromLatin1(id(c).toHex())));
        QCOMPARE(q.value(3).toString(), QStringLiteral("/courses/") + QString::fromLatin1(id(c).toHex()));
        // Documents and stamp are left for the first opening to fetch.
        QVERIFY(q.value(4).isNull());
        QVERIFY(q.value(5).isNull());
    }
    QVERIFY(!q.next());
    QVERIFY(!QFile::exists(oldPath));
    const QStringList moved = backups(data.folder());
    QCOMPARE(moved.size(), 1);
    QFile backup(QDir(data.folder()).filePath(moved.first()));
    QVERIFY(backup.open(QIODevice::ReadOnly));
    QCOMPARE(backup.readAll(), oldBytes);
}

void TestDatabase::takeoverSkipsRowsAlreadyCopied()
{
    TestData data;
    QDir().mkpath(data.folder());
    const QString oldPath = QDir(data.folder()).filePath(QStringLiteral("qz.db"));
    writeOldDatabase(oldPath, {id('a'), id('b')});
    QVERIFY(data.openDatabase());
    QSqlQuery q;
    // Marks one row as changed since the first takeover. A second copy that replaced rows would
    // set sync back to null and lose the 5.
    q.prepare(QStringLiteral("UPDATE courses SET sync = 5 WHERE cid = ?"));
    q.addBindValue(id('a'));
    QVERIFY(q.exec());
    TestData::closeDatabase();

    // The same file again (a rename that failed last time): nothing is duplicated or overwritten.
    for (const QString& name : backups(data.folder()))
        QVERIFY(QFile::remove(QDir(data.folder()).filePath(name)));
    writeOldDatabase(oldPath, {id('a'), id('b')});
    QVERIFY(data.openDatabase());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM courses")), 2);
    QCOMPARE(count(QStringLiteral("SELECT sync FROM courses WHERE sync IS NOT NULL")), 5);
    QVERIFY(!QFile::exists(oldPath));
    QCOMPARE(backups(data.folder()).size(), 1);
}

void TestDatabase::takeoverIsAllOrNothing_data()
{
    QTest::addColumn<QString>("refusal");
    // The write as a whole taken back, and one row of three refused while the others would go in.
    QTest::newRow("whole write") << QStringLiteral("ROLLBACK");
    // ABORT undoes just the failing statement and leaves the transaction open, so the rows before
    // and after it could still be committed. ROLLBACK has already ended the transaction by the
    // time the error is reported.
    QTest::newRow("one row of three") << QStringLiteral("ABORT");
}

void TestDatabase::takeoverIsAllOrNothing()
{
    QFETCH(QString, refusal);
    TestData data;
    QVERIFY(data.openDatabase());
    // The trigger refuses id('b'), the middle one of the three courses. It is stored in the
    // database file, so it outlives the close and is in force when the next opening tries the
    // takeover. The refusal is put in as text because RAISE takes a keyword there, not a bound
    // value.
    QVERIFY(QSqlQuery().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON courses WHEN NEW.cid = "
                                            "x'626262626262626262626262' BEGIN SELECT RAISE(%1, "
                                            "'refused'); END")
                                 .arg(refusal)));
    TestData::closeDatabase();
    const QString oldPath = QDir(data.folder()).filePath(QStringLiteral("qz.db"));
    writeOldDatabase(oldPath, {id('a'), id('b'), id('c')});

    // A failed takeover must not keep the program from starting: the opening succeeds with an
    // empty course list.
    QVERIFY(data.openDatabase());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM courses")), 0);
    // Kept where it was, so the next start takes it over once the cause is gone.
    QVERIFY(QFile::exists(oldPath));
    QVERIFY(backups(data.folder()).isEmpty());

    QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TRIGGER refuse")));
    // Dropping the trigger changes nothing by itself; the takeover is tried again by the next
    // opening, hence the close first.
    TestData::closeDatabase();
    QVERIFY(data.openDatabase());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM courses")), 3);
    QVERIFY(!QFile::exists(oldPath));
}

void TestDatabase::oldFileHeldByAnotherProgramIsTakenOverLater()
{
    TestData data;
    QDir().mkpath(data.folder());
    const QString oldPath = QDir(data.folder()).filePath(QStringLiteral("qz.db"));
    writeOldDatabase(oldPath, {id('a'), id('b'), id('c')});

    // The older program is still running and holds its file past the driver's wait.
    {
        DatabaseLock holder;
        QVERIFY(holder.hold(oldPath));
        // The lock is on the old file alone, so the current database still opens. This call may
        // take as long as the driver waits for the lock.
        QVERIFY(data.openDatabase());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM courses")), 0);
        QVERIFY(QFile::exists(oldPath));
        QVERIFY(backups(data.folder()).isEmpty());
        TestData::closeDatabase();
        QVERIFY(holder.release());
    }

    QVERIFY(data.openDatabase());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM courses")), 3);
    QVERIFY(!QFile::exists(oldPath));
    QCOMPARE(backups(data.folder()).size(), 1);
}

void TestDatabase::backupNameFollowsLocalTime()
{
    const QDateTime when(QDate(2026, 12, 15), QTime(10, 30, 59));
    // Seconds are cut off, not rounded: 10:30:59 gives 10-30. The second case shows single digits
    // padded, with 2 January 03:04 becoming 01-02-03-04.
    QCOMPARE(Database::BackupName(when), QStringLiteral("qz4@2026-12-15-10-30.db"));
    QCOMPARE(Database::BackupName(QDateTime(QDate(2027, 1, 2), QTime(3, 4))),
             QStringLiteral("qz4@2027-01-02-03-04.db"));
}

void TestDatabase::folderThatCannotBeCreatedFailsToOpen()
{
    TestData data;
    // A plain file where the data folder should be: neither the folder nor the database can exist.
    QFile blocker(data.folder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!data.openDatabase());
}

void TestDatabase::resetDeletesTheFileAndStartsTheProgram()
{
    TestData data;
    QVERIFY(data.openDatabase());
    // Asked for before the reset, while the database is still open, so the check afterwards looks
    // at the file that was really in use.
    const QString file = Database::FileName();
    QVERIFY(QFile::exists(file));

    // A stand-in for the program that leaves a mark, so the detached start can be seen.
    const QString mark = QDir(data.root()).filePath(QStringLiteral("started"));
    const QString program = QDir(data.root()).filePath(QStringLiteral("program.sh"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The shell replaces $# with the number of arguments, so the mark holds 0 when the program is
    // started without any.
    script.write(QStringLiteral("#!/bin/sh\necho \"$#\" > '%1'\n").arg(mark).toUtf8());
    // Closing writes out the buffered script and is needed before the start: Linux refuses to
    // execute a file that is open for writing.
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    Database::Reset(program);
    QVERIFY(!QFile::exists(file));
    // The new process gets no arguments.
    const auto argumentCount = [&mark] {
        QFile marked(mark);
        return marked.open(QIODevice::ReadOnly) ? marked.readAll().trimmed() : QByteArray();
    };
    // The started process runs on its own time, so the comparison is repeated until it holds or
    // times out. A missing file, or one the shell has created but not yet filled, reads as empty
    // and just leads to another try.
    QTRY_COMPARE(argumentCount(), QByteArray("0"));
}

void TestDatabase::positionWrittenWhileAnotherProcessLocksTheFile()
{
    TestData data;
    QVERIFY(data.openDatabase());
    // This local hides the helper id() for the rest of the test, as the query named count further
    // down hides count().
    const QByteArray id = QByteArray::fromHex("a00000000000000000000001");
    QVERIFY(MetaStore::SetPosition(id, 10));
    const QString path = QSqlDatabase::database().databaseName();

    // Another program holds the file locked for writing for longer than the driver waits.
    DatabaseLock holder;
    QVERIFY(holder.hold(path));

    // The spy is set up after the first successful write, so the single report it counts belongs
    // to the refused one.
    QSignalSpy failed(&StoreErrors::instance(), &StoreErrors::Failed);
    QVERIFY(!MetaStore::SetPosition(id, 20));
    QCOMPARE(failed.count(), 1);
    // The signal's first argument carries the driver's error; the text checked is SQLite's own
    // message for a busy file, so another kind of failure doesn't pass.
    QVERIFY(failed.at(0).at(0).value<QSqlError>().text().contains(QLatin1String("locked")));

    // Once the other program lets go, the old row is there, whole, and the next write lands.
    QVERIFY(holder.release());
    QCOMPARE(MetaStore::Position(id), 10);
    QVERIFY(MetaStore::SetPosition(id, 30));
    QCOMPARE(MetaStore::Position(id), 30);
    QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM metas"));
    QVERIFY(count.next());
    // Three writes were tried for the same entry, two went through, and there is still one row: a
    // new position takes the place of the old.
    QCOMPARE(count.value(0).toInt(), 1);
}

void TestDatabase::writesOnAFullDriveFailWholeAndKeepWhatIsStored()
{
    // Declared first, so the database is closed before the drive goes.
    SmallVolume volume(QStringLiteral("size=512k"));
    // Where the small drive can't be set up the test is skipped with the reason, not failed.
    if (!volume.isValid()) QSKIP(qPrintable(volume.problem()));
    TestData data;
    // Qt's standard data paths follow XDG_DATA_HOME on Linux. It has to be set before the opening,
    // which is when the database file is placed.
    qputenv("XDG_DATA_HOME", volume.path().toUtf8());
    QVERIFY(data.openDatabase());
    const QByteArray id = QByteArray::fromHex("a00000000000000000000001");
    QVERIFY(MetaStore::SetPosition(id, 10));
    const QByteArray record(300, 'r');
    const qint64 row = UploadStore::Insert(record);
    // A stored upload gives a positive row number; 0 stands for a failed insert, as the full drive
    // shows below.
    QVERIFY(row > 0);

    // Something else takes the rest of the drive.
    QFile filler(QDir(volume.path()).filePath(QStringLiteral("filler")));
    // Without a buffer each write reaches the drive at once. A buffered file would accept blocks
    // that have no room and report the shortage too late for the loop.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    // Ends at the first short or failed write. With 512k in all, at most 128 blocks of 4096 bytes
    // could fit, so the loop is short.
    while (filler.write(block) == block.size()) {
    }
    filler.close();

    QSignalSpy failed(&StoreErrors::instance(), &StoreErrors::Failed);
    QVERIFY(!MetaStore::SetPosition(id, 20));
    QCOMPARE(UploadStore::Insert(QByteArray(300, 's')), qint64(0));
    QCOMPARE(failed.count(), 2);
    // One report for the position and one for the upload. Both must carry SQLite's message about a
    // full disk, which rules out a failure for some other reason.
    for (const QList<QVariant>& report : failed)
        QVERIFY2(report.at(0).value<QSqlError>().text().contains(QLatin1String("full")),
                 qPrintable(report.at(0).value<QSqlError>().text()));

    // With room again: what was stored is there, whole, with nothing half-written beside it.
    QVERIFY(filler.remove());
    QCOMPARE(MetaStore::Position(id), 10);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM metas")), 1);
    QVector<UploadStore::Row> rows;
    QVERIFY(UploadStore::Page(0, std::numeric_limits<qint64>::max(), 10, rows));
    QCOMPARE(rows.size(), 1);
    // The row kept both its number and its 300 bytes; the refused upload used a different letter,
    // so a mix of the two would show.
    QCOMPARE(rows.at(0).id, row);
    QCOMPARE(rows.at(0).body, record);
    QSqlQuery check(QStringLiteral("PRAGMA integrity_check"));
    QVERIFY(check.next());
    QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
    // Writing works again on the same connection, with no reopening after the failure.
    QVERIFY(MetaStore::SetPosition(id, 30));
    QCOMPARE(MetaStore::Position(id), 30);
}

void TestDatabase::fileThatCannotBeReadIsNotOpened_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("opens");
    // 200 copies of 35 bytes make 7000, far more than SQLite's 100-byte header, so the file is
    // refused for its content and not for being short.
    QTest::newRow("text") << QByteArray("these are my notes, not a database\n").repeated(200) << false;
    QTest::newRow("header of another format") << QByteArray("\x89PNG\r\n\x1a\n").append(4096, '\0') << false;
    QByteArray torn("SQLite format 3");
    // The signature of an SQLite file is 16 bytes, the 15 characters and a zero byte, which the
    // literal doesn't pass on and is therefore added by hand. With 4080 bytes of filler the file
    // is 4096 long: it passes for a database by its first bytes and fails on what follows.
    torn.append('\0').append(QByteArray(4080, '\xa5'));
    QTest::newRow("database header over garbage") << torn << false;
    // SQLite takes an empty file for a new database.
    QTest::newRow("empty") << QByteArray() << true;
}

void TestDatabase::fileThatCannotBeReadIsNotOpened()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);
    TestData data;
    QVERIFY(QDir().mkpath(data.folder()));
    const QString path = QDir(data.folder()).filePath(QStringLiteral("qz5.db"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    QCOMPARE(data.openDatabase(), opens);
    // Closed after a refused opening as well, so that no connection is left on the file when it is
    // read back.
    data.closeDatabase();
    if (!opens) {
        // Left exactly as it was: it may be someone's data the program does not understand.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

void TestDatabase::fileHeldByAnotherProcessAtStartIsNotTakenForEmpty()
{
    TestData data;
    QVERIFY(data.openDatabase());
    const QByteArray entry = QByteArray::fromHex("a00000000000000000000001");
    QVERIFY(MetaStore::SetPosition(entry, 10));
    const QString path = QSqlDatabase::database().databaseName();
    data.closeDatabase();

    // Another process (a second copy of the program, a backup tool) holds the file past the driver's wait.
    DatabaseLock holder;
    QVERIFY(holder.hold(path));
    // A version that can't be read because of a lock must differ from one that isn't there. Taking
    // it for a new file would run the creation on a database that already has content, so the
    // opening has to fail instead.
    QVERIFY(!data.openDatabase());
    data.closeDatabase();

    QVERIFY(holder.release());
    QVERIFY(data.openDatabase());
    QCOMPARE(MetaStore::Position(entry), 10);
    // The later opening finds the entry and a single version row, so the refused one left nothing
    // behind.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM configs WHERE key='ver'")), 1);
}

// Supplies main() with a core application: QTRY_COMPARE needs an event loop, but no display is
// required. The moc file is included after it because the class with Q_OBJECT is declared in a
// source file, not a header.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
