/*
 * Builds the lookup tables of a contents page in one pass over the rows that were read, folding
 * each segment's entries into the segment's own page row.
 */
#include "library/PreparedContents.h"

PreparedContents PreparedContents::Read(const QJsonArray& document, const QJsonObject& userRecord,
                                        const QString& courseFolder)
{
    return Of(CourseContents::Read(document, userRecord, courseFolder));
}

PreparedContents PreparedContents::Of(CourseContents contents)
{
    PreparedContents prepared;
    prepared.contents = std::move(contents);
    const CourseContents& read = prepared.contents;
    prepared.entryIndex.reserve(read.entries.size());
    // Backwards, because insert replaces an earlier value: for identifiers A, B, A the last write
    // for A is 0, its first place.
    for (int i = read.entries.size() - 1; i >= 0; --i)
        prepared.entryIndex.insert(read.entries.at(i).id, i);
    prepared.segmentRow.fill(-1, read.segments.size());
    prepared.entryRow.fill(-1, read.entries.size());
    prepared.segmentEntries = QVector<QVector<int>>(read.segments.size());
    for (const CourseContents::Row& row : read.rows) {
        const int segment = row.segment ? row.index : read.entries.at(row.index).segment;
        // This relies on a segment's row coming before its entries, or entryRow would stay -1.
        // Segment 0, its entry 0, then loose entry 1 give two page rows and entryRow {0, 1}.
        if (!row.segment && segment >= 0) {
            prepared.segmentEntries[segment].append(row.index);
            prepared.entryRow[row.index] = prepared.segmentRow.at(segment);
            continue;
        }
        (row.segment ? prepared.segmentRow : prepared.entryRow)[row.index] = prepared.pageRows.size();
        prepared.pageRows.append(row);
        prepared.kinds.append(row.segment ? 0 : 1);
    }
    return prepared;
}
