/*
 * Works out how much of each lesson's file is on disk. Entries are first turned into wanted names
 * and media sizes, then a folder listing supplies the lengths, and StateOf turns length, header
 * kind and media size into none, part or whole. Read and ReadOne share stateAt, so a single file
 * is judged by the same rule as a full read.
 */
#include "library/StoredFiles.h"

#include "downloads/DownloadRules.h"
#include "downloads/StorageUse.h"
#include "engine/MediaFile.h"
#include "library/CourseContents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace StoredFiles {

namespace {

// The kind that decides the file, read only when it matters.
int kindOf(const QString& path, qint64 length, qint64 mediaSize)
{
    // Outside the window of KindMatters every known header gives the same verdict, so the current
    // kind stands in without opening the file. It also stands in when the first byte can't be
    // read.
    if (!KindMatters(length, mediaSize)) return MediaFile::currentKind;
    QFile file(path);
    char first = 0;
    if (!file.open(QIODevice::ReadOnly) || file.read(&first, 1) != 1) return MediaFile::currentKind;
    return MediaFile::storedKind(length, first);
}

StoredState stateAt(const QString& path, qint64 length, qint64 mediaSize)
{
    return StateOf(length, kindOf(path, length, mediaSize), mediaSize);
}

} // namespace

StoredState StateOf(qint64 length, int kind, qint64 mediaSize)
{
    StoredState state;
    state.length = std::max<qint64>(length, 0);
    if (state.length == 0) return state;
    // A foreign kind never plays: what is there counts as nothing of the file.
    const qint64 complete = MediaFile::isKnownKind(kind) ? MediaFile::completeLength(kind, mediaSize) : 0;
    // A file longer than its complete length still counts as whole.
    if (complete > 0 && state.length >= complete) {
        state.kind = StoredState::Whole;
        state.percent = 100;
        return state;
    }
    state.kind = StoredState::Part;
    // Capped at 99 so that a part never shows as finished, even when the share rounds up. A
    // foreign kind has a complete length of 0, which gives 0 percent and avoids the division.
    state.percent =
        complete > 0 ? std::min(DownloadRules::percent(double(state.length) / double(complete)), 99) : 0;
    return state;
}

bool KindMatters(qint64 length, qint64 mediaSize)
{
    // With 1000 media bytes, a file shorter than 1000 plus the shortest header is a part under any
    // known kind, and one of at least 1000 plus the longest is whole.
    return length >= mediaSize + MediaFile::shortestHeader && length < mediaSize + MediaFile::longestHeader;
}

Wanted WantedOf(const CourseEntry& entry, bool preferLow)
{
    if (entry.kind != CourseEntry::Media) return {};
    const int variant = entry.Variant(preferLow);
    // Name and size must come from the same variant, or the length would be compared with the
    // wrong file.
    return {entry.FileName(variant), entry.sizes[variant]};
}

QVector<Wanted> WantedOf(const QVector<CourseEntry>& entries, bool preferLow)
{
    QVector<Wanted> files;
    files.reserve(entries.size());
    for (const CourseEntry& entry : entries)
        files.append(WantedOf(entry, preferLow));
    return files;
}

Found Read(const QString& folder, const QVector<Wanted>& files)
{
    Found found;
    QHash<QString, qint64> lengths;
    const QString top = QDir(folder).absolutePath();
    // Links are not the course's own files.
    const QFileInfoList listed = QDir(top).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& info : listed) {
        lengths.insert(info.fileName(), info.size());
        if (StorageUse::isMediaName(info.fileName())) found.folderBytes += info.size();
    }
    found.folderBytes += StorageUse::picturesBytes(top);
    found.states.reserve(files.size());
    for (const Wanted& file : files) {
        // A file missing from the listing gets length 0 and so the state None; states stay in step
        // with files.
        const qint64 length = file.name.isEmpty() ? 0 : lengths.value(file.name, 0);
        found.states.append(stateAt(top + QLatin1Char('/') + file.name, length, file.mediaSize));
    }
    return found;
}

StoredState ReadOne(const QString& folder, const Wanted& file)
{
    if (file.name.isEmpty()) return {};
    const QString path = QDir(folder).filePath(file.name);
    const QFileInfo info(path);
    // As the listing does: a link is not a file of the course's own.
    return stateAt(path, info.exists() && !info.isSymLink() ? info.size() : 0, file.mediaSize);
}

} // namespace StoredFiles
