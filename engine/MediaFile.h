#pragma once

#include <QByteArray>
#include <QtGlobal>

// Layout rules of a media file: a header whose first byte is its kind, then the media stream.
namespace MediaFile {

// The kind every new file is asked for.
constexpr int currentKind = 3;
// Enough to hold the header of any kind.
constexpr int longestHeader = 186;
constexpr int shortestHeader = 184;
// Package and entry identifiers are 12 raw bytes each.
constexpr int identifierLength = 12;

constexpr bool isKnownKind(int kind)
{
    return kind >= 0 && kind <= 3;
}

// 186, 184, 186, 184 bytes for kinds 0 to 3; 0 for any other kind.
constexpr int headerLength(int kind)
{
    return isKnownKind(kind) ? (kind % 2 == 0 ? 186 : 184) : 0;
}

// The kind a stored file continues with: its first byte as a signed number; an empty file is asked for as
// the current kind.
constexpr int storedKind(qint64 length, char firstByte)
{
    return length == 0 ? currentKind : int(static_cast<signed char>(firstByte));
}

// A file is complete once it holds its header and every media byte; anything beyond belongs to no file.
constexpr qint64 completeLength(int kind, qint64 mediaSize)
{
    return headerLength(kind) + mediaSize;
}

// Whether a file system that keeps files of at most largestFile bytes can hold the complete file: asked
// before anything is fetched, so a lesson too large for it is refused at once rather than at that mark.
constexpr bool fitsFileSystem(int kind, qint64 mediaSize, qint64 largestFile)
{
    return completeLength(kind, mediaSize) <= largestFile;
}

// Offset of the package identifier in the header (the entry identifier follows it), or -1 when the kind
// carries no identification.
constexpr int identificationOffset(int kind)
{
    return kind == 1 || kind == 3 ? 1 : kind == 2 ? 3 : -1;
}

// What the first bytes of a stored file say about it. error is 0 when the file may play for the package and
// entry asked for, otherwise the engine's error code (detail is its value): 12/99 too short to hold a header,
// 581 a kind this program does not know, 15 a file made for another package or entry.
struct Header
{
    int error = 0;
    int detail = 0;
    int kind = 0;
    int length = 0;
};

Header readHeader(const QByteArray& start, const QByteArray& lid, const QByteArray& entry);

} // namespace MediaFile
