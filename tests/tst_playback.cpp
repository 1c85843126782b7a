// The window's part in playing a lesson: watched ranges, the stored position and the viewing report,
// with the real engine and a real database.

#include "BuildProfile.h"
#include "app/CourseProgress.h"
#include "app/FileDeletions.h"
#include "app/PlaybackControl.h"
#include "app/WatchedRanges.h"
#include "downloads/DownloadQueue.h"
#include "downloads/SDownloader.h"
#include "engine/Decoder.h"
#include "store/MetaStore.h"
#include "store/Settings.h"
#include "support/HeldThread.h"
#include "support/SoundTestMain.h"
#include "support/StandIn.h"
#include "support/TestData.h"
#include "support/TestMedia.h"

// What the viewing report carries: each range's boundaries in units of 5 seconds.
using Units = QPair<qint16, qint16>;
// The alias keeps the comma of the template arguments out of the macro, which would otherwise take
// them for two arguments.
Q_DECLARE_METATYPE(Units)
using Seconds = QVector<QPair<double, double>>;
Q_DECLARE_METATYPE(Seconds)

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>
#include <optional>

namespace {
// Used throughout the run as keys in the one database. Entries get numbers of 300 and above, so
// they stay apart from these two.
const QByteArray packageId = TestMedia::Identifier(1);
const QByteArray courseId = TestMedia::Identifier(2);

// Position reports as the engine sends them: (seconds, seeked).
using Reports = QVector<QPair<int, bool>>;
using Ranges = QVector<Units>;

// A report is the 12-byte entry identifier followed by 4 bytes for each range: two big-endian
// 16-bit numbers. A report of 20 bytes gives pairs at offsets 12 and 16; an incomplete tail is
// ignored and an empty report gives no ranges.
Ranges rangesIn(const QByteArray& report)
{
    Ranges ranges;
    for (int at = 12; at + 4 <= report.size(); at += 4)
        ranges.append({qFromBigEndian<qint16>(report.constData() + at),
                       qFromBigEndian<qint16>(report.constData() + at + 2)});
    return ranges;
}
} // namespace

// The service, the database and the settings last for the whole run, while the folder, engine and
// control are new for each test and each data row. Stored positions and watched ranges therefore
// outlive a test, so one that depends on an entry having no earlier history needs an identifier of
// its own.
class TestPlayback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void jobForAnEntry_data();
    void jobForAnEntry();
    void closedRanges_data();
    void closedRanges();
    void rangesFollowJumps_data();
    void rangesFollowJumps();
    void stopStoresThePositionEvenWithoutReport();
    void keptRanges_data();
    void keptRanges();
    void keptRangesReadBackWhatTheyCan();
    void stopKeepsWhatWasWatchedJoined();
    void courseShareWatched_data();
    void courseShareWatched();
    void leftOffRoundTrips();
    void stopWithoutEntryStopsTheEngineOnly();
    void awakeFollowsTheEntryAndPlaying_data();
    void awakeFollowsTheEntryAndPlaying();

    // With the download list fetching the lesson's file, against the stand-in service.
    void lessonOpensOnceTheListLetGoOfItsFile();
    void lessonStoppedBeforeTheListLetGoNeverStarts();
    void deletionWaitsForTheRunAndTheList_data();
    void deletionWaitsForTheRunAndTheList();
    void failedDeletionIsSaidAtOnce();

private:
    // Serves a 3-second lesson slowly and queues it in a download list; when start, the list has begun
    // fetching it (the file holds some of it) on return. The complete file as it must end on disk.
    std::unique_ptr<DownloadQueue> fetchingList(CourseEntry& entry, QByteArray& complete, bool start = true);
    // Variant 0 is the normal file of a lesson; variant 1 is the low one, which the deletion tests
    // look for as well.
    QString lessonFile(const CourseEntry& entry) const
    {
        return QDir(folder->path()).filePath(entry.FileName(0));
    }
    CoursePlace place() const { return {packageId, courseId, folder->path()}; }

    QTemporaryDir serviceRoot;
    StandIn service;
    TestData data;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<Decoder> engine;
    // Built on the engine, so it is declared after it and has to be destroyed before it.
    std::unique_ptr<PlaybackControl> control;
};

void TestPlayback::initTestCase()
{
    QVERIFY(data.openDatabase());
    settings = std::make_unique<Settings>();
    QVERIFY(QDir(serviceRoot.path()).mkpath(QStringLiteral("media")));
    QVERIFY(service.start(serviceRoot.path()));
    service.useAsProxy();
}

void TestPlayback::init()
{
    folder = std::make_unique<QTemporaryDir>();
    engine = std::make_unique<Decoder>();
    control = std::make_unique<PlaybackControl>(*engine);
}

// The order matters: the control goes first because it was built on the engine, then the engine is
// stopped and destroyed, and the folder goes last, since destroying a QTemporaryDir removes the
// files a run may have had open.
void TestPlayback::cleanup()
{
    control.reset();
    engine->Stop(true);
    engine.reset();
    folder.reset();
}

// The low variant is chosen only when it is preferred and its size is not zero; size, mask and
// file name then change together. In the third row it is preferred but has size 0, so the job
// falls back to the normal file with size 9000 and mask 3.
void TestPlayback::jobForAnEntry_data()
{
    QTest::addColumn<bool>("vlow");
    QTest::addColumn<bool>("pcont");
    QTest::addColumn<qint64>("lowSize");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("resume");
    QTest::newRow("normal variant, resuming")
        << false << true << qint64(500) << ".orvo" << qint64(9000) << 3 << 42;
    QTest::newRow("low variant preferred and present")
        << true << true << qint64(500) << "L.orvo" << qint64(500) << 4 << 42;
    QTest::newRow("low variant preferred, none")
        << true << true << qint64(0) << ".orvo" << qint64(9000) << 3 << 42;
    QTest::newRow("resuming switched off")
        << false << false << qint64(500) << ".orvo" << qint64(9000) << 3 << 0;
}

void TestPlayback::jobForAnEntry()
{
    QFETCH(bool, vlow);
    QFETCH(bool, pcont);
    QFETCH(qint64, lowSize);
    CourseEntry entry;
    entry.id = TestMedia::Identifier(302);
    entry.sizes[0] = 9000;
    entry.sizes[1] = lowSize;
    entry.masks[0] = 3;
    entry.masks[1] = 4;
    // The stored position is the same for all rows, so the resume value depends on pcont alone: 42
    // with it and 0 without.
    QVERIFY(MetaStore::SetPosition(entry.id, 42));
    RunSettings run = settings->ForRun();
    run.vlow = vlow;
    run.pcont = pcont;
    // A value set only here, to show that the run's settings reach the job unchanged.
    run.aamp = 7;

    const RunJob job = PlaybackControl::JobFor(entry, {packageId, courseId, folder->path()}, run);
    QFETCH(QString, suffix);
    QFETCH(qint64, size);
    QFETCH(int, mask);
    QFETCH(int, resume);
    QCOMPARE(job.entry, entry.id);
    QCOMPARE(job.lid, packageId);
    QCOMPARE(job.folder, folder->path());
    QCOMPARE(job.fileName, QString::fromLatin1(entry.id.toHex()) + suffix);
    QCOMPARE(job.mediaSize, size);
    QCOMPARE(job.mask, mask);
    QCOMPARE(job.resume, resume);
    QCOMPARE(job.settings.aamp, 7);
    // The prefix is a path of package, build and course, with both identifiers in hexadecimal, and
    // it ends in a slash so that a name can be appended directly.
    QCOMPARE(job.prefix, QStringLiteral(".velmora.test/") + QLatin1String(packageId.toHex()) +
                             QLatin1Char('/') + QLatin1String(Profile::BuildId) + QLatin1Char('/') +
                             QLatin1String(courseId.toHex()) + QLatin1Char('/'));
}

void TestPlayback::closedRanges_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("counts");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("4 s is too short") << 0 << 4 << false << 0 << 0;
    // The limit is exclusive: a stretch must last more than 5 seconds, so 0 to 5 is dropped and 0
    // to 6 is kept whole.
    QTest::newRow("5 s is too short") << 0 << 5 << false << 0 << 0;
    QTest::newRow("6 s counts") << 0 << 6 << true << 0 << 6;
    QTest::newRow("backwards counts nothing") << 100 << 20 << false << 0 << 0;
    QTest::newRow("later stretch") << 300 << 331 << true << 300 << 331;
}

void TestPlayback::closedRanges()
{
    QFETCH(int, start);
    QFETCH(int, position);
    QFETCH(bool, counts);
    const auto range = WatchedRanges::Closed(start, position);
    QFETCH(int, first);
    QFETCH(int, last);
    QCOMPARE(range.has_value(), counts);
    // The range is read only where one is expected; the comparison above has already established
    // that it holds a value.
    if (counts) {
        QCOMPARE(range->first, double(first));
        QCOMPARE(range->last, double(last));
    }
}

// A jump closes the stretch at the last position before it, not at its target, and opens a new one
// at the target. Boundaries are divided by 5 and rounded down.
void TestPlayback::rangesFollowJumps_data()
{
    // Position reports as the engine sends them: (seconds, seeked).
    QTest::addColumn<Reports>("reports");
    QTest::addColumn<int>("stored");
    QTest::addColumn<Ranges>("ranges");
    Reports jumpAt12;
    for (int s = 0; s <= 12; ++s)
        jumpAt12.append({s, false});
    jumpAt12.append({100, true});
    for (int s = 101; s <= 130; ++s)
        jumpAt12.append({s, false});
    // The stretch 0 to 12 s gives units 0 and 2 (12 / 5 rounded down), and 100 to 130 s gives 20
    // and 26. The stored position is the last one reported, in seconds.
    QTest::newRow("seek at 12 s to 100 s, stop at 130 s") << jumpAt12 << 130 << Ranges{{0, 2}, {20, 26}};
    Reports jumpAt62;
    for (int s = 0; s <= 62; ++s)
        jumpAt62.append({s, false});
    jumpAt62.append({300, true});
    // A step of 31 seconds without the seek mark still counts as played through, so 300 to 331 s
    // becomes 60 to 66.
    jumpAt62.append({331, false});
    QTest::newRow("0 to 62 s, jump to 300 s, stop at 331 s") << jumpAt62 << 331 << Ranges{{0, 12}, {60, 66}};
    // The first stretch ends at 3 s and is too short to count. The second runs from 50 to 70 s and
    // gives 10 and 14.
    QTest::newRow("a short stretch before a jump is dropped")
        << Reports{{0, false}, {3, false}, {50, true}, {70, false}} << 70 << Ranges{{10, 14}};
}

void TestPlayback::rangesFollowJumps()
{
    QFETCH(Reports, reports);
    QFETCH(int, stored);
    QFETCH(Ranges, ranges);
    CourseEntry entry;
    entry.id = TestMedia::Identifier(300);
    entry.sizes[0] = 1000;
    entry.masks[0] = 1;
    // The folder is empty, so there is nothing to play; the run number is handed out all the same,
    // and the test feeds the position reports itself in place of the engine.
    QVERIFY(control->Open(entry, {packageId, courseId, folder->path()}, settings->ForRun()) > 0);
    for (const auto& [seconds, seeked] : reports)
        control->Position(seconds, seeked);
    const QByteArray report = control->Stop(false);
    QCOMPARE(report.left(12), entry.id);
    QCOMPARE(rangesIn(report), ranges);
    // Nothing follows the ranges: two of them make a report of 20 bytes.
    QCOMPARE(report.size(), 12 + 4 * ranges.size());
    QCOMPARE(MetaStore::Position(entry.id), stored);
    // Stopping also forgets the entry, and the run number goes back to 0, the value that stands
    // for no run.
    QVERIFY(!control->HasEntry());
    QCOMPARE(control->Run(), 0);
}

void TestPlayback::stopStoresThePositionEvenWithoutReport()
{
    CourseEntry entry;
    entry.id = TestMedia::Identifier(301);
    control->Open(entry, {packageId, courseId, folder->path()}, settings->ForRun());
    // Reaches 4 s only, which is too short for a range. The report is therefore empty, yet the
    // position must still be stored.
    for (int s = 0; s <= 4; ++s)
        control->Position(s, false);
    QVERIFY(control->Stop(false).isEmpty());
    QCOMPARE(MetaStore::Position(entry.id), 4);
    // The next opening starts afresh: no range of the previous one is carried over.
    control->Open(entry, {packageId, courseId, folder->path()}, settings->ForRun());
    QVERIFY(control->Ranges().isEmpty());
    // The current position starts at 0 although 4 is stored for this entry; it reflects this
    // opening's reports, not the database.
    QCOMPARE(control->CurrentPosition(), 0);
}

// The expected seconds are the length of the joined ranges, so time watched twice counts once: 0
// to 30 and 20 to 50 make 50 seconds, not 60.
void TestPlayback::keptRanges_data()
{
    QTest::addColumn<Seconds>("ranges");
    QTest::addColumn<Seconds>("joined");
    QTest::addColumn<int>("seconds");
    QTest::newRow("none") << Seconds{} << Seconds{} << 0;
    QTest::newRow("one") << Seconds{{10, 40}} << Seconds{{10, 40}} << 30;
    // Joining also sorts by start. The gap between 12 and 100 is not counted: 12 + 30 = 42.
    QTest::newRow("apart, out of order")
        << Seconds{{100, 130}, {0, 12}} << Seconds{{0, 12}, {100, 130}} << 42;
    QTest::newRow("overlapping") << Seconds{{0, 30}, {20, 50}} << Seconds{{0, 50}} << 50;
    QTest::newRow("touching") << Seconds{{0, 30}, {30, 45}} << Seconds{{0, 45}} << 45;
    QTest::newRow("inside another") << Seconds{{0, 100}, {20, 30}} << Seconds{{0, 100}} << 100;
    QTest::newRow("watched again") << Seconds{{5, 60}, {5, 60}} << Seconds{{5, 60}} << 55;
    // Parts of seconds widen to whole seconds; nothing before the start, nothing backwards or empty.
    QTest::newRow("fractions") << Seconds{{1.5, 9.2}} << Seconds{{1, 10}} << 9;
    // The start is cut to 0, so -20 to 10 counts 10 seconds. In the row above, 1.5 widens down to
    // 1 and 9.2 up to 10, giving 9.
    QTest::newRow("before the start") << Seconds{{-20, 10}} << Seconds{{0, 10}} << 10;
    // The range from 1 to 2 survives with a single second: joining has no minimum length, unlike
    // closing a stretch during playback.
    QTest::newRow("backwards and empty dropped") << Seconds{{50, 20}, {7, 7}, {1, 2}} << Seconds{{1, 2}} << 1;
}

void TestPlayback::keptRanges()
{
    QFETCH(Seconds, ranges);
    QFETCH(Seconds, joined);
    QFETCH(int, seconds);
    QVector<UploadRecords::Span> spans;
    for (const auto& [first, last] : ranges)
        spans.append({first, last});
    Seconds found;
    for (const auto& span : WatchedRanges::Joined(spans))
        found.append({span.first, span.last});
    QCOMPARE(found, joined);
    // Takes the ranges as they came, unjoined and unsorted, and must still count overlaps once.
    QCOMPARE(WatchedRanges::Seconds(spans), seconds);
    // Kept and read back as they were joined.
    Seconds back;
    for (const auto& span : WatchedRanges::Decoded(WatchedRanges::Encoded(spans)))
        back.append({span.first, span.last});
    QCOMPARE(back, joined);
    // Each range is kept as two 32-bit numbers, 8 bytes in all. The size follows the joined
    // ranges, so overlapping input is merged before it is written: 0 to 30 and 20 to 50 take 8
    // bytes, not 16.
    QCOMPARE(WatchedRanges::Encoded(spans).size(), 8 * joined.size());
}

void TestPlayback::keptRangesReadBackWhatTheyCan()
{
    // Two ranges take 16 bytes. Cut to 13, the record holds the first pair and 5 bytes of the
    // second, so only 0 to 10 is read back.
    const QByteArray two = WatchedRanges::Encoded({{0, 10}, {20, 30}});
    // A cut-off record keeps its whole pairs; a backward pair (a damaged row) counts nothing.
    QCOMPARE(WatchedRanges::Seconds(WatchedRanges::Decoded(two.left(13))), 10);
    QByteArray backward(8, '\0');
    // Kept ranges are little-endian, unlike the big-endian units of the report. This pair runs
    // from 90 back to 30.
    qToLittleEndian<qint32>(90, backward.data());
    qToLittleEndian<qint32>(30, backward.data() + 4);
    QVERIFY(WatchedRanges::Decoded(backward).isEmpty());
    QVERIFY(WatchedRanges::Decoded(QByteArray()).isEmpty());
    // Seven bytes are less than one pair, so nothing can be read from them.
    QVERIFY(WatchedRanges::Decoded("garbage").isEmpty());
}

// A lesson's watched ranges stay on this machine across its openings, joined; the report still carries
// only this opening's.
void TestPlayback::stopKeepsWhatWasWatchedJoined()
{
    CourseEntry entry;
    entry.id = TestMedia::Identifier(303);
    entry.sizes[0] = 1000;
    entry.masks[0] = 1;
    // Plays one whole opening of the same entry: the first report is a seek to the starting
    // second, so the stretch begins there and not at 0, then one report follows for each second up
    // to the end.
    const auto watch = [&](int from, int to) {
        if (control->Open(entry, {packageId, courseId, folder->path()}, settings->ForRun()) <= 0)
            return QByteArray("not opened");
        control->Position(from, true);
        for (int s = from; s <= to; ++s)
            control->Position(s, false);
        return control->Stop(false);
    };
    QVERIFY(!watch(0, 30).isEmpty());
    QCOMPARE(WatchedRanges::Seconds(WatchedRanges::Decoded(MetaStore::Watched(entry.id))), 30);
    const QByteArray second = watch(20, 50);
    // The report covers 20 to 50 s alone, units 4 to 10, while the record in the database joins it
    // with the earlier 0 to 30 into 50 seconds.
    QCOMPARE(rangesIn(second), Ranges({{4, 10}}));
    QCOMPARE(WatchedRanges::Seconds(WatchedRanges::Decoded(MetaStore::Watched(entry.id))), 50);
    // Too short to count: nothing kept changes.
    QVERIFY(watch(200, 203).isEmpty());
    QCOMPARE(WatchedRanges::Seconds(WatchedRanges::Decoded(MetaStore::Watched(entry.id))), 50);
}

// The three lessons last 1000 seconds together, so in these rows the expected thousandths equal
// the seconds that count: 50 seconds of the first lesson give 50.
void TestPlayback::courseShareWatched_data()
{
    // Three lessons of 100, 200 and 700 seconds, a reading and an exam.
    QTest::addColumn<Seconds>("first");
    QTest::addColumn<Seconds>("second");
    QTest::addColumn<bool>("thirdFinished");
    QTest::addColumn<int>("permille");
    QTest::newRow("nothing") << Seconds{} << Seconds{} << false << 0;
    QTest::newRow("half the first") << Seconds{{0, 50}} << Seconds{} << false << 50;
    QTest::newRow("first twice over the same part") << Seconds{{0, 50}, {10, 40}} << Seconds{} << false << 50;
    // Watched time is limited to the lesson's duration: 500 seconds of a lesson of 100 count as
    // 100.
    QTest::newRow("past the first's end counts to its end") << Seconds{{0, 500}} << Seconds{} << false << 100;
    // A finished lesson counts with its full 700 seconds even though no ranges are kept for it.
    QTest::newRow("the third played to its end") << Seconds{} << Seconds{} << true << 700;
    QTest::newRow("everything") << Seconds{{0, 100}} << Seconds{{0, 200}} << true << 1000;
    QTest::newRow("thousandths round down") << Seconds{{0, 1}} << Seconds{{0, 1}} << false << 2;
}

void TestPlayback::courseShareWatched()
{
    QFETCH(Seconds, first);
    QFETCH(Seconds, second);
    QFETCH(bool, thirdFinished);
    QFETCH(int, permille);
    CourseContents contents;
    const auto add = [&contents](int number, CourseEntry::Kind kind, int duration) {
        CourseEntry entry;
        entry.id = TestMedia::Identifier(400 + number);
        entry.kind = kind;
        entry.duration = duration;
        contents.entries.append(entry);
        return entry.id;
    };
    const QByteArray a = add(1, CourseEntry::Media, 100);
    // The reading and the exam have durations too, but must stay out of the total. With their 420
    // seconds included, 50 watched seconds would give 35 instead of 50.
    add(2, CourseEntry::Text, 120);
    const QByteArray b = add(3, CourseEntry::Media, 200);
    add(4, CourseEntry::Exam, 300);
    const QByteArray c = add(5, CourseEntry::Media, 700);
    // A lesson of unknown length counts nothing, watched or not.
    const QByteArray unknown = add(6, CourseEntry::Media, 0);
    const auto kept = [](const Seconds& ranges) {
        QVector<UploadRecords::Span> spans;
        for (const auto& [from, to] : ranges)
            spans.append({from, to});
        return WatchedRanges::Encoded(spans);
    };
    const QHash<QByteArray, QByteArray> watched{
        {a, kept(first)}, {b, kept(second)}, {unknown, kept({{0, 1000}})}};
    // The lesson of unknown length is both finished and watched for 1000 seconds here, so every
    // row also shows that it changes neither side of the share.
    QSet<QByteArray> finished{unknown};
    if (thirdFinished) finished.insert(c);
    QCOMPARE(CourseProgress::Permille(contents, watched, finished), permille);
    // A course without entries has a total of 0 seconds and must give 0, whatever is in the other
    // two arguments.
    QCOMPARE(CourseProgress::Permille(CourseContents(), watched, finished), 0);
}

void TestPlayback::leftOffRoundTrips()
{
    // Earlier tests opened and stopped entries of this course, so this also shows that playing
    // through the control alone stores no left-off record.
    QVERIFY(MetaStore::LeftOffOf(courseId).entry.isEmpty());
    // The title is outside ASCII on purpose of the comparison below: it must come back from the
    // database character for character.
    const MetaStore::LeftOff left{TestMedia::Identifier(500), QStringLiteral("5. شمارش"), 375};
    QVERIFY(MetaStore::SetLeftOff(courseId, left));
    const MetaStore::LeftOff back = MetaStore::LeftOffOf(courseId);
    QCOMPARE(back.entry, left.entry);
    QCOMPARE(back.title, left.title);
    QCOMPARE(back.permille, 375);
    // The package identifier serves here simply as the key of a second course, so that reading all
    // records has two to tell apart.
    QVERIFY(MetaStore::SetLeftOff(packageId, {TestMedia::Identifier(501), QStringLiteral("1. Other"), 1000}));
    const QHash<QByteArray, MetaStore::LeftOff> all = MetaStore::AllLeftOff();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.value(courseId).title, left.title);
    QCOMPARE(all.value(packageId).permille, 1000);
    // Not an entry: nothing is kept.
    QVERIFY(!MetaStore::SetLeftOff(courseId, {QByteArray("short"), QString(), 1}));
    // The refused write must leave the earlier record in place, neither cleared nor partly
    // changed.
    QCOMPARE(MetaStore::LeftOffOf(courseId).entry, left.entry);
    // The resume position's and the subtitle choice's rows are others: the course's left-off stays.
    QVERIFY(MetaStore::SetPosition(courseId, 9));
    QCOMPARE(MetaStore::LeftOffOf(courseId).title, left.title);
}

void TestPlayback::stopWithoutEntryStopsTheEngineOnly()
{
    const QByteArray id = TestMedia::Identifier(302);
    // With no entry open there is nothing to store a position for, so this value must survive the
    // stop.
    QVERIFY(MetaStore::SetPosition(id, 77));
    QVERIFY(control->Stop(false).isEmpty());
    QCOMPARE(MetaStore::Position(id), 77);
    // Reports of no open entry change nothing.
    control->Position(40, true);
    QVERIFY(control->Ranges().isEmpty());
}

// The screen is kept on only for video that is playing; audio needs the system alone. In the last
// row something is said to be playing, but without an open entry nothing is kept awake.
void TestPlayback::awakeFollowsTheEntryAndPlaying_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("awake");
    QTest::newRow("video playing") << true << false << true << int(Platform::Awake::Display);
    QTest::newRow("audio playing") << true << true << true << int(Platform::Awake::System);
    QTest::newRow("video paused") << true << false << false << int(Platform::Awake::None);
    QTest::newRow("no entry") << false << false << true << int(Platform::Awake::None);
}

void TestPlayback::awakeFollowsTheEntryAndPlaying()
{
    QFETCH(bool, open);
    QFETCH(bool, audio);
    QFETCH(bool, playing);
    QFETCH(int, awake);
    if (open) {
        CourseEntry entry;
        entry.id = TestMedia::Identifier(303);
        entry.audio = audio;
        control->Open(entry, place(), settings->ForRun());
    }
    QCOMPARE(int(control->AwakeWhile(playing)), awake);
}

// Each step that fails returns a null pointer, which callers must check before using the list.
// With start false, the lesson is queued but its download window is not opened, so the test can
// write the file itself.
std::unique_ptr<DownloadQueue> TestPlayback::fetchingList(CourseEntry& entry, QByteArray& complete,
                                                          bool start)
{
    entry.id = TestMedia::Identifier(400);
    TestMedia::Clip clip;
    clip.seconds = 3;
    clip.videoBitrate = QStringLiteral("2M");
    const QString stream =
        QDir(serviceRoot.path()).filePath(QStringLiteral("media/%1.mp4").arg(QString(entry.id.toHex())));
    // The clip is made once and reused by later tests and rows, since the service's folder lasts
    // for the whole run.
    if (!QFile::exists(stream) && !TestMedia::Make(stream, clip)) return nullptr;
    entry.sizes[0] = QFileInfo(stream).size();
    entry.masks[0] = 1;
    QFile media(stream);
    if (!media.open(QIODevice::ReadOnly)) return nullptr;
    // The file on disk is a header followed by the unchanged media bytes; the tests compare the
    // finished download with this whole value.
    complete = TestMedia::Header(3, packageId, entry.id) + media.readAll();
    if (!service.reset() || !service.configure({{"dl_rate", 100000}})) return nullptr;

    QSqlQuery row;
    // The folder is new for each test, so the course's row is replaced to point to the current
    // one.
    row.prepare(QStringLiteral("REPLACE INTO courses (lid, cid, info, path) VALUES (?, ?, '{}', ?)"));
    row.addBindValue(packageId);
    row.addBindValue(courseId);
    row.addBindValue(folder->path());
    if (!row.exec()) return nullptr;
    // Removes what an earlier test left queued, before the new list is created, so that the list
    // holds this lesson alone.
    QSqlQuery(QStringLiteral("DELETE FROM downloads")).exec();
    auto list = std::make_unique<DownloadQueue>();
    // A fixed clock at 23:30 falls inside the window from 23 to 24 set below, so the download
    // starts whatever the real time of day is.
    list->SetClock([] { return QDateTime(QDate(2026, 3, 10), QTime(23, 30)); });
    if (!list->Add({0, packageId, courseId, entry.id, 0, entry.sizes[0], QStringLiteral("Lesson")}))
        return nullptr;
    if (!start) return list;
    list->Window(23, 24);
    const QString file = lessonFile(entry);
    // More than 1000 bytes on disk prove that the worker is in the middle of the file, which the
    // tests need before they compete for it.
    if (!QTest::qWaitFor([&file] { return QFileInfo(file).size() > 1000; }, 20000)) return nullptr;
    return list;
}

void TestPlayback::lessonOpensOnceTheListLetGoOfItsFile()
{
    CourseEntry entry;
    QByteArray complete;
    auto list = fetchingList(entry, complete);
    QVERIFY(list);
    QVERIFY(list->Worker()->busy);

    // The control from init knows no download list, so the test makes its own, which has to ask
    // the list for the file before a run can start.
    PlaybackControl lesson(*engine, list.get());
    QSignalSpy started(engine.get(), &Decoder::Started);
    // The worker's thread is held, so it cannot let go of the file meanwhile: no run yet, and the call
    // returned without waiting for it.
    HeldThread hold(list->Worker());
    // A result of 0 means that the opening is waiting, not that it failed; the run number appears
    // later, once the worker has let go.
    QCOMPARE(lesson.Open(entry, place(), settings->ForRun()), 0);
    QVERIFY(list->PlaybackHeld());
    hold.Release();
    QTRY_VERIFY(lesson.Run() > 0);
    QVERIFY(!list->Worker()->busy);
    QVERIFY(started.wait(10000));
    // The engine's signal must belong to the run the control reports, not to some other opening.
    QCOMPARE(started.first().first().value<RunId>().number, lesson.Run());

    // Stopped, the list goes on once the engine has closed the file, and completes it.
    lesson.Stop(false);
    QVERIFY(!list->PlaybackHeld());
    QVERIFY(service.configure({{"dl_rate", QJsonValue()}}));
    QTRY_VERIFY_WITH_TIMEOUT(list->Items().isEmpty(), 30000);
    QFile file(lessonFile(entry));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Comparing every byte shows that the download, interrupted for playback, was continued
    // without a gap or a repeated part.
    QCOMPARE(file.readAll(), complete);
}

void TestPlayback::lessonStoppedBeforeTheListLetGoNeverStarts()
{
    CourseEntry entry;
    QByteArray complete;
    auto list = fetchingList(entry, complete);
    QVERIFY(list);

    PlaybackControl lesson(*engine, list.get());
    QSignalSpy playing(engine.get(), &Decoder::Playing);
    HeldThread hold(list->Worker());
    QCOMPARE(lesson.Open(entry, place(), settings->ForRun()), 0);
    // Stops while the opening is still waiting for the file. The waiting request has to be
    // withdrawn here, otherwise the worker's letting go would start a lesson that was already
    // closed.
    lesson.Stop(false);
    hold.Release();
    // Once the worker has let go, the list is free of the lesson (it takes the file up again and completes
    // it), and the engine never heard of it.
    QVERIFY(service.configure({{"dl_rate", QJsonValue()}}));
    // An empty list means that the download has finished. By then the worker has long let go, so
    // an opening that was wrongly kept would have shown up in the checks below.
    QTRY_VERIFY_WITH_TIMEOUT(list->Items().isEmpty(), 30000);
    QCOMPARE(lesson.Run(), 0);
    QCOMPARE(engine->PendingOpens(), 0);
    QVERIFY(playing.isEmpty());
}

void TestPlayback::deletionWaitsForTheRunAndTheList_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("fetching");
    QTest::newRow("nothing has the files") << false << false;
    QTest::newRow("a run plays them") << true << false;
    QTest::newRow("the list fetches them") << false << true;
}

void TestPlayback::deletionWaitsForTheRunAndTheList()
{
    QFETCH(bool, playing);
    QFETCH(bool, fetching);
    CourseEntry entry;
    QByteArray complete;
    auto list = fetchingList(entry, complete, fetching);
    QVERIFY(list);
    const QString file = lessonFile(entry);
    const QString low = QDir(folder->path()).filePath(entry.FileName(1));
    const QString other = QDir(folder->path()).filePath(QStringLiteral("notes.txt"));
    // When the list is not fetching, no file exists yet, so a complete one is written for the
    // engine to play or the deletion to remove.
    if (!fetching) {
        QFile whole(file);
        QVERIFY(whole.open(QIODevice::WriteOnly));
        whole.write(complete);
    }
    // Both are empty files. The low variant belongs to the lesson and must be deleted with it; the
    // notes do not and must remain.
    for (const QString& path : {low, other}) {
        QFile extra(path);
        QVERIFY(extra.open(QIODevice::WriteOnly));
    }
    PlaybackControl lesson(*engine, list.get());
    int run = 0;
    if (playing) {
        lesson.Open(entry, place(), settings->ForRun());
        QSignalSpy started(engine.get(), &Decoder::Started);
        QVERIFY(started.wait(10000));
        // Handed to Delete, which has to wait for this run to close the file. It stays 0 in the
        // rows where nothing plays.
        run = lesson.Run();
    }

    FileDeletions deletions(*engine, list.get());
    // The worker's thread is held while Delete runs, so it cannot let go of the file before Delete returns.
    std::optional<HeldThread> hold;
    // Only the fetching row has a worker on the file; the optional leaves the other rows without a
    // hold.
    if (fetching) hold.emplace(list->Worker());
    bool done = false;
    bool goneWhenDone = false;
    // Starts with an entry in it, so finding it empty at the end proves that the callback ran and
    // reported no failures.
    QStringList failed{QStringLiteral("not called")};
    QVERIFY(deletions.Delete(entry.id, folder->path(), run, [&](const QStringList& said) {
        done = true;
        failed = said;
        // Looked up inside the callback, because the promise is that both files are gone at that
        // moment; later the list may already have created the file again.
        goneWhenDone = !QFile::exists(file) && !QFile::exists(low);
    }));
    const bool waits = playing || fetching;
    // With nothing using the files, the callback has run before Delete returns. Otherwise the
    // deletion is pending, and the file must still be there.
    QCOMPARE(done, !waits);
    QCOMPARE(QFile::exists(file), waits);
    // Ends the hold, so the worker can let go of the file. In the playing row, the stop on the
    // next line does the same for the engine.
    hold.reset();
    if (playing) lesson.Stop(false);
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QVERIFY(failed.isEmpty());
    QVERIFY(goneWhenDone);
    QVERIFY(QFile::exists(other));
    if (fetching) {
        // Released once the files were gone: the list fetches the lesson anew, from its first byte.
        QVERIFY(service.configure({{"dl_rate", QJsonValue()}}));
        QTRY_VERIFY_WITH_TIMEOUT(list->Items().isEmpty(), 30000);
        QFile fetched(file);
        QVERIFY(fetched.open(QIODevice::ReadOnly));
        QCOMPARE(fetched.readAll(), complete);
    }
}

void TestPlayback::failedDeletionIsSaidAtOnce()
{
    CourseEntry entry;
    entry.id = TestMedia::Identifier(401);
    // A folder where the low variant's file would be cannot be removed as a file.
    QVERIFY(QDir(folder->path()).mkpath(entry.FileName(1) + QStringLiteral("/inside")));
    // Without a list and with run 0 there is nothing to wait for, so the outcome must be known
    // before Delete returns.
    FileDeletions deletions(*engine, nullptr);
    QStringList failed;
    QVERIFY(!deletions.Delete(entry.id, folder->path(), 0,
                              [&failed](const QStringList& said) { failed = said; }));
    // The normal variant does not exist here and is not reported: a missing file is no failure,
    // only one that cannot be removed.
    QCOMPARE(failed.size(), 1);
    // Each failure is a line made of the full path, a colon and a space, then the reason. The
    // reason's wording is left open.
    QVERIFY2(
        failed.first().startsWith(QDir(folder->path()).filePath(entry.FileName(1)) + QStringLiteral(": ")),
        qPrintable(failed.first()));
}

SOUND_TEST_GUILESS_MAIN(TestPlayback)
#include "tst_playback.moc"
