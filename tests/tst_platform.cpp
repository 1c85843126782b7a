/*
 * Exercises the player's desktop integration over a real session bus: keeping the machine awake,
 * the MPRIS object, window stacking and the data folder. Two bus connections share one process:
 * the default connection and one named "fake", which sends the client calls as if from another
 * program. A single event loop serves both, so calls between them are sent asynchronously and
 * awaited by running that loop. The platform object is a singleton whose state carries from test
 * to test, so the order of the test slots matters. The same program also plays a second player
 * when an environment variable is set.
 */
#include "platform/Platform.h"
#include "platform/WindowOnTop.h"
#include "support/FakeInhibit.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdio>

namespace {
// The bus name the first copy must own. Another copy gets this name with ".instance" and its
// process id appended, which secondInstanceGetsOwnName checks.
const char* const kMpris = "org.mpris.MediaPlayer2.velmora";
const char* const kMprisPath = "/org/mpris/MediaPlayer2";
const char* const kRootInterface = "org.mpris.MediaPlayer2";
const char* const kPlayerInterface = "org.mpris.MediaPlayer2.Player";
const char* const kProperties = "org.freedesktop.DBus.Properties";
const char* const kScreenSaver = "org.freedesktop.ScreenSaver";
const char* const kScreenSaverPath = "/org/freedesktop/ScreenSaver";
// Set in the environment of the copy of this program that plays a second running player.
const char* const kSecondInstance = "VELMORA_TST_PLATFORM_SECOND";
const char* const kNoBus = "no session bus; run the test under dbus-run-session";

// Filled while recordMessage is installed as the message handler. It is global because Qt takes a
// plain function pointer there, with no room for context; each test that uses it clears it first.
QStringList g_messages;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages << text;
}

Platform& platform()
{
    return Platform::instance();
}

// Objects of this process answer only while its event loop runs, so never block on a call that may reach
// them.
QDBusMessage await(const QDBusPendingCall& call)
{
    // Runs the event loop for up to 10 seconds. On a timeout the caller gets a default message of
    // invalid type, so a comparison with ReplyMessage fails instead of the test hanging.
    const bool finished = QTest::qWaitFor([&] { return call.isFinished(); }, 10000);
    return finished ? call.reply() : QDBusMessage();
}

// Builds the call without sending it; the caller picks the connection, which decides who appears
// to be asking.
QDBusMessage propertyGet(const char* interface, const char* name)
{
    return QDBusMessage::createMethodCall(kMpris, kMprisPath, kProperties, "Get")
           << QString(interface) << QString(name);
}
} // namespace

// Has to be a QObject with a real slot, because QDBusConnection::connect takes the receiver and a
// slot signature. The slot's three parameters mirror those of the PropertiesChanged signal.
class ChangeRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QVariantMap> changes;

public slots:
    void Changed(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        // The signal is shared by all interfaces on the object path, so changes of other
        // interfaces are dropped here and the size of the list counts player changes alone.
        if (interface == kPlayerInterface) changes << changed;
    }
};

// Qt Test runs the slots in the order they are declared, and some rely on it:
// keepAwakeWithoutServices must come before keepAwake, which registers the fakes, and
// playbackStatus expects that no earlier slot has set a status on the bus.
class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void silentWithoutBus();
    void keepAwakeWithoutServices();
    void keepAwake_data();
    void keepAwake();
    void mediaKey_data();
    void mediaKey();
    void raiseFromDesktop();
    void playbackStatus();
    void mprisPropertiesReadable();
    void secondInstanceGetsOwnName();
    void onTop_data();
    void onTop();
    void dataFolderFollowsXdg();

private:
    static bool hasBus() { return QDBusConnection::sessionBus().isConnected(); }
    // Looks up the connection that initTestCase opened under this name; it opens nothing itself,
    // so without that step the result is not connected.
    static QDBusConnection fake() { return QDBusConnection("fake"); }
    void startFakes();
    void settle();

    // The two references below bind to members of this object, so it must stay declared ahead of
    // them.
    FakeInhibitors m_fakes;
    FakeScreenSaver& m_screen = m_fakes.screen;
    FakePowerManagement& m_power = m_fakes.power;
};

void TestPlatform::initTestCase()
{
    // Returns without a failure, since a failed initTestCase would stop the tests that need no bus
    // from running too.
    if (!hasBus()) return;
    // Services and clients of the test sit on a connection of their own, as they would in another process.
    QVERIFY(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake").isConnected());
    // Puts the MPRIS object on the bus for the whole run; the tests that call kMpris later depend
    // on it.
    QVERIFY(platform().RegisterMediaKey());
}

void TestPlatform::silentWithoutBus()
{
    if (hasBus()) QSKIP("a session bus is present; run without DBUS_SESSION_BUS_ADDRESS to cover this");
    g_messages.clear();
    qInstallMessageHandler(recordMessage);
    for (Platform::Awake mode : {Platform::Awake::Display, Platform::Awake::System, Platform::Awake::None})
        platform().KeepAwake(mode);
    // The result is kept and checked only after the default handler is back. A failing QVERIFY
    // returns at once and would otherwise leave the recorder installed for the following tests.
    const bool registered = platform().RegisterMediaKey();
    platform().SetPlaybackStatus(true);
    // Handles queued events while the recorder is still in place, so a warning printed late is
    // caught as well.
    QCoreApplication::processEvents();
    qInstallMessageHandler(nullptr);
    QVERIFY(!registered);
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join('\n')));
}

void TestPlatform::keepAwakeWithoutServices()
{
    if (!hasBus()) QSKIP(kNoBus);
    // Guards the slot order: with the fakes registered, the inhibit calls below would find a
    // service and the test would cover nothing.
    QVERIFY(!m_fakes.registered);
    g_messages.clear();
    qInstallMessageHandler(recordMessage);
    platform().KeepAwake(Platform::Awake::Display);
    platform().KeepAwake(Platform::Awake::System);
    platform().KeepAwake(Platform::Awake::None);
    // The bus answers a call to a missing service at once and in order, so once this call returns the
    // errors for the inhibits are queued behind it.
    QDBusConnection::sessionBus().interface()->isServiceRegistered(kScreenSaver);
    // The queued errors are handled here, before the recorder is removed, so any warning they
    // cause ends up in g_messages.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    qInstallMessageHandler(nullptr);
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join('\n')));
}

// Called for every row of keepAwake, so Register runs many times on the same object. A failed
// QVERIFY marks the test as failed but returns only from this helper; the caller goes on.
void TestPlatform::startFakes()
{
    QVERIFY(m_fakes.Register());
}

// Lets every call the platform layer has made reach the fakes, and every answer reach the platform layer.
// Messages between two connections keep their order, so a round trip behind them marks them done.
void TestPlatform::settle()
{
    // The three round trips must keep this order: inhibit calls out to the fakes, answers back,
    // then releases out again. In the unsettled "DN" row the stop comes before the cookie is
    // known, so the release can only follow the answer; without the third trip the fake might
    // still show 1/1 instead of 1/0.
    const QDBusMessage ping =
        QDBusMessage::createMethodCall(kScreenSaver, kScreenSaverPath, kScreenSaver, "Ping");
    QCOMPARE(await(QDBusConnection::sessionBus().asyncCall(ping)).type(), QDBusMessage::ReplyMessage);
    // The fakes' answers travel on their connection ahead of this call to the platform layer's objects.
    QCOMPARE(await(fake().asyncCall(propertyGet(kPlayerInterface, "PlaybackStatus"))).type(),
             QDBusMessage::ReplyMessage);
    // A cookie that came too late is given back now; let that arrive too.
    QCOMPARE(await(QDBusConnection::sessionBus().asyncCall(ping)).type(), QDBusMessage::ReplyMessage);
}

void TestPlatform::keepAwake_data()
{
    // modes: D display, S system, N none, applied in order from none; settle: wait for every answer between
    // two modes, otherwise the next mode comes while the inhibits are still on their way.
    // screen, power: "inhibit calls/cookies held" at the end.
    QTest::addColumn<QString>("modes");
    QTest::addColumn<bool>("settle");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("power");

    QTest::newRow("video keeps screen and system awake") << "D" << true << "1/1"
                                                         << "1/1";
    // Audio must leave the screen service untouched, hence no call at all on that side rather than
    // a call that is released again.
    QTest::newRow("audio keeps only the system awake") << "S" << true << "0/0"
                                                       << "1/1";
    QTest::newRow("stopping a video releases both") << "DN" << true << "1/0"
                                                    << "1/0";
    QTest::newRow("stopping a video before the answers") << "DN" << false << "1/0"
                                                         << "1/0";
    QTest::newRow("stopping audio releases the system") << "SN" << true << "0/0"
                                                        << "1/0";
    QTest::newRow("video to audio releases only the screen") << "DS" << true << "1/0"
                                                             << "1/1";
    // The screen's cookie arrives when the mode is already audio, so it is given back on arrival:
    // one call, none held. The system inhibit serves both modes and stays.
    QTest::newRow("video to audio before the answers") << "DS" << false << "1/0"
                                                       << "1/1";
    QTest::newRow("audio to video adds the screen") << "SD" << true << "1/1"
                                                    << "1/1";
    QTest::newRow("same mode twice inhibits once") << "DD" << true << "1/1"
                                                   << "1/1";
    QTest::newRow("same mode twice before the answer") << "DD" << false << "1/1"
                                                       << "1/1";
    QTest::newRow("video, stop, video") << "DND" << true << "2/1"
                                        << "2/1";
    // The second video request comes while the first inhibit is still under way and makes use of
    // it, so one call is enough. In the settled row above, the first cookie was already given back
    // and a second call is needed, giving 2/1.
    QTest::newRow("video, stop, video before the answers") << "DND" << false << "1/1"
                                                           << "1/1";
    // The system inhibit is taken at the first S and kept through D and S until N, so one call
    // covers all four steps. The screen's is taken at D and released at the second S.
    QTest::newRow("audio, video, audio, none") << "SDSN" << true << "1/0"
                                               << "1/0";
}

void TestPlatform::keepAwake()
{
    if (!hasBus()) QSKIP(kNoBus);
    QFETCH(QString, modes);
    QFETCH(bool, settle);
    QFETCH(QString, screen);
    QFETCH(QString, power);

    startFakes();
    // The platform object still has the mode of the previous row. Going to None and settling first
    // lets leftover releases arrive before the counts are reset, so they don't fall into this
    // row's figures.
    platform().KeepAwake(Platform::Awake::None);
    // The fetched bool named settle hides the method, so the method has to be called through this.
    this->settle();
    m_screen.Reset();
    m_power.Reset();

    for (QChar mode : modes) {
        platform().KeepAwake(mode == 'D'   ? Platform::Awake::Display
                             : mode == 'S' ? Platform::Awake::System
                                           : Platform::Awake::None);
        if (settle) this->settle();
    }
    // Also needed for the unsettled rows: they skip the waits between modes, but the final state
    // can be compared only when all answers are in.
    this->settle();
    QCOMPARE(m_screen.State(), screen);
    QCOMPARE(m_power.State(), power);
    QCOMPARE(m_screen.strangers, QList<uint>());
    QCOMPARE(m_power.strangers, QList<uint>());
    if (m_power.inhibits) QCOMPARE(m_power.application, QString("Velmora"));
}

// In the expected lists, -1 stands for toggle, 1 for play and 0 for pause. An empty list means
// that the call is answered but no signal is emitted.
void TestPlatform::mediaKey_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("emitted"); // MediaKey modes

    QTest::newRow("play/pause toggles") << "PlayPause" << QVariantList{-1};
    QTest::newRow("play") << "Play" << QVariantList{1};
    QTest::newRow("pause") << "Pause" << QVariantList{0};
    QTest::newRow("stop pauses") << "Stop" << QVariantList{0};
    QTest::newRow("next does nothing") << "Next" << QVariantList{};
    QTest::newRow("previous does nothing") << "Previous" << QVariantList{};
}

void TestPlatform::mediaKey()
{
    if (!hasBus()) QSKIP(kNoBus);
    QFETCH(QString, method);
    QFETCH(QVariantList, emitted);

    QSignalSpy spy(&platform(), &Platform::MediaKey);
    const QDBusMessage call = QDBusMessage::createMethodCall(kMpris, kMprisPath, kPlayerInterface, method);
    const QDBusMessage reply = await(fake().asyncCall(call));
    // Next and Previous must get an ordinary reply too, not an error, although they do nothing.
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QVariantList modes;
    for (const QList<QVariant>& signal : spy)
        modes << signal.at(0);
    QCOMPARE(modes, emitted);
}

void TestPlatform::raiseFromDesktop()
{
    if (!hasBus()) QSKIP(kNoBus);
    QSignalSpy spy(&platform(), &Platform::Raise);
    const QDBusMessage call = QDBusMessage::createMethodCall(kMpris, kMprisPath, kRootInterface, "Raise");
    QCOMPARE(await(fake().asyncCall(call)).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(spy.count(), 1);
}

void TestPlatform::playbackStatus()
{
    if (!hasBus()) QSKIP(kNoBus);
    // Get wraps its value in a D-Bus variant, which is unwrapped here. On failure the error text
    // is returned in place of the status, so the failing comparison prints the reason.
    auto status = [] {
        const QDBusMessage reply = await(fake().asyncCall(propertyGet(kPlayerInterface, "PlaybackStatus")));
        return reply.type() == QDBusMessage::ReplyMessage
                   ? reply.arguments().value(0).value<QDBusVariant>().variant().toString()
                   : reply.errorMessage();
    };
    QCOMPARE(status(), QString("Stopped")); // nothing has played yet

    ChangeRecorder recorder;
    QVERIFY(fake().connect(kMpris, kMprisPath, kProperties, "PropertiesChanged", &recorder,
                           SLOT(Changed(QString, QVariantMap, QStringList))));

    platform().SetPlaybackStatus(true);
    QCOMPARE(status(), QString("Playing"));
    // The change signal is delivered by the event loop independently of the answer to Get, so this
    // retries until it is in. The next check compares the whole map: only the changed property may
    // be in it.
    QTRY_COMPARE(recorder.changes.size(), 1);
    QCOMPARE(recorder.changes.at(0), (QVariantMap{{"PlaybackStatus", "Playing"}}));

    platform().SetPlaybackStatus(false);
    // Once something has played, not playing reads as Paused and no longer as Stopped.
    QCOMPARE(status(), QString("Paused"));
    QTRY_COMPARE(recorder.changes.size(), 2);
    QCOMPARE(recorder.changes.at(1), (QVariantMap{{"PlaybackStatus", "Paused"}}));

    fake().disconnect(kMpris, kMprisPath, kProperties, "PropertiesChanged", &recorder,
                      SLOT(Changed(QString, QVariantMap, QStringList)));
}

// Desktop clients read all properties at once; one that cannot be sent would fail the whole answer.
void TestPlatform::mprisPropertiesReadable()
{
    if (!hasBus()) QSKIP(kNoBus);
    // A nested map arrives as a QDBusArgument, so it needs qdbus_cast. An error becomes a map
    // holding just the error text, which makes the property checks below fail.
    auto all = [](const char* interface) {
        const QDBusMessage reply = await(fake().asyncCall(
            QDBusMessage::createMethodCall(kMpris, kMprisPath, kProperties, "GetAll") << QString(interface)));
        return reply.type() == QDBusMessage::ReplyMessage
                   ? qdbus_cast<QVariantMap>(reply.arguments().value(0))
                   : QVariantMap{{"error", reply.errorMessage()}};
    };
    const QVariantMap root = all(kRootInterface);
    QCOMPARE(root.value("Identity"), QVariant("Velmora"));
    QCOMPARE(root.value("DesktopEntry"), QVariant("velmora"));
    QCOMPARE(root.value("CanRaise"), QVariant(true));
    QCOMPARE(root.value("CanQuit"), QVariant(false));
    QCOMPARE(root.value("HasTrackList"), QVariant(false));
    QVERIFY(root.contains("SupportedUriSchemes"));
    QVERIFY(root.contains("SupportedMimeTypes"));

    const QVariantMap player = all(kPlayerInterface);
    for (const char* name : {"CanControl", "CanPlay", "CanPause"})
        QVERIFY2(player.value(name) == QVariant(true), name);
    for (const char* name : {"CanGoNext", "CanGoPrevious", "CanSeek"})
        QVERIFY2(player.value(name) == QVariant(false), name);
    // The values of these are not fixed by the test; they only have to be present in the answer.
    for (const char* name : {"PlaybackStatus", "Metadata", "Position", "Rate", "Volume"})
        QVERIFY2(player.contains(name), name);
}

void TestPlatform::secondInstanceGetsOwnName()
{
    if (!hasBus()) QSKIP(kNoBus);
    QProcess second;
    // Starts from this process's environment so that the copy finds the same session bus. The
    // added variable makes main take the second player's path, and the offscreen platform spares
    // it a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kSecondInstance, "1");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(environment);
    second.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(second.waitForStarted());
    QByteArray output;
    // Output is collected because "ready" may come in pieces. The wait also ends when the process
    // does, so a copy that could not register is noticed by the next check without sitting out the
    // 20 seconds.
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += second.readAllStandardOutput();
            return output.contains("ready") || second.state() == QProcess::NotRunning;
        },
        20000));
    QCOMPARE(second.state(), QProcess::Running);

    const QString name = QString("%1.instance%2").arg(kMpris).arg(second.processId());
    // This blocking query is allowed because the bus itself answers it, not an object of this
    // process. For process id 4711 the name would end in ".instance4711".
    QVERIFY2(QDBusConnection::sessionBus().interface()->isServiceRegistered(name), qPrintable(name));
    const QDBusMessage reply =
        await(fake().asyncCall(QDBusMessage::createMethodCall(name, kMprisPath, kProperties, "Get")
                               << QString(kRootInterface) << QString("Identity")));
    QCOMPARE(reply.arguments().value(0).value<QDBusVariant>().variant().toString(), QString("Velmora"));
    // The first copy keeps the plain name.
    QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(kMpris));

    // The copy runs its event loop until it is ended from outside, so it is killed and then waited
    // for before the QProcess goes out of scope.
    second.kill();
    QVERIFY(second.waitForFinished());
}

void TestPlatform::onTop_data()
{
    QTest::addColumn<Qt::WindowState>("state");
    QTest::addColumn<bool>("shown");

    QTest::newRow("normal window") << Qt::WindowNoState << true;
    QTest::newRow("maximised window") << Qt::WindowMaximized << true;
    QTest::newRow("full-screen window") << Qt::WindowFullScreen << true;
    QTest::newRow("hidden window stays hidden") << Qt::WindowNoState << false;
}

void TestPlatform::onTop()
{
    QFETCH(Qt::WindowState, state);
    QFETCH(bool, shown);

    QWidget window;
    const QRect normal(120, 90, 400, 300);
    window.setGeometry(normal);
    if (shown) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowState(state);
    }
    // Taken after the state is set, so the maximised and full-screen rows compare against the
    // enlarged geometry and the hidden row against the plain one.
    const QRect geometry = window.geometry();

    // Qt hides a widget when its window flags change, so after switching on and again after
    // switching off the window must be found as it was: same visibility, state and place.
    for (bool on : {true, false}) {
        WindowOnTop::Set(&window, on);
        QCOMPARE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), on);
        QCOMPARE(window.isVisible(), shown);
        QCOMPARE(window.windowState(), Qt::WindowStates(state));
        if (shown) QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), geometry);
    }
    // Leaving a maximised or full-screen state still returns to the old place.
    window.setWindowState(Qt::WindowNoState);
    QCOMPARE(window.geometry(), normal);
}

void TestPlatform::dataFolderFollowsXdg()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString folder = Platform::DataFolder();
    // Restored before the comparison, which returns early on failure and would leave later code
    // with the temporary folder. An empty saved value counts as unset.
    if (saved.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
    QCOMPARE(folder, home.path() + "/Velmora");
}

// A second copy of the player: registers the media key and waits to be ended.
static int runSecondInstance()
{
    // Returning 1 ends the process, which the waiting parent sees as a copy that is no longer
    // running.
    if (!Platform::instance().RegisterMediaKey()) return 1;
    std::puts("ready");
    // Standard output is a pipe here and therefore buffered; without the flush the parent would
    // not see "ready" while the event loop runs.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Velmora");
    // Decided before any test object exists, so the copy runs no tests and cannot start further
    // copies. The application object has to be there already, because the copy enters its event
    // loop.
    if (qEnvironmentVariableIsSet(kSecondInstance)) return runSecondInstance();
    TestPlatform test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform.moc"
