/*
 * Checks how course documents, written as JSON, are read: numbers, flags, identifiers, listings,
 * durations, chapters, pictures, subtitles, links and names. Most tests are pairs, a table of
 * literal inputs with their expected results and a body that runs one row of it. JSON literals go
 * through the real parser in parsed() or array() before they reach the CourseDocument functions,
 * while the later tests feed whole documents to CourseContents::Read or CoursePackage::Read.
 * Refusal is mostly expected as a plain value (0, false, an empty string or an empty list), so the
 * tables fix that value as well as the accepted ones. The tests keep no state between them and
 * need no files on disk.
 */
#include "library/CourseContents.h"
#include "library/CourseDocument.h"
#include "library/CoursePackage.h"

#include <QDir>
#include <QJsonDocument>
#include <QUrl>
#include <QtTest>

#include <limits>

using namespace CourseDocument;

namespace {

// The value of "v" in a document written as text, so every case goes through the real parser.
QJsonValue parsed(const QString& literal)
{
    // A null string, as opposed to an empty one, stands for a missing key and gives an Undefined
    // value. A literal that isn't valid JSON ends the same way, because the failed parse leaves an
    // empty object, so a typo in a row can pass for the missing case.
    if (literal.isNull()) return QJsonObject().value(QLatin1String("v"));
    return QJsonDocument::fromJson(QStringLiteral("{\"v\": %1}").arg(literal).toUtf8()).object().value("v");
}

// For fixtures that are expected to be well-formed. A text that parses to an object instead of an
// array still comes back as an empty array.
QJsonArray array(const char* json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    // Aborts the whole run, since a broken fixture would otherwise read as an empty array and let
    // tests that expect nothing pass.
    if (error.error != QJsonParseError::NoError) qFatal("bad fixture: %s", json);
    return document.array();
}

// One listed row as "S" for a segment, "<number><M|T|E>" for an entry, then "/s<i>" for the segment and
// "/g<i>" for the gating exam (indices into the listing).
QString describe(const QVector<Listing>& rows)
{
    QStringList out;
    for (const Listing& row : rows) {
        // A segment shows no number, and its own segment and gate fields are left out of the text,
        // so a listing test can't notice a change in them.
        if (row.role == Role::Segment) {
            out << QStringLiteral("S");
            continue;
        }
        QString text = QString::number(row.number);
        // Whatever is neither media nor text prints as E, so a row of an unexpected role would
        // look like an exam here.
        text += row.role == Role::Media ? "M" : row.role == Role::Text ? "T" : "E";
        // Index 0 is a valid row, hence the test for >= 0 and not for non-zero; a negative index
        // means none. Media number 5 with no segment and gate 3 prints as "5M/g3".
        if (row.segment >= 0) text += "/s" + QString::number(row.segment);
        if (row.gate >= 0) text += "/g" + QString::number(row.gate);
        out << text;
    }
    return out.join(' ');
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// isn't a test: it fills the table for the slot with the same name, which then runs once per row.
// A new test has to be declared here, and its table slot must match its name exactly, or the body
// runs without data.
class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    void integersAreIntegralNumbersOnly_data();
    void integersAreIntegralNumbersOnly();
    void flagsAreNonZeroIntegers_data();
    void flagsAreNonZeroIntegers();
    void unreadableColumnsReadAsEmptyDocuments();
    void identifiersAreTwentyFourHexDigits_data();
    void identifiersAreTwentyFourHexDigits();
    void fileNamesAreOnlyEverHexDigits();
    void listing_data();
    void listing();
    void listedRowsPointAtTheirEntries();
    void passedExamsCompareTheStringAsWritten_data();
    void passedExamsCompareTheStringAsWritten();
    void entryPassedInTheUserRecord_data();
    void entryPassedInTheUserRecord();
    void durationsByKind_data();
    void durationsByKind();
    void durationText_data();
    void durationText();
    void chaptersReadEveryItem();
    void negativeSizesAreNoFile();
    void variantChoice_data();
    void variantChoice();
    void imgStandsForThePicturesFolder();
    void pictureNamesStayInsideTheFolder_data();
    void pictureNamesStayInsideTheFolder();
    void onlyPathsBelowTheFolderAreInside_data();
    void onlyPathsBelowTheFolderAreInside();
    void picturesAreCollectedRecursively();
    void subtitlesOfAnEntry_data();
    void subtitlesOfAnEntry();
    void descriptionsWithoutVisibleTextAreEmpty_data();
    void descriptionsWithoutVisibleTextAreEmpty();
    void onlyWebAndMailLinksOpen_data();
    void onlyWebAndMailLinksOpen();
    void hostileContentsKeepTheReadersPromises_data();
    void hostileContentsKeepTheReadersPromises();
    void hostileCourseNamesKeepTheReadersPromises_data();
    void hostileCourseNamesKeepTheReadersPromises();
    void aHundredThousandEntriesAreAllListed();
};

// The same literal is expected through two readers, "wide" for 64 bits and "narrow" for int. They
// differ in the rows whose value fits the first but not the second.
void TestDocument::integersAreIntegralNumbersOnly_data()
{
    QTest::addColumn<QString>("literal"); // null: the key is missing
    QTest::addColumn<qint64>("wide");
    QTest::addColumn<int>("narrow");

    QTest::newRow("integer") << "5" << qint64(5) << 5;
    QTest::newRow("negative") << "-3" << qint64(-3) << -3;
    // Being an integer is a matter of value and not of spelling, so a decimal point or an exponent
    // is accepted as long as no fraction is left.
    QTest::newRow("float without fraction") << "2.0" << qint64(2) << 2;
    QTest::newRow("exponent without fraction") << "3e2" << qint64(300) << 300;
    // A fraction makes the whole number unreadable: the result is 0, not the 1 that truncation
    // would give or the 2 of rounding.
    QTest::newRow("fraction") << "1.5" << qint64(0) << 0;
    QTest::newRow("small fraction") << "0.0001" << qint64(0) << 0;
    QTest::newRow("true") << "true" << qint64(0) << 0;
    QTest::newRow("false") << "false" << qint64(0) << 0;
    QTest::newRow("string") << "\"5\"" << qint64(0) << 0;
    QTest::newRow("null") << "null" << qint64(0) << 0;
    QTest::newRow("array") << "[5]" << qint64(0) << 0;
    QTest::newRow("object") << "{\"v\": 5}" << qint64(0) << 0;
    QTest::newRow("missing") << QString() << qint64(0) << 0;
    // A lesson file can pass 2 GiB: sizes keep their value, an int reader refuses rather than wraps.
    QTest::newRow("3 GiB") << "3221225472" << qint64(3221225472) << 0;
    QTest::newRow("3 GiB as float") << "3221225472.0" << qint64(3221225472) << 0;
    // The two ends of the int range still read in full. Past them the narrow reader gives 0, as
    // the 3 GiB rows show.
    QTest::newRow("int max") << "2147483647" << qint64(2147483647) << 2147483647;
    QTest::newRow("int min") << "-2147483648" << qint64(-2147483648LL) << int(-2147483648LL);
    // This is 2^53 + 1, which a double can't hold: it would come back as 9007199254740992. The row
    // passes only while the number stays an integer all the way from the parser to the reader.
    QTest::newRow("past 2^53") << "9007199254740993" << qint64(9007199254740993LL) << 0;
    // Integral but far outside 64 bits. The range has to be checked before converting, because
    // casting such a double to an integer is undefined behaviour in C++.
    QTest::newRow("beyond 64 bits") << "1e300" << qint64(0) << 0;
}

void TestDocument::integersAreIntegralNumbersOnly()
{
    QFETCH(QString, literal);
    QFETCH(qint64, wide);
    QFETCH(int, narrow);
    const QJsonValue value = parsed(literal);
    QCOMPARE(readInt64(value), wide);
    QCOMPARE(readInt(value), narrow);
}

// Flags follow the integer rules above: what reads as 0 there is unset here, so a JSON true
// doesn't set a flag while 1.0 and -1 do.
void TestDocument::flagsAreNonZeroIntegers_data()
{
    QTest::addColumn<QString>("literal");
    QTest::addColumn<bool>("set");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("2") << "2" << true;
    QTest::newRow("-1") << "-1" << true;
    QTest::newRow("1.0") << "1.0" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("true") << "true" << false;
    QTest::newRow("\"1\"") << "\"1\"" << false;
    QTest::newRow("0.5") << "0.5" << false;
    QTest::newRow("missing") << QString() << false;
}

void TestDocument::flagsAreNonZeroIntegers()
{
    QFETCH(QString, literal);
    QFETCH(bool, set);
    QCOMPARE(readFlag(parsed(literal)), set);
}

// A text that is cut off, one with the wrong top-level kind and an empty one all give an empty
// result, so a caller can't tell them from a document that really is empty.
void TestDocument::unreadableColumnsReadAsEmptyDocuments()
{
    QVERIFY(parseObject("{\"name\": ").isEmpty());
    QVERIFY(parseObject("[1, 2]").isEmpty());
    QVERIFY(parseObject(QByteArray()).isEmpty());
    QCOMPARE(parseObject("{\"name\": \"A\"}").value("name").toString(), QStringLiteral("A"));
    QVERIFY(parseArray("[1, ").isEmpty());
    QVERIFY(parseArray("{\"a\": 1}").isEmpty());
    // Empty objects still count as elements; the reader doesn't filter what the array holds.
    QCOMPARE(parseArray("[{}, {}]").size(), 2);
    // A number isn't turned into text, and markup inside a string comes through unchanged.
    QCOMPARE(readString(parsed("5")), QString());
    QCOMPARE(readString(parsed("\"<b>x</b>\"")), QStringLiteral("<b>x</b>"));
}

void TestDocument::identifiersAreTwentyFourHexDigits_data()
{
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("text"); // lower-case form, empty when refused

    QTest::newRow("lower") << "\"5f0c1a2b3c4d5e6f70819203\""
                           << "5f0c1a2b3c4d5e6f70819203";
    QTest::newRow("upper") << "\"5F0C1A2B3C4D5E6F70819203\""
                           << "5f0c1a2b3c4d5e6f70819203";
    QTest::newRow("23 digits") << "\"5f0c1a2b3c4d5e6f7081920\""
                               << "";
    QTest::newRow("25 digits") << "\"5f0c1a2b3c4d5e6f708192031\""
                               << "";
    // The length is right and one character is wrong. QByteArray::fromHex skips characters that
    // aren't hex digits and would still make 12 bytes of the other 23, so the characters need a
    // check of their own.
    QTest::newRow("non-hex letter") << "\"5f0c1a2b3c4d5e6f7081920g\""
                                    << "";
    QTest::newRow("space inside") << "\"5f0c1a2b3c4d 5e6f7081920\""
                                  << "";
    QTest::newRow("path characters") << "\"../../../../../etc/pass\""
                                     << "";
    // Also 24 characters long, so it is the x that refuses it; number parsers that accept a 0x
    // prefix would let it through.
    QTest::newRow("0x prefix") << "\"0x0c1a2b3c4d5e6f70819203\""
                               << "";
    // These are 24 characters that Unicode classes as digits. QChar::isDigit accepts them, so the
    // check has to be against the ASCII hex digits.
    QTest::newRow("arabic digits")
        << "\"\\u0660\\u0661\\u0662\\u0663\\u0664\\u0665\\u0666\\u0667\\u0668\\u0669"
           "\\u0660\\u0661\\u0662\\u0663\\u0664\\u0665\\u0666\\u0667\\u0668\\u0669"
           "\\u0660\\u0661\\u0662\\u0663\""
        << "";
    QTest::newRow("empty") << "\"\""
                           << "";
    // It has 24 digits but is a JSON number, and identifiers are read from strings alone.
    QTest::newRow("number") << "123456789012345678901234"
                            << "";
    // An identifier wrapped in an object isn't unwrapped.
    QTest::newRow("object") << "{\"$oid\": \"5f0c1a2b3c4d5e6f70819203\"}"
                            << "";
    QTest::newRow("missing") << QString() << "";
}

void TestDocument::identifiersAreTwentyFourHexDigits()
{
    QFETCH(QString, literal);
    QFETCH(QString, text);
    const QByteArray id = readId(parsed(literal));
    // Two hex digits make one byte, so an accepted identifier has 12 bytes and a refused one has
    // none. The text form of the bytes is lower case, whatever case the document used.
    QCOMPARE(id.size(), text.isEmpty() ? 0 : 12);
    QCOMPARE(idText(id), text);
}

void TestDocument::fileNamesAreOnlyEverHexDigits()
{
    const QByteArray id = QByteArray::fromHex("5f0c1a2b3c4d5e6f70819203");
    QCOMPARE(mediaFileName(id, 0), QStringLiteral("5f0c1a2b3c4d5e6f70819203.orvo"));
    // The second argument is the variant index that variant() returns: 1, the low one, adds an L
    // before the extension.
    QCOMPARE(mediaFileName(id, 1), QStringLiteral("5f0c1a2b3c4d5e6f70819203L.orvo"));
    QCOMPARE(mediaFileName(QByteArray(), 0), QString());
    // Lengths of 0, 11 and 13 bytes all give an empty name, so a caller has to treat an empty name
    // as no file and not append it to a folder.
    QCOMPARE(mediaFileName(id.left(11), 0), QString());
    QCOMPARE(mediaFileName(id + 'x', 1), QString());
    QCOMPARE(idText(id.left(11)), QString());
}

// Expected rows use the notation of describe(). An entry's number counts lessons from 1, while the
// indices after /s and /g count listed rows from 0 with segments included, so the two drift apart.
void TestDocument::listing_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("rows");

    // Identifiers only matter for being well-formed here.
#define ID "\"_id\": \"00000000000000000000000a\""
// The macros expand to adjacent string literals that the compiler joins, so "[" VID "," SEG "]"
// becomes one JSON text. Media needs a non-empty "cdn" array to be listed at all, which the text
// and exam macros can do without.
#define VID "{" ID ", \"type\": \"vid\", \"stat\": 1, \"cdn\": [1]}"
#define TXT "{" ID ", \"type\": \"txt\", \"stat\": 1}"
#define EXM "{" ID ", \"type\": \"exm\", \"stat\": 1, \"exam\": {}}"
// Differs from EXM by a non-zero "preq", which makes the exam the gate for the rows after it.
#define PRQ "{" ID ", \"type\": \"exm\", \"stat\": 1, \"exam\": {\"preq\": 1}}"
#define SEG "{\"type\": \"seg\", \"stat\": 1}"
    QTest::newRow("empty") << QByteArray("[]") << "";
    // The segment is the third row, index 2, so the lessons after it carry /s2. The two before it
    // have no segment, and the numbering runs on to 3 and 4.
    QTest::newRow("lessons before the first segment stand at the top")
        << QByteArray("[" VID "," VID "," SEG "," VID "," TXT "]") << "1M 2M S 3M/s2 4T/s2";
    QTest::newRow("numbers run across segments")
        << QByteArray("[" SEG "," VID "," SEG "," EXM "," TXT "]") << "S 1M/s0 S 2E/s2 3T/s2";
    // A missing stat reads as 0 and hides the entry. Hidden entries take no number, so the third
    // element becomes 2.
    QTest::newRow("an entry without stat is not listed")
        << QByteArray("[" VID ", {" ID ", \"type\": \"vid\", \"cdn\": [1]}," VID "]") << "1M 2M";
    QTest::newRow("stat true reads as 0")
        << QByteArray("[{" ID ", \"type\": \"txt\", \"stat\": true}," TXT "]") << "1T";
    QTest::newRow("stat as a string reads as 0")
        << QByteArray("[{" ID ", \"type\": \"txt\", \"stat\": \"1\"}," TXT "]") << "1T";
    QTest::newRow("stat 1.0 lists") << QByteArray("[{" ID ", \"type\": \"txt\", \"stat\": 1.0}]") << "1T";
    // The hidden segment produces no row, so the lesson after it stays under row 0. The next
    // segment is element 4 of the document but row 3 of the listing, hence /s3.
    QTest::newRow("a hidden segment's entries fall into the previous segment")
        << QByteArray("[" SEG "," VID ", {\"type\": \"seg\", \"stat\": 0}," VID "," SEG "," VID "]")
        << "S 1M/s0 2M/s0 S 3M/s3";
    QTest::newRow("a hidden first segment leaves its entries at the top")
        << QByteArray("[{\"type\": \"seg\", \"stat\": 0}," VID "," SEG "," VID "]") << "1M S 2M/s1";
    // The unknown entry uses up number 2 without getting a row, which leaves a gap between 1 and
    // 3.
    QTest::newRow("an unknown type takes a number")
        << QByteArray("[" VID ", {" ID ", \"type\": \"quiz\", \"stat\": 1}," VID "]") << "1M 3M";
    // "VID" in capitals counts as an unknown type: it isn't shown, yet it takes number 1.
    QTest::newRow("types are case-sensitive")
        << QByteArray("[{" ID ", \"type\": \"VID\", \"stat\": 1, \"cdn\": [1]}," VID "]") << "2M";
    QTest::newRow("a hidden unknown type takes no number")
        << QByteArray("[{\"type\": \"quiz\", \"stat\": 0}," VID "]") << "1M";
    // An empty array, a missing key and a value that isn't an array all mean no hosts. Unlike an
    // unknown type, such media doesn't use up a number.
    QTest::newRow("media without hosts is not listed and takes no number")
        << QByteArray("[{" ID ", \"type\": \"vid\", \"stat\": 1, \"cdn\": []},"
                      "{" ID ", \"type\": \"aud\", \"stat\": 1},"
                      "{" ID ", \"type\": \"aud\", \"stat\": 1, \"cdn\": 3}," VID "]")
        << "1M";
    // What counts is that the array has an element, not what the element holds.
    QTest::newRow("a zero host mask still lists")
        << QByteArray("[{" ID ", \"type\": \"aud\", \"stat\": 1, \"cdn\": [0]}]") << "1M";
    QTest::newRow("text and exam entries need no hosts")
        << QByteArray("[{" ID ", \"type\": \"dls\", \"stat\": 1}, " EXM "]") << "1T 2E";
    // Three visible entries with a bad or missing identifier use up numbers 1 to 3, so the lesson
    // after them is 4 although it is the first row.
    QTest::newRow("a malformed identifier keeps the number but is not shown")
        << QByteArray("[{\"_id\": \"xyz\", \"type\": \"vid\", \"stat\": 1, \"cdn\": [1]},"
                      "{\"_id\": 12, \"type\": \"txt\", \"stat\": 1},"
                      "{\"type\": \"exm\", \"stat\": 1}," VID "]")
        << "4M";
    QTest::newRow("segments need no identifier") << QByteArray("[{\"type\": \"seg\", \"stat\": 2}]") << "S";
    // Elements of other JSON kinds are skipped without taking a number.
    QTest::newRow("elements that are not objects are not listed")
        << QByteArray("[1, \"vid\", null, [], " VID "]") << "1M";
    // Number 4 is row 3, so the rows after it carry /g3, the second gating exam included. That
    // exam is number 8 and also row 8, since the segment row makes up for numbers starting at 1;
    // from there on the gate is /g8. A gating exam thus never names itself as its gate.
    QTest::newRow("exam at 4 gates 5 on; exam at 8 is gated by 4 and gates 9 on")
        << QByteArray("[" VID "," VID "," TXT "," PRQ "," VID "," SEG "," TXT "," EXM "," PRQ "," VID "," EXM
                      "]")
        << "1M 2M 3T 4E 5M/g3 S 6T/s5/g3 7E/s5/g3 8E/s5/g3 9M/s5/g8 10E/s5/g8";
    // "preq" is read as a flag, so a JSON true counts as unset.
    QTest::newRow("preq true does not gate")
        << QByteArray("[{" ID ", \"type\": \"exm\", \"stat\": 1, \"exam\": {\"preq\": true}}," VID "]")
        << "1E 2M";
    QTest::newRow("a hidden prerequisite exam gates nothing")
        << QByteArray("[{" ID ", \"type\": \"exm\", \"stat\": 0, \"exam\": {\"preq\": 1}}," VID "]") << "1M";
    // The gate is the nearest earlier exam with "preq" set, so the plain exam in between is gated
    // itself and leaves /g0 in place for the lesson.
    QTest::newRow("an exam without preq does not replace the gate")
        << QByteArray("[" PRQ "," EXM "," VID "]") << "1E 2E/g0 3M/g0";
#undef ID
#undef VID
#undef TXT
#undef EXM
#undef PRQ
#undef SEG
}

void TestDocument::listing()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, rows);
    // The namespace is spelled out because inside this class the plain name would find the test
    // slot instead of the function.
    QCOMPARE(describe(CourseDocument::listing(parseArray(contents))), rows);
}

// Each row remembers where its entry stands in the contents document, which differs from its row
// index as soon as an element isn't listed.
void TestDocument::listedRowsPointAtTheirEntries()
{
    const QJsonArray contents = array(R"([
        {"type": "seg", "stat": 1, "name": "A"},
        {"type": "note", "stat": 1},
        {"_id": "00000000000000000000000b", "type": "aud", "stat": 1, "cdn": [1], "name": "B"}
    ])");
    const QVector<Listing> rows = CourseDocument::listing(contents);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).source, 0);
    // The "note" entry has no row, so row 1 points at element 2. It did use up number 1, which
    // makes the audio lesson number 2.
    QCOMPARE(rows.at(1).source, 2);
    QCOMPARE(rows.at(1).number, 2);
    QCOMPARE(kindCode(rows.at(1).role), 0);
    QCOMPARE(kindCode(Role::Text), 1);
    QCOMPARE(kindCode(Role::Exam), 2);
    // Segments and unknown types have no kind code; -1 keeps them apart from media, which has code
    // 0.
    QCOMPARE(kindCode(Role::Segment), -1);
    QCOMPARE(kindCode(Role::Unknown), -1);
}

// examPassed compares the strings character by character. An identifier that differs from the
// record in case alone doesn't match, although readId would give the same bytes for both.
void TestDocument::passedExamsCompareTheStringAsWritten_data()
{
    QTest::addColumn<QString>("exams");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("passed");
    QTest::newRow("listed") << R"(["aa0000000000000000000001", "ab0000000000000000000002"])"
                            << R"("ab0000000000000000000002")" << true;
    QTest::newRow("not listed") << R"(["aa0000000000000000000001"])"
                                << R"("ab0000000000000000000002")" << false;
    QTest::newRow("upper case in the record") << R"(["AB0000000000000000000002"])"
                                              << R"("ab0000000000000000000002")" << false;
    QTest::newRow("upper case in both") << R"(["AB0000000000000000000002"])"
                                        << R"("AB0000000000000000000002")" << true;
    QTest::newRow("empty record") << "[]"
                                  << R"("ab0000000000000000000002")" << false;
    // The numbers are equal, but an identifier that isn't a string never counts as passed.
    QTest::newRow("identifier not a string") << "[1]"
                                             << "1" << false;
}

void TestDocument::passedExamsCompareTheStringAsWritten()
{
    QFETCH(QString, exams);
    QFETCH(QString, id);
    QFETCH(bool, passed);
    QCOMPARE(examPassed(parsed(exams).toArray(), parsed(id)), passed);
}

// PassedIn is wider than examPassed: the record may hold the identifier as the contents document
// writes it or in lower case. Without the second form, an exam with an upper-case identifier would
// not count once it is recorded in lower case.
void TestDocument::entryPassedInTheUserRecord_data()
{
    QTest::addColumn<QString>("id"); // "_id" as the contents document writes it
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("passed");
    QTest::newRow("as written") << "AB0000000000000000000002"
                                << R"({"exams": ["AB0000000000000000000002"]})" << true;
    QTest::newRow("as the player writes it") << "AB0000000000000000000002"
                                             << R"({"exams": ["ab0000000000000000000002"]})" << true;
    QTest::newRow("another exam") << "AB0000000000000000000002"
                                  << R"({"exams": ["aa0000000000000000000001"]})" << false;
    // "exams" must be an array; a bare string holding the right identifier isn't searched.
    QTest::newRow("no list") << "ab0000000000000000000002"
                             << R"({"exams": "ab0000000000000000000002"})" << false;
    QTest::newRow("no record") << "ab0000000000000000000002"
                               << "{}" << false;
}

void TestDocument::entryPassedInTheUserRecord()
{
    QFETCH(QString, id);
    QFETCH(QString, record);
    QFETCH(bool, passed);
    const QJsonArray contents{QJsonObject{{"_id", id}, {"type", "exm"}, {"stat", 1}, {"name", "Quiz"}}};
    const CourseContents read = CourseContents::Read(contents, {}, QStringLiteral("/tmp/course"));
    QCOMPARE(read.entries.size(), 1);
    // With an empty record the entry starts as not passed, so the comparison below depends on the
    // record handed to PassedIn and not on what was stored when reading.
    QVERIFY(!read.entries.at(0).passed);
    const QJsonObject userRecord = parsed(record).toObject();
    QCOMPARE(read.entries.at(0).PassedIn(userRecord), passed);
    // Read with that record, the entry counts as passed by the same rule.
    QCOMPARE(CourseContents::Read(contents, userRecord, QStringLiteral("/tmp/course")).entries.at(0).passed,
             passed);
}

// The unit depends on the kind of entry: media times are milliseconds, text and exam times are
// minutes, and the result is in seconds.
void TestDocument::durationsByKind_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("seconds");
    QTest::newRow("media in ms, rounded down") << QByteArray(R"({"type": "vid", "time": 1500})") << 1;
    QTest::newRow("media under a second") << QByteArray(R"({"type": "aud", "time": 999})") << 0;
    QTest::newRow("media 5:30") << QByteArray(R"({"type": "vid", "time": 330000})") << 330;
    // A fractional time is unreadable as an integer and gives 0; it isn't cut to 1500 ms.
    QTest::newRow("media fractional ms") << QByteArray(R"({"type": "vid", "time": 1500.5})") << 0;
    QTest::newRow("media missing") << QByteArray(R"({"type": "vid"})") << 0;
    // 3000000000 ms doesn't fit an int but its 3000000 seconds do, so the division has to happen
    // in 64 bits before narrowing.
    QTest::newRow("media beyond 24 days of ms")
        << QByteArray(R"({"type": "vid", "time": 3000000000})") << 3000000;
    QTest::newRow("text in minutes") << QByteArray(R"({"type": "txt", "time": 3})") << 180;
    QTest::newRow("download page in minutes") << QByteArray(R"({"type": "dls", "time": 2})") << 120;
    // 1e12 minutes are 6e13 seconds, too many for an int, so the result stops at the largest int
    // instead of wrapping to some other length.
    QTest::newRow("text absurd minutes clamp")
        << QByteArray(R"({"type": "txt", "time": 1e12})") << std::numeric_limits<int>::max();
    QTest::newRow("exam from its settings") << QByteArray(R"({"type": "exm", "exam": {"time": 90}})") << 5400;
    // Exams take their time from the "exam" object alone; the entry's own "time" is ignored.
    QTest::newRow("exam time outside settings")
        << QByteArray(R"({"type": "exm", "time": 90, "exam": {}})") << 0;
    QTest::newRow("segments have none") << QByteArray(R"({"type": "seg", "time": 90})") << 0;
    QTest::newRow("media negative") << QByteArray(R"({"type": "vid", "time": -5000})") << 0;
    // Beyond 64 bits the number already reads as 0, whereas the row above reads -5000 properly and
    // needs the negative result turned into 0.
    QTest::newRow("media hugely negative") << QByteArray(R"({"type": "vid", "time": -1e300})") << 0;
    QTest::newRow("text negative") << QByteArray(R"({"type": "txt", "time": -3})") << 0;
    QTest::newRow("exam negative") << QByteArray(R"({"type": "exm", "exam": {"time": -90}})") << 0;
}

void TestDocument::durationsByKind()
{
    QFETCH(QByteArray, entry);
    QFETCH(int, seconds);
    const QJsonObject object = parseObject(entry);
    QCOMPARE(durationSeconds(object, roleOfType(object.value("type").toString())), seconds);
}

// The leading part isn't padded and the parts after it have two digits. Hours appear from 3600
// seconds on: 3900 is one hour and five minutes, written "1:05:00".
void TestDocument::durationText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << "";
    QTest::newRow("negative") << qint64(-5) << "";
    QTest::newRow("1 s") << qint64(1) << "0:01";
    QTest::newRow("59 s") << qint64(59) << "0:59";
    QTest::newRow("1 min") << qint64(60) << "1:00";
    QTest::newRow("5:30") << qint64(330) << "5:30";
    QTest::newRow("15:30") << qint64(930) << "15:30";
    QTest::newRow("59:59") << qint64(3599) << "59:59";
    QTest::newRow("1 h") << qint64(3600) << "1:00:00";
    QTest::newRow("1:05:00") << qint64(3900) << "1:05:00";
    QTest::newRow("exam of 90 minutes") << qint64(5400) << "1:30:00";
    QTest::newRow("10 h") << qint64(36000) << "10:00:00";
    QTest::newRow("last second of a day") << qint64(86399) << "23:59:59";
    // From a full day on there is no text at all, one second after "23:59:59".
    QTest::newRow("24 h") << qint64(86400) << "";
    // This is the value durationSeconds clamps to, so a clamped duration shows no text. The factor
    // qint64(1) gives the cell the type of its column, which Qt Test requires.
    QTest::newRow("far beyond") << qint64(1) * std::numeric_limits<int>::max() << "";
}

void TestDocument::durationText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(CourseDocument::durationText(seconds), text);
}

// Index 0 of the sizes is the normal file and index 1 the low one. A negative size reads as 0,
// which variant() takes as no low file, so the normal one is chosen even when low is preferred.
void TestDocument::negativeSizesAreNoFile()
{
    const CourseContents read = CourseContents::Read(
        array(
            R"([{"_id": "a00000000000000000000001", "type": "vid", "stat": 1, "size": [-100, -1], "cdn": [1, 1]}])"),
        QJsonObject(), QString());
    QCOMPARE(read.entries.size(), 1);
    QCOMPARE(read.entries[0].sizes[0], qint64(0));
    QCOMPARE(read.entries[0].sizes[1], qint64(0));
    // No low-complexity file to prefer.
    QCOMPARE(CourseDocument::variant(true, read.entries[0].sizes[1]), 0);
}

void TestDocument::chaptersReadEveryItem()
{
    // Items with an unusable name or time are kept with an empty name or a start of 0, so five
    // items give five chapters. The string "7" and the fraction 1.5 both become 0, and so does the
    // negative start.
    const auto list = chapters(array(R"([{"name": "Intro", "time": 0}, {"name": "Part", "time": 65.0},
                                         {"name": 5, "time": "7"}, {"time": 1.5}, {"name": "Early", "time": -30}])"));
    QCOMPARE(list.size(), 5);
    QCOMPARE(list.at(0), qMakePair(QStringLiteral("Intro"), 0));
    QCOMPARE(list.at(1), qMakePair(QStringLiteral("Part"), 65));
    QCOMPARE(list.at(2), qMakePair(QString(), 0));
    QCOMPARE(list.at(3), qMakePair(QString(), 0));
    QCOMPARE(list.at(4), qMakePair(QStringLiteral("Early"), 0));
}

// The result is an index, 0 for normal and 1 for low, the same one that the size array and
// mediaFileName use.
void TestDocument::variantChoice_data()
{
    QTest::addColumn<bool>("preferLow");
    QTest::addColumn<qint64>("lowSize");
    QTest::addColumn<int>("chosen");
    QTest::newRow("low preferred and offered") << true << qint64(1000) << 1;
    QTest::newRow("low preferred, none offered") << true << qint64(0) << 0;
    QTest::newRow("normal preferred") << false << qint64(1000) << 0;
    // Starting from a qint64 keeps the product from overflowing an int. The row fails if the size
    // is narrowed on its way into variant().
    QTest::newRow("low over 2 GiB") << true << qint64(3) * 1024 * 1024 * 1024 << 1;
}

void TestDocument::variantChoice()
{
    QFETCH(bool, preferLow);
    QFETCH(qint64, lowSize);
    QFETCH(int, chosen);
    QCOMPARE(variant(preferLow, lowSize), chosen);
}

void TestDocument::imgStandsForThePicturesFolder()
{
    const QString folder = picturesFolder(QStringLiteral("/courses/c1"));
    QCOMPARE(folder, QStringLiteral("/courses/c1/data"));
    // The replacement works on plain text and not on attributes, so "/img" in the paragraph
    // changes too. The tag name in "<img" stays, because no slash stands before it.
    QCOMPARE(pageHtml(QStringLiteral("<img src=\"/img/a.png\"><p>/img</p><img src='/img/s/b.jpg'>"), folder),
             QStringLiteral("<img src=\"/courses/c1/data/a.png\"><p>/courses/c1/data</p>"
                            "<img src='/courses/c1/data/s/b.jpg'>"));
    // Matching is case-sensitive, so this address is left as written.
    QCOMPARE(pageHtml(QStringLiteral("<img src=\"/IMG/a.png\">"), folder),
             QStringLiteral("<img src=\"/IMG/a.png\">"));
}

// A name is either returned as a tidy path relative to the pictures folder or refused with an
// empty string.
void TestDocument::pictureNamesStayInsideTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored"); // empty when refused
    QTest::newRow("plain") << "a.png"
                           << "a.png";
    QTest::newRow("in a subfolder") << "sub/a.png"
                                    << "sub/a.png";
    // Dot segments and doubled slashes are removed, so different spellings of one picture end up
    // as one name.
    QTest::newRow("leading dot segment") << "./a.png"
                                         << "a.png";
    QTest::newRow("double slash") << "sub//a.png"
                                  << "sub/a.png";
    // Only a path segment that is exactly ".." means the parent; dots at the start of a longer
    // name are ordinary characters.
    QTest::newRow("dots in a name") << "..a.png"
                                    << "..a.png";
    QTest::newRow("three dots") << "..."
                                << "...";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "";
    QTest::newRow("parent") << "../a.png"
                            << "";
    QTest::newRow("parent after a folder") << "sub/../../a.png"
                                           << "";
    // Refused although it would resolve to "a.png": a parent segment rules a name out wherever it
    // stands.
    QTest::newRow("parent that would stay inside") << "sub/../a.png"
                                                   << "";
    QTest::newRow("only the parent") << ".."
                                     << "";
    QTest::newRow("backslash parent") << "..\\a.png"
                                      << "";
    // A backslash separates folders on Windows but is an ordinary character elsewhere, so refusing
    // it gives names the same meaning on each platform.
    QTest::newRow("backslash") << "sub\\a.png"
                               << "";
    QTest::newRow("drive") << "C:/a.png"
                           << "";
    // On Windows this means a file in the current folder of drive C, so it leaves the pictures
    // folder without having a leading slash.
    QTest::newRow("drive-relative") << "c:a.png"
                                    << "";
    // A colon after a file name selects an alternate data stream on NTFS.
    QTest::newRow("stream") << "a.png:hidden"
                            << "";
    QTest::newRow("the folder itself") << "."
                                       << "";
    QTest::newRow("a folder") << "sub/"
                              << "";
    QTest::newRow("newline") << "a\nb.png"
                             << "";
    // The length of 7 is needed because without it the conversion would stop at the NUL and the
    // row would test a plain "a".
    QTest::newRow("nul") << QString::fromUtf16(u"a\u0000b.png", 7) << "";
}

void TestDocument::pictureNamesStayInsideTheFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QCOMPARE(pictureName(name), stored);
}

// pictureInFolder takes an absolute path or one relative to the folder and returns the cleaned
// absolute path, or an empty string when the result isn't strictly below the folder.
void TestDocument::onlyPathsBelowTheFolderAreInside_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("inside"); // empty when not

    const QString data = QStringLiteral("/course/data");
    const QString working = QDir::currentPath();
    QTest::newRow("inside") << data << "/course/data/a.png"
                            << "/course/data/a.png";
    QTest::newRow("deeper") << data << "/course/data/shelf/b.png"
                            << "/course/data/shelf/b.png";
    QTest::newRow("the folder itself") << data << data << "";
    QTest::newRow("the folder itself, with a slash") << data << "/course/data/"
                                                     << "";
    QTest::newRow("the folder itself, relative") << data << "."
                                                 << "";
    QTest::newRow("no path") << data << ""
                             << "";
    // A bare prefix test would accept this one, since "/course/data2" starts with "/course/data";
    // the match has to end at a slash.
    QTest::newRow("a sibling starting with its name") << data << "/course/data2/x.png"
                                                      << "";
    QTest::newRow("a relative sibling starting with its name") << data << "../data2/x.png"
                                                               << "";
    QTest::newRow("escaping by ..") << data << "/course/data/../secret.png"
                                    << "";
    QTest::newRow("escaping by .. from below") << data << "/course/data/shelf/../../secret.png"
                                               << "";
    QTest::newRow("escaping by .., relative") << data << "../secret.png"
                                              << "";
    // Here ".." is resolved first and the result judged, while pictureName refuses it outright.
    QTest::newRow(".. that stays inside") << data << "/course/data/shelf/../a.png"
                                          << "/course/data/a.png";
    QTest::newRow("relative, taken from the folder") << data << "shelf/b.png"
                                                     << "/course/data/shelf/b.png";
    QTest::newRow("relative with dot segments") << data << "./shelf//b.png"
                                                << "/course/data/shelf/b.png";
    QTest::newRow("another folder") << data << "/etc/passwd"
                                    << "";
    QTest::newRow("the folder's parent") << data << "/course"
                                         << "";
    QTest::newRow("a trailing slash on the folder") << "/course/data/"
                                                    << "/course/data/a.png"
                                                    << "/course/data/a.png";
    QTest::newRow("trailing slashes on the folder") << "/course/data//"
                                                    << "a.png"
                                                    << "/course/data/a.png";
    QTest::newRow("a trailing slash on the path") << data << "/course/data/shelf/"
                                                  << "/course/data/shelf";
    QTest::newRow("an unclean folder") << "/course/./x/../data"
                                       << "/course/data/a.png"
                                       << "/course/data/a.png";
    // No folder means nothing is inside it; an empty prefix must not match every path.
    QTest::newRow("an empty folder") << ""
                                     << "/course/data/a.png"
                                     << "";
    QTest::newRow("an empty folder and a relative path") << ""
                                                         << "a.png"
                                                         << "";
    // A relative folder is resolved against the process's working folder, so the expected path has
    // to be built at run time.
    QTest::newRow("a relative folder, from the working folder")
        << "data"
        << "a.png" << QDir::cleanPath(working + QStringLiteral("/data/a.png"));
    QTest::newRow("a relative folder and a path beside it")
        << "data" << working + QStringLiteral("/data2/a.png") << "";
}

void TestDocument::onlyPathsBelowTheFolderAreInside()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    // QTEST compares with the named column of the current row, which is why "inside" isn't fetched
    // above.
    QTEST(pictureInFolder(folder, path), "inside");
}

// Pictures are gathered at every depth and from entries without "stat", so being listed doesn't
// matter here. An object's items come before its own "img", and "img" before "imgs", hence t0, t1
// and t2 ahead of seg.png. The repeated t1.png appears once, and names that are refused, empty or
// not strings are dropped without stopping the rest.
void TestDocument::picturesAreCollectedRecursively()
{
    const QJsonArray contents = array(R"([
        {"type": "seg", "stat": 1, "img": "seg.png", "items": [
            {"type": "txt", "imgs": ["t1.png", "t2.png"], "img": "t0.png"}
        ]},
        {"type": "vid", "img": "v.jpg", "items": [{"name": "c1", "time": 0, "img": "chapter.png"}]},
        {"type": "exm", "items": [{"desc": "q", "img": "sub/q.png"}, {"desc": "q2"}]},
        {"type": "txt", "imgs": ["t1.png", "../../evil.png", "/abs.png", "C:/x.png", 5, "", "ok.png"]},
        {"type": "vid", "img": 12},
        "not an object"
    ])");
    QCOMPARE(picturePaths(contents), QStringList({"t0.png", "t1.png", "t2.png", "seg.png", "chapter.png",
                                                  "v.jpg", "sub/q.png", "ok.png"}));
    QVERIFY(picturePaths(QJsonArray()).isEmpty());
}

// A subtitle is kept when it has a usable language code and a name that stays inside the folder;
// the first one wins for a language.
void TestDocument::subtitlesOfAnEntry_data()
{
    QTest::addColumn<QString>("subs");
    QTest::addColumn<QStringList>("read"); // "lang name" of each subtitle kept
    QTest::newRow("two languages")
        << R"([{"lang": "en", "name": "a.en.vtt"}, {"lang": "fa", "name": "a.fa.srt"}])"
        << QStringList{"en a.en.vtt", "fa a.fa.srt"};
    QTest::newRow("a region code") << R"([{"lang": "pt-BR", "name": "a.vtt"}])" << QStringList{"pt-BR a.vtt"};
    QTest::newRow("a language listed twice keeps the first")
        << R"([{"lang": "en", "name": "a.vtt"}, {"lang": "en", "name": "b.vtt"}])" << QStringList{"en a.vtt"};
    QTest::newRow("names that leave the folder")
        << R"([{"lang": "en", "name": "../../x.vtt"}, {"lang": "fa", "name": "/etc/x.vtt"},
               {"lang": "de", "name": "C:/x.vtt"}, {"lang": "it", "name": "ok.vtt"}])"
        << QStringList{"it ok.vtt"};
    QTest::newRow("codes that are not languages")
        << R"([{"lang": "", "name": "a.vtt"}, {"lang": "english", "name": "b.vtt"},
               {"lang": "e n", "name": "c.vtt"}, {"lang": 5, "name": "d.vtt"}, {"lang": "x/y", "name": "e.vtt"}])"
        << QStringList();
    // Elements that aren't objects and an object without a language are skipped one by one.
    QTest::newRow("not a list of objects") << R"(["a.vtt", 5, null, {"name": "b.vtt"}])" << QStringList();
}

void TestDocument::subtitlesOfAnEntry()
{
    QFETCH(QString, subs);
    QFETCH(QStringList, read);
    const QString entry =
        QStringLiteral(
            R"([{"_id": "a00000000000000000000001", "type": "vid", "stat": 1, "cdn": [1], "subs": %1}])")
            .arg(subs);
    const CourseContents contents =
        CourseContents::Read(array(entry.toUtf8().constData()), QJsonObject(), QString());
    // Bad subtitles are dropped on their own and don't cost the lesson its place.
    QCOMPARE(contents.entries.size(), 1);
    QStringList kept;
    for (const auto& subtitle : contents.entries.first().subtitles)
        kept << subtitle.first + QLatin1Char(' ') + subtitle.second;
    QCOMPARE(kept, read);
    // The files kept are fetched with the course's pictures, and only they.
    QStringList names;
    for (const auto& subtitle : contents.entries.first().subtitles)
        names << subtitle.second;
    // The order has to match too. For a language listed twice, this means the second file isn't
    // fetched either.
    QCOMPARE(picturePaths(array(entry.toUtf8().constData())), names);
}

// What counts is what a reader would see, so tags, line breaks, non-breaking spaces and the
// content of a style block don't make a description.
void TestDocument::descriptionsWithoutVisibleTextAreEmpty_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("text");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("spaces") << "  \n\t " << false;
    QTest::newRow("empty paragraph") << "<p> </p>" << false;
    QTest::newRow("breaks") << "<p><br/><br></p>\n<div>\t</div>" << false;
    QTest::newRow("non-breaking space") << "<p>&nbsp;</p>" << false;
    QTest::newRow("a style block only") << "<style>p {color: red}</style>" << false;
    QTest::newRow("one letter") << "<p> x </p>" << true;
    QTest::newRow("plain text") << "Lesson" << true;
    QTest::newRow("a link") << "<a href='https://example.test'>site</a>" << true;
}

void TestDocument::descriptionsWithoutVisibleTextAreEmpty()
{
    QFETCH(QString, html);
    QFETCH(bool, text);
    QCOMPARE(hasText(html), text);
}

void TestDocument::onlyWebAndMailLinksOpen_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opens");
    QTest::newRow("http") << "http://example.test/a" << true;
    QTest::newRow("https") << "https://example.test/a" << true;
    // QUrl stores the scheme in lower case, so capitals make no difference.
    QTest::newRow("upper-case scheme") << "HTTPS://example.test/a" << true;
    QTest::newRow("mailto") << "mailto:help@example.test" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("ftp") << "ftp://example.test/a" << false;
    QTest::newRow("custom scheme") << "ms-settings:privacy" << false;
    QTest::newRow("relative") << "lesson.html" << false;
    // QUrl takes the drive letter for a scheme, "c", which isn't among those that open. The
    // relative link above has no scheme at all.
    QTest::newRow("windows path") << "C:/Windows/notepad.exe" << false;
}

void TestDocument::onlyWebAndMailLinksOpen()
{
    QFETCH(QString, link);
    QFETCH(bool, opens);
    QCOMPARE(openableLink(QUrl(link)), opens);
}

namespace {
// A contents document of one valid lesson, its title and some fields written as given.
QByteArray lesson(const QByteArray& fields, const QByteArray& name = "Lesson")
{
    // The name goes in unescaped, so a quote or backslash in it would end or alter the JSON
    // string.
    QByteArray entry =
        R"({"_id": "a00000000000000000000001", "type": "vid", "stat": 1, "name": ")" + name + "\"";
    // Adds a default for size or time unless the given fields set it, so no key occurs twice. With
    // "time": -5000 the lesson keeps the default size of 1000 and gets no second time; with
    // neither given, the 60000 ms read as 60 seconds.
    for (const char* field : {"size", "time"})
        if (!fields.contains(QByteArray("\"") + field + "\""))
            entry += field == QByteArray("size") ? R"(, "size": [1000, 0])" : R"(, "time": 60000)";
    entry += R"(, "cdn": [1, 0])";
    if (!fields.isEmpty()) entry += ", " + fields;
    return "[" + entry + "}]";
}
} // namespace

// What a contents document from the service can hold, and what the program makes of it: nothing a
// publisher writes becomes a file name, a path outside the course or a row that misleads.
void TestDocument::hostileContentsKeepTheReadersPromises_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("entries");   // shown entries
    QTest::addColumn<QString>("title"); // of the first one
    QTest::addColumn<int>("duration");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QList<int>>("chapters"); // starts, as read

    const QString l = QStringLiteral("Lesson");
    // A typed empty list, because the cell must have the type of its column and a bare {} has
    // none.
    const QList<int> none;
    auto one = [](const QByteArray& fields, const QByteArray& name = "Lesson") {
        return lesson(fields, name);
    };
    // With 0 entries expected, the remaining columns are fillers: the test returns before it looks
    // at them.
    QTest::newRow("identifier of 23 digits")
        << QByteArray(R"([{"_id": "a0000000000000000000001", "type": "vid", "stat": 1, "cdn": [1]}])") << 0
        << QString() << 0 << qint64(0) << none;
    QTest::newRow("identifier with ../ in it")
        << QByteArray(R"([{"_id": "../../../../etc/passwd00", "type": "vid", "stat": 1, "cdn": [1]}])") << 0
        << QString() << 0 << qint64(0) << none;
    QTest::newRow("identifier as a number")
        << QByteArray(R"([{"_id": 123456789012, "type": "vid", "stat": 1, "cdn": [1]}])") << 0 << QString()
        << 0 << qint64(0) << none;
    QTest::newRow("negative duration") << one(R"("time": -5000)") << 1 << l << 0 << qint64(1000) << none;
    // The number doesn't fit 64 bits and so reads as 0. It isn't clamped the way a readable but
    // too large number of minutes is.
    QTest::newRow("huge duration") << one(R"("time": 1e300)") << 1 << l << 0 << qint64(1000) << none;
    QTest::newRow("negative size") << one(R"("size": [-1, -1])") << 1 << l << 60 << qint64(0) << none;
    QTest::newRow("size past 2 GiB") << one(R"("size": [5000000000, 0])") << 1 << l << 60
                                     << qint64(5000000000) << none;
    QTest::newRow("size past any file") << one(R"("size": [1e40, 0])") << 1 << l << 60 << qint64(0) << none;
    // Chapters stay in the order written, so the starts aren't sorted; the one at -9 moves to 0.
    QTest::newRow("chapters out of order, one before the lesson")
        << one(R"("time": 60000, "items": [{"name": "b", "time": 30}, {"name": "a", "time": 10}, {"name": "c", "time": -9}])")
        << 1 << l << 60 << qint64(1000) << QList<int>{30, 10, 0};
    // U+202E makes what follows display from right to left, so this title would look like
    // "abcexe.jpg". The control characters are removed and the letters stay in their stored order.
    QTest::newRow("right-to-left override in the title")
        << one({}, QString(QStringLiteral("abc") + QChar(0x202E) + QStringLiteral("gpj.exe") + QChar(0x202C))
                       .toUtf8())
        << 1 << QStringLiteral("abcgpj.exe") << 60 << qint64(1000) << none;
    QTest::newRow("isolates in the title")
        << one({}, QString(QChar(0x2067) + QStringLiteral("x") + QChar(0x2069)).toUtf8()) << 1
        << QStringLiteral("x") << 60 << qint64(1000) << none;
    QTest::newRow("natural Persian and English title is kept")
        << one({}, QStringLiteral("درس 1: Colours").toUtf8()) << 1 << QStringLiteral("درس 1: Colours") << 60
        << qint64(1000) << none;
    // The bytes FF and FE can't occur in UTF-8. The parse fails as a whole and gives an empty
    // array, so the lesson is lost along with its description.
    QTest::newRow("invalid UTF-8 refuses the document")
        << one("\"desc\": \"\xff\xfe\xc3\"") << 0 << QString() << 0 << qint64(0) << none;
    const QString huge(1 << 20, QLatin1Char('t'));
    QTest::newRow("title of a mebibyte is kept whole")
        << one({}, huge.toLatin1()) << 1 << huge << 60 << qint64(1000) << none;
}

void TestDocument::hostileContentsKeepTheReadersPromises()
{
    QFETCH(QByteArray, document);
    QFETCH(int, entries);
    QFETCH(QString, title);
    QFETCH(int, duration);
    QFETCH(qint64, size);
    QFETCH(QList<int>, chapters);

    const CourseContents read =
        CourseContents::Read(CourseDocument::parseArray(document), QJsonObject(), QString());
    QCOMPARE(read.entries.size(), entries);
    // Nothing was shown, so there is no first entry to take; first() on an empty list asserts.
    if (entries == 0) return;
    const CourseEntry& entry = read.entries.first();
    QCOMPARE(entry.title, title);
    QCOMPARE(entry.duration, duration);
    QCOMPARE(entry.sizes[0], size);
    QList<int> starts;
    for (const auto& chapter : entry.chapters)
        starts << chapter.second;
    QCOMPARE(starts, chapters);
    // Whatever the document says, the only file name it can lead to is 24 hex digits.
    QVERIFY(CourseDocument::mediaFileName(entry.id, 0)
                .contains(QRegularExpression(QStringLiteral("^[0-9a-f]{24}\\.orvo$"))));
}

// Applies the rule for titles to course names: embeddings, overrides and isolates are removed and
// the other text is kept.
void TestDocument::hostileCourseNamesKeepTheReadersPromises_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown"); // empty: the package refuses the course
    const QChar lro(0x202D), rlo(0x202E), pdf(0x202C), lre(0x202A), rle(0x202B);
    const QChar lri(0x2066), rli(0x2067), fsi(0x2068), pdi(0x2069);
    QTest::newRow("right-to-left override")
        << QString(QStringLiteral("abc") + rlo + QStringLiteral("gpj.exe") + pdf)
        << QStringLiteral("abcgpj.exe");
    QTest::newRow("left-to-right override and embeddings")
        << QString(lro + QStringLiteral("a") + lre + QStringLiteral("b") + rle + QStringLiteral("c"))
        << QStringLiteral("abc");
    QTest::newRow("isolates") << QString(lri + QStringLiteral("x") + rli + fsi + QStringLiteral("y") + pdi)
                              << QStringLiteral("xy");
    // U+200F is a mark that affects direction at its own position without opening a span, and it
    // stays in the name.
    QTest::newRow("marks that are no controls are kept") << QString(QChar(0x200F) + QStringLiteral("دوره 2"))
                                                         << QString(QChar(0x200F) + QStringLiteral("دوره 2"));
    QTest::newRow("natural Persian and English")
        << QStringLiteral("دوره: Colours") << QStringLiteral("دوره: Colours");
    // Nothing is left once the controls are gone, and a course without a name makes its package
    // invalid.
    QTest::newRow("nothing but controls") << QString(rlo + QString(pdf) + rli) << QString();
}

void TestDocument::hostileCourseNamesKeepTheReadersPromises()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    const QString id = QStringLiteral("000000000000000000000001");
    const QJsonObject info{{"_id", id}, {"name", name}};
    QCOMPARE(courseName(info), shown);

    // A package brings the same name into the library and the dialogs that name its courses.
    const QByteArray package =
        QJsonDocument(QJsonObject{{"lid", "0123456789abcdef01234567"}, {"courses", QJsonArray{info}}})
            .toJson();
    const CoursePackage read = CoursePackage::Read(package);
    // The package holds this one course, so whether it is valid depends on whether a name is left.
    // The next line reads the first course only after that, since a refused package may have none.
    QCOMPARE(read.Valid(), !shown.isEmpty());
    if (read.Valid()) QCOMPARE(read.courses.first().name, shown);
}

void TestDocument::aHundredThousandEntriesAreAllListed()
{
    QJsonArray contents;
    // Identifiers are i + 1 in hex, padded with zeros to 24 digits, so they are well-formed and
    // distinct. Every thousandth element, from 0 to 99000, is a segment, which makes 100 segments
    // and 99900 lessons.
    for (int i = 0; i < 100000; ++i)
        contents.append(QJsonObject{{"_id", QStringLiteral("%1").arg(i + 1, 24, 16, QLatin1Char('0'))},
                                    {"type", i % 1000 == 0 ? "seg" : "vid"},
                                    {"stat", 1},
                                    {"name", QString::number(i)},
                                    {"cdn", QJsonArray{1}}});
    const CourseContents read = CourseContents::Read(contents, QJsonObject(), QString());
    QCOMPARE(read.segments.size(), 100);
    QCOMPARE(read.entries.size(), 99900);
    // Segments take no number, so the last lesson is number 99900 although its title, taken from
    // the loop index, is 99999. The rows hold segments and lessons together, 100000 in all.
    QCOMPARE(read.entries.last().number, 99900);
    QCOMPARE(read.entries.last().title, QStringLiteral("99999"));
    QCOMPARE(read.rows.size(), 100000);
}

// Supplies main() and runs the class. The moc output has to be included after it because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestDocument)
#include "tst_document.moc"
