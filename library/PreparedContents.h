#pragma once

#include "library/CourseContents.h"

#include <QHash>
#include <QVector>

// A course's contents together with where each segment and entry sits on the contents page: the page's own
// rows (segments and the entries outside any segment), the row that holds every segment and entry, each
// segment's entries, and every entry's place by identifier. Plain values, free of the store and of widgets,
// so a long course is prepared off the interface thread and its page opens at once.
struct PreparedContents
{
    CourseContents contents;
    QVector<CourseContents::Row> pageRows;
    QVector<int> kinds; // per page row: 0 a segment, 1 an entry
    QVector<int> segmentRow;
    QVector<int> entryRow;
    QVector<QVector<int>> segmentEntries;
    // The first entry of each identifier, as a lookup in the contents finds it.
    QHash<QByteArray, int> entryIndex;

    // Blocking: runs on any thread.
    static PreparedContents Read(const QJsonArray& document, const QJsonObject& userRecord,
                                 const QString& courseFolder);
    static PreparedContents Of(CourseContents contents);
};
