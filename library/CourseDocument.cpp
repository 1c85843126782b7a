/*
 * Turns the loosely typed JSON of a course into checked values, and derives file names, picture
 * paths and display text from them. The small readers at the start give 0 or empty for values of
 * the wrong type; roleOf classifies an entry with their help, and listing applies roleOf to the
 * whole array while tracking number, segment and gate. Picture and subtitle names share one check,
 * pictureName, which rests on pictureInFolder. Nothing is remembered between calls except constant
 * patterns, so the functions can be called in any order.
 */
#include "library/CourseDocument.h"

#include "player/SubtitleRules.h"

#include <QDir>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocumentFragment>
#include <QTime>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace CourseDocument {

namespace {

constexpr int idDigits = 2 * idLength;
constexpr qint64 secondsPerDay = 24 * 60 * 60;

// Compares with ASCII only, since QChar's own digit test also accepts the digits of other scripts.
bool isHexDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Saturates where readInt would give 0, so an overlong duration stays long instead of vanishing.
int clampToInt(qint64 value)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

// Minutes to seconds, saturating on an absurd document value instead of overflowing.
int minutesToSeconds(qint64 minutes)
{
    // The limit is 35791394: times 60 that is 2147483640, which still fits, while one minute more
    // would overflow.
    constexpr qint64 limit = std::numeric_limits<int>::max() / 60;
    if (minutes > limit) return std::numeric_limits<int>::max();
    if (minutes < -limit) return std::numeric_limits<int>::min();
    return int(minutes * 60);
}

// Walks nested items depth first. The recursion shares both containers: paths keeps the order of
// first appearance, and seen drops a name repeated at any depth. An element that is not an object
// reads as an empty one and adds nothing.
void collectPictures(const QJsonArray& array, QStringList& paths, QSet<QString>& seen)
{
    const auto take = [&](const QJsonValue& value) {
        const QString name = pictureName(readString(value));
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            paths.append(name);
        }
    };
    for (const QJsonValue& element : array) {
        const QJsonObject object = element.toObject();
        const QJsonValue items = object.value(QLatin1String("items"));
        if (items.isArray()) collectPictures(items.toArray(), paths, seen);
        take(object.value(QLatin1String("img")));
        for (const QJsonValue& name : object.value(QLatin1String("imgs")).toArray())
            take(name);
        // Subtitle files live beside the pictures and come with them, so they play offline.
        for (const auto& subtitle : subtitles(object.value(QLatin1String("subs")).toArray()))
            take(subtitle.second);
    }
}

} // namespace

// The parse error is not passed on, so a caller cannot tell broken text from an empty object.
QJsonObject parseObject(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

QJsonArray parseArray(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).array();
}

qint64 readInt64(const QJsonValue& value)
{
    if (!value.isDouble()) return 0;
    // Integers the parser kept exactly are taken as they are; past 2^53 a double would round them.
    const QVariant exact = value.toVariant();
    if (exact.userType() == QMetaType::LongLong) return exact.toLongLong();
    const double number = value.toDouble();
    // Converting a non-finite or out-of-range double to an integer is undefined, so both are ruled
    // out before the cast. 3.0 passes as 3, 2.5 reads as 0.
    if (!std::isfinite(number) || std::trunc(number) != number) return 0;
    // 2^63 is the first double outside the range.
    constexpr double limit = 9223372036854775808.0;
    // The lower bound is inclusive because -2^63 is itself a valid qint64.
    if (number >= limit || number < -limit) return 0;
    return qint64(number);
}

// A value too large is dropped, not clamped: 3000000000 reads as 0.
int readInt(const QJsonValue& value)
{
    const qint64 number = readInt64(value);
    if (number > std::numeric_limits<int>::max() || number < std::numeric_limits<int>::min()) return 0;
    return int(number);
}

bool readFlag(const QJsonValue& value)
{
    return readInt64(value) != 0;
}

QString readString(const QJsonValue& value)
{
    return value.toString();
}

QString readTitle(const QJsonValue& value)
{
    // The two ranges cover embeddings and overrides with their terminator, and isolates with
    // theirs. The plain marks U+200E and U+200F are left in the text.
    static const QRegularExpression controls(QStringLiteral("[\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    QString text = readString(value);
    text.remove(controls);
    return text;
}

QString courseName(const QJsonObject& info)
{
    return readTitle(info.value(QLatin1String("name")));
}

// Every character is checked first because QByteArray::fromHex skips invalid ones, and a bad digit
// would then yield a shorter identifier instead of none.
QByteArray readId(const QJsonValue& value)
{
    if (!value.isString()) return {};
    const QString text = value.toString();
    if (text.size() != idDigits) return {};
    for (QChar c : text)
        if (!isHexDigit(c)) return {};
    return QByteArray::fromHex(text.toLatin1());
}

// Reverses readId, except that the case is always lower, so both spellings of an "_id" lead to the
// same file name.
QString idText(const QByteArray& id)
{
    if (id.size() != idLength) return {};
    return QString::fromLatin1(id.toHex());
}

Role roleOfType(const QString& type)
{
    if (type == QLatin1String("seg")) return Role::Segment;
    if (type == QLatin1String("vid") || type == QLatin1String("aud")) return Role::Media;
    if (type == QLatin1String("txt") || type == QLatin1String("dls")) return Role::Text;
    if (type == QLatin1String("exm")) return Role::Exam;
    return Role::Unknown;
}

// The order of the tests matters. A missing "stat" reads as 0 and hides the entry whatever its
// type. Media without hosts is hidden before its identifier is looked at, so it takes no number,
// while a malformed identifier alone makes the entry Unknown and uses one up. Segments have no
// kind code, so their "_id" is not checked.
Role roleOf(const QJsonObject& entry)
{
    if (readInt64(entry.value(QLatin1String("stat"))) == 0) return Role::Hidden;
    const Role role = roleOfType(readString(entry.value(QLatin1String("type"))));
    if (role == Role::Media && entry.value(QLatin1String("cdn")).toArray().isEmpty()) return Role::Hidden;
    if (kindCode(role) >= 0 && readId(entry.value(QLatin1String("_id"))).isEmpty()) return Role::Unknown;
    return role;
}

// These numbers must stay equal to CourseEntry::Kind, since they are stored directly in an entry's
// kind.
int kindCode(Role role)
{
    switch (role) {
    case Role::Media:
        return 0;
    case Role::Text:
        return 1;
    case Role::Exam:
        return 2;
    default:
        return -1;
    }
}

// For a video, a hidden text, an unknown type, a segment, a prerequisite exam and a video, the
// rows are: video 1, segment 0, exam 3, video 4. The last one has segment 1 and gate 2, both
// indexes into the rows.
QVector<Listing> listing(const QJsonArray& contents)
{
    QVector<Listing> rows;
    int number = 0;
    int segment = -1;
    int gate = -1;
    for (int i = 0; i < contents.size(); ++i) {
        const QJsonObject entry = contents.at(i).toObject();
        const Role role = roleOf(entry);
        if (role == Role::Hidden) continue;
        if (role == Role::Segment) {
            rows.append({i, role, 0, -1, -1});
            segment = rows.size() - 1;
            continue;
        }
        ++number;
        if (role == Role::Unknown) continue;
        rows.append({i, role, number, segment, gate});
        // The gate moves only after the exam's own row is added, so an exam never gates itself. A
        // second prerequisite exam still carries the first as its gate, and entries after it name
        // only the second, which forms a chain.
        if (role == Role::Exam &&
            readFlag(entry.value(QLatin1String("exam")).toObject().value(QLatin1String("preq"))))
            gate = rows.size() - 1;
    }
    return rows;
}

// Without the string test, a numeric "_id" could match an equal number in the list.
bool examPassed(const QJsonArray& passedExams, const QJsonValue& entryId)
{
    return entryId.isString() && passedExams.contains(entryId);
}

int durationSeconds(const QJsonObject& entry, Role role)
{
    // A negative length in a document would run the seek bar's range and the time display backwards.
    switch (role) {
    case Role::Media:
        // The division comes before the clamp, so 330500 ms gives 330 s and only lengths beyond
        // the int range in seconds are cut.
        return std::max(0, clampToInt(readInt64(entry.value(QLatin1String("time"))) / 1000));
    case Role::Text:
        return std::max(0, minutesToSeconds(readInt64(entry.value(QLatin1String("time")))));
    case Role::Exam:
        return std::max(0, minutesToSeconds(readInt64(
                               entry.value(QLatin1String("exam")).toObject().value(QLatin1String("time")))));
    default:
        return 0;
    }
}

// QTime wraps at midnight, hence the upper bound. 330 s formats as "0:05:30" and loses "0:0" to
// give "5:30"; 930 s loses only "0:" to give "15:30"; 5 s becomes "0:05". From one hour on the
// pattern no longer matches.
QString durationText(qint64 seconds)
{
    if (seconds <= 0 || seconds >= secondsPerDay) return {};
    static const QRegularExpression leadingZero(QStringLiteral("^0:0?"));
    return QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("h:mm:ss")).remove(leadingZero);
}

// Each item yields a chapter, even an ill-typed one, which gets an empty title and start 0. The
// document's order is kept, not sorted by time.
QVector<QPair<QString, int>> chapters(const QJsonArray& items)
{
    QVector<QPair<QString, int>> list;
    list.reserve(items.size());
    for (const QJsonValue& item : items) {
        const QJsonObject chapter = item.toObject();
        // A chapter cannot start before its lesson; the bar would mark it outside itself.
        list.append({readTitle(chapter.value(QLatin1String("name"))),
                     std::max(0, readInt(chapter.value(QLatin1String("time"))))});
    }
    return list;
}

QVector<QPair<QString, QString>> subtitles(const QJsonArray& subs)
{
    QVector<QPair<QString, QString>> list;
    for (const QJsonValue& item : subs) {
        const QJsonObject subtitle = item.toObject();
        const QString lang = readString(subtitle.value(QLatin1String("lang")));
        const QString name = pictureName(readString(subtitle.value(QLatin1String("name"))));
        // Looks only at entries already accepted, so a language whose first file name was refused
        // can still be supplied by a later entry.
        const bool known = std::any_of(list.cbegin(), list.cend(),
                                       [&lang](const auto& listed) { return listed.first == lang; });
        if (!SubtitleRules::IsLanguageCode(lang) || name.isEmpty() || known) continue;
        list.append({lang, name});
    }
    return list;
}

int variant(bool preferLow, qint64 lowSize)
{
    return preferLow && lowSize != 0 ? 1 : 0;
}

QString mediaFileName(const QByteArray& id, int variant)
{
    const QString hex = idText(id);
    if (hex.isEmpty()) return {};
    return hex + (variant == 1 ? QStringLiteral("L.orvo") : QStringLiteral(".orvo"));
}

QString picturesFolder(const QString& courseFolder)
{
    return QDir(courseFolder).filePath(QStringLiteral("data"));
}

QString pictureInFolder(const QString& picturesFolder, const QString& path)
{
    // An empty folder would stand for wherever the program runs.
    if (picturesFolder.isEmpty()) return {};
    const QDir folder(picturesFolder);
    // The closing slash makes the prefix test stop at a folder boundary: without it
    // "/c/data2/a.png" would count as inside "/c/data". It also keeps the folder itself from
    // matching.
    const QString inside = QDir::cleanPath(folder.absolutePath()) + QLatin1Char('/');
    // An absolute path is kept as it is, a relative one is joined to the folder. Cleaning resolves
    // ".." before the comparison, so "a/../../x" under "/c/data" becomes "/c/x" and fails.
    const QString clean = QDir::cleanPath(folder.absoluteFilePath(path));
    return clean.startsWith(inside) ? clean : QString();
}

QString pageHtml(const QString& text, const QString& picturesFolder)
{
    // Replaces in a copy, as a plain text search: with the folder "/c/data", "/img/a.png" becomes
    // "/c/data/a.png".
    return QString(text).replace(QLatin1String("/img"), picturesFolder, Qt::CaseSensitive);
}

QString pictureName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('/'))) return {};
    for (QChar c : name) {
        const ushort u = c.unicode();
        // A colon makes a drive or stream name on Windows, a backslash another separator there.
        if (u == '\\' || u == ':' || u < 0x20 || u == 0x7f) return {};
    }
    // Only a whole component counts, so "a..b.png" is accepted, while "a/../b.png" is refused even
    // though it would end up inside.
    if (name.split(QLatin1Char('/')).contains(QLatin1String(".."))) return {};
    // Whether a name stays inside does not depend on where the folder lies.
    const QString anywhere = QStringLiteral("/data");
    // "a//b.png" becomes "/data/a/b.png", and cutting the folder and its slash leaves "a/b.png". A
    // name such as "." collapses to the folder itself and comes back empty.
    const QString path = pictureInFolder(anywhere, name);
    return path.isEmpty() ? QString() : path.mid(anywhere.size() + 1);
}

QStringList picturePaths(const QJsonArray& array)
{
    QStringList paths;
    QSet<QString> seen;
    collectPictures(array, paths, seen);
    return paths;
}

QString plainText(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

bool hasText(const QString& html)
{
    // Spares blank input the HTML parse. Markup without words, such as "<p> </p>", gets past this
    // and is caught by the test below.
    if (html.trimmed().isEmpty()) return false;
    static const QRegularExpression space(QStringLiteral("\\s"));
    return !plainText(html).remove(space).isEmpty();
}

QChar directionMark(bool ltr)
{
    return ltr ? QChar(0x200E) : QChar(0x200F);
}

// Both arguments are inserted as markup, so tags in them take effect. The prefix goes inside the
// div and shares its line height.
QString descriptionHtml(const QString& desc, const QString& prefix)
{
    return QStringLiteral("<style>a {color: #FF0}</style><div style='line-height: 1.1;'>") + prefix + desc +
           QStringLiteral("</div>");
}

bool openableLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // A relative link has an empty scheme and is refused, as is any scheme not listed here, such
    // as "file".
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}

} // namespace CourseDocument
