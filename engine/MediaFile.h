#pragma once

#include <QString>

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

// Offset of the package identifier in the header (the entry identifier follows it), or -1 when the kind
// carries no identification.
constexpr int identificationOffset(int kind)
{
    return kind == 1 || kind == 3 ? 1 : kind == 2 ? 3 : -1;
}

} // namespace MediaFile
