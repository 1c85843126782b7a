#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class QUrl;

// How every reader takes values out of a course's documents (info object, contents array, user
// record). The documents come from outside: each rule here says what a missing or ill-typed value
// reads as, so no reader has to guess.
namespace CourseDocument {

// ---- Reading rules ----

// A column that does not parse, or parses to the other type, reads as an empty document.
QJsonObject parseObject(const QByteArray& text);
QJsonArray parseArray(const QByteArray& text);

// Only a JSON number with an integral value counts; booleans, strings, fractions and missing keys
// read as 0. Sizes and offsets go through the 64-bit form (a lesson file may pass 2 GiB).
qint64 readInt64(const QJsonValue& value);
// As readInt64, and 0 as well when the value does not fit an int.
int readInt(const QJsonValue& value);
// A flag is an integer that is not 0: `true` is not set.
bool readFlag(const QJsonValue& value);
QString readString(const QJsonValue& value);
// A name shown in a row beside numbers and times (an entry, a segment, a chapter), without explicit
// direction controls (embeddings, overrides, isolates): its own letters set its direction, and a control
// left open would reverse the number and the duration beside it.
QString readTitle(const QJsonValue& value);
// A course's name from its info document, read as every title is: it stands beside the course's other
// texts in the list, the page head, menus and dialogs.
QString courseName(const QJsonObject& info);

// ---- Identifiers ----

constexpr int idLength = 12;

// The 12 bytes of a 24-hex-digit "_id" (either case), or empty bytes for anything else: another
// length, a non-hex character, a value that is not a string.
QByteArray readId(const QJsonValue& value);
// 24 lower-case hex digits, or empty text when the bytes are not an identifier.
QString idText(const QByteArray& id);

// ---- Entries ----

enum class Role
{
    Hidden,  // "stat" 0, a media entry without hosts, or unreadable: not listed at all
    Unknown, // a type this player does not know: not shown, but it takes a display number
    Segment,
    Media,
    Text,
    Exam
};

// Role by "type" alone ("seg", "vid", "aud", "txt", "dls", "exm"; exact case).
Role roleOfType(const QString& type);
// The role an entry is listed with after the listing rules. An entry of a known kind whose "_id" is
// malformed is treated as Unknown: it keeps its number (so the numbers of the others stay those the
// publisher sees) but is not shown, since it could name no media file, exam row or upload record.
Role roleOf(const QJsonObject& entry);
// Kind code the window tells entries apart by: 0 media, 1 text, 2 exam; -1 for the other roles.
int kindCode(Role role);

// One listed row of the contents page, in document order.
struct Listing
{
    int source = 0; // index of the entry in the contents document
    Role role = Role::Hidden;
    int number = 0;   // display number; 0 for segments
    int segment = -1; // index in the listing of the segment the row belongs to; -1 at the top level
    int gate = -1;    // index in the listing of the exam that must be passed first; -1 when none
};

// Listing rules, display numbering, positional segments and the prerequisite chain in one walk.
// Only segments and entries that are shown appear; unknown types still use up a number, and the
// entries after a hidden segment stay in the segment listed before it.
QVector<Listing> listing(const QJsonArray& contents);

// Whether the user record's "exams" holds a string equal to the entry's "_id" as written.
bool examPassed(const QJsonArray& passedExams, const QJsonValue& entryId);

// Duration held by an entry of the role, in seconds: media "time" in ms (rounded down), text "time"
// in minutes, exam "exam"."time" in minutes. Clamped to 0 up to the int range.
int durationSeconds(const QJsonObject& entry, Role role);
// "5:30", "15:30", "1:05:00"; empty for 0 or less and for 24 hours or more.
QString durationText(qint64 seconds);

// Chapters of a media entry, in order: ("name", "time" in seconds).
QVector<QPair<QString, int>> chapters(const QJsonArray& items);
// A media entry's "subs": language code and file name (in the pictures folder) of each subtitle file; an
// entry with a malformed code, an unsafe or unreadable name, or a language listed before is left out.
QVector<QPair<QString, QString>> subtitles(const QJsonArray& subs);

// 1 (the low-complexity variant) when it is preferred and the entry has one, else 0.
int variant(bool preferLow, qint64 lowSize);
// "<24 lower-case hex digits>[L].orvo"; empty when the identifier is not 12 bytes.
QString mediaFileName(const QByteArray& id, int variant);

// ---- Pictures and markup ----

// The pictures folder of a course storage folder.
QString picturesFolder(const QString& courseFolder);
// Whether a picture lies inside a pictures folder: the clean absolute path of `path` when it lies below
// the folder (not the folder itself), else empty. A relative path is taken from the folder;
// an empty folder holds nothing. Only the names count: links are not followed.
QString pictureInFolder(const QString& picturesFolder, const QString& path);
// A text page's HTML with every "/img" (exact case) replaced by the pictures folder's path.
QString pageHtml(const QString& text, const QString& picturesFolder);
// The cleaned relative path a picture is stored under, or empty when the name could leave the
// pictures folder or is no file name: empty, absolute, a ".." component, a backslash, a colon, a
// control character, or naming a folder.
QString pictureName(const QString& name);
// Every picture a part of a contents document names, in fetch order: each object's "items" first
// (recursively), then "img", then every string of "imgs". Only names that pictureName accepts, as
// it cleans them, each once.
QStringList picturePaths(const QJsonArray& array);

// The words of an HTML fragment, its markup taken out.
QString plainText(const QString& html);
// Whether an HTML fragment shows any text once markup and all white space are taken out.
bool hasText(const QString& html);
// U+200E for a left-to-right interface, U+200F otherwise.
QChar directionMark(bool ltr);
// A description label's rich text.
QString descriptionHtml(const QString& desc, const QString& prefix);
// Links in documents come from the publisher: only web and mail addresses may be opened.
bool openableLink(const QUrl& url);

} // namespace CourseDocument
