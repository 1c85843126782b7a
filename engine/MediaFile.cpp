/*
 * Checks a stored file's first bytes in order, size, kind, then identifiers, because the kind
 * decides where the identifiers lie.
 */
#include "engine/MediaFile.h"

namespace MediaFile {

Header readHeader(const QByteArray& start, const QByteArray& lid, const QByteArray& entry)
{
    Header header;
    if (start.size() < shortestHeader) {
        header.error = 12;
        header.detail = 99;
        return header;
    }
    header.kind = int(static_cast<signed char>(start[0]));
    if (!isKnownKind(header.kind)) {
        header.error = 581;
        return header;
    }
    header.length = headerLength(header.kind);
    const int at = identificationOffset(header.kind);
    // Kind 3 compares bytes 1 to 12 and 13 to 24. A mismatch still leaves kind and length filled
    // in.
    if (at >= 0 && (start.mid(at, identifierLength) != lid ||
                    start.mid(at + identifierLength, identifierLength) != entry))
        header.error = 15;
    return header;
}

} // namespace MediaFile
