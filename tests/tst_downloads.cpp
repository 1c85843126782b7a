#include "app/Resources.h"
#include "app/Startup.h"
#include "downloads/DownloadQueue.h"
#include "downloads/DownloadRules.h"
#include "downloads/SDownloader.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "engine/MediaFile.h"
#include "store/DownloadStore.h"
#include "store/Settings.h"
#include "support/HeldThread.h"
#include "support/ImageVolume.h"
#include "support/SmallVolume.h"
#include "support/SparseFiles.h"
#include "support/StandIn.h"
#include "support/TestData.h"
#include "support/TestMedia.h"
#include "widgets/BButton.h"
#include "widgets/WLoad.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {
// Upper bound for one polled wait; the QTRY macros return as soon as the condition holds, so a
// large value costs time only on failure.
constexpr int jobTimeoutMs = 30000;
constexpr qint64 mediaLength = 300000;
// Eight MiB past the 4 GiB mark, so a size or offset cut to 32 bits comes out as about 8 MiB and
// the comparisons notice.
constexpr qint64 largeMediaSize = SparseFiles::fourGibibytes + 8 * SparseFiles::mebibyte;

// Builds a 12-byte id: 22 fixed hex digits and two for n, so id(11) ends in byte 0b. Keep n within
// 0 to 255, since a third digit would shift the whole id.
QByteArray id(int n)
{
    return QByteArray::fromHex(QByteArray("5f1a0c93e2b84d57a0c4e9") +
                               QByteArray::number(n, 16).rightJustified(2, '0'));
}

const QByteArray packageId = id(1);

// A fixed day in UTC, so neither the machine's time zone nor a daylight saving change can move a
// window's start.
QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 10), QTime(hour, minute), Qt::UTC);
}

// The name a fetched file is expected to have directly inside its course folder: the entry's id in
// lower-case hex.
QString fileName(const QByteArray& mid)
{
    return QString::fromLatin1(mid.toHex()) + QStringLiteral(".orvo");
}

// Reads the table instead of the page, so tests can tell a stored row from a shown entry. A failed
// query gives -1, which matches no expected count.
int rowCount()
{
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM downloads"));
    return q.next() ? q.value(0).toInt() : -1;
}
} // namespace

class TestDownloads : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds these slots by name: initTestCase runs once, init and cleanup run around each
    // test and each row of its _data table.
    void initTestCase();
    void init();
    void cleanup();

    void secondAddOfTheSameFileLeavesOneRowAndEntry();
    void listIsReloadedInAddingOrder();
    void windowOffShowsItsNoticeAndHidesThePauseButton();
    void outsideTheWindowNothingStartsAndTheTimerAimsAtItsStart();
    void insideTheWindowTheFileIsFetchedAndItsEntryLeaves();
    void pauseButtonIconsFollowWindowAndPause_data();
    void pauseButtonIconsFollowWindowAndPause();
    void deletingTheCurrentEntryStartsTheNextAfterTheFinalReport();
    void failedEntryIsSkippedUntilResetErrors();
    void refusalToolTips_data();
    void refusalToolTips();
    void entryOfARemovedCourseFailsWithItsOwnToolTip();
    void readOnlyCourseFolderFailsThatEntryAndTheOthersGoOn();
    void relativeCourseFolderIsNotWrittenTo();
    void holdingTheFetchedFileGoesOnOnceTheWorkerLetGo();
    void nothingWaitsForTheWorker();
    void heldFileIsSkippedUntilReleased();
    void courseWhoseFilesAreDeletedIsLetGoAndSkipped();
    void storageLimitStopsTheListBeforeAFileThatWouldPassIt_data();
    void storageLimitStopsTheListBeforeAFileThatWouldPassIt();
    void lessonBeyondFourGibibytesIsContinuedFromItsLengthAndLeavesWhenWhole();
    void lessonTooLargeForAFatCourseFolderFailsWithItsToolTipAndTheOthersGoOn();

private:
    void addCourse(const QByteArray& cid, const QString& folder);
    // Returns the new entry, or null when the list did not grow. The page owns the entry; tests go
    // on reading the pointer after it has left the list, so leaving must hide the widget and not
    // delete it while the page lives.
    WDownload* add(const QByteArray& cid, const QByteArray& mid);
    void openWindow();
    QByteArray complete(const QByteArray& mid);

    QTemporaryDir serviceRoot_;
    StandIn standIn_;
    QByteArray media_;
    QString largeComplete_; // entry 15, past 4 GiB, whole as it must end up stored
    // A member because installTranslator does not take ownership; the translator has to outlive
    // the tests that compare English texts.
    QTranslator english_;
    std::unique_ptr<QTemporaryDir> storage_;
    std::unique_ptr<TestData> data_;
    std::unique_ptr<Settings> settings_;
    // Declared last and so destroyed first, should cleanup not have run: the page works on the
    // settings and database declared above it.
    std::unique_ptr<SDownloads> page_;
};

void TestDownloads::initTestCase()
{
    // The translation is itself a resource, so the resources have to be registered before it can
    // be loaded.
    InitResources();
    QVERIFY(english_.load(QStringLiteral(":/qm/English")));
    QCoreApplication::installTranslator(&english_);
    QVERIFY(serviceRoot_.isValid());
    QVERIFY(QDir(serviceRoot_.path()).mkpath(QStringLiteral("media")));
    // A fixed seed gives the same bytes in every run, so a content mismatch can be reproduced.
    QRandomGenerator random(77);
    media_.resize(int(mediaLength));
    for (char& byte : media_)
        byte = char(random.bounded(256));
    // Entries 11 to 14 exist on the hosts; others answer 404.
    for (int n = 11; n <= 14; ++n) {
        QFile source(serviceRoot_.filePath(QStringLiteral("media/%1.mp4").arg(QString(id(n).toHex()))));
        QVERIFY(source.open(QIODevice::WriteOnly));
        QCOMPARE(source.write(media_), mediaLength);
    }
    // Entry 15 is a lesson past 4 GiB, made of holes but for a few MiB.
    largeComplete_ = serviceRoot_.filePath(QStringLiteral("complete-large.orvo"));
    QVERIFY(SparseFiles::makeLesson(
        serviceRoot_.filePath(QStringLiteral("media/%1.mp4").arg(QString(id(15).toHex()))), largeComplete_,
        TestMedia::Header(3, packageId, id(15)), largeMediaSize));
    QVERIFY(standIn_.start(serviceRoot_.path()));
}

void TestDownloads::init()
{
    // Tests such as refusalToolTips leave their dl_status or dl_rate set, so the service has to be
    // put back to its defaults before the next one.
    QVERIFY(standIn_.reset());
    standIn_.useAsProxy();
    storage_ = std::make_unique<QTemporaryDir>();
    // Database, settings and course come before the page, because the page reads its stored list
    // while it is being constructed.
    data_ = std::make_unique<TestData>();
    QVERIFY(data_->openDatabase());
    settings_ = std::make_unique<Settings>();
    addCourse(id(2), storage_->path());
    page_ = std::make_unique<SDownloads>();
    // Noon unless a test moves the clock.
    page_->Queue()->SetClock([] { return at(12, 0); });
}

void TestDownloads::cleanup()
{
    // Reverse order of init: the page with its queue and worker ends while the database and the
    // course folder still exist.
    page_.reset();
    settings_.reset();
    data_.reset();
    storage_.reset();
}

void TestDownloads::addCourse(const QByteArray& cid, const QString& folder)
{
    // Rows can be added after the page exists, as several tests do: the queue finds a course's
    // folder without the page being rebuilt. A failing QVERIFY here leaves only this helper, not
    // the calling test.
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, '{}', ?)"));
    q.addBindValue(packageId);
    q.addBindValue(cid);
    q.addBindValue(folder);
    QVERIFY(q.exec());
}

WDownload* TestDownloads::add(const QByteArray& cid, const QByteArray& mid)
{
    // Add reports to the queue's caller, while the entry appears on the page. Comparing the count
    // before and after ties the two together, so last() is returned only if this call really
    // appended something.
    const int before = page_->Entries().size();
    if (!page_->Queue()->Add(
            {0, packageId, cid, mid, 0, mediaLength, QStringLiteral("Lesson %1").arg(mid.at(11))}))
        return nullptr;
    return page_->Entries().size() > before ? page_->Entries().last() : nullptr;
}

void TestDownloads::openWindow()
{
    // The clock is set before the window, because Window judges the current time at once: 23:30
    // lies within 23 to 24. The list may start inside this call, so entries and service settings
    // belong before it.
    page_->Queue()->SetClock([] { return at(23, 30); });
    page_->Queue()->Window(23, 24);
    QVERIFY(page_->Queue()->InWindow());
}

// Fetches the whole file straight from the service as the reference for what the queue stored.
// This is a request as well, so a test that counts requests must do so before calling it.
QByteArray TestDownloads::complete(const QByteArray& mid)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(DownloadRules::requestAddress(
        DownloadRules::addressTemplate(packageId, id(2), mid, 0), 3, 0, 0, 0))));
    // The spy is connected before isFinished is checked, and wait runs the event loop the reply
    // needs. If the transfer fails, the body comes back short or empty and the caller's comparison
    // fails.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished()) finished.wait(jobTimeoutMs);
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

void TestDownloads::secondAddOfTheSameFileLeavesOneRowAndEntry()
{
    QVERIFY(add(id(2), id(11)));
    QVERIFY(!add(id(2), id(11)));
    QCOMPARE(page_->Entries().size(), 1);
    QCOMPARE(rowCount(), 1);
    // The other variant of the same item is another file.
    QVERIFY(page_->Queue()->Add({0, packageId, id(2), id(11), 1, 1000, QStringLiteral("Lesson L")}));
    QCOMPARE(rowCount(), 2);
    QVERIFY(page_->EmptyLabel()->isHidden());
}

void TestDownloads::listIsReloadedInAddingOrder()
{
    // The page itself is not shown, so isVisible would be false for its children; isVisibleTo asks
    // whether the label would appear along with the page.
    QVERIFY(page_->EmptyLabel()->isVisibleTo(page_.get()));
    // 13 goes in before 11, so a list sorted by id would fail the check.
    add(id(2), id(13));
    add(id(2), id(11));
    // Reset first: a plain assignment would construct the new page while the old one still lived,
    // with two queues on the same table.
    page_.reset();
    page_ = std::make_unique<SDownloads>();
    QCOMPARE(page_->Entries().size(), 2);
    QCOMPARE(page_->Entries().at(0)->mid, id(13));
    QCOMPARE(page_->Entries().at(1)->mid, id(11));
    QVERIFY(page_->EmptyLabel()->isHidden());
}

void TestDownloads::windowOffShowsItsNoticeAndHidesThePauseButton()
{
    // A start hour of -1 switches scheduled downloads off, which is different from being outside a
    // window: no timer is left running to wait for.
    page_->Queue()->Window(-1, 0);
    QVERIFY(page_->OffLabel()->isVisibleTo(page_.get()));
    QVERIFY(page_->PauseButton()->isHidden());
    QVERIFY(!page_->Queue()->InWindow());
    QVERIFY(!page_->Queue()->Timer().isActive());
    QCOMPARE(page_->OffLabel()->text(), QCoreApplication::translate("SDownloads", "Downloads Off."));
    // "Downloads Off." is the key of the text, not its wording. Without a loaded translation both
    // sides above would equal the key, and this line is what would fail.
    QVERIFY(page_->OffLabel()->text().contains(QStringLiteral("Scheduled download is disabled.")));
}

void TestDownloads::outsideTheWindowNothingStartsAndTheTimerAimsAtItsStart()
{
    add(id(2), id(11));
    page_->Queue()->Window(23, 24);
    QVERIFY(!page_->Queue()->InWindow());
    QVERIFY(page_->OffLabel()->isHidden());
    QVERIFY(page_->PauseButton()->isVisibleTo(page_.get()));
    QVERIFY(page_->Queue()->Timer().isActive());
    QVERIFY(page_->Queue()->Timer().isSingleShot());
    QCOMPARE(page_->Queue()->Timer().timerType(), Qt::VeryCoarseTimer);
    // At noon the window opens at 23:00, checked a second later.
    QCOMPARE(page_->Queue()->Timer().interval(), (11 * 3600 + 1) * 1000);
    QVERIFY(!page_->Queue()->Worker()->busy);
    QVERIFY(!page_->Current());
}

void TestDownloads::insideTheWindowTheFileIsFetchedAndItsEntryLeaves()
{
    WDownload* entry = add(id(2), id(11));
    openWindow();
    // Current is set before openWindow returns; only the transfer itself runs in the worker's
    // thread.
    QCOMPARE(page_->Current(), entry);
    QTRY_VERIFY_WITH_TIMEOUT(page_->Entries().isEmpty(), jobTimeoutMs);
    QVERIFY(entry->isHidden());
    QCOMPARE(rowCount(), 0);
    QVERIFY(page_->EmptyLabel()->isVisibleTo(page_.get()));
    QFile file(QDir(storage_->path()).filePath(fileName(id(11))));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), complete(id(11)));
}

void TestDownloads::pauseButtonIconsFollowWindowAndPause_data()
{
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QString>("icon");
    // The _on icons belong to the open window, the plain ones to waiting for it; play is shown
    // while paused and pause while running.
    QTest::newRow("inside, running") << true << false << "pause_on";
    QTest::newRow("inside, paused") << true << true << "play_on";
    QTest::newRow("outside, running") << false << false << "pause";
    QTest::newRow("outside, paused") << false << true << "play";
}

void TestDownloads::pauseButtonIconsFollowWindowAndPause()
{
    QFETCH(bool, inside);
    QFETCH(bool, paused);
    QFETCH(QString, icon);
    page_->Queue()->SetClock([inside] { return inside ? at(23, 30) : at(12, 0); });
    page_->Queue()->Window(23, 24);
    // Pausing goes through the button, so the click handler and the queue's flag are tested
    // together with the icon.
    if (paused) page_->PauseButton()->click();
    QCOMPARE(page_->Queue()->Paused(), paused);
    // QIcon has no comparison, so both icons are drawn at the same size and their pixels compared.
    const QImage expected = QIcon(":/img/" + icon + ".svg").pixmap(18, 18).toImage();
    QCOMPARE(page_->PauseButton()->icon().pixmap(18, 18).toImage(), expected);
}

void TestDownloads::deletingTheCurrentEntryStartsTheNextAfterTheFinalReport()
{
    // Slows the service so that the 300000-byte file is still under way when the test acts on it.
    // Setting dl_rate to null later lifts this again.
    QVERIFY(standIn_.configure({{"dl_rate", 50000}}));
    WDownload* first = add(id(2), id(11));
    WDownload* second = add(id(2), id(12));
    openWindow();
    QCOMPARE(page_->Current(), first);
    // Bytes on disk prove that the worker has the file open and is in mid-job. A new QFile in each
    // poll reads the size afresh.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(QDir(storage_->path()).filePath(fileName(id(11)))).size() > 1000,
                             jobTimeoutMs);
    first->DeleteButton()->click();
    QVERIFY(first->isHidden());
    QCOMPARE(page_->Entries(), QList<WDownload*>{second});
    QCOMPARE(rowCount(), 1);
    // Nothing new starts before the stopped job has reported its end.
    QCOMPARE(page_->Current(), first);
    QVERIFY(standIn_.configure({{"dl_rate", QJsonValue()}}));
    QTRY_COMPARE_WITH_TIMEOUT(page_->Current(), second, jobTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(page_->Entries().isEmpty(), jobTimeoutMs);
    QCOMPARE(rowCount(), 0);
    const QJsonArray asked = standIn_.requests(QStringLiteral("/") + QString(packageId.toHex()));
    // One request for each file: the stopped one was not asked for again.
    QCOMPARE(asked.size(), 2);
}

void TestDownloads::failedEntryIsSkippedUntilResetErrors()
{
    // The failing entry is added first, so the present file is fetched only if the queue moves on
    // past a failure.
    WDownload* missing = add(id(2), id(20)); // not on the hosts: 404
    WDownload* present = add(id(2), id(11));
    openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(page_->Entries() == QList<WDownload*>{missing}, jobTimeoutMs);
    QCOMPARE(missing->state, 404);
    QVERIFY(missing->ErrorIcon() && missing->ErrorIcon()->isVisibleTo(missing));
    // A plain 404 has no explanation of its own; the statuses in refusalToolTips do.
    QVERIFY(missing->ErrorIcon()->toolTip().isEmpty());
    QVERIFY(page_->ResetButton()->isVisibleTo(page_.get()));
    QVERIFY(present->isHidden());
    QVERIFY(!page_->Queue()->Worker()->busy);
    const int asked = standIn_.requests().size();
    // With only a failed entry left, Next must find nothing to start; otherwise a missing file
    // would be requested over and over.
    page_->Queue()->Next();
    QCOMPARE(page_->Queue()->Worker()->busy.load(), false);

    page_->ResetButton()->click();
    QVERIFY(page_->ResetButton()->isHidden());
    QVERIFY(missing->ErrorIcon()->isHidden());
    // The new request is awaited before the state, which shows that a second attempt was made. The
    // count rises by exactly one: the entry fails again and is skipped again.
    QTRY_COMPARE_WITH_TIMEOUT(standIn_.requests().size(), asked + 1, jobTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(missing->state, 404, jobTimeoutMs);
}

void TestDownloads::refusalToolTips_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("498") << 498
                         << "Downloads are limited for this account. Contact support for more information.";
    QTest::newRow("499")
        << 499
        << "It is not possible to access this article due to one of the reasons of not passing "
           "the prerequisite exam, not paying the installments or... Contact support for more "
           "information.";
}

void TestDownloads::refusalToolTips()
{
    QFETCH(int, status);
    QFETCH(QString, toolTip);
    QVERIFY(standIn_.configure({{"dl_status", status}}));
    WDownload* entry = add(id(2), id(11));
    openWindow();
    QTRY_COMPARE_WITH_TIMEOUT(entry->state, status, jobTimeoutMs);
    QCOMPARE(entry->ErrorIcon()->toolTip(), toolTip);
    QVERIFY(entry->Spinner()->isHidden() || !entry->Spinner()->isVisible());
    // The row stays, so a refused file can be tried again later.
    QCOMPARE(rowCount(), 1);
}

void TestDownloads::entryOfARemovedCourseFailsWithItsOwnToolTip()
{
    WDownload* orphan = add(id(3), id(12)); // course 3 is not in the library
    WDownload* present = add(id(2), id(11));
    openWindow();
    // Checked without waiting: the missing course is noticed while the queue picks its next entry,
    // before the worker is involved, and the following entry is current already.
    QCOMPARE(orphan->state, int(DownloadRules::CourseMissing));
    QCOMPARE(
        orphan->ErrorIcon()->toolTip(),
        QStringLiteral("The course of this file is no longer in the library, so there is no folder to save "
                       "it in."));
    QCOMPARE(page_->Current(), present);
    QTRY_VERIFY_WITH_TIMEOUT(present->isHidden(), jobTimeoutMs);
    QCOMPARE(page_->Entries(), QList<WDownload*>{orphan});
}

void TestDownloads::readOnlyCourseFolderFailsThatEntryAndTheOthersGoOn()
{
    SmallVolume volume(QStringLiteral("ro,size=64k"));
    // Mounting may not be possible where the tests run, so this is a skip and not a failure.
    if (!volume.isValid()) QSKIP(qPrintable("cannot mount a read-only volume: " + volume.problem()));
    addCourse(id(4), volume.path());
    WDownload* blocked = add(id(4), id(12));
    WDownload* present = add(id(2), id(11));
    openWindow();
    // Waiting for the later entry is enough: the queue goes in adding order, so the blocked one
    // has its result by then.
    QTRY_VERIFY_WITH_TIMEOUT(present->isHidden(), jobTimeoutMs);
    QCOMPARE(blocked->state, int(DownloadRules::OpenFailed));
    QCOMPARE(blocked->ErrorIcon()->toolTip(), QStringLiteral("Error 5 occurred while opening the file."));
    QCOMPARE(page_->Entries(), QList<WDownload*>{blocked});
    QVERIFY(page_->ResetButton()->isVisibleTo(page_.get()));
}

void TestDownloads::relativeCourseFolderIsNotWrittenTo()
{
    addCourse(id(5), QStringLiteral("relative-course"));
    WDownload* relative = add(id(5), id(12));
    WDownload* present = add(id(2), id(11));
    openWindow();
    QCOMPARE(relative->state, int(DownloadRules::OpenFailed));
    QCOMPARE(relative->ErrorIcon()->toolTip(), QStringLiteral("Error 5 occurred while opening the file."));
    QCOMPARE(page_->Current(), present);
    QTRY_VERIFY_WITH_TIMEOUT(present->isHidden(), jobTimeoutMs);
    // A relative path would resolve against the working directory of the process, so that is where
    // a stray folder would turn up.
    QVERIFY(!QFile::exists(QStringLiteral("relative-course")));
}

void TestDownloads::holdingTheFetchedFileGoesOnOnceTheWorkerLetGo()
{
    QVERIFY(standIn_.configure({{"dl_rate", 50000}}));
    WDownload* entry = add(id(2), id(11));
    openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QFile(QDir(storage_->path()).filePath(fileName(id(11)))).size() > 1000,
                             jobTimeoutMs);
    QVERIFY(page_->Queue()->Worker()->busy);
    bool letGo = false;
    // Starts as true so that the check below passes only if the callback ran and saw an idle
    // worker.
    bool busyWhenLetGo = true;
    page_->Queue()->Hold(id(11), this, [&] {
        letGo = true;
        busyWhenLetGo = page_->Queue()->Worker()->busy;
    });
    // What the caller does next comes once the worker has closed the file (that the call itself never
    // waits is shown with the worker's thread held, below).
    QTRY_VERIFY_WITH_TIMEOUT(letGo, jobTimeoutMs);
    QVERIFY(!busyWhenLetGo);
    const qint64 length = QFile(QDir(storage_->path()).filePath(fileName(id(11)))).size();
    // -1 is the state of an entry that waits, neither failed nor refused, so the list may take it
    // up again.
    QTRY_COMPARE(entry->state, -1);
    QCOMPARE(QFile(QDir(storage_->path()).filePath(fileName(id(11)))).size(), length);
    // Released, the list continues the file from its length.
    QVERIFY(standIn_.configure({{"dl_rate", QJsonValue()}}));
    page_->Queue()->Release(id(11));
    QTRY_VERIFY_WITH_TIMEOUT(entry->isHidden(), jobTimeoutMs);
    const QJsonArray asked = standIn_.requests(QStringLiteral("/") + QString(packageId.toHex()));
    // The first value of "bytes" is the offset to continue from and must equal the length on disk:
    // with 70000 bytes stored, the request has to say "70000".
    QCOMPARE(asked.last().toObject().value("query").toObject().value("bytes").toArray().first().toString(),
             QString::number(length));
}

void TestDownloads::nothingWaitsForTheWorker()
{
    QVERIFY(standIn_.configure({{"dl_rate", 50000}}));
    add(id(2), id(11));
    openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QFile(QDir(storage_->path()).filePath(fileName(id(11)))).size() > 1000,
                             jobTimeoutMs);
    // The worker's thread is held, so it cannot end its job before these calls return.
    HeldThread hold(page_->Queue()->Worker());
    page_->Queue()->Pause(true);
    QVERIFY(page_->Queue()->Worker()->busy);
    // The two flags differ here: running is cleared at once as the order to stop, while busy stays
    // set until the worker has really ended its job.
    QVERIFY(!page_->Queue()->Worker()->running);
    // Holding the very file it fetches returns at once too; the caller goes on once the worker let go.
    bool letGo = false;
    // The job is already stopping when the hold arrives, so the callback has to wait for that same
    // end and must not run inside the call.
    page_->Queue()->Hold(id(11), this, [&letGo] { letGo = true; });
    QVERIFY(!letGo);
    QVERIFY(page_->Queue()->Worker()->busy);
    // The worker can end its job only after this, so the wait for letGo has to come later.
    hold.Release();
    QTRY_VERIFY_WITH_TIMEOUT(letGo, jobTimeoutMs);
    QVERIFY(!page_->Queue()->Worker()->busy);
}

void TestDownloads::heldFileIsSkippedUntilReleased()
{
    WDownload* held = add(id(2), id(11));
    WDownload* other = add(id(2), id(12));
    // No context and an empty callback: a hold on a file nobody is fetching needs no notice.
    page_->Queue()->Hold(id(11), nullptr, {});
    openWindow();
    QCOMPARE(page_->Current(), other);
    QTRY_VERIFY_WITH_TIMEOUT(other->isHidden(), jobTimeoutMs);
    QVERIFY(!held->isHidden());
    QVERIFY(!QFile::exists(QDir(storage_->path()).filePath(fileName(id(11)))));
    page_->Queue()->Release(id(11));
    QTRY_VERIFY_WITH_TIMEOUT(held->isHidden(), jobTimeoutMs);
}

void TestDownloads::courseWhoseFilesAreDeletedIsLetGoAndSkipped()
{
    QVERIFY(standIn_.configure({{"dl_rate", 50000}}));
    WDownload* entry = add(id(2), id(11));
    openWindow();
    const QString file = QDir(storage_->path()).filePath(fileName(id(11)));
    QTRY_VERIFY_WITH_TIMEOUT(QFile(file).size() > 1000, jobTimeoutMs);
    bool letGo = false;
    // Holds by course instead of by file; the entry stays in the list and is passed over until
    // ReleaseCourse.
    page_->Queue()->HoldCourse(packageId, id(2), this, [&letGo] { letGo = true; });
    // The worker has closed the file before the course's files go.
    QTRY_VERIFY_WITH_TIMEOUT(letGo, jobTimeoutMs);
    QVERIFY(!page_->Queue()->Worker()->busy);
    QVERIFY(QFile::remove(file));
    // Once the stop has been handled the queue has had its chance to go on. It must not pick the
    // entry again, or the deleted file would reappear.
    QTRY_COMPARE(entry->state, -1);
    QVERIFY(!page_->Queue()->Worker()->busy);
    QVERIFY(!QFile::exists(file));
    QVERIFY(standIn_.configure({{"dl_rate", QJsonValue()}}));
    page_->Queue()->ReleaseCourse(packageId, id(2));
    QTRY_VERIFY_WITH_TIMEOUT(entry->isHidden(), jobTimeoutMs);
    QFile fetched(file);
    QVERIFY(fetched.open(QIODevice::ReadOnly));
    // The partial file is gone, so this fetch begins at zero and has to give the whole content.
    QCOMPARE(fetched.readAll(), complete(id(11)));
}

void TestDownloads::storageLimitStopsTheListBeforeAFileThatWouldPassIt_data()
{
    QTest::addColumn<qint64>("then");
    QTest::newRow("the limit raised") << qint64(1000000);
    // A limit of 0 means no limit.
    QTest::newRow("the limit turned off") << qint64(0);
}

void TestDownloads::storageLimitStopsTheListBeforeAFileThatWouldPassIt()
{
    QFETCH(qint64, then);
    const QDir folder(storage_->path());
    // The limit counts stored files, so the length on disk is used and not the media's own size.
    const qint64 whole = MediaFile::completeLength(MediaFile::currentKind, mediaLength);
    // The course's pictures are the library's and count; a file of the user's in the same folder does not.
    QVERIFY(folder.mkpath(QStringLiteral("data/lesson")));
    constexpr qint64 pictureBytes = 100000;
    // Larger than the limit below on its own, so if this file were counted, not even the first
    // download could start.
    constexpr qint64 othersBytes = 2000000;
    for (const auto& [name, length] : {std::pair{QStringLiteral("data/lesson/cover.jpg"), pictureBytes},
                                       std::pair{QStringLiteral("holiday.mkv"), othersBytes}}) {
        QFile kept(folder.filePath(name));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        QCOMPARE(kept.write(QByteArray(int(length), 'p')), length);
    }
    // Room for the pictures and one whole file, not a second one.
    const qint64 limit = pictureBytes + whole + whole / 2;
    QVERIFY(!DownloadRules::passesStorageLimit(pictureBytes, whole, limit));
    QVERIFY(DownloadRules::passesStorageLimit(pictureBytes + whole, whole, limit));
    WDownload* first = add(id(2), id(11));
    WDownload* second = add(id(2), id(12));
    page_->Queue()->Limit(limit);
    QVERIFY(page_->LimitLabel()->isHidden());
    openWindow();

    QTRY_VERIFY_WITH_TIMEOUT(page_->Queue()->LimitReached(), jobTimeoutMs);
    QVERIFY(first->isHidden());
    QCOMPARE(page_->Entries(), QList<WDownload*>{second});
    // The entry that did not fit stays current although no job runs, and keeps the waiting state
    // -1, so it needs no reset to go on.
    QCOMPARE(page_->Current(), second);
    QVERIFY(!page_->Queue()->Worker()->busy);
    // The page says why the list stopped and what to do; it is no failure of the file.
    QVERIFY(page_->LimitLabel()->isVisibleTo(page_.get()));
    const QString limitText = DownloadRules::storageLimitText(limit);
    QCOMPARE(page_->LimitLabel()->text(),
             QCoreApplication::translate("SDownloads", "Storage Limit %1.").arg(limitText));
    QVERIFY(page_->LimitLabel()->text().contains(
        QStringLiteral("The download list stopped: the storage limit of %1 would be passed.")
            .arg(limitText)));
    QVERIFY(page_->LimitLabel()->text().contains(
        QStringLiteral("Raise the limit in Settings or delete files you no longer need.")));
    QCOMPARE(second->state, -1);
    QVERIFY(!second->ErrorIcon() || second->ErrorIcon()->isHidden());
    QVERIFY(!second->Spinner() || second->Spinner()->isHidden());
    QVERIFY(page_->ResetButton()->isHidden());
    // Nothing stored changed: the second file was not even made, and the service was asked for the first
    // file only.
    QVERIFY(!QFile::exists(folder.filePath(fileName(id(12)))));
    QCOMPARE(QFileInfo(folder.filePath(fileName(id(11)))).size(), whole);
    QCOMPARE(QFileInfo(folder.filePath(QStringLiteral("holiday.mkv"))).size(), othersBytes);
    QCOMPARE(rowCount(), 1);
    const QString packagePath = QStringLiteral("/") + QString(packageId.toHex());
    QCOMPARE(standIn_.requests(packagePath).size(), 1);
    // What would otherwise start the list leaves it stopped.
    page_->Queue()->Next();
    page_->PauseButton()->click();
    // The second click takes the pause back; left paused, the list could not go on when the limit
    // changes below.
    page_->PauseButton()->click();
    QVERIFY(!page_->Queue()->Worker()->busy);
    QVERIFY(page_->Queue()->LimitReached());

    // Changing the limit restarts the list by itself; no call to Next is needed. The raised limit
    // of 1000000 has room for the pictures and both files.
    page_->Queue()->Limit(then);
    QVERIFY(page_->LimitLabel()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(page_->Entries().isEmpty(), jobTimeoutMs);
    QVERIFY(!page_->Queue()->LimitReached());
    QVERIFY(page_->LimitLabel()->isHidden());
    QCOMPARE(rowCount(), 0);
    // Counted before complete() below sends a request of its own.
    QCOMPARE(standIn_.requests(packagePath).size(), 2);
    QFile fetched(folder.filePath(fileName(id(12))));
    QVERIFY(fetched.open(QIODevice::ReadOnly));
    QCOMPARE(fetched.readAll(), complete(id(12)));
}

void TestDownloads::lessonBeyondFourGibibytesIsContinuedFromItsLengthAndLeavesWhenWhole()
{
    // All but the last MiB before the boundary is on disk already, so only some MiB cross the loopback.
    const qint64 start = SparseFiles::fourGibibytes - SparseFiles::mebibyte;
    const qint64 full = MediaFile::completeLength(MediaFile::currentKind, largeMediaSize);
    const QString path = QDir(storage_->path()).filePath(fileName(id(15)));
    QVERIFY(SparseFiles::copyPrefix(largeComplete_, path, start));
    // Added directly, because the add helper always gives mediaLength as the size.
    QVERIFY(page_->Queue()->Add({0, packageId, id(2), id(15), 0, largeMediaSize, QStringLiteral("Large")}));
    // The queue as the next start reads it from the table.
    page_.reset();
    page_ = std::make_unique<SDownloads>();
    QCOMPARE(page_->Queue()->Items().size(), 1);
    // The size has to survive the table in 64 bits; cut to 32 it would come back as 8388608.
    QCOMPARE(page_->Queue()->Items().first().row.size, largeMediaSize);
    WDownload* entry = page_->Entries().first();
    QCOMPARE(entry->size, largeMediaSize);

    // The new queue has no test clock until openWindow sets one. The spy is attached before that,
    // so the first progress report is not missed.
    QSignalSpy progress(page_->Queue(), &DownloadQueue::Progress);
    openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(page_->Entries().isEmpty(), jobTimeoutMs);
    QVERIFY(entry->isHidden());
    QCOMPARE(rowCount(), 0);
    // The first report is the share already on disk, which the entry showed.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.first().at(1).toDouble(), double(start) / double(full));
    // The share on disk is about 0.9978, which is shown rounded down: an unfinished file does not
    // read as 100%.
    QCOMPARE(entry->Status()->text(), QStringLiteral("99%"));
    const QJsonArray asked = standIn_.requests(QStringLiteral("/") + QString(packageId.toHex()));
    QCOMPARE(asked.size(), 1);
    // Exactly one request, starting at 4 GiB less 1 MiB, so about 9 MiB are transferred. An offset
    // that wrapped at 32 bits would show here.
    QCOMPARE(asked.first().toObject().value("query").toObject().value("bytes"),
             QJsonValue(QJsonArray{QString::number(start)}));
    // -1 means no difference was found across the whole length, the part copied beforehand
    // included.
    QCOMPARE(SparseFiles::firstDifference(path, largeComplete_), qint64(-1));
}

void TestDownloads::lessonTooLargeForAFatCourseFolderFailsWithItsToolTipAndTheOthersGoOn()
{
    ImageVolume volume(ImageVolume::Fat);
    if (!volume.isValid()) QSKIP(qPrintable("cannot mount a FAT file system: " + volume.problem()));
    addCourse(id(6), volume.path());
    // The size in the row is what gives the file away as too large. A FAT file can hold at most
    // one byte less than 4 GiB.
    QVERIFY(page_->Queue()->Add({0, packageId, id(6), id(15), 0, largeMediaSize, QStringLiteral("Large")}));
    WDownload* large = page_->Entries().last();
    WDownload* present = add(id(2), id(11));
    openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(present->isHidden(), jobTimeoutMs);
    QCOMPARE(large->state, int(DownloadRules::FileTooLarge));
    QCOMPARE(
        large->ErrorIcon()->toolTip(),
        QStringLiteral("This file is larger than 4 GB, which the FAT file system of its drive cannot hold. "
                       "Move the course to a drive with another file system, such as NTFS or exFAT, with "
                       "\u201CChange Storage Location\u201D in the course\u2019s menu."));
    QCOMPARE(page_->Entries(), QList<WDownload*>{large});
    QVERIFY(page_->ResetButton()->isVisibleTo(page_.get()));
    // Refused before anything was made or asked for.
    QVERIFY(!QFile::exists(QDir(volume.path()).filePath(fileName(id(15)))));
    // The id would be part of the path of a request for this file, so its absence from the
    // recorded paths shows that the service was not asked.
    for (const QJsonValue& request : standIn_.requests())
        QVERIFY(!request.toObject().value("path").toString().contains(QString(id(15).toHex())));
}

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// afterwards because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// unit.
QTEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
