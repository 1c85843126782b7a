#include "library/CourseLibrary.h"

#include "library/CourseContents.h"
#include "library/CourseDocument.h"
#include "library/CoursePackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

namespace CourseLibrary {

QString CourseFolder(const QString& base, const QByteArray& cid)
{
    return QDir(base).filePath(CourseDocument::idText(cid));
}

Added Add(const CoursePackage& package, const QString& base)
{
    // Stored paths are absolute: a relative one would later resolve against wherever the program runs.
    const QString root = QDir(base).absolutePath();
    QVector<CourseStore::NewCourse> courses;
    for (const CoursePackage::Course& course : package.courses)
        courses.append({course.cid, course.name, course.info, CourseFolder(root, course.cid)});
    const Added result = CourseStore::Add(package.lid, courses);
    // Opening a course makes its folder too, so one that cannot be made now costs nothing yet.
    for (const CourseStore::NewCourse& course : courses)
        if (result.added.contains(course.name)) QDir().mkpath(course.path);
    return result;
}

QStringList EntryFiles(const QByteArray& id)
{
    QStringList files;
    for (int variant : {0, 1}) {
        const QString name = CourseDocument::mediaFileName(id, variant);
        if (!name.isEmpty()) files << name;
    }
    return files;
}

QStringList MediaFiles(const QJsonArray& contents)
{
    QStringList files;
    for (const QJsonValue& value : contents)
        files << EntryFiles(CourseDocument::readId(value.toObject().value(QLatin1String("_id"))));
    return files;
}

QStringList RemoveEntryFiles(const QString& folder, const QByteArray& id)
{
    QStringList failed;
    for (const QString& name : EntryFiles(id)) {
        QFile file(QDir(folder).filePath(name));
        if (file.exists() && !file.remove())
            failed << file.fileName() + QStringLiteral(": ") + file.errorString();
    }
    return failed;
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

Deleted DeleteCourseFiles(const QByteArray& lid, const QByteArray& cid, const QString& folder)
{
    QByteArray contents;
    // Without the contents the media files are unknown: deleting the pictures alone would look like success.
    if (!CourseStore::Contents(lid, cid, contents)) return Deleted::StoreFailed;
    return DeleteFiles(folder, CourseDocument::parseArray(contents)) ? Deleted::Yes : Deleted::FilesFailed;
}

bool LessonFiles(const QByteArray& lid, const QByteArray& cid, bool preferLow,
                 QVector<DownloadStore::Row>& rows)
{
    rows.clear();
    QByteArray document;
    if (!CourseStore::Contents(lid, cid, document)) return false;
    const CourseContents contents =
        CourseContents::Read(CourseDocument::parseArray(document), QJsonObject(), QString());
    // Entries stand in the order the contents page lists them.
    for (const CourseEntry& entry : contents.entries) {
        if (entry.kind != CourseEntry::Media || entry.id.isEmpty()) continue;
        const int variant = entry.Variant(preferLow);
        rows.append({0, lid, cid, entry.id, variant, entry.sizes[variant], entry.title});
    }
    return true;
}

QVector<DownloadStore::Row> NotWhole(const QVector<DownloadStore::Row>& rows,
                                     const QVector<StoredState>& states)
{
    QVector<DownloadStore::Row> missing;
    for (int i = 0; i < rows.size(); ++i)
        if (states.value(i).kind != StoredState::Whole) missing.append(rows.at(i));
    return missing;
}

bool RemoveCourse(const QByteArray& lid, const QByteArray& cid)
{
    return CourseStore::Remove(lid, cid);
}

bool Relocate(const QByteArray& lid, const QByteArray& cid, const QString& folder)
{
    return CourseStore::SetPath(lid, cid, folder);
}

} // namespace CourseLibrary
