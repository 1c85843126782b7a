#include "library/CourseLibrary.h"

#include "library/CourseDocument.h"
#include "library/CoursePackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace CourseLibrary {

QString CourseFolder(const QString& base, const QByteArray& cid)
{
    return QDir(base).filePath(CourseDocument::idText(cid));
}

Added Add(const CoursePackage& package, const QString& base)
{
    Added result;
    QSqlDatabase db = QSqlDatabase::database();
    const auto fail = [&](const QSqlError& error) {
        db.rollback();
        result.error = error;
        result.added.clear();
        result.present.clear();
        return result;
    };
    if (!db.transaction()) {
        result.error = db.lastError();
        return result;
    }
    QSqlQuery exists;
    exists.prepare(QStringLiteral("SELECT 1 FROM courses WHERE lid = ? AND cid = ?"));
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, ?, ?)"));
    QStringList folders;
    for (const CoursePackage::Course& course : package.courses) {
        exists.addBindValue(package.lid);
        exists.addBindValue(course.cid);
        if (!exists.exec()) return fail(exists.lastError());
        const bool present = exists.next();
        exists.finish();
        if (present) {
            result.present << course.name;
            continue;
        }
        const QString folder = CourseFolder(base, course.cid);
        insert.addBindValue(package.lid);
        insert.addBindValue(course.cid);
        insert.addBindValue(QString::fromUtf8(QJsonDocument(course.info).toJson(QJsonDocument::Compact)));
        insert.addBindValue(folder);
        if (!insert.exec()) return fail(insert.lastError());
        result.added << course.name;
        folders << folder;
    }
    if (!db.commit()) return fail(db.lastError());
    // Opening a course makes its folder too, so one that cannot be made now costs nothing yet.
    for (const QString& folder : folders)
        QDir().mkpath(folder);
    return result;
}

QStringList MediaFiles(const QJsonArray& contents)
{
    QStringList files;
    for (const QJsonValue& value : contents) {
        const QByteArray id = CourseDocument::readId(value.toObject().value(QLatin1String("_id")));
        for (int variant : {0, 1}) {
            const QString name = CourseDocument::mediaFileName(id, variant);
            if (!name.isEmpty()) files << name;
        }
    }
    return files;
}

bool DeleteFiles(const QString& folder, const QJsonArray& contents)
{
    // An empty or relative path would resolve against the working directory.
    if (folder.isEmpty() || QDir::isRelativePath(folder)) return false;
    const QDir dir(folder);
    bool removed = true;
    for (const QString& name : MediaFiles(contents)) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isFile() && !QFile::remove(path)) removed = false;
    }
    const QString pictures = CourseDocument::picturesFolder(folder);
    const QFileInfo picturesInfo(pictures);
    // A link is taken away, never followed: what it points to is not ours.
    if (picturesInfo.isSymLink()) {
        if (!QFile::remove(pictures)) removed = false;
    } else if (picturesInfo.isDir() && !QDir(pictures).removeRecursively()) {
        removed = false;
    }
    // Succeeds only when nothing else is left in it.
    QDir().rmdir(folder);
    return removed;
}

} // namespace CourseLibrary
