/*
 * Redirects per-user data into a temporary directory by replacing XDG_DATA_HOME, and puts the old
 * value back on destruction. Database connections are closed first, while the directory still
 * exists.
 */
#include "support/TestData.h"

#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>

TestData::TestData() : previous(qgetenv("XDG_DATA_HOME"))
{
    if (QCoreApplication::applicationName() != QLatin1String("Velmora"))
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
}

TestData::~TestData()
{
    closeDatabase();
    // Null means the variable was not set before, so it is removed rather than set to an empty
    // string.
    if (previous.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);
}

QString TestData::folder() const
{
    return QDir(dir.path()).filePath(QStringLiteral("Velmora"));
}

bool TestData::openDatabase()
{
    return Database::Open();
}

void TestData::closeDatabase()
{
    for (const QString& name : QSqlDatabase::connectionNames()) {
        {
            // This handle must go out of scope before removeDatabase, or Qt warns that the
            // connection is still in use. The false keeps the lookup from opening a closed
            // connection.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}
