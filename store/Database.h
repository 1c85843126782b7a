#pragma once

#include <QDateTime>
#include <QString>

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

    static QString FileName();
    // The name an older database file is moved to once its courses are taken over.
    static QString BackupName(const QDateTime& localTime);

private:
    // The schema version; 0 for a new file, -1 when the file cannot be read.
    static int version();
    static void create();
    static void migrate(const QString& folder);
};
