/*
 * Builds the plain-value model of a course from its contents array. Read has
 * CourseDocument::listing decide which objects are shown and how they are numbered, then walks
 * those rows once, turns each into a segment or an entry, and translates listing indexes into
 * indexes of the result's own vectors. Field values pass through the reading rules of
 * CourseDocument, so a missing or ill-typed one becomes a default instead of an error. The
 * CourseEntry methods then work from the filled fields alone, apart from the user record handed to
 * PassedIn.
 */
#include "library/CourseContents.h"

#include "library/CourseDocument.h"

#include <algorithm>

int CourseEntry::Variant(bool preferLow) const
{
    return CourseDocument::variant(preferLow, sizes[1]);
}

QString CourseEntry::FileName(int variant) const
{
    return CourseDocument::mediaFileName(id, variant);
}

namespace {

// Fills what can be read from the object itself. The number, segment and gate depend on the
// entries before it, so they keep their defaults here and Read sets them.
CourseEntry readEntry(const QJsonObject& object, CourseDocument::Role role, const QJsonObject& userRecord,
                      const QString& picturesFolder)
{
    using namespace CourseDocument;
    CourseEntry entry;
    entry.kind = kindCode(role);
    entry.id = readId(object.value(QLatin1String("_id")));
    // The bytes in id lose the letter case of the hex digits, so the written text is kept for
    // comparing with the user record.
    entry.idWritten = readString(object.value(QLatin1String("_id")));
    entry.type = readString(object.value(QLatin1String("type")));
    entry.title = readTitle(object.value(QLatin1String("name")));
    entry.desc = readString(object.value(QLatin1String("desc")));
    entry.duration = durationSeconds(object, role);
    switch (role) {
    case Role::Media: {
        entry.audio = entry.type == QLatin1String("aud");
        const QJsonArray size = object.value(QLatin1String("size")).toArray();
        const QJsonArray cdn = object.value(QLatin1String("cdn")).toArray();
        // A missing second element reads as 0, which Variant takes as no low-complexity file.
        for (int i = 0; i < 2; ++i) {
            // A negative size is no file: it would pick a variant and end a file before its header.
            entry.sizes[i] = std::max<qint64>(0, readInt64(size.at(i)));
            entry.masks[i] = readInt(cdn.at(i));
        }
        entry.picture = readString(object.value(QLatin1String("img")));
        entry.chapters = CourseDocument::chapters(object.value(QLatin1String("items")).toArray());
        entry.subtitles = CourseDocument::subtitles(object.value(QLatin1String("subs")).toArray());
        break;
    }
    case Role::Text:
        entry.html = pageHtml(readString(object.value(QLatin1String("text"))), picturesFolder);
        break;
    case Role::Exam: {
        const QJsonObject exam = object.value(QLatin1String("exam")).toObject();
        // PassedIn compares id and idWritten, so both must be filled before this call.
        entry.passed = entry.PassedIn(userRecord);
        entry.prerequisite = readFlag(exam.value(QLatin1String("preq")));
        entry.online = readFlag(exam.value(QLatin1String("online")));
        entry.mark = readInt(exam.value(QLatin1String("mark")));
        entry.wait = readInt(exam.value(QLatin1String("wait")));
        // Kept in minutes, while duration holds the same value in seconds: 90 here goes with 5400
        // there.
        entry.time = readInt(exam.value(QLatin1String("time")));
        entry.questions = object.value(QLatin1String("items")).toArray();
        break;
    }
    default:
        break;
    }
    return entry;
}

} // namespace

CourseContents CourseContents::Read(const QJsonArray& contents, const QJsonObject& userRecord,
                                    const QString& courseFolder)
{
    using CourseDocument::Role;
    const QString pictures = CourseDocument::picturesFolder(courseFolder);
    const QVector<CourseDocument::Listing> listing = CourseDocument::listing(contents);
    CourseContents result;
    // Where each listing row landed, so rows can name their segment and gating exam.
    QVector<int> placed(listing.size(), -1);
    for (int i = 0; i < listing.size(); ++i) {
        const CourseDocument::Listing& row = listing.at(i);
        // Hidden and unknown objects have no row, so the row index and the index in the contents
        // array can differ; source bridges them.
        const QJsonObject object = contents.at(row.source).toObject();
        if (row.role == Role::Segment) {
            placed[i] = result.segments.size();
            result.segments.append({CourseDocument::readTitle(object.value(QLatin1String("name"))),
                                    CourseDocument::readString(object.value(QLatin1String("desc")))});
            result.rows.append({true, placed[i]});
            continue;
        }
        // An entry without a kind code would be stored with kind -1, so such a row is passed over
        // and its place stays -1.
        if (CourseDocument::kindCode(row.role) < 0) continue;
        CourseEntry entry = readEntry(object, row.role, userRecord, pictures);
        entry.number = row.number;
        // Rows refer only to earlier rows, so their places are already known. For a segment, a
        // video, a prerequisite exam and a video, placed becomes 0, 0, 1, 2: the last video's
        // gate, listing row 2, turns into entry 1.
        entry.segment = row.segment >= 0 ? placed.at(row.segment) : -1;
        entry.gate = row.gate >= 0 ? placed.at(row.gate) : -1;
        placed[i] = result.entries.size();
        result.entries.append(entry);
        result.rows.append({false, placed[i]});
    }
    return result;
}

QString CourseEntry::NumberedTitle() const
{
    return QString::number(number) + QStringLiteral(". ") + title;
}

// An "_id" ending in "AB" is matched by a record ending in "AB" or "ab". The empty checks keep a
// malformed identifier from matching an empty string in the record.
bool CourseEntry::PassedIn(const QJsonObject& userRecord) const
{
    using CourseDocument::examPassed;
    const QJsonArray passedExams = userRecord.value(QLatin1String("exams")).toArray();
    return (!id.isEmpty() && examPassed(passedExams, QJsonValue(CourseDocument::idText(id)))) ||
           (!idWritten.isEmpty() && examPassed(passedExams, QJsonValue(idWritten)));
}

// The pointer leads into entries and holds only while that vector is neither changed nor
// destroyed. With duplicate identifiers the first entry wins.
const CourseEntry* CourseContents::Find(const QByteArray& id) const
{
    if (id.isEmpty()) return nullptr;
    for (const CourseEntry& entry : entries)
        if (entry.id == id) return &entry;
    return nullptr;
}
