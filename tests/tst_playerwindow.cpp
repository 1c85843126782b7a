// The player inside the window, on the real engine, audio sink and stand-in service: keep-awake and the
// media key follow real playback, engine errors reach their overlay, and the overlay's actions reopen.
#include "BuildProfile.h"
#include "app/PlaybackControl.h"
#include "app/Resources.h"
#include "app/Startup.h"
#include "app/Win.h"
#include "downloads/StorageUse.h"
#include "engine/Decoder.h"
#include "engine/RunId.h"
#include "exam/BLoad.h"
#include "exam/MExam.h"
#include "exam/WQuestion.h"
#include "library/CourseContents.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WContent.h"
#include "library/WCourse.h"
#include "library/WSide.h"
#include "player/MEnd.h"
#include "player/MError.h"
#include "player/MSubtitles.h"
#include "player/MVideoC.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WSlider.h"
#include "store/MetaStore.h"
#include "store/Settings.h"
#include "support/Dialogs.h"
#include "support/EventLoop.h"
#include "support/FakeInhibit.h"
#include "support/OpenedLinks.h"
#include "support/SmallVolume.h"
#include "support/SoundTestMain.h"
#include "support/StandIn.h"
#include "support/TestData.h"
#include "support/TestMedia.h"
#include "widgets/BButton.h"
#include "widgets/FocusRing.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

namespace {
const QByteArray lid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray cid = QByteArray::fromHex("89abcdef0123456789abcdef");
const QByteArray videoId = QByteArray::fromHex("f00000000000000000000011");
const QByteArray audioId = QByteArray::fromHex("f00000000000000000000012");
const QByteArray streamedId = QByteArray::fromHex("f00000000000000000000013");

bool addCourse(const QString& path, const QJsonArray& data)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path, data, sync) VALUES (?, ?, "
                             "'{\"name\": \"Test course\"}', ?, ?, ?)"));
    q.addBindValue(lid);
    q.addBindValue(cid);
    q.addBindValue(path);
    q.addBindValue(QJsonDocument(data).toJson(QJsonDocument::Compact));
    q.addBindValue(qint64(1700000000123));
    return q.exec();
}

QVariant readMeta(const QByteArray& id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT num FROM metas WHERE id = ? AND key = 0"));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

QJsonObject lesson(const QByteArray& id, const QString& type, const QString& name, qint64 size, int seconds)
{
    return {{"_id", QString::fromLatin1(id.toHex())},
            {"type", type},
            {"stat", 1},
            {"name", name},
            {"time", seconds * 1000},
            {"cdn", QJsonArray{1, 0}},
            {"size", QJsonArray{size, 0}}};
}

bool visible(QWidget* button)
{
    return button->isVisibleTo(button->window());
}

// The MPRIS media key as a desktop sends it.
bool sendMediaKey(const char* method)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.mpris.MediaPlayer2.velmora"), QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.mpris.MediaPlayer2.Player"), QString::fromLatin1(method));
    const QDBusPendingCall pending = FakeInhibitors::Bus().asyncCall(call);
    return QTest::qWaitFor([&] { return pending.isFinished(); }, 10000) &&
           pending.reply().type() == QDBusMessage::ReplyMessage;
}
} // namespace

class TestPlayerWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keepAwakeAndMediaKeyFollowPlayback();
    void engineErrorsShowTheirOverlay_data();
    void engineErrorsShowTheirOverlay();
    void errorOfAnEarlierRunIsDropped();
    void retryReopensTheLesson();
    void redownloadFetchesTheFileAgain();
    void rowsShowWhatIsStoredAndFollowTheStreaming();
    void courseListShowsWhereItWasLeftAndContinueResumes();
    void clickingTheOpenEntryDoesNothing();
    void lessonThatEndsKeepsItsLastPictureAndShowsThePanel();
    void lessonPlayedToItsEndOffersReplayAndTheNextLesson();
    void anotherEntryStoresTheFirstOnesPositionFirst();
    void lastOfQuickClicksWins();
    void closingDuringWorkEndsAndKeepsWhatIsStored_data();
    void closingDuringWorkEndsAndKeepsWhatIsStored();
    void courseFolderRemovedWhileOpen_data();
    void courseFolderRemovedWhileOpen();
    void courseOnAReadOnlyDrive_data();
    void courseOnAReadOnlyDrive();
    void keyboardAloneOpensPlaysAndSeeks();
    void subtitlesFollowTheLessonAndTheChoiceIsKept();
    void aSubtitleFileDroppedOnTheLessonIsKept();
    void everyControlHasANameOnEveryPage_data();
    void everyControlHasANameOnEveryPage();
    void seekBarSeeksWhereClickedAndLetGo_data();
    void seekBarSeeksWhereClickedAndLetGo();

private:
    // Opens the test course in a new window and waits until its contents show.
    Win* openWindow();
    CourseEntry entryOf(Win& win, const QByteArray& id);
    // Opens an entry and waits until it plays and has reached at least seconds.
    void playUntil(Win& win, const CourseEntry& entry, int seconds);
    QJsonArray viewingReports();
    QJsonArray downloadRequests();
    // The course as the service has it: the stored contents and this info document.
    bool writeServed(const QJsonObject& info);
    // The course's contents changed: the service and the library both hold the new ones.
    bool serveAndStore();
    QJsonArray served;

    TestData* data = nullptr;
    Settings* settings = nullptr;
    QTemporaryDir* root = nullptr;
    QTemporaryDir* library = nullptr;
    StandIn* service = nullptr;
    Win* win = nullptr;
    QString courseFolder;
    // A test's own drive for the course folder; unmounted after the window has let go of its files.
    std::unique_ptr<SmallVolume> volume;
    FakeInhibitors fakes;
    static QTemporaryDir* media;
    static qint64 streamedSize;
};

QTemporaryDir* TestPlayerWindow::media = nullptr;
qint64 TestPlayerWindow::streamedSize = 0;

void TestPlayerWindow::initTestCase()
{
    InitResources();
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    qApp->setStyleSheet(Startup::StyleSheet());
    QVERIFY2(QString::fromLatin1(Profile::ServiceUrl).startsWith(QLatin1String("http://")),
             "these tests need the loopback build profile (tools/build.sh)");
    // The clips are made once: ffmpeg is the slow part.
    media = new QTemporaryDir;
    TestMedia::Clip video;
    video.seconds = 20;
    QVERIFY(TestMedia::Make(media->filePath(QStringLiteral("video.mp4")), video));
    TestMedia::Clip audio;
    audio.seconds = 2;
    audio.videoSize.clear();
    QVERIFY(TestMedia::Make(media->filePath(QStringLiteral("audio.mp4")), audio));
    streamedSize = QFileInfo(media->filePath(QStringLiteral("video.mp4"))).size();
}

void TestPlayerWindow::init()
{
    data = new TestData;
    QVERIFY(data->openDatabase());
    settings = new Settings;
    settings->plang = QStringLiteral("English");
    // The rate warning would stand between a test and its fast playback.
    settings->pratea = true;
    root = new QTemporaryDir;
    library = new QTemporaryDir;
    courseFolder = QDir(library->path()).filePath(QStringLiteral("course"));
    QVERIFY(QDir().mkpath(courseFolder));
    const QString video = media->filePath(QStringLiteral("video.mp4"));
    const QString audio = media->filePath(QStringLiteral("audio.mp4"));
    const auto stored = [this](const QByteArray& id) {
        return courseFolder + QStringLiteral("/") + QString::fromLatin1(id.toHex()) + QStringLiteral(".orvo");
    };
    QVERIFY(TestMedia::Wrap(video, stored(videoId), 3, lid, videoId));
    QVERIFY(TestMedia::Wrap(audio, stored(audioId), 3, lid, audioId));
    // The third lesson is not on disk: the download hosts serve it.
    QVERIFY(QDir().mkpath(root->filePath(QStringLiteral("media"))));
    QVERIFY(QFile::copy(
        video, root->filePath(QStringLiteral("media/%1.mp4").arg(QLatin1String(streamedId.toHex())))));
    const QJsonArray contents{
        lesson(videoId, QStringLiteral("vid"), QStringLiteral("Video"), QFileInfo(video).size(), 20),
        lesson(audioId, QStringLiteral("aud"), QStringLiteral("Audio"), QFileInfo(audio).size(), 2),
        lesson(streamedId, QStringLiteral("vid"), QStringLiteral("Streamed"), streamedSize, 20)};
    QVERIFY(addCourse(courseFolder, contents));
    // The service holds the same documents, so the opening's refresh changes nothing.
    served = contents;
    QVERIFY(writeServed(QJsonObject()));

    service = new StandIn;
    QVERIFY(service->start(root->path()));
    QVERIFY(service->configure({{"refresh_crs", "never"}}));
    service->useAsProxy();
}

void TestPlayerWindow::cleanup()
{
    delete win;
    win = nullptr;
    volume.reset();
    Dialogs::CloseAll();
    delete service;
    service = nullptr;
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

Win* TestPlayerWindow::openWindow()
{
    win = new Win;
    win->resize(900, 600);
    win->show();
    win->Course(lid, cid);
    if (!QTest::qWaitFor([this] { return win->Side()->isEnabled() && win->CourseOpen(); }, 10000)) {
        return nullptr;
    }
    return win;
}

CourseEntry TestPlayerWindow::entryOf(Win& window, const QByteArray& id)
{
    for (const CourseEntry& entry : window.Side()->Contents()->Contents().entries)
        if (entry.id == id) return entry;
    return {};
}

void TestPlayerWindow::playUntil(Win& window, const CourseEntry& entry, int seconds)
{
    window.OpenEntry(entry);
    QVERIFY(window.Run() > 0);
    // Generous bounds: the checked build decodes several times slower than the plain one.
    QTRY_VERIFY_WITH_TIMEOUT(window.Playing(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(window.Position() >= seconds, 60000);
}

QJsonArray TestPlayerWindow::viewingReports()
{
    QJsonArray found;
    for (const QJsonValue& r : service->requests()) {
        const QJsonObject record = r.toObject().value(QStringLiteral("record")).toObject();
        if (record.value(QStringLiteral("kind")).toInt() == 110) found << record;
    }
    return found;
}

bool TestPlayerWindow::writeServed(const QJsonObject& info)
{
    const QJsonObject course{{"stamp", qint64(1700000000123)}, {"info", info}, {"data", served}};
    QFile file(root->filePath(
        QStringLiteral("courses/%1/%2.json").arg(QLatin1String(lid.toHex()), QLatin1String(cid.toHex()))));
    return QDir().mkpath(QFileInfo(file).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(QJsonDocument(course).toJson()) > 0;
}

bool TestPlayerWindow::serveAndStore()
{
    QSqlQuery update;
    update.prepare(QStringLiteral("UPDATE courses SET data = ?"));
    update.addBindValue(QJsonDocument(served).toJson(QJsonDocument::Compact));
    return writeServed(QJsonObject()) && update.exec();
}

QJsonArray TestPlayerWindow::downloadRequests()
{
    QJsonArray found;
    for (const QJsonValue& r : service->requests())
        if (r.toObject().value(QStringLiteral("host")).toString().startsWith(QLatin1String("dl"))) found << r;
    return found;
}

void TestPlayerWindow::keepAwakeAndMediaKeyFollowPlayback()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus; run the test under dbus-run-session");
    QVERIFY(fakes.Register());
    QVERIFY(openWindow());
    QVERIFY(FakeInhibitors::Settle());
    fakes.screen.Reset();
    fakes.power.Reset();

    // A playing video keeps screen and system awake.
    playUntil(*win, entryOf(*win, videoId), 0);
    QVERIFY(FakeInhibitors::Settle());
    QCOMPARE(fakes.screen.held.size(), 1);
    QCOMPARE(fakes.power.held.size(), 1);

    // The media key pauses the real run: the position stands still and both are released.
    QVERIFY(sendMediaKey("PlayPause"));
    QTRY_VERIFY(!win->Playing());
    QVERIFY(FakeInhibitors::Settle());
    QCOMPARE(fakes.screen.held.size(), 0);
    QCOMPARE(fakes.power.held.size(), 0);
    const int pausedAt = win->Position();
    QTest::qWait(1500);
    QCOMPARE(win->Position(), pausedAt);
    QVERIFY(sendMediaKey("Play"));
    QTRY_VERIFY(win->Playing());
    QTRY_VERIFY_WITH_TIMEOUT(win->Position() > pausedAt, 10000);
    QVERIFY(FakeInhibitors::Settle());
    QCOMPARE(fakes.screen.held.size(), 1);
    QCOMPARE(fakes.power.held.size(), 1);

    // A sound lesson keeps only the system awake, and its end lets it sleep.
    win->OpenEntry(entryOf(*win, audioId));
    QTRY_VERIFY_WITH_TIMEOUT(win->Playing() && win->CurrentEntry() && win->CurrentEntry()->id == audioId,
                             15000);
    QVERIFY(FakeInhibitors::Settle());
    QCOMPARE(fakes.screen.held.size(), 0);
    QCOMPARE(fakes.power.held.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!win->Playing(), 15000);
    QVERIFY(FakeInhibitors::Settle());
    QCOMPARE(fakes.power.held.size(), 0);
    QCOMPARE(fakes.screen.strangers, QList<uint>());
    QCOMPARE(fakes.power.strangers, QList<uint>());
}

void TestPlayerWindow::engineErrorsShowTheirOverlay_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("buttons");

    const QString drive = QStringLiteral("D:/") + QChar(0x200E);
    QTest::newRow("14 no space") << 14 << 99 << drive << MError::Describe(14, 99, drive).text
                                 << int(MError::Retry | MError::Help);
    QTest::newRow("706 decoding") << 706 << -22 << QString() << MError::Describe(706, -22, {}).text
                                  << int(MError::Retry | MError::Redownload);
    QTest::newRow("404 unknown") << 404 << 0 << QString() << QStringLiteral("Unknown Error 404-0.") << 0;
    QTest::newRow("583 expired") << 583 << 0 << QString() << MError::Describe(583, 0, {}).text
                                 << int(MError::Support);
    QTest::newRow("15 parse") << 15 << 0 << QString() << MError::Describe(15, 0, {}).text
                              << int(MError::Retry | MError::Redownload | MError::Help);
}

void TestPlayerWindow::engineErrorsShowTheirOverlay()
{
    QFETCH(int, code);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, buttons);
    QVERIFY(openWindow());
    const CourseEntry entry = entryOf(*win, videoId);
    playUntil(*win, entry, 1);
    win->ToggleSide();
    QVERIFY(win->Side()->isHidden());

    emit win->Engine()->Error(RunId{entry.id, win->Run()}, code, value, text);
    MError* error = win->Main()->Error();
    QTRY_VERIFY(error->isVisible());
    QCOMPARE(error->Text()->text(), message);
    const QVector<QPair<int, QPushButton*>> all{{MError::Retry, error->RetryButton()},
                                                {MError::Redownload, error->RedownloadButton()},
                                                {MError::Support, error->SupportButton()},
                                                {MError::GoToExam, error->GoToExamButton()},
                                                {MError::RetryCourse, error->RetryCourseButton()},
                                                {MError::Help, error->HelpButton()}};
    for (const auto& button : all)
        QCOMPARE(visible(button.second), (buttons & button.first) != 0);
    if (buttons & MError::Support) {
        // The package's support page, on the program's own web host.
        OpenedLinks links;
        error->SupportButton()->click();
        QCOMPARE(links.urls,
                 (QList<QUrl>{QUrl(QStringLiteral("https://%1/%2/%3")
                                       .arg(QLatin1String(Profile::WebHost), QLatin1String(lid.toHex()),
                                            QLatin1String(cid.toHex())))}));
    }
    // The lesson stopped where it was, and the side panel came back to pick another.
    QVERIFY(!win->CurrentEntry());
    QVERIFY(!win->Playing());
    QVERIFY(win->Side()->isVisible());
    QVERIFY(win->Main()->Foot()->isHidden());
    QVERIFY(readMeta(videoId).toInt() >= 1);
}

void TestPlayerWindow::errorOfAnEarlierRunIsDropped()
{
    QVERIFY(openWindow());
    const CourseEntry video = entryOf(*win, videoId);
    win->OpenEntry(video);
    const int first = win->Run();
    playUntil(*win, entryOf(*win, audioId), 0);
    emit win->Engine()->Error(RunId{video.id, first}, 12, 5, QString());
    QCoreApplication::processEvents();
    QVERIFY(win->Main()->Error()->isHidden());
    QVERIFY(win->Playing());
}

void TestPlayerWindow::retryReopensTheLesson()
{
    QVERIFY(openWindow());
    const CourseEntry entry = entryOf(*win, videoId);
    playUntil(*win, entry, 2);
    const int run = win->Run();
    emit win->Engine()->Error(RunId{entry.id, run}, 12, 5, QString());
    QTRY_VERIFY(win->Main()->Error()->isVisible());
    const int stoppedAt = readMeta(videoId).toInt();
    QVERIFY(stoppedAt >= 2);

    win->Main()->Error()->RetryButton()->click();
    QVERIFY(win->Main()->Error()->isHidden());
    QVERIFY(win->Run() > run);
    QCOMPARE(win->CurrentEntry()->id, videoId);
    QTRY_VERIFY_WITH_TIMEOUT(win->Playing(), 15000);
    // It plays on from where it stopped.
    QTRY_VERIFY_WITH_TIMEOUT(win->Position() > stoppedAt, 15000);
}

void TestPlayerWindow::redownloadFetchesTheFileAgain()
{
    QVERIFY(openWindow());
    const CourseEntry entry = entryOf(*win, streamedId);
    const QString file = courseFolder + QStringLiteral("/") + QString::fromLatin1(streamedId.toHex()) +
                         QStringLiteral(".orvo");
    playUntil(*win, entry, 1);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() == 184 + streamedSize, 20000);
    QVERIFY(!downloadRequests().isEmpty());

    // The file on disk went bad: the decoder says so, and Redownload starts it over from the hosts.
    const int run = win->Run();
    emit win->Engine()->Error(RunId{entry.id, run}, 706, -22, QString());
    QTRY_VERIFY(win->Main()->Error()->isVisible());
    service->reset();
    QVERIFY(service->configure({{"refresh_crs", "never"}}));
    win->Main()->Error()->RedownloadButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(win->Run() > run, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(win->Playing(), 15000);
    // The run reports itself playing as it starts, before its first request need have arrived.
    QTRY_VERIFY_WITH_TIMEOUT(!downloadRequests().isEmpty(), 10000);
    const QJsonArray downloads = downloadRequests();
    // The first request starts at the beginning of the file: nothing of the old one was kept.
    const QString first = downloads.at(0).toObject().value(QStringLiteral("query_string")).toString();
    QVERIFY2(first.contains(QLatin1String("bytes=0")), qPrintable(first));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() == 184 + streamedSize, 20000);
}

// Each lesson's row tells what of its file is on this computer, and the course's head what the course takes;
// the streamed lesson's row follows its file as it is fetched.
void TestPlayerWindow::rowsShowWhatIsStoredAndFollowTheStreaming()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/qm/English")));
    QCoreApplication::installTranslator(&english);
    auto restore = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
    // Slow enough that the streamed lesson is seen in part.
    QVERIFY(service->configure({{"refresh_crs", "never"}, {"dl_rate", 150000}}));
    QVERIFY(openWindow());
    SCourse* page = win->Side()->Contents();
    QTRY_VERIFY(!page->Stored().isEmpty());
    WContent* video = page->Entry(videoId);
    WContent* streamed = page->Entry(streamedId);
    QVERIFY(video && streamed);
    QCOMPARE(video->Stored().kind, StoredState::Whole);
    QCOMPARE(page->Entry(audioId)->Stored().kind, StoredState::Whole);
    QCOMPARE(streamed->Stored().kind, StoredState::None);
    QCOMPARE(video->accessibleDescription(), QStringLiteral("Stored on this computer"));
    QCOMPARE(streamed->accessibleDescription(), QStringLiteral("Not stored on this computer"));
    auto* mark = streamed->findChild<QLabel*>(QStringLiteral("stored"));
    QVERIFY(mark && !mark->isVisibleTo(streamed));
    QVERIFY(video->findChild<QLabel*>(QStringLiteral("stored"))->isVisibleTo(video));
    QCOMPARE(page->CourseBytes(), StorageUse::libraryBytes({courseFolder}));
    QVERIFY(page->BytesLabel()->text().endsWith(QLatin1String(" on this computer")));

    // Opened by a click on its row: its share grows on the row while it streams.
    QTest::mouseClick(streamed, Qt::LeftButton, {}, QPoint(20, 10));
    QTRY_VERIFY_WITH_TIMEOUT(streamed->Stored().kind == StoredState::Part && streamed->Stored().percent > 0,
                             20000);
    const int share = streamed->Stored().percent;
    QVERIFY(mark->isVisibleTo(streamed));
    QCOMPARE(mark->text(), QString::number(share) + QLatin1Char('%'));
    QCOMPARE(streamed->accessibleDescription(), QStringLiteral("Stored in part: %1%").arg(share));
    QTRY_VERIFY_WITH_TIMEOUT(streamed->Stored().percent > share, 20000);
    QVERIFY(service->configure({{"refresh_crs", "never"}}));
    const QString file = courseFolder + QStringLiteral("/") + QString::fromLatin1(streamedId.toHex()) +
                         QStringLiteral(".orvo");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() == 184 + streamedSize, 30000);
    // Whole once the window looks again (at the latest when the lesson is closed).
    win->StopEntry(false, false);
    QCOMPARE(streamed->Stored().kind, StoredState::Whole);
    QVERIFY(!mark->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(page->CourseBytes(), StorageUse::libraryBytes({courseFolder}));
}

// The course list says which lesson was opened last and how much of the course was watched; "Continue"
// opens that lesson where it was left, even with lessons set to start from their beginning.
void TestPlayerWindow::courseListShowsWhereItWasLeftAndContinueResumes()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/qm/English")));
    QCoreApplication::installTranslator(&english);
    auto restore = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
    settings->pcont = false;
    // A lesson long enough for a stored position to be used (more than 30 seconds left after it).
    const QByteArray longId = TestMedia::Identifier(0x77);
    TestMedia::Clip clip;
    clip.seconds = 50;
    clip.videoSize = QStringLiteral("160x120");
    clip.frameRate = 5;
    clip.keyInterval = 5;
    clip.sampleRate = 0;
    const QString made = media->filePath(QStringLiteral("long.mp4"));
    QVERIFY(QFileInfo::exists(made) || TestMedia::Make(made, clip));
    QVERIFY(TestMedia::Wrap(made,
                            courseFolder + QStringLiteral("/") + QString::fromLatin1(longId.toHex()) +
                                QStringLiteral(".orvo"),
                            3, lid, longId));
    served.append(lesson(longId, QStringLiteral("vid"), QStringLiteral("Long"), QFileInfo(made).size(), 50));
    QVERIFY(serveAndStore());

    QVERIFY(openWindow());
    SCourse* page = win->Side()->Contents();
    QVERIFY(!page->ContinueButton()->isVisibleTo(page));
    playUntil(*win, entryOf(*win, longId), 8);
    // Played, so the head offers to continue with it.
    QVERIFY(page->ContinueButton()->isVisibleTo(page));
    // Back to the list by its arrow, as a learner does.
    QTest::mouseClick(page->Back(), Qt::LeftButton);
    QTRY_VERIFY(win->Side()->Courses()->isVisible());
    const int stopped = MetaStore::Position(longId);
    QVERIFY(stopped >= 8);
    WCourse* course = win->Side()->Courses()->Courses().value(0);
    QVERIFY(course && course->LeftOffLabel() && course->LeftOffLabel()->isVisibleTo(course));
    // The lessons last 20 + 2 + 20 + 50 seconds; what was watched of them, in whole percent.
    const int percent = stopped * 100 / 92;
    QCOMPARE(course->LeftOffLabel()->text().remove(
                 QRegularExpression(QStringLiteral("[\\x{200e}\\x{200f}\\x{2068}\\x{2069}]"))),
             QStringLiteral("Last: 4. Long · %1% watched").arg(percent));

    QMenu* menu = course->NewMenu();
    QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("Continue"));
    menu->actions().value(0)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(win->CourseOpen() && win->Side()->Contents()->isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(win->Playing(), 30000);
    QCOMPARE(win->CurrentEntry()->id, longId);
    // Within a moment: from its beginning it would take seconds to get there.
    QTRY_VERIFY_WITH_TIMEOUT(win->Position() >= stopped - 1, 3000);

    // The same from the course page's head: the course opened from its row, then the head's button.
    QTest::mouseClick(page->Back(), Qt::LeftButton);
    QTRY_VERIFY(win->Side()->Courses()->isVisible());
    const int left = MetaStore::Position(longId);
    QVERIFY(left >= stopped);
    QTest::mouseClick(win->Side()->Courses()->Courses().value(0)->NameLabel(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(win->CourseOpen() && page->isVisible(), 10000);
    QTRY_VERIFY(page->ContinueButton()->isVisible());
    QVERIFY(page->ContinueButton()->toolTip().contains(QLatin1String("4. Long")));
    QVERIFY(!win->CurrentEntry());
    QTest::mouseClick(page->ContinueButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(win->Playing(), 30000);
    QCOMPARE(win->CurrentEntry()->id, longId);
    QTRY_VERIFY_WITH_TIMEOUT(win->Position() >= left - 1, 3000);
}

void TestPlayerWindow::lessonThatEndsKeepsItsLastPictureAndShowsThePanel()
{
    QVERIFY(openWindow());
    win->Rate(35);
    playUntil(*win, entryOf(*win, videoId), 1);
    win->ToggleSide();
    QVERIFY(win->Side()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!win->Playing(), 20000);
    // The end: paused on the last picture, the bar still there, the panel back to choose what comes next.
    QVERIFY(win->Side()->isVisible());
    auto* surface = qobject_cast<MVideoC*>(win->Main()->SurfaceWidget());
    QVERIFY(surface && surface->isVisible() && surface->Frame());
    QVERIFY(win->CurrentEntry());
    // Wound back to the start for the next play, the last picture stays up until then.
    QTRY_COMPARE(win->Position(), 0);
    QTest::qWait(300);
    const AVFrame* shown = surface->Frame();
    const double at = double(shown->pts) * shown->time_base.num / qMax(shown->time_base.den, 1);
    QVERIFY2(at >= 19, qPrintable(QString::number(at)));
}

void TestPlayerWindow::lessonPlayedToItsEndOffersReplayAndTheNextLesson()
{
    QVERIFY(openWindow());
    win->Rate(35);
    const CourseEntry video = entryOf(*win, videoId);
    WContent* row = win->Side()->Contents()->Entry(videoId);
    QVERIFY(row);
    auto* mark = row->findChild<QLabel*>(QStringLiteral("passed"));
    QVERIFY(mark && mark->isHidden());
    playUntil(*win, video, 1);
    MEnd* end = win->Main()->End();
    QVERIFY(end->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(end->isVisible(), 20000);
    QVERIFY(!win->Playing());
    // Marked as played through, as a passed exam is, and kept so.
    QVERIFY(mark->isVisibleTo(row));
    QVERIFY(MetaStore::Finished().contains(videoId));
    QVERIFY(end->NextButton()->isVisible());

    // Replay plays it again from the start, and the choice goes.
    QTest::mouseClick(end->ReplayButton(), Qt::LeftButton);
    QTRY_VERIFY(win->Playing());
    QVERIFY(end->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(end->isVisible(), 20000);

    // Next lesson opens the audio lesson that follows it.
    QTest::mouseClick(end->NextButton(), Qt::LeftButton);
    QTRY_VERIFY(win->CurrentEntry() && win->CurrentEntry()->id == audioId);
    QVERIFY(end->isHidden());
}

void TestPlayerWindow::clickingTheOpenEntryDoesNothing()
{
    QVERIFY(openWindow());
    const CourseEntry entry = entryOf(*win, videoId);
    playUntil(*win, entry, 1);
    const int run = win->Run();
    win->OpenEntry(entry);
    QCOMPARE(win->Run(), run);
    QVERIFY(win->Playing());
    QVERIFY(readMeta(videoId).isNull());
}

void TestPlayerWindow::anotherEntryStoresTheFirstOnesPositionFirst()
{
    QVERIFY(openWindow());
    // Four times as fast, so seven media seconds pass in under two.
    win->Rate(35);
    const CourseEntry video = entryOf(*win, videoId);
    playUntil(*win, video, 7);
    const int reached = win->Position();

    win->OpenEntry(entryOf(*win, audioId));
    // Stored before the next lesson began.
    QCOMPARE(readMeta(videoId).toInt(), reached);
    // A click while the engine still winds the video run down and has the sound lesson queued: the last
    // click wins.
    win->OpenEntry(entryOf(*win, streamedId));
    QVERIFY(win->CurrentEntry() && win->CurrentEntry()->id == streamedId);
    win->Rate(5);
    QTRY_COMPARE(viewingReports().size(), 1);
    const QJsonObject report = viewingReports().at(0).toObject();
    QCOMPARE(report.value(QStringLiteral("entry")).toString(), QString::fromLatin1(videoId.toHex()));
    const int last = (reached + 2) / 5; // rounded half away from zero, in units of five seconds
    QCOMPARE(report.value(QStringLiteral("spans")).toArray(), (QJsonArray{QJsonArray{0, last}}));

    // Four seconds and a stop: the position is kept, but so short a range is not reported.
    QTRY_VERIFY_WITH_TIMEOUT(win->Playing() && win->Position() >= 4, 60000);
    QCOMPARE(win->CurrentEntry()->id, streamedId);
    win->StopEntry(false, false);
    QVERIFY(readMeta(streamedId).toInt() >= 4);
    QTest::qWait(300);
    QCOMPARE(viewingReports().size(), 1);
}

void TestPlayerWindow::lastOfQuickClicksWins()
{
    QVERIFY(openWindow());
    playUntil(*win, entryOf(*win, videoId), 1);
    // Three clicks faster than the engine winds down: the third is the lesson the learner meant, whatever the
    // engine had begun of those in between (each was stopped by the click after it).
    win->OpenEntry(entryOf(*win, audioId));
    win->OpenEntry(entryOf(*win, streamedId));
    const CourseEntry video = entryOf(*win, videoId);
    win->OpenEntry(video);
    QVERIFY(win->CurrentEntry() && win->CurrentEntry()->id == videoId);
    const int run = win->Run();
    QTRY_VERIFY_WITH_TIMEOUT(win->Playing() && win->Position() >= 2, 30000);
    QCOMPARE(win->Run(), run);
    QCOMPARE(win->CurrentEntry()->id, videoId);
}

void TestPlayerWindow::closingDuringWorkEndsAndKeepsWhatIsStored_data()
{
    QTest::addColumn<QString>("during");
    QTest::newRow("a streaming fetch") << "fetch";
    QTest::newRow("the course refresh") << "refresh";
    QTest::newRow("a picture fetch") << "picture";
}

void TestPlayerWindow::closingDuringWorkEndsAndKeepsWhatIsStored()
{
    QFETCH(QString, during);
    const QString file = courseFolder + QStringLiteral("/") + QString::fromLatin1(streamedId.toHex()) +
                         QStringLiteral(".orvo");
    QSqlQuery row(QStringLiteral("SELECT data FROM courses"));
    QVERIFY(row.next());
    const QByteArray documents = row.value(0).toByteArray();
    win = new Win;
    win->show();
    if (during == QLatin1String("fetch")) {
        QVERIFY(service->configure({{"dl_rate", 200000}}));
        win->Course(lid, cid);
        QTRY_VERIFY(win->Side()->isEnabled() && win->CourseOpen());
        win->OpenEntry(entryOf(*win, streamedId));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 100000, 20000);
    } else if (during == QLatin1String("refresh")) {
        QVERIFY(service->configure({{"refresh_delay_ms", 30000}}));
        win->Course(lid, cid);
        QTRY_VERIFY(!service->requests(QStringLiteral("/")).isEmpty());
    } else {
        // The course names a picture the service is slow to send.
        QVERIFY(writeServed(QJsonObject{{"img", "cover.png"}}));
        QFile picture(root->filePath(QStringLiteral("img/cover.png")));
        QVERIFY(QDir().mkpath(QFileInfo(picture).absolutePath()) && picture.open(QIODevice::WriteOnly));
        picture.write(QByteArray(5000, 'p'));
        picture.close();
        QVERIFY(service->configure({{"img_delay_ms", 30000}, {"refresh_crs", "always"}}));
        win->Course(lid, cid);
        QTRY_VERIFY(!service->requests(QStringLiteral("/img/")).isEmpty());
    }

    // The window's own close button: it ends the event loop once everything is stopped.
    QTimer::singleShot(0, win->Main()->Head()->Exit(), &QPushButton::click);
    QVERIFY(!EventLoop::RunUntilQuit());
    QVERIFY(!win->Engine()->isRunning());
    if (during == QLatin1String("fetch")) {
        // What was fetched stays a prefix of the lesson, ready to continue.
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray prefix = stored.readAll();
        QFile source(media->filePath(QStringLiteral("video.mp4")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray complete = TestMedia::Header(3, lid, streamedId) + source.readAll();
        QVERIFY(prefix.size() > 100000 && prefix.size() < complete.size());
        QVERIFY(prefix == complete.left(prefix.size()));
    } else if (during == QLatin1String("refresh")) {
        QSqlQuery after(QStringLiteral("SELECT data FROM courses"));
        QVERIFY(after.next());
        QCOMPARE(after.value(0).toByteArray(), documents);
    } else {
        // No half-received picture is left behind.
        QVERIFY(!QFile::exists(courseFolder + QStringLiteral("/data/cover.png")));
    }
}

void TestPlayerWindow::courseFolderRemovedWhileOpen_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("lesson on disk") << videoId;
    QTest::newRow("lesson to stream") << streamedId;
}

// The folder goes away under the open course (a removed drive, a user's clean-up): the lesson says so,
// nothing is fetched into a folder that is gone, and the library keeps the course.
void TestPlayerWindow::courseFolderRemovedWhileOpen()
{
    QFETCH(QByteArray, entry);
    QVERIFY(openWindow());
    QVERIFY(QDir(courseFolder).removeRecursively());

    win->OpenEntry(entryOf(*win, entry));
    MError* error = win->Main()->Error();
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 30000);
    // Code 11 with the file's open error (untranslated here).
    QCOMPARE(error->Text()->text(), QStringLiteral("File Open 5."));
    QVERIFY(!win->Playing());
    QVERIFY(!QDir(courseFolder).exists());
    QVERIFY(downloadRequests().isEmpty());
    QSqlQuery rows(QStringLiteral("SELECT COUNT(*) FROM courses"));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toInt(), 1);
}

void TestPlayerWindow::courseOnAReadOnlyDrive_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<qint64>("stored"); // bytes of its stream on the drive: -1 all, 0 no file
    QTest::newRow("complete lesson") << videoId << qint64(-1);
    QTest::newRow("incomplete lesson") << streamedId << qint64(60000);
    QTest::newRow("lesson not fetched yet") << streamedId << qint64(0);
}

// A course kept on a disc or a write-protected stick: what is there whole plays, what is not says why,
// and neither the files nor the library change.
void TestPlayerWindow::courseOnAReadOnlyDrive()
{
    QFETCH(QByteArray, entry);
    QFETCH(qint64, stored);
    // The tests run as root, whom file modes do not stop: only a read-only mount refuses every write.
    volume = std::make_unique<SmallVolume>(QStringLiteral("size=16m"));
    if (!volume->isValid()) QSKIP(qPrintable(volume->problem()));
    const QString file = QString::fromLatin1(entry.toHex()) + QStringLiteral(".orvo");
    const QString path = QDir(volume->path()).filePath(file);
    if (stored < 0) QVERIFY(QFile::copy(QDir(courseFolder).filePath(file), path));
    if (stored > 0)
        QVERIFY(TestMedia::Wrap(media->filePath(QStringLiteral("video.mp4")), path, 3, lid, entry, stored));
    QSqlQuery move;
    QVERIFY(move.prepare(QStringLiteral("UPDATE courses SET path = ?")));
    move.addBindValue(volume->path());
    QVERIFY(move.exec());
    QByteArray before;
    QFile content(path);
    if (content.open(QIODevice::ReadOnly)) before = content.readAll();
    content.close();
    QVERIFY2(volume->remount(QStringLiteral("ro")), qPrintable(volume->problem()));

    QVERIFY(openWindow());
    win->OpenEntry(entryOf(*win, entry));
    MError* error = win->Main()->Error();
    if (stored < 0) {
        QTRY_VERIFY_WITH_TIMEOUT(win->Playing(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(win->Position() >= 1, 60000);
        QVERIFY(error->isHidden());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 30000);
        // Code 11 with the file's open error (untranslated here): nothing can be appended.
        QCOMPARE(error->Text()->text(), QStringLiteral("File Open 5."));
        QVERIFY(!win->Playing());
    }
    win->StopEntry(false, false);
    QVERIFY(downloadRequests().isEmpty());
    QCOMPARE(QFileInfo::exists(path), stored != 0);
    if (content.open(QIODevice::ReadOnly)) QCOMPARE(content.readAll(), before);
    QSqlQuery rows(QStringLiteral("SELECT COUNT(*) FROM courses"));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toInt(), 1);
}

void TestPlayerWindow::seekBarSeeksWhereClickedAndLetGo_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::newRow("complete on disk") << videoId;
    QTest::newRow("streamed") << streamedId;
}

void TestPlayerWindow::seekBarSeeksWhereClickedAndLetGo()
{
    QFETCH(QByteArray, id);
    QVERIFY(openWindow());
    playUntil(*win, entryOf(*win, id), 1);
    WSlider* bar = win->Main()->Foot()->SeekBar();
    // The bar draws what can be played: all of a file on disk, and what the fetch has brought of a
    // streamed one (the stand-in serves the 20 s lesson within a few seconds).
    QTRY_VERIFY_WITH_TIMEOUT(bar->Playable() >= 0.9, 30000);

    // The mouse over the picture brings the bar up, as it does for a user.
    QTest::mouseMove(win->Main(), win->Main()->rect().center());
    QTRY_VERIFY(bar->isVisible());
    const int y = bar->height() / 2;
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, y));
    QTRY_VERIFY_WITH_TIMEOUT(win->Position() >= 14 && win->Position() <= 17, 10000);

    // A drag seeks once, where the handle is let go.
    const QPoint from(bar->width() / 4, y);
    const QPoint to(bar->width() / 2, y);
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    QMouseEvent drag(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(bar, &drag);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    QTRY_VERIFY_WITH_TIMEOUT(win->Position() >= 9 && win->Position() <= 12, 10000);
}

// A learner without a mouse: Tab reaches the course and its lessons with a ring one can see, Enter opens
// them, the arrows move in the list, Space plays and pauses even with a button focused, Enter presses that
// button, and the focused seek bar moves the lesson as the window's arrows do.
void TestPlayerWindow::keyboardAloneOpensPlaysAndSeeks()
{
    win = new Win;
    win->resize(900, 600);
    win->show();
    win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win));
    const auto tabTo = [this](const std::function<bool(QWidget*)>& wanted) {
        for (int i = 0; i < 80; ++i) {
            QWidget* now = QApplication::focusWidget();
            if (now && wanted(now)) return true;
            QTest::keyClick(now ? now : win, Qt::Key_Tab);
        }
        return false;
    };
    const auto ringAround = [this](QWidget* widget) {
        const QRect ring = win->Ring()->geometry();
        return win->Ring()->isVisible() &&
               ring.contains(QRect(widget->mapTo(win, QPoint()), widget->size()).center());
    };
    const auto row = [](QWidget* widget, const QByteArray& id) {
        auto* content = qobject_cast<WContent*>(widget);
        return content && content->entry.id == id;
    };

    QVERIFY(tabTo([](QWidget* w) { return qobject_cast<WCourse*>(w) != nullptr; }));
    QVERIFY(ringAround(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(win->CourseOpen() && win->Side()->isEnabled());
    // The focus goes on in the contents, on their first row.
    QTRY_VERIFY(row(QApplication::focusWidget(), videoId));
    QVERIFY(ringAround(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QVERIFY(row(QApplication::focusWidget(), audioId));
    QVERIFY(ringAround(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QVERIFY(row(QApplication::focusWidget(), videoId));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(win->Playing(), 30000);
    QCOMPARE(win->CurrentEntry()->id, videoId);

    BButton* side = win->Main()->Foot()->SideButton();
    QTRY_VERIFY(win->Main()->Foot()->isVisible());
    QVERIFY(tabTo([side](QWidget* w) { return w == side; }));
    QVERIFY(ringAround(side));
    const bool panel = win->Side()->isVisible();
    QTest::keyClick(side, Qt::Key_Space);
    QTRY_VERIFY(!win->Playing());
    QCOMPARE(win->Side()->isVisible(), panel);
    QTest::keyClick(side, Qt::Key_Space);
    QTRY_VERIFY(win->Playing());
    QTest::keyClick(side, Qt::Key_Return);
    QTRY_COMPARE(win->Side()->isVisible(), !panel);
    QTest::keyClick(side, Qt::Key_Return);
    QTRY_COMPARE(win->Side()->isVisible(), panel);

    WSlider* seek = win->Main()->Foot()->SeekBar();
    QVERIFY(tabTo([seek](QWidget* w) { return w == seek; }));
    QVERIFY(!seek->accessibleName().isEmpty());
    const int before = win->Position();
    QTest::keyClick(seek, Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(win->Position() >= before + 8, 20000);
    // A click elsewhere puts the ring away.
    QTest::mouseClick(win->Main(), Qt::LeftButton);
    QVERIFY(win->Ring()->isHidden());
}

// Every control a screen reader can reach has a name and a role, on every page and overlay: the library, the
// download list, the settings, the course, a lesson playing, a reading, an exam, and each overlay.
void TestPlayerWindow::subtitlesFollowTheLessonAndTheChoiceIsKept()
{
    // The service has the video lesson's subtitles beside its pictures; the course opening fetches them.
    const auto write = [this](const QString& name, const QByteArray& text) {
        QFile file(root->filePath(QStringLiteral("img/") + name));
        return QDir().mkpath(root->filePath(QStringLiteral("img"))) && file.open(QIODevice::WriteOnly) &&
               file.write(text) == text.size();
    };
    QVERIFY(write(QStringLiteral("v.en.vtt"),
                  "WEBVTT\n\nSTYLE\n::cue { color: yellow }\n\n00:00.000 --> 00:02.000\nFirst words\n\n"
                  "00:02.000 --> 01:00.000\nLater <i>words</i>\n"));
    QVERIFY(
        write(QStringLiteral("v.fa.srt"), "1\r\n00:00:00,000 --> 00:01:00,000\r\nسلام، این زیرنویس است\r\n"));
    QJsonObject video = served.at(0).toObject();
    video.insert(QStringLiteral("subs"), QJsonArray{QJsonObject{{"lang", "en"}, {"name", "v.en.vtt"}},
                                                    QJsonObject{{"lang", "fa"}, {"name", "v.fa.srt"}}});
    served.replace(0, video);
    QVERIFY(serveAndStore());

    QVERIFY(openWindow());
    const QString pictures = QDir(courseFolder).filePath(QStringLiteral("data/"));
    QTRY_VERIFY(QFile::exists(pictures + "v.en.vtt") && QFile::exists(pictures + "v.fa.srt"));
    playUntil(*win, entryOf(*win, videoId), 3);
    MSubtitles* shown = win->Main()->Subtitles();
    BButton* button = win->Main()->Foot()->SubtitlesButton();
    // Never chosen for this course: off, with the button there to turn them on (the bar shown, as a moved
    // pointer shows it: it hides itself after a few idle seconds).
    win->Main()->Activity(true);
    QVERIFY(visible(button));
    QVERIFY(shown->isHidden());

    // C turns them on in the interface's language; the cue follows the playing picture.
    QTest::keyClick(win, Qt::Key_C);
    QTRY_COMPARE(shown->Showing(), QStringList{QStringLiteral("Later words")});
    QVERIFY(shown->isVisible());
    // The control bar never covers a line: the cues stand above it while it shows.
    win->Main()->Activity(true);
    QVERIFY(win->Main()->Foot()->isVisible());
    QVERIFY(shown->geometry().bottom() < win->Main()->Foot()->geometry().top());

    // Persian from the button's menu: the menu names each language in its own words.
    win->Main()->Activity(true);
    QTest::mouseClick(button, Qt::LeftButton);
    QMenu* menu = win->Main()->Foot()->SubtitlesMenu();
    QTRY_VERIFY(menu->isVisible());
    QStringList names;
    QAction* persian = nullptr;
    for (QAction* action : menu->actions()) {
        names << action->text();
        if (action->data().toString() == QLatin1String("fa")) persian = action;
    }
    QCOMPARE(names, QStringList({"Off", "English", QStringLiteral("فارسی")}));
    QVERIFY(persian);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(persian).center());
    QTRY_COMPARE(shown->Showing(), QStringList{QStringLiteral("سلام، این زیرنویس است")});
    QCOMPARE(MetaStore::Subtitles(cid).language, QStringLiteral("fa"));

    // C again: off, the language remembered for the course.
    QTest::keyClick(win, Qt::Key_C);
    QTRY_VERIFY(shown->isHidden());
    QCOMPARE(MetaStore::Subtitles(cid).on, false);

    // Opened again, the course keeps its choice: off, and C brings Persian back.
    delete win;
    win = nullptr;
    QVERIFY(openWindow());
    playUntil(*win, entryOf(*win, videoId), 3);
    QVERIFY(win->Main()->Subtitles()->isHidden());
    QTest::keyClick(win, Qt::Key_C);
    QTRY_COMPARE(win->Main()->Subtitles()->Showing(), QStringList{QStringLiteral("سلام، این زیرنویس است")});

    // English again, and back to the start: the cues change with the pictures as they play.
    win->Main()->Activity(true);
    QTest::mouseClick(win->Main()->Foot()->SubtitlesButton(), Qt::LeftButton);
    menu = win->Main()->Foot()->SubtitlesMenu();
    QTRY_VERIFY(menu->isVisible());
    QAction* english = menu->actions().at(1);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(english).center());
    QTest::keyClick(win, Qt::Key_0);
    QTRY_COMPARE(win->Main()->Subtitles()->Showing(), QStringList{QStringLiteral("First words")});
    QTRY_COMPARE_WITH_TIMEOUT(win->Main()->Subtitles()->Showing(), QStringList{QStringLiteral("Later words")},
                              15000);
    // Ctrl+C is the desktop's, not the subtitle key.
    QTest::keyClick(win, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(MetaStore::Subtitles(cid).on);
}

void TestPlayerWindow::aSubtitleFileDroppedOnTheLessonIsKept()
{
    QVERIFY(openWindow());
    playUntil(*win, entryOf(*win, videoId), 1);
    win->Main()->Activity(true);
    QVERIFY(!visible(win->Main()->Foot()->SubtitlesButton()));
    // A file from the desktop, dropped on the window as a file manager drops it.
    const auto drop = [this](const QString& path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = win->Main()->mapTo(win, win->Main()->rect().center());
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(win, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(win, &dropped);
    };
    QTemporaryDir desktop;
    // A file of these bytes on the desktop; its path.
    const auto saved = [&desktop](const char* name, const QByteArray& bytes) {
        QFile file(desktop.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? file.fileName()
                                                                                    : QString();
    };
    drop(saved("lecture.FA.srt", "1\n00:00:00,000 --> 00:01:00,000\nزیرنویس افزوده\n"));
    // Kept beside the lesson's files under its language, and shown at once.
    const QString kept =
        QDir(courseFolder).filePath(QStringLiteral("data/%1.fa.srt").arg(QLatin1String(videoId.toHex())));
    QTRY_COMPARE(win->Main()->Subtitles()->Showing(), QStringList{QStringLiteral("زیرنویس افزوده")});
    QVERIFY(QFile::exists(kept));
    win->Main()->Activity(true);
    QVERIFY(visible(win->Main()->Foot()->SubtitlesButton()));

    // A file that only looks like subtitles is refused with what to do, and replaces nothing.
    drop(saved("broken.fa.srt", "this is not a subtitle file\n"));
    QTRY_COMPARE(Dialogs::Open().size(), 1);
    QVERIFY(Dialogs::Text(Dialogs::Open().first()).contains(QStringLiteral("Subtitle File Refused.")));
    Dialogs::CloseAll();
    QCOMPARE(win->Main()->Subtitles()->Showing(), QStringList{QStringLiteral("زیرنویس افزوده")});

    // A file in an older code page (Persian in Windows-1256) would read as rows of replacement characters.
    drop(saved("old.fa.srt", "1\n00:00:00,000 --> 00:01:00,000\n\xd3\xe1\xc7\xe3\n"));
    QTRY_COMPARE(Dialogs::Open().size(), 1);
    Dialogs::CloseAll();
    QCOMPARE(win->Main()->Subtitles()->Showing(), QStringList{QStringLiteral("زیرنویس افزوده")});

    // The same language in the other format takes the place of the first.
    drop(saved("lecture.fa.vtt", "WEBVTT\n\n00:00.000 --> 01:00.000\nزیرنویس تازه\n"));
    QTRY_COMPARE(win->Main()->Subtitles()->Showing(), QStringList{QStringLiteral("زیرنویس تازه")});
    QVERIFY(!QFile::exists(kept));

    // The next opening finds it with the lesson, and the course's choice shows it.
    delete win;
    win = nullptr;
    QVERIFY(openWindow());
    playUntil(*win, entryOf(*win, videoId), 1);
    QTRY_COMPARE(win->Main()->Subtitles()->Showing(), QStringList{QStringLiteral("زیرنویس تازه")});
}

void TestPlayerWindow::everyControlHasANameOnEveryPage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("ltr");
    QTest::newRow("English") << "English" << true;
    QTest::newRow("Farsi") << "Farsi" << false;
    QTest::newRow("Arabic") << "Arabic" << false;
    QTest::newRow("Kurdi") << "Kurdi" << false;
}

void TestPlayerWindow::everyControlHasANameOnEveryPage()
{
    QFETCH(QString, language);
    QFETCH(bool, ltr);
    // A name missing from one language's translation is as missing as one the code never set.
    QTranslator translation;
    QVERIFY(translation.load(QStringLiteral(":/qm/") + language));
    QCoreApplication::installTranslator(&translation);
    settings->plang = language;
    settings->ltr = ltr;
    QApplication::setLayoutDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
    auto restore = qScopeGuard([&translation] {
        QCoreApplication::removeTranslator(&translation);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    });
    QAccessible::setActive(true);
    win = new Win;
    win->resize(900, 600);
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win));
    // The interactive widgets the window shows now that a screen reader would find without a name.
    const auto unnamed = [this] {
        QStringList found;
        for (QWidget* widget : win->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(win)) continue;
            const bool interactive = widget->focusPolicy() != Qt::NoFocus ||
                                     qobject_cast<QAbstractButton*>(widget) ||
                                     qobject_cast<QAbstractSlider*>(widget);
            // A scroll bar is told by its role.
            if (!interactive || widget == win || qobject_cast<QScrollBar*>(widget)) continue;
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
            if (!node || node->text(QAccessible::Name).trimmed().isEmpty() ||
                node->role() == QAccessible::NoRole)
                found << QString::fromLatin1(widget->metaObject()->className()) + "/" + widget->objectName() +
                             "/" + widget->toolTip();
        }
        return found;
    };
    const auto check = [&](const char* page) {
        const QStringList found = unnamed();
        if (!found.isEmpty()) qWarning("%s: %s", page, qPrintable(found.join(", ")));
        return found.isEmpty();
    };
    bool all = true;
    all &= check("library");
    win->Side()->Courses()->DownloadsButton()->click();
    all &= check("download list");
    win->Side()->ShowCourses();
    win->Side()->Courses()->SettingsButton()->click();
    all &= check("settings");
    win->Side()->ShowCourses();
    win->Course(lid, cid);
    QTRY_VERIFY(win->CourseOpen() && win->Side()->isEnabled());
    all &= check("course");
    playUntil(*win, entryOf(*win, videoId), 1);
    QTRY_VERIFY(win->Main()->Foot()->isVisible());
    all &= check("lesson playing");

    // The seek bar is read as the lesson's time, and a value set through it seeks.
    QAccessibleInterface* seek = QAccessible::queryAccessibleInterface(win->Main()->Foot()->SeekBar());
    QCOMPARE(seek->role(), QAccessible::Slider);
    QVERIFY2(QRegularExpression(QStringLiteral("^0:\\d\\d/0:20$"))
                 .match(seek->text(QAccessible::Value))
                 .hasMatch(),
             qPrintable(seek->text(QAccessible::Value)));
    QCOMPARE(seek->valueInterface()->maximumValue().toInt(), 20);
    seek->valueInterface()->setCurrentValue(15);
    QTRY_VERIFY_WITH_TIMEOUT(win->Position() >= 14, 20000);
    QVERIFY(seek->text(QAccessible::Value).startsWith(QStringLiteral("0:1")));

    win->Main()->ShowEnd(true);
    all &= check("end of a lesson");
    win->Main()->ShowError(5);
    all &= check("error overlay");
    CourseEntry reading;
    reading.kind = CourseEntry::Text;
    reading.id = QByteArray::fromHex("f00000000000000000000099");
    reading.title = QStringLiteral("A reading");
    reading.html = QStringLiteral("<p>Text with a <a href='https://example.org'>link</a>.</p>");
    win->Main()->ShowText(reading);
    all &= check("reading");
    CourseEntry exam;
    exam.kind = CourseEntry::Exam;
    exam.type = QStringLiteral("exm");
    exam.id = QByteArray::fromHex("e00000000000000000000009");
    exam.title = QStringLiteral("A quiz");
    exam.mark = 50;
    exam.time = 5;
    for (int n = 1; n <= 2; ++n)
        exam.questions.append(
            QJsonObject{{"_id", QStringLiteral("c0000000000000000000000%1").arg(n)},
                        {"desc", QStringLiteral("<p>Question %1?</p>").arg(n)},
                        {"opts", QJsonArray{"<b>right</b>", "wrong", "also wrong", "not this"}}});
    win->Main()->ShowExam(exam);
    all &= check("exam");
    emit win->Main()->Exam()->StartButton()->Clicked();
    QTRY_VERIFY(!win->Main()->Exam()->Questions().isEmpty() &&
                win->Main()->Exam()->Questions().first()->isVisibleTo(win));
    all &= check("exam under way");
    QCOMPARE(win->Main()->Exam()->Questions().first()->Answers()->button(0)->accessibleName(),
             QStringLiteral("right"));
    QVERIFY(all);
}

SOUND_TEST_MAIN(TestPlayerWindow)
#include "tst_playerwindow.moc"
