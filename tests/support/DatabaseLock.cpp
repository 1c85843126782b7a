/*
 * Runs a Python child that begins an exclusive transaction on the database and then blocks reading
 * its standard input. Closing that input in release lets the child end, and its lock goes with it.
 */
#include "support/DatabaseLock.h"

DatabaseLock::~DatabaseLock()
{
    release();
}

bool DatabaseLock::hold(const QString& path)
{
    holder.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3, sys\n"
                                 "d = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                 "d.execute('BEGIN EXCLUSIVE')\n"
                                 "print('locked', flush=True)\n"
                                 "sys.stdin.read()\n"),
                  path});
    // The word is printed only after the transaction has begun.
    return holder.waitForReadyRead(10000) && holder.readLine().trimmed() == "locked";
}

bool DatabaseLock::release()
{
    if (holder.state() == QProcess::NotRunning) return true;
    holder.closeWriteChannel();
    return holder.waitForFinished(10000);
}
