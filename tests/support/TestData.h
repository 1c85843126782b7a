#pragma once

#include <QString>
#include <QTemporaryDir>

// A private per-user data folder for one test: XDG_DATA_HOME points into a temporary directory,
// so the database and everything else the program keeps land there.
class TestData
{
public:
    TestData();
    ~TestData();

    bool isValid() const { return dir.isValid(); }
    QString root() const { return dir.path(); }
    // The program's own data folder inside it ("<root>/Velmora").
    QString folder() const;
    // Opens the program's database there (the default connection), as start-up does.
    bool openDatabase();
    // Closes and removes the default connection, so the next test starts clean.
    static void closeDatabase();

private:
    QTemporaryDir dir;
    QByteArray previous;
};
