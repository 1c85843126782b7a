/*
 * Checks the download rules as pure functions: the time window and its timer, the request address
 * and its retries, tool tips, percentages, the settings lists and the storage limit. Most tests
 * come in pairs, where a slot ending in _data fills a table and the slot of the same name then
 * runs once per row, reading the columns by name with QFETCH. Clock times and sizes are passed in
 * as arguments, so no row depends on the real time or on a disk. The rows lean towards edges,
 * where an off-by-one or an overflow would show.
 */
#include "app/Access.h"
#include "downloads/DownloadRules.h"

#include <QtTest>

#include <limits>

namespace {
// The three ids differ only in their last digit, so two arguments swapped in an address show up in
// the comparison.
const QByteArray packageId = QByteArray::fromHex("5f1a0c93e2b84d57a0c4e901");
const QByteArray courseId = QByteArray::fromHex("5f1a0c93e2b84d57a0c4e902");
const QByteArray entryId = QByteArray::fromHex("5f1a0c93e2b84d57a0c4e903");
// Typed qint64 so that products such as 11 * hourMs have the type of the timerMs column. QtTest
// checks the type of each value streamed into a row against its column, which is also why a bare
// 1000 is written qint64(1000).
constexpr qint64 hourMs = 3600 * 1000;
constexpr qint64 minuteMs = 60 * 1000;

// Times are built in UTC, where every day has 24 hours. In local time a daylight saving change in
// March could shift the expected distances by an hour.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), Qt::UTC);
}
} // namespace

// QtTest finds the private slots through the meta-object and runs them as tests. A _data slot is
// not a test of its own: its name must match its partner's exactly, or the partner runs without a
// table.
class TestDownloadRules : public QObject
{
    Q_OBJECT

private slots:
    void windowFromClock_data();
    void windowFromClock();
    void timerFiresPastTheEdgeItAims();
    void templateNamesServerSchemeAndFile_data();
    void templateNamesServerSchemeAndFile();
    void retriesSwitchSchemeAndCarryTheQuery_data();
    void retriesSwitchSchemeAndCarryTheQuery();
    void resultToolTips_data();
    void resultToolTips();
    void percentRoundsTowardZero_data();
    void percentRoundsTowardZero();
    void tillFollowsFrom_data();
    void tillFollowsFrom();
    void tillHoursRunToMidnight();
    void sampleRateAutoStoresZero_data();
    void sampleRateAutoStoresZero();
    void storageLimitIsPassedOnlyByWhatAFileAdds_data();
    void storageLimitIsPassedOnlyByWhatAFileAdds();
    void storageLimitsAreWholeGigabytes_data();
    void storageLimitsAreWholeGigabytes();
};

void TestDownloadRules::windowFromClock_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("till");
    QTest::addColumn<bool>("inWindow");
    // The wait is the distance to the next edge plus one second. The next edge is the opening when
    // outside the window and the end when inside.
    QTest::addColumn<qint64>("timerMs");

    // 23 till 24: open from 23:00 until midnight.
    QTest::newRow("12:00 waits for 23:00:01") << at(10, 12, 0) << 23 << 24 << false << 11 * hourMs + 1000;
    // The opening instant itself counts as outside. The distance to the edge is 0 here, so only
    // the extra second remains and the next check falls at 23:00:01, which is inside.
    QTest::newRow("23:00 exactly is not yet inside") << at(10, 23, 0) << 23 << 24 << false << qint64(1000);
    QTest::newRow("23:00:01 inside until midnight")
        << at(10, 23, 0, 1) << 23 << 24 << true << 59 * minuteMs + 59 * 1000 + 1000;
    QTest::newRow("23:59:59 inside") << at(10, 23, 59, 59) << 23 << 24 << true << qint64(2000);
    QTest::newRow("00:30 after the boundary waits for tonight")
        << at(11, 0, 30) << 23 << 24 << false << 22 * hourMs + 30 * minuteMs + 1000;
    // Windows that start at midnight and end later in the day.
    QTest::newRow("0 till 6 at 03:00") << at(10, 3, 0) << 0 << 6 << true << 3 * hourMs + 1000;
    // The end hour is outside too. The next opening is midnight, 18 hours away, not 06:00 of the
    // next day.
    QTest::newRow("0 till 6 at 06:00 is past the end")
        << at(10, 6, 0) << 0 << 6 << false << 18 * hourMs + 1000;
    QTest::newRow("0 till 6 at 23:30 waits past midnight")
        << at(10, 23, 30) << 0 << 6 << false << 30 * minuteMs + 1000;
    QTest::newRow("22 till 23 at 22:30") << at(10, 22, 30) << 22 << 23 << true << 30 * minuteMs + 1000;
    // Even a window that covers the whole day has an edge at midnight, so the wait is 12 hours and
    // a second rather than endless.
    QTest::newRow("whole day 0 till 24 at noon") << at(10, 12, 0) << 0 << 24 << true << 12 * hourMs + 1000;
    // A till of 24 has to mean 0:00 of the following date, since QTime has no hour 24. On 31 March
    // that date lies in the next month.
    QTest::newRow("month's last day wraps") << at(31, 23, 30) << 23 << 24 << true << 30 * minuteMs + 1000;
}

void TestDownloadRules::windowFromClock()
{
    QFETCH(QDateTime, now);
    QFETCH(int, from);
    QFETCH(int, till);
    QFETCH(bool, inWindow);
    QFETCH(qint64, timerMs);

    const DownloadRules::WindowCheck check = DownloadRules::checkWindow(now, from, till);
    QCOMPARE(check.inWindow, inWindow);
    QCOMPARE(check.timerMs, timerMs);
}

// Follows the timer through two checks, each starting where the previous wait ended. From noon the
// first wait is 11 h 1 s and lands on 23:00:01; the second is 59 min 59 s plus 1 s and lands on
// 00:00:01. Without the extra second the first would land on 23:00:00, which still counts as
// closed.
void TestDownloadRules::timerFiresPastTheEdgeItAims()
{
    const QDateTime noon = at(10, 12, 0);
    const DownloadRules::WindowCheck check = DownloadRules::checkWindow(noon, 23, 24);
    QCOMPARE(noon.addMSecs(check.timerMs), at(10, 23, 0, 1));
    // And there the window is open, with the next check a second past midnight.
    const DownloadRules::WindowCheck then = DownloadRules::checkWindow(noon.addMSecs(check.timerMs), 23, 24);
    QVERIFY(then.inWindow);
    QCOMPARE(noon.addMSecs(check.timerMs + then.timerMs), at(11, 0, 0, 1));
}

void TestDownloadRules::templateNamesServerSchemeAndFile_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<QString>("file");
    QTest::newRow("normal") << 0 << "5f1a0c93e2b84d57a0c4e903.orvo";
    QTest::newRow("low complexity") << 1 << "5f1a0c93e2b84d57a0c4e903L.orvo";
}

void TestDownloadRules::templateNamesServerSchemeAndFile()
{
    QFETCH(int, low);
    QFETCH(QString, file);
    // The template keeps %1 and %2 open, because the scheme and server are only filled in per
    // request. The middle segment is taken from Access, so this test pins its position in the path
    // but not its value.
    QCOMPARE(DownloadRules::addressTemplate(packageId, courseId, entryId, low),
             QStringLiteral("http%1://dl%2.velmora.test/5f1a0c93e2b84d57a0c4e901/") + Access::PathSegment() +
                 QStringLiteral("/5f1a0c93e2b84d57a0c4e902/") + file);
}

void TestDownloadRules::retriesSwitchSchemeAndCarryTheQuery_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("server");
    QTest::addColumn<int>("retry");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");

    // %1 becomes empty on even retries and "s" on odd ones, so the scheme alternates. The query
    // repeats the retry as r, the kind as f and the byte count as bytes, while v is the same in
    // each row.
    QTest::newRow("empty file, first try")
        << 3 << 0 << 0 << qint64(0) << "http://dl0.velmora.test/f.orvo?r=0&f=3&v=33&bytes=0";
    QTest::newRow("first retry is HTTPS")
        << 3 << 0 << 1 << qint64(500) << "https://dl0.velmora.test/f.orvo?r=1&f=3&v=33&bytes=500";
    QTest::newRow("second retry back to HTTP")
        << 1 << 0 << 2 << qint64(1000) << "http://dl0.velmora.test/f.orvo?r=2&f=1&v=33&bytes=1000";
    QTest::newRow("server named by a redirect")
        << 3 << 2 << 0 << qint64(184) << "http://dl2.velmora.test/f.orvo?r=0&f=3&v=33&bytes=184";
    // 3000000000 does not fit a 32-bit int, so this row fails if the byte count is narrowed on its
    // way into the query. Retry 7 is odd and gives HTTPS, and the server number may have two
    // digits.
    QTest::newRow("past 2 GiB") << 0 << 11 << 7 << qint64(3000000000)
                                << "https://dl11.velmora.test/f.orvo?r=7&f=0&v=33&bytes=3000000000";
}

void TestDownloadRules::retriesSwitchSchemeAndCarryTheQuery()
{
    QFETCH(int, kind);
    QFETCH(int, server);
    QFETCH(int, retry);
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(DownloadRules::requestAddress(QStringLiteral("http%1://dl%2.velmora.test/f.orvo"), kind, server,
                                           retry, bytes),
             expected);
}

void TestDownloadRules::resultToolTips_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("detail");
    QTest::addColumn<QString>("toolTip");

    // A null QString stands for no tool tip. QString compares null and empty as equal, so either
    // result satisfies the row.
    QTest::newRow("interrupted") << -1 << 0 << QString();
    QTest::newRow("progress") << 0 << 0 << QString();
    // No translation is installed here, so each tool tip reads as its key of the WDownload context.
    QTest::newRow("space") << 1 << 0 << "File Space.";
    // The detail number appears in the text only for codes 2 and 3; the other rows pass 0.
    QTest::newRow("open") << 2 << 5 << "File Open 5.";
    QTest::newRow("write") << 3 << 7 << "File Write 7.";
    QTest::newRow("course gone") << 4 << 0 << "Course Missing.";
    QTest::newRow("too large for the folder's file system") << 6 << 0 << "File Too Large.";
    QTest::newRow("498") << 498 << 0 << "DL Expired.";
    QTest::newRow("499") << 499 << 0 << "DL Limited.";
    QTest::newRow("other refusal has none") << 404 << 0 << QString();
    QTest::newRow("500 has none") << 500 << 0 << QString();
}

void TestDownloadRules::resultToolTips()
{
    QFETCH(int, code);
    QFETCH(int, detail);
    QFETCH(QString, toolTip);
    QCOMPARE(DownloadRules::resultToolTip(code, detail), toolTip);
}

void TestDownloadRules::percentRoundsTowardZero_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("percent");
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("just under 1 %") << 0.0099 << 0;
    QTest::newRow("half") << 0.5 << 50;
    // 99.999 is cut to 99, not rounded up, so 100 is not shown while something is still missing.
    QTest::newRow("just under whole") << 0.99999 << 99;
    QTest::newRow("whole") << 1.0 << 100;
}

void TestDownloadRules::percentRoundsTowardZero()
{
    QFETCH(double, fraction);
    QFETCH(int, percent);
    QCOMPARE(DownloadRules::percent(fraction), percent);
}

void TestDownloadRules::tillFollowsFrom_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("till");
    // The stored hour is kept if it lies between from + 1 and 24, and is otherwise moved to the
    // nearer end. With from 22 the range is 23 to 24, so 5 becomes 23.
    QTest::newRow("from 22 with 5 stored gives 23") << 22 << 5 << 23;
    QTest::newRow("from 10 with 18 stored keeps 18") << 10 << 18 << 18;
    QTest::newRow("from 10 with 10 stored gives 11") << 10 << 10 << 11;
    QTest::newRow("from 23 with nothing stored gives 24") << 23 << 0 << 24;
    QTest::newRow("a stored hour past midnight is cut to 24") << 3 << 40 << 24;
}

void TestDownloadRules::tillFollowsFrom()
{
    QFETCH(int, from);
    QFETCH(int, stored);
    QFETCH(int, till);
    QCOMPARE(DownloadRules::tillFor(from, stored), till);
}

void TestDownloadRules::tillHoursRunToMidnight()
{
    // The list starts one hour after from and ends at 24, the same range that tillFor keeps to.
    // From 0 that makes 24 entries, beginning with "1".
    QCOMPARE(DownloadRules::tillHours(22), QStringList({"23", "24"}));
    QCOMPARE(DownloadRules::tillHours(23), QStringList({"24"}));
    QCOMPARE(DownloadRules::tillHours(0).size(), 24);
    QCOMPARE(DownloadRules::tillHours(0).first(), QStringLiteral("1"));
}

void TestDownloadRules::sampleRateAutoStoresZero_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("value");
    // The word Auto is stored as 0, while the other items are stored as the number they spell.
    QTest::newRow("Auto") << "Auto" << 0;
    QTest::newRow("48000") << "48000" << 48000;
    QTest::newRow("8000") << "8000" << 8000;
}

void TestDownloadRules::sampleRateAutoStoresZero()
{
    QFETCH(QString, item);
    QFETCH(int, value);
    QCOMPARE(DownloadRules::sampleRateValue(item), value);
}

void TestDownloadRules::storageLimitIsPassedOnlyByWhatAFileAdds_data()
{
    QTest::addColumn<qint64>("used");
    QTest::addColumn<qint64>("missing");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("passes");
    constexpr qint64 gb = 1000000000;
    QTest::newRow("off, whatever the sizes") << 900 * gb << 900 * gb << qint64(0) << false;
    QTest::newRow("a negative limit is off") << qint64(10) << qint64(10) << qint64(-1) << false;
    QTest::newRow("well under") << 1 * gb << 1 * gb << 5 * gb << false;
    // The limit is inclusive: 3 GB used plus 2 GB missing equals 5 GB and does not pass it, while
    // one byte more does.
    QTest::newRow("reaching it exactly is allowed") << 3 * gb << 2 * gb << 5 * gb << false;
    QTest::newRow("one byte past it") << 3 * gb << 2 * gb + 1 << 5 * gb << true;
    QTest::newRow("an empty library and a file larger than the limit")
        << qint64(0) << 2 * gb << 1 * gb << true;
    // With nothing missing the answer is false even at 7 GB used against a limit of 5 GB, so a
    // complete file is not held back by a limit that was lowered later.
    QTest::newRow("a complete file adds nothing, even above the limit")
        << 7 * gb << qint64(0) << 5 * gb << false;
    QTest::newRow("above the limit already, any byte passes it") << 7 * gb << qint64(1) << 5 * gb << true;
    // Adding 100 to a value 10 below the maximum overflows qint64. A sum that wrapped to a
    // negative number would look smaller than the limit and give false.
    QTest::newRow("sizes near the top of the range do not wrap")
        << std::numeric_limits<qint64>::max() - 10 << qint64(100) << 100 * gb << true;
    QTest::newRow("the largest limit") << 100 * gb << 1 * gb << std::numeric_limits<qint64>::max() << false;
}

void TestDownloadRules::storageLimitIsPassedOnlyByWhatAFileAdds()
{
    QFETCH(qint64, used);
    QFETCH(qint64, missing);
    QFETCH(qint64, limit);
    QFETCH(bool, passes);
    QCOMPARE(DownloadRules::passesStorageLimit(used, missing, limit), passes);
}

void TestDownloadRules::storageLimitsAreWholeGigabytes_data()
{
    QTest::addColumn<int>("gigabytes");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("off") << 0 << qint64(0) << "0 GB";
    QTest::newRow("a stored negative is off") << -3 << qint64(0) << "0 GB";
    QTest::newRow("1 GB is 10^9 bytes") << 1 << qint64(1000000000) << "1 GB";
    QTest::newRow("100 GB") << 100 << qint64(100000000000) << "100 GB";
    // The product is about 2.1 * 10^18, which fits qint64 but not int, so the number must be
    // widened before it is multiplied. The text must also show all ten digits, more than the six
    // that Qt's default number format keeps.
    QTest::newRow("the largest stored number does not wrap")
        << std::numeric_limits<int>::max() << qint64(std::numeric_limits<int>::max()) * 1000000000
        << QString::number(std::numeric_limits<int>::max()) + " GB";
}

void TestDownloadRules::storageLimitsAreWholeGigabytes()
{
    QFETCH(int, gigabytes);
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    // Bytes and text are checked as a chain: the text is made from the expected bytes, not from
    // the gigabytes. A stored -3 therefore reads "0 GB", the same as off.
    QCOMPARE(DownloadRules::storageLimitBytes(gigabytes), bytes);
    // Without a translation the key's own words show.
    QCOMPARE(DownloadRules::storageLimitText(bytes), text);
    QCOMPARE(DownloadRules::storageLimitChoices(), QVector<int>({0, 1, 2, 5, 10, 20, 50, 100}));
    // A limit set in bytes keeps its fraction.
    QCOMPARE(DownloadRules::storageLimitText(650000), QStringLiteral("0.00065 GB"));
}

// Provides a main with a QCoreApplication, so the tests need no display. The moc include after it
// is needed because a class with Q_OBJECT is defined in this .cpp rather than in a header.
QTEST_GUILESS_MAIN(TestDownloadRules)
#include "tst_downloadrules.moc"
