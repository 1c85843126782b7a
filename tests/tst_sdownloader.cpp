#include "downloads/DownloadRules.h"
#include "downloads/SDownloader.h"
#include "engine/HandOver.h"
#include "engine/MediaFile.h"
#include "platform/FileSystem.h"
#include "store/Database.h"
#include "store/DownloadStore.h"
#include "support/ImageVolume.h"
#include "support/SmallVolume.h"
#include "support/SparseFiles.h"
#include "support/StandIn.h"
#include "support/TestData.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Loopback transfers of a megabyte take milliseconds; the margin is for a loaded machine.
constexpr int jobTimeoutMs = 30000;
// The media alone. A stored file also has a header, 184 bytes for kinds 1 and 3, so a whole one of
// those is 1000184 bytes long.
constexpr qint64 mediaLength = 1000000;

const QByteArray packageId = QByteArray::fromHex("5f1a0c93e2b84d57a0c4e901");
const QByteArray courseId = QByteArray::fromHex("5f1a0c93e2b84d57a0c4e902");
const QByteArray entryId = QByteArray::fromHex("5f1a0c93e2b84d57a0c4e903");
// A lesson past 4 GiB, its media made of holes but for a few MiB.
const QByteArray largeEntryId = QByteArray::fromHex("5f1a0c93e2b84d57a0c4e904");
// The kill comes 1 MiB past the 4 GiB boundary, which leaves about 7 MiB still to fetch at that
// moment.
constexpr qint64 largeMediaSize = SparseFiles::fourGibibytes + 8 * SparseFiles::mebibyte;

QString entryName()
{
    return QString::fromLatin1(entryId.toHex());
}

// Start gets a template and not a finished address, because the kind, the first byte and the retry
// count change from one request to the next within a job.
QString addressTemplate(const QByteArray& entry = entryId)
{
    return DownloadRules::addressTemplate(packageId, courseId, entry, 0);
}

// The log keeps a list of values per query key, and the first one is taken. A missing key or a
// value that is no object falls through to a null string, so the comparison in the test fails
// without a crash.
QString queryValue(const QJsonValue& request, const char* key)
{
    const QJsonArray values =
        request.toObject().value("query").toObject().value(QLatin1String(key)).toArray();
    return values.isEmpty() ? QString() : values.first().toString();
}

// Cuts the host at its first dot: "dl0.velmora.test" gives "dl0", the part that tells the servers
// apart.
QString hostLabel(const QJsonValue& request)
{
    return request.toObject().value("host").toString().section(QLatin1Char('.'), 0, 0);
}

// One emission of SDownloader::Reported, with its arguments in the same order.
struct Report
{
    double fraction;
    int code;
    int detail;
    qint64 id;
    // A job ends with the whole file or with a code. A refusal keeps the share on disk as its
    // fraction, say 0.002 with code 404, so the fraction alone would not show the end.
    bool isFinal() const { return fraction >= 1 || code != 0; }
};

// The child of the kill tests: fetches queue row id into path through the stand-in on port until it is
// killed; the entry and its media size follow when they are not the small lesson's. It opens the test's
// database (its data folder comes with the environment), as the program does, so whatever the worker does to
// the queue row happens in the file the test reads afterwards.
int fetchUntilKilled(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    // Leaving here, or with 2 further down, is a normal exit. The parent checks for
    // QProcess::CrashExit, so a child that ended by itself cannot pass for a killed one.
    if (!Database::Open()) return 3;
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(atoi(argv[2]))));
    SDownloader worker;
    worker.busy = true;
    worker.running = true;
    const QString path = QString::fromLocal8Bit(argv[3]);
    const qint64 id = QByteArray(argv[4]).toLongLong();
    // The small lesson's call has 5 arguments counting the program name, the large one's 7, so
    // entry and size are given together or not at all.
    const QByteArray entry = argc > 6 ? QByteArray::fromHex(argv[5]) : entryId;
    const qint64 size = argc > 6 ? QByteArray(argv[6]).toLongLong() : mediaLength;
    HandOver::Queue(
        &worker, [&worker, path, id, entry, size] { worker.Start(addressTemplate(entry), path, size, id); });
    // Queued, so that app.exit is called from inside app.exec; a call before the loop runs would
    // have no effect.
    QObject::connect(
        &worker, &SDownloader::Reported, &app,
        [&app](double fraction, int code) {
            if (fraction >= 1 || code != 0) app.exit(2);
        },
        Qt::QueuedConnection);
    return app.exec();
}
} // namespace

class TestSDownloader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void completeFileEndsWithoutRequestAndLeavesTheTable();
    void emptyFileIsAskedAsKind3FromZero();
    void partialKind1FileContinuesToItsOwnLength();
    void unknownFirstByteRestartsTheFile();
    void redirectAsksTheNamedServerAfresh();
    void networkFailureRetriesAfterTheWaitWithTheOtherScheme();
    void stopEndsTheRetryWait();
    void status400RefetchesFromTheFirstByteAsKind0();
    void status400OnANewFileEndsTheJob();
    void refusalsEndTheJob_data();
    void refusalsEndTheJob();
    void unopenableFileFailsWithCode2();
    void readOnlyFolderFailsWithCode2();
    void tooLittleSpaceFailsBeforeAnyRequest();
    void fullDiskMidwayIsAWriteErrorAndTheFileStaysAPrefix();
    void killedMidFetchLeavesAPrefixThatTheNextJobContinues_data();
    void killedMidFetchLeavesAPrefixThatTheNextJobContinues();
    void progressComesOncePerPercent();
    void fileBeyondFourGibibytesKilledPastTheBoundaryResumesAtItsLength();
    void fileTooLargeForTheFolderFileSystemIsRefusedBeforeAnything_data();
    void fileTooLargeForTheFolderFileSystemIsRefusedBeforeAnything();

private:
    // Writes content as the media file in folder (the test's storage unless given).
    QString place(const QByteArray& content, const QString& folder = {});
    // Starts a job on path and waits for its final report.
    Report run(const QString& path, qint64 id = 1);
    // For cases that must act while the job runs, such as stopping it or filling the disk; run()
    // is this followed by waitFinal().
    void start(const QString& path, qint64 id = 1);
    bool waitFinal();
    QByteArray content(const QString& path);
    // Asks for the requests under the package's path. The scheme case reads the unfiltered log
    // instead, because a CONNECT names a host and has no such path.
    QJsonArray requests() { return standIn_.requests(QStringLiteral("/") + QString(packageId.toHex())); }

    // Declared before standIn_, so it is destroyed after it and the folder outlasts the server
    // that reads from it.
    QTemporaryDir serviceRoot_;
    StandIn standIn_;
    // The whole stored file, header and media, for each kind 0 to 3; the index is the kind.
    QByteArray complete_[4];
    QString largeComplete_; // the whole large lesson as it must end up stored
    std::unique_ptr<QTemporaryDir> storage_;
    std::unique_ptr<TestData> data_;
    std::unique_ptr<SDownloader> worker_;
    // The current case's reports in order of arrival. A case that runs a second job after a first
    // one here must clear it in between, because waitFinal looks at the last entry.
    QVector<Report> reports_;
};

void TestSDownloader::initTestCase()
{
    QVERIFY(serviceRoot_.isValid());
    QVERIFY(QDir(serviceRoot_.path()).mkpath(QStringLiteral("media")));
    // The fixed seed gives the same media on each run, and bytes without a pattern make a shifted
    // or repeated piece show up in the comparisons.
    QRandomGenerator random(20261216);
    QByteArray media(int(mediaLength), Qt::Uninitialized);
    for (char& byte : media)
        byte = char(random.bounded(256));
    QFile source(serviceRoot_.filePath(QStringLiteral("media/%1.mp4").arg(entryName())));
    QVERIFY(source.open(QIODevice::WriteOnly));
    QCOMPARE(source.write(media), mediaLength);
    source.close();

    largeComplete_ = serviceRoot_.filePath(QStringLiteral("complete-large.orvo"));
    QVERIFY(SparseFiles::makeLesson(
        serviceRoot_.filePath(QStringLiteral("media/%1.mp4").arg(QString(largeEntryId.toHex()))),
        largeComplete_, TestMedia::Header(3, packageId, largeEntryId), largeMediaSize));

    QVERIFY(standIn_.start(serviceRoot_.path()));
    standIn_.useAsProxy();
    QNetworkAccessManager network;
    // Fetches the lesson once per kind from byte 0, without the worker, to have files to compare
    // the worker's results with.
    for (int kind = 0; kind < 4; ++kind) {
        QNetworkReply* reply = network.get(
            QNetworkRequest(QUrl(DownloadRules::requestAddress(addressTemplate(), kind, 0, 0, 0))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // The spy is made after the request was sent, so a reply that has already finished must be
        // checked for first; waiting for its signal would run into the timeout.
        QVERIFY(reply->isFinished() || finished.wait(jobTimeoutMs));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        complete_[kind] = reply->readAll();
        // Ties the fetched files to the length the program itself works out. If the two disagreed,
        // the length checks in the cases would prove nothing.
        QCOMPARE(qint64(complete_[kind].size()), MediaFile::completeLength(kind, mediaLength));
        reply->deleteLater();
    }
}

void TestSDownloader::init()
{
    // Drops the previous case's settings and request log, so that counts such as requests().size()
    // start from zero.
    QVERIFY(standIn_.reset());
    standIn_.useAsProxy();
    storage_ = std::make_unique<QTemporaryDir>();
    QVERIFY(storage_->isValid());
    data_ = std::make_unique<TestData>();
    QVERIFY(data_->openDatabase());
    // Made after the database is open; cleanup takes the two down in the opposite order.
    worker_ = std::make_unique<SDownloader>();
    reports_.clear();
    // Queued with this as receiver, so reports_ is filled in the test's own thread and only while
    // its event loop runs. Between waits a case can read the list without it changing.
    connect(
        worker_.get(), &SDownloader::Reported, this,
        [this](double fraction, int code, int detail, qint64 id) {
            reports_.append({fraction, code, detail, id});
        },
        Qt::QueuedConnection);
}

void TestSDownloader::cleanup()
{
    // The worker's own connection goes with it, before the test's database is closed.
    worker_.reset();
    data_.reset();
    storage_.reset();
}

// Returns an empty path when the file cannot be opened or takes fewer bytes than given, which the
// cases on small volumes check. The file is closed, and so written out, when the function returns.
QString TestSDownloader::place(const QByteArray& bytes, const QString& folder)
{
    const QString path = QDir(folder.isEmpty() ? storage_->path() : folder).filePath(entryName() + ".orvo");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void TestSDownloader::start(const QString& path, qint64 id)
{
    // The caller sets both flags before Start is handed over. The worker clears busy by the end of
    // the job, which several cases check after the final report.
    worker_->busy = true;
    worker_->running = true;
    SDownloader* worker = worker_.get();
    HandOver::Queue(worker, [worker, path, id] { worker->Start(addressTemplate(), path, mediaLength, id); });
}

bool TestSDownloader::waitFinal()
{
    // Two retry waits of 15 seconds each already use up jobTimeoutMs, so the limit is twice that,
    // 60 seconds.
    QDeadlineTimer deadline(jobTimeoutMs * 2);
    while (!deadline.hasExpired()) {
        if (!reports_.isEmpty() && reports_.last().isFinal()) return true;
        // qWait runs the event loop, which is what delivers the queued reports; a plain sleep
        // would leave reports_ empty until the deadline.
        QTest::qWait(10);
    }
    return false;
}

Report TestSDownloader::run(const QString& path, qint64 id)
{
    start(path, id);
    // A timeout gives a report no case expects: the fraction is below 1 and no case asks for code
    // -100, so whichever of the two is checked first fails.
    if (!waitFinal()) return {-1, -100, 0, 0};
    return reports_.last();
}

// A file that cannot be opened reads as empty, so comparing with an empty array does not show that
// the file exists.
QByteArray TestSDownloader::content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestSDownloader::completeFileEndsWithoutRequestAndLeavesTheTable()
{
    const qint64 id = DownloadStore::Add({0, packageId, courseId, entryId, 0, mediaLength, "Lesson"});
    QVERIFY(id > 0);
    const QString path = place(complete_[3]);
    const Report last = run(path, id);
    QCOMPARE(last.fraction, 1.0);
    QCOMPARE(last.code, 0);
    QCOMPARE(last.id, id);
    // The file is whole at the start, so its one report is the final one, with no progress report
    // ahead of it.
    QCOMPARE(reports_.size(), 1);
    QCOMPARE(requests().size(), 0);
    QVERIFY(!worker_->busy);
    QVector<DownloadStore::Row> rows;
    QVERIFY(DownloadStore::List(rows));
    QVERIFY(rows.isEmpty());
    QCOMPARE(content(path), complete_[3]);
}

void TestSDownloader::emptyFileIsAskedAsKind3FromZero()
{
    const qint64 id = DownloadStore::Add({0, packageId, courseId, entryId, 0, mediaLength, "Lesson"});
    // The path is only named here and no file is made, so the worker has to create it. Other cases
    // place an empty file first.
    const QString path = QDir(storage_->path()).filePath(entryName() + ".orvo");
    const Report last = run(path, id);
    QVERIFY(last.fraction >= 1);
    const QJsonArray asked = requests();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(hostLabel(asked[0]), QStringLiteral("dl0"));
    // In the query, f is the kind asked for, bytes the position to go on from and r the number of
    // retries so far.
    QCOMPARE(queryValue(asked[0], "f"), QStringLiteral("3"));
    QCOMPARE(queryValue(asked[0], "bytes"), QStringLiteral("0"));
    QCOMPARE(queryValue(asked[0], "r"), QStringLiteral("0"));
    QCOMPARE(queryValue(asked[0], "v"), QStringLiteral("33"));
    QCOMPARE(content(path), complete_[3]);
    QVector<DownloadStore::Row> rows;
    QVERIFY(DownloadStore::List(rows));
    QVERIFY(rows.isEmpty());
}

void TestSDownloader::partialKind1FileContinuesToItsOwnLength()
{
    // The first stored byte is 1, and that byte decides the kind asked for; a file without any
    // bytes would be asked for as kind 3.
    const QString path = place(complete_[1].left(1000));
    const Report last = run(path);
    QVERIFY(last.fraction >= 1);
    const QJsonArray asked = requests();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(queryValue(asked[0], "f"), QStringLiteral("1"));
    QCOMPARE(queryValue(asked[0], "bytes"), QStringLiteral("1000"));
    QCOMPARE(content(path).size(), 184 + mediaLength);
    QCOMPARE(content(path), complete_[1]);
    // The first report gave the share already present.
    QCOMPARE(reports_.first().fraction, 1000.0 / (184 + mediaLength));
}

void TestSDownloader::unknownFirstByteRestartsTheFile()
{
    QByteArray foreign = complete_[3].left(5000);
    // Kinds run from 0 to 3, so a 7 tells the worker nothing it can continue. The 5000 bytes are
    // given up and the file is fetched as a new one.
    foreign[0] = char(7);
    const QString path = place(foreign);
    QVERIFY(run(path).fraction >= 1);
    const QJsonArray asked = requests();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(queryValue(asked[0], "f"), QStringLiteral("3"));
    QCOMPARE(queryValue(asked[0], "bytes"), QStringLiteral("0"));
    QCOMPARE(content(path), complete_[3]);
}

void TestSDownloader::redirectAsksTheNamedServerAfresh()
{
    // Only server 0 redirects, so the server it names answers with the file and two requests are
    // enough.
    QVERIFY(standIn_.configure({{"dl_redirect_hosts", QJsonArray{0}}}));
    const QString path = place(complete_[3].left(700));
    QVERIFY(run(path).fraction >= 1);
    const QJsonArray asked = requests();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(hostLabel(asked[0]), QStringLiteral("dl0"));
    QCOMPARE(hostLabel(asked[1]), QStringLiteral("dl2"));
    // Being sent to another server is not a retry, so r stays 0, while the 700 bytes on disk still
    // count as the starting point.
    QCOMPARE(queryValue(asked[1], "r"), QStringLiteral("0"));
    QCOMPARE(queryValue(asked[1], "bytes"), QStringLiteral("700"));
    QCOMPARE(content(path), complete_[3]);
}

void TestSDownloader::networkFailureRetriesAfterTheWaitWithTheOtherScheme()
{
    // The first answer breaks off; the HTTPS retry cannot pass the proxy; the HTTP one after it finishes.
    QVERIFY(standIn_.configure({{"dl_drop_after", 4000}, {"dl_drop_after_times", 1}}));
    const QString path = place(QByteArray());
    QVERIFY(run(path).fraction >= 1);
    const QJsonArray all = standIn_.requests();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0].toObject().value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(queryValue(all[0], "r"), QStringLiteral("0"));
    // HTTPS through an HTTP proxy begins with a CONNECT that carries the host but no query, so the
    // r of this second attempt cannot be read from the log.
    QCOMPARE(all[1].toObject().value("method").toString(), QStringLiteral("CONNECT"));
    QCOMPARE(all[1].toObject().value("host").toString(), QStringLiteral("dl0.velmora.test"));
    QCOMPARE(all[2].toObject().value("method").toString(), QStringLiteral("GET"));
    // The HTTPS attempt counts as a retry although it brought no bytes: r has gone from 0 to 2
    // while the file still ends at 4000.
    QCOMPARE(queryValue(all[2], "r"), QStringLiteral("2"));
    QCOMPARE(queryValue(all[2], "bytes"), QStringLiteral("4000"));
    // Each retry came after the full wait, never sooner.
    const double waitSeconds = SDownloader::retryWaitMs / 1000.0;
    QVERIFY(all[1].toObject().value("time").toDouble() - all[0].toObject().value("time").toDouble() >=
            waitSeconds);
    QVERIFY(all[2].toObject().value("time").toDouble() - all[1].toObject().value("time").toDouble() >=
            waitSeconds);
    QCOMPARE(content(path), complete_[3]);
}

void TestSDownloader::stopEndsTheRetryWait()
{
    // Without a limit on the number of times, a further answer would break off too; the request
    // count at the end shows that none was asked for.
    QVERIFY(standIn_.configure({{"dl_drop_after", 3000}}));
    const QString path = place(QByteArray());
    start(path);
    QTRY_COMPARE_WITH_TIMEOUT(QFile(path).size(), qint64(3000), jobTimeoutMs);
    // Now waiting out the 15 seconds; the stop ends that wait long before.
    QTest::qWait(300);
    // The flag is cleared before Stop is handed over, so Stop finds running already false.
    worker_->running = false;
    HandOver::Queue(worker_.get(), &SDownloader::Stop);
    // A third of the wait is 5 seconds. A stop that let the wait run out first would miss this
    // limit.
    QTRY_VERIFY_WITH_TIMEOUT(!reports_.isEmpty() && reports_.last().isFinal(), SDownloader::retryWaitMs / 3);
    QCOMPARE(reports_.last().code, -1);
    QVERIFY(!worker_->busy);
    QCOMPARE(requests().size(), 1);
    QCOMPARE(content(path), complete_[3].left(3000));
}

void TestSDownloader::status400RefetchesFromTheFirstByteAsKind0()
{
    // One refusal only, so the second request is answered and shows what the worker asks for after
    // a 400.
    QVERIFY(standIn_.configure({{"dl_status", 400}, {"dl_status_times", 1}}));
    const QString path = place(complete_[3].left(1000));
    QVERIFY(run(path).fraction >= 1);
    const QJsonArray asked = requests();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(queryValue(asked[0], "bytes"), QStringLiteral("1000"));
    // The file was of kind 3, but after the 400 its 1000 bytes are dropped and the whole is asked
    // for as kind 0. This is not counted as a retry, and the server stays the same.
    QCOMPARE(queryValue(asked[1], "f"), QStringLiteral("0"));
    QCOMPARE(queryValue(asked[1], "bytes"), QStringLiteral("0"));
    QCOMPARE(queryValue(asked[1], "r"), QStringLiteral("0"));
    QCOMPARE(hostLabel(asked[1]), QStringLiteral("dl0"));
    // Complete at the new kind's own length, not two bytes short of it.
    QCOMPARE(content(path), complete_[0]);
}

void TestSDownloader::status400OnANewFileEndsTheJob()
{
    QVERIFY(standIn_.configure({{"dl_status", 400}}));
    // The job begins with a partly stored file. The first 400 empties it, and it is as a new file
    // that it meets the second 400, which ends the job.
    const QString path = place(complete_[3].left(1000));
    const Report last = run(path);
    QCOMPARE(last.code, 400);
    // Once emptied and refused again, it is not asked a third time.
    QCOMPARE(requests().size(), 2);
    QCOMPARE(content(path), QByteArray());
}

void TestSDownloader::refusalsEndTheJob_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("498 account limit") << 498;
    QTest::newRow("499 access refused") << 499;
    QTest::newRow("404") << 404;
    QTest::newRow("500") << 500;
    QTest::newRow("503") << 503;
}

void TestSDownloader::refusalsEndTheJob()
{
    QFETCH(int, status);
    QVERIFY(standIn_.configure({{"dl_status", status}}));
    const QString path = place(complete_[3].left(2000));
    const Report last = run(path);
    QCOMPARE(last.code, status);
    // The share on disk is reported along with the code: 2000 of 1000184 bytes, about 0.002.
    QCOMPARE(last.fraction, 2000.0 / (184 + mediaLength));
    // Unlike a broken connection, an answer with one of these codes is not tried again, not even
    // 500 or 503. Unlike after a 400, the stored bytes stay.
    QCOMPARE(requests().size(), 1);
    QCOMPARE(content(path), complete_[3].left(2000));
}

void TestSDownloader::unopenableFileFailsWithCode2()
{
    // The folder "missing" does not exist and the worker does not make it, so opening the file
    // fails before anything is asked for.
    const Report last =
        run(QDir(storage_->path()).filePath(QStringLiteral("missing/") + entryName() + ".orvo"));
    QCOMPARE(last.code, 2);
    // For file errors the detail is the QFileDevice error.
    QCOMPARE(last.detail, int(QFileDevice::OpenError));
    QCOMPARE(requests().size(), 0);
}

void TestSDownloader::readOnlyFolderFailsWithCode2()
{
    SmallVolume volume(QStringLiteral("ro,size=64k"));
    if (!volume.isValid()) QSKIP(qPrintable("cannot mount a read-only volume: " + volume.problem()));
    const Report last = run(QDir(volume.path()).filePath(entryName() + ".orvo"));
    QCOMPARE(last.code, 2);
    QCOMPARE(last.detail, int(QFileDevice::OpenError));
    QCOMPARE(requests().size(), 0);
}

void TestSDownloader::tooLittleSpaceFailsBeforeAnyRequest()
{
    // After the 1000 stored bytes another 999184 are to come, more than 512 KiB can hold, so the
    // job is refused from the sizes alone.
    SmallVolume volume(QStringLiteral("size=512k"));
    if (!volume.isValid()) QSKIP(qPrintable("cannot mount a small volume: " + volume.problem()));
    const QString path = place(complete_[3].left(1000), volume.path());
    QVERIFY(!path.isEmpty());
    const Report last = run(path);
    QCOMPARE(last.code, 1);
    QCOMPARE(last.detail, 0);
    QCOMPARE(requests().size(), 0);
    QCOMPARE(content(path), complete_[3].left(1000));
}

void TestSDownloader::fullDiskMidwayIsAWriteErrorAndTheFileStaysAPrefix()
{
    // 1200 KiB are 1228800 bytes, room enough for the whole 1000184, so the check at the start
    // passes and the space runs out only while the answer is being written.
    SmallVolume volume(QStringLiteral("size=1200k"));
    if (!volume.isValid()) QSKIP(qPrintable("cannot mount a small volume: " + volume.problem()));
    // The answer pauses after 100 kB; meanwhile something else takes the rest of the volume.
    QVERIFY(standIn_.configure(
        {{"dl_stall_after", 100000}, {"dl_stall_seconds", 2}, {"dl_stall_after_times", 1}}));
    const QString path = QDir(volume.path()).filePath(entryName() + ".orvo");
    start(path);
    QTRY_VERIFY_WITH_TIMEOUT(QFile(path).size() >= 100000, jobTimeoutMs);
    QFile filler(QDir(volume.path()).filePath(QStringLiteral("filler")));
    // Unbuffered, so that each write goes to the volume and the first one that no longer fits says
    // so; a buffer would go on taking bytes in memory.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    // Fills the volume block by block until a write falls short. This has to happen during the 2
    // second pause, before the rest of the answer finds room.
    while (filler.write(block) == block.size()) {
    }
    QVERIFY(waitFinal());
    QCOMPARE(reports_.last().code, 3);
    // Qt names a full disk a resource error.
    QCOMPARE(reports_.last().detail, int(QFileDevice::ResourceError));
    const QByteArray partial = content(path);
    QVERIFY(partial.size() >= 100000);
    QVERIFY(partial.size() < complete_[3].size());
    QCOMPARE(partial, complete_[3].left(partial.size()));

    // With room again the next job continues from what is there.
    filler.close();
    QVERIFY(filler.remove());
    // Without this the first job's error would still be the last report, and waitFinal would
    // return at once with it.
    reports_.clear();
    QVERIFY(run(path).fraction >= 1);
    const QJsonArray asked = requests();
    // The log still holds the first job's request, so the new one is the last.
    QCOMPARE(queryValue(asked.last(), "bytes"), QString::number(partial.size()));
    QCOMPARE(content(path), complete_[3]);
}

void TestSDownloader::killedMidFetchLeavesAPrefixThatTheNextJobContinues_data()
{
    QTest::addColumn<int>("kind");   // of the file on disk before the job
    QTest::addColumn<int>("stored"); // its bytes before the job
    QTest::addColumn<int>("rate"); // the host's bytes per second: slow enough that the kill lands mid-answer
    QTest::addColumn<qint64>("killPast"); // the file's length the kill waits for
    // At 100000 bytes per second the whole file takes about ten seconds, and the kill falls about
    // two seconds in.
    QTest::newRow("new file, killed in its media") << 3 << 0 << 100000 << qint64(200000);
    // At 100 bytes per second the 184 bytes of header take almost two seconds, and the kill comes
    // as soon as one byte is stored.
    QTest::newRow("new file, killed in its header") << 3 << 0 << 100 << qint64(0);
    QTest::newRow("older kind, killed in its media") << 1 << 1000 << 100000 << qint64(200000);
}

void TestSDownloader::killedMidFetchLeavesAPrefixThatTheNextJobContinues()
{
    QFETCH(int, kind);
    QFETCH(int, stored);
    QFETCH(int, rate);
    QFETCH(qint64, killPast);
    // The queue row outlives the worker process: the next start finds it and the file both.
    const qint64 id = DownloadStore::Add({0, packageId, courseId, entryId, 0, mediaLength, "Lesson"});
    QVERIFY(id > 0);
    const QString path = place(complete_[kind].left(stored));
    QVERIFY(standIn_.configure({{"dl_rate", rate}}));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this same program; main sees the flag and runs the fetch instead of the tests.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--fetch-until-killed"), QString::number(standIn_.port()), path,
                 QString::number(id)});
    QVERIFY(child.waitForStarted());
    // The larger of the two makes sure the child has added something: for the older kind 200000
    // counts, not the 1000 bytes placed before.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(path).size() > qMax<qint64>(killPast, stored), jobTimeoutMs);
    // A killed process runs no destructors and flushes nothing, so what is on disk now is just
    // what the worker had already written out.
    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QByteArray partial = content(path);
    QVERIFY(partial.size() > stored && partial.size() < complete_[kind].size());
    QCOMPARE(partial, complete_[kind].left(partial.size()));
    // The first byte still names the kind the rest is asked as.
    QCOMPARE(int(partial.at(0)), kind);
    if (killPast == 0) QVERIFY(partial.size() < MediaFile::headerLength(kind));
    QVector<DownloadStore::Row> rows;
    QVERIFY(DownloadStore::List(rows));
    // The row is still there, because a row leaves the queue when its file is whole.
    QCOMPARE(rows.size(), 1);

    // A null value takes the rate limit off, so the rest comes at full speed.
    QVERIFY(standIn_.configure({{"dl_rate", QJsonValue()}}));
    QVERIFY(run(path, id).fraction >= 1);
    const QJsonArray asked = requests();
    QCOMPARE(queryValue(asked.last(), "bytes"), QString::number(partial.size()));
    QCOMPARE(queryValue(asked.last(), "f"), QString::number(kind));
    QCOMPARE(content(path), complete_[kind]);
    QVector<DownloadStore::Row> left;
    QVERIFY(DownloadStore::List(left));
    QVERIFY(left.isEmpty());
}

void TestSDownloader::progressComesOncePerPercent()
{
    const QString path = place(QByteArray());
    QVERIFY(run(path).fraction >= 1);
    // Starts below 0, so that a first report of 0 percent counts as new.
    int last = -1;
    // Leaves out the last entry, which is the final report and not progress.
    for (int i = 0; i + 1 < reports_.size(); ++i) {
        QCOMPARE(reports_[i].code, 0);
        const int percent = DownloadRules::percent(reports_[i].fraction);
        QVERIFY2(percent > last, "each progress report names a new percentage");
        last = percent;
    }
    // At most 100 progress reports, for 0 to 99 percent, and the final one.
    QVERIFY(reports_.size() <= 101);
}

void TestSDownloader::fileBeyondFourGibibytesKilledPastTheBoundaryResumesAtItsLength()
{
    const qint64 id = DownloadStore::Add({0, packageId, courseId, largeEntryId, 0, largeMediaSize, "Lesson"});
    QVERIFY(id > 0);
    // All but the last MiB before the boundary is on disk already, so only some MiB cross the loopback.
    const qint64 start = SparseFiles::fourGibibytes - SparseFiles::mebibyte;
    // From start to here are 2 MiB, about two seconds at the rate set below, with the boundary in
    // the middle.
    const qint64 killPast = SparseFiles::fourGibibytes + SparseFiles::mebibyte;
    const qint64 full = MediaFile::completeLength(3, largeMediaSize);
    const QString path = QDir(storage_->path()).filePath(QString(largeEntryId.toHex()) + ".orvo");
    QVERIFY(SparseFiles::copyPrefix(largeComplete_, path, start));
    // Slow enough that the kill lands seconds before the end.
    QVERIFY(standIn_.configure({{"dl_rate", 1000000}}));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--fetch-until-killed"), QString::number(standIn_.port()), path,
                 QString::number(id), QString(largeEntryId.toHex()), QString::number(largeMediaSize)});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile(path).size() > killPast, jobTimeoutMs);
    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const qint64 killedAt = QFile(path).size();
    QVERIFY(killedAt > killPast && killedAt < full);
    // The file matches the expected one up to its own end, so the first difference is where it
    // stops. Two equal files give -1, as checked at the end.
    QCOMPARE(SparseFiles::firstDifference(path, largeComplete_), killedAt);
    QCOMPARE(queryValue(requests().first(), "bytes"), QString::number(start));

    // Lifts the rate limit and empties the log, so the single request counted below is the new
    // job's.
    QVERIFY(standIn_.reset());
    // start() is tied to the small lesson's address and size, so the job for the large one is set
    // up here.
    worker_->busy = true;
    worker_->running = true;
    SDownloader* worker = worker_.get();
    HandOver::Queue(worker, [worker, path, id] {
        worker->Start(addressTemplate(largeEntryId), path, largeMediaSize, id);
    });
    QVERIFY(waitFinal());
    QVERIFY(reports_.last().fraction >= 1);
    // The first report of the new job gave the share on disk, past 4 GiB of it.
    QCOMPARE(reports_.first().fraction, double(killedAt) / double(full));
    const QJsonArray asked = requests();
    QCOMPARE(asked.size(), 1);
    // This position is past 4 GiB. Cut to 32 bits it would come out as little more than 1 MiB.
    QCOMPARE(queryValue(asked.first(), "bytes"), QString::number(killedAt));
    QCOMPARE(SparseFiles::firstDifference(path, largeComplete_), qint64(-1));
    QVector<DownloadStore::Row> left;
    QVERIFY(DownloadStore::List(left));
    QVERIFY(left.isEmpty());
}

void TestSDownloader::fileTooLargeForTheFolderFileSystemIsRefusedBeforeAnything_data()
{
    QTest::addColumn<bool>("exfat"); // the folder is on exFAT, else on FAT
    QTest::addColumn<int>("stored"); // bytes of the file already there; 0: no file
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("code");
    const qint64 largest = FileSystem::fatLargestFile;
    const int tooLarge = DownloadRules::FileTooLarge;
    const int noSpace = DownloadRules::NoSpace;
    // The sizes are the media's alone. With the header of 184 bytes, largest - 183 makes a whole
    // file of largest + 1 bytes and largest - 184 one of exactly largest.
    QTest::newRow("FAT, new file of 4 GiB") << false << 0 << SparseFiles::fourGibibytes << tooLarge;
    QTest::newRow("FAT, part stored, whole one byte past the limit")
        << false << 1000 << largest - 183 << tooLarge;
    // Whole at exactly the limit FAT fits; only the small volume's free space refuses it then.
    QTest::newRow("FAT, part stored, whole at the limit") << false << 1000 << largest - 184 << noSpace;
    // exFAT keeps files past 4 GiB: nothing but the free space stands in the way.
    QTest::newRow("exFAT, part stored, 4 GiB") << true << 1000 << SparseFiles::fourGibibytes << noSpace;
}

void TestSDownloader::fileTooLargeForTheFolderFileSystemIsRefusedBeforeAnything()
{
    QFETCH(bool, exfat);
    QFETCH(int, stored);
    QFETCH(qint64, size);
    QFETCH(int, code);
    ImageVolume volume(exfat ? ImageVolume::Exfat : ImageVolume::Fat);
    if (!volume.isValid()) QSKIP(qPrintable("cannot mount the file system: " + volume.problem()));
    // With nothing stored no file is made, so the check at the end can tell whether the refused
    // job created one.
    const QString path = stored > 0 ? place(complete_[3].left(stored), volume.path())
                                    : QDir(volume.path()).filePath(entryName() + ".orvo");
    QVERIFY(!path.isEmpty());
    worker_->busy = true;
    worker_->running = true;
    SDownloader* worker = worker_.get();
    HandOver::Queue(worker, [worker, path, size] { worker->Start(addressTemplate(), path, size, 1); });
    QVERIFY(waitFinal());
    QCOMPARE(reports_.last().code, code);
    QCOMPARE(reports_.last().detail, 0);
    QVERIFY(!worker_->busy);
    // The refusal comes from the size and the folder alone, before the server is asked.
    QCOMPARE(requests().size(), 0);
    // Nothing was made or changed on the volume.
    QCOMPARE(QFile::exists(path), stored > 0);
    if (stored > 0) QCOMPARE(content(path), complete_[3].left(stored));
}

int main(int argc, char** argv)
{
    // Comes before the QCoreApplication below, because fetchUntilKilled makes its own and a
    // process may have just one. The count of 5 covers the arguments up to the row id, which it
    // reads without checking.
    if (argc >= 5 && qstrcmp(argv[1], "--fetch-until-killed") == 0) return fetchUntilKilled(argc, argv);
    QCoreApplication app(argc, argv);
    TestSDownloader test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sdownloader.moc"
