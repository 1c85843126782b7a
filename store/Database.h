#pragma once

#include <QDateTime>
#include <QString>

class QSqlDatabase;
class QVariant;

// The one SQLite file that holds everything but media files and pictures.
class Database
{
public:
    // Opens (and on first start creates) the database in the data folder, then takes over the
    // course rows of an older database file. False when the file cannot be opened or read.
    static bool Open();

    // Deletes the database file and starts a new process of the program; the caller's
    // event loop then quits without the window's close handling.
    static void Reset(const QString& program = QString());

    // Closes the default connection: what the program wrote is in the file when the process ends.
    static void Close();

    static QString FileName();
    // The name an older database file is moved to once its courses are taken over.
    static QString BackupName(const QDateTime& localTime);

private:
    // The schema version; 0 for a new file, -1 when the file cannot be read.
    static int version();
    static void create();
    static void migrate(const QString& folder);
    // Copies the old file's course rows in one transaction; false (and nothing written) unless every row is
    // here afterwards.
    static bool copyCourses(QSqlDatabase& old);
    static bool hasCourse(const QVariant& lid, const QVariant& cid);
};
