/*
 * Opens the real player window against a fresh test database for each test and drives it with
 * made-up key, mouse, wheel, focus and close events, then reads the result back from the widgets,
 * the engine, the settings or the database. Pure input rules are checked without a window, by
 * tables that feed one function per row. The helpers come first and are shared by the tests:
 * direct access to the configs table, synchronous event senders, real SQLite errors and a watcher
 * for the window's first moments. The order of setup matters: the database must be open before the
 * settings are built, and the settings before the window.
 */
#include "BuildProfile.h"
#include "app/PlaybackControl.h"
#include "app/Resources.h"
#include "app/Startup.h"
#include "app/Win.h"
#include "app/WinInput.h"
#include "downloads/DownloadQueue.h"
#include "downloads/SDownloads.h"
#include "engine/Decoder.h"
#include "library/CourseContents.h"
#include "library/CoursePlace.h"
#include "library/SCourses.h"
#include "library/SWelcome.h"
#include "library/WCourse.h"
#include "library/WSide.h"
#include "player/MError.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WLogo.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"
#include "settings/SSettings.h"
#include "store/Settings.h"
#include "store/StoreErrors.h"
#include "support/Dialogs.h"
#include "support/EventLoop.h"
#include "support/SoundTestMain.h"
#include "support/StandIn.h"
#include "support/TestData.h"
#include "support/TestMedia.h"
#include "text/MText.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUrlQuery>

namespace {
// Reads a setting straight from the database, past the Settings object, so a test sees what was
// really written. A key with no row gives an empty array, which lets closingStoresRateAndVolume
// prove that nothing was stored before the close.
QByteArray stored(const QString& key)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT val FROM configs WHERE key = ?"));
    q.addBindValue(key);
    q.exec();
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

// Plants a setting as if an earlier session had left it. It changes only the database: a Settings
// object that is already built keeps its values, so a test has to build a new one afterwards.
void storeSetting(const QString& key, const QByteArray& value)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
    q.addBindValue(key);
    q.addBindValue(value);
    // A failed check in a helper returns from the helper only; the test is marked as failed but
    // goes on running.
    QVERIFY(q.exec());
}

// Sends the press straight to the window and handles it before returning, so the caller can check
// the effect on the next line. It needs neither focus nor a visible window, and it carries no scan
// code and no text.
void key(QWidget* window, int code)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
}

// The position inside the widget stays at (10, 10) for each event; only the global position
// varies. A drag test therefore passes only if the window follows the global position.
void mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint global = QPoint(10, 10))
{
    // The fourth argument is the button that changed, the fifth the buttons still held afterwards.
    // At a release the button is already up, so none is held.
    QMouseEvent event(type, QPointF(10, 10), QPointF(global), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Three idle ticks hide the title bar; the next activity shows it again.
void idle(WMain* main)
{
    for (int i = 0; i < 3; ++i)
        main->Activity(false);
    // Checked here because a later "the bar is visible again" would prove nothing if the bar had
    // not been hidden first.
    QVERIFY(main->Head()->isHidden());
}

// Failures of the real SQLite driver, one of each error type a statement, a connection and a transaction
// can give.
enum class Failure
{
    Connection,
    Statement,
    Transaction
};

// Provokes the failure instead of building a QSqlError by hand, so the type and both texts are the
// driver's own. The statement and transaction cases use the default connection, so the test's
// database must be open; the connection case opens one of its own.
QSqlError failureOf(Failure failure, const QString& root)
{
    switch (failure) {
    case Failure::Connection: {
        const QString name = QStringLiteral("unreachable");
        QSqlError error;
        {
            // The handle lives in its own block because removeDatabase needs every copy of the
            // connection gone; with one alive Qt warns that the connection is still in use. The
            // error is copied out before the block ends.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            // SQLite creates a missing file but not a missing folder, so it is the folder that
            // makes the open fail.
            db.setDatabaseName(root + QStringLiteral("/no such folder/qz5.db"));
            db.open();
            error = db.lastError();
        }
        QSqlDatabase::removeDatabase(name);
        return error;
    }
    case Failure::Statement: {
        QSqlQuery broken;
        broken.exec(QStringLiteral("SELECT * FROM nowhere"));
        return broken.lastError();
    }
    case Failure::Transaction: {
        QSqlDatabase db = QSqlDatabase::database();
        // No transaction was begun, so SQLite refuses the commit, and the connection reports it as
        // a transaction error.
        db.commit();
        return db.lastError();
    }
    }
    return QSqlError();
}

// The database-error dialog's whole text: the kit's message label around the window's message, whose
// error text is the database's message, a space when both are there, and the driver's.
QString databaseErrorText(int type, const QSqlError& error)
{
    // The space goes in only between two texts that are both there; with either one empty nothing
    // is added, so no stray space can upset the exact comparison.
    const QString both =
        !error.databaseText().isEmpty() && !error.driverText().isEmpty() ? QStringLiteral(" ") : QString();
    // The number is QSqlError's own error type: 1 for a connection, 2 for a statement, 3 for a
    // transaction. A missing table thus reads "DB 2 Error." followed by the two texts.
    return QStringLiteral("<div><div>DB %1 Error.</div></div>").arg(type) + error.databaseText() + both +
           error.driverText() + QStringLiteral("</div></div>");
}

// What the window must cope with as soon as it is on screen: the window system activates it, and the user
// may press keys, click the extra buttons or close it at once.
QList<QEvent*> eventsAtOnce()
{
    // The events are made on the heap because postEvent takes them over and the event queue
    // deletes them after delivery; an event on the stack would be gone by then.
    const auto press = [](int code) { return new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier); };
    const auto release = [](Qt::MouseButton button) {
        return new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), button, Qt::NoButton,
                               Qt::NoModifier);
    };
    // Posted events of equal priority arrive in the order they were posted. The close stands last
    // because it ends the event loop, and anything behind it might not be delivered.
    // eventsAtOnceFindTheEngine expects exactly these seven.
    return {new QEvent(QEvent::WindowActivate),
            press(Qt::Key_Space),
            press(Qt::Key_Left),
            press(Qt::Key_Right),
            release(Qt::BackButton),
            release(Qt::ForwardButton),
            new QCloseEvent};
}

// The window's events whose handling may call the engine.
bool reachesTheEngine(QEvent::Type type)
{
    return type == QEvent::WindowActivate || type == QEvent::WindowDeactivate || type == QEvent::KeyPress ||
           type == QEvent::MouseButtonRelease || type == QEvent::Close;
}

// Watches the window from the moment it is shown, when the window system and the user can reach it, and
// posts the events that may come at once right then, so they would be delivered even by an event loop that
// ran inside the constructor. An event that finds no engine is counted, and kept from the window when its
// handling may call the engine, so the fault fails the test instead of crashing it.
class StartWatch : public QObject
{
public:
    // A filter on the application sees an event before its receiver does, and it can be in place
    // before the window exists. That is the only way to catch what happens inside the window's
    // constructor.
    StartWatch() { qApp->installEventFilter(this); }
    ~StartWatch() override { qApp->removeEventFilter(this); }

    bool shown = false;
    // Counts an event of any type that reaches the shown window while it has no engine, even one
    // that would do no harm, such as a paint.
    int withoutEngine = 0;
    // The number of events posted at the first show, kept so that the test can compare it with the
    // number delivered.
    int posted = 0;
    int delivered = 0;

protected:
    // Works in two stages. Until the window's first show event it only waits; that event posts the
    // burst, and from then on each event for the window is checked for an engine and ticked off if
    // it belongs to the burst.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Win* win = Win::Instance();
        // Before the window registers itself there is nothing to compare with, and events for its
        // child widgets are of no interest here. Both pass through untouched.
        if (!win || watched != win) return false;
        // Only the first show starts the burst. A window can be shown again, for instance after
        // its flags change, and a second burst would spoil the counts.
        if (!shown && event->type() == QEvent::Show) {
            shown = true;
            for (QEvent* atOnce : eventsAtOnce()) {
                // Remembered by address, since a posted event carries no other mark by which to
                // tell it from the window system's own events of the same type.
                pending.insert(atOnce);
                QCoreApplication::postEvent(win, atOnce);
            }
            posted = pending.size();
        }
        // Events from before the first show are neither counted nor held back, because the window
        // is not yet in reach of the user.
        if (!shown) return false;
        // Asked afresh for each event, since the engine may come into being between two of them.
        const bool engine = win->Engine() != nullptr;
        if (!engine) ++withoutEngine;
        // A posted event lives until it has been delivered, so its address names it until then.
        if (pending.remove(event)) ++delivered;
        // Returning true keeps the event from the window. With no engine a key press stops here,
        // while a paint is counted but still goes through; with an engine everything goes through.
        return !engine && reachesTheEngine(event->type());
    }

private:
    // Addresses only: the event queue owns the events. An address must leave the set on delivery,
    // because a later event may be given the same memory.
    QSet<QEvent*> pending;
};
} // namespace

// QFETCH and addColumn carry values through Qt's metatype system, so each enum used as a column
// has to be declared to it. The macro works only outside a namespace, hence its place below the
// helpers.
Q_DECLARE_METATYPE(WinInput::Action)
Q_DECLARE_METATYPE(WinInput::Focus)
Q_DECLARE_METATYPE(WinInput::Route)
Q_DECLARE_METATYPE(QEvent::Type)
Q_DECLARE_METATYPE(Failure)

class TestWin : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before the first test, and init and cleanup around each row
    // of each test, so no row sees what another left in the database.
    void initTestCase();
    void init();
    void cleanup();

    void narrowLayout();
    // A slot whose name ends in _data fills the table for the test of the same name without the
    // ending, which then runs once per row.
    void keyTable_data();
    void keyTable();
    void readingPageScrollsByKeysBelowTheTitleBar();
    void jumpTargets_data();
    void jumpTargets();
    void digitsJumpToTenths_data();
    void digitsJumpToTenths();
    void keysFindTheirTaker_data();
    void keysFindTheirTaker();
    void seekTargetsAreNotClamped_data();
    void seekTargetsAreNotClamped();
    void keysStepControlsAndWindowStates();
    void layoutKeys_data();
    void layoutKeys();
    void keysOfAPersianLayoutActByTheirPlace();
    void seekBarKeysAreTheWindowsInEitherDirection_data();
    void seekBarKeysAreTheWindowsInEitherDirection();
    void mouseOverThePicture();
    void wheelStepsTheVolume_data();
    void wheelStepsTheVolume();
    void sidePanelToggle();
    void onTopButton();
    void storedVolumeAndRateReachTheEngine();
    void rateWarningUntilUnderstood();
    void focusPlaysAndPausesOnlyWithPauseOnFocus_data();
    void focusPlaysAndPausesOnlyWithPauseOnFocus();
    void closingStoresRateAndVolume();
    void databaseErrorDialog_data();
    void databaseErrorDialog();
    void storeFailureShowsOneDatabaseErrorDialog();
    void eventsAtOnceFindTheEngine();
    void versionCheck_data();
    void versionCheck();
    void mediaKeyReachesPlayPause();
    void libraryButtonsShowTheDownloadListAndTheSettings();

private:
    // Starts a real playback run of a long lesson in the window's engine and waits until it plays. The
    // window has opened no entry, so it ignores the run's signals; play and pause still reach the run.
    void startRun(Win& win);

    // Owned by the test object, made in init and deleted in cleanup. It holds the temporary folder
    // and the open database of the current row.
    TestData* data = nullptr;
    // The same settings the window works with: tests change a field here to steer the window, and
    // read it back to see what the window did.
    Settings* settings = nullptr;
    // Lives as long as the test object, so the clip is made only once and shared by the tests that
    // play it.
    QTemporaryDir media;
    // Pictures only, so the run needs no sound device, and long enough not to end during a test.
    QString lesson;
};

void TestWin::initTestCase()
{
    InitResources();
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    qApp->setStyleSheet(Startup::StyleSheet());
    // versionCheck reads the method, host and query of the window's request at a proxy. That works
    // only with plain HTTP; over an encrypted connection a proxy sees no more than the host to
    // connect to.
    QVERIFY2(QString::fromLatin1(Profile::ServiceUrl).startsWith(QLatin1String("http://")),
             "the window tests need the loopback build profile (tools/build.sh)");
    StandIn::clearProxy();

    QVERIFY(media.isValid());
    TestMedia::Clip clip;
    // Thirty seconds at five small pictures a second are 150 pictures: quick to make, yet far
    // longer than a focus test needs the run to last.
    clip.seconds = 30;
    clip.videoSize = QStringLiteral("160x120");
    clip.frameRate = 5;
    clip.keyInterval = 5;
    // A rate of zero is how the clip is asked for without a sound track.
    clip.sampleRate = 0;
    lesson = media.filePath(QStringLiteral("lesson.mp4"));
    QVERIFY(TestMedia::Make(lesson, clip));
}

// The order is fixed: Settings reads the stored values when it is built, so the database has to be
// open first.
void TestWin::init()
{
    data = new TestData;
    QVERIFY(data->openDatabase());
    settings = new Settings;
    // The tests compare English texts such as "Rate Computation." and "Download Course", so the
    // language is set here rather than left to the system's.
    settings->plang = QStringLiteral("English");
}

// Runs after a failed test too, so it must cope with whatever state the test stopped in. It takes
// things down in the reverse order of init: the settings go before the database they came from.
void TestWin::cleanup()
{
    // A dialog left open would be counted by the next test's Dialogs::Open().
    Dialogs::CloseAll();
    delete settings;
    settings = nullptr;
    delete data;
    data = nullptr;
    StandIn::clearProxy();
}

void TestWin::narrowLayout()
{
    Win win;
    auto* grid = qobject_cast<QGridLayout*>(win.layout());
    QVERIFY(grid);
    // Gives the side panel's cell with the column as x and the row as y: (1, 0) is to the right of
    // the player, (0, 1) is below it.
    const auto cell = [&] {
        int row, column, rows, columns;
        grid->getItemPosition(grid->indexOf(win.Side()), &row, &column, &rows, &columns);
        return QPoint(column, row);
    };
    QCOMPARE(win.size(), QSize(900, 600));
    QCOMPARE(cell(), QPoint(1, 0));
    QCOMPARE(win.Side()->maximumWidth(), 350);
    // Beside the player area the panel is as wide as its pages are laid out for, not squeezed.
    QTRY_COMPARE(win.Side()->width(), 350);

    // 650 is the widest narrow window and 651 the narrowest wide one. Testing both sides pins the
    // limit to the pixel.
    win.resize(650, 600);
    QTRY_VERIFY(win.Narrow());
    QCOMPARE(cell(), QPoint(0, 1));
    // Qt's largest widget size means no limit. If the 350 pixels stayed in force, the panel could
    // not fill the width below the player.
    QCOMPARE(win.Side()->maximumWidth(), QWIDGETSIZE_MAX);
    QVERIFY(win.Main()->Narrow());
    // Stacked, the panel takes the whole width of the window but for two pixels, so 648 here. The
    // layout settles in the event loop, hence the waiting comparison.
    QTRY_COMPARE(win.Side()->width(), win.width() - 2);

    win.resize(651, 600);
    QTRY_VERIFY(!win.Narrow());
    QCOMPARE(cell(), QPoint(1, 0));
    QCOMPARE(win.Side()->maximumWidth(), 350);
    QVERIFY(!win.Main()->Narrow());
    QTRY_COMPARE(win.Side()->width(), 350);

    // The size grip follows the bottom-right corner.
    auto* grip = win.findChild<QSizeGrip*>();
    QVERIFY(grip);
    // The last pixel lies one before the size: in a window of 651 by 600 the corner is (650, 599).
    QCOMPARE(grip->geometry().bottomRight(), QPoint(win.width() - 1, win.height() - 1));
}

// A row gives a key, whether a reading page is open, and the action expected. The pairs to watch
// are the keys listed with both values, such as Page Up, which goes to the previous chapter
// without a reading page and scrolls with one.
void TestWin::keyTable_data()
{
    using WinInput::Action;
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("reading");
    QTest::addColumn<Action>("action");
    QTest::newRow("Space") << int(Qt::Key_Space) << false << Action::TogglePlay;
    QTest::newRow("media play") << int(Qt::Key_MediaPlay) << false << Action::TogglePlay;
    QTest::newRow("[") << int(Qt::Key_BracketLeft) << false << Action::RateDown;
    QTest::newRow("]") << int(Qt::Key_BracketRight) << false << Action::RateUp;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false << Action::Escape;
    // Return and the keypad's Enter are different key codes in Qt, so each needs an entry of its
    // own.
    QTest::newRow("Return") << int(Qt::Key_Return) << false << Action::ToggleFullScreen;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << false << Action::ToggleFullScreen;
    QTest::newRow("Left") << int(Qt::Key_Left) << false << Action::SeekBack;
    QTest::newRow("Right") << int(Qt::Key_Right) << false << Action::SeekForward;
    QTest::newRow("Up") << int(Qt::Key_Up) << false << Action::VolumeUp;
    QTest::newRow("Down") << int(Qt::Key_Down) << false << Action::VolumeDown;
    QTest::newRow("other keys do nothing") << int(Qt::Key_A) << false << Action::None;
    QTest::newRow("media pause is not ours") << int(Qt::Key_MediaPause) << false << Action::None;
    QTest::newRow("m mutes") << int(Qt::Key_M) << false << Action::ToggleMute;
    QTest::newRow("c turns the subtitles on or off") << int(Qt::Key_C) << false << Action::ToggleSubtitles;
    QTest::newRow("f toggles full screen") << int(Qt::Key_F) << false << Action::ToggleFullScreen;
    QTest::newRow("Page Up, no reading page") << int(Qt::Key_PageUp) << false << Action::PreviousChapter;
    QTest::newRow("Page Down, no reading page") << int(Qt::Key_PageDown) << false << Action::NextChapter;
    // The action is the same for all the digits; which tenth is meant comes from
    // WinInput::TenthFor, tested in digitsJumpToTenths.
    QTest::newRow("0") << int(Qt::Key_0) << false << Action::JumpToTenth;
    QTest::newRow("9") << int(Qt::Key_9) << false << Action::JumpToTenth;
    QTest::newRow("reading: 5") << int(Qt::Key_5) << true << Action::JumpToTenth;
    // On the reading page the arrows and page keys scroll it; the other keys keep their meaning.
    QTest::newRow("reading: Up") << int(Qt::Key_Up) << true << Action::LineUp;
    QTest::newRow("reading: Down") << int(Qt::Key_Down) << true << Action::LineDown;
    QTest::newRow("reading: Page Up") << int(Qt::Key_PageUp) << true << Action::PageUp;
    QTest::newRow("reading: Page Down") << int(Qt::Key_PageDown) << true << Action::PageDown;
    QTest::newRow("reading: Home") << int(Qt::Key_Home) << true << Action::Top;
    QTest::newRow("reading: End") << int(Qt::Key_End) << true << Action::Bottom;
    QTest::newRow("reading: Space") << int(Qt::Key_Space) << true << Action::TogglePlay;
    QTest::newRow("reading: Left") << int(Qt::Key_Left) << true << Action::SeekBack;
}

void TestWin::readingPageScrollsByKeysBelowTheTitleBar()
{
    Win win;
    // Until the window is on screen, visibility and widths say little about what the user will
    // see.
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    CourseEntry reading;
    reading.kind = CourseEntry::Text;
    reading.id = TestMedia::Identifier(9);
    reading.title = QStringLiteral("A long read");
    // Sixty paragraphs are far more than one view, which leaves room for a line step and a page
    // step without running into the end.
    reading.html =
        QStringLiteral("<p>A paragraph long enough to wrap over a few lines of the page.</p>").repeated(60);
    win.Main()->ShowText(reading);
    MText* page = win.Main()->Text();
    QScrollBar* bar = page->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    // A page longer than the view shows a scroll bar one can see.
    QVERIFY(bar->isVisible());
    QVERIFY(bar->width() >= 6);
    // The title bar stands above the page, never over its heading.
    WHead* head = win.Main()->Head();
    QVERIFY(head->isVisible());
    // Both rectangles are mapped to the window's coordinates first, because the two widgets' own
    // coordinates cannot be compared.
    QVERIFY(!QRect(head->mapTo(&win, QPoint()), head->size())
                 .intersects(QRect(page->mapTo(&win, QPoint()), page->size())));

    // Noted before the first key, since Up and Down are the volume keys when no reading page is
    // open.
    const int volume = win.Main()->Foot()->Gain()->Slider()->value();
    QTest::keyClick(&win, Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(&win, Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(&win, Qt::Key_Down);
    // The distance of one line step from the top. It is the mark to which Page Up has to return,
    // so a page must go down and up by the same amount.
    const int line = bar->value();
    QVERIFY(line > 0);
    QTest::keyClick(&win, Qt::Key_PageDown);
    // A page step has to be clearly more than a line. With a view 400 pixels high and a line of
    // 20, the bar must stand beyond 220.
    QVERIFY(bar->value() > line + page->viewport()->height() / 2);
    QTest::keyClick(&win, Qt::Key_PageUp);
    QCOMPARE(bar->value(), line);
    QTest::keyClick(&win, Qt::Key_Up);
    QCOMPARE(bar->value(), 0);
    // The arrows scrolled the page instead of changing the volume.
    QCOMPARE(win.Main()->Foot()->Gain()->Slider()->value(), volume);
}

void TestWin::keyTable()
{
    QFETCH(int, key);
    QFETCH(bool, reading);
    QFETCH(WinInput::Action, action);
    QCOMPARE(WinInput::ForKey(key, reading), action);
}

// Targets are chapter starts on the same scale as the position, and -1 means that there is nowhere
// to jump.
void TestWin::jumpTargets_data()
{
    QTest::addColumn<QVector<int>>("starts");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("target");
    const QVector<int> three{0, 60, 120};
    QTest::newRow("next from inside the first") << three << 30 << true << 60;
    // The next start must lie strictly after the position. At 60 exactly it is 120; taking 60
    // itself would leave the key without effect.
    QTest::newRow("next from a chapter's start") << three << 60 << true << 120;
    QTest::newRow("next from the last: nowhere") << three << 130 << true << -1;
    // 100 is 40 past the start at 60, so the jump returns to that start. At 62, only 2 past it,
    // the row below goes one chapter further back, so repeated presses can walk back through the
    // chapters.
    QTest::newRow("back well into a chapter: its start") << three << 100 << false << 60;
    QTest::newRow("back just after a start: the chapter before") << three << 62 << false << 0;
    QTest::newRow("back at a start: the chapter before") << three << 120 << false << 60;
    // 2 is just after a start as well, but there is no chapter before the first, so the target
    // stays at 0 instead of becoming -1.
    QTest::newRow("back in the first: its start") << three << 2 << false << 0;
    // A first chapter need not start at 0. At 5, before the start at 10, there is nothing to go
    // back to.
    QTest::newRow("back before the first chapter: nowhere") << QVector<int>{10, 50} << 5 << false << -1;
    QTest::newRow("no chapters") << QVector<int>() << 30 << true << -1;
    QTest::newRow("no chapters, back") << QVector<int>() << 30 << false << -1;
}

void TestWin::jumpTargets()
{
    QFETCH(QVector<int>, starts);
    QFETCH(int, position);
    QFETCH(bool, next);
    QTEST(WinInput::ChapterTarget(starts, position, next), "target");
}

void TestWin::digitsJumpToTenths_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("target");
    QTest::newRow("0 is the start") << int(Qt::Key_0) << 600 << 0;
    QTest::newRow("5 is the middle") << int(Qt::Key_5) << 600 << 300;
    // Nine tenths of 95 are 85.5, and the fraction is dropped.
    QTest::newRow("9 of an odd length") << int(Qt::Key_9) << 95 << 85;
    // A length of zero gives the start, whichever digit was pressed.
    QTest::newRow("a lesson of no length") << int(Qt::Key_7) << 0 << 0;
    QTest::newRow("ten hours do not overflow") << int(Qt::Key_9) << 36000 << 32400;
}

void TestWin::digitsJumpToTenths()
{
    QFETCH(int, key);
    QFETCH(int, duration);
    QTEST(WinInput::TenthTarget(WinInput::TenthFor(key), duration), "target");
    // A key that is not a digit gives -1, so it cannot be taken for tenth 0, which is a real
    // target.
    QCOMPARE(WinInput::TenthFor(Qt::Key_A), -1);
}

// Three outcomes are possible: the window acts on the key, the focused control is clicked, or the
// control gets the key as usual. The same key changes its route with the kind of control in focus.
void TestWin::keysFindTheirTaker_data()
{
    using WinInput::Focus;
    using WinInput::Route;
    QTest::addColumn<int>("key");
    QTest::addColumn<Focus>("focus");
    QTest::addColumn<Route>("route");
    // A focused Qt button would press itself on Space. The window takes the key first, so Space
    // still plays and pauses after a button was clicked.
    QTest::newRow("Space on a button plays") << int(Qt::Key_Space) << Focus::Button << Route::Window;
    // Outside a dialog a Qt button ignores Return, so the press has to be turned into a click.
    QTest::newRow("Enter on a button presses it") << int(Qt::Key_Return) << Focus::Button << Route::Click;
    QTest::newRow("keypad Enter on a button") << int(Qt::Key_Enter) << Focus::Button << Route::Click;
    QTest::newRow("an arrow on a button") << int(Qt::Key_Left) << Focus::Button << Route::Control;
    QTest::newRow("Space on an answer chooses it") << int(Qt::Key_Space) << Focus::Option << Route::Control;
    QTest::newRow("Enter on an answer chooses it") << int(Qt::Key_Return) << Focus::Option << Route::Click;
    QTest::newRow("arrows between answers") << int(Qt::Key_Down) << Focus::Option << Route::Control;
    // Typing comes first in a text field, or neither a space nor an m could be entered in a
    // search.
    QTest::newRow("Space in a search field is typed")
        << int(Qt::Key_Space) << Focus::TextEntry << Route::Control;
    QTest::newRow("m in a search field is typed") << int(Qt::Key_M) << Focus::TextEntry << Route::Control;
    QTest::newRow("Space elsewhere") << int(Qt::Key_Space) << Focus::Other << Route::Control;
}

void TestWin::keysFindTheirTaker()
{
    QFETCH(int, key);
    QFETCH(WinInput::Focus, focus);
    QTEST(WinInput::RouteFor(key, focus), "route");
}

void TestWin::seekTargetsAreNotClamped_data()
{
    using WinInput::Action;
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("flag");
    // The step is 10 either way: 7 - 10 = -3 and 3595 + 10 = 3605. Both are passed on as they are,
    // so it is left to the receiver to deal with a target outside the lesson.
    QTest::newRow("Left at 7 passes -3") << Action::SeekBack << 7 << -3 << 1;
    QTest::newRow("Left at 100") << Action::SeekBack << 100 << 90 << 1;
    QTest::newRow("Right at 0") << Action::SeekForward << 0 << 10 << 16;
    QTest::newRow("Right near the end") << Action::SeekForward << 3595 << 3605 << 16;
}

void TestWin::seekTargetsAreNotClamped()
{
    QFETCH(WinInput::Action, action);
    QFETCH(int, position);
    QFETCH(int, target);
    QFETCH(int, flag);
    // The target and the flag are compared as one pair; the flag goes with the direction, 1 for
    // back and 16 for forward.
    QCOMPARE(WinInput::SeekFor(action, position), std::make_pair(target, flag));
}

void TestWin::keysStepControlsAndWindowStates()
{
    Win win;
    WFoot* foot = win.Main()->Foot();
    key(&win, Qt::Key_Up);
    // The volume starts at 50 and a key moves it by one. One step has to arrive in three places:
    // the slider, the settings and the engine, which takes a hundredth of the slider's value.
    QCOMPARE(foot->Gain()->Slider()->value(), 51);
    QCOMPARE(settings->pgain, 51);
    QCOMPARE(win.Engine()->Gain(), 0.51);
    key(&win, Qt::Key_Down);
    // Two steps down from 51, so the result of 49 differs from the starting value and cannot be
    // mistaken for it.
    key(&win, Qt::Key_Down);
    QCOMPARE(foot->Gain()->Slider()->value(), 49);
    // The value a key set shows on the picture for a moment.
    QLabel* flash = win.Main()->FlashLabel();
    QVERIFY(flash->isVisible());
    QCOMPARE(flash->text(), QStringLiteral("49%"));
    QTRY_VERIFY_WITH_TIMEOUT(flash->isHidden(), 3000);

    key(&win, Qt::Key_BracketLeft);
    // The rate slider starts at 5, which is 1.0x, and a step is a tenth: 4 gives 0.9 and 3 gives
    // 0.8.
    QCOMPARE(foot->Rate()->Slider()->value(), 4);
    QCOMPARE(settings->prate, 4);
    QCOMPARE(win.Engine()->Rate(), 0.9);
    QCOMPARE(foot->Rate()->Label()->text(), QStringLiteral("0.9x"));
    key(&win, Qt::Key_BracketRight);
    QCOMPARE(foot->Rate()->Label()->text(), QStringLiteral("1.0x"));
    // The label had gone by itself a few lines up, so its being visible now is the work of the
    // rate keys.
    QVERIFY(flash->isVisible());
    QCOMPARE(flash->text(), QStringLiteral("1.0x"));

    // Escape does nothing in the normal state; Return toggles full screen both ways.
    key(&win, Qt::Key_Escape);
    QVERIFY(!(win.windowState() & Qt::WindowFullScreen));
    key(&win, Qt::Key_Return);
    // The window system changes the state in its own time, so the test waits instead of checking
    // at once.
    QTRY_VERIFY(win.windowState() & Qt::WindowFullScreen);
    // isVisibleTo asks whether the button would show if the title bar did, so the check holds even
    // when the bar itself is hidden.
    QVERIFY(win.Main()->Head()->Normalise()->isVisibleTo(win.Main()->Head()));
    QVERIFY(!win.Main()->Head()->FullScreen()->isVisibleTo(win.Main()->Head()));
    key(&win, Qt::Key_Return);
    QTRY_VERIFY(!(win.windowState() & Qt::WindowFullScreen));
    key(&win, Qt::Key_Enter);
    QTRY_VERIFY(win.windowState() & Qt::WindowFullScreen);
    key(&win, Qt::Key_Escape);
    QTRY_VERIFY(!(win.windowState() & Qt::WindowFullScreen));
    QVERIFY(win.Main()->Head()->FullScreen()->isVisibleTo(win.Main()->Head()));

    // A key reports activity: hidden bars come back.
    idle(win.Main());
    // Key_A has no action of its own. The bar comes back all the same, so the activity is reported
    // for the key press and not for what it does.
    key(&win, Qt::Key_A);
    QVERIFY(win.Main()->Head()->isVisible());
}

void TestWin::layoutKeys_data()
{
    // The key Qt reports, the place of the key on the keyboard, and the key the player should
    // understand.
    QTest::addColumn<int>("key");
    QTest::addColumn<uint>("scanCode");
    QTest::addColumn<int>("meant");
    // Persian letters on the keys whose US labels are M, F, C, [ and ].
    QTest::newRow("Persian pe on M") << 0x067E << 58u << int(Qt::Key_M);
    QTest::newRow("Persian be on F") << 0x0628 << 41u << int(Qt::Key_F);
    QTest::newRow("Persian ze on C") << 0x0632 << 54u << int(Qt::Key_C);
    QTest::newRow("Persian jim on [") << 0x062C << 34u << int(Qt::Key_BracketLeft);
    QTest::newRow("Persian che on ]") << 0x0686 << 35u << int(Qt::Key_BracketRight);
    // A Persian digit is found through its place as well: 14 is the US key 5. Its code 0x06F5 is
    // five above the Persian zero, 0x06F0.
    QTest::newRow("Persian digit five") << 0x06F5 << 14u << int(Qt::Key_5);
    QTest::newRow("Persian digit zero") << 0x06F0 << 19u << int(Qt::Key_0);
    QTest::newRow("Arabic ta marbuta on M") << 0x0629 << 58u << int(Qt::Key_M);
    QTest::newRow("Russian soft sign on M") << 0x042C << 58u << int(Qt::Key_M);
    // A key of another script elsewhere stays itself: it means nothing to the player.
    QTest::newRow("Persian shin on A") << 0x0634 << 38u << 0x0634;
    // Zero means the place is unknown, as with the events made by the helper key(). The letter
    // then stays what it is.
    QTest::newRow("no scan code") << 0x067E << 0u << 0x067E;
    // A Latin layout's keys mean what their labels say, wherever they sit (French AZERTY).
    QTest::newRow("AZERTY M") << int(Qt::Key_M) << 47u << int(Qt::Key_M);
    // Were the place to win here, a French user typing a comma would mute the sound.
    QTest::newRow("AZERTY comma on US M") << int(Qt::Key_Comma) << 58u << int(Qt::Key_Comma);
    // An accented Latin letter lies outside ASCII but belongs to a Latin layout, so it must not
    // turn into the bracket at its place.
    QTest::newRow("German o umlaut on [") << int(Qt::Key_Odiaeresis) << 34u << int(Qt::Key_Odiaeresis);
    QTest::newRow("Left") << int(Qt::Key_Left) << 113u << int(Qt::Key_Left);
    QTest::newRow("Space") << int(Qt::Key_Space) << 65u << int(Qt::Key_Space);
}

void TestWin::layoutKeys()
{
    QFETCH(int, key);
    QFETCH(uint, scanCode);
    QFETCH(int, meant);
    QCOMPARE(WinInput::LayoutKey(key, scanCode), meant);
}

// With the Persian layout active the player's letter keys type Persian letters; they still act.
void TestWin::keysOfAPersianLayoutActByTheirPlace()
{
    Win win;
    const auto press = [&win](char16_t letter, quint32 scanCode) {
        // Built in full instead of by key(), because the scan code is what this test is about. The
        // letter serves as the key code too, as Qt does for letters without a key name of their
        // own.
        QKeyEvent event(QEvent::KeyPress, letter, Qt::NoModifier, scanCode, 0, 0, QString(QChar(letter)));
        QApplication::sendEvent(&win, &event);
    };
    WFoot* foot = win.Main()->Foot();
    QCOMPARE(foot->Gain()->Slider()->value(), 50);
    press(u'\u067E', 58); // M
    // Muting moves the slider to 0, and the second press brings back the 50 from before rather
    // than some default.
    QCOMPARE(foot->Gain()->Slider()->value(), 0);
    press(u'\u067E', 58);
    QCOMPARE(foot->Gain()->Slider()->value(), 50);
    press(u'\u062C', 34); // [
    QCOMPARE(foot->Rate()->Label()->text(), QStringLiteral("0.9x"));
    press(u'\u0686', 35); // ]
    QCOMPARE(foot->Rate()->Label()->text(), QStringLiteral("1.0x"));
    press(u'\u0628', 41); // F
    QTRY_VERIFY(win.windowState() & Qt::WindowFullScreen);
    press(u'\u0628', 41);
    QTRY_VERIFY(!(win.windowState() & Qt::WindowFullScreen));
    // A Persian letter the player has no use for changes nothing.
    press(u'\u0634', 38);
    QCOMPARE(foot->Gain()->Slider()->value(), 50);
    QCOMPARE(foot->Rate()->Label()->text(), QStringLiteral("1.0x"));
}

void TestWin::seekBarKeysAreTheWindowsInEitherDirection_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

// A slider in a right-to-left layout runs its arrows backwards; the focused seek bar passes them to the
// window, whose Left and Right mean back and forward in either language.
void TestWin::seekBarKeysAreTheWindowsInEitherDirection()
{
    QFETCH(Qt::LayoutDirection, direction);
    // Set before the window is built, so its widgets start out in that direction.
    QApplication::setLayoutDirection(direction);
    // A failing comparison returns from the test at once. Without the guard the tests that follow
    // would then run from right to left.
    auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    Win win;
    WSlider* seek = win.Main()->Foot()->SeekBar();
    // The player area is laid out left to right in every language; the slider's own direction must not
    // matter either.
    seek->setLayoutDirection(direction);
    seek->setMaximum(100);
    // In the middle, so a key handled by the slider itself would show as a change in either
    // direction.
    seek->setValue(50);
    seek->setFocus(Qt::TabFocusReason);
    // These are keys a plain slider acts on. The value stays at 50 only if the seek bar lets each
    // of them go.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End})
        QTest::keyClick(seek, key);
    QCOMPARE(seek->value(), 50);
    // The keys went on to the window: Up is its volume step.
    QTest::keyClick(seek, Qt::Key_Up);
    QCOMPARE(win.Main()->Foot()->Gain()->Slider()->value(), 51);
    QCOMPARE(seek->value(), 50);
}

void TestWin::mouseOverThePicture()
{
    Win win;
    WMain* main = win.Main();

    // Double click toggles play/pause (which reports activity) and leaves the window state alone.
    idle(main);
    // The bar was hidden just before, so its return shows that the double click got through to
    // play/pause.
    mouse(main, QEvent::MouseButtonDblClick, Qt::LeftButton);
    QVERIFY(main->Head()->isVisible());
    QCOMPARE(win.windowState(), Qt::WindowNoState);

    // Middle click toggles full screen.
    mouse(main, QEvent::MouseButtonRelease, Qt::MiddleButton);
    QTRY_VERIFY(win.windowState() & Qt::WindowFullScreen);
    mouse(main, QEvent::MouseButtonRelease, Qt::MiddleButton);
    QTRY_VERIFY(!(win.windowState() & Qt::WindowFullScreen));

    // Dragging with the left button moves the window by the mouse's displacement.
    const QPoint start = win.pos();
    // The drag starts at (100, 100) and moves to (130, 90), a displacement of (30, -10), which is
    // what the window must move by.
    mouse(main, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(130, 90), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(main, &move);
    QCOMPARE(win.pos(), start + QPoint(30, -10));
    mouse(main, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(130, 90));
    // With the button released, a move to (200, 200) must leave the window where it is; the drag
    // has to end at the release.
    QMouseEvent after(QEvent::MouseMove, QPointF(10, 10), QPointF(200, 200), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(main, &after);
    QCOMPARE(win.pos(), start + QPoint(30, -10));

    // The right button does not start a drag.
    mouse(main, QEvent::MouseButtonPress, Qt::RightButton, QPoint(100, 100));
    QMouseEvent right(QEvent::MouseMove, QPointF(10, 10), QPointF(150, 150), Qt::NoButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(main, &right);
    QCOMPARE(win.pos(), start + QPoint(30, -10));

    // A resize of the picture gives the engine the new size in device pixels.
    main->resize(400, 300);
    // The numbers equal the widget's size at a device pixel ratio of 1; at a ratio of 2 they would
    // be 800 and 600.
    QCOMPARE(win.Engine()->ViewWidth(), 400);
    QCOMPARE(win.Engine()->ViewHeight(), 300);
}

void TestWin::wheelStepsTheVolume_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("volume");
    // 120 is one notch of a common wheel, counted in eighths of a degree. A notch is one volume
    // step.
    QTest::newRow("up") << QPoint(0, 120) << 51;
    QTest::newRow("down") << QPoint(0, -120) << 49;
    // Only the vertical part is looked at, and 0 is not upwards, so a purely sideways turn counts
    // as down: 50 becomes 49.
    QTest::newRow("horizontal only lowers") << QPoint(120, 0) << 49;
}

void TestWin::wheelStepsTheVolume()
{
    QFETCH(QPoint, delta);
    QFETCH(int, volume);
    Win win;
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(win.Main(), &wheel);
    QCOMPARE(win.Main()->Foot()->Gain()->Slider()->value(), volume);
}

void TestWin::sidePanelToggle()
{
    Win win;
    QVERIFY(win.Side()->isVisible());
    // The button over the picture hides the panel and the one in the foot brings it back. Each
    // time the player area's own idea of the panel has to agree with the panel itself.
    win.Main()->Toggle()->click();
    QVERIFY(win.Side()->isHidden());
    QVERIFY(!win.Main()->PanelVisible());
    win.Main()->Foot()->SideButton()->click();
    QVERIFY(win.Side()->isVisible());
    QVERIFY(win.Main()->PanelVisible());
}

void TestWin::onTopButton()
{
    Win win;
    win.Main()->Head()->Pin()->click();
    QVERIFY(win.OnTop());
    QVERIFY(win.windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags change, so it has to be shown again each time. Without this
    // check the window could vanish at a click on the pin.
    QVERIFY(win.isVisible());
    win.Main()->Head()->Pin()->click();
    QVERIFY(!win.OnTop());
    QVERIFY(!(win.windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(win.isVisible());
}

void TestWin::storedVolumeAndRateReachTheEngine()
{
    {
        // Defaults equal the sliders' starting values, so no change fires; the engine still hears them.
        Win win;
        QCOMPARE(win.Engine()->Gain(), 0.5);
        QCOMPARE(win.Engine()->Rate(), 1.0);
    }
    storeSetting(QStringLiteral("pgain"), "80");
    storeSetting(QStringLiteral("prate"), "3");
    // Reads the two rows just stored; the object made in init was built before them and knows only
    // the defaults.
    Settings reloaded;
    Win win;
    QCOMPARE(win.Main()->Foot()->Gain()->Slider()->value(), 80);
    QCOMPARE(win.Engine()->Gain(), 0.8);
    // A stored rate is the slider's position and not the factor: 3 means 0.8x.
    QCOMPARE(win.Engine()->Rate(), 0.8);
    QCOMPARE(win.Main()->Foot()->Rate()->Label()->text(), QStringLiteral("0.8x"));
}

void TestWin::rateWarningUntilUnderstood()
{
    Win win;
    // 6 is 1.1x, the first step above normal speed and so the first that warns.
    win.Rate(6);
    QList<WDialog*> dialogs = Dialogs::Open();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(Dialogs::Text(dialogs.first()).contains(QStringLiteral("Rate Computation.")));
    QPushButton* understand = dialogs.first()->findChild<QPushButton*>();
    QVERIFY(understand);
    understand->click();
    QVERIFY(settings->pratea);
    QCOMPARE(stored(QStringLiteral("pratea")), QByteArray("1"));
    // Deferred deletions wait for an event loop, and none runs here. Carrying them out by hand
    // keeps the closed dialog from being counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    win.Rate(7);
    QVERIFY(Dialogs::Open().isEmpty());
    // Stepping down to 1.0x or below never warns.
    settings->pratea = false;
    // The consent was just withdrawn, so the silence can only come from the rate, 5 being 1.0x.
    win.Rate(5);
    QVERIFY(Dialogs::Open().isEmpty());
}

void TestWin::startRun(Win& win)
{
    const QByteArray lid = TestMedia::Identifier(1);
    CourseEntry entry;
    entry.id = TestMedia::Identifier(2);
    // The size of the plain clip, taken before it is wrapped.
    entry.sizes[0] = QFileInfo(lesson).size();
    entry.masks[0] = 1;
    const QString folder = data->root();
    // The run looks for the file under the entry's own name in the given folder. The identifiers
    // used for wrapping have to be the ones in the job below, or the engine could not match the
    // file to the lesson.
    QVERIFY(TestMedia::Wrap(lesson, QDir(folder).filePath(entry.FileName(0)), 3, lid, entry.id));

    bool started = false;
    bool failed = false;
    // The connections end with this object. It is declared after the two flags and so destroyed
    // before them, which means a late signal cannot write to a flag that is gone.
    QObject receiver;
    connect(win.Engine(), &Decoder::Started, &receiver, [&started] { started = true; });
    connect(win.Engine(), &Decoder::Error, &receiver, [&failed] { failed = true; });
    win.Engine()->Open(
        PlaybackControl::JobFor(entry, {lid, TestMedia::Identifier(3), folder}, settings->ForRun()));
    // Waits for either outcome, so a failed start is reported at once instead of after the full
    // timeout.
    QTRY_VERIFY(started || failed);
    QVERIFY(!failed);
}

void TestWin::focusPlaysAndPausesOnlyWithPauseOnFocus_data()
{
    QTest::addColumn<bool>("ppause");
    QTest::addColumn<bool>("playingBefore");
    QTest::addColumn<QEvent::Type>("focus");
    QTest::addColumn<bool>("playingAfter");
    const QEvent::Type in = QEvent::WindowActivate;
    const QEvent::Type out = QEvent::WindowDeactivate;
    // With the setting on, the focus alone decides: playing after an activation, paused after a
    // deactivation, whatever came before. In the last four rows the setting is off, and the state
    // after equals the state before.
    QTest::newRow("pause on focus: activation resumes a pause") << true << false << in << true;
    QTest::newRow("pause on focus: activation keeps playing") << true << true << in << true;
    QTest::newRow("pause on focus: deactivation pauses") << true << true << out << false;
    QTest::newRow("pause on focus: deactivation keeps a pause") << true << false << out << false;
    QTest::newRow("without: activation leaves a pause") << false << false << in << false;
    QTest::newRow("without: activation leaves playing") << false << true << in << true;
    QTest::newRow("without: deactivation leaves playing") << false << true << out << true;
    QTest::newRow("without: deactivation leaves a pause") << false << false << out << false;
}

void TestWin::focusPlaysAndPausesOnlyWithPauseOnFocus()
{
    QFETCH(bool, ppause);
    QFETCH(bool, playingBefore);
    QFETCH(QEvent::Type, focus);
    QFETCH(bool, playingAfter);
    // Off while the window opens, so the window system's activation changes nothing before the
    // test has set its own starting state.
    settings->ppause = false;
    Win win;
    // The window system's own activation comes first, so it cannot land in the middle of the test.
    QVERIFY(QTest::qWaitForWindowActive(&win));
    startRun(win);
    // A failed check inside startRun leaves only startRun, so the test has to stop by itself.
    if (QTest::currentTestFailed()) return;

    QCOMPARE(win.PlayPause(playingBefore ? 1 : 0), playingBefore);
    QCOMPARE(win.Playing(), playingBefore);
    settings->ppause = ppause;
    // Must come after PlayPause, which reports activity and would bring the bars back.
    idle(win.Main());
    QEvent event(focus);
    QApplication::sendEvent(&win, &event);
    QCOMPARE(win.Playing(), playingAfter);
    // Only a play or pause reports activity: without the setting the hidden bars stay hidden.
    QCOMPARE(win.Main()->Head()->isVisible(), ppause);
}

void TestWin::closingStoresRateAndVolume()
{
    Win win;
    win.Main()->Foot()->Gain()->Slider()->setValue(70);
    win.Main()->Foot()->Rate()->Slider()->setValue(3);
    // Moving the sliders writes nothing. The values reach the database only at the close, so a
    // drag does not cause a write for each step.
    QCOMPARE(stored(QStringLiteral("pgain")), QByteArray());
    // Closing ends the application's event loop; a guard ends it too if closing forgets to.
    QTimer::singleShot(0, win.Main()->Head()->Exit(), &QPushButton::click);
    const bool guardFired = EventLoop::RunUntilQuit();
    QVERIFY(!guardFired);
    QVERIFY(win.isHidden());
    QCOMPARE(stored(QStringLiteral("pgain")), QByteArray("70"));
    QCOMPARE(stored(QStringLiteral("prate")), QByteArray("3"));
}

void TestWin::databaseErrorDialog_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("databaseSays");
    // The texts are SQLite's own words, and the number is the type that Qt's driver gives the
    // error.
    QTest::newRow("connection") << Failure::Connection << 1 << "unable to open database file";
    QTest::newRow("statement") << Failure::Statement << 2 << "no such table: nowhere";
    QTest::newRow("transaction") << Failure::Transaction << 3 << "cannot commit - no transaction is active";
}

void TestWin::databaseErrorDialog()
{
    QFETCH(Failure, failure);
    QFETCH(int, type);
    QFETCH(QString, databaseSays);
    Win win;
    // An error without a type is the normal result of a statement that worked, so it must give
    // false and open no dialog.
    QVERIFY(!Win::DbError(QSqlError()));
    QVERIFY(Dialogs::Open().isEmpty());

    const QSqlError error = failureOf(failure, data->root());
    QCOMPARE(int(error.type()), type);
    QCOMPARE(error.databaseText(), databaseSays);
    // Both texts have to be there for the space between them to be tested.
    QVERIFY(!error.driverText().isEmpty());
    QVERIFY(Win::DbError(error));
    const QList<WDialog*> dialogs = Dialogs::Open();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(Dialogs::Text(dialogs.first()), databaseErrorText(type, error));
    QCOMPARE(dialogs.first()->parentWidget(), &win);
    QVERIFY(Dialogs::Button(dialogs.first(), QStringLiteral("Reset APP")));
}

void TestWin::storeFailureShowsOneDatabaseErrorDialog()
{
    Win win;
    const QSqlError error = failureOf(Failure::Statement, data->root());
    // The error is reported without naming a window, the way the store's code would do it. The
    // dialog must still appear once and belong to the open window.
    QVERIFY(StoreErrors::Report(error));
    const QList<WDialog*> dialogs = Dialogs::Open();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(Dialogs::Text(dialogs.first()), databaseErrorText(2, error));
    QCOMPARE(dialogs.first()->parentWidget(), &win);
}

void TestWin::eventsAtOnceFindTheEngine()
{
    // With this on, the posted activation leads to play/pause and so to the engine, the case most
    // likely to find it missing.
    settings->ppause = true;
    // Installed before the window is built, because the window shows itself inside its
    // constructor.
    StartWatch watch;
    bool guardFired = false;
    {
        Win win;
        QVERIFY(watch.shown);
        // Checked before the loop runs: it covers what was delivered during the constructor. The
        // check at the end adds the posted burst.
        QCOMPARE(watch.withoutEngine, 0);
        // The close among the events ends the loop; a guard ends it too if it never comes.
        guardFired = EventLoop::RunUntilQuit();
        // The window is hidden only if the close event at the end of the burst was handled.
        QVERIFY(win.isHidden());
    }
    QVERIFY(!guardFired);
    QCOMPARE(watch.withoutEngine, 0);
    QCOMPARE(watch.posted, 7);
    // Fewer delivered than posted would mean that an event was lost or that the close overtook it.
    QCOMPARE(watch.delivered, watch.posted);
}

void TestWin::versionCheck_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<int>("notice");
    // The window reports itself as version 33. Of the answer "30-34" only the second number is
    // above 33, which gives a notice; in "34-34" the first is too, and the update becomes
    // compulsory.
    QTest::newRow("30-34 shows the new-version notice") << QJsonObject{{"version", "30-34"}} << 1;
    QTest::newRow("34-34 requires the update") << QJsonObject{{"version", "34-34"}} << 550;
    // An answer without two numbers joined by a dash is ignored, even when the number it does hold
    // is higher than 33.
    QTest::newRow("34 alone") << QJsonObject{{"version", "34"}} << 0;
    QTest::newRow("33-33") << QJsonObject{{"version", "33-33"}} << 0;
    QTest::newRow("a-b") << QJsonObject{{"version", "a-b"}} << 0;
    QTest::newRow("network error") << QJsonObject{{"version_drop", true}} << 0;
    // The body alone would demand the update. The status 500 has to overrule it, so an error page
    // cannot lock the player.
    QTest::newRow("server error with a newer body")
        << QJsonObject{{"version", "34-34"}, {"version_status", 500}} << 0;
}

void TestWin::versionCheck()
{
    QFETCH(QJsonObject, answer);
    QFETCH(int, notice);
    // The service has to be running and set as the proxy before the window is built, since the
    // window sends its request without being asked.
    StandIn service;
    QVERIFY(service.start());
    QVERIFY(service.configure(answer));
    service.useAsProxy();

    Win win;
    // Qt itself retries a GET whose connection was dropped, so a network error may take several requests.
    QTRY_VERIFY(!service.requests(QStringLiteral("/player/")).isEmpty());
    // Only the first request is examined; repeats after a dropped connection do not matter.
    const QJsonObject request = service.requests(QStringLiteral("/player/")).first().toObject();
    QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    QCOMPARE(request.value(QStringLiteral("host")).toString(),
             QUrl(QLatin1String(Profile::ServiceUrl)).host());
    const QUrlQuery query(request.value(QStringLiteral("query_string")).toString());
    QCOMPARE(query.queryItemValue(QStringLiteral("v")), QStringLiteral("33"));
    QCOMPARE(query.queryItemValue(QStringLiteral("u")), QLatin1String(Profile::BuildId));

    MError* error = win.Main()->Error();
    if (notice == 0) {
        // Give a wrong answer time to show itself before concluding nothing happened.
        QTest::qWait(300);
        QVERIFY(error->isHidden());
        // The side panel still being there shows that the compulsory update did not take over the
        // window either.
        QVERIFY(win.Side()->isVisible());
        return;
    }
    QTRY_VERIFY(error->isVisible());
    QCOMPARE(error->Text()->text(), MError::Describe(notice, 0, QString()).text);
    // Only the mild notice has the yellow icon and leaves the side panel open. The compulsory
    // update, 550, takes the panel away as well.
    QCOMPARE(error->ShowsYellowIcon(), notice == 1);
    QCOMPARE(error->HelpButton()->isVisibleTo(error), true);
    QCOMPARE(win.Side()->isVisible(), notice == 1);
}

void TestWin::mediaKeyReachesPlayPause()
{
    if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus: run under dbus-run-session");
    Win win;
    // The bars are hidden first because the test sees play/pause only through the activity it
    // reports.
    idle(win.Main());
    // A second connection makes the call travel over the bus as it would from another program.
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("remote"));
    QVERIFY(other.isConnected());
    // Our own unique bus name reaches the player object whichever well-known name it got. The call is
    // asynchronous because the object answers on this very thread.
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QDBusConnection::sessionBus().baseService(), QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("PlayPause"));
    other.asyncCall(call);
    // Play/pause reports activity, which brings the hidden bars back.
    QTRY_VERIFY(win.Main()->Head()->isVisible());
    QDBusConnection::disconnectFromBus(QStringLiteral("remote"));
}

SOUND_TEST_MAIN(TestWin)
void TestWin::libraryButtonsShowTheDownloadListAndTheSettings()
{
    Win win;
    WSide* side = win.Side();
    QVERIFY(side->Welcome()->isVisible());
    // With no course stored the library shows the welcome page, so that is where the settings are
    // opened from first and where Back returns to.
    side->Welcome()->SettingsButton()->click();
    QVERIFY(side->SettingsPage()->isVisible());
    QVERIFY(side->Welcome()->isHidden());
    QVERIFY(side->Downloads()->isHidden());
    QVERIFY(win.Main()->Logo()->isVisible());
    side->SettingsPage()->Back()->click();
    QVERIFY(side->SettingsPage()->isHidden());
    QVERIFY(side->Welcome()->isVisible());

    QSqlQuery q;
    // One bare course is enough to make the library show the course list instead of the welcome
    // page.
    q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, '{}', '/tmp')"));
    q.addBindValue(QByteArray(12, '\1'));
    q.addBindValue(QByteArray(12, '\2'));
    QVERIFY(q.exec());
    side->ShowCourses();
    QVERIFY(side->Courses()->isVisible());
    side->Courses()->DownloadsButton()->click();
    QVERIFY(side->Downloads()->isVisible());
    QVERIFY(side->Courses()->isHidden());
    QVERIFY(side->SettingsPage()->isHidden());
    // The course page is hidden at this moment, but click() works on a hidden button too. It lets
    // the test go from the downloads straight to the settings.
    side->Courses()->SettingsButton()->click();
    QVERIFY(side->Courses()->isHidden());
    QVERIFY(side->Downloads()->isHidden());
    QVERIFY(side->SettingsPage()->isVisible());
    side->Downloads()->Back()->click();
    // Back leads to the course list now, where it led to the welcome page before, because a course
    // is stored.
    QVERIFY(side->Courses()->isVisible());
    QVERIFY(side->SettingsPage()->isHidden());
    // The stored window (off by default) was applied when the settings page was built.
    QVERIFY(side->Downloads()->OffLabel()->isVisibleTo(side->Downloads()));

    // A course's "Download Course" queues its lessons and shows the list they went to.
    QTemporaryDir folder;
    QSqlQuery contents;
    // No condition is needed, as the table holds only the one course inserted above.
    contents.prepare(QStringLiteral("UPDATE courses SET data = ?, path = ?"));
    contents.addBindValue(QByteArrayLiteral(
        R"([{"_id": "0000000000000000000000c1", "type": "vid", "stat": 1, "name": "One", "size": [10, 0],)"
        R"( "cdn": [1, 0]}])"));
    // The path moves to a temporary folder, so whatever the download writes disappears with the
    // test.
    contents.addBindValue(folder.path());
    QVERIFY(contents.exec());
    // Shown again so that the list takes up the changed row before its menu is asked for.
    side->ShowCourses();
    QMenu* menu = side->Courses()->Courses().value(0)->NewMenu();
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("Download Course")) action->trigger();
    QTRY_VERIFY(side->Downloads()->isVisible());
    QVERIFY(side->Courses()->isHidden());
    // The course has a single lesson, so exactly one item may be queued, and its name shows that
    // it came from the course's contents.
    QCOMPARE(side->Downloads()->Queue()->Items().size(), 1);
    QCOMPARE(side->Downloads()->Queue()->Items().at(0).row.name, QStringLiteral("One"));
}

#include "tst_win.moc"
