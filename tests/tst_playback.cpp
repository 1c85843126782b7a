// The window's part in playing a lesson: watched ranges, the stored position and the viewing report,
// with the real engine and a real database.

#include "BuildProfile.h"
#include "app/PlaybackControl.h"
#include "app/WatchedRanges.h"
#include "engine/Decoder.h"
#include "store/MetaStore.h"
#include "store/Settings.h"
#include "support/SoundTestMain.h"
#include "support/TestData.h"
#include "support/TestMedia.h"

// What the viewing report carries: each range's boundaries in units of 5 seconds.
using Units = QPair<qint16, qint16>;
Q_DECLARE_METATYPE(Units)

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>

namespace {
const QByteArray packageId = TestMedia::Identifier(1);
const QByteArray courseId = TestMedia::Identifier(2);

// Position reports as the engine sends them: (seconds, seeked).
using Reports = QVector<QPair<int, bool>>;
using Ranges = QVector<Units>;

Ranges rangesIn(const QByteArray& report)
{
    Ranges ranges;
    for (int at = 12; at + 4 <= report.size(); at += 4)
        ranges.append({qFromBigEndian<qint16>(report.constData() + at),
                       qFromBigEndian<qint16>(report.constData() + at + 2)});
    return ranges;
}
} // namespace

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
    void stopWithoutEntryStopsTheEngineOnly();

private:
    TestData data;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<Decoder> engine;
    std::unique_ptr<PlaybackControl> control;
};

void TestPlayback::initTestCase()
{
    QVERIFY(data.openDatabase());
    settings = std::make_unique<Settings>();
}

void TestPlayback::init()
{
    folder = std::make_unique<QTemporaryDir>();
    engine = std::make_unique<Decoder>();
    control = std::make_unique<PlaybackControl>(*engine);
}

void TestPlayback::cleanup()
{
    control.reset();
    engine->Stop(true);
    engine.reset();
    folder.reset();
}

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
    QVERIFY(MetaStore::SetPosition(entry.id, 42));
    RunSettings run = settings->ForRun();
    run.vlow = vlow;
    run.pcont = pcont;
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
    if (counts) {
        QCOMPARE(range->first, double(first));
        QCOMPARE(range->last, double(last));
    }
}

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
    QTest::newRow("seek at 12 s to 100 s, stop at 130 s") << jumpAt12 << 130 << Ranges{{0, 2}, {20, 26}};
    Reports jumpAt62;
    for (int s = 0; s <= 62; ++s)
        jumpAt62.append({s, false});
    jumpAt62.append({300, true});
    jumpAt62.append({331, false});
    QTest::newRow("0 to 62 s, jump to 300 s, stop at 331 s") << jumpAt62 << 331 << Ranges{{0, 12}, {60, 66}};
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
    QVERIFY(control->Open(entry, {packageId, courseId, folder->path()}, settings->ForRun()) > 0);
    for (const auto& [seconds, seeked] : reports)
        control->Position(seconds, seeked);
    const QByteArray report = control->Stop(false);
    QCOMPARE(report.left(12), entry.id);
    QCOMPARE(rangesIn(report), ranges);
    QCOMPARE(report.size(), 12 + 4 * ranges.size());
    QCOMPARE(MetaStore::Position(entry.id), stored);
    QVERIFY(!control->HasEntry());
    QCOMPARE(control->Run(), 0);
}

void TestPlayback::stopStoresThePositionEvenWithoutReport()
{
    CourseEntry entry;
    entry.id = TestMedia::Identifier(301);
    control->Open(entry, {packageId, courseId, folder->path()}, settings->ForRun());
    for (int s = 0; s <= 4; ++s)
        control->Position(s, false);
    QVERIFY(control->Stop(false).isEmpty());
    QCOMPARE(MetaStore::Position(entry.id), 4);
    // The next opening starts afresh: no range of the previous one is carried over.
    control->Open(entry, {packageId, courseId, folder->path()}, settings->ForRun());
    QVERIFY(control->Ranges().isEmpty());
    QCOMPARE(control->CurrentPosition(), 0);
}

void TestPlayback::stopWithoutEntryStopsTheEngineOnly()
{
    const QByteArray id = TestMedia::Identifier(302);
    QVERIFY(MetaStore::SetPosition(id, 77));
    QVERIFY(control->Stop(false).isEmpty());
    QCOMPARE(MetaStore::Position(id), 77);
    // Reports of no open entry change nothing.
    control->Position(40, true);
    QVERIFY(control->Ranges().isEmpty());
}

SOUND_TEST_GUILESS_MAIN(TestPlayback)
#include "tst_playback.moc"
