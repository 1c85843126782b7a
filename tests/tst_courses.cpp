#include "app/Resources.h"
#include "app/Shared.h"
#include "app/Startup.h"
#include "downloads/DownloadQueue.h"
#include "library/CourseLibrary.h"
#include "library/CoursePackage.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/SWelcome.h"
#include "library/WAction.h"
#include "library/WCourse.h"
#include "library/WSide.h"
#include "store/Settings.h"
#include "store/StoreErrors.h"
#include "support/Dialogs.h"
#include "support/PlantedPictures.h"
#include "support/SmallVolume.h"
#include "support/TestData.h"
#include "text/TextDirection.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

namespace {
// Package identifiers are 12 raw bytes, written as 24 hex digits in package files and web
// addresses. Some tests repeat the digits of lidA as literal text, so changing it here means
// changing them there as well.
const QByteArray lidA = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray lidB = QByteArray::fromHex("aaaaaaaaaaaaaaaaaaaaaaaa");

// The decimal digits of n are read as hex digits after padding to 24, so courseId(12) ends in the
// byte 0x12, not 0x0c. Different numbers still give different identifiers, and they sort in the
// order of the numbers.
QByteArray courseId(int n)
{
    return QByteArray::fromHex(QByteArray::number(n).rightJustified(24, '0'));
}

// The "_id" comes from n and stays at 1 when n is left out. Rows planted with insertCourse are
// keyed by its cid argument, so many tests leave the two different; only package files need n to
// be right, because there the identifier is read from this object.
QJsonObject info(const QString& name, const QString& desc = QString(), int n = 1)
{
    return {
        {"_id", QString::fromLatin1(courseId(n).toHex())}, {"name", name}, {"desc", desc}, {"img", "c.jpg"}};
}

// The defaults matter: an empty QVariant binds NULL, which is how a course that was never opened
// looks, while contents left out are stored as the text "[]", a known but empty list. A test that
// needs contents never fetched has to set data to NULL itself.
void insertCourse(const QByteArray& lid, const QByteArray& cid, const QJsonObject& document,
                  const QString& path, const QVariant& last = QVariant(), const QJsonArray& contents = {})
{
    QSqlQuery q;
    q.prepare("INSERT INTO courses (lid, cid, info, path, last, data) VALUES (?, ?, ?, ?, ?, ?)");
    q.addBindValue(lid);
    q.addBindValue(cid);
    q.addBindValue(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
    q.addBindValue(path);
    q.addBindValue(last);
    q.addBindValue(QJsonDocument(contents).toJson(QJsonDocument::Compact));
    // In a helper a failed check only returns from the helper. The test is marked as failed, but
    // its remaining lines still run.
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// A query that fails gives -1, so a missing table cannot pass for an empty one.
int courseRows()
{
    QSqlQuery q("SELECT COUNT(*) FROM courses");
    return q.next() ? q.value(0).toInt() : -1;
}

// Covers only the entries the page has built so far, which in a long library is fewer than the
// courses it lists. The names are the lower-case copies used for searching.
QStringList listedNames(SCourses* page)
{
    QStringList names;
    for (WCourse* course : page->Courses())
        names << course->name;
    return names;
}

// A library of this many courses, named "Course 0001" onwards, the first one opened most recently.
void insertLibrary(int count, const QString& path)
{
    // One transaction spans all rows; without it SQLite would commit each insert separately, which
    // is slow for hundreds of courses.
    QSqlDatabase::database().transaction();
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("Course %1").arg(i, 4, 10, QLatin1Char('0'));
        // The opening time falls as the number rises: course 1 gets 99999 and course 300 gets
        // 99700. With the latest opening listed first, the list therefore runs in the order of the
        // numbers.
        insertCourse(lidA, courseId(i), info(name, QStringLiteral("<p>About %1</p>").arg(name), i), path,
                     100000 - i);
    }
    QSqlDatabase::database().commit();
}

// Whether some of the widget shows inside the page's scroll area.
bool inView(SCourses* page, QWidget* widget)
{
    // mapTo() needs the viewport to be an ancestor of the widget, so this works only for widgets
    // inside the page's scroll area.
    const QWidget* view = page->Scroll()->viewport();
    const QRect placed(widget->mapTo(view, QPoint(0, 0)), widget->size());
    // isVisible() is true only when the ancestors are shown too, so the page must have been shown
    // first. An overlap of a single pixel counts as in view.
    return widget->isVisible() && placed.intersects(view->rect());
}

QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// Finds the entry by its exact text and runs it before returning. Looking it up by text keeps a
// test independent of the entry's position, which shifts when the menu has more entries.
void trigger(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text) return action->trigger();
    QFAIL(qPrintable("no menu entry " + text));
}

// Makes the missing parent folders as well, and replaces a file that is already there, so a test
// can call it again to change a file's length or first byte.
void touch(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The folder must already exist. The file is flushed and closed when the local QFile goes out of
// scope, so the caller can hand the returned path straight on to be read.
QString writePackage(const QString& folder, const QByteArray& bytes, const QString& name = "c.velmora")
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// toJson() without an argument writes indented text with line breaks. The test of the stored rows
// relies on this to show that course documents are written compactly rather than copied as they
// stood.
QByteArray packageBytes(const QByteArray& lid, const QJsonArray& courses)
{
    return QJsonDocument(QJsonObject{{"lid", QString::fromLatin1(lid.toHex())}, {"courses", courses}})
        .toJson();
}
} // namespace

// Collects what the desktop is asked to open instead of starting a browser or file manager.
class Desktop : public QObject
{
    Q_OBJECT
public:
    // Kept in the order of the requests. The object outlives the single test, so init() empties
    // the list.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name, given as a string, so it has to remain a slot that
    // takes one QUrl.
    void open(const QUrl& url) { opened << url; }
};

// Needed so that the enum can be a column of test data and be fetched again with its own type.
Q_DECLARE_METATYPE(CoursePackage::Problem)

class TestCourses : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order of declaration. initTestCase() runs once at the
    // start, init() and cleanup() run around each test and around each row of test data, and a
    // slot whose name ends in _data supplies the rows for the slot it is named after.
    void initTestCase();
    void init();
    void cleanup();

    void listedByLastOpening();
    void nameKeepsCapitalsSearchCopiesAreLowerCase();
    void longNamesAreElided();
    void directionControlsInANameAreDroppedWhereverItShows();
    void searchByNameAndMarkup();
    void searchFindsEachCourseInItsListedPlace();
    void clickOpensDisabledIgnores();
    void rightClickAndLongPressOpenTheSameMenu();
    void webPagesAndStorageLocation();
    void storageLocationFallsBackToCopyDialog();
    void changeStorageLocation();
    void deleteFilesRemovesOnlyOurs();
    void downloadCourseQueuesEveryLessonNotWhole();
    void deleteFilesRemovesTheFolderWhenEmpty();
    void cancelKeepsEverything();
    void deleteCourseKeepsFilesAndReloads();
    void failingQueryShowsDatabaseError();
    void descriptionShowsOnlyTheCoursesPictures();
    void storeFailuresAreSaidAndChangeNothing();
    void filesThatCannotBeDeletedAreSaid();
    void longLibraryBuildsWhatComesIntoView();
    void searchFindsCoursesNeverShown();

    void packageReader_data();
    void packageReader();
    void addingWritesNewCourses();
    void addingLeavesPresentCoursesAlone();
    void addingRejectsBadFilesAndWritesNothing_data();
    void addingRejectsBadFilesAndWritesNothing();
    void addingIsOneTransaction();
    void addingToolStoresAnAbsoluteFolder();
    void emptyLibraryShowsWelcome();
    void openCourseReplacesTheListUntilShowCourses();

private:
    // These three exist only between init() and cleanup(). The pages are not handed the settings
    // object, yet they are expected to follow what a test writes into its ltr and vlow.
    TestData* data = nullptr;
    Settings* settings = nullptr;
    QTemporaryDir* files = nullptr;
    // The desktop and the translator are registered with the application by address, so they are
    // members here rather than locals of initTestCase().
    Desktop desktop;
    QTranslator translator;
};

void TestCourses::initTestCase()
{
    // The translator further down loads from a ":/" path, which can be opened only once the
    // resource data is registered, so this comes first.
    InitResources();
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    Startup::DressApplication();
    Shared::BuildMetrics();
    QVERIFY(translator.load(QStringLiteral(":/qm/English")));
    // The captions, tooltips and messages that the tests compare are the ones shown with this
    // translation installed.
    QCoreApplication::installTranslator(&translator);
    // Both schemes go to the same recorder: web pages use https and storage folders use file. The
    // test of the copy dialog swaps the file handler for a moment and puts it back.
    QDesktopServices::setUrlHandler("https", &desktop, "open");
    QDesktopServices::setUrlHandler("file", &desktop, "open");
}

void TestCourses::init()
{
    // The database is opened before the settings are made and before any test plants a row, since
    // the SQL helpers use the default connection.
    data = new TestData;
    QVERIFY(data->openDatabase());
    settings = new Settings;
    files = new QTemporaryDir;
    desktop.opened.clear();
}

// Pages are locals of the tests and are already destroyed when this runs. What is left is taken
// down in the reverse of the order in init(), dialogs first, so none of them stays open into the
// next test.
void TestCourses::cleanup()
{
    Dialogs::CloseAll();
    delete files;
    files = nullptr;
    delete settings;
    settings = nullptr;
    delete data;
    data = nullptr;
}

void TestCourses::listedByLastOpening()
{
    // The rows go in with the oldest opening first, so a list in the order of storing would read
    // a, b, c. Two packages are mixed to show that the order runs across them.
    insertCourse(lidA, courseId(1), info("A"), files->path(), 1000);
    insertCourse(lidA, courseId(2), info("B"), files->path(), 2000);
    insertCourse(lidB, courseId(3), info("C"), files->path(), 3000);
    insertCourse(lidB, courseId(4), info("Never Opened"), files->path());
    SCourses page(nullptr);
    QVERIFY(page.Load());
    QVERIFY(!page.isHidden());
    QVERIFY(page.isEnabled());
    // The opening times 3000, 2000 and 1000 give c, b, a. The row with NULL comes last although it
    // was stored last too and has no time to compare.
    QCOMPARE(listedNames(&page), QStringList({"c", "b", "a", "never opened"}));
    QVERIFY(page.Back()->isHidden());
    QCOMPARE(page.Title()->text(), QStringLiteral("Courses List"));
    QCOMPARE(page.DownloadsButton()->toolTip(), QStringLiteral("Scheduled Downloads"));
    QCOMPARE(page.SettingsButton()->toolTip(), QStringLiteral("Settings"));
}

void TestCourses::nameKeepsCapitalsSearchCopiesAreLowerCase()
{
    insertCourse(lidA, courseId(1), info("Data Science", "<b>Numbers</b>"), files->path());
    // The direction is set before the page is built, and a new page is made for each value.
    for (bool ltr : {false, true}) {
        settings->ltr = ltr;
        SCourses page(nullptr);
        QVERIFY(page.Load());
        WCourse* course = page.Courses().value(0);
        QVERIFY(course);
        // U+200E is the left-to-right mark and U+200F the right-to-left mark. The invisible mark
        // in front sets the direction of the whole row, while the isolates around the name keep
        // the name's own direction from affecting its surroundings.
        const QChar mark = ltr ? QChar(0x200E) : QChar(0x200F);
        QCOMPARE(course->NameLabel()->text(), mark + TextDirection::isolated(QStringLiteral("Data Science")));
        // The tooltip and the questions asked before deleting use the lower-case copy; the label
        // alone keeps the capitals.
        QCOMPARE(course->NameLabel()->toolTip(), TextDirection::isolated(QStringLiteral("data science")));
        QCOMPARE(course->DescriptionLabel()->text(),
                 QStringLiteral("<div style='line-height: 1.1;'>") + mark + "<b>Numbers</b></div>");
        QCOMPARE(course->DescriptionLabel()->textInteractionFlags(), Qt::NoTextInteraction);
        QCOMPARE(course->lid, lidA);
        QCOMPARE(course->cid, courseId(1));

        // Positions 4 and 5 are "Delete Files" and "Delete Course" in the six-entry menu that the
        // right-click test spells out. A page that was given a download queue also offers
        // "Download Course", so tests with a queue find their entries by text instead.
        course->NewMenu()->actions().at(4)->trigger();
        QCOMPARE(Dialogs::Open().size(), 1);
        QVERIFY(Dialogs::Text(Dialogs::Open().first())
                    .contains("Are you sure you want to delete " + TextDirection::isolated("data science") +
                              " files?"));
        // Without this the next lookup of the first open dialog could find the old question, and
        // the count of one would no longer hold on the second pass.
        Dialogs::CloseAll();
        course->NewMenu()->actions().at(5)->trigger();
        QVERIFY(Dialogs::Text(Dialogs::Open().first())
                    .contains("Are you sure you want to delete " + TextDirection::isolated("data science") +
                              "?"));
        Dialogs::CloseAll();
    }
}

void TestCourses::longNamesAreElided()
{
    // 20 times 23 characters less the trailing space makes 459, far more than a row can show.
    const QString longName = QString("Very Long Course Title ").repeated(20).trimmed();
    insertCourse(lidA, courseId(1), info(longName), files->path());
    // Neither row has an opening time, so reading the long name at place 0 also relies on the row
    // stored first being listed first.
    insertCourse(lidA, courseId(2), QJsonObject{{"name", 5}}, files->path());
    SCourses page(nullptr);
    QVERIFY(page.Load());
    const QString shown = page.Courses().value(0)->NameLabel()->text();
    // The ellipsis U+2026 stands before U+2069, the mark that closes the isolate. Shortening has
    // to happen inside the isolate: cutting the finished text at its end would drop the closing
    // mark and leave the isolate open.
    QVERIFY(shown.endsWith(QString(QChar(0x2026)) + QChar(0x2069)));
    QVERIFY(shown.size() < longName.size());
    QVERIFY(Shared::Metrics().horizontalAdvance(shown) <= 2300);
    // A title that is not text reads as empty.
    QCOMPARE(page.Courses().value(1)->NameLabel()->text(), QString(QChar(0x200F)));
}

void TestCourses::directionControlsInANameAreDroppedWhereverItShows()
{
    // A right-to-left override left open would turn the rest of the row around ("gpj.exe" reads "exe.jpg").
    const QString hostile =
        QStringLiteral("Course ") + QChar(0x202E) + QStringLiteral("gpj.exe") + QChar(0x2067);
    // The override U+202E and the unclosed isolate U+2067 are removed rather than balanced, and
    // the letters stay in the order they are stored in.
    const QString clean = QStringLiteral("Course gpj.exe");
    insertCourse(lidA, courseId(1), info(hostile), files->path());
    settings->ltr = true;
    SCourses list(nullptr);
    QVERIFY(list.Load());
    WCourse* course = list.Courses().value(0);
    QVERIFY(course);
    QCOMPARE(course->NameLabel()->text(), QChar(0x200E) + TextDirection::isolated(clean));
    // The copy used for searching is cleaned as well; a control character left inside it would
    // stop "course gpj.exe" from matching.
    QCOMPARE(course->name, clean.toLower());
    QCOMPARE(course->NameLabel()->toolTip(), TextDirection::isolated(clean.toLower()));
    course->NewMenu()->actions().at(4)->trigger();
    QVERIFY(Dialogs::Text(Dialogs::Open().first()).contains(clean.toLower()));

    // The contents page takes its title from the document it is handed and not from a row, so the
    // cleaning has to hold on this path too. Its title carries the isolates but no direction mark
    // in front.
    SCourse contents;
    contents.Show(QDir(files->path()), info(hostile), QJsonArray(), QJsonObject());
    QCOMPARE(contents.Title()->text(), TextDirection::isolated(clean));
}

void TestCourses::searchByNameAndMarkup()
{
    // The opening times 3, 2 and 1 fix the order in which the results are expected.
    insertCourse(lidA, courseId(1), info("Data Science", "plain"), files->path(), 3);
    insertCourse(lidA, courseId(2), info("Cooking", "<div>recipes</div>"), files->path(), 2);
    insertCourse(lidA, courseId(3), info("Music", "<DIV>notes</DIV>"), files->path(), 1);
    SCourses page(nullptr);
    QVERIFY(page.Load());
    // Asks isHidden() rather than isVisible(): the page itself is never shown here, so isVisible()
    // would be false for every entry, while isHidden() tells just whether the search has hidden
    // that one.
    const auto visible = [&] {
        QStringList names;
        for (WCourse* course : page.Courses())
            if (!course->isHidden()) names << course->name;
        return names;
    };
    page.Search("science");
    QCOMPARE(visible(), QStringList{"data science"});
    // The description is searched with its markup, and in lower case, so "<div" finds both "<div>"
    // and "<DIV>" but not the course whose description is plain text.
    page.Search("<div");
    QCOMPARE(visible(), QStringList({"cooking", "music"}));
    // An empty search matches everything and brings the entries back in their old order.
    page.Search(QString());
    QCOMPARE(visible(), QStringList({"data science", "cooking", "music"}));
}

void TestCourses::searchFindsEachCourseInItsListedPlace()
{
    // Stored in one order, listed in the other: the course stored first was opened last.
    for (int i = 1; i <= 250; ++i)
        insertCourse(lidA, courseId(i), info(QStringLiteral("Topic %1").arg(i, 3, 10, QLatin1Char('0'))),
                     files->path(), i);
    const auto visible = [](SCourses& page) {
        QStringList names;
        for (WCourse* course : page.Courses())
            if (!course->isHidden()) names << course->name;
        return names;
    };
    // Searched at once, and again once the list has made its copies in the background.
    for (const bool settled : {false, true}) {
        SCourses page(nullptr);
        // A tall page makes room for many entries at once, so the search has to sort out a good
        // number that are already built.
        page.resize(350, 3000);
        QVERIFY(page.Load());
        // Running the event loop for a second lets the background copies finish. The pass without
        // the wait covers a search that arrives before they are ready.
        if (settled) QTest::qWait(1000);
        // Topic 001 has the oldest opening time, so it is stored first but listed last, at place
        // 249. Taking its place in storage for its place in the list would bring up topic 250
        // instead.
        page.Search(QStringLiteral("topic 001"));
        QCOMPARE(visible(page), QStringList{"topic 001"});
        page.Search(QStringLiteral("topic 24"));
        // The text matches 240 to 249 but not 024, because "topic 024" does not contain "topic
        // 24". The ten come with the highest number first, as that one was opened last.
        QCOMPARE(visible(page),
                 QStringList({"topic 249", "topic 248", "topic 247", "topic 246", "topic 245", "topic 244",
                              "topic 243", "topic 242", "topic 241", "topic 240"}));
        page.Search(QStringLiteral("topic 250"));
        QCOMPARE(visible(page), QStringList{"topic 250"});
        // Course() counts places in the whole list, latest opening first, so place 0 is the course
        // that was stored last.
        QCOMPARE(page.Course(0)->name, QStringLiteral("topic 250"));
    }
}

void TestCourses::clickOpensDisabledIgnores()
{
    insertCourse(lidA, courseId(7), info("One"), files->path());
    SCourses page(nullptr);
    QVERIFY(page.Load());
    page.resize(350, 400);
    page.show();
    QSignalSpy opened(&page, &SCourses::Open);
    WCourse* course = page.Courses().value(0);
    // The click goes to the label, yet the signal has to come from the page, so it must travel
    // from the label through its entry.
    QTest::mouseClick(course->NameLabel(), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    // The identifiers arrive as raw bytes, just as the row holds them, and not as hex text.
    QCOMPARE(opened.first().at(0).toByteArray(), lidA);
    QCOMPARE(opened.first().at(1).toByteArray(), courseId(7));

    // While a course is being opened the list is disabled.
    page.setEnabled(false);
    // Disabling the page disables its children too, so this click must leave the count at the one
    // opening recorded above.
    QTest::mouseClick(course->NameLabel(), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
}

void TestCourses::rightClickAndLongPressOpenTheSameMenu()
{
    insertCourse(lidA, courseId(1), info("One"), files->path());
    SCourses page(nullptr);
    QVERIFY(page.Load());
    page.resize(350, 400);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    WCourse* course = page.Courses().value(0);

    QList<QStringList> shown;
    // The click on the label returns only after the menu has closed again, so nothing placed
    // behind it could look at the open menu. This timer fires inside the menu's own event loop,
    // notes the entries and closes the popup; without the closing, the click would never return.
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown << menuTexts(menu);
            for (QAction* action : menu->actions())
                QVERIFY(qobject_cast<WAction*>(action));
            menu->close();
        }
    });
    watch.start(20);

    QSignalSpy opened(&page, &SCourses::Open);
    QTest::mouseClick(course->NameLabel(), Qt::RightButton);
    // No waiting is needed: the menu was opened, noted and closed within the click.
    QCOMPARE(shown.size(), 1);

    QCOMPARE(opened.size(), 0);

    // Held without moving, the press turns into the long-press gesture. The release that ends it is
    // no click: it neither opens the course nor shows the menu again.
    QTest::mousePress(course->NameLabel(), Qt::LeftButton);
    // The button is held while the event loop runs, which lets the long-press gesture ripen. Five
    // seconds is only the upper limit.
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 5000);
    QTest::mouseRelease(course->NameLabel(), Qt::LeftButton);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(opened.size(), 0);

    // Six entries, since this page was given no download queue and so offers no "Download Course".
    // Other tests use places 4 and 5 of this list by number.
    const QStringList expected{"Package Support Page",    "Download Page", "Show Storage Location",
                               "Change Storage Location", "Delete Files",  "Delete Course"};
    QCOMPARE(shown.at(0), expected);
    QCOMPARE(shown.at(1), expected);

    // The next click is a click again.
    QTest::mouseClick(course->NameLabel(), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(shown.size(), 2);
}

void TestCourses::webPagesAndStorageLocation()
{
    const QString folder = QDir(files->path()).filePath("Course One");
    // The folder is never made on disk. The recorder accepts any address, so only the address
    // itself is compared.
    insertCourse(lidA, courseId(1), info("One"), folder);
    SCourses page(nullptr);
    QVERIFY(page.Load());
    WCourse* course = page.Courses().value(0);
    QMenu* menu = course->NewMenu();
    trigger(menu, "Package Support Page");
    trigger(menu, "Download Page");
    trigger(menu, "Show Storage Location");
    QCOMPARE(desktop.opened.size(), 3);
    // Written out as text and not derived from lidA and courseId(1), so that the addresses are
    // checked to hold lower-case hex digits with the leading zeros kept.
    const QString lid = "0123456789abcdef01234567";
    const QString cid = "000000000000000000000001";
    QCOMPARE(desktop.opened.at(0).toString(), "https://www.velmora.test/" + lid + "/" + cid);
    // The download page has the build identifier as a further part of the path, and the course
    // comes after the "#", as a place within the package's page.
    QCOMPARE(desktop.opened.at(1).toString(),
             "https://www.velmora.test/" + lid + "/" + QLatin1String(Profile::BuildId) + "/#" + cid);
    QCOMPARE(desktop.opened.at(2), QUrl::fromLocalFile(folder));
    QVERIFY(Dialogs::Open().isEmpty());
}

void TestCourses::storageLocationFallsBackToCopyDialog()
{
    // The angle brackets tell the two uses of the path apart: in the dialog they must be escaped
    // to show as text, on the clipboard the path must be the plain one.
    const QString folder = QDir(files->path()).filePath("a <b> folder");
    insertCourse(lidA, courseId(1), info("One"), folder);
    SCourses page(nullptr);
    QVERIFY(page.Load());
    // A handler that cannot be called is a desktop that refuses to open the folder.
    QDesktopServices::setUrlHandler("file", &desktop, "missing");
    page.Courses().value(0)->ShowLocation();
    // Put back before the checks, because a failed check leaves the test at once and the later
    // tests need the working handler.
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    QCOMPARE(Dialogs::Open().size(), 1);
    WDialog* dialog = Dialogs::Open().first();
    QVERIFY(Dialogs::Text(dialog).contains(folder.toHtmlEscaped()));
    QPushButton* copy = Dialogs::Button(dialog, "Copy");
    QVERIFY(copy);
    copy->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), folder);
}

void TestCourses::changeStorageLocation()
{
    const QString old = QDir(files->path()).filePath("old");
    insertCourse(lidA, courseId(1), info("One"), old);
    SCourses page(nullptr);
    QVERIFY(page.Load());
    WCourse* course = page.Courses().value(0);
    // Reads the row afresh at each call, so the stored path is compared and not the copy the entry
    // holds.
    const auto stored = [] {
        QSqlQuery q("SELECT path FROM courses");
        return q.next() ? q.value(0).toString() : QString();
    };
    // Choosing the folder already in use leaves the row as it was.
    course->ChangeLocation(old);
    QCOMPARE(stored(), old);
    const QString fresh = QDir(files->path()).filePath("new");
    course->ChangeLocation(fresh);
    QCOMPARE(stored(), fresh);
    // The entry has to follow the new path without a reload, since its menu keeps working with
    // this copy.
    QCOMPARE(course->Path(), fresh);
}

void TestCourses::downloadCourseQueuesEveryLessonNotWhole()
{
    const QString folder = QDir(files->path()).filePath("course");
    // The size is a pair, the full file first and the light one second. A light size of 0 means
    // that the lesson offers no light file.
    const auto media = [](const char* id, const char* name, qint64 size, qint64 low = 0) {
        return QJsonObject{{"_id", id},
                           {"type", "vid"},
                           {"stat", 1},
                           {"name", name},
                           {"size", QJsonArray{size, low}},
                           {"cdn", QJsonArray{1, 1}}};
    };
    // The section and the text page stand among the media lessons to show that they are passed
    // over when the course is queued.
    const QJsonArray contents{
        QJsonObject{{"_id", "5e0000000000000000000000"}, {"type", "seg"}, {"stat", 1}, {"name", "Part"}},
        media("0000000000000000000000a1", "Whole", 100),
        media("0000000000000000000000a2", "Half", 100),
        QJsonObject{{"_id", "0000000000000000000000a3"}, {"type", "txt"}, {"stat", 1}, {"name", "Read"}},
        media("0000000000000000000000a4", "Missing", 300, 30),
        media("0000000000000000000000a5", "Foreign", 100)};
    insertCourse(lidA, courseId(1), info("Offline"), folder, QVariant(), contents);
    insertCourse(lidA, courseId(2), info("Never Opened"), folder);
    QSqlQuery unfetched;
    // The helper has stored "[]", which would be a known list without lessons. NULL is the state
    // of a course whose contents were never fetched.
    QVERIFY(unfetched.exec("UPDATE courses SET data = NULL WHERE cid = x'" + courseId(2).toHex() + "'"));
    // Two things decide whether a stored file counts as whole: its first byte, which is the kind,
    // and its total length.
    const auto stored = [&folder](const char* id, int kind, int length) {
        QByteArray bytes(length, 'x');
        bytes[0] = char(kind);
        touch(folder + "/" + id + ".orvo", bytes);
    };
    // A whole file is 184 bytes longer than the size listed for it: 284 bytes for a lesson of 100.
    // The next one, with 234 bytes, is 50 short and has to be queued.
    stored("0000000000000000000000a1", 3, 184 + 100);
    stored("0000000000000000000000a2", 3, 184 + 50);
    // As long as a whole file, but a kind this program does not know: fetched again.
    stored("0000000000000000000000a5", 9, 184 + 100);

    SCourses page(nullptr);
    QVERIFY(page.Load());
    DownloadQueue downloads;
    page.SetDownloads(&downloads);
    QSignalSpy shown(&page, &SCourses::ShowDownloads);
    WCourse* offline = nullptr;
    WCourse* unopened = nullptr;
    // The entries are told apart by identifier, because neither course has an opening time that
    // would fix their order.
    for (WCourse* course : page.Courses())
        (course->cid == courseId(1) ? offline : unopened) = course;
    QVERIFY(offline && unopened);
    QVERIFY(menuTexts(offline->NewMenu()).contains("Download Course"));
    trigger(offline->NewMenu(), "Download Course");
    // The files are looked at off the interface thread; the list is shown once they have been.
    QTRY_COMPARE(shown.size(), 1);
    QVERIFY(Dialogs::Open().isEmpty());
    QStringList queued;
    for (const DownloadQueue::Item& item : downloads.Items())
        queued << item.row.name + "/" + QString::number(item.row.low) + "/" + QString::number(item.row.size);
    // The order is that of the contents. "Half" is queued with its full size of 100 and not with
    // the 50 that are left, and "Whole" is absent because its file is complete.
    QCOMPARE(queued, QStringList({"Half/0/100", "Missing/0/300", "Foreign/0/100"}));
    // Chosen again: what is queued already stays as it is.
    trigger(offline->NewMenu(), "Download Course");
    QTRY_COMPARE(shown.size(), 2);
    QCOMPARE(downloads.Items().size(), 3);
    // Nothing stored was touched.
    QCOMPARE(QFileInfo(folder + "/0000000000000000000000a1.orvo").size(), 184 + 100);
    QCOMPARE(QFileInfo(folder + "/0000000000000000000000a2.orvo").size(), 184 + 50);

    // The light files when the settings prefer them, for lessons that offer one.
    settings->vlow = true;
    // Runs over a copy, since Remove() changes the very list that Items() returns.
    for (const DownloadQueue::Item& item : QVector<DownloadQueue::Item>(downloads.Items()))
        downloads.Remove(item.row.id);
    QCOMPARE(downloads.Items().size(), 0);
    trigger(offline->NewMenu(), "Download Course");
    QTRY_COMPARE(shown.size(), 3);
    QStringList light;
    for (const DownloadQueue::Item& item : downloads.Items())
        light << item.row.name + "/" + QString::number(item.row.low) + "/" + QString::number(item.row.size);
    // Only "Missing" has a light file, so it alone is queued as light, with 30. The others have a
    // light size of 0 and fall back to the full file. "Whole" stays out, as its complete full file
    // is enough even when light ones are preferred.
    QCOMPARE(light, QStringList({"Half/0/100", "Missing/1/30", "Foreign/0/100"}));
    settings->vlow = false;

    // A course never opened has no known lessons: it says what to do and queues nothing.
    const int count = downloads.Items().size();
    // A new dialog must come without a new request to show the downloads, so the number of
    // requests so far is kept for both remaining cases.
    const int shownBefore = shown.size();
    trigger(unopened->NewMenu(), "Download Course");
    QCOMPARE(downloads.Items().size(), count);
    QCOMPARE(shown.size(), shownBefore);
    const QString said = Dialogs::Text(Dialogs::Open().value(0));
    QVERIFY2(said.contains("Never Opened") && said.contains("once, so its lessons are known"),
             qPrintable(said));
    Dialogs::CloseAll();

    // Everything whole: said, nothing queued.
    for (const char* id : {"0000000000000000000000a2", "0000000000000000000000a5"})
        stored(id, 3, 184 + 100);
    // "Missing" is listed with 300, so its whole file has 484 bytes.
    stored("0000000000000000000000a4", 3, 184 + 300);
    for (const DownloadQueue::Item& item : QVector<DownloadQueue::Item>(downloads.Items()))
        downloads.Remove(item.row.id);
    settings->vlow = false;
    trigger(offline->NewMenu(), "Download Course");
    // The dialog has to be waited for because the files are checked off the interface thread. The
    // message for the unopened course came at once, as there were no files to look at.
    QTRY_VERIFY(!Dialogs::Open().isEmpty());
    QCOMPARE(downloads.Items().size(), 0);
    QCOMPARE(shown.size(), shownBefore);
    const QString all = Dialogs::Text(Dialogs::Open().value(0));
    QVERIFY2(all.contains("Offline") && all.contains("is already on this computer"), qPrintable(all));
}

void TestCourses::deleteFilesRemovesOnlyOurs()
{
    // The user chose a folder that holds other things too.
    const QString folder = QDir(files->path()).filePath("Videos");
    const QString lesson = "0000000000000000000000aa";
    const QString other = "0000000000000000000000bb";
    // The lesson's identifier is in capitals here while its files on disk are in lower case, and
    // they still have to be recognised. The other two entries have identifiers that are not 24 hex
    // digits.
    const QJsonArray contents{QJsonObject{{"_id", "seg0000000000000000000000"}, {"type", "seg"}},
                              QJsonObject{{"_id", lesson.toUpper()}, {"type", "vid"}},
                              QJsonObject{{"_id", "../../etc"}, {"type", "vid"}}};
    insertCourse(lidA, courseId(1), info("One"), folder, QVariant(), contents);
    touch(folder + "/" + lesson + ".orvo");
    // A file named after the lesson with an "L" added belongs to the lesson as well and goes with
    // it.
    touch(folder + "/" + lesson + "L.orvo");
    touch(folder + "/data/c.jpg");
    touch(folder + "/data/sub/p.png");
    // Has the same form of name as a lesson file, but its identifier is not in this course's
    // contents, so it must stay.
    touch(folder + "/" + other + ".orvo");
    touch(folder + "/holiday.mp4");
    touch(files->path() + "/etc.orvo");

    SCourses page(nullptr);
    QVERIFY(page.Load());
    DownloadQueue downloads;
    page.SetDownloads(&downloads);
    // The download list holds the course before the files go and lets it go once they are gone.
    QList<bool> existedWhenTold;
    // Notes a pair for each signal: whether the course is being held, and whether the lesson file
    // exists at that moment.
    connect(&downloads, &DownloadQueue::CourseHeld, this,
            [&](const QByteArray& lid, const QByteArray& cid, bool busy) {
                QCOMPARE(lid, lidA);
                QCOMPARE(cid, courseId(1));
                existedWhenTold << busy << QFile::exists(folder + "/" + lesson + ".orvo");
            });
    trigger(page.Courses().value(0)->NewMenu(), "Delete Files");
    QPushButton* confirm = Dialogs::Button(Dialogs::Open().value(0), "Delete Files");
    QVERIFY(confirm);
    confirm->click();
    // Exactly two signals: held while the file is still there, let go when it is gone. The other
    // order would let a download write into files that are just being deleted. There is no wait
    // before this check, so the deletion is over when the click returns.
    QCOMPARE(existedWhenTold, QList<bool>({true, true, false, false}));

    QVERIFY(!QFile::exists(folder + "/" + lesson + ".orvo"));
    QVERIFY(!QFile::exists(folder + "/" + lesson + "L.orvo"));
    // The pictures folder goes with everything below it, including the subfolder. The course
    // folder itself has to stay because other files are left in it.
    QVERIFY(!QFile::exists(folder + "/data"));
    QVERIFY(QFile::exists(folder + "/" + other + ".orvo"));
    QVERIFY(QFile::exists(folder + "/holiday.mp4"));
    QVERIFY(QFile::exists(files->path() + "/etc.orvo"));
    // Deleting the files leaves the course in the library, so they can be downloaded again.
    QCOMPARE(courseRows(), 1);
}

void TestCourses::deleteFilesRemovesTheFolderWhenEmpty()
{
    const QString folder = QDir(files->path()).filePath("course");
    const QString lesson = "0000000000000000000000aa";
    insertCourse(lidA, courseId(1), info("One"), folder, QVariant(),
                 QJsonArray{QJsonObject{{"_id", lesson}, {"type", "aud"}}});
    touch(folder + "/" + lesson + ".orvo");
    touch(folder + "/data/c.jpg");
    // Called without a page, on a folder holding only the course's own lesson and pictures. Once
    // those are gone the folder is empty and goes too.
    QVERIFY(CourseLibrary::DeleteFiles(folder, QJsonArray{QJsonObject{{"_id", lesson}}}));
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(courseRows(), 1);

    // Never a path relative to wherever the program runs.
    QVERIFY(!CourseLibrary::DeleteFiles(QString(), QJsonArray{QJsonObject{{"_id", lesson}}}));
    QVERIFY(!CourseLibrary::DeleteFiles("relative", QJsonArray{QJsonObject{{"_id", lesson}}}));

    // A pictures folder that is a link goes, what it points to stays.
    const QString elsewhere = QDir(files->path()).filePath("elsewhere");
    touch(elsewhere + "/keep.jpg");
    // The first part of the test removed the folder, so it is made again to hold the link.
    QDir().mkpath(folder);
    QVERIFY(QFile::link(elsewhere, folder + "/data"));
    // The pictures folder is dealt with even when the contents name no lessons.
    QVERIFY(CourseLibrary::DeleteFiles(folder, {}));
    // exists() on a link answers for what the link points to, so the link itself is asked for.
    QVERIFY(!QFileInfo(folder + "/data").isSymLink());
    QVERIFY(QFile::exists(elsewhere + "/keep.jpg"));
}

void TestCourses::cancelKeepsEverything()
{
    const QString folder = QDir(files->path()).filePath("course");
    touch(folder + "/data/c.jpg");
    insertCourse(lidA, courseId(1), info("One"), folder);
    SCourses page(nullptr);
    QVERIFY(page.Load());
    // Places 4 and 5 are the two entries that delete something, and both must ask first.
    for (int entry : {4, 5}) {
        page.Courses().value(0)->NewMenu()->actions().at(entry)->trigger();
        QPushButton* cancel = Dialogs::Button(Dialogs::Open().value(0), "Cancel");
        QVERIFY(cancel);
        cancel->click();
        // Lets anything the click has put off run now, so a late deletion would be caught by the
        // checks below and the closed dialog is out of the way for the next pass.
        QCoreApplication::processEvents();
    }
    QVERIFY(QFile::exists(folder + "/data/c.jpg"));
    QCOMPARE(courseRows(), 1);
}

void TestCourses::deleteCourseKeepsFilesAndReloads()
{
    const QString folder = QDir(files->path()).filePath("course");
    touch(folder + "/0000000000000000000000aa.orvo");
    insertCourse(lidA, courseId(1), info("One"), folder, 2);
    insertCourse(lidA, courseId(2), info("Two"), folder, 1);
    // The panel is used instead of a bare page because the list has to reload after the deletion.
    // Its list is already loaded when the constructor returns.
    WSide side(nullptr);
    SCourses* page = side.Courses();
    QCOMPARE(listedNames(page), QStringList({"one", "two"}));
    // A QPointer turns null when its object is destroyed, so the test can see when the old entry
    // goes.
    QPointer<WCourse> first = page->Courses().value(0);
    first->NewMenu()->actions().at(5)->trigger();
    Dialogs::Button(Dialogs::Open().value(0), "Delete Course")->click();

    QCOMPARE(courseRows(), 1);
    // Both courses share this folder, and deleting a course removes only its row; lesson files are
    // left where they are.
    QVERIFY(QFile::exists(folder + "/0000000000000000000000aa.orvo"));
    // The list is rebuilt from the event loop, after the entry's own handler has returned.
    QVERIFY(first);
    // Waits for the rebuilt list, and then for the destruction of the old entry. Destroying that
    // entry while its own menu handler was still running would crash on the way back.
    QTRY_COMPARE(listedNames(page), QStringList{"two"});
    QTRY_VERIFY(!first);
}

void TestCourses::storeFailuresAreSaidAndChangeNothing()
{
    const QString folder = QDir(files->path()).filePath("course");
    const QString lesson = "0000000000000000000000aa";
    insertCourse(lidA, courseId(1), info("One"), folder, QVariant(),
                 QJsonArray{QJsonObject{{"_id", lesson}, {"type", "vid"}}});
    touch(folder + "/" + lesson + ".orvo");
    touch(folder + "/data/c.jpg");
    SCourses page(nullptr);
    QVERIFY(page.Load());
    QPointer<WCourse> course = page.Courses().value(0);
    QSignalSpy removed(course.data(), &WCourse::Removed);
    // The table goes from under the page, so every statement fails at once.
    QVERIFY(QSqlQuery().exec("ALTER TABLE courses RENAME TO kept"));
    // Set up after the page has loaded, so it counts only the three failures provoked below.
    QSignalSpy failed(&StoreErrors::instance(), &StoreErrors::Failed);

    course->ChangeLocation(QDir(files->path()).filePath("new"));
    QCOMPARE(failed.size(), 1);
    // The entry takes over the new path only once the row is written; otherwise it would point to
    // a folder the database does not know.
    QCOMPARE(course->Path(), folder);

    course->DeleteFiles();
    QCOMPARE(failed.size(), 2);
    // Without the contents document nothing is deleted: the pictures alone going would look like success.
    QVERIFY(QFile::exists(folder + "/" + lesson + ".orvo"));
    QVERIFY(QFile::exists(folder + "/data/c.jpg"));
    // The failure goes out through the store's error signal alone, with no dialog from the entry
    // as well.
    QVERIFY(Dialogs::Open().isEmpty());

    course->DeleteCourse();
    QCOMPARE(failed.size(), 3);
    // Removed makes the list reload, so it must not be sent while the row is still there.
    QVERIFY(removed.isEmpty());
    // The table gets its name back so that the row can be counted.
    QVERIFY(QSqlQuery().exec("ALTER TABLE kept RENAME TO courses"));
    QCOMPARE(courseRows(), 1);
}

void TestCourses::filesThatCannotBeDeletedAreSaid()
{
    SmallVolume volume(QStringLiteral("size=256k"));
    // Where no such volume can be set up the test is skipped and does not count as failed.
    if (!volume.isValid()) QSKIP(qPrintable(volume.problem()));
    const QString folder = QDir(volume.path()).filePath("course");
    const QString lesson = "0000000000000000000000aa";
    insertCourse(lidA, courseId(1), info("One"), folder, QVariant(),
                 QJsonArray{QJsonObject{{"_id", lesson}, {"type", "vid"}}});
    touch(folder + "/" + lesson + ".orvo");
    // The volume becomes read-only after the lesson file is written and before the deletion is
    // asked for, so the attempt to delete is what fails.
    QVERIFY(volume.remount(QStringLiteral("ro")));
    SCourses page(nullptr);
    QVERIFY(page.Load());
    page.Courses().value(0)->NewMenu()->actions().at(4)->trigger();
    Dialogs::Button(Dialogs::Open().value(0), "Delete Files")->click();
    const QList<WDialog*> open = Dialogs::Open();
    // The question has closed, and the one dialog left is the message, which names the folder so
    // that the user can find the files.
    QCOMPARE(open.size(), 1);
    QVERIFY2(Dialogs::Text(open.first()).contains(folder), qPrintable(Dialogs::Text(open.first())));
    QVERIFY(QFile::exists(folder + "/" + lesson + ".orvo"));
    Dialogs::CloseAll();
    // Made writable again before the volume object is destroyed at the end of the test.
    QVERIFY(volume.remount(QStringLiteral("rw")));
}

void TestCourses::descriptionShowsOnlyTheCoursesPictures()
{
    const QString folder = QDir(files->path()).filePath("course");
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath("red.png");
    const QString inside = folder + "/data/green.png";
    // Two pictures in two different colours: one in an unrelated folder, one in the course's own
    // pictures folder. The description names both with their full paths.
    QVERIFY(PlantedPictures::Write(outside, PlantedPictures::outside));
    QVERIFY(PlantedPictures::Write(inside, PlantedPictures::inside));
    insertCourse(
        lidA, courseId(1),
        QJsonObject{{"name", "One"},
                    {"desc", QString("see <img src=\"%1\"> and <img src=\"%2\">").arg(outside, inside)}},
        folder);
    SCourses page(nullptr);
    QVERIFY(page.Load());
    QLabel* desc = page.Courses().value(0)->findChild<QLabel*>("desc");
    QVERIFY(desc);
    // grab() draws the label into an image without the page being shown.
    const QImage shown = desc->grab().toImage();
    QCOMPARE(PlantedPictures::Count(shown, PlantedPictures::outside), 0);
    // This count is what gives the zero above its meaning: it shows that pictures are drawn at
    // all, so the other one is missing because it was held back.
    QVERIFY(PlantedPictures::Count(shown, PlantedPictures::inside) > 100);
}

void TestCourses::failingQueryShowsDatabaseError()
{
    // A QSqlQuery made from a statement runs it at once on the default connection.
    QSqlQuery("DROP TABLE courses");
    // The page tells the store's error channel, which the window shows as the database-error dialog.
    QSignalSpy failed(&StoreErrors::instance(), &StoreErrors::Failed);
    SCourses page;
    QVERIFY(!page.Load());
    // A page that failed to load stays hidden, whereas a successful Load() leaves it ready to be
    // shown.
    QVERIFY(page.isHidden());
    QCOMPARE(failed.size(), 1);
    // The signal carries the QSqlError itself, so the database's own message can be read from it.
    QVERIFY(failed.first().first().value<QSqlError>().text().contains("no such table: courses"));
}

void TestCourses::longLibraryBuildsWhatComesIntoView()
{
    insertLibrary(300, files->path());
    SCourses page(nullptr);
    // The height decides how many entries a screenful is, and so how many are built at the start.
    page.resize(350, 500);
    QVERIFY(page.Load());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // A screenful of entries is built; the rest wait, while the scroll bar already spans the whole list.
    QCOMPARE(page.Count(), 300);
    const int first = page.Courses().size();
    QVERIFY2(first > 0 && first < 60, qPrintable(QString::number(first)));
    QVERIFY(inView(&page, page.Courses().first()));
    QScrollBar* bar = page.Scroll()->verticalScrollBar();
    // The entries built fill about one screen, so a range of more than 20 screens has to include
    // room for the ones still missing. It is waited for because the layout settles through the
    // event loop.
    QTRY_VERIFY(bar->maximum() > 20 * page.Scroll()->viewport()->height());

    // Scrolled to the end, the oldest course is built and shows; every entry above it is there in order.
    for (int guard = 0; guard < 100 && !(page.Courses().size() == 300 && bar->value() == bar->maximum());
         ++guard) {
        // Each jump to the end builds more entries, which can change where the end is. The loop
        // therefore repeats until all 300 exist and the bar rests at its maximum; the limit of 100
        // rounds keeps a stuck list from hanging the test.
        bar->setValue(bar->maximum());
        QTest::qWait(1);
    }
    QCOMPARE(page.Courses().size(), 300);
    WCourse* oldest = page.Courses().last();
    QCOMPARE(oldest->name, QStringLiteral("course 0300"));
    QTRY_VERIFY(inView(&page, oldest));
    QStringList expected;
    for (int i = 1; i <= 300; ++i)
        expected << QStringLiteral("course %1").arg(i, 4, 10, QLatin1Char('0'));
    QCOMPARE(listedNames(&page), expected);

    // Asked for by its place, an entry far down is built with everything above it.
    SCourses again(nullptr);
    again.resize(350, 500);
    QVERIFY(again.Load());
    // Places count from 0, so place 250 is course 0251, and building it means building the 251
    // entries from 0 to 250. This page is never shown, so building does not depend on painting.
    WCourse* far = again.Course(250);
    QVERIFY(far);
    QCOMPARE(far->name, QStringLiteral("course 0251"));
    QCOMPARE(far->NameLabel()->text(),
             QChar(0x200F) + TextDirection::isolated(QStringLiteral("Course 0251")));
    QCOMPARE(again.Courses().size(), 251);
    // The last place is 299, so 300 is past the end and gives null.
    QVERIFY(!again.Course(300));
}

void TestCourses::searchFindsCoursesNeverShown()
{
    insertLibrary(300, files->path());
    SCourses page(nullptr);
    page.resize(350, 500);
    QVERIFY(page.Load());
    page.show();
    // Kept for the end of the test, where the list must hold more entries than this.
    const int built = page.Courses().size();
    QVERIFY(built < 60);
    // Looks only at entries that are built, so a match that is still waiting to be built does not
    // appear here.
    const auto visible = [&page] {
        QStringList names;
        for (WCourse* course : page.Courses())
            if (!course->isHidden()) names << course->name;
        return names;
    };

    // The oldest courses were never built; a search finds them by name and by description.
    page.Search(QStringLiteral("course 0299"));
    // Course 0299 lies far below the first screenful, so the entry has to be built because of the
    // search.
    QCOMPARE(visible(), QStringList({"course 0299"}));
    QTRY_VERIFY(inView(&page, page.Courses().last()));
    // "About" occurs only in the descriptions, so this match cannot come from a name. The ten
    // courses 0280 to 0289 fit.
    page.Search(QStringLiteral("about course 028"));
    QStringList expected;
    for (int i = 280; i <= 289; ++i)
        expected << QStringLiteral("course %1").arg(i, 4, 10, QLatin1Char('0'));
    // The matches that fill the view are built; the others follow as the filtered list is scrolled.
    QVERIFY(!visible().isEmpty());
    // How many matches fit the view is left open, but those built have to be the first ones of the
    // expected list, without a gap.
    QCOMPARE(visible(), expected.mid(0, visible().size()));
    QScrollBar* bar = page.Scroll()->verticalScrollBar();
    for (int guard = 0; guard < 100 && visible().size() < expected.size(); ++guard) {
        bar->setValue(bar->maximum());
        QTest::qWait(1);
    }
    QCOMPARE(visible(), expected);
    page.Search(QStringLiteral("nothing like it"));
    QVERIFY(visible().isEmpty());

    // Emptied, the search shows every course again, each in its place among those built meanwhile.
    page.Search(QString());
    const QStringList names = listedNames(&page);
    QStringList ordered = names;
    // The numbers are padded to four digits, so sorting as text gives the listed order. Entries
    // built for a search must have been put in their place and not added at the end.
    ordered.sort();
    QCOMPARE(names, ordered);
    QVERIFY(names.size() > built);
    // The screenful built at the start still leads the list without gaps; further down, courses
    // that no search called for may still be missing.
    for (int i = 0; i < built; ++i)
        QCOMPARE(names.at(i), QStringLiteral("course %1").arg(i + 1, 4, 10, QLatin1Char('0')));
    QCOMPARE(visible(), names);
}

void TestCourses::packageReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<CoursePackage::Problem>("problem");
    // The place of the offending course, counted from 0, or -1 when the trouble is not with a
    // single course. The column after it is how many courses the reader returns, which is 0 for
    // every package it refuses.
    QTest::addColumn<int>("badCourse");
    QTest::addColumn<int>("courses");
    using P = CoursePackage::Problem;
    // In capitals on purpose: packageReader() compares the bytes with those of the lower-case
    // form, so both have to be accepted.
    const QByteArray lid = "\"lid\": \"0123456789ABCDEF01234567\"";
    // The argument is put in as raw text, so a row can also supply something that is not a list.
    const auto package = [&](const QByteArray& courses) {
        return "{" + lid + ", \"courses\": " + courses + "}";
    };
    const QByteArray one =
        R"({"_id": "000000000000000000000001", "name": "One", "desc": "<b>d</b>", "img": "a.jpg"})";
    const QByteArray two = R"({"_id": "000000000000000000000002", "name": "Two"})";

    QTest::newRow("valid, two courses") << package("[" + one + "," + two + "]") << P::None << -1 << 2;
    QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n\x1a\n") << P::Foreign << -1 << 0;
    QTest::newRow("empty file") << QByteArray() << P::Foreign << -1 << 0;
    // The first 48 characters reach up to the opening bracket of the list, so a cut at 60 falls
    // inside the first course's "_id" and the text is no longer valid JSON.
    QTest::newRow("truncated") << package("[" + one).left(60) << P::Foreign << -1 << 0;
    QTest::newRow("JSON array") << QByteArray("[1, 2]") << P::Foreign << -1 << 0;
    QTest::newRow("some other JSON file")
        << QByteArray(R"({"name": "x", "version": 2})") << P::Foreign << -1 << 0;
    QTest::newRow("courses without lid")
        << QByteArray("{\"courses\": [" + one + "]}") << P::Foreign << -1 << 0;
    // With both keys present the file counts as a package, so a wrong identifier is reported as
    // such. Without "lid" at all, as in the row before, it counts as some other file.
    QTest::newRow("lid too short") << QByteArray("{\"lid\": \"0123\", \"courses\": [" + one + "]}")
                                   << P::PackageId << -1 << 0;
    QTest::newRow("lid not hex") << QByteArray("{\"lid\": \"0123456789abcdef0123456z\", \"courses\": [" +
                                               one + "]}")
                                 << P::PackageId << -1 << 0;
    QTest::newRow("lid a number") << QByteArray("{\"lid\": 5, \"courses\": [" + one + "]}") << P::PackageId
                                  << -1 << 0;
    QTest::newRow("no courses") << package("[]") << P::Empty << -1 << 0;
    QTest::newRow("courses not a list") << package(one) << P::Empty << -1 << 0;
    // One bad course refuses the whole package: the good one before it is not returned either.
    QTest::newRow("course not an object") << package("[" + one + ", \"x\"]") << P::Course << 1 << 0;
    QTest::newRow("course without _id") << package(R"([{"name": "x"}])") << P::Course << 0 << 0;
    QTest::newRow("_id with a path") << package(R"([{"_id": "../../../../etc/passwd0", "name": "x"}])")
                                     << P::Course << 0 << 0;
    QTest::newRow("name missing") << package(R"([{"_id": "000000000000000000000003"}])") << P::Course << 0
                                  << 0;
    QTest::newRow("name blank") << package(R"([{"_id": "000000000000000000000003", "name": " "}])")
                                << P::Course << 0 << 0;
    QTest::newRow("name a number") << package(R"([{"_id": "000000000000000000000003", "name": 3}])")
                                   << P::Course << 0 << 0;
    QTest::newRow("desc not text") << package(
                                          R"([{"_id": "000000000000000000000003", "name": "x", "desc": 1}])")
                                   << P::Course << 0 << 0;
    // The third course repeats the first, so the place reported is 2, that of the repetition.
    QTest::newRow("same course twice")
        << package("[" + one + "," + two + "," + one + "]") << P::Course << 2 << 0;
    // Spaces after the end are valid JSON, so the content alone would be accepted. The padding is
    // as long as the limit, and together with the package it goes over, so the size is the reason
    // for refusing.
    QTest::newRow("oversized") << package("[" + one + "]") + QByteArray(CoursePackage::maxBytes, ' ')
                               << P::Foreign << -1 << 0;
}

void TestCourses::packageReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(CoursePackage::Problem, problem);
    QFETCH(int, badCourse);
    QFETCH(int, courses);
    const CoursePackage package = CoursePackage::Read(bytes);
    QCOMPARE(package.problem, problem);
    QCOMPARE(package.badCourse, badCourse);
    QCOMPARE(package.courses.size(), courses);
    QCOMPARE(package.Valid(), problem == CoursePackage::Problem::None);
    // The identifiers have to come back as 12 raw bytes, and the description with its markup
    // unchanged.
    if (package.Valid()) {
        QCOMPARE(package.lid, QByteArray::fromHex("0123456789abcdef01234567"));
        QCOMPARE(package.courses.at(0).cid, courseId(1));
        QCOMPARE(package.courses.at(0).name, QStringLiteral("One"));
        QCOMPARE(package.courses.at(0).info.value("desc").toString(), QStringLiteral("<b>d</b>"));
    }
}

void TestCourses::addingWritesNewCourses()
{
    const QString file =
        writePackage(files->path(), packageBytes(lidA, {info("First", "d1", 1), info("Second", "d2", 2)}));
    const QString base = QDir(files->path()).filePath("Store");
    WSide side(nullptr);
    // The library is still empty, so the panel starts with the list hidden; adding has to bring it
    // up.
    QVERIFY(side.Courses()->isHidden());
    QVERIFY(side.AddCourses(file, base));
    QVERIFY(Dialogs::Open().isEmpty());

    QSqlQuery q("SELECT lid, cid, info, path, data, sync, last FROM courses ORDER BY cid");
    for (int n : {1, 2}) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toByteArray(), lidA);
        QCOMPARE(q.value(1).toByteArray(), courseId(n));
        QCOMPARE(QJsonDocument::fromJson(q.value(2).toByteArray()).object(),
                 n == 1 ? info("First", "d1", 1) : info("Second", "d2", 2));
        // The package file is indented, so a line break here would mean the text was copied as it
        // stood and not written in compact form.
        QVERIFY(!q.value(2).toByteArray().contains('\n'));
        // Each course gets its own folder under the chosen one, named with its 24 hex digits, and
        // the next check shows that it is made at once.
        QCOMPARE(q.value(3).toString(), base + "/" + QString::fromLatin1(courseId(n).toHex()));
        QVERIFY(QFileInfo(q.value(3).toString()).isDir());
        // Contents, sync and opening time stay NULL until the course is opened, which is also what
        // puts a new course after the opened ones in the list.
        for (int column : {4, 5, 6})
            QVERIFY(q.value(column).isNull());
    }
    QVERIFY(!q.next());
    QVERIFY(!side.Courses()->isHidden());
    QCOMPARE(listedNames(side.Courses()).size(), 2);
}

void TestCourses::addingLeavesPresentCoursesAlone()
{
    const QString base = QDir(files->path()).filePath("Store");
    // Differs from the package in name, folder and opening time, so overwriting any of the three
    // would show.
    insertCourse(lidA, courseId(1), info("Renamed By The Service"), "/somewhere/else", 5);
    const QString file =
        writePackage(files->path(), packageBytes(lidA, {info("First <i>", "", 1), info("Second", "", 2)}));
    WSide side(nullptr);
    // One new course is enough for success, even though the other is skipped.
    QVERIFY(side.AddCourses(file, base));
    QCOMPARE(courseRows(), 2);
    QSqlQuery q("SELECT info, path, last FROM courses WHERE cid = x'000000000000000000000001'");
    QVERIFY(q.next());
    QCOMPARE(QJsonDocument::fromJson(q.value(0).toByteArray()).object().value("name").toString(),
             QStringLiteral("Renamed By The Service"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("/somewhere/else"));
    QCOMPARE(q.value(2).toInt(), 5);
    QCOMPARE(Dialogs::Open().size(), 1);
    // The skipped course is named as the package names it, and escaped, since the dialog's text is
    // read as markup.
    QVERIFY(Dialogs::Text(Dialogs::Open().first()).contains("First &lt;i&gt;"));
    Dialogs::CloseAll();

    // The same package again adds nothing and says so.
    QVERIFY(!side.AddCourses(file, base));
    QCOMPARE(courseRows(), 2);
    QCOMPARE(Dialogs::Open().size(), 1);
    // Now "Second" is in the library too and is named among the courses already there.
    QVERIFY(Dialogs::Text(Dialogs::Open().first()).contains("Second"));
}

void TestCourses::addingRejectsBadFilesAndWritesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");
    QTest::newRow("foreign") << QByteArray("<html></html>") << "is not a course package";
    // This file also has an empty list; the identifier is checked first, so that is what the
    // message is about.
    QTest::newRow("package identifier")
        << QByteArray(R"({"lid": "x", "courses": []})") << "package identifier";
    QTest::newRow("empty") << packageBytes(lidA, {}) << "holds no course";
    // The reader counts courses from 0 and reports 1 here; the message for the user counts from 1
    // and says 2.
    QTest::newRow("damaged course") << packageBytes(lidA, {info("One", "", 1), QJsonObject{{"name", "x"}}})
                                    << "course 2";
}

void TestCourses::addingRejectsBadFilesAndWritesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    const QString file = writePackage(files->path(), bytes, "bad.velmora");
    const QString base = QDir(files->path()).filePath("Store");
    WSide side(nullptr);
    QVERIFY(!side.AddCourses(file, base));
    QCOMPARE(courseRows(), 0);
    // The storage folder is made only once the package has been accepted.
    QVERIFY(!QFileInfo::exists(base));
    QCOMPARE(Dialogs::Open().size(), 1);
    const QString text = Dialogs::Text(Dialogs::Open().first());
    QVERIFY2(text.contains(said) && text.contains("bad.velmora"), qPrintable(text));

    Dialogs::CloseAll();
    // A file that is not there is refused in the same way, with its name in the message.
    QVERIFY(!side.AddCourses(QDir(files->path()).filePath("missing.velmora"), base));
    QVERIFY(Dialogs::Text(Dialogs::Open().value(0)).contains("missing.velmora"));
}

void TestCourses::addingIsOneTransaction()
{
    // The second course's row cannot be written: the first must not stay either.
    QVERIFY(QSqlQuery().exec("CREATE TRIGGER refuse BEFORE INSERT ON courses WHEN NEW.cid = "
                             "x'000000000000000000000002' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QString file =
        writePackage(files->path(), packageBytes(lidA, {info("One", "", 1), info("Two", "", 2)}));
    const QString base = QDir(files->path()).filePath("Store");
    // First the library alone, where the error comes back in the result; further down the same
    // package goes through the panel, which has to pass the error on to the store's error signal.
    const CourseLibrary::Added added = CourseLibrary::Add(
        CoursePackage::Read(packageBytes(lidA, {info("One", "", 1), info("Two", "", 2)})), base);
    QVERIFY(added.error.isValid());
    QVERIFY(added.added.isEmpty());
    QCOMPARE(courseRows(), 0);
    // The rollback takes back only rows, so the first course's folder has to be dealt with
    // separately for nothing to remain.
    QVERIFY(!QFileInfo::exists(base + "/000000000000000000000001"));

    QSignalSpy failed(&StoreErrors::instance(), &StoreErrors::Failed);
    WSide side;
    QVERIFY(!side.AddCourses(file, base));
    QCOMPARE(courseRows(), 0);
    QCOMPARE(failed.size(), 1);
    // The text given to RAISE in the trigger comes through, which shows that the cause itself is
    // reported.
    QVERIFY(failed.first().first().value<QSqlError>().text().contains("refused"));

    // Once the cause is gone the same file adds both.
    QVERIFY(QSqlQuery().exec("DROP TRIGGER refuse"));
    // Works with the same panel and the same file, so the failed attempt left neither an open
    // transaction nor rows in the way.
    QVERIFY(side.AddCourses(file, base));
    QCOMPARE(courseRows(), 2);
}

void TestCourses::addingToolStoresAnAbsoluteFolder()
{
    // A script names the storage folder relative to where it runs; the row must not depend on that.
    const QString file = writePackage(files->path(), packageBytes(lidA, {info("First", "", 1)}));
    QProcess tool;
    // The relative path below is resolved by the tool's own process, so its working folder is what
    // the stored path has to start with.
    tool.setWorkingDirectory(files->path());
    tool.start(QStringLiteral(VELMORA_BINARY_DIR "/tools/velmora-add"), {file, QStringLiteral("rel/Store")});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    // The tool has finished by now, so its row can be read here through the test's own connection.
    QSqlQuery q("SELECT path FROM courses");
    QVERIFY(q.next());
    const QString stored = q.value(0).toString();
    QCOMPARE(stored,
             QDir(files->path()).absoluteFilePath("rel/Store/") + QString::fromLatin1(courseId(1).toHex()));
    QVERIFY(QFileInfo(stored).isDir());
}

void TestCourses::emptyLibraryShowsWelcome()
{
    WSide side(nullptr);
    QVERIFY(side.Courses()->isHidden());
    QVERIFY(!side.Welcome()->isHidden());
    QCOMPARE(side.Welcome()->AddButton()->text(), QStringLiteral("Add Course"));
    QVERIFY(side.Welcome()->Back()->isHidden());

    const QString file = writePackage(files->path(), packageBytes(lidA, {info("One", "", 1)}));
    QVERIFY(side.AddCourses(file, QDir(files->path()).filePath("Store")));
    QVERIFY(side.Welcome()->isHidden());
    QVERIFY(!side.Courses()->isHidden());
    QCOMPARE(side.Courses()->AddButton()->toolTip(), QStringLiteral("Add Course"));

    // The rows go without the panel being told; ShowCourses() has to look at the table again and
    // return to the welcome page.
    QSqlQuery("DELETE FROM courses");
    side.ShowCourses();
    QVERIFY(side.Courses()->isHidden());
    QVERIFY(!side.Welcome()->isHidden());
}

void TestCourses::openCourseReplacesTheListUntilShowCourses()
{
    // Needed only here, as this is the one test that shows contents with a lesson inside the
    // panel; the others do without the icons.
    Shared::BuildIcons();
    insertCourse(lidA, courseId(1), info("One"), files->path());
    WSide side(nullptr);
    // The contents page is expected to exist after Init(), while the list was already there once
    // the panel was built.
    side.Init();
    QVERIFY(side.Contents());
    QVERIFY(side.Contents()->isHidden());
    QVERIFY(!side.Courses()->isHidden());

    const QJsonArray contents{
        QJsonObject{{"_id", "0000000000000000000000aa"}, {"type", "txt"}, {"stat", 1}, {"name", "Page"}}};
    side.ShowCourse(QDir(files->path()), info("One"), contents, QJsonObject());
    QVERIFY(side.Courses()->isHidden());
    // The list is disabled as well as hidden, so a further click cannot open a second course.
    QVERIFY(!side.Courses()->isEnabled());
    QVERIFY(side.Welcome()->isHidden());
    QVERIFY(!side.Contents()->isHidden());

    side.ShowCourses();
    QVERIFY(side.Contents()->isHidden());
    QVERIFY(!side.Courses()->isHidden());
    // Enabled again as well as shown; left disabled, the list would ignore every click.
    QVERIFY(side.Courses()->isEnabled());
}

// Makes the main function with an application object and runs the slots. The included file below
// holds the meta-object code that the Q_OBJECT classes need when they are defined in a source
// file.
QTEST_MAIN(TestCourses)
#include "tst_courses.moc"
