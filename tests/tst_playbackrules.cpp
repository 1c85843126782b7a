/*
 * Checks the arithmetic and yes-or-no decisions behind playback by calling free functions and
 * static helpers with plain numbers, so no player, sound device or media file is needed. Most
 * checks come in pairs: a slot ending in _data fills a table, and Qt Test runs the slot of the
 * same name once for each row. The columns are fetched by name and type, so a renamed or retyped
 * column must change in both halves. The rows sit mostly on the edges of each rule, where an
 * off-by-one would show. No state passes from one test to the next.
 */
#include "engine/MediaFile.h"
#include "engine/PlaybackRules.h"

#include <QTest>

using namespace PlaybackRules;

class TestPlaybackRules : public QObject
{
    Q_OBJECT
private slots:
    void resumeStartsWhereTheEntryWasLeft_data();
    void resumeStartsWhereTheEntryWasLeft();
    void ratesThinThePictures_data();
    void ratesThinThePictures();
    void lowQueueDropsPicturesOnlyWhenSoundPaces();
    void playableExtentFollowsTheAudioIndex_data();
    void playableExtentFollowsTheAudioIndex();
    void playableExtentSearchGoesOnFromTheCursor();
    void secondsAndTimeStamps_data();
    void secondsAndTimeStamps();
    void readerWaitsForACushion_data();
    void readerWaitsForACushion();
    void storedHeaderNamesItsFile_data();
    void storedHeaderNamesItsFile();
};

void TestPlaybackRules::resumeStartsWhereTheEntryWasLeft_data()
{
    // Both limits are strict. With a duration of 600 a stored 569 resumes, while 570, exactly 30
    // before the end, starts over; a stored 100 needs more than 100 playable. Every refusal gives
    // 0, the same as having nothing stored.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("playable");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("start");
    QTest::newRow("100 s of 600, fetched past it") << 100 << 200 << 600 << 100;
    QTest::newRow("100 s of 600, complete") << 100 << 600 << 600 << 100;
    QTest::newRow("590 s: less than 30 s before the end") << 590 << 600 << 600 << 0;
    QTest::newRow("exactly 30 s before the end") << 570 << 600 << 600 << 0;
    QTest::newRow("31 s before the end") << 569 << 600 << 600 << 569;
    QTest::newRow("not yet fetched") << 100 << 50 << 600 << 0;
    QTest::newRow("fetched up to the second itself") << 100 << 100 << 600 << 0;
    QTest::newRow("no stored row") << 0 << 600 << 600 << 0;
    QTest::newRow("streams not open") << 100 << -1 << 600 << 0;
}

void TestPlaybackRules::resumeStartsWhereTheEntryWasLeft()
{
    QFETCH(int, stored);
    QFETCH(int, playable);
    QFETCH(int, duration);
    QFETCH(int, start);
    QCOMPARE(resumeStart(stored, playable, duration), start);
}

void TestPlaybackRules::ratesThinThePictures_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("shown"); // pictures 0 to 11: x shown, . dropped
    // Picture 0 shows at every rate, and the thinning counts on from there. At 2.0 pictures 2, 4,
    // 6, 8 and 10 drop; at 1.5 pictures 3, 6 and 9 drop; at 4.0 only 0, 3, 7 and 11 remain.
    QTest::newRow("2.0 every second") << 2.0 << "xx.x.x.x.x.x";
    QTest::newRow("1.5 two of three") << 1.5 << "xxx.xx.xx.xx";
    QTest::newRow("1.0 all") << 1.0 << "xxxxxxxxxxxx";
    QTest::newRow("0.5 all") << 0.5 << "xxxxxxxxxxxx";
    QTest::newRow("4.0 every fourth") << 4.0 << "x..x...x...x";
}

void TestPlaybackRules::ratesThinThePictures()
{
    QFETCH(double, rate);
    QFETCH(QString, shown);
    QString actual;
    // A queue length of 31 keeps the low-queue rule out of play, so that the rate alone decides
    // here.
    for (int n = 0; n < shown.size(); ++n)
        actual += dropsPicture(n, rate, false, 31, true) ? QLatin1Char('.') : QLatin1Char('x');
    QCOMPARE(actual, shown);
    // Right after a seek every picture shows until the first one is out.
    for (int n = 0; n < shown.size(); ++n)
        QVERIFY(!dropsPicture(n, rate, true, 0, true));
}

void TestPlaybackRules::lowQueueDropsPicturesOnlyWhenSoundPaces()
{
    // The limit lies between 3 and 4 queued frames. Picture 0 stays even with an empty queue.
    QVERIFY(dropsPicture(5, 1.0, false, 3, true));
    QVERIFY(!dropsPicture(5, 1.0, false, 4, true));
    QVERIFY(!dropsPicture(0, 1.0, false, 0, true));
    // Without sound the queue holds only pictures: dropping them would keep it low for ever.
    QVERIFY(!dropsPicture(5, 1.0, false, 0, false));
    // Thinning by rate does not depend on sound: with a long queue and no sound, picture 2 at rate
    // 2.0 still drops.
    QVERIFY(dropsPicture(2, 2.0, false, 31, false));
}

void TestPlaybackRules::playableExtentFollowsTheAudioIndex_data()
{
    QTest::addColumn<qint64>("fetched");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("withIndex");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("cursor");
    // Index: one entry per second at 1000 bytes per second from 5000; header 184, time base 1/1000.
    QTest::newRow("header only") << qint64(184) << qint64(100184) << true << 0 << 0;
    // Index positions do not include the header, so the entry at 5000 begins at file byte 5184.
    // With 5184 bytes fetched none of it is there; byte 5185 is its first.
    QTest::newRow("first entry exactly at the end") << qint64(5184) << qint64(100184) << true << 0 << 0;
    QTest::newRow("first entry fetched") << qint64(5185) << qint64(100184) << true << 0 << 0;
    // 7500 less the 184 header bytes is 7316, which lies past the entries at 5000, 6000 and 7000.
    // The third carries time 2000 in a base of 1/1000, hence 2 seconds and cursor 2.
    QTest::newRow("three entries") << qint64(7500) << qint64(100184) << true << 2 << 2;
    // The last entry lies at 94000 and stands for second 89. Once it is fetched the index can
    // limit nothing more, so the whole duration of 600 counts as playable.
    QTest::newRow("every entry fetched") << qint64(99999) << qint64(100184) << true << 600 << 0;
    QTest::newRow("complete") << qint64(100184) << qint64(100184) << true << 600 << 0;
    QTest::newRow("no index") << qint64(7500) << qint64(100184) << false << 600 << 0;
}

void TestPlaybackRules::playableExtentFollowsTheAudioIndex()
{
    QFETCH(qint64, fetched);
    QFETCH(qint64, total);
    QFETCH(bool, withIndex);
    QFETCH(int, seconds);
    QFETCH(int, cursor);
    std::vector<IndexPoint> index;
    if (withIndex)
        for (int i = 0; i < 90; ++i)
            index.push_back({5000 + i * 1000, i * 1000});
    const Extent extent = playableExtent(index, 0, fetched, total, 184, 1, 1000, 600);
    QCOMPARE(extent.seconds, seconds);
    QCOMPARE(extent.cursor, cursor);
}

void TestPlaybackRules::playableExtentSearchGoesOnFromTheCursor()
{
    std::vector<IndexPoint> index;
    for (int i = 0; i < 100; ++i)
        index.push_back({i * 10000, qint64(i) * 48000}); // one second each at 1/48000
    Extent extent{0, 0};
    int last = -1;
    for (qint64 fetched = 186; fetched < 1100000; fetched += 33333) {
        // Each step adds a little over three entries of 10000 bytes, and the cursor found last is
        // handed back in. The total of 2000000 is never reached, so the final 100 comes from
        // running out of index and not from a complete file.
        extent = playableExtent(index, extent.cursor, fetched, 2000000, 186, 1, 48000, 100);
        QVERIFY(extent.seconds >= last);
        // The same answer as a search from the start.
        QCOMPARE(extent.seconds, playableExtent(index, 0, fetched, 2000000, 186, 1, 48000, 100).seconds);
        last = extent.seconds;
    }
    QCOMPARE(last, 100); // every entry fetched: the whole duration
}

void TestPlaybackRules::secondsAndTimeStamps_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("timestamp");
    QTest::newRow("inside") << 10 << qint64(15360 * 60) << qint64(153600);
    // 100 seconds would be 1536000 ticks, but the stream has only 921600, so the result stops
    // there. A duration of 0 sets no upper limit, as the last row shows.
    QTest::newRow("past the end") << 100 << qint64(15360 * 60) << qint64(15360 * 60);
    QTest::newRow("before the start") << -5 << qint64(15360 * 60) << qint64(0);
    QTest::newRow("unknown duration") << 100 << qint64(0) << qint64(1536000);
}

void TestPlaybackRules::secondsAndTimeStamps()
{
    QFETCH(int, seconds);
    QFETCH(qint64, duration);
    QFETCH(qint64, timestamp);
    QCOMPARE(streamTimestamp(seconds, 1, 15360, duration), timestamp);
    // Sound that starts before 0 (encoder priming) still reads as second 0.
    QCOMPARE(wholeSeconds(-1024, 1, 48000), 0);
    // 95999 is one tick short of two seconds; the part second is cut off, not rounded.
    QCOMPARE(wholeSeconds(95999, 1, 48000), 1);
    // Thirty hours make 5184000000 ticks, more than 32 bits hold, so the sum must stay in 64 bits.
    QCOMPARE(wholeSeconds(qint64(48000) * 3600 * 30, 1, 48000), 3600 * 30);
}

void TestPlaybackRules::readerWaitsForACushion_data()
{
    QTest::addColumn<qint64>("fetched");
    QTest::addColumn<qint64>("filePos");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("waits");
    QTest::addColumn<qint64>("target");
    const qint64 mib = 1048576;
    const qint64 big = 100 * mib;
    QTest::newRow("a block ahead") << qint64(10 * mib) << qint64(10 * mib - readBlock) << big << false
                                   << qint64(0);
    // The target is 2 MiB plus whatever the reader is ahead of the fetch: a reader at 11 MiB with
    // 10 MiB fetched needs 3 MiB. It never exceeds what is left of the file, 5000 bytes in the row
    // near the end.
    QTest::newRow("less than a block ahead")
        << qint64(10 * mib) << qint64(10 * mib - 1000) << big << true << 2 * mib;
    QTest::newRow("behind the fetch") << qint64(10 * mib) << qint64(11 * mib) << big << true << 3 * mib;
    QTest::newRow("near the end") << big - 5000 << big - 6000 << big << true << qint64(5000);
    // A complete file reads on to its end without waiting.
    QTest::newRow("complete") << big << big - 10 << big << false << qint64(0);
    // Beyond 2 GiB.
    QTest::newRow("large file") << 3000 * mib << 3000 * mib << 4000 * mib << true << 2 * mib;
}

void TestPlaybackRules::readerWaitsForACushion()
{
    QFETCH(qint64, fetched);
    QFETCH(qint64, filePos);
    QFETCH(qint64, total);
    QFETCH(bool, waits);
    QFETCH(qint64, target);
    QCOMPARE(readMustWait(fetched, filePos, total), waits);
    // A target means something only when the reader waits; the other rows carry 0 as a filler.
    if (waits) QCOMPARE(cushionTarget(fetched, filePos, total, 2), target);
}

namespace {
// Both are 12 bytes long, which gives the 24 bytes that the header builder places as one block,
// package first.
const QByteArray lid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray entry = QByteArray::fromHex("fedcba9876543210fedcba98");

// A header of the given kind and length with the identification where that kind keeps it.
QByteArray header(int kind, int length, const QByteArray& package = lid, const QByteArray& item = entry)
{
    QByteArray bytes(length, '\x5a');
    bytes[0] = char(kind);
    const int at = MediaFile::identificationOffset(kind);
    // A kind without a place for the identification, or a header too short to hold it, keeps the
    // filler bytes, which lets the table ask for such headers too.
    if (at >= 0 && at + 24 <= length) bytes.replace(at, 24, package + item);
    return bytes;
}
} // namespace

void TestPlaybackRules::storedHeaderNamesItsFile_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("error");
    // This is the length that belongs to the kind, not the number of bytes passed in: kind 3 given
    // 186 bytes still reports 184.
    QTest::addColumn<int>("length");
    // The two identifications are swapped on purpose. Kind 0 has none to compare, so the header is
    // still accepted.
    QTest::newRow("kind 0 carries no identification") << header(0, 186, entry, lid) << 0 << 186;
    QTest::newRow("kind 1") << header(1, 184) << 0 << 184;
    QTest::newRow("kind 2 keeps it at 3") << header(2, 186) << 0 << 186;
    QTest::newRow("kind 3") << header(3, 186) << 0 << 184;
    QTest::newRow("kind 3 of another entry") << header(3, 186, lid, lid) << 15 << 184;
    QTest::newRow("kind 2 of another package") << header(2, 186, entry, entry) << 15 << 186;
    // Only the first byte changes, so the identification stays where kind 2 keeps it and the
    // comparison at the place for kind 1 fails.
    QTest::newRow("kind 1 read as kind 2") << header(2, 186).replace(0, 1, "\x01") << 15 << 184;
    QTest::newRow("unknown kind 4") << header(4, 186) << 581 << 0;
    QTest::newRow("negative kind") << header(-1, 186) << 581 << 0;
    QTest::newRow("text file") << QByteArray(200, 'a') << 581 << 0;
    // One byte less than the shortest header, 184, is refused before the kind matters.
    QTest::newRow("shorter than any header") << header(3, 183) << 12 << 0;
    QTest::newRow("empty") << QByteArray() << 12 << 0;
}

void TestPlaybackRules::storedHeaderNamesItsFile()
{
    QFETCH(QByteArray, start);
    QFETCH(int, error);
    QFETCH(int, length);
    const MediaFile::Header read = MediaFile::readHeader(start, lid, entry);
    QCOMPARE(read.error, error);
    if (error == 0) QCOMPARE(read.length, length);
    if (error == 12) QCOMPARE(read.detail, 99);
}

QTEST_GUILESS_MAIN(TestPlaybackRules)
#include "tst_playbackrules.moc"
