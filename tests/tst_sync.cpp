#include "BuildProfile.h"
#include "app/Access.h"
#include "app/CourseOpening.h"
#include "app/CourseSync.h"
#include "app/PlaybackControl.h"
#include "app/Resources.h"
#include "app/Service.h"
#include "app/Startup.h"
#include "app/UploadRecords.h"
#include "app/WatchedRanges.h"
#include "app/Win.h"
#include "downloads/DownloadQueue.h"
#include "downloads/SDownloader.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "engine/Decoder.h"
#include "library/PreparedContents.h"
#include "library/SCourse.h"
#include "library/WMedia.h"
#include "library/WSide.h"
#include "player/MError.h"
#include "player/MLoad.h"
#include "player/MVideoC.h"
#include "player/SurfaceFit.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WSlider.h"
#include "store/HeldUploads.h"
#include "store/MetaStore.h"
#include "store/Settings.h"
#include "store/StoreErrors.h"
#include "store/UploadStore.h"
#include "store/UserRecords.h"
#include "support/DatabaseLock.h"
#include "support/Dialogs.h"
#include "support/EventLoop.h"
#include "support/SoundTestMain.h"
#include "support/StandIn.h"
#include "support/TestData.h"
#include "support/TestMedia.h"
#include "text/TextDirection.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QtEndian>

namespace {
// Identifiers are 12 raw bytes. The database and the request bodies take them as they are, while
// addresses, file names and JSON documents carry them as 24 hex digits.
const QByteArray lid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray cid = QByteArray::fromHex("89abcdef0123456789abcdef");
const QByteArray otherCid = QByteArray::fromHex("aaaaaaaaaaaaaaaaaaaaaaaa");
// Served as the stamp of the test course and expected back in the sync column. As 8 big-endian
// bytes it is 0000018bcfe5687b, the value refreshBodyLayout looks for.
const qint64 serviceStamp = 1700000000123;

// Returns -1 when the count cannot be read, so that a failed query is not taken for an empty
// table.
int uploadRows()
{
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM uploads"));
    return q.next() ? q.value(0).toInt() : -1;
}

// An exam that gates the lesson after it.
QJsonArray examAndGatedLesson()
{
    const QJsonObject exam{{"_id", "e00000000000000000000001"},
                           {"type", "exm"},
                           {"stat", 1},
                           {"name", "Gate"},
                           {"exam", QJsonObject{{"preq", 1}, {"mark", 50}}}};
    const QJsonObject lesson{{"_id", "e00000000000000000000002"},
                             {"type", "vid"},
                             {"stat", 1},
                             {"name", "Behind"},
                             {"cdn", QJsonArray{1, 0}},
                             {"size", QJsonArray{1000, 0}}};
    return {exam, lesson};
}

// QJsonObject keeps its keys sorted, so equal documents give equal bytes and a stored column can
// be compared directly with what was served. A value that is neither object nor array comes out as
// an empty array.
QByteArray compact(const QJsonValue& value)
{
    return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

// Writes the most significant byte first: 42 becomes seven zero bytes followed by 2a.
QByteArray be64(qint64 value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Encodes bytes as the Base64 text that the "sec" member of an answer carries.
QString sec(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Makes the parent folders first and replaces a file that is already there. A short write counts
// as a failure.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A missing file and an empty one both read as empty, so tests compare with the expected content
// or ask separately whether the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under a folder, as paths relative to it.
QStringList filesUnder(const QString& folder)
{
    // Hidden files are included, so a leftover temporary file with a leading dot is found too. The
    // iterator promises no order, hence the sort. Folders are not listed: an empty "data" folder
    // does not show up here.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

struct Row
{
    bool exists = false;
    QByteArray info;
    QByteArray data;
    QVariant sync;
    QVariant last;
};

// Without a matching row exists stays false and both variants stay invalid. A NULL column also
// reads as null, which lets tests tell a course that was not opened from one with the value 0.
Row readRow(const QByteArray& course)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT info, data, sync, last FROM courses WHERE lid = ? AND cid = ?"));
    q.addBindValue(lid);
    q.addBindValue(course);
    Row row;
    if (q.exec() && q.next()) {
        row.exists = true;
        row.info = q.value(0).toByteArray();
        row.data = q.value(1).toByteArray();
        row.sync = q.value(2);
        row.last = q.value(3);
    }
    return row;
}

// The stored resume position of an entry; null without a row.
QVariant readMeta(const QByteArray& id)
{
    // toInt() of the null result is 0, so a test that has to tell a missing row from position 0
    // asks isNull().
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id = ? AND key = 0"));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

// With the defaults, data and sync are stored as NULL, the state of a course that was added but
// not yet refreshed. The test is isNull() and not isEmpty(), so an empty but non-null data is
// stored as an empty value.
bool addCourse(const QByteArray& course, const QString& path, const QByteArray& info,
               const QByteArray& data = {}, const QVariant& sync = {})
{
    QSqlQuery q;
    q.prepare(
        QStringLiteral("INSERT INTO courses (lid, cid, info, path, data, sync) VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(lid);
    q.addBindValue(course);
    q.addBindValue(QString::fromUtf8(info));
    q.addBindValue(path);
    q.addBindValue(data.isNull() ? QVariant(QVariant::ByteArray) : QVariant(data));
    q.addBindValue(sync.isValid() ? sync : QVariant(QVariant::LongLong));
    return q.exec();
}

// The service's current documents of the test course.
const QJsonObject serviceInfo{
    {"_id", QString::fromLatin1(cid.toHex())}, {"name", "Served"}, {"img", "cover.png"}};

QJsonArray serviceData()
{
    // The documents name pictures in the places the fetch has to look: "img", the list "imgs", and
    // "img" inside nested items, with and without an identifier of their own.
    const QJsonObject lesson{{"_id", "111111111111111111111111"},
                             {"type", "vid"},
                             {"stat", 1},
                             {"img", "lesson.png"},
                             {"imgs", QJsonArray{"a.png", "kept.png"}},
                             {"items", QJsonArray{QJsonObject{{"name", "Start"}, {"time", 0}}}}};
    const QJsonObject exam{
        {"_id", "222222222222222222222222"},
        {"type", "exm"},
        {"stat", 1},
        {"items", QJsonArray{QJsonObject{{"_id", "333333333333333333333333"}, {"img", "question.png"}},
                             QJsonObject{{"img", "shelf/deep.png"}}}}};
    // None of these names may lead to a request: they climb out of the folder, are absolute, hold
    // a backslash or a colon, or are empty. The last one starts in a plain subfolder and leaves it
    // by its later steps.
    const QJsonObject hostile{{"_id", "444444444444444444444444"},
                              {"type", "txt"},
                              {"stat", 1},
                              {"imgs", QJsonArray{"../escape.png", "/absolute.png", "dir\\back.png",
                                                  "c:colon.png", "", "shelf/../../escape2.png"}}};
    const QJsonObject segment{{"_id", "555555555555555555555555"},
                              {"type", "seg"},
                              {"stat", 1},
                              {"items", QJsonArray{QJsonObject{{"img", "nested.png"}}}}};
    return QJsonArray{segment, lesson, exam, hostile};
}

// The pictures the test course names and may store: name -> content on the service.
const QStringList servedPictures{"cover.png", "lesson.png",   "a.png",
                                 "kept.png",  "question.png", "nested.png"};
} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// its namesake, and init and cleanup run around each row, so rows share no database, folder or
// service.
class TestSync : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Pure rules
    void refreshBodyLayout_data();
    void refreshBodyLayout();
    void stampFromSec_data();
    void stampFromSec();
    void replyReading_data();
    void replyReading();
    void accessParametersInAddresses();
    void userRecordKeptWhole();

    // Against the stand-in service
    void firstOpeningSendsStampZeroAndStoresDocuments();
    void answerWithoutDocumentsKeepsTheRow();
    void answerThatIsNoJsonOpensStoredDocuments();
    void userRecordAfterARefresh_data();
    void userRecordAfterARefresh();
    void passedExamWhoseResultIsQueuedStaysPassed();
    void onlyThePackagesQueuedResultsKeepTheirPasses();
    void queueThatCannotBeReadLeavesTheStoredRecord_data();
    void queueThatCannotBeReadLeavesTheStoredRecord();
    void outsizedAnswerOpensStoredDocuments();
    void tricklingAnswerEndsAtItsDeadline_data();
    void tricklingAnswerEndsAtItsDeadline();
    void offlineOpeningShowsNotice18();
    void refusedCourseCanBeClickedAgain_data();
    void refusedCourseCanBeClickedAgain();
    void secondCourseIgnoredWhileOpening();
    void missingRowReturnsToTheList();
    void relativeStoredFolderIsRefused();
    void leavingDuringTheRefreshDropsItsAnswer();
    void contentsAreReadBeforeOpenedAndDroppedWhenLeft();
    void leavingDuringThePictureFetchKeepsEachCourseItsOwn();
    void entryBehindAnExamNotPassedIsRefused();
    void watchedRangesReachTheServiceAlsoAfterAnOfflineSession();
    void databaseLockedMidSessionLosesNothingStored();
    void reportAtQuitWithTheDatabaseLockedReachesTheService();
    void playingLessonsFilesGoOnceTheEngineClosedThem();
    void clickedLessonPlaysWithItsChapters();
    void queuedLessonIsFetchedInTheWindowAndLetGoWhenItOpens();
    void deletingThePlayingQueuedLessonKeepsTheListAwayUntilItIsGone();
    void userPauseAndTheLessonsHoldAreApart();
    void examStartAsksTheServiceForTheOpenPackage();
    void picturesFetchedRecursivelyIntoData();
    void failedPictureLeavesNothing_data();
    void failedPictureLeavesNothing();
    void limitHoldsOnAnAnswerThatArrivedWhole_data();
    void limitHoldsOnAnAnswerThatArrivedWhole();
    void retryAfterOfflineOpeningRefreshesAgain();

    // Hooks of the window that the library pages call
    void deletingMediaFilesRemovesBothVariantsOnly();
    void droppedFileGoesToTheLibrary();

private:
    void startService(const QJsonObject& settings = {});
    // Clicks the course and waits until the opening has ended (open or refused).
    void open(Win& win, const QByteArray& course = cid);
    // Waits until every picture request the window sent has been answered.
    void waitForPictures(Win& win, int expected);
    // The refresh requests the service received.
    QJsonArray refreshes();
    // Opens the test course without a window, as the window does; user is the user record shown.
    void openForUserRecord(QJsonObject& user);
    // Serves a course of the test package with empty documents.
    void serveCourse(const QByteArray& course);
    // A course whose one lesson (a real clip) the hosts serve slowly; complete is its whole stored file.
    // queuedFile is where it is stored.
    bool serveLesson(QByteArray& complete);
    QString queuedFile() const;
    // The course open in win, its lesson queued on the download list inside an open window.
    CourseEntry queueLesson(Win& win);
    // The download list's requests (the streaming fetch asks with "bytes" first).
    QJsonArray listRequests();
    // The viewing reports the service received.
    QJsonArray viewingRecords();

    // Made in init and deleted in cleanup, except the service, which stays null until a test calls
    // startService.
    TestData* data = nullptr;
    Settings* settings = nullptr;
    StandIn* service = nullptr;
    QTemporaryDir* root = nullptr;
    QTemporaryDir* library = nullptr;
    QString courseFolder;
    // Paths of picture requests that have ended, whether they succeeded or failed. A test that
    // opens a course twice clears the list in between to count afresh.
    QStringList finishedPictures;
    // The window whose network replies are already being listened to; see open().
    Win* watched = nullptr;
};

void TestSync::initTestCase()
{
    InitResources();
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    qApp->setStyleSheet(Startup::StyleSheet());
    QVERIFY2(QString::fromLatin1(Profile::ServiceUrl).startsWith(QLatin1String("http://")),
             "the synchronisation tests need the loopback build profile (tools/build.sh)");
}

void TestSync::init()
{
    data = new TestData;
    QVERIFY(data->openDatabase());
    settings = new Settings;
    // Several tests look for English words in dialogs, so the language is fixed here.
    settings->plang = QStringLiteral("English");
    root = new QTemporaryDir;
    library = new QTemporaryDir;
    // One level below the temporary folder, so that a file written one step too high still lands
    // inside library and is found by a search there. The folder itself is not made yet.
    courseFolder = QDir(library->path()).filePath(QStringLiteral("course"));
    finishedPictures.clear();

    // The served course, in the layout the course packager writes.
    const QJsonObject course{{"stamp", serviceStamp}, {"info", serviceInfo}, {"data", serviceData()}};
    // The layout is courses/<package>/<course>.json, both in hex digits. The user record is one
    // per package and lies beside the courses as user.json.
    const QString folder = root->filePath(QStringLiteral("courses/") + QString::fromLatin1(lid.toHex()));
    QVERIFY(
        writeFile(folder + QStringLiteral("/") + QString::fromLatin1(cid.toHex()) + QStringLiteral(".json"),
                  QJsonDocument(course).toJson()));
    QVERIFY(writeFile(folder + QStringLiteral("/user.json"), R"({"exams":["222222222222222222222222"]})"));
    // The names that must not be fetched are served as well. Their absence from the course folder
    // then shows that they were not asked for, and not merely that the request failed. The content
    // repeats the name, so a mix-up between pictures is seen.
    for (const QString& name : servedPictures + QStringList{"escape.png", "escape2.png", "shelf/deep.png"})
        QVERIFY(writeFile(root->filePath(QStringLiteral("img/") + name), "picture " + name.toUtf8()));
}

void TestSync::cleanup()
{
    // The service goes before the folder it serves from, and the test data, made first, goes last.
    watched = nullptr;
    delete service;
    service = nullptr;
    // Runs for tests without a service too; deleting the null pointer above does nothing.
    StandIn::clearProxy();
    delete settings;
    settings = nullptr;
    delete root;
    root = nullptr;
    delete library;
    library = nullptr;
    delete data;
    data = nullptr;
}

void TestSync::startService(const QJsonObject& answers)
{
    // A QVERIFY that fails in a helper returns from that helper alone, and the calling test goes
    // on. Callers that depend on the result ask QTest::currentTestFailed().
    service = new StandIn;
    QVERIFY(service->start(root->path()));
    // The answers are in place before the proxy is set, so the first request of a test already
    // meets them.
    if (!answers.isEmpty()) QVERIFY(service->configure(answers));
    service->useAsProxy();
}

void TestSync::open(Win& win, const QByteArray& course)
{
    // Connected once per window: a second connection on reopening would list each picture twice
    // and upset the counts in waitForPictures().
    if (watched != &win) {
        watched = &win;
        // finished is emitted for failed requests too, so the list counts answers and not stored
        // files.
        connect(win.Network(), &QNetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
            if (reply->url().path().startsWith(QLatin1String("/img/")))
                finishedPictures << reply->url().path();
        });
    }
    win.Course(lid, course);
    // The side list is disabled while a course opens and enabled again however that ends, so this
    // wait covers refusals as well. The caller learns from CourseOpen() which it was.
    QTRY_VERIFY(win.Side()->isEnabled());
}

void TestSync::serveCourse(const QByteArray& course)
{
    // Both documents are empty, so tests that want to keep the names in their stored rows combine
    // this with "refresh_crs" set to "never".
    const QJsonObject served{{"stamp", serviceStamp}, {"info", QJsonObject()}, {"data", QJsonArray()}};
    QVERIFY(writeFile(root->filePath(QStringLiteral("courses/%1/%2.json")
                                         .arg(QLatin1String(lid.toHex()), QLatin1String(course.toHex()))),
                      QJsonDocument(served).toJson()));
}

QJsonArray TestSync::refreshes()
{
    QJsonArray found;
    // Uploads are POST requests as well. The count is that of the refreshes as long as the test
    // sends no report or result.
    for (const QJsonValue& r : service->requests())
        if (r.toObject().value("method").toString() == QLatin1String("POST")) found << r;
    return found;
}

void TestSync::openForUserRecord(QJsonObject& user)
{
    // Declared before the opening that is handed it, so it is destroyed after it.
    QNetworkAccessManager network;
    CourseOpening opening(network);
    // Opened arrives later from the event loop. The lambda writes to locals and to the caller's
    // object, which is sound because this function waits for it and the opening is destroyed on
    // return.
    bool opened = false;
    connect(&opening, &CourseOpening::Opened, this, [&](const CourseOpening::Course& course) {
        user = course.user;
        opened = true;
    });
    QVERIFY(opening.Start(lid, cid));
    QTRY_VERIFY(opened);
}

void TestSync::waitForPictures(Win&, int expected)
{
    // Returns as soon as the count is reached. A request too many that ends later goes unseen
    // here, so tests that care also look at the service's own list.
    QTRY_COMPARE(finishedPictures.size(), expected);
}

// ---- Pure rules ----

void TestSync::refreshBodyLayout_data()
{
    QTest::addColumn<qint64>("stamp");
    QTest::addColumn<QByteArray>("stampBytes");
    QTest::newRow("never refreshed") << qint64(0) << QByteArray(8, '\0');
    QTest::newRow("a stamp") << serviceStamp << QByteArray::fromHex("0000018bcfe5687b");
    // The largest signed value leaves the top bit clear, so the bytes start with 7f.
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QByteArray::fromHex("7fffffffffffffff");
}

void TestSync::refreshBodyLayout()
{
    QFETCH(qint64, stamp);
    QFETCH(QByteArray, stampBytes);
    const QByteArray body = CourseSync::RefreshBody(lid, cid, stamp);
    // Two leading bytes, three identifiers, the stamp and the tail: 2 + 12 + 12 + 12 + 8 + 4 = 50.
    // Other tests rely on the same offsets and read the course at 26 and the stamp at 38.
    QCOMPARE(body.size(), 50);
    QCOMPARE(body.left(2), QByteArray::fromHex("0b01"));
    QCOMPARE(body.mid(2, 12), QByteArray::fromHex(QByteArray(Profile::BuildId)));
    QCOMPARE(body.mid(14, 12), lid);
    QCOMPARE(body.mid(26, 12), cid);
    QCOMPARE(body.mid(38, 8), stampBytes);
    QCOMPARE(body.mid(46), QByteArray(4, '\0'));
}

void TestSync::stampFromSec_data()
{
    // Differs from serviceStamp in its low bytes, so a result taken from the clock cannot pass for
    // the served stamp.
    const qint64 now = 0x0000018bcfe56c7b;
    QTest::addColumn<QJsonValue>("sec");
    QTest::addColumn<qint64>("stamp");
    QTest::newRow("8 bytes are the stamp") << QJsonValue(sec(be64(42))) << qint64(42);
    QTest::newRow("only the first 8 of 16 bytes count") << QJsonValue(sec(be64(7) + be64(99))) << qint64(7);
    // The gap is filled with the first bytes of the clock, not its last: 01020304 is followed by
    // 0000018b, the upper half of 0000018bcfe56c7b.
    QTest::newRow("4 bytes are followed by the clock")
        << QJsonValue(sec(QByteArray::fromHex("01020304"))) << qint64(0x010203040000018bLL);
    QTest::newRow("missing: the clock") << QJsonValue() << now;
    QTest::newRow("not Base64: the clock") << QJsonValue("**not base64**") << now;
    QTest::newRow("a number: the clock") << QJsonValue(5) << now;
    // Read as signed, this would be negative. It becomes 0, the stamp that a course without a
    // refresh sends.
    QTest::newRow("top bit set reads as 0")
        << QJsonValue(sec(QByteArray::fromHex("8000000000000001"))) << qint64(0);
}

void TestSync::stampFromSec()
{
    // Inside this function the fetched value hides the helper sec() of the same name.
    QFETCH(QJsonValue, sec);
    QFETCH(qint64, stamp);
    QCOMPARE(CourseSync::Stamp(sec, 0x0000018bcfe56c7b), stamp);
}

void TestSync::replyReading_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("hasCourse");
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("user");
    // The answer carries two independent parts: "crs" with the course documents and "lcn" with the
    // user record. One may come without the other.
    QTest::newRow("documents and record")
        << QByteArray(R"({"sec":"AAAAAAAAAAE=","crs":{"info":{"name":"N"},"data":[{"type":"seg"}]},)"
                      R"("lcn":{"data":{"exams":["ab"]}}})")
        << true << QByteArray(R"({"name":"N"})") << QByteArray(R"([{"type":"seg"}])")
        << QByteArray(R"({"exams":["ab"]})");
    QTest::newRow("no crs keeps the documents") << QByteArray(R"({"sec":"AAAAAAAAAAE="})") << false
                                                << QByteArray("{}") << QByteArray("[]") << QByteArray("{}");
    // An empty "crs" and a missing one give the same documents. They differ in hasCourse alone,
    // which tells replacing the stored documents with empty ones from keeping them.
    QTest::newRow("crs without members stores empty documents")
        << QByteArray(R"({"crs":{}})") << true << QByteArray("{}") << QByteArray("[]") << QByteArray("{}");
    // Members of the wrong type count as missing: an array as "crs" leaves hasCourse false, and an
    // array as the record reads as an empty object.
    QTest::newRow("crs that is no object is ignored")
        << QByteArray(R"({"crs":[1,2],"lcn":{"data":[1]}})") << false << QByteArray("{}") << QByteArray("[]")
        << QByteArray("{}");
    QTest::newRow("body that is no JSON object") << QByteArray("<html>busy</html>") << false
                                                 << QByteArray("{}") << QByteArray("[]") << QByteArray("{}");
    // The "crs" inside the array does not count, as the members are looked for in an object at the
    // top.
    QTest::newRow("a JSON array") << QByteArray(R"([{"crs":{}}])") << false << QByteArray("{}")
                                  << QByteArray("[]") << QByteArray("{}");
}

void TestSync::replyReading()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, hasCourse);
    QFETCH(QByteArray, info);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, user);
    const CourseSync::Reply reply = CourseSync::ReadReply(body, 1);
    QCOMPARE(reply.hasCourse, hasCourse);
    QCOMPARE(compact(reply.info), info);
    QCOMPARE(compact(reply.data), data);
    QCOMPARE(compact(reply.user), user);
}

void TestSync::accessParametersInAddresses()
{
    const QString build = QString::fromLatin1(Profile::BuildId);
    QCOMPARE(build.size(), 24);
    // The same identifier goes into addresses as lower-case hex digits and into request bodies as
    // its 12 raw bytes.
    QCOMPARE(Access::PathSegment(), build.toLower());
    QCOMPARE(Access::BodyField().toHex(), build.toLatin1().toLower());
    QCOMPARE(Access::Tail(), QByteArray(4, '\0'));
    // Starts with the dot that follows a host label, so it is a part of an address and not one
    // that can be opened by itself.
    QCOMPARE(Access::DownloadPrefix(lid, cid), QStringLiteral(".velmora.test/0123456789abcdef01234567/") +
                                                   build + QStringLiteral("/89abcdef0123456789abcdef/"));
    QCOMPARE(Access::DownloadPage(lid, cid),
             QStringLiteral("https://www.velmora.test/0123456789abcdef01234567/") + build +
                 QStringLiteral("/#89abcdef0123456789abcdef"));
    QCOMPARE(Access::SupportPage(lid, cid),
             QStringLiteral("https://www.velmora.test/0123456789abcdef01234567/89abcdef0123456789abcdef"));
    // The space and the # have to be escaped. A bare # would start the fragment, cutting the path
    // after "a b" and losing the query with its two parameters.
    const QUrl picture(CourseSync::PictureAddress(QStringLiteral("shelf/a b#1.png")));
    QCOMPARE(picture.host(), QStringLiteral("app.velmora.test"));
    QCOMPARE(picture.path(), QStringLiteral("/img/shelf/a b#1.png"));
    QCOMPARE(QUrlQuery(picture).queryItemValue(QStringLiteral("u")), build);
    QCOMPARE(QUrlQuery(picture).queryItemValue(QStringLiteral("v")), QStringLiteral("33"));
}

void TestSync::userRecordKeptWhole()
{
    // Without a file the record reads as an empty object, so a first opening needs no case of its
    // own.
    QCOMPARE(UserRecords::Load(lid), QJsonObject());
    const QJsonObject first{{"exams", QJsonArray{"a"}}};
    QVERIFY(UserRecords::Store(lid, first));
    QCOMPARE(UserRecords::Load(lid), first);
    const QJsonObject second{{"exams", QJsonArray{"a", "b"}}};
    QVERIFY(UserRecords::Store(lid, second));
    QCOMPARE(UserRecords::Load(lid), second);
    // Another package has its own record; nothing but the records is left in the folder.
    QCOMPARE(UserRecords::Load(cid), QJsonObject());
    const QString folder = QFileInfo(UserRecords::File(lid)).absolutePath();
    QCOMPARE(filesUnder(folder), QStringList{QString::fromLatin1(lid.toHex()) + QStringLiteral(".json")});
    // A damaged file reads as no record instead of failing the opening.
    QVERIFY(writeFile(UserRecords::File(lid), "{\"exams\": ["));
    QCOMPARE(UserRecords::Load(lid), QJsonObject());
}

// ---- Against the stand-in service ----

void TestSync::firstOpeningSendsStampZeroAndStoresDocuments()
{
    startService();
    // Differs from the served info, so the row can show that the served document took its place.
    const QByteArray addedInfo = R"({"_id":"89abcdef0123456789abcdef","name":"Added"})";
    // Added without data or sync: the opening has no stamp to send and sends 0.
    QVERIFY(addCourse(cid, courseFolder, addedInfo));
    Win win;
    // Taken before the click, which makes it a lower bound for the time the opening writes to the
    // row.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    open(win);
    QVERIFY(win.CourseOpen());
    QVERIFY(win.Main()->Error()->isHidden());

    QCOMPARE(refreshes().size(), 1);
    const QJsonObject refresh = refreshes().first().toObject();
    QCOMPARE(refresh.value("host").toString(), QStringLiteral("app.velmora.test"));
    QCOMPARE(refresh.value("path").toString(), QStringLiteral("/"));
    QCOMPARE(refresh.value("headers").toObject().value("content-type").toString(),
             QStringLiteral("application/octet-stream"));
    const QUrlQuery query(refresh.value("query_string").toString());
    QCOMPARE(query.queryItemValue("p"), QStringLiteral("1"));
    QCOMPARE(query.queryItemValue("v"), QStringLiteral("33"));
    // Comparing the whole body with stamp 0 also checks that the package and course in it are the
    // ones clicked.
    QCOMPARE(QByteArray::fromBase64(refresh.value("body").toString().toLatin1()),
             CourseSync::RefreshBody(lid, cid, 0));

    const Row row = readRow(cid);
    // The documents are stored in compact form, whatever spacing the service's file has.
    QCOMPARE(row.info, compact(serviceInfo));
    QCOMPARE(row.data, compact(serviceData()));
    QCOMPARE(row.sync.toLongLong(), serviceStamp);
    QVERIFY(row.last.toLongLong() >= before);
    const QJsonObject record{{"exams", QJsonArray{"222222222222222222222222"}}};
    QCOMPARE(win.UserRecord(), record);
    QCOMPARE(UserRecords::Load(lid), record);
    QCOMPARE(QDir(win.Place().folder).absolutePath(), QDir(courseFolder).absolutePath());
}

void TestSync::answerWithoutDocumentsKeepsTheRow()
{
    startService();
    const QByteArray info = R"({"_id":"89abcdef0123456789abcdef","name":"Stored"})";
    const QByteArray contents = R"([{"type":"seg","name":"Stored"}])";
    // The stored stamp is the service's: it has nothing newer to send.
    QVERIFY(addCourse(cid, courseFolder, info, contents, serviceStamp));
    Win win;
    open(win);
    QVERIFY(win.CourseOpen());
    QCOMPARE(refreshes().size(), 1);
    // The 8 bytes at offset 38 are the stamp, here the one stored in the row.
    QCOMPARE(
        QByteArray::fromBase64(refreshes().first().toObject().value("body").toString().toLatin1()).mid(38, 8),
        be64(serviceStamp));
    const Row row = readRow(cid);
    QCOMPARE(row.info, info);
    QCOMPARE(row.data, contents);
    QCOMPARE(row.sync.toLongLong(), serviceStamp);
    // The opening is noted in the row even when its documents stay as they were.
    QVERIFY(!row.last.isNull());
    QVERIFY(row.last.toLongLong() > 0);
}

void TestSync::userRecordAfterARefresh_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<QJsonObject>("expected");
    const QString a = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaa");
    const QString b = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbb");
    const QJsonObject storedAB{{"exams", QJsonArray{a, b}}};
    // Builds an answer that has a user record but no course documents.
    const auto answer = [](const QJsonArray& exams) {
        return QJsonDocument(QJsonObject{{"lcn", QJsonObject{{"data", QJsonObject{{"exams", exams}}}}}})
            .toJson(QJsonDocument::Compact);
    };
    // An answer that cannot be read says nothing about passes. It differs from the readable but
    // empty object in the last row, which does count as an answer.
    QTest::newRow("no JSON object keeps the stored record")
        << storedAB << QByteArray("<html>maintenance</html>") << QStringList() << storedAB;
    QTest::newRow("a JSON array keeps it too") << storedAB << QByteArray("[1]") << QStringList() << storedAB;
    QTest::newRow("the service's record replaces it")
        << storedAB << answer({b}) << QStringList() << QJsonObject{{"exams", QJsonArray{b}}};
    // The service's list comes first and the passes kept from the queue are appended: b from the
    // answer, then a, which is stored, queued and not yet listed.
    QTest::newRow("a pass still queued stays")
        << storedAB << answer({b}) << QStringList{a} << QJsonObject{{"exams", QJsonArray{b, a}}};
    // Identifiers are compared without regard to the case of their hex digits, and the service's
    // spelling is the one kept.
    QTest::newRow("a pass the service lists is not doubled")
        << storedAB << answer({b.toUpper(), a}) << QStringList{a, b}
        << QJsonObject{{"exams", QJsonArray{b.toUpper(), a}}};
    // A queued result alone is no pass, since an exam can also be failed. It has to be in the
    // stored record as well.
    QTest::newRow("a queued result the record never passed is not added")
        << QJsonObject{{"exams", QJsonArray{b}}} << answer({b}) << QStringList{a}
        << QJsonObject{{"exams", QJsonArray{b}}};
    // The empty object lists no passes. Of the stored a and b, a is still queued and stays, while
    // b is not and goes.
    QTest::newRow("an answer without a record keeps only the queued pass")
        << storedAB << QByteArray("{}") << QStringList{a} << QJsonObject{{"exams", QJsonArray{a}}};
}

void TestSync::userRecordAfterARefresh()
{
    QFETCH(QJsonObject, stored);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, queued);
    QFETCH(QJsonObject, expected);
    // Queued results are held as raw identifiers, whereas the records carry hex digits.
    QSet<QByteArray> results;
    for (const QString& exam : queued)
        results.insert(QByteArray::fromHex(exam.toLatin1()));
    const CourseSync::Reply reply = CourseSync::ReadReply(body, 0);
    QCOMPARE(CourseSync::UserRecordAfter(stored, reply, results), expected);
    // Only the passes the answer does not list are looked for in the queue; the rest cannot change the
    // record.
    QCOMPARE(CourseSync::UserRecordAfter(stored, reply, results & CourseSync::UnlistedPasses(stored, reply)),
             expected);
}

void TestSync::passedExamWhoseResultIsQueuedStaysPassed()
{
    const QByteArray examId = QByteArray::fromHex("e00000000000000000000001");
    // Passed here; the result has not reached the service, which still lists no pass.
    startService({{"refresh_crs", "never"},
                  {"refresh_lcn", QJsonObject{{"exams", QJsonArray()}}},
                  {"upload_status", 503}});
    QVERIFY(addCourse(cid, courseFolder, "{}", compact(examAndGatedLesson()), serviceStamp));
    const QJsonObject passed{{"exams", QJsonArray{"e00000000000000000000001"}}};
    QVERIFY(UserRecords::Store(lid, passed));
    // Here -2 marks an exam result and -1, used elsewhere, a viewing report. The package inside
    // the envelope decides whose record the result can support.
    const UploadRecords::Built result =
        UploadRecords::Envelope(-2, lid, cid, UploadRecords::ExamResultPayload(examId, 1, {}).bytes);
    // Put into the queue before a window exists, as a result left over from an earlier session
    // would be.
    QVERIFY(UploadStore::Insert(result.bytes) > 0);

    {
        Win win;
        open(win);
        QCOMPARE(win.UserRecord(), passed);
        QCOMPARE(UserRecords::Load(lid), passed);
        // The lesson behind it stays open to the learner.
        const CourseEntry behind = win.Side()->Contents()->Contents().entries.at(1);
        win.OpenEntry(behind);
        QVERIFY(win.CurrentEntry());
        QCOMPARE(win.CurrentEntry()->id, behind.id);
        win.StopEntry(false, false);
    }

    // Once the service has the result, its own record is what counts.
    QVERIFY(service->configure({{"upload_status", QJsonValue::Null}}));
    {
        Win win;
        QSqlQuery rows;
        // The new window sends the queue by itself. The course may be opened only after the row
        // has gone, because a result still queued would keep the pass. The query runs again on
        // each try.
        QTRY_VERIFY(rows.exec(QStringLiteral("SELECT COUNT(*) FROM uploads")) && rows.next() &&
                    rows.value(0).toInt() == 0);
        open(win);
        // The service lists no pass and nothing is queued, so the pass stored earlier gives way.
        QCOMPARE(win.UserRecord(), (QJsonObject{{"exams", QJsonArray()}}));
    }
}

void TestSync::onlyThePackagesQueuedResultsKeepTheirPasses()
{
    const QByteArray otherLid = QByteArray::fromHex("fedcba9876543210fedcba98");
    const QString sent = QStringLiteral("e00000000000000000000001");
    const QString otherPackage = QStringLiteral("e00000000000000000000002");
    // Within this test the name hides the member of the same name.
    const QString watched = QStringLiteral("e00000000000000000000003");
    const QString otherCourse = QStringLiteral("e00000000000000000000004");
    const auto id = [](const QString& hex) { return QByteArray::fromHex(hex.toLatin1()); };
    const auto result = [&id](const QByteArray& package, const QByteArray& course, const QString& examId) {
        return UploadRecords::Envelope(-2, package, course,
                                       UploadRecords::ExamResultPayload(id(examId), 1, {}).bytes)
            .bytes;
    };
    // The service lists no pass yet; each of these was passed here, and the queue holds something for each.
    startService({{"refresh_crs", "never"}, {"refresh_lcn", QJsonObject{{"exams", QJsonArray()}}}});
    QVERIFY(addCourse(cid, courseFolder, "{}", "[]", serviceStamp));
    QVERIFY(UserRecords::Store(lid,
                               QJsonObject{{"exams", QJsonArray{sent, otherPackage, watched, otherCourse}}}));
    QVERIFY(UploadStore::Insert(result(lid, cid, sent)) > 0);
    QVERIFY(UploadStore::Insert(result(otherLid, cid, otherPackage)) > 0);
    // A viewing report whose lesson has the identifier of a pass is no result of it.
    QVERIFY(UploadStore::Insert(UploadRecords::Envelope(-1, lid, cid, id(watched)).bytes) > 0);
    // The user record is the package's: a result from another of its courses counts.
    QVERIFY(UploadStore::Insert(result(lid, otherCid, otherCourse)) > 0);

    QJsonObject shown;
    openForUserRecord(shown);
    // A failed check inside openForUserRecord does not stop this test, so it is asked for here
    // before an empty record is compared.
    if (QTest::currentTestFailed()) return;
    // Of the four stored passes two stay, in their stored order. The second has its result under
    // another package, and the third has a viewing report in the queue but no result.
    const QJsonObject kept{{"exams", QJsonArray{sent, otherCourse}}};
    QCOMPARE(shown, kept);
    QCOMPARE(UserRecords::Load(lid), kept);
}

void TestSync::queueThatCannotBeReadLeavesTheStoredRecord_data()
{
    QTest::addColumn<QJsonArray>("served");
    // The queue would have to say whether the result is still on its way.
    QTest::newRow("a pass the service does not list yet") << QJsonArray();
    // Nothing needs looking for in the queue, yet a queue that cannot be read keeps the record all the same.
    QTest::newRow("the service lists it and one more")
        << QJsonArray{"e00000000000000000000001", "e00000000000000000000002"};
}

void TestSync::queueThatCannotBeReadLeavesTheStoredRecord()
{
    QFETCH(QJsonArray, served);
    const QByteArray examId = QByteArray::fromHex("e00000000000000000000001");
    const QJsonObject passed{{"exams", QJsonArray{"e00000000000000000000001"}}};
    startService({{"refresh_crs", "never"}, {"refresh_lcn", QJsonObject{{"exams", served}}}});
    QVERIFY(addCourse(cid, courseFolder, "{}", "[]", serviceStamp));
    QVERIFY(UserRecords::Store(lid, passed));
    const QByteArray result =
        UploadRecords::Envelope(-2, lid, cid, UploadRecords::ExamResultPayload(examId, 1, {}).bytes).bytes;
    QVERIFY(UploadStore::Insert(result) > 0);
    QSqlQuery away;
    // Renaming the table makes queries on the queue fail while the rest of the database goes on
    // working, so the course itself can still open.
    QVERIFY(away.exec(QStringLiteral("ALTER TABLE uploads RENAME TO uploads_elsewhere")));
    // QSignalSpy can record the argument only when its type is registered.
    qRegisterMetaType<QSqlError>();
    QSignalSpy failures(&StoreErrors::instance(), &StoreErrors::Failed);
    QJsonObject shown;
    openForUserRecord(shown);
    if (QTest::currentTestFailed()) return;
    // Even in the second row, where the answer adds the pass ending in 2, the record stays at the
    // one pass stored before.
    QCOMPARE(shown, passed);
    QCOMPARE(UserRecords::Load(lid), passed);
    // The store says why.
    QCOMPARE(failures.count(), 1);
    QVERIFY(failures.at(0).at(0).value<QSqlError>().text().contains(QLatin1String("uploads")));
}

void TestSync::answerThatIsNoJsonOpensStoredDocuments()
{
    // The request itself succeeds and only its text is unreadable. That is no offline opening, so
    // no notice is shown below.
    startService({{"refresh_body", "<html>maintenance</html>"}});
    QVERIFY(UserRecords::Store(lid, QJsonObject{{"exams", QJsonArray{"x"}}}));
    const QByteArray info = R"({"name":"Stored"})";
    QVERIFY(addCourse(cid, courseFolder, info, "[]", 5));
    Win win;
    open(win);
    QVERIFY(win.CourseOpen());
    QVERIFY(win.Main()->Error()->isHidden());
    QCOMPARE(readRow(cid).info, info);
    // The stamp stays at 5, so the next refresh asks from the same point again.
    QCOMPARE(readRow(cid).sync.toLongLong(), qint64(5));
    // An answer that says nothing leaves the record as it was: a pass is never taken back by it.
    QCOMPARE(win.UserRecord(), (QJsonObject{{"exams", QJsonArray{"x"}}}));
    QCOMPARE(UserRecords::Load(lid), (QJsonObject{{"exams", QJsonArray{"x"}}}));
}

void TestSync::outsizedAnswerOpensStoredDocuments()
{
    // A valid answer with new documents, padded past what the program reads into memory.
    startService({{"refresh_crs", "always"}, {"refresh_pad", 50 << 20}});
    const QByteArray info = R"({"name":"Stored"})";
    QVERIFY(addCourse(cid, courseFolder, info, "[]", 5));
    Win win;
    open(win);
    QVERIFY(win.CourseOpen());
    MError* error = win.Main()->Error();
    // Giving up on the size counts as being offline: the stored course opens and notice 18 names
    // the cancelled request.
    QVERIFY(error->isVisible());
    QCOMPARE(error->Text()->text(),
             MError::Describe(18, int(QNetworkReply::OperationCanceledError), {}).text);
    const Row row = readRow(cid);
    // Nothing of the abandoned answer is used, neither its new documents nor its stamp.
    QCOMPARE(row.info, info);
    QCOMPARE(row.sync.toLongLong(), qint64(5));
}

void TestSync::tricklingAnswerEndsAtItsDeadline_data()
{
    // Two bytes a second never pause long enough for the transfer time-out; the padded answers would take
    // some twenty minutes.
    QTest::addColumn<QJsonObject>("answers");
    QTest::addColumn<bool>("offline"); // the refresh is the answer that trickles
    // At 2 bytes a second the 2400 bytes of padding take 1200 seconds, against a deadline of 1.5
    // seconds in the test.
    QTest::newRow("refresh") << QJsonObject{{"refresh_crs", "always"},
                                            {"refresh_pad", 2400},
                                            {"refresh_drip", 2}}
                             << true;
    QTest::newRow("course picture") << QJsonObject{{"refresh_crs", "never"},
                                                   {"img_pad", 2400},
                                                   {"img_drip", 2}}
                                    << false;
}

void TestSync::tricklingAnswerEndsAtItsDeadline()
{
    QFETCH(QJsonObject, answers);
    QFETCH(bool, offline);
    startService(answers);
    const QByteArray info = R"({"name":"Stored","img":"cover.png"})";
    QVERIFY(addCourse(cid, courseFolder, info, "[]", 5));
    QNetworkAccessManager network;
    // The window's deadline is minutes long; this one is short enough for a test.
    constexpr int deadlineMs = 1500;
    CourseOpening opening(network, nullptr, deadlineMs);
    // Stays -1 until the course has opened, since 0 is the value for an opening that was not
    // offline.
    int openedOffline = -1;
    connect(&opening, &CourseOpening::Opened, this,
            [&](const CourseOpening::Course& course) { openedOffline = course.offline; });
    // Made before Start, so that no signal can be missed.
    QSignalSpy picture(&opening, &CourseOpening::PictureReady);
    QVERIFY(opening.Start(lid, cid));

    // Upper bounds: the deadline ends both answers long before.
    QTRY_VERIFY_WITH_TIMEOUT(openedOffline >= 0, 60000);
    // Given up as the transfer time-out gives up: the offline notice with its network error.
    QCOMPARE(openedOffline, offline ? int(QNetworkReply::OperationCanceledError) : 0);
    // The signal may already have come during the wait above, and wait() sees only later ones, so
    // the count is asked first. It comes for a picture that failed as well, as the second row
    // shows.
    QVERIFY(picture.count() == 1 || picture.wait(60000));
    const Row row = readRow(cid);
    QCOMPARE(row.info, info);
    QCOMPARE(row.sync.toLongLong(), qint64(5));
    // A picture that never arrived whole is not stored, and the next opening asks again; after an opening
    // from the stored documents, the picture comes as usual.
    QCOMPARE(filesUnder(courseFolder), offline ? QStringList{"data/cover.png"} : QStringList());
}

void TestSync::offlineOpeningShowsNotice18()
{
    // A proxy that refuses connections stands for a network that is down.
    startService();
    // The proxy set by startService still points at the stopped service, so requests are refused
    // at once instead of waiting for a time-out.
    service->stop();
    const QJsonObject record{{"exams", QJsonArray{"kept"}}};
    QVERIFY(UserRecords::Store(lid, record));
    const QByteArray info = R"({"name":"Stored","img":"cover.png"})";
    const QByteArray contents = R"([{"type":"vid","img":"lesson.png"}])";
    // The row names two pictures, cover.png in its info and lesson.png in its contents. These are
    // the two failed requests waited for further down.
    QVERIFY(addCourse(cid, courseFolder, info, contents, 77));
    Win win;
    open(win);
    QVERIFY(win.CourseOpen());
    MError* error = win.Main()->Error();
    QVERIFY(error->isVisible());
    const QString text = error->Text()->text();
    QVERIFY2(text == MError::Describe(18, int(QNetworkReply::ConnectionRefusedError), {}).text,
             qPrintable(text));
    QVERIFY(error->RetryCourseButton()->isVisibleTo(error));
    QCOMPARE(win.UserRecord(), record);
    const Row row = readRow(cid);
    // Being offline changes neither documents nor stamp, yet the opening is noted in the row all
    // the same.
    QCOMPARE(row.info, info);
    QCOMPARE(row.sync.toLongLong(), qint64(77));
    QVERIFY(!row.last.isNull());
    // The pictures folder is made, but nothing could be fetched into it.
    waitForPictures(win, 2);
    QVERIFY(QDir(courseFolder + QStringLiteral("/data")).exists());
    QCOMPARE(filesUnder(courseFolder), QStringList());
}

void TestSync::refusedCourseCanBeClickedAgain_data()
{
    QTest::addColumn<QJsonObject>("answers");
    QTest::addColumn<QByteArray>("course");
    QTest::addColumn<int>("code");
    QTest::newRow("unknown course") << QJsonObject() << otherCid << 404;
    QTest::newRow("forbidden") << QJsonObject{{"refresh_status", 403}} << cid << 403;
    QTest::newRow("server error") << QJsonObject{{"refresh_status", 500}} << cid << 500;
    // The redirect is not followed: its own status is shown as the reason for the refusal.
    QTest::newRow("redirect") << QJsonObject{{"refresh_status", 302}} << cid << 302;
}

void TestSync::refusedCourseCanBeClickedAgain()
{
    QFETCH(QJsonObject, answers);
    QFETCH(QByteArray, course);
    QFETCH(int, code);
    startService(answers);
    const QByteArray info = R"({"name":"Stored"})";
    QVERIFY(addCourse(course, courseFolder, info));
    Win win;
    open(win, course);
    QVERIFY(!win.CourseOpen());
    MError* error = win.Main()->Error();
    QVERIFY(error->isVisible());
    // The HTTP status doubles as the number of the message.
    QCOMPARE(error->Text()->text(), MError::Describe(code, 0, {}).text);
    QCOMPARE(readRow(course).info, info);
    // A refused course was not opened, so the time of its last opening stays NULL.
    QVERIFY(readRow(course).last.isNull());

    // A second refresh goes out only if the window has left its opening state, so two requests
    // show that the refusal did not block the course.
    open(win, course);
    QCOMPARE(refreshes().size(), 2);
    QVERIFY(!win.CourseOpen());
}

void TestSync::secondCourseIgnoredWhileOpening()
{
    startService();
    QVERIFY(addCourse(cid, courseFolder, "{}"));
    QVERIFY(addCourse(otherCid, courseFolder + QStringLiteral("2"), "{}"));
    Win win;
    // The event loop does not run between the two calls, so the second one surely meets an opening
    // in progress.
    win.Course(lid, cid);
    win.Course(lid, otherCid);
    QTRY_VERIFY(win.Side()->isEnabled());
    QVERIFY(win.CourseOpen());
    QCOMPARE(win.Place().cid, cid);
    const QJsonArray sent = refreshes();
    QCOMPARE(sent.size(), 1);
    // Bytes 26 to 37 of the body are the course: the one request was for the first click.
    QCOMPARE(QByteArray::fromBase64(sent.first().toObject().value("body").toString().toLatin1()).mid(26, 12),
             cid);
    // The ignored course left no trace in its row.
    QVERIFY(readRow(otherCid).last.isNull());
}

void TestSync::missingRowReturnsToTheList()
{
    startService();
    Win win;
    win.Course(lid, cid);
    // Checked without a wait, because the row is looked up within the call and the window is back
    // at the list when it returns.
    QVERIFY(!win.CourseOpen());
    QVERIFY(win.Side()->isEnabled());
    QVERIFY(win.Main()->Error()->isHidden());
    // Gives a request sent by mistake the time to reach the service before the count is taken.
    QTest::qWait(100);
    QCOMPARE(refreshes().size(), 0);
}

void TestSync::relativeStoredFolderIsRefused()
{
    startService();
    // The path also holds markup, to check that the dialog shows it as text.
    QVERIFY(addCourse(cid, QStringLiteral("courses/<b>mine</b>"), "{}"));
    Win win;
    win.Course(lid, cid);
    QVERIFY(!win.CourseOpen());
    QVERIFY(win.Side()->isEnabled());
    QCOMPARE(Dialogs::Open().size(), 1);
    // The folder as stored, shown as typed, and what to do about it.
    const QString said = Dialogs::Text(Dialogs::Open().first());
    // The angle brackets are escaped. Otherwise the label would take them as formatting, and the
    // user would read a path that is not the stored one.
    QVERIFY2(said.contains(QStringLiteral("courses/&lt;b&gt;mine&lt;/b&gt;")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("Course Folder Relative")), qPrintable(said));
    QTest::qWait(100);
    QCOMPARE(refreshes().size(), 0);
    QVERIFY(readRow(cid).last.isNull());
    // A relative path would have been resolved against the working directory, so nothing may
    // appear there.
    QVERIFY(!QDir(QStringLiteral("courses")).exists());
    Dialogs::CloseAll();
}

void TestSync::leavingDuringTheRefreshDropsItsAnswer()
{
    // With 400 ms before each answer, the course is certainly left while its refresh is still
    // under way.
    startService({{"refresh_delay_ms", 400}, {"refresh_crs", "never"}});
    serveCourse(otherCid);
    QVERIFY(addCourse(cid, courseFolder, compact(QJsonObject{{"name", "First"}}), "[]"));
    const QString otherFolder = courseFolder + QStringLiteral("2");
    QVERIFY(addCourse(otherCid, otherFolder, compact(QJsonObject{{"name", "Second"}}), "[]"));
    Win win;
    win.Course(lid, cid);
    // CourseOpen() is already true while the refresh is running. By itself it does not show that
    // the opening has finished; the enabled side list does.
    QVERIFY(win.CourseOpen());
    win.CloseCourse();
    QVERIFY(!win.CourseOpen());
    win.Course(lid, otherCid);
    // The second course sends its own refresh after the first was left, so both requests reach the
    // service.
    QTRY_COMPARE(refreshes().size(), 2);
    QTRY_VERIFY(win.Side()->isEnabled());
    // Give the first answer every chance to arrive late.
    QTest::qWait(600);
    QCOMPARE(win.Place().cid, otherCid);
    QCOMPARE(QDir(win.Place().folder).absolutePath(), QDir(otherFolder).absolutePath());
    // The title comes from the stored row of the second course. It is wrapped in direction marks,
    // hence the same call on the expected text.
    QCOMPARE(win.Side()->Contents()->Title()->text(), TextDirection::isolated(QStringLiteral("Second")));
    // The course left before its answer came was never opened: nothing of it was written.
    QVERIFY(readRow(cid).last.isNull());
    QVERIFY(!readRow(otherCid).last.isNull());
}

void TestSync::contentsAreReadBeforeOpenedAndDroppedWhenLeft()
{
    // No window is used here: the opening is driven directly, so its signals can be counted.
    startService({{"refresh_crs", "never"}});
    const QByteArray contents = compact(serviceData());
    QVERIFY(addCourse(cid, courseFolder, compact(QJsonObject{{"name", "Stored"}}), contents, serviceStamp));
    QNetworkAccessManager network;
    CourseOpening opening(network);
    // Collects what each Opened signal carries, so the same list serves for the contents and for
    // the number of openings.
    QVector<CourseOpening::Course> opened;
    connect(&opening, &CourseOpening::Opened, this,
            [&](const CourseOpening::Course& course) { opened << course; });

    // The course comes with its contents read as the page would read them, the stored document's.
    QVERIFY(opening.Start(lid, cid));
    QTRY_COMPARE(opened.size(), 1);
    // The opening is over by the time Opened has been handled, so the same object can be started
    // again.
    QVERIFY(!opening.Busy());
    // Read with the same record and folder as the opening used, since both have a part in the
    // result.
    const PreparedContents expected =
        PreparedContents::Read(serviceData(), opened.first().user, courseFolder);
    const PreparedContents& prepared = opened.first().prepared;
    QCOMPARE(opened.first().data, serviceData());
    // Guards the comparisons below, which two empty lists would pass as well.
    QVERIFY(!prepared.contents.entries.isEmpty());
    QCOMPARE(prepared.contents.entries.size(), expected.contents.entries.size());
    for (int i = 0; i < expected.contents.entries.size(); ++i) {
        QCOMPARE(prepared.contents.entries.at(i).id, expected.contents.entries.at(i).id);
        QCOMPARE(prepared.contents.entries.at(i).passed, expected.contents.entries.at(i).passed);
    }
    QCOMPARE(prepared.pageRows.size(), expected.pageRows.size());
    QCOMPARE(prepared.entryIndex, expected.entryIndex);

    // Left once the refresh has been answered but before the contents are read: the opening stays busy
    // until then, and nothing of it is said afterwards.
    // Queued, this runs after the opening has taken the answer, and before the reading thread can answer:
    // that thread starts only then.
    bool busyAfterTheAnswer = false;
    connect(
        &network, &QNetworkAccessManager::finished, this,
        [&](QNetworkReply* reply) {
            // The pictures of a course are fetched over the same network. The refresh is the one
            // POST among the replies.
            if (reply->operation() != QNetworkAccessManager::PostOperation) return;
            // Noted before Cancel(), which ends the busy state this line wants to see.
            busyAfterTheAnswer = opening.Busy();
            opening.Cancel();
        },
        Qt::QueuedConnection);
    QSignalSpy pictures(&opening, &CourseOpening::PictureReady);
    QVERIFY(opening.Start(lid, cid));
    QTRY_VERIFY(busyAfterTheAnswer);
    QTest::qWait(300);
    // Still the one opening from the first half: the cancelled one reported neither a course nor a
    // picture.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(pictures.size(), 0);
    QVERIFY(!opening.Busy());
}

void TestSync::leavingDuringThePictureFetchKeepsEachCourseItsOwn()
{
    // The delay applies to pictures alone, so both courses open at once and are then still waiting
    // for their picture.
    startService({{"refresh_crs", "never"}, {"img_delay_ms", 600}});
    serveCourse(otherCid);
    QVERIFY(writeFile(root->filePath(QStringLiteral("img/first.png")), "first"));
    QVERIFY(writeFile(root->filePath(QStringLiteral("img/second.png")), "second"));
    QVERIFY(addCourse(cid, courseFolder, compact(QJsonObject{{"img", "first.png"}}), "[]"));
    const QString otherFolder = courseFolder + QStringLiteral("2");
    QVERIFY(addCourse(otherCid, otherFolder, compact(QJsonObject{{"img", "second.png"}}), "[]"));
    Win win;
    open(win, cid);
    // Kept to show at the end that the late picture did not touch the first course's row.
    const QVariant firstLast = readRow(cid).last;
    QVERIFY(!firstLast.isNull());
    // Back and on to the other course while the first course's picture is still on its way; the second
    // course's picture takes longer, so the first one's arrives while the second course waits.
    win.CloseCourse();
    QVERIFY(service->configure({{"img_delay_ms", 3000}}));
    open(win, otherCid);
    // The loading sign stays until the course picture has been dealt with, which makes it the
    // visible mark of the wait.
    QVERIFY(win.Main()->Load()->isVisible());
    QTRY_VERIFY(QFile::exists(courseFolder + QStringLiteral("/data/first.png")));
    // The file appears on disk before the window has necessarily finished with the reply. This
    // lets a wrongly ended wait show itself.
    QTest::qWait(50);
    // The first course's picture went to its own folder and did not end the second one's wait.
    QVERIFY(!QFile::exists(otherFolder + QStringLiteral("/data/first.png")));
    QVERIFY(win.Main()->Load()->isVisible());
    QTRY_VERIFY(QFile::exists(otherFolder + QStringLiteral("/data/second.png")));
    QTRY_VERIFY(win.Main()->Load()->isHidden());
    QCOMPARE(readRow(cid).last, firstLast);
    QCOMPARE(win.Place().cid, otherCid);
}

void TestSync::entryBehindAnExamNotPassedIsRefused()
{
    startService({{"refresh_crs", "never"}, {"refresh_lcn", QJsonObject{{"exams", QJsonArray()}}}});
    QVERIFY(addCourse(cid, courseFolder, "{}", compact(examAndGatedLesson()), serviceStamp));
    Win win;
    open(win);
    const CourseContents& contents = win.Side()->Contents()->Contents();
    QCOMPARE(contents.entries.size(), 2);
    // Copied, because contents refers to the window's own list. The copy is used again after the
    // user record has changed.
    const CourseEntry behind = contents.entries.at(1);
    // The gate is the index of the exam that has to be passed first. Here 0 means the first entry,
    // not that there is no gate.
    QCOMPARE(behind.gate, 0);

    win.OpenEntry(behind);
    // Refused: nothing opens, nothing plays, and the overlay says why with the way to the exam.
    QVERIFY(!win.CurrentEntry());
    // Run() is 0 while nothing plays and positive during a run.
    QCOMPARE(win.Run(), 0);
    QVERIFY(win.Main()->Error()->isVisible());
    QCOMPARE(win.Main()->Error()->Text()->text(), MError::Describe(5, 0, QString()).text);
    QVERIFY(win.Main()->Error()->GoToExamButton()->isVisibleTo(win.Main()->Error()));
    // A refused entry must not get a resume position, since it was not opened.
    QVERIFY(readMeta(behind.id).isNull());

    win.Main()->Error()->GoToExamButton()->click();
    QVERIFY(win.CurrentEntry());
    QCOMPARE(win.CurrentEntry()->id, contents.entries.at(0).id);
    QVERIFY(win.Main()->Error()->isHidden());

    // Once the exam is passed the same entry opens.
    win.SetUserRecord(QJsonObject{{"exams", QJsonArray{"e00000000000000000000001"}}});
    win.OpenEntry(behind);
    QVERIFY(win.CurrentEntry());
    QCOMPARE(win.CurrentEntry()->id, behind.id);
    QVERIFY(win.Run() > 0);
    win.StopEntry(false, false);
}

void TestSync::watchedRangesReachTheServiceAlsoAfterAnOfflineSession()
{
    const QJsonObject lesson{{"_id", "f00000000000000000000001"},
                             {"type", "vid"},
                             {"stat", 1},
                             {"name", "Lesson"},
                             {"cid", 0},
                             {"cdn", QJsonArray{1, 0}},
                             {"size", QJsonArray{1000, 0}}};
    startService({{"refresh_crs", "never"}});
    QVERIFY(addCourse(cid, courseFolder, "{}", compact(QJsonArray{lesson}), serviceStamp));
    // Position reports as a run sends them: to 12 s, a jump to 100 s, on to 130 s.
    const auto watch = [](Win& win) {
        // Whole seconds in sequence, with false for ordinary playback. The true below marks a
        // jump, which keeps the time between 12 and 100 seconds from counting as watched.
        for (int s = 0; s <= 12; ++s)
            win.Playback()->Position(s, false);
        win.Playback()->Position(100, true);
        for (int s = 101; s <= 130; ++s)
            win.Playback()->Position(s, false);
    };
    // Spans count steps of 5 seconds. Watching from 0 to 12 covers two whole steps, 0 to 2, and
    // from 100 to 130 it covers 20 to 26; the jump leaves the gap between them.
    const QJsonArray expectedSpans{QJsonArray{0, 2}, QJsonArray{20, 26}};
    {
        Win win;
        open(win);
        const CourseEntry entry = win.Side()->Contents()->Contents().entries.at(0);
        QVERIFY(service->configure({{"upload_drop", true}}));
        win.OpenEntry(entry);
        watch(win);
        win.StopEntry(false, false);
        // The resume position is the last one reported, stored on this computer whether or not the
        // service can be reached.
        QCOMPARE(readMeta(entry.id).toInt(), 130);
        // Offline: sent (the network layer may try a dropped POST again), never accepted, kept.
        QTRY_VERIFY(!viewingRecords().isEmpty());
        QTest::qWait(200);
        // The attempt failed, so its row waits in the table for a later start.
        QCOMPARE(uploadRows(), 1);

        // Quitting while a lesson plays stores its report without sending it (the stop closing does;
        // the window's close would also end this test's event loop).
        win.OpenEntry(entry);
        watch(win);
        QTest::qWait(300);
        // Counted after a pause, so that a repeated attempt at the first report is not mistaken
        // for the second one being sent.
        const int sent = viewingRecords().size();
        // With true as the second argument the stop stores the report and leaves sending to the
        // next start.
        win.StopEntry(false, true);
        QCOMPARE(uploadRows(), 2);
        QTest::qWait(300);
        QCOMPARE(viewingRecords().size(), sent);
    }
    // The next start sends both and each accepted row goes.
    QVERIFY(service->configure({{"upload_drop", QJsonValue::Null}}));
    Win again;
    QTRY_COMPARE(uploadRows(), 0);
    const QJsonArray got = viewingRecords();
    // At least one dropped attempt plus the two accepted reports. The exact number is open because
    // a dropped POST may be repeated.
    QVERIFY(got.size() >= 3);
    // Dropped and accepted attempts carry the same record, so a report does not change while it
    // waits.
    for (const QJsonValue& record : got) {
        QCOMPARE(record.toObject().value("entry").toString(), QStringLiteral("f00000000000000000000001"));
        QCOMPARE(record.toObject().value("spans").toArray(), expectedSpans);
        QCOMPARE(record.toObject().value("cid").toString(), QString::fromLatin1(cid.toHex()));
    }
}

void TestSync::reportAtQuitWithTheDatabaseLockedReachesTheService()
{
    QByteArray complete;
    QVERIFY(serveLesson(complete));
    {
        Win win;
        win.show();
        open(win);
        // The lesson streams slowly, so the run is still loading when the window closes.
        win.OpenEntry(win.Side()->Contents()->Contents().entries.at(0));
        for (int s = 0; s <= 30; ++s)
            win.Playback()->Position(s, false);
        // Another program holds the database past the driver's wait while the user closes the window.
        DatabaseLock lock;
        QVERIFY(lock.hold(QSqlDatabase::database().databaseName()));
        // The click is queued for the loop started below, since closing the window is what ends
        // that loop.
        QTimer::singleShot(0, win.Main()->Head()->Exit(), &QPushButton::click);
        // Each of the four writes of a close (position, report, rate, volume) waits out the driver's 5 s.
        QVERIFY(!EventLoop::RunUntilQuit(60000));
        Dialogs::CloseAll();
        QVERIFY(lock.release());
        // The report is neither in the table nor at the service, so the file named by HeldUploads
        // is what carries it to the next start.
        QCOMPARE(uploadRows(), 0);
        QVERIFY(viewingRecords().isEmpty());
    }
    // The next start sends it, once, and keeps nothing afterwards.
    Win again;
    QTRY_COMPARE(viewingRecords().size(), 1);
    const QJsonObject record = viewingRecords().first().toObject();
    QCOMPARE(record.value("entry").toString(), QStringLiteral("f00000000000000000000005"));
    QCOMPARE(record.value("spans").toArray(), (QJsonArray{QJsonArray{0, 6}})); // in steps of 5 s
    QTRY_VERIFY(!QFile::exists(HeldUploads::FileName()));
    QCOMPARE(uploadRows(), 0);
    // Time for a second copy to arrive, if the report were also sent from another place.
    QTest::qWait(300);
    QCOMPARE(viewingRecords().size(), 1);
}

void TestSync::databaseLockedMidSessionLosesNothingStored()
{
    const QByteArray lessonId = QByteArray::fromHex("f00000000000000000000001");
    const QJsonObject lesson{{"_id", QString::fromLatin1(lessonId.toHex())},
                             {"type", "vid"},
                             {"stat", 1},
                             {"name", "Lesson"},
                             {"cdn", QJsonArray{1, 0}},
                             {"size", QJsonArray{1000, 0}}};
    // The service keeps no record this session, so the table alone holds them.
    startService({{"refresh_crs", "never"}, {"upload_status", 503}});
    QVERIFY(addCourse(cid, courseFolder, "{}", compact(QJsonArray{lesson}), serviceStamp));
    // Ordered by id, oldest first, so index 0 is the report stored before the lock and index 1 the
    // one after it.
    const auto uploadBodies = [] {
        QList<QByteArray> bodies;
        QSqlQuery q(QStringLiteral("SELECT body FROM uploads ORDER BY id"));
        while (q.next())
            bodies << q.value(0).toByteArray();
        return bodies;
    };
    const auto metaRows = [] {
        QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM metas"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    const auto watch = [](Win& win, int from, int to) {
        for (int s = from; s <= to; ++s)
            win.Playback()->Position(s, false);
    };

    Win win;
    open(win);
    const CourseEntry entry = win.Side()->Contents()->Contents().entries.at(0);
    // Stored earlier in the session: a position and a report that waits for the service.
    win.OpenEntry(entry);
    watch(win, 0, 40);
    win.StopEntry(false, false);
    QCOMPARE(readMeta(lessonId).toInt(), 40);
    // Counts attempts, including those the service refused with 503.
    const auto reports = [this] {
        int n = 0;
        for (const QJsonValue& r : service->requests())
            n += r.toObject().value("record").toObject().value("kind").toInt() == 110;
        return n;
    };
    // Waits for the first attempt to be made, so that the total of 2 checked later is one attempt
    // for each stop.
    QTRY_COMPARE(reports(), 1);
    const QList<QByteArray> earlier = uploadBodies();
    QCOMPARE(earlier.size(), 1);

    // Another program takes the database for longer than the driver waits, while the next lesson stops.
    win.OpenEntry(entry);
    watch(win, 0, 90);
    // The position, the watched ranges and where the course was left, as they stand before the lock.
    const int rowsBefore = metaRows();
    const QByteArray watchedBefore = MetaStore::Watched(lessonId);
    DatabaseLock lock;
    // The lock is on the file behind the window's own connection, so its writes have to wait for
    // it.
    QVERIFY(lock.hold(QSqlDatabase::database().databaseName()));
    QVERIFY(Dialogs::Open().isEmpty());
    win.StopEntry(false, false);
    // The position and the report both fail; one dialog says so.
    const QList<WDialog*> dialogs = Dialogs::Open();
    // Several writes fail in one stop, and the user gets a single dialog for them.
    QCOMPARE(dialogs.size(), 1);
    QVERIFY2(Dialogs::Text(dialogs.first()).contains(QLatin1String("database is locked")),
             qPrintable(Dialogs::Text(dialogs.first())));
    Dialogs::CloseAll();

    // Let go: everything stored before is there, whole, and nothing half-written came with it.
    QVERIFY(lock.release());
    // The position stays at 40 and does not become 90: the failed write left the old value in
    // place.
    QCOMPARE(readMeta(lessonId).toInt(), 40);
    QCOMPARE(metaRows(), rowsBefore);
    QCOMPARE(MetaStore::Watched(lessonId), watchedBefore);
    // Watching from 0 to 40 gives eight steps of 5 seconds, and the lost write added nothing to
    // them.
    QCOMPARE(WatchedRanges::Seconds(WatchedRanges::Decoded(watchedBefore)), 40);
    QTRY_VERIFY(uploadBodies().size() >= 1);
    // The earlier report is unchanged, byte for byte.
    QCOMPARE(uploadBodies().first(), earlier.first());
    // The record the locked table could not take was sent once all the same and, not accepted, stored now.
    QTRY_COMPARE(uploadBodies().size(), 2);
    QCOMPARE(reports(), 2);
    // 1 + 1 + 12 + 12 = 26 bytes are the same for both reports of this package; what follows
    // differs.
    QCOMPARE(uploadBodies().at(1).left(26), earlier.first().left(26)); // kind, version, access, package
    QVERIFY(uploadBodies().at(1) != earlier.first());

    // And the next stop stores as before.
    win.OpenEntry(entry);
    watch(win, 0, 70);
    win.StopEntry(false, false);
    QCOMPARE(readMeta(lessonId).toInt(), 70);
    QVERIFY(Dialogs::Open().isEmpty());
}

void TestSync::playingLessonsFilesGoOnceTheEngineClosedThem()
{
    const QJsonObject lesson{{"_id", "f00000000000000000000002"},
                             {"type", "vid"},
                             {"stat", 1},
                             {"name", "Lesson"},
                             {"cdn", QJsonArray{1, 0}},
                             {"size", QJsonArray{100000, 0}}};
    startService({{"refresh_crs", "never"}});
    QVERIFY(addCourse(cid, courseFolder, "{}", compact(QJsonArray{lesson}), serviceStamp));
    Win win;
    open(win);
    const CourseEntry entry = win.Side()->Contents()->Contents().entries.at(0);
    const QString file = courseFolder + QStringLiteral("/f00000000000000000000002.orvo");
    // Collects closings from both passes of the loop, which is why the last one is compared with
    // the number of the current run.
    QSignalSpy closed(win.Engine(), &Decoder::Closed);

    for (const bool redownload : {false, true}) {
        // Written anew in each pass, because the first one ends with the file gone.
        QVERIFY(writeFile(file, QByteArray(3, '\x03')));
        win.OpenEntry(entry);
        const int run = win.Run();
        QVERIFY(run > 0);
        if (redownload) {
            // click() works on a hidden button too, so the overlay need not be showing.
            win.Main()->Error()->RedownloadButton()->click();
        } else {
            QVERIFY(win.DeleteMediaFiles(entry));
        }
        // The run is told to stop; its file stays until the engine says it closed it.
        QVERIFY(QFile::exists(file));
        QTRY_VERIFY(!closed.isEmpty() && closed.last().first().value<RunId>().number == run);
        // After a plain deletion the file has to disappear. After a redownload a new file may
        // already stand under the same name, so the higher run number is what shows the restart.
        QTRY_VERIFY(redownload ? win.Run() > run : !QFile::exists(file));
        // Waiting for the engine is no failure and must not be reported as one.
        QVERIFY(Dialogs::Open().isEmpty());
        if (redownload) {
            // Opened again from the start: a new run on a new file.
            QCOMPARE(win.CurrentEntry()->id, entry.id);
            win.StopEntry(false, false);
        }
    }
}

bool TestSync::serveLesson(QByteArray& complete)
{
    TestMedia::Clip clip;
    clip.seconds = 3;
    // The high bit rate makes the clip large enough to be still on its way, at the limited rate,
    // while the tests act on it.
    clip.videoBitrate = QStringLiteral("2M");
    const QString stream = root->filePath(QStringLiteral("media/f00000000000000000000005.mp4"));
    QDir().mkpath(QFileInfo(stream).path());
    if (!TestMedia::Make(stream, clip)) return false;
    // The size in the course document is that of the media alone, without the header put before it
    // in the stored file.
    const qint64 size = QFileInfo(stream).size();
    // A stored lesson is the header followed by the media bytes unchanged. Tests compare the
    // finished download with this whole value.
    complete = TestMedia::Header(3, lid, QByteArray::fromHex("f00000000000000000000005"));
    QFile media(stream);
    media.open(QIODevice::ReadOnly);
    complete += media.readAll();
    const QJsonObject lesson{{"_id", "f00000000000000000000005"},
                             {"type", "vid"},
                             {"stat", 1},
                             {"name", "Queued"},
                             {"time", 3000},
                             {"cdn", QJsonArray{1, 0}},
                             {"size", QJsonArray{size, 0}}};
    // The rate stays low until a test lifts it with a null value, once the download may run to its
    // end.
    startService({{"refresh_crs", "never"}, {"dl_rate", 100000}});
    return addCourse(cid, courseFolder, "{}", compact(QJsonArray{lesson}), serviceStamp) &&
           QDir().mkpath(courseFolder);
}

QString TestSync::queuedFile() const
{
    return courseFolder + QStringLiteral("/f00000000000000000000005.orvo");
}

CourseEntry TestSync::queueLesson(Win& win)
{
    open(win);
    const CourseEntry entry = win.Side()->Contents()->Contents().entries.at(0);
    SDownloads* list = win.Side()->Downloads();
    // A fixed clock at 23:30 puts the test inside the window from 23 to 24 at whatever hour it
    // runs.
    list->Queue()->SetClock([] { return QDateTime(QDate(2026, 3, 10), QTime(23, 30)); });
    // Emits the signal the contents page would send on a click, so the route from page to list is
    // part of the test.
    emit win.Side()->Contents()->AddDownload(entry, 0);
    // Set after the lesson has been queued, so the list has something to fetch when its window
    // opens.
    list->Queue()->Window(23, 24);
    return entry;
}

// Kind 110 is a viewing report. Attempts that were dropped or refused are in the list too, so its
// size is the number of attempts and not of accepted reports.
QJsonArray TestSync::viewingRecords()
{
    QJsonArray found;
    for (const QJsonValue& r : service->requests())
        if (r.toObject().value("record").toObject().value("kind").toInt() == 110)
            found << r.toObject().value("record");
    return found;
}

QJsonArray TestSync::listRequests()
{
    QJsonArray found;
    for (const QJsonValue& r : service->requests())
        if (r.toObject().value("query_string").toString().startsWith(QLatin1String("r="))) found << r;
    return found;
}

void TestSync::queuedLessonIsFetchedInTheWindowAndLetGoWhenItOpens()
{
    QByteArray complete;
    QVERIFY(serveLesson(complete));
    Win win;
    const CourseEntry entry = queueLesson(win);
    QVERIFY(!entry.id.isEmpty());
    SDownloads* list = win.Side()->Downloads();
    QCOMPARE(list->Entries().size(), 1);
    QCOMPARE(list->Entries().first()->mid, entry.id);
    const QString file = queuedFile();
    // Waits until part of the lesson is on disk, so that opening it meets a download in full
    // swing.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 1000, 20000);
    QVERIFY(list->Queue()->Worker()->busy);

    // Opening the lesson holds the list; the engine opens the file once the list's worker has closed it.
    win.OpenEntry(entry);
    // The hold is set within the call, while the run starts only after the worker has let go of
    // the file, hence the wait on the next line.
    QVERIFY(list->Queue()->PlaybackHeld());
    QTRY_VERIFY(win.Run() > 0);
    QVERIFY(!list->Queue()->Worker()->busy);
    // Holding for playback is kept apart from the user's pause, so the pause button does not
    // change by itself.
    QVERIFY(!list->Queue()->Paused());
    // Leaves the engine time to add to the file, so that the list has to go on from a different
    // length than it left.
    QTest::qWait(500);
    win.StopEntry(false, false);
    QVERIFY(!list->Queue()->PlaybackHeld());
    QVERIFY(!list->Queue()->Paused());

    // The list continues whatever the engine appended, and the file ends whole.
    QVERIFY(service->configure({{"dl_rate", QJsonValue()}}));
    QTRY_VERIFY_WITH_TIMEOUT(list->Entries().isEmpty(), 30000);
    // An equal file shows that no bytes were skipped or doubled where the list and the engine took
    // turns.
    QCOMPARE(readFile(file), complete);
    // One request from before the lesson was opened and at least one from after it stopped.
    QVERIFY(listRequests().size() >= 2);
}

void TestSync::userPauseAndTheLessonsHoldAreApart()
{
    QByteArray complete;
    QVERIFY(serveLesson(complete));
    Win win;
    const CourseEntry entry = queueLesson(win);
    QVERIFY(!entry.id.isEmpty());
    SDownloads* list = win.Side()->Downloads();
    const QString file = queuedFile();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 1000, 20000);

    // The user pauses the list; a lesson played and stopped meanwhile leaves it paused.
    list->PauseButton()->click();
    QVERIFY(list->Queue()->Paused());
    // The worker stops a little after the button, and its file has to be free before the lesson is
    // opened.
    QTRY_VERIFY(!list->Queue()->Worker()->busy);
    win.OpenEntry(entry);
    // No wait is needed here, since no worker is using the file and the run starts within the
    // call.
    QVERIFY(win.Run() > 0);
    win.StopEntry(false, false);
    QVERIFY(list->Queue()->Paused());
    QTest::qWait(300);
    QVERIFY(!list->Queue()->Worker()->busy);

    // Resumed by the user while the lesson plays: the list waits for the lesson, and never takes its file.
    win.OpenEntry(entry);
    const int run = win.Run();
    QVERIFY(run > 0);
    QSignalSpy closed(win.Engine(), &Decoder::Closed);
    // The number of requests so far; it must not grow while the lesson plays.
    const int asked = listRequests().size();
    list->PauseButton()->click();
    QVERIFY(!list->Queue()->Paused());
    // The user's pause is over, but the lesson's hold remains, and either one is enough to keep
    // the list still.
    QVERIFY(list->Queue()->PlaybackHeld());
    QTest::qWait(500);
    QVERIFY(!list->Queue()->Worker()->busy);
    QCOMPARE(listRequests().size(), asked);

    // Stopped: once the engine has closed the file the list goes on with it and completes it.
    win.StopEntry(false, false);
    QVERIFY(!list->Queue()->PlaybackHeld());
    // The spy was made after the run started, so the closing it reports last is compared with that
    // run's number.
    QTRY_VERIFY(!closed.isEmpty() && closed.last().first().value<RunId>().number == run);
    QVERIFY(service->configure({{"dl_rate", QJsonValue()}}));
    QTRY_VERIFY_WITH_TIMEOUT(list->Entries().isEmpty(), 30000);
    QCOMPARE(readFile(file), complete);
}

void TestSync::deletingThePlayingQueuedLessonKeepsTheListAwayUntilItIsGone()
{
    QByteArray complete;
    QVERIFY(serveLesson(complete));
    Win win;
    const CourseEntry entry = queueLesson(win);
    QVERIFY(!entry.id.isEmpty());
    SDownloads* list = win.Side()->Downloads();
    const QString file = queuedFile();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 1000, 20000);
    win.OpenEntry(entry);
    QTRY_VERIFY(win.Run() > 0);
    // Noted before the deletion, which ends the run and its number with it.
    const int run = win.Run();
    QSignalSpy closed(win.Engine(), &Decoder::Closed);

    // True means that the removal was accepted. The file itself goes later, when the engine has
    // closed it.
    QVERIFY(win.DeleteMediaFiles(entry));
    // Playback stopped, so the list runs again, but not on this file while the engine still has it.
    QVERIFY(!list->Queue()->Paused());
    QVERIFY(!list->Queue()->PlaybackHeld());
    // Neither paused nor held, the list could start at once. It must still wait, or it would write
    // to a file that is about to be deleted.
    QVERIFY(!list->Queue()->Worker()->busy);
    QTRY_VERIFY(!closed.isEmpty() && closed.last().first().value<RunId>().number == run);
    // Gone, then fetched anew from its first byte.
    QVERIFY(service->configure({{"dl_rate", QJsonValue()}}));
    QTRY_VERIFY_WITH_TIMEOUT(list->Entries().isEmpty(), 30000);
    const QJsonArray asked = listRequests();
    QCOMPARE(asked.last().toObject().value("query").toObject().value("bytes").toArray().first().toString(),
             QStringLiteral("0"));
    QCOMPARE(readFile(file), complete);
}

void TestSync::clickedLessonPlaysWithItsChapters()
{
    // A complete lesson file in the course folder: it plays from disk.
    QTemporaryDir media;
    TestMedia::Clip clip;
    clip.seconds = 6;
    const QString stream = media.filePath(QStringLiteral("lesson.mp4"));
    QVERIFY(TestMedia::Make(stream, clip));
    const QByteArray lessonId = QByteArray::fromHex("f00000000000000000000003");
    QVERIFY(QDir().mkpath(courseFolder));
    // Puts the header before the clip under the name the window looks for, the lesson's hex digits
    // with the suffix .orvo.
    QVERIFY(TestMedia::Wrap(stream, courseFolder + QStringLiteral("/f00000000000000000000003.orvo"), 3, lid,
                            lessonId));
    // The duration is given as 6000 milliseconds, while the seek bar counts in seconds and ends at
    // 6. The size is the clip's own, so the stored file counts as complete.
    const QJsonObject lesson{{"_id", "f00000000000000000000003"},
                             {"type", "vid"},
                             {"stat", 1},
                             {"name", "Colours"},
                             {"time", 6000},
                             {"cdn", QJsonArray{1, 0}},
                             {"size", QJsonArray{QFileInfo(stream).size(), 0}},
                             {"items", QJsonArray{QJsonObject{{"name", "Start"}, {"time", 0}},
                                                  QJsonObject{{"name", "Middle"}, {"time", 3}}}}};
    startService({{"refresh_crs", "never"}});
    QVERIFY(addCourse(cid, courseFolder, "{}", compact(QJsonArray{lesson}), serviceStamp));
    Win win;
    win.resize(900, 600);
    open(win);
    const CourseEntry entry = win.Side()->Contents()->Contents().entries.at(0);
    win.OpenEntry(entry);
    const int run = win.Run();
    QVERIFY(run > 0);

    // Pictures reach the surface, the bar knows the lesson, and it plays.
    auto* surface = qobject_cast<MVideoC*>(win.Main()->SurfaceWidget());
    QVERIFY(surface);
    QTRY_VERIFY_WITH_TIMEOUT(surface->Frame() != nullptr, 15000);
    QVERIFY(surface->isVisible());
    // The clip's picture is 320 by 240, and the surface is fitted to that shape inside the player
    // area.
    QCOMPARE(surface->geometry(), SurfaceFit::Rect(win.Main()->width(), win.Main()->height(), 320, 240));
    QCOMPARE(win.Main()->Foot()->SeekBar()->maximum(), 6);
    QCOMPARE(win.Main()->Foot()->SeekBar()->ChapterList().size(), 2);
    QVERIFY(win.Main()->Foot()->Title()->text().contains(QStringLiteral("Colours")));
    QTRY_VERIFY_WITH_TIMEOUT(win.Playing(), 10000);
    // A position of at least 1 second shows that time moves on, which the playing state alone does
    // not.
    QTRY_VERIFY_WITH_TIMEOUT(win.Position() >= 1, 10000);
    // Still the run from the click: playback began without a restart.
    QCOMPARE(win.Run(), run);
    // No network was needed for a complete file.
    for (const QJsonValue& request : service->requests())
        QVERIFY(!request.toObject().value(QStringLiteral("host")).toString().startsWith(QLatin1String("dl")));
    win.StopEntry(false, false);
    QVERIFY(readMeta(lessonId).toInt() >= 1);
}

void TestSync::examStartAsksTheServiceForTheOpenPackage()
{
    startService({{"refresh_crs", "never"}, {"start_wait", "120"}});
    QVERIFY(addCourse(cid, courseFolder, "{}", "[]", serviceStamp));
    Win win;
    open(win);
    // Both start at -1, which is neither the 0 of success nor a waiting time.
    int error = -1, wait = -1;
    // The answer comes later from the event loop and writes to these locals, so the test has to
    // wait for it before they go out of scope.
    win.Request(QByteArray::fromHex("e00000000000000000000009"), [&](int e, int w) {
        error = e;
        wait = w;
    });
    // One call sets both values, so once error is 0 the waiting time can be read without another
    // wait.
    QTRY_COMPARE(error, 0);
    QCOMPARE(wait, 120);
    QJsonObject start;
    // Kind 50 is the request to start an exam. It names the package of the open course, which the
    // caller did not pass.
    for (const QJsonValue& r : service->requests())
        if (r.toObject().value("record").toObject().value("kind").toInt() == 50)
            start = r.toObject().value("record").toObject();
    QCOMPARE(start.value("lid").toString(), QString::fromLatin1(lid.toHex()));
    QCOMPARE(start.value("exam").toString(), QStringLiteral("e00000000000000000000009"));
}

void TestSync::picturesFetchedRecursivelyIntoData()
{
    startService();
    QVERIFY(addCourse(cid, courseFolder, "{}"));
    // A stored picture is never fetched again, and a folder inside "data" is used only when it exists.
    QVERIFY(writeFile(courseFolder + QStringLiteral("/data/kept.png"), "old"));
    Win win;
    open(win);
    QVERIFY(win.CourseOpen());
    // cover, lesson, a, question, nested, shelf/deep: kept.png and the hostile names ask for nothing.
    waitForPictures(win, 6);
    QStringList expected;
    for (const QString& name : servedPictures)
        expected << QStringLiteral("data/") + name;
    expected.sort();
    // The picture in shelf was asked for but is missing here: its subfolder does not exist yet and
    // is not made for it.
    QCOMPARE(filesUnder(courseFolder), expected);
    for (const QString& name : servedPictures) {
        const QByteArray content = readFile(courseFolder + QStringLiteral("/data/") + name);
        QCOMPARE(content, name == QLatin1String("kept.png") ? QByteArray("old") : "picture " + name.toUtf8());
    }
    QStringList asked;
    for (const QJsonValue& r : service->requests(QStringLiteral("/img/")))
        asked << r.toObject().value("path").toString();
    asked.sort();
    // The service's own list of requests shows that kept.png and the refused names were not asked
    // for, which the files alone could not.
    QCOMPARE(asked, QStringList({"/img/a.png", "/img/cover.png", "/img/lesson.png", "/img/nested.png",
                                 "/img/question.png", "/img/shelf/deep.png"}));
    // Nothing escaped the course folder.
    QCOMPARE(filesUnder(library->path()).filter(QStringLiteral("escape")), QStringList());

    // With the subfolder there, the next opening stores the nested picture and asks for nothing else.
    win.CloseCourse();
    QVERIFY(!win.CourseOpen());
    QVERIFY(QDir().mkpath(courseFolder + QStringLiteral("/data/shelf")));
    // The six pictures of the first opening would otherwise count towards the one expected now.
    finishedPictures.clear();
    open(win);
    waitForPictures(win, 1);
    QCOMPARE(readFile(courseFolder + QStringLiteral("/data/shelf/deep.png")),
             QByteArray("picture shelf/deep.png"));
}

void TestSync::failedPictureLeavesNothing_data()
{
    QTest::addColumn<QJsonObject>("answers");
    QTest::newRow("redirect") << QJsonObject{{"img_status", 302}};
    // An answer of 304 has no body, so storing it would leave an empty picture.
    QTest::newRow("not modified") << QJsonObject{{"img_status", 304}};
    QTest::newRow("missing") << QJsonObject{{"img_status", 404}};
    QTest::newRow("connection dropped") << QJsonObject{{"img_drop", true}};
    // The padding alone reaches the limit. With the 17 bytes of "picture cover.png" the body is 17
    // bytes too long.
    QTest::newRow("body past the limit") << QJsonObject{{"img_pad", int(Service::pictureLimit)}};
}

void TestSync::failedPictureLeavesNothing()
{
    QFETCH(QJsonObject, answers);
    startService(answers);
    const QJsonObject info{{"img", "cover.png"}};
    QVERIFY(addCourse(cid, courseFolder, compact(info), "[]", serviceStamp));
    Win win;
    // The service's documents name more pictures; keep to the one.
    QVERIFY(service->configure({{"refresh_crs", "never"}}));
    open(win);
    QVERIFY(win.CourseOpen());
    // A failed request is counted as well, so this waits until the failure has been dealt with.
    waitForPictures(win, 1);
    // Neither an incomplete picture nor a hidden temporary file may remain, since a stored picture
    // is not fetched again.
    QCOMPARE(filesUnder(courseFolder), QStringList());

    // The next opening asks again.
    win.CloseCourse();
    finishedPictures.clear();
    QVERIFY(service->configure(
        {{"img_status", QJsonValue::Null}, {"img_drop", QJsonValue::Null}, {"img_pad", QJsonValue::Null}}));
    open(win);
    waitForPictures(win, 1);
    QCOMPARE(filesUnder(courseFolder), QStringList{"data/cover.png"});
}

void TestSync::limitHoldsOnAnAnswerThatArrivedWhole_data()
{
    QTest::addColumn<qint64>("past");
    QTest::addColumn<bool>("kept");
    // The limit itself is still allowed; the first size refused is one byte more.
    QTest::newRow("at the limit") << qint64(0) << true;
    QTest::newRow("one byte past") << qint64(1) << false;
}

void TestSync::limitHoldsOnAnAnswerThatArrivedWhole()
{
    // On loopback a picture arrives whole and finishes with no progress seen in between: what it keeps is
    // what the limit is judged on.
    QFETCH(qint64, past);
    QFETCH(bool, kept);
    const QString name = QStringLiteral("cover.png");
    // The picture is 17 bytes, so padding of the limit minus 17 makes the body exactly as long as
    // the limit.
    const qint64 size = QFileInfo(root->filePath(QStringLiteral("img/") + name)).size();
    startService({{"img_pad", double(Service::pictureLimit - size + past)}});
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(CourseSync::PictureAddress(name))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(20000));
    // The transfer itself succeeded, so a refusal below comes from the size check and not from the
    // network.
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    const std::optional<QByteArray> body = Service::ReadBody(reply, Service::pictureLimit);
    QCOMPARE(bool(body), kept);
    if (body) QCOMPARE(body->size(), Service::pictureLimit);
    // The reply belongs to the code that asked for it, and it goes before its network manager
    // does.
    delete reply;
}

void TestSync::retryAfterOfflineOpeningRefreshesAgain()
{
    startService();
    service->stop();
    QVERIFY(addCourse(cid, courseFolder, "{}"));
    Win win;
    open(win);
    MError* error = win.Main()->Error();
    QVERIFY(error->isVisible());
    QVERIFY(win.CourseOpen());

    // The network is back and the user asks again.
    QVERIFY(service->start(root->path()));
    service->useAsProxy();
    error->RetryCourseButton()->click();
    QTRY_VERIFY(win.Side()->isEnabled());
    // The row was added without a stamp, so the service's stamp can only come from the second
    // refresh.
    QTRY_COMPARE(readRow(cid).sync.toLongLong(), serviceStamp);
    QVERIFY(win.CourseOpen());
    // The notice from the offline opening has to go once the course has been refreshed.
    QVERIFY(error->isHidden());
}

void TestSync::deletingMediaFilesRemovesBothVariantsOnly()
{
    startService();
    QVERIFY(addCourse(cid, courseFolder, "{}"));
    Win win;
    open(win);
    const QString id = QStringLiteral("111111111111111111111111");
    // A lesson may have two files, its identifier alone and the same with an L. The other two
    // names are neighbours that must stay.
    for (const QString& name : {id + ".orvo", id + "L.orvo", QStringLiteral("222222222222222222222222.orvo"),
                                QStringLiteral("notes.txt")})
        QVERIFY(writeFile(courseFolder + QStringLiteral("/") + name, "x"));
    // An entry with nothing but its identifier is enough, as the file names are made from that.
    CourseEntry entry;
    entry.id = QByteArray::fromHex(id.toLatin1());
    QVERIFY(win.DeleteMediaFiles(entry));
    // Lists the files directly in the course folder, without those in "data".
    const auto filesBeside = [this] { return QDir(courseFolder).entryList(QDir::Files, QDir::Name); };
    QCOMPARE(filesBeside(), QStringList({"222222222222222222222222.orvo", "notes.txt"}));
    // Files already gone are no failure; an entry without an identifier names no file at all.
    QVERIFY(win.DeleteMediaFiles(entry));
    QVERIFY(win.DeleteMediaFiles(CourseEntry()));
    QCOMPARE(filesBeside().size(), 2);

    // What cannot be removed is said, not ignored.
    QVERIFY(QDir().mkpath(courseFolder + QStringLiteral("/") + id + QStringLiteral("L.orvo/inside")));
    QVERIFY(!win.DeleteMediaFiles(entry));
    // The dialog is a child of the window and is found as such; its text is gathered from its
    // labels.
    auto* dialog = win.findChild<WDialog*>();
    QVERIFY(dialog);
    QString said;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        said += label->text();
    QVERIFY2(said.contains(id + QStringLiteral("L.orvo")), qPrintable(said));
    delete dialog;
}

void TestSync::droppedFileGoesToTheLibrary()
{
    Win win;
    const QString file = library->filePath(QStringLiteral("holiday.txt"));
    QVERIFY(writeFile(file, "not a course package"));

    QMimeData text;
    text.setText(QStringLiteral("just words"));
    // Text without file addresses is turned away when it enters, before a drop can happen.
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&win, &refused);
    QVERIFY(!refused.isAccepted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    // A drop follows an accepted entry, so both events are sent in the order a real drag gives
    // them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&win, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&win, &drop);
    QVERIFY(drop.isAccepted());
    // The library reads the file and says why it is no package; nothing is added.
    WDialog* dialog = nullptr;
    // The dialog need not be there when the drop event returns, so it is waited for.
    QTRY_VERIFY((dialog = win.findChild<WDialog*>()) != nullptr);
    QString said;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        said += label->text();
    QVERIFY2(said.contains(QLatin1String("holiday.txt")), qPrintable(said));
    // Counts courses of every package, so an entry added under another identifier would be found
    // too.
    QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM courses"));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 0);
    delete dialog;
}

SOUND_TEST_MAIN(TestSync)
#include "tst_sync.moc"
