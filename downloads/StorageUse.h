#pragma once

#include <QString>
#include <QStringList>

// How many bytes the library keeps on disk, for the download list's storage limit. It walks folders that
// can hold thousands of files, so it runs on a worker's thread, never on the interface's.
namespace StorageUse {

// The bytes of the library's own files in the course folders: the media files directly in each folder and
// everything in its pictures folder. A folder may be one the user keeps other things in, and those are not
// the library's to count; a folder named twice counts once, links are not followed, a relative or missing
// folder holds nothing.
qint64 libraryBytes(const QStringList& courseFolders);
// The parts of that rule for one folder: whether a file directly in it is one of its media files, and
// the bytes of its pictures folder.
bool isMediaName(const QString& fileName);
qint64 picturesBytes(const QString& courseFolder);

} // namespace StorageUse
