// One player per data folder: later starts of the program hand their files to the running window and end.
#include "app/Resources.h"
#include "app/Startup.h"
#include "app/Win.h"
#include "library/SCourses.h"
#include "library/WSide.h"
#include "platform/Platform.h"
#include "platform/SingleInstance.h"
#include "store/Settings.h"
#include "support/Dialogs.h"
#include "support/TestData.h"
#include "widgets/WDialog.h"

#include <QApplication>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// The tests start the real program, found through a directory that the build passes in as a macro.
// The macro has to expand to a quoted literal, since it is joined to the next literal at compile
// time.
const QString player = QStringLiteral(VELMORA_BINARY_DIR "/velmora");

// Leaving the function destroys the QFile, which flushes and closes it, so a process started
// afterwards reads the full contents.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Runs on the default database connection. A query that gives no row returns -1, so a failure
// cannot pass for an empty table, which gives 0.
int courseRows()
{
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM courses"));
    return q.next() ? q.value(0).toInt() : -1;
}

// The program started as the desktop starts it, on the test's data folder.
QProcess* start(const QStringList& arguments, const QString& workingFolder, QObject* parent)
{
    // Returns while the process is still starting. Callers wait with QTest::qWaitFor, which keeps
    // this process's event loop turning so that a SingleInstance living here can hear the new
    // process.
    auto* process = new QProcess(parent);
    process->setWorkingDirectory(workingFolder);
    // The child's error output goes straight to the test's own, where it helps to explain a failed
    // run.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(player, arguments);
    return process;
}

// Hidden choosers are skipped, and null means that no chooser is up. It finds a QFileDialog
// belonging to this process only, not one in a started player.
QFileDialog* folderChooser()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

bool listShows(Win& win, const QString& name)
{
    // isVisibleTo asks whether the label would show if the window did, so the answer does not
    // depend on the window being minimised.
    for (QLabel* label : win.Side()->Courses()->findChildren<QLabel*>())
        if (label->isVisibleTo(&win) && label->text().contains(name)) return true;
    return false;
}
} // namespace

// Qt Test runs init before and cleanup after each test, so a test gets its own TestData and
// temporary directory. Tests that need a whole window call openRunningWindow; the others claim the
// folder with a bare SingleInstance in this process, which is enough to record what later starts
// send.
class TestInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void argumentsBecomeAbsoluteFiles_data();
    void argumentsBecomeAbsoluteFiles();
    void oneClaimPerDataFolder();
    void laterStartHandsItsFilesOverAndEnds();
    void runningWindowAddsAFileFromALaterStart();
    void damagedFileIsRefusedInTheRunningWindow();
    void malformedMessagesAreDropped_data();
    void malformedMessagesAreDropped();
    void twoStartsAtOnceOpenOneWindow();

private:
    // The folder's player as a start of the program makes it: the claim, then the window that later starts
    // hand their files to.
    bool openRunningWindow();

    // Both raw pointers are valid from init to cleanup, which deletes them.
    TestData* data = nullptr;
    QTemporaryDir* files = nullptr;
    // These three stay empty unless a test calls openRunningWindow.
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<Win> window;
};

bool TestInstance::openRunningWindow()
{
    // The database comes first because Settings reads its configs table. A failure at this step or
    // at the claim returns false before any window exists, and the caller's QVERIFY ends the test.
    if (!data->openDatabase()) return false;
    settings = std::make_unique<Settings>();
    settings->plang = QStringLiteral("English");
    instance = std::make_unique<SingleInstance>(Platform::DataFolder());
    if (!instance->Claim()) return false;
    window = std::make_unique<Win>();
    // The window is the receiver, so the connection ends with it. Started carries the list of
    // files straight into AddFiles.
    connect(instance.get(), &SingleInstance::Started, window.get(), &Win::AddFiles);
    return true;
}

void TestInstance::initTestCase()
{
    InitResources();
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    qApp->setStyleSheet(Startup::StyleSheet());
}

void TestInstance::init()
{
    data = new TestData;
    files = new QTemporaryDir;
}

void TestInstance::cleanup()
{
    // The window goes first, while the claim, settings and database it was built on still exist. A
    // failed QVERIFY returns from the test early but cleanup still runs, so nothing here may
    // assume that a test got far; resetting an empty pointer does nothing.
    window.reset();
    instance.reset();
    settings.reset();
    Dialogs::CloseAll();
    TestData::closeDatabase();
    delete files;
    delete data;
}

void TestInstance::argumentsBecomeAbsoluteFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("relative") << QStringList{"a.velmora"} << QStringList{"/home/u/a.velmora"};
    // Joined to /home/u this is /home/u/../x/./b.velmora, which reduces to /home/x/b.velmora.
    QTest::newRow("up and down") << QStringList{"../x/./b.velmora"} << QStringList{"/home/x/b.velmora"};
    QTest::newRow("absolute") << QStringList{"/tmp/c.velmora"} << QStringList{"/tmp/c.velmora"};
    QTest::newRow("file address from a launcher")
        << QStringList{"file:///tmp/with%20space.velmora"} << QStringList{"/tmp/with space.velmora"};
    // Read as an address, this name would have the scheme "a". It has to stay a plain relative
    // file name.
    QTest::newRow("a name with a colon") << QStringList{"a:b.velmora"} << QStringList{"/home/u/a:b.velmora"};
    // A leading dash marks an option, so "--help" and "-x" are dropped. "./-y.velmora" begins with
    // a dot and is kept, which is how a file with such a name can still be given.
    QTest::newRow("options and empties are no files")
        << QStringList{"--help", "", "-x", "./-y.velmora"} << QStringList{"/home/u/-y.velmora"};
    QTest::newRow("several, in order")
        << QStringList{"2.velmora", "/1.velmora"} << QStringList{"/home/u/2.velmora", "/1.velmora"};
}

void TestInstance::argumentsBecomeAbsoluteFiles()
{
    QFETCH(QStringList, arguments);
    // The working folder is an argument, so /home/u need not exist. QTEST compares the result with
    // the "expected" column of the current row.
    QTEST(SingleInstance::Files(arguments, QStringLiteral("/home/u")), "expected");
}

void TestInstance::oneClaimPerDataFolder()
{
    const QString folder = Platform::DataFolder();
    auto first = std::make_unique<SingleInstance>(folder);
    QVERIFY(first->Claim());
    SingleInstance second(folder);
    // The claim excludes a second object even within one process. The refused object stays usable
    // and tries again below.
    QVERIFY(!second.Claim());
    // Another folder is another player.
    SingleInstance elsewhere(files->filePath(QStringLiteral("other")));
    QVERIFY(elsewhere.Claim());
    // Once the first has gone, the next start is the folder's player.
    first.reset();
    QVERIFY(second.Claim());
}

void TestInstance::laterStartHandsItsFilesOverAndEnds()
{
    // This object plays the running player, so no window is needed. The spy has to be attached
    // before the process starts, or the signal could be missed.
    SingleInstance running(Platform::DataFolder());
    QVERIFY(running.Claim());
    QSignalSpy started(&running, &SingleInstance::Started);

    // Started from a folder of its own with a relative name, as a terminal user does.
    QProcess* later =
        start({QStringLiteral("course.velmora"), QStringLiteral("sub/other.velmora")}, files->path(), this);
    QVERIFY(QTest::qWaitFor([&] { return later->state() == QProcess::NotRunning; }, 30000));
    QCOMPARE(later->exitStatus(), QProcess::NormalExit);
    QCOMPARE(later->exitCode(), 0);
    // Both files arrive in one signal, as one list in the order given. Their paths are built from
    // the later process's working folder, not from this one's.
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().first().toStringList(),
             (QStringList{files->filePath(QStringLiteral("course.velmora")),
                          files->filePath(QStringLiteral("sub/other.velmora"))}));

    // Started again without files: the running window only comes forward.
    later = start({}, files->path(), this);
    QVERIFY(QTest::qWaitFor([&] { return later->state() == QProcess::NotRunning; }, 30000));
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(started.size(), 2);
    // An empty list is still signalled, which is how the running player learns of a start without
    // files.
    QCOMPARE(started.last().first().toStringList(), QStringList());
    // The later starts never touched the database.
    QVERIFY(!QFile::exists(QDir(Platform::DataFolder()).filePath(QStringLiteral("qz5.db"))));
}

void TestInstance::runningWindowAddsAFileFromALaterStart()
{
    QVERIFY(openRunningWindow());
    Win& win = *window;
    // Minimised first, so that coming forward is a change the test can see.
    win.showMinimized();
    QVERIFY(!listShows(win, QStringLiteral("Second course")));

    writeFile(
        files->filePath(QStringLiteral("two.velmora")),
        R"({"lid":"5e1d0a7c3b9f4e2a8c6d1b70","courses":[{"_id":"c00000000000000000000001","name":"First course"},)"
        R"({"_id":"c00000000000000000000002","name":"Second course"}]})");
    const QString base = files->filePath(QStringLiteral("Store"));
    QVERIFY(QDir().mkpath(base));
    // The window comes forward and asks where to keep the courses, as "Add Course" does. The chooser runs its
    // own loop, so it is answered from inside it.
    bool chosen = false;
    bool forward = false;
    QTimer answer;
    // Polls every 20 ms, because the chooser appears at a moment the test does not control.
    answer.setInterval(20);
    // The wait below delivers Started, AddFiles opens the chooser, and this timer fires inside the
    // chooser's loop. The click on Open ends that loop and lets AddFiles go on. The timer is
    // declared after the flags it writes, so it is destroyed before them.
    connect(&answer, &QTimer::timeout, this, [&] {
        QFileDialog* chooser = folderChooser();
        if (!chooser) return;
        answer.stop();
        // Read before the click, to show that the window was already forward while the question
        // was up.
        forward = !win.isMinimized();
        chooser->setDirectory(base);
        if (auto* buttons = chooser->findChild<QDialogButtonBox*>())
            buttons->button(QDialogButtonBox::Open)->click();
        chosen = true;
    });
    answer.start();
    QProcess* later = start({QStringLiteral("two.velmora")}, files->path(), this);
    QVERIFY(QTest::qWaitFor([&] { return chosen; }, 30000));
    QVERIFY(forward);
    QVERIFY(QTest::qWaitFor([&] { return later->state() == QProcess::NotRunning; }, 30000));
    QCOMPARE(later->exitCode(), 0);

    // The rows are written after the chooser closes, so the count is polled.
    QTRY_COMPARE(courseRows(), 2);
    QTRY_VERIFY(listShows(win, QStringLiteral("Second course")));
    QVERIFY(Dialogs::Open().isEmpty());
    // Ordering by cid puts the id ending in 1 first. Its path is the chosen folder plus the course
    // id.
    QSqlQuery q(QStringLiteral("SELECT path FROM courses ORDER BY cid"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), base + QStringLiteral("/c00000000000000000000001"));
}

void TestInstance::damagedFileIsRefusedInTheRunningWindow()
{
    QVERIFY(openRunningWindow());

    // The text stops in the middle of a key, so it cannot be parsed. The second file,
    // missing.velmora, is never written.
    writeFile(files->filePath(QStringLiteral("damaged.velmora")),
              R"({"lid":"5e1d0a7c3b9f4e2a8c6d1b70","cour)");
    QProcess* later =
        start({QStringLiteral("damaged.velmora"), QStringLiteral("missing.velmora")}, files->path(), this);
    QVERIFY(QTest::qWaitFor([&] { return later->state() == QProcess::NotRunning; }, 30000));
    QCOMPARE(later->exitCode(), 0);
    // Each file's refusal, in the running window; no folder is asked for.
    QTRY_COMPARE(Dialogs::Open().size(), 2);
    QStringList said;
    for (WDialog* dialog : Dialogs::Open())
        said << Dialogs::Text(dialog);
    // Exactly one dialog must name each file; two dialogs about the same file would pass the count
    // above but fail here.
    QVERIFY2(said.filter(QStringLiteral("damaged.velmora")).size() == 1, qPrintable(said.join('\n')));
    QVERIFY2(said.filter(QStringLiteral("missing.velmora")).size() == 1, qPrintable(said.join('\n')));
    QVERIFY(folderChooser() == nullptr);
    QCOMPARE(courseRows(), 0);
}

void TestInstance::malformedMessagesAreDropped_data()
{
    QTest::addColumn<QByteArray>("message");
    QByteArray oversized;
    // The header announces one byte more than the limit but only 64 bytes follow, so the refusal
    // has to come from the announced length, without waiting for the rest.
    QDataStream(&oversized, QIODevice::WriteOnly) << quint32(SingleInstance::maxMessage + 1);
    QTest::newRow("over the limit") << oversized + QByteArray(64, 'x');
    QByteArray garbled;
    // Here the announced length matches the eight bytes that follow, so the message passes the
    // length check and fails only when its content is read.
    QDataStream(&garbled, QIODevice::WriteOnly) << quint32(8);
    QTest::newRow("not a list") << garbled + QByteArray::fromHex("ffffffff00000001");
}

// A local peer that speaks nonsense is cut off; the next start is still heard.
void TestInstance::malformedMessagesAreDropped()
{
    QFETCH(QByteArray, message);
    SingleInstance running(Platform::DataFolder());
    QVERIFY(running.Claim());
    QSignalSpy started(&running, &SingleInstance::Started);
    QLocalSocket peer;
    peer.connectToServer(running.SocketName());
    QVERIFY(peer.waitForConnected(5000));
    peer.write(message);
    // The test never closes the peer itself, so reaching this state means the running player cut
    // the connection.
    QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(started.size(), 0);

    QProcess* later = start({QStringLiteral("/x.velmora")}, files->path(), this);
    QVERIFY(QTest::qWaitFor([&] { return later->state() == QProcess::NotRunning; }, 30000));
    QCOMPARE(later->exitCode(), 0);
    // One signal in total: the malformed message added none, and the proper start is still heard.
    QCOMPARE(started.size(), 1);
}

// Two starts at the same moment on a fresh data folder: one stays and the other hands over and ends.
void TestInstance::twoStartsAtOnceOpenOneWindow()
{
    QProcess* a = start({}, files->path(), this);
    QProcess* b = start({}, files->path(), this);
    // Counts the processes still alive, from 0 to 2. If both ended, the count would skip past 1
    // for good and the wait would fail.
    const auto running = [&] {
        return int(a->state() != QProcess::NotRunning) + int(b->state() != QProcess::NotRunning);
    };
    QVERIFY(QTest::qWaitFor([&] { return running() == 1; }, 30000));
    // Either process may win the race, so the roles are taken from the outcome and not from the
    // starting order.
    QProcess* ended = a->state() == QProcess::NotRunning ? a : b;
    QProcess* stays = ended == a ? b : a;
    QCOMPARE(ended->exitCode(), 0);
    // The one that stays is the folder's player for as long as it runs.
    QTest::qWait(500);
    QCOMPARE(stays->state(), QProcess::Running);
    SingleInstance third(Platform::DataFolder());
    QVERIFY(!third.Claim());
    // A kill gives the program no chance to tidy up, so the claim must vanish with the process
    // itself. The wait is needed because kill returns before the process has ended.
    stays->kill();
    QVERIFY(stays->waitForFinished(10000));
    // Its lock goes with it.
    QVERIFY(third.Claim());
}

QTEST_MAIN(TestInstance)
#include "tst_instance.moc"
