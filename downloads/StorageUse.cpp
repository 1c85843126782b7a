/*
 * Adds up file sizes folder by folder, reading the disk afresh on each call and caching nothing.
 * The total resolves each course folder to its canonical path, skips repeats, and sums the media
 * files directly inside it and its pictures tree.
 */
#include "downloads/StorageUse.h"

#include "library/CourseDocument.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace StorageUse {

namespace {
// Both variants of an entry's file, as the library names them.
const QRegularExpression mediaName(QStringLiteral("^[0-9a-f]{24}L?\\.orvo$"));

qint64 mediaBytes(const QString& folder)
{
    qint64 bytes = 0;
    // The wildcard only narrows the listing; the stricter name pattern decides, so "notes.orvo" is
    // listed but adds nothing.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.orvo")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files)
        if (isMediaName(file.fileName())) bytes += file.size();
    return bytes;
}
} // namespace

bool isMediaName(const QString& fileName)
{
    return mediaName.match(fileName).hasMatch();
}

qint64 picturesBytes(const QString& folder)
{
    const QString pictures = CourseDocument::picturesFolder(folder);
    const QFileInfo info(pictures);
    // isDir() follows links, so a linked pictures folder needs its own test.
    if (info.isSymLink() || !info.isDir()) return 0;
    qint64 bytes = 0;
    QDirIterator files(pictures, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        bytes += files.fileInfo().size();
    }
    return bytes;
}

qint64 libraryBytes(const QStringList& courseFolders)
{
    QSet<QString> seen;
    qint64 bytes = 0;
    for (const QString& folder : courseFolders) {
        // A relative path would otherwise resolve against the process's working directory.
        if (folder.isEmpty() || QDir::isRelativePath(folder)) continue;
        // Two spellings such as /a/x and /a/b/../x become one key here; a missing folder gives an
        // empty string.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical)) continue;
        seen.insert(canonical);
        bytes += mediaBytes(canonical) + picturesBytes(canonical);
    }
    return bytes;
}

} // namespace StorageUse
