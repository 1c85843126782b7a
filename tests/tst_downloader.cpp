#include "app/Access.h"
#include "engine/Downloader.h"
#include "engine/EX.h"
#include "engine/FetchSchedule.h"
#include "engine/HandOver.h"
#include "engine/MediaFile.h"
#include "platform/FileSystem.h"
#include "support/GrowOnlyFile.h"
#include "support/ImageVolume.h"
#include "support/SmallVolume.h"
#include "support/SparseFiles.h"
#include "support/StandIn.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {
// Loopback transfers of a megabyte take milliseconds; the margin is for retry waits and a loaded machine.
constexpr int fetchTimeoutMs = 30000;
// With the 184-byte header of kind 3 the whole file is 1000184 bytes, the total that offsets and
// request counts below are worked out from.
constexpr qint64 mediaLength = 1000000;
constexpr qint64 mebibyte = 1048576;

// The identifiers are 24 hex digits, so 12 bytes each, and differ only in the last byte. A mix-up
// of package, course and entry therefore shows in the stored header or in the request path.
const QByteArray packageId = QByteArray::fromHex("5f1a0c93e2b84d57a0c4e901");
const QByteArray courseId = QByteArray::fromHex("5f1a0c93e2b84d57a0c4e902");
const QByteArray entryId = QByteArray::fromHex("5f1a0c93e2b84d57a0c4e903");
// A lesson past 4 GiB, its media made of holes but for a few MiB.
const QByteArray largeEntryId = QByteArray::fromHex("5f1a0c93e2b84d57a0c4e904");
// 4294967296 + 4194304 = 4299161600 bytes of media. Offsets near the end do not fit in 32 bits,
// which is the point of the large lesson.
constexpr qint64 largeMediaSize = SparseFiles::fourGibibytes + 4 * mebibyte;

// Begins with the dot of the domain, so that "dl" and a host number can be put directly in front
// of it to form the full host name.
QString prefix()
{
    return QStringLiteral(".velmora.test/%1/access/%2/")
        .arg(QString(packageId.toHex()), QString(courseId.toHex()));
}

QString entryName()
{
    return QString::fromLatin1(entryId.toHex());
}

// Carries the .orvo ending already, unlike entryName(), to which callers append it themselves.
QString largeName()
{
    return QString::fromLatin1(largeEntryId.toHex()) + QStringLiteral(".orvo");
}

// The log keeps a list of values per query key and this takes the first. A missing key gives an
// empty string through Qt's undefined JSON values, so the caller's comparison fails instead of
// crashing.
QString queryValue(const QJsonValue& request, const char* key)
{
    return request.toObject()
        .value("query")
        .toObject()
        .value(QLatin1String(key))
        .toArray()
        .first()
        .toString();
}

// Cuts the logged host at its first dot: dl11.velmora.test gives dl11.
QString hostLabel(const QJsonValue& request)
{
    return request.toObject().value("host").toString().section(QLatin1Char('.'), 0, 0);
}
} // namespace

// Qt Test runs each private slot as a test, feeding it the rows of the slot of the same name
// ending in _data. The members split into fixtures built once for the whole run and objects owned
// by a single test.
class TestDownloader : public QObject
{
    Q_OBJECT

private slots:
    // Called by Qt Test itself: the first once before all tests, the other two around every test
    // function and every data row, also when a check has failed or the test was skipped.
    void initTestCase();
    void init();
    void cleanup();

    // Rules
    void headerLengthByKind_data();
    void headerLengthByKind();
    void hostsFromMask_data();
    void hostsFromMask();
    void hostNumberAlternatesEveryPass_data();
    void hostNumberAlternatesEveryPass();
    void hostAddressNamesSchemeHostAndPath_data();
    void hostAddressNamesSchemeHostAndPath();
    void requestUrlCarriesOffsetAttemptKindAndBuild();
    void transferTimeoutGrowsPerTwoPasses_data();
    void transferTimeoutGrowsPerTwoPasses();
    void retryWaitAndMessageSchedule_data();
    void retryWaitAndMessageSchedule();
    void freeSpaceShortfallInWholeMebibytes_data();
    void freeSpaceShortfallInWholeMebibytes();
    void driveTextEndsWithLeftToRightMark();

    // Stand-in download hosts
    void hostServesHeaderOfAskedKind_data();
    void hostServesHeaderOfAskedKind();

    // Fetching
    void completeFileSendsNoRequest();
    void partialKind3FileContinuesAtItsLength();
    void olderKindContinuesWithItsKind_data();
    void olderKindContinuesWithItsKind();
    void status500RestartsOlderKindAsKind3();
    void failedTruncationStopsTheFetch();
    void unknownKindFailsBeforeAnyRequest_data();
    void unknownKindFailsBeforeAnyRequest();
    void maskZeroUsesHostZeroOnly();
    void mask0x21UsesHostNames0And1And10And11();
    void redirectDropsTheHost();
    void redirectFromEveryHostEndsWith580();
    void statusAbove500EndsWithThatCode();
    void shortFirstAnswerIsNotReadyBeforeTheHeader();
    void faultyTransfersStillYieldTheExactFile_data();
    void faultyTransfersStillYieldTheExactFile();
    void failureMessageFromTenthRequestWithOneHost();
    void stopWhileWaitingEndsQuietly_data();
    void stopWhileWaitingEndsQuietly();
    void tooLittleFreeSpaceFailsWith14();
    void fullDriveKeepsThePrefixAndTheNextFetchGoesOn();
    void fileBeyondFourGibibytesResumesAtItsExactLengthAfterAStop();
    void lessonTooLargeForTheFolderFileSystemIsRefusedBeforeAnyRequest_data();
    void lessonTooLargeForTheFolderFileSystemIsRefusedBeforeAnyRequest();

private:
    // The storage file holding content, open for reading and writing, and a Downloader on it.
    void open(const QByteArray& content);
    // A Downloader on file_, already open.
    void attach();
    // False means the time-out passed with the fetch still running. True says only that it ended,
    // so callers check error separately.
    bool fetchToEnd();
    QByteArray fileContent();
    // The path of every lesson starts with the package identifier, as prefix() builds it, so this
    // filter picks out the lesson requests.
    QJsonArray downloads() { return standIn_.requests(QStringLiteral("/") + QString(packageId.toHex())); }

    // Shared by all tests and only read after initTestCase. Declared before standIn_, so the
    // folder is removed after the host serving from it is gone.
    QTemporaryDir serviceRoot_;
    StandIn standIn_;
    QByteArray media_;
    QByteArray complete_[4]; // the whole file of each kind, as a host serves it from offset 0
    QString largeComplete_;  // the whole large lesson as it must end up stored

    // Owned by one test at a time. The order matters for destruction too: members go in reverse,
    // so the Downloader goes before its file, and the file before the folder or volume holding it.
    std::unique_ptr<SmallVolume> volume_;
    std::unique_ptr<ImageVolume> image_;
    std::unique_ptr<QTemporaryDir> storage_;
    std::unique_ptr<QFile> file_;
    std::unique_ptr<Downloader> downloader_;
};

// Writes the source media, starts the host and then fetches each header kind whole, so the
// reference files come from the host rather than from code that repeats its header layout.
void TestDownloader::initTestCase()
{
    QVERIFY(serviceRoot_.isValid());
    QVERIFY(QDir(serviceRoot_.path()).mkpath(QStringLiteral("media")));
    // The fixed seed gives the same bytes on every run, so a failing comparison can be repeated.
    // Random content also makes shifted or doubled blocks visible, which a repeating pattern could
    // hide.
    QRandomGenerator random(20240611);
    media_.resize(int(mediaLength));
    for (char& byte : media_)
        byte = char(random.bounded(256));
    QFile source(serviceRoot_.filePath(QStringLiteral("media/%1.mp4").arg(entryName())));
    QVERIFY(source.open(QIODevice::WriteOnly));
    QCOMPARE(source.write(media_), mediaLength);
    // Closing writes out what QFile still buffers, before the host reads the file.
    source.close();

    largeComplete_ = serviceRoot_.filePath(QStringLiteral("complete-") + largeName());
    // The one call gets both paths, so the media the host serves and the expected stored lesson
    // are made together, the latter with a kind 3 header.
    QVERIFY(SparseFiles::makeLesson(
        serviceRoot_.filePath(QStringLiteral("media/%1.mp4").arg(QString(largeEntryId.toHex()))),
        largeComplete_, TestMedia::Header(3, packageId, largeEntryId), largeMediaSize));

    QVERIFY(standIn_.start(serviceRoot_.path()));
    // The tests ask for names such as dl0.velmora.test, which have to arrive at the local host
    // instead of being looked up.
    standIn_.useAsProxy();

    QNetworkAccessManager network;
    for (int kind = 0; kind < 4; ++kind) {
        // The address is spelled out here and not taken from FetchSchedule, so the fixtures do not
        // depend on the code under test.
        const QUrl url(QStringLiteral("http://dl0") + prefix() + entryName() +
                       QStringLiteral(".orvo?bytes=0&r=0&f=%1&v=33").arg(kind));
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // The spy counts only signals sent after it was made. Asking isFinished first keeps this
        // from waiting for a signal that has already gone by.
        QVERIFY(reply->isFinished() || finished.wait(fetchTimeoutMs));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        complete_[kind] = reply->readAll();
        reply->deleteLater();
    }
}

// Tests compare exact request counts and set their own faults, so each must start with an empty
// log and no settings from the test before.
void TestDownloader::init()
{
    QVERIFY(standIn_.reset());
    standIn_.useAsProxy();
    storage_ = std::make_unique<QTemporaryDir>();
    QVERIFY(storage_->isValid());
}

// Ends a fetch that may still be running, for example after a check failed halfway, before
// anything it uses is destroyed.
void TestDownloader::cleanup()
{
    if (downloader_) {
        // The flag is set first, so it is already visible when the queued Abort runs.
        downloader_->stop = true;
        HandOver::Queue(downloader_.get(), &Downloader::Abort);
        // QTRY keeps the event loop turning while it waits, so queued calls and network events are
        // still delivered.
        QTRY_VERIFY_WITH_TIMEOUT(!downloader_->busy, fetchTimeoutMs);
    }
    // The Downloader holds a plain pointer to the file, so it goes first. The file is closed
    // before the folder or volume under it is taken away.
    downloader_.reset();
    file_.reset();
    storage_.reset();
    volume_.reset();
    image_.reset();
}

// Needs the folder made by init. The content is flushed so that the length on disk already equals
// content.size() when Prepare looks at the file.
void TestDownloader::open(const QByteArray& content)
{
    file_ = std::make_unique<QFile>(storage_->filePath(entryName() + QStringLiteral(".orvo")));
    QVERIFY(file_->open(QIODevice::ReadWrite | QIODevice::Truncate));
    QCOMPARE(file_->write(content), qint64(content.size()));
    QVERIFY(file_->flush());
    attach();
}

// Replaces any earlier Downloader, which must have finished its fetch. The new one only borrows
// file_, so file_ has to outlive it. Nothing is sent until Prepare is called.
void TestDownloader::attach()
{
    downloader_ = std::make_unique<Downloader>();
    downloader_->file = file_.get();
    downloader_->SetPrefix(prefix());
}

// Relies on Prepare having set busy before it returns. Otherwise this would report the end of a
// fetch that had not begun. qWait runs the event loop between looks, where a plain sleep would
// block it.
bool TestDownloader::fetchToEnd()
{
    QDeadlineTimer deadline(fetchTimeoutMs);
    while (downloader_->busy && !deadline.hasExpired())
        QTest::qWait(20);
    return !downloader_->busy;
}

QByteArray TestDownloader::fileContent()
{
    // The Downloader writes through this same QFile, and seek moves the one position they share.
    // The mutex is not recursive, so do not call this while holding it.
    std::lock_guard<std::mutex> lock(downloader_->fileMutex);
    file_->seek(0);
    return file_->readAll();
}

// An identification of -1 means that the kind stores no identifiers. Length 0 stands for an
// unknown kind.
void TestDownloader::headerLengthByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("identification");

    QTest::newRow("kind 0") << 0 << 186 << -1;
    QTest::newRow("kind 1") << 1 << 184 << 1;
    QTest::newRow("kind 2") << 2 << 186 << 3;
    QTest::newRow("kind 3") << 3 << 184 << 1;
    QTest::newRow("kind 4 unknown") << 4 << 0 << -1;
    QTest::newRow("negative unknown") << -1 << 0 << -1;
}

// isKnownKind must agree with headerLength: a kind is known exactly when its header length is not
// 0.
void TestDownloader::headerLengthByKind()
{
    QFETCH(int, kind);
    QFETCH(int, length);
    QFETCH(int, identification);

    QCOMPARE(MediaFile::headerLength(kind), length);
    QCOMPARE(MediaFile::isKnownKind(kind), length != 0);
    QCOMPARE(MediaFile::identificationOffset(kind), identification);
}

// Bit n of the mask selects host n, for n from 0 to 9. 0x21 is binary 100001, so hosts 0 and 5.
void TestDownloader::hostsFromMask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QList<int>>("hosts");

    QTest::newRow("0 means host 0") << 0 << QList<int>{0};
    // Zero and negative masks both fall back to host 0, so the caller still has a host to ask.
    QTest::newRow("negative means host 0") << -7 << QList<int>{0};
    QTest::newRow("0x21") << 0x21 << QList<int>{0, 5};
    QTest::newRow("host 9 alone") << 0x200 << QList<int>{9};
    QTest::newRow("all ten") << 0x3ff << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("bits past 9 ignored") << 0x401 << QList<int>{0};
    // 0xc00 sets bits 10 and 11 alone. The mask is positive, so the fallback to host 0 does not
    // apply and the list comes out empty.
    QTest::newRow("only bits past 9") << 0xc00 << QList<int>{};
}

void TestDownloader::hostsFromMask()
{
    QFETCH(int, mask);
    QFETCH(QList<int>, hosts);
    QCOMPARE(FetchSchedule::maskHosts(mask), hosts);
}

// Every host has two names, 2 * host and 2 * host + 1. A pass asks each host once; even passes use
// the first name, odd passes the second.
void TestDownloader::hostNumberAlternatesEveryPass_data()
{
    QTest::addColumn<QList<int>>("hosts");
    QTest::addColumn<QList<int>>("numbers"); // for attempts 0, 1, 2, ...

    QTest::newRow("one host") << QList<int>{0} << QList<int>{0, 1, 0, 1};
    QTest::newRow("host 3") << QList<int>{3} << QList<int>{6, 7, 6, 7};
    QTest::newRow("hosts 5 and 0") << QList<int>{5, 0} << QList<int>{10, 0, 11, 1, 10, 0, 11, 1};
    // Attempt 4 of three hosts is in pass 4 / 3 = 1 at index 4 % 3 = 1, which is host 9, so the
    // number is 2 * 9 + 1 = 19. Attempt 6 opens pass 2 and is back at 4.
    QTest::newRow("three hosts") << QList<int>{2, 9, 4} << QList<int>{4, 18, 8, 5, 19, 9, 4, 18, 8};
}

void TestDownloader::hostNumberAlternatesEveryPass()
{
    QFETCH(QList<int>, hosts);
    QFETCH(QList<int>, numbers);
    for (int attempt = 0; attempt < numbers.size(); ++attempt)
        QCOMPARE(FetchSchedule::hostNumber(hosts, attempt), numbers.at(attempt));
}

// The address is the scheme, "dl", the number and then the path unchanged. The path brings its own
// leading dot and domain.
void TestDownloader::hostAddressNamesSchemeHostAndPath_data()
{
    QTest::addColumn<bool>("secure");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("address");

    // Hides the prefix() function above within this method. The last row uses it to tie
    // Access::DownloadPrefix to the form that hostAddress expects.
    const QString prefix = Access::DownloadPrefix(QByteArray::fromHex("0123456789abcdef01234567"),
                                                  QByteArray::fromHex("89abcdef0123456789abcdef"));
    QTest::newRow("plain") << false << 0 << ".velmora.test/a/b/c/d.orvo"
                           << "http://dl0.velmora.test/a/b/c/d.orvo";
    QTest::newRow("secure") << true << 1 << ".velmora.test/a/b/c/d.orvo"
                            << "https://dl1.velmora.test/a/b/c/d.orvo";
    // 19 is the largest number the ten hosts can give: host 9 in an odd pass.
    QTest::newRow("two digits") << false << 19 << ".x/f.orvo"
                                << "http://dl19.x/f.orvo";
    QTest::newRow("the host alone") << false << 10 << QString() << "http://dl10";
    QTest::newRow("the secure host alone") << true << 7 << QString() << "https://dl7";
    // Filling a template with successive arg() calls could replace the %1 and %2 inside the path,
    // so the path has to stay out of such substitution.
    QTest::newRow("placeholders are taken literally") << true << 2 << ".x/%1/%2.orvo"
                                                      << "https://dl2.x/%1/%2.orvo";
    QTest::newRow("the download prefix follows the number")
        << false << 3 << prefix + QStringLiteral("f.orvo")
        << QStringLiteral("http://dl3.velmora.test/0123456789abcdef01234567/") + Access::PathSegment() +
               QStringLiteral("/89abcdef0123456789abcdef/f.orvo");
}

void TestDownloader::hostAddressNamesSchemeHostAndPath()
{
    QFETCH(bool, secure);
    QFETCH(int, number);
    QFETCH(QString, path);
    // QTEST fetches the expected value from the column named here and compares it with the result.
    QTEST(FetchSchedule::hostAddress(secure, number, path), "address");
}

void TestDownloader::requestUrlCarriesOffsetAttemptKindAndBuild()
{
    // The offset 5000000000 is above 4294967295, so it would come out wrong if it passed through a
    // 32-bit integer on its way into the URL.
    QCOMPARE(FetchSchedule::requestUrl(11, QStringLiteral(".velmora.test/a/b/c/d.orvo"), 5000000000LL, 7, 1),
             QStringLiteral("http://dl11.velmora.test/a/b/c/d.orvo?bytes=5000000000&r=7&f=1&v=33"));
    // A path is taken literally even where it looks like a placeholder.
    QCOMPARE(FetchSchedule::requestUrl(0, QStringLiteral(".x/%1/%2.orvo"), 0, 0, 3),
             QStringLiteral("http://dl0.x/%1/%2.orvo?bytes=0&r=0&f=3&v=33"));
    QCOMPARE(FetchSchedule::hostOrigin(10), QStringLiteral("http://dl10"));
}

// The limit is 1 s plus 1 s for every two full passes already made, up to 20 s. With 2 hosts two
// passes are 4 requests: attempt 3 gives 3 / 4 = 0 and 1 s, attempt 4 gives 1 and 2 s.
void TestDownloader::transferTimeoutGrowsPerTwoPasses_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("attempt"); // before counting the request
    QTest::addColumn<int>("timeoutMs");

    QTest::newRow("2 hosts, first") << 2 << 0 << 1000;
    QTest::newRow("2 hosts, fourth") << 2 << 3 << 1000;
    QTest::newRow("2 hosts, fifth") << 2 << 4 << 2000;
    QTest::newRow("2 hosts, eighth") << 2 << 7 << 2000;
    QTest::newRow("2 hosts, ninth") << 2 << 8 << 3000;
    QTest::newRow("1 host, second") << 1 << 1 << 1000;
    QTest::newRow("1 host, third") << 1 << 2 << 2000;
    // 38 / 2 = 19 completed pairs of passes, so 1 + 19 = 20 s, the first attempt at which one host
    // reaches the cap.
    QTest::newRow("1 host, cap reached") << 1 << 38 << 20000;
    QTest::newRow("1 host, capped") << 1 << 1000 << 20000;
    QTest::newRow("10 hosts, capped") << 10 << 2000000 << 20000;
}

void TestDownloader::transferTimeoutGrowsPerTwoPasses()
{
    QFETCH(int, count);
    QFETCH(int, attempt);
    QFETCH(int, timeoutMs);
    QCOMPARE(FetchSchedule::transferTimeoutMs(attempt, count), timeoutMs);
}

// The wait is 2 steps plus 2 for every two full passes, at most 20. The message starts after ten
// full passes. Unlike the transfer time-out, the count here includes the request that has just
// failed.
void TestDownloader::retryWaitAndMessageSchedule_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("attempts"); // requests sent, the failed one included
    QTest::addColumn<int>("steps");    // of 100 ms
    QTest::addColumn<bool>("message");

    // Two hosts: 0.2 s after the first three failures, 0.4 s after the next four, 0.6 s after the next
    // four...
    QTest::newRow("2 hosts, 1st failure") << 2 << 1 << 2 << false;
    QTest::newRow("2 hosts, 3rd failure") << 2 << 3 << 2 << false;
    QTest::newRow("2 hosts, 4th failure") << 2 << 4 << 4 << false;
    QTest::newRow("2 hosts, 7th failure") << 2 << 7 << 4 << false;
    QTest::newRow("2 hosts, 8th failure") << 2 << 8 << 6 << false;
    // 19 / 4 = 4 gives 2 + 2 * 4 = 10 steps. One failure later 20 / 4 = 5 gives 12, and 20
    // requests are ten passes of two hosts, so wait and message change together.
    QTest::newRow("2 hosts, 19th failure") << 2 << 19 << 10 << false;
    QTest::newRow("2 hosts, 20th failure") << 2 << 20 << 12 << true;
    QTest::newRow("2 hosts, 36th failure: 2 s") << 2 << 36 << 20 << true;
    QTest::newRow("2 hosts, 500th failure: still 2 s") << 2 << 500 << 20 << true;
    QTest::newRow("1 host, 1st failure") << 1 << 1 << 2 << false;
    QTest::newRow("1 host, 2nd failure") << 1 << 2 << 4 << false;
    QTest::newRow("1 host, 9th failure") << 1 << 9 << 10 << false;
    QTest::newRow("1 host, 10th failure") << 1 << 10 << 12 << true;
    QTest::newRow("10 hosts, 99th failure") << 10 << 99 << 10 << false;
    // The message threshold scales with the number of hosts: 10 * 10 = 100 requests here against
    // 10 for a single host.
    QTest::newRow("10 hosts, 100th failure") << 10 << 100 << 12 << true;
}

void TestDownloader::retryWaitAndMessageSchedule()
{
    QFETCH(int, count);
    QFETCH(int, attempts);
    QFETCH(int, steps);
    QFETCH(bool, message);
    QCOMPARE(FetchSchedule::retrySteps(attempts, count), steps);
    QCOMPARE(FetchSchedule::showsFailure(attempts, count), message);
}

// The shortfall is rounded down to whole MiB, so 0 and -1 must be kept apart: 0 means that the
// file does not fit but lacks less than one MiB, -1 that it fits.
void TestDownloader::freeSpaceShortfallInWholeMebibytes_data()
{
    QTest::addColumn<qint64>("needed");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<qint64>("missing"); // -1: it fits

    QTest::newRow("plenty") << qint64(10) << qint64(1000) << qint64(-1);
    QTest::newRow("exact fit") << 5 * mebibyte << 5 * mebibyte << qint64(-1);
    QTest::newRow("nothing needed, nothing free") << qint64(0) << qint64(0) << qint64(-1);
    QTest::newRow("one byte short") << 5 * mebibyte + 1 << 5 * mebibyte << qint64(0);
    QTest::newRow("short by 0.5 MiB") << 3 * mebibyte << 3 * mebibyte - mebibyte / 2 << qint64(0);
    QTest::newRow("short by 1 MiB") << 3 * mebibyte << 2 * mebibyte << qint64(1);
    QTest::newRow("short by 1.5 MiB") << 3 * mebibyte << 3 * mebibyte / 2 << qint64(1);
    // 149 * 1048576 / 10 is 15623782 bytes, a little under 14.9 MiB, which rounds down to 14.
    QTest::newRow("short by 14.9 MiB") << 20 * mebibyte << 20 * mebibyte - 149 * mebibyte / 10 << qint64(14);
    // The 5 GiB missing are 5368709120 bytes, past the 32-bit range, so the subtraction has to be
    // done in 64 bits before dividing down to 5120.
    QTest::newRow("past 2 GiB") << 6 * 1024 * mebibyte << 1024 * mebibyte << qint64(5 * 1024);
    // One byte below 3 MiB is missing, and rounding down leaves 2.
    QTest::newRow("nothing free") << mebibyte * 3 - 1 << qint64(0) << qint64(2);
}

void TestDownloader::freeSpaceShortfallInWholeMebibytes()
{
    QFETCH(qint64, needed);
    QFETCH(qint64, available);
    QFETCH(qint64, missing);
    QCOMPARE(FetchSchedule::missingMebibytes(needed, available), missing);
}

void TestDownloader::driveTextEndsWithLeftToRightMark()
{
    QCOMPARE(FetchSchedule::driveText(QStringLiteral("C:/")), QStringLiteral("C:/") + QChar(0x200E));
    // One visible character plus the invisible mark U+200E makes a length of 2.
    QCOMPARE(FetchSchedule::driveText(QStringLiteral("/")).size(), 2);
}

void TestDownloader::hostServesHeaderOfAskedKind_data()
{
    QTest::addColumn<int>("kind");
    for (int kind = 0; kind < 4; ++kind)
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(kind))) << kind;
}

// Checks the fixtures themselves. The fetch tests compare stored files with complete_, so a wrong
// header there would mislead all of them.
void TestDownloader::hostServesHeaderOfAskedKind()
{
    QFETCH(int, kind);
    const QByteArray& whole = complete_[kind];
    const int length = MediaFile::headerLength(kind);
    QCOMPARE(qint64(whole.size()), length + mediaLength);
    // The first byte of a file is its kind. Prepare depends on this to recognise what is already
    // stored.
    QCOMPARE(int(whole.at(0)), kind);
    QCOMPARE(whole.mid(length), media_);
    const int at = MediaFile::identificationOffset(kind);
    // Kind 0 has offset -1 and nothing to look up. In the others the 12-byte package identifier is
    // followed directly by the entry's: bytes 1 to 12 and 13 to 24 for kind 3.
    if (at >= 0) {
        QCOMPARE(whole.mid(at, MediaFile::identifierLength), packageId);
        QCOMPARE(whole.mid(at + MediaFile::identifierLength, MediaFile::identifierLength), entryId);
    }
}

// With all 1000184 bytes stored, Prepare has to report the file ready without starting a fetch.
void TestDownloader::completeFileSendsNoRequest()
{
    open(complete_[3]);
    QVERIFY(downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 1));
    QVERIFY(downloader_->ready);
    QVERIFY(!downloader_->busy);
    QCOMPARE(downloader_->bytes.load(), qint64(complete_[3].size()));
    // Anything queued would have gone out by now.
    QTest::qWait(300);
    QVERIFY(standIn_.requests().isEmpty());
    // The counter is still 0, so no request was even begun, whether or not it reached the host.
    QCOMPARE(downloader_->attempt.load(), 0);
}

// 300000 bytes include the 184-byte header, so the file can be read at once while the rest is
// fetched.
void TestDownloader::partialKind3FileContinuesAtItsLength()
{
    open(complete_[3].left(300000));
    QVERIFY(downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 1));
    QVERIFY(downloader_->ready);
    QVERIFY(fetchToEnd());
    QCOMPARE(downloader_->error.load(), 0);

    const QJsonArray requests = downloads();
    QCOMPARE(requests.size(), 1);
    // The offset counts from the start of the stored file, header included. It is not a position
    // in the media.
    QCOMPARE(queryValue(requests.at(0), "bytes"), QStringLiteral("300000"));
    QCOMPARE(queryValue(requests.at(0), "r"), QStringLiteral("0"));
    QCOMPARE(queryValue(requests.at(0), "f"), QStringLiteral("3"));
    QCOMPARE(queryValue(requests.at(0), "v"), QStringLiteral("33"));
    QCOMPARE(requests.at(0).toObject().value("path").toString(),
             QStringLiteral("/%1/access/%2/%3.orvo")
                 .arg(QString(packageId.toHex()), QString(courseId.toHex()), entryName()));
    // Mask 1 has only bit 0 set, so host 0 is asked, and the first pass uses its even name.
    QCOMPARE(hostLabel(requests.at(0)), QStringLiteral("dl0"));
    QCOMPARE(fileContent(), complete_[3]);
    QCOMPARE(downloader_->bytes.load(), qint64(complete_[3].size()));
}

// The lengths cover three cases: well past the header, 2 bytes past the 184-byte header of kind 1,
// and inside the 186-byte header of kind 2.
void TestDownloader::olderKindContinuesWithItsKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("length");

    QTest::newRow("kind 0") << 0 << 5000;
    QTest::newRow("kind 1") << 1 << 186;
    QTest::newRow("kind 2, inside the header") << 2 << 100;
}

void TestDownloader::olderKindContinuesWithItsKind()
{
    QFETCH(int, kind);
    QFETCH(int, length);

    open(complete_[kind].left(length));
    // An older header may yet be replaced, so it is not read before the host has answered.
    QVERIFY(!downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 1));
    // The kind is known as soon as Prepare returns, so it was read from the stored first byte and
    // not learned from the host.
    QCOMPARE(downloader_->kind.load(), kind);
    QVERIFY(fetchToEnd());
    QVERIFY(downloader_->ready);

    const QJsonArray requests = downloads();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(queryValue(requests.at(0), "bytes"), QString::number(length));
    QCOMPARE(queryValue(requests.at(0), "f"), QString::number(kind));
    QCOMPARE(fileContent(), complete_[kind]);
}

// Status 500 in reply to an older kind tells the Downloader to drop what it has: it empties the
// file and asks again from offset 0 with kind 3. The host sends the status once, so the second
// request is served.
void TestDownloader::status500RestartsOlderKindAsKind3()
{
    QVERIFY(standIn_.configure({{"dl_status", 500}, {"dl_status_times", 1}}));
    open(complete_[2].left(40000));
    QVERIFY(!downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 1));
    QVERIFY(fetchToEnd());
    QCOMPARE(downloader_->error.load(), 0);

    const QJsonArray requests = downloads();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(queryValue(requests.at(0), "f"), QStringLiteral("2"));
    QCOMPARE(queryValue(requests.at(0), "bytes"), QStringLiteral("40000"));
    QCOMPARE(queryValue(requests.at(1), "f"), QStringLiteral("3"));
    QCOMPARE(queryValue(requests.at(1), "bytes"), QStringLiteral("0"));
    QCOMPARE(downloader_->kind.load(), 3);
    // Equal to the kind 3 reference as a whole, so nothing of the 40000 old bytes is left in front
    // of or behind the new copy.
    QCOMPARE(fileContent(), complete_[3]);
}

void TestDownloader::failedTruncationStopsTheFetch()
{
    // The host asks for a new copy of an older kind, but the stored file cannot be emptied.
    QVERIFY(standIn_.configure({{"dl_status", 500}, {"dl_status_times", 1}}));
    const QByteArray stored = complete_[2].left(40000);
    // Stands for a file that can be written but not shortened, with the old kind 2 bytes already
    // in it.
    GrowOnlyFile growOnly(stored);
    QVERIFY(growOnly.isValid());
    file_ = std::make_unique<QFile>(growOnly.path());
    QVERIFY(file_->open(QIODevice::ReadWrite));
    attach();
    QVERIFY(!downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 1));
    QVERIFY(fetchToEnd());

    // 13 is also the code of a failed write on a full drive, so callers see one kind of storage
    // failure.
    QCOMPARE(downloader_->error.load(), 13);
    QVERIFY2(downloader_->stop, "a failed truncation ends the fetch as a failed write does");
    QVERIFY(!downloader_->ready);
    // Anything queued would have gone out by now.
    QTest::qWait(300);
    QCOMPARE(downloads().size(), 1);
    // The old bytes are all still there. Asking for kind 3 after the failed truncation would have
    // mixed two header kinds in one file.
    QCOMPARE(fileContent(), stored);
}

// 4 is the first value after the known kinds. char(-1) is the byte 0xFF, which reads as a negative
// kind where char is signed.
void TestDownloader::unknownKindFailsBeforeAnyRequest_data()
{
    QTest::addColumn<char>("first");
    QTest::newRow("4") << char(4);
    QTest::newRow("127") << char(127);
    QTest::newRow("negative") << char(-1);
}

// Prepare reports this by throwing, before a fetch starts, so error and busy play no part. Only
// the first byte is altered; the rest of the content is a valid start of a kind 3 file.
void TestDownloader::unknownKindFailsBeforeAnyRequest()
{
    QFETCH(char, first);
    QByteArray content = complete_[3].left(1000);
    content[0] = first;
    open(content);
    try {
        downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 1);
        QFAIL("Prepare accepted an unknown header kind");
    } catch (const EX& error) {
        QCOMPARE(error.code, 581);
        QCOMPARE(error.value, 0);
    }
    QVERIFY(!downloader_->busy);
    QTest::qWait(200);
    QVERIFY(standIn_.requests().isEmpty());
    // An unrecognised file is left as it was, neither emptied nor overwritten with a new copy.
    QCOMPARE(fileContent(), content);
}

// With a single host each request is a pass of its own, so the two names alternate every time. The
// three failures cost waits of 0.2, 0.4 and 0.4 s before the fourth request is served.
void TestDownloader::maskZeroUsesHostZeroOnly()
{
    QVERIFY(standIn_.configure({{"dl_status", 404}, {"dl_status_times", 3}}));
    // An empty file has no kind byte yet and is fetched as kind 3. Prepare returns false because
    // there is no header to read.
    open({});
    QVERIFY(!downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 0));
    QVERIFY(fetchToEnd());

    QStringList hosts;
    for (const QJsonValue& request : downloads())
        hosts << hostLabel(request);
    QCOMPARE(hosts, (QStringList{"dl0", "dl1", "dl0", "dl1"}));
    QCOMPARE(fileContent(), complete_[3]);
}

// Bits 0 and 5 give the name pairs 0 and 1, and 10 and 11. Four failures use up two full passes,
// so the fifth request shows the third pass going back to the even names.
void TestDownloader::mask0x21UsesHostNames0And1And10And11()
{
    QVERIFY(standIn_.configure({{"dl_status", 404}, {"dl_status_times", 4}}));
    open({});
    QVERIFY(!downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 0x21));
    QVERIFY(fetchToEnd());

    QStringList hosts;
    for (const QJsonValue& request : downloads())
        hosts << hostLabel(request);
    QCOMPARE(hosts.size(), 5);
    // Either order of the two hosts, the same in every pass, the odd names in the second.
    const QStringList first =
        hosts.first() == QLatin1String("dl0") ? QStringList{"dl0", "dl10"} : QStringList{"dl10", "dl0"};
    const QStringList second =
        hosts.first() == QLatin1String("dl0") ? QStringList{"dl1", "dl11"} : QStringList{"dl11", "dl1"};
    QCOMPARE(hosts.mid(0, 2), first);
    QCOMPARE(hosts.mid(2, 2), second);
    QCOMPARE(hosts.at(4), first.at(0));
    QCOMPARE(fileContent(), complete_[3]);
}

void TestDownloader::redirectDropsTheHost()
{
    // Host 0's names never serve; after its first 3xx only host 5's names are asked.
    QVERIFY(standIn_.configure({{"dl_redirect_hosts", QJsonArray{0, 1}},
                                {"dl_status", 404},
                                {"dl_status_times", 3},
                                {"dl_status_hosts", QJsonArray{10, 11}}}));
    open({});
    QVERIFY(!downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 0x21));
    // Holds for either starting host. The three failures of host 5's names keep the fetch going
    // long enough that host 0 would have its turn again if it were still in the list.
    QVERIFY(fetchToEnd());
    QCOMPARE(downloader_->error.load(), 0);

    QStringList hosts;
    for (const QJsonValue& request : downloads())
        hosts << hostLabel(request);
    QCOMPARE(hosts.count(QStringLiteral("dl0")) + hosts.count(QStringLiteral("dl1")), 1);
    QVERIFY(!hosts.contains(QStringLiteral("dl1")));
    // Found for certain, since the two checks above leave exactly one request to dl0 or dl1 and
    // rule out dl1.
    const int redirected = hosts.indexOf(QStringLiteral("dl0"));
    for (int i = redirected + 1; i < hosts.size(); ++i)
        QVERIFY2(hosts.at(i) == QLatin1String("dl10") || hosts.at(i) == QLatin1String("dl11"),
                 qPrintable(hosts.join(' ')));
    QCOMPARE(fileContent(), complete_[3]);
}

// Each redirect removes a host, so two requests leave none to ask. The fetch then ends with 580
// instead of waiting and retrying, and nothing is written.
void TestDownloader::redirectFromEveryHostEndsWith580()
{
    QVERIFY(standIn_.configure({{"dl_redirect_hosts", QJsonArray{0, 1, 10, 11}}}));
    open({});
    QVERIFY(!downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 0x21));
    QVERIFY(fetchToEnd());
    QCOMPARE(downloader_->error.load(), 580);
    QVERIFY(!downloader_->ready);
    QCOMPARE(downloads().size(), 2);
    QCOMPARE(downloader_->bytes.load(), qint64(0));
}

// Codes above 500 are final: the status itself becomes the error after one request, in contrast to
// 404, which is retried. The 200 stored bytes cover the 184-byte header, so Prepare can still
// return true.
void TestDownloader::statusAbove500EndsWithThatCode()
{
    QVERIFY(standIn_.configure({{"dl_status", 583}}));
    open(complete_[3].left(200));
    QVERIFY(downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 1));
    QVERIFY(fetchToEnd());
    QCOMPARE(downloader_->error.load(), 583);
    QCOMPARE(downloads().size(), 1);
    // The stored prefix stays as it was.
    QCOMPARE(fileContent(), complete_[3].left(200));
}

// The first answer stops at 100 of the 184 header bytes. ready must stay false until the header is
// complete, since a reader would otherwise parse a partial one.
void TestDownloader::shortFirstAnswerIsNotReadyBeforeTheHeader()
{
    QVERIFY(standIn_.configure({{"dl_end_after", 100}, {"dl_end_after_times", 1}}));
    open({});
    std::mutex seenMutex;
    QList<QPair<qint64, bool>> seen; // length and ready after each write
    Downloader* downloader = downloader_.get();
    // Installed before Prepare so that the very first write is recorded. The list has its own
    // mutex because the callback need not run on the test's thread.
    downloader_->extentUpdate = [&] {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.append({downloader->bytes.load(), downloader->ready.load()});
    };
    QVERIFY(!downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 1));
    QVERIFY(fetchToEnd());

    std::lock_guard<std::mutex> lock(seenMutex);
    QVERIFY(seen.size() >= 2);
    QCOMPARE(seen.first(), qMakePair(qint64(100), false));
    // ready has to change exactly at 184 bytes, neither earlier nor a write later.
    for (const auto& state : seen)
        QCOMPARE(state.second, state.first >= MediaFile::headerLength(3));
    // The short answer ended cleanly: the next request went out at once from the new end.
    const QJsonArray requests = downloads();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(queryValue(requests.at(1), "bytes"), QStringLiteral("100"));
    // An answer that merely ends early is no failure, so it leaves no message for the user.
    QVERIFY(downloader_->Message().isEmpty());
    QCOMPARE(fileContent(), complete_[3]);
}

// minimumRequests is a lower bound worked out from the fault. Requests may be more, since a broken
// connection can also lose bytes that were on their way.
void TestDownloader::faultyTransfersStillYieldTheExactFile_data()
{
    QTest::addColumn<QJsonObject>("faults");
    QTest::addColumn<int>("startLength");
    QTest::addColumn<int>("minimumRequests");

    // Every answer breaks off after 300000 bytes, so the requests start at 0, 300000, 600000 and
    // 900000 at best, and the fourth brings the last 100184.
    QTest::newRow("connections dropped") << QJsonObject{{"dl_drop_after", 300000}} << 0 << 4;
    // Three answers of at most 90 bytes, so both the kind byte and the rest of the header may
    // arrive in pieces. The fourth request is served whole.
    QTest::newRow("dropped inside the header")
        << QJsonObject{{"dl_drop_after", 90}, {"dl_drop_after_times", 3}} << 0 << 4;
    // Each stall outlasts the 1 s transfer time-out of the first requests.
    QTest::newRow("stalls") << QJsonObject{{"dl_stall_after", 200000},
                                           {"dl_stall_seconds", 4},
                                           {"dl_stall_after_times", 2}}
                            << 1000 << 3;
    QTest::newRow("stall before any byte")
        << QJsonObject{{"dl_stall_after", 0}, {"dl_stall_seconds", 4}, {"dl_stall_after_times", 1}} << 0 << 2;
    // From 7 bytes on, four answers of 250000 reach 1000007, and a fifth is needed for the last
    // 177. The start of 7 also lies inside the header.
    QTest::newRow("answers ending early") << QJsonObject{{"dl_end_after", 250000}} << 7 << 5;
    QTest::newRow("rate limited") << QJsonObject{{"dl_rate", 4000000}} << 0 << 1;
}

// Whatever goes wrong on the way, three rules must hold: the file is the counted prefix after each
// write, it never shrinks, and each request begins no earlier than the one before.
void TestDownloader::faultyTransfersStillYieldTheExactFile()
{
    QFETCH(QJsonObject, faults);
    QFETCH(int, startLength);
    QFETCH(int, minimumRequests);

    QVERIFY(standIn_.configure(faults));
    open(complete_[3].left(startLength));
    std::mutex seenMutex;
    QList<qint64> lengths;
    Downloader* downloader = downloader_.get();
    QFile* file = file_.get();
    downloader_->extentUpdate = [&] {
        // Runs with the write done and the mutex free: the file must be exactly the counted prefix.
        std::lock_guard<std::mutex> fileLock(downloader->fileMutex);
        std::lock_guard<std::mutex> lock(seenMutex);
        // -1 marks a write after which the file's size and the counter disagree. It is recorded
        // here and checked by the test once the fetch is over.
        lengths.append(file->size() == downloader->bytes ? downloader->bytes.load() : -1);
    };
    // The result is left unchecked because it depends on the row: true with 1000 bytes stored,
    // false with 0 or 7, which do not hold the header.
    downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 1);
    QVERIFY(fetchToEnd());
    QCOMPARE(downloader_->error.load(), 0);
    QVERIFY(downloader_->ready);
    QCOMPARE(fileContent(), complete_[3]);

    std::lock_guard<std::mutex> lock(seenMutex);
    QVERIFY(!lengths.contains(-1));
    // Sorted lengths show that no retry cut the file back. Bytes received before a fault are kept.
    QVERIFY(std::is_sorted(lengths.begin(), lengths.end()));

    const QJsonArray requests = downloads();
    QVERIFY2(requests.size() >= minimumRequests, qPrintable(QString::number(requests.size())));
    qint64 previous = startLength;
    for (const QJsonValue& request : requests) {
        // Every request continues where the file ended.
        const qint64 offset = queryValue(request, "bytes").toLongLong();
        // Equal offsets are allowed, as a request may fail before it brings a single byte.
        QVERIFY(offset >= previous);
        previous = offset;
    }
    QCOMPARE(queryValue(requests.first(), "bytes"), QString::number(startLength));
}

// The 404 never stops, so the fetch retries without end. One host needs 10 failures for the
// message. The nine waits before it add up to 58 steps, or 5.8 s, well within the time-out.
void TestDownloader::failureMessageFromTenthRequestWithOneHost()
{
    QVERIFY(standIn_.configure({{"dl_status", 404}}));
    open({});
    QVERIFY(!downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 1));

    // The wait after the tenth failure is 1.2 s; polling much finer than that sees the message appear
    // while the counter still stands at the failed request.
    int attemptsAtMessage = -1;
    QDeadlineTimer deadline(fetchTimeoutMs);
    while (!deadline.hasExpired()) {
        // Read before the message. In the other order the counter could move on to the next
        // request in between and the test would see 11.
        const int attempts = downloader_->attempt;
        if (!downloader_->Message().isEmpty()) {
            attemptsAtMessage = attempts;
            break;
        }
        QTest::qWait(10);
    }
    QCOMPARE(attemptsAtMessage, 10);
    // The tenth request (r=9) went to the odd name of host 0; 404 is Qt's "content not found".
    QCOMPARE(downloader_->Message(), QStringLiteral("Error %1 while downloading from http://dl1")
                                         .arg(int(QNetworkReply::ContentNotFoundError)));
    // The message is only a notice: the fetch stays busy, sets no error and goes on trying.
    QVERIFY(downloader_->busy);
    QCOMPARE(downloader_->error.load(), 0);
    QCOMPARE(downloads().size(), 10);
}

void TestDownloader::stopWhileWaitingEndsQuietly_data()
{
    QTest::addColumn<QJsonObject>("faults");
    QTest::newRow("in a retry wait") << QJsonObject{{"dl_status", 404}};
    QTest::newRow("in a stalled answer") << QJsonObject{{"dl_stall_after", 10}, {"dl_stall_seconds", 30}};
}

void TestDownloader::stopWhileWaitingEndsQuietly()
{
    QFETCH(QJsonObject, faults);
    QVERIFY(standIn_.configure(faults));
    open({});
    QVERIFY(!downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 1));
    // Waits until the host has seen a request, so the stop meets a fetch that is really under way.
    QTRY_VERIFY_WITH_TIMEOUT(downloads().size() >= 1, fetchTimeoutMs);

    downloader_->stop = true;
    HandOver::Queue(downloader_.get(), &Downloader::Abort);
    QTRY_VERIFY_WITH_TIMEOUT(!downloader_->busy, fetchTimeoutMs);
    // Being stopped is no failure, so the error stays 0.
    QCOMPARE(downloader_->error.load(), 0);
    const int sent = downloads().size();
    // Longer than the first retry waits of 0.2 and 0.4 s, so a retry still pending would show up
    // in the count.
    QTest::qWait(500);
    QCOMPARE(downloads().size(), sent);
    // The 404 row stores nothing. The stalled row had at most the 10 bytes sent before the stall.
    QVERIFY(downloader_->bytes <= 10);
}

// Prepare compares what is still to be fetched with the free space and throws before any request.
// The exception carries the shortfall in MiB and the drive's name.
void TestDownloader::tooLittleFreeSpaceFailsWith14()
{
    open(complete_[3].left(1000));
    const QStorageInfo storage(file_->fileName());
    QVERIFY(storage.isValid());
    const qint64 before = storage.bytesAvailable();
    // Some 100.5 MiB more than the drive has.
    const qint64 size = before + 201 * mebibyte / 2;
    int value = -1;
    // If Prepare does not throw, this stays empty and the comparison with the drive's name fails.
    QString text;
    try {
        downloader_->Prepare(entryName() + QStringLiteral(".orvo"), size, 1);
    } catch (const EX& error) {
        QCOMPARE(error.code, 14);
        value = error.value;
        text = error.text;
    }
    // Other programs use the same drive, so its free space can change around the call. The
    // reported value only has to lie between the shortfalls for the two readings.
    QStorageInfo after(file_->fileName());
    // The 1000 bytes already stored need no more room: 184 + size - 1000 is about 100.499 MiB more
    // than the first reading, so 100 is expected on a quiet drive.
    const qint64 needed = MediaFile::headerLength(3) + size - 1000;
    const qint64 low = FetchSchedule::missingMebibytes(needed, qMax(before, after.bytesAvailable()));
    const qint64 high = FetchSchedule::missingMebibytes(needed, qMin(before, after.bytesAvailable()));
    QVERIFY2(value >= low && value <= high,
             qPrintable(QStringLiteral("%1 not in %2..%3").arg(value).arg(low).arg(high)));
    QCOMPARE(text, storage.rootPath() + QChar(0x200E));
    QVERIFY(!downloader_->busy);
    QTest::qWait(200);
    QVERIFY(standIn_.requests().isEmpty());
}

void TestDownloader::fullDriveKeepsThePrefixAndTheNextFetchGoesOn()
{
    // 1536 KiB are 1572864 bytes, enough for the 1000184 of the file, so the check in Prepare
    // passes and the drive fills only later.
    volume_ = std::make_unique<SmallVolume>(QStringLiteral("size=1536k"));
    if (!volume_->isValid()) QSKIP(qPrintable(volume_->problem()));
    // Slow enough that the drive fills up while the fetch runs.
    QVERIFY(standIn_.configure({{"dl_rate", 200000}}));
    file_ = std::make_unique<QFile>(QDir(volume_->path()).filePath(entryName() + QStringLiteral(".orvo")));
    // Unbuffered, so that a full drive makes the write itself fail. With buffering the failure
    // could surface only at a later flush, after the bytes had been counted.
    QVERIFY(file_->open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    attach();
    QVERIFY(!downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 1));

    // Part of the file is there when another program takes what is left of the drive.
    QTRY_VERIFY_WITH_TIMEOUT(downloader_->bytes > 100000, fetchTimeoutMs);
    QFile filler(QDir(volume_->path()).filePath(QStringLiteral("filler")));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Writes blocks until one is refused or cut short, which is the sign that no room is left.
    const QByteArray chunk(4096, 'x');
    while (filler.write(chunk) == chunk.size()) {
    }
    filler.close();

    QVERIFY(fetchToEnd());
    QCOMPARE(downloader_->error.load(), 13);
    const QByteArray kept = fileContent();
    // The bounds show that the drive really filled up in the middle of the fetch, not before its
    // start or after its end.
    QVERIFY2(kept.size() > 100000 && kept.size() < complete_[3].size(),
             qPrintable(QStringLiteral("%1 bytes kept").arg(kept.size())));
    QVERIFY2(kept == complete_[3].left(kept.size()), "what the full drive kept is no prefix of the file");

    // Room again: the next fetch asks from the file's length and completes it.
    QVERIFY(filler.remove());
    QVERIFY(standIn_.configure({{"dl_rate", QJsonValue()}}));
    // A new Downloader on the same open file: it has only the file to learn from where to
    // continue.
    attach();
    downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaLength, 1);
    QVERIFY(fetchToEnd());
    QCOMPARE(downloader_->error.load(), 0);
    QCOMPARE(fileContent(), complete_[3]);
    const QJsonArray requests = downloads();
    // The last request belongs to the second fetch; earlier entries in the log are from the one
    // that hit the full drive.
    QCOMPARE(queryValue(requests.last(), "bytes"), QString::number(kept.size()));
}

// Two runs over a sparse lesson. The first crosses 4 GiB and is stopped just beyond it, the second
// reopens the file and finishes it. A length or offset cut to 32 bits anywhere would show in the
// requests or the content.
void TestDownloader::fileBeyondFourGibibytesResumesAtItsExactLengthAfterAStop()
{
    // All but the last MiB before the boundary is on disk already, so only some MiB cross the loopback.
    const qint64 start = SparseFiles::fourGibibytes - 2 * mebibyte;
    // 4294967296 + 1048576 + 7 = 4296015879. The odd 7 keeps the length off any block boundary,
    // and cut to 32 bits it would be 1048583, clearly a different offset.
    const qint64 stoppedAt = SparseFiles::fourGibibytes + mebibyte + 7;
    // 4299161600 bytes of media and the 184 of the header make 4299161784.
    const qint64 full = MediaFile::completeLength(3, largeMediaSize);
    const QString path = storage_->filePath(largeName());
    QVERIFY(SparseFiles::copyPrefix(largeComplete_, path, start));
    // The first answer ends past the boundary, where the run is stopped, as closing the lesson stops it.
    QVERIFY(standIn_.configure({{"dl_end_after", stoppedAt - start}, {"dl_end_after_times", 1}}));
    // One run of the lesson, stopped once the file holds stopAt bytes.
    const auto run = [&](qint64 stopAt) {
        file_ = std::make_unique<QFile>(path);
        QVERIFY(file_->open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        attach();
        Downloader* downloader = downloader_.get();
        downloader_->extentUpdate = [downloader, stopAt] {
            // Setting stop from within the callback ends the run at the write that reaches stopAt,
            // before a further request can go out.
            if (downloader->bytes >= stopAt) downloader->stop = true;
        };
        // The header is part of the copied prefix, so both runs are ready from the start.
        QVERIFY(downloader_->Prepare(largeName(), largeMediaSize, 1));
        QVERIFY(fetchToEnd());
        QCOMPARE(downloader_->error.load(), 0);
    };

    run(stoppedAt);
    // A failed check inside the lambda returns from the lambda alone. Without this test the
    // function would carry on with a run that had already failed.
    if (QTest::currentTestFailed()) return;
    QCOMPARE(downloader_->bytes.load(), stoppedAt);
    QCOMPARE(file_->size(), stoppedAt);
    // The first difference lies where the shorter file ends, so all bytes up to there match the
    // reference. A result of -1, as after the second run, means that the files are identical.
    QCOMPARE(SparseFiles::firstDifference(path, largeComplete_), stoppedAt);

    // The next run opens the file anew and asks for exactly the bytes after it.
    downloader_.reset();
    // Closed only once the Downloader that points at it is gone.
    file_.reset();
    run(full);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(downloader_->bytes.load(), full);
    QCOMPARE(file_->size(), full);
    QCOMPARE(SparseFiles::firstDifference(path, largeComplete_), qint64(-1));
    const QJsonArray requests = standIn_.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(queryValue(requests.at(0), "bytes"), QString::number(start));
    // Written out as a literal, so that the expected offset does not come from the same arithmetic
    // as stoppedAt.
    QCOMPARE(queryValue(requests.at(1), "bytes"), QStringLiteral("4296015879"));
}

void TestDownloader::lessonTooLargeForTheFolderFileSystemIsRefusedBeforeAnyRequest_data()
{
    QTest::addColumn<bool>("exfat"); // the folder is on exFAT, else on FAT
    QTest::addColumn<int>("stored"); // bytes of the file already there
    QTest::addColumn<qint64>("mediaSize");
    QTest::addColumn<int>("code");
    // The limit applies to the whole file, so the 184-byte header counts: media of largest - 183
    // makes largest + 1, one byte too many, and largest - 184 fits exactly.
    const qint64 largest = FileSystem::fatLargestFile;
    // The file would not fit in the free space either, yet 16 is expected, so the file system's
    // limit has to be checked before the space.
    QTest::newRow("FAT, new file of 4 GiB") << false << 0 << SparseFiles::fourGibibytes << 16;
    QTest::newRow("FAT, part stored, whole one byte past the limit") << false << 1000 << largest - 183 << 16;
    // Whole at exactly the limit FAT fits; only the small volume's free space refuses it then.
    QTest::newRow("FAT, part stored, whole at the limit") << false << 1000 << largest - 184 << 14;
    // exFAT keeps files past 4 GiB: nothing but the free space stands in the way.
    QTest::newRow("exFAT, new file of 4 GiB") << true << 0 << SparseFiles::fourGibibytes << 14;
}

// Prepare must refuse by throwing, before a fetch starts and without touching the stored part.
// Where the system cannot mount the image the test is skipped.
void TestDownloader::lessonTooLargeForTheFolderFileSystemIsRefusedBeforeAnyRequest()
{
    QFETCH(bool, exfat);
    QFETCH(int, stored);
    QFETCH(qint64, mediaSize);
    QFETCH(int, code);
    image_ = std::make_unique<ImageVolume>(exfat ? ImageVolume::Exfat : ImageVolume::Fat);
    if (!image_->isValid()) QSKIP(qPrintable("cannot mount the file system: " + image_->problem()));
    const QString path = QDir(image_->path()).filePath(entryName() + QStringLiteral(".orvo"));
    {
        // The inner scope closes this handle before the file is opened again below.
        QFile part(path);
        QVERIFY(part.open(QIODevice::WriteOnly));
        QCOMPARE(part.write(complete_[3].left(stored)), qint64(stored));
    }
    // Opened anew as a run opens it (FAT's FUSE driver reads back zeros through the handle that wrote).
    file_ = std::make_unique<QFile>(path);
    QVERIFY(file_->open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    attach();
    // Stays 0 if Prepare accepts the lesson, which matches no row's code and so fails the test.
    int raised = 0;
    QString text;
    try {
        downloader_->Prepare(entryName() + QStringLiteral(".orvo"), mediaSize, 1);
    } catch (const EX& error) {
        raised = error.code;
        text = error.text;
    }
    QCOMPARE(raised, code);
    // The message names the drive to move the course from.
    if (code == 16) QCOMPARE(text, QStorageInfo(path).rootPath() + QChar(0x200E));
    QVERIFY(!downloader_->busy);
    // Anything queued would have gone out by now.
    QTest::qWait(200);
    QVERIFY(standIn_.requests().isEmpty());
    QCOMPARE(fileContent(), complete_[3].left(stored));
}

// Runs with a QCoreApplication, so an event loop is there for the network code but no display is
// needed. The moc include below is required because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestDownloader)
#include "tst_downloader.moc"
