/*
 * Drives the course contents page with small and large courses given as JSON and checks the
 * widgets, records and signals that come out. Tests fill the page through its Show, then act as a
 * user would with clicks, typed queries, selection and scrolling, and read the result back through
 * the lookup helpers at the top. One Settings object and one parsed fixture serve the whole run,
 * while the page and its course folder are new for each test. Page rows are built on demand, so
 * whether a helper reads existing rows or causes them to be made matters to what a test proves.
 */
#include "app/Resources.h"
#include "app/Shared.h"
#include "app/Startup.h"
#include "engine/MediaFile.h"
#include "library/PreparedContents.h"
#include "library/SCourse.h"
#include "library/SearchRule.h"
#include "library/WAction.h"
#include "library/WExam.h"
#include "library/WMedia.h"
#include "library/WSegHead.h"
#include "library/WSegment.h"
#include "library/WSide.h"
#include "library/WText.h"
#include "store/Settings.h"
#include "support/PlantedPictures.h"
#include "support/TestData.h"
#include "text/TextDirection.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Invisible direction marks expected in front of entry names and descriptions. Which of the two is
// used depends on settings->ltr; init sets that to false, so most expectations here use the
// right-to-left one.
const QString rtlMark = QString(QChar(0x200F));
const QString ltrMark = QString(QChar(0x200E));

// Parses the course document used by showFixture. Content that is not valid JSON gives an empty
// object here, which would show up later as missing rows and not as an error at this point.
QJsonObject fixture()
{
    QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/tests/data/contents_course.json"));
    // A QVERIFY cannot be used in a function that returns a value, and no test can run without the
    // document, so a missing file ends the whole program.
    if (!file.open(QIODevice::ReadOnly)) qFatal("fixture missing");
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Segments and entries directly on the page, in layout order.
QList<WSearch*> pageItems(SCourse* page)
{
    // The cast drops whatever in the layout is no WSearch, including spacers, whose widget() is
    // null. On a long course the layout holds just the rows built so far, so the result may be far
    // shorter than the course.
    QList<WSearch*> items;
    QVBoxLayout* layout = page->Layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto* item = qobject_cast<WSearch*>(layout->itemAt(i)->widget())) items << item;
    return items;
}

// Every entry of the page, top level and inside segments, in display order; the rows of closed
// segments are made for the asking.
QList<WContent*> allEntries(SCourse* page)
{
    // Asking has a side effect: Entries() builds the rows of a segment that has never been opened,
    // without opening it. A test that must prove rows were not built reads the segment's entries
    // field instead, which stays as it is.
    QList<WContent*> entries;
    for (WSearch* item : pageItems(page)) {
        if (auto* segment = qobject_cast<WSegment*>(item)) {
            for (WContent* entry : segment->Entries())
                entries << entry;
        } else {
            // Whatever is no segment is taken to be an entry. Another kind of WSearch in the
            // layout would put a null in the list, and entryNamed reads through each pointer it
            // gets.
            entries << qobject_cast<WContent*>(item);
        }
    }
    // Segments themselves are left out; their entries stand in the place of the segment, so the
    // order matches the numbering of the lessons.
    return entries;
}

// Visibility in Qt depends on the parents, so rows inside a closed segment never count as visible.
// Tests that judge rows by isVisible call this first. It goes past the head and its click
// handling, straight to the segment's state.
void openAll(SCourse* page)
{
    for (WSearch* item : pageItems(page))
        if (auto* segment = qobject_cast<WSegment*>(item)) segment->SetOpen(true);
}

// Finds a row by its title exactly as in the document, upper and lower case included. The result
// is null when no title matches and also when the first match is not a T, so asking for a WExam
// checks the row's class as well. Through allEntries it builds the rows of closed segments that
// are on the page.
template <typename T = WContent> T* entryNamed(SCourse* page, const QString& title)
{
    for (WContent* entry : allEntries(page))
        if (entry->entry.title == title) return qobject_cast<T*>(entry);
    return nullptr;
}

// Compares with the segment's name, which is the lower-case form used for searching: "intro" finds
// the segment titled "Intro". Segments whose row is not built are not found, and the large-course
// tests use a null result to show just that.
WSegment* segmentNamed(SCourse* page, const QString& name)
{
    for (WSearch* item : pageItems(page))
        if (auto* segment = qobject_cast<WSegment*>(item); segment && segment->name == name) return segment;
    return nullptr;
}

// Gives an empty string both for a label without text and for a label that does not exist. Where
// the absence of the label is the point, as with the durations in entryLook, the tests call
// findChild themselves.
QString labelText(QWidget* entry, const char* objectName)
{
    // The description label is also a QLabel; look only at the entry's own row and its direct labels.
    const auto* label = entry->findChild<QLabel*>(QLatin1String(objectName));
    return label ? label->text() : QString();
}

// Keeps the order of the menu, so comparing with a list checks the order and also that nothing
// else is there: an action without text would add an empty string.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// The text must match in full. A missing action gives null, and callers trigger the result
// directly, so they first bring the file and settings into a state in which the menu offers it.
QAction* menuAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

// Sends a press and a release to the middle of the target, whichever child lies there on screen,
// because the events go to the widget named and not through a window lookup.
void release(QWidget* target, Qt::MouseButton button)
{
    QTest::mouseClick(target, button, Qt::NoModifier, target->rect().center());
}

// Whether some of the widget shows inside the page's scroll area.
bool inView(SCourse* page, QWidget* widget)
{
    // isVisible alone stays true for a row scrolled out of sight, hence the second check in
    // viewport coordinates. A row 40 high at y = -50 ends at -11 and is out of view; one 60 high
    // at the same place reaches y = 9 and counts. The widget must be a descendant of the viewport
    // for mapTo to work.
    const QWidget* view = page->Scroll()->viewport();
    const QRect placed(widget->mapTo(view, QPoint(0, 0)), widget->size());
    return widget->isVisible() && placed.intersects(view->rect());
}

// Makes a file of an exact length, standing for a partly or wholly fetched lesson. A failing
// QVERIFY returns from this helper and marks the test as failed, but the calling test goes on with
// its next line.
void writeFile(const QString& path, qint64 length)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A header's first byte says the file's kind: this program's own.
    QByteArray bytes(int(length), 'x');
    // An empty file is a case of its own in the menu tests and has no first byte to set.
    if (length > 0) bytes[0] = char(MediaFile::currentKind);
    QVERIFY(file.write(bytes) == length);
}

} // namespace

// Records the links the page hands to the desktop.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    // In the order the links arrived, so one comparison checks both which links got through and
    // their order.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls the handler by the name "open" through the meta-object system, so it
    // has to stay a slot with this name and a single QUrl argument.
    void open(const QUrl& url) { opened << url; }
};

// QtTest runs the private slots in the order declared, each between init and cleanup. A slot
// ending in _data is no test of its own: it supplies the rows for the test of the same name, and
// each row gets its own init and cleanup.
class TestContents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void numbersAndSegments();
    void preparedLayoutPlacesEverySegmentAndEntry();
    void publisherTextIsShownAsTyped();
    void descriptionsShowOnlyTheCoursesPictures();
    void entryLook();
    void entriesShareTheIconTable();
    void recordsCarryTheDocumentValues();
    void eachEntryNamesTheExamItWaitsFor();
    void passedExamsFromTheUserRecord();
    void search_data();
    void search();
    void searchFieldLowerCasesTheQuery();
    void selectionOpensAndLocksTheSegment();
    void headClicksToggleTheSegment();
    void headPaintsItsArrowAtTheFarEnd();
    void clicksAskTheWindowToOpen();
    void rightClickShowsTheMenu();
    void menuByFileLength_data();
    void menuByFileLength();
    void menuActionsReachTheWindow();
    void deleteAsksFirst();
    void descriptionLinksOpenOnlyWebAndMail();
    void showReplacesThePreviousCourse();
    void directionMarkFollowsTheLanguage();
    void largeCourseBuildsWhatComesIntoView();
    void searchFindsEntriesNeverShown();
    void searchShowsAnOpenSegmentsRowsAgain();
    void onDiskMarksMakeNoRowOfAClosedSegment();
    void rowsKeepTheirPlacesAfterAFilter();
    void farRowsAreMadeAgainInTheirPlaces();
    void selectingAFarEntryScrollsToIt();

private:
    // An empty record stands for "use the fixture's own", so a course without any record cannot be
    // shown through this helper; menuActionsReachTheWindow passes an empty one to Show's
    // counterpart directly.
    void showFixture(const QJsonObject& record = QJsonObject());
    // Three lessons, then 50 segments of 40 text pages each, on a page shown on screen.
    void showLarge();
    // Looks in the page's records and not among its rows, so it also works for an entry whose row
    // was never built.
    QByteArray idOf(const QString& title) const;

    // data and settings live from initTestCase to cleanupTestCase, folder and page from init to
    // cleanup. The order of declaration matters if a reset is skipped: members are destroyed from
    // the last to the first, so the page still goes before its folder and the settings before the
    // data.
    std::unique_ptr<TestData> data;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<SCourse> page;
    QJsonObject course;
};

// Prepares what the widgets share, once, before any page exists. The icon table built here is the
// one entriesShareTheIconTable compares with.
void TestContents::initTestCase()
{
    data = std::make_unique<TestData>();
    // A failure in initTestCase makes QtTest skip the tests, so nothing runs without an open
    // database.
    QVERIFY(data->openDatabase());
    settings = std::make_unique<Settings>();
    InitResources();
    Startup::DressApplication();
    Shared::BuildMetrics();
    Shared::BuildIcons();
    course = fixture();
}

// Several tests change vlow or ltr on the shared Settings object, and a failing test returns early
// without putting them back. Setting both here keeps one test from changing the outcome of the
// next.
void TestContents::init()
{
    settings->vlow = false;
    settings->ltr = false;
    // A new folder for each test and each data row: a lesson file written by one would otherwise
    // change the menus and marks seen by the next.
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    page = std::make_unique<SCourse>();
    // The size is fixed because results depend on it: the width decides where long titles are cut,
    // the height how many rows of a large course are built.
    page->resize(350, 700);
}

// Runs after failed tests too, so it must cope with whatever they left behind.
void TestContents::cleanup()
{
    // A dialog is a window of its own yet still a child of the page, so it is listed among the
    // top-level widgets when a test stops halfway. Deleting it first takes it off its parent's
    // list, so the page does not delete it a second time. The loop runs over a copy of the list,
    // which deletions do not disturb.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<WDialog*>(widget)) delete widget;
    // The folder's destructor removes the directory from disk, so the page that refers to it goes
    // first.
    page.reset();
    folder.reset();
}

// Reverse of the order in initTestCase.
void TestContents::cleanupTestCase()
{
    settings.reset();
    data.reset();
}

// Show also makes the page visible, as numbersAndSegments checks, so tests can judge visibility
// right after this call. Calling it again in the same test replaces the rows, and pointers to the
// earlier ones must not be used.
void TestContents::showFixture(const QJsonObject& record)
{
    page->Show(QDir(folder->path()), course.value("info").toObject(), course.value("contents").toArray(),
               record.isEmpty() ? course.value("record").toObject() : record);
}

// Gives 3 + 50 * 40 = 2003 entries on 3 + 50 = 53 page rows. Chapter s holds lessons 4 + 40s to 43
// + 40s: chapter 00 has 0004 to 0043, chapter 49 has 1964 to 2003. Lesson 1990 is therefore in
// chapter 49 and lesson 0044 is the first of chapter 01; later tests count on these places.
void TestContents::showLarge()
{
    QJsonArray contents;
    int lesson = 0;
    // An id is one letter and a number padded to 23 digits, 24 hexadecimal digits in all, with "a"
    // for lessons and "b" for segments so the two cannot collide. Names are padded with zeros too,
    // which makes sorting them as text the same as sorting them by number.
    const auto addLesson = [&] {
        ++lesson;
        contents.append(
            QJsonObject{{"_id", QStringLiteral("a%1").arg(lesson, 23, 10, QLatin1Char('0'))},
                        {"type", "txt"},
                        {"stat", 1},
                        {"time", 3},
                        {"name", QStringLiteral("Lesson %1").arg(lesson, 4, 10, QLatin1Char('0'))}});
    };
    // These come before the first segment and so stand directly on the page.
    for (int i = 0; i < 3; ++i)
        addLesson();
    // Order in the array is what ties lessons to a segment: a lesson belongs to the segment that
    // precedes it, so each segment is added before its forty lessons.
    for (int segment = 0; segment < 50; ++segment) {
        contents.append(
            QJsonObject{{"_id", QStringLiteral("b%1").arg(segment, 23, 10, QLatin1Char('0'))},
                        {"type", "seg"},
                        {"stat", 1},
                        {"name", QStringLiteral("Chapter %1").arg(segment, 2, 10, QLatin1Char('0'))},
                        {"desc", "<p>What it covers</p>"}});
        for (int i = 0; i < 40; ++i)
            addLesson();
    }
    page->resize(350, 700);
    page->Show(QDir(folder->path()), QJsonObject{{"name", "Large"}}, contents, QJsonObject());
    // How many rows are built depends on the size of the view on screen, so the tests wait here
    // until the window is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
}

// An unknown title gives an empty id. Handing that to Select takes the selection away, as
// selectingAFarEntryScrollsToIt shows, so a misspelt title would not be noticed here.
QByteArray TestContents::idOf(const QString& title) const
{
    for (const CourseEntry& entry : page->Contents().entries)
        if (entry.title == title) return entry.id;
    return QByteArray();
}

// Checks the numbering across segments: Welcome and Podcast take 1 and 2, Intro holds 3 to 5, the
// unshown 6 leaves a gap, and Advanced goes on with 7 to 9. Numbers run through the whole course
// and do not start again in a segment.
void TestContents::numbersAndSegments()
{
    showFixture();
    QVERIFY(page->isVisible());
    QCOMPARE(page->Title()->text(), TextDirection::isolated(QStringLiteral("Test Course")));

    // Two lessons above the first segment; the hidden segment's lesson stays in "Intro"; the unknown
    // kind takes number 6 although nothing shows it.
    const QList<WSearch*> items = pageItems(page.get());
    QCOMPARE(items.size(), 4);
    QCOMPARE(labelText(items.at(0), "name"), rtlMark + TextDirection::isolated("1. Welcome"));
    QCOMPARE(labelText(items.at(1), "name"), rtlMark + TextDirection::isolated("2. Podcast"));
    // The casts check the order as well: a lesson in either place would give null and fail the
    // next line.
    auto* intro = qobject_cast<WSegment*>(items.at(2));
    auto* advanced = qobject_cast<WSegment*>(items.at(3));
    QVERIFY(intro && advanced);
    // All segments start closed: only their heads and the top-level lessons show. The body of a
    // closed segment and its rows are not made at all until it first opens.
    for (WSegment* segment : {intro, advanced}) {
        // These checks read the fields and look for existing children, since calling Entries() or
        // entryNamed here would build the very rows that must be absent.
        QVERIFY(!segment->open);
        QVERIFY(!segment->body);
        QVERIFY(segment->head->isVisible());
        QVERIFY(segment->entries.isEmpty());
        QVERIFY(!segment->findChild<WContent*>());
    }
    QVERIFY(items.at(0)->isVisible());

    // After this the entries fields are filled, so the loops below can read them without asking
    // for rows.
    openAll(page.get());
    QStringList introTitles, advancedTitles;
    for (WContent* entry : intro->entries)
        introTitles << labelText(entry, "name");
    for (WContent* entry : advanced->entries)
        advancedTitles << labelText(entry, "name");
    QCOMPARE(introTitles, QStringList({rtlMark + TextDirection::isolated("3. Reading"),
                                       rtlMark + TextDirection::isolated("4. Quiz One"),
                                       rtlMark + TextDirection::isolated("5. INTRO to tools")}));
    QCOMPARE(advancedTitles, QStringList({rtlMark + TextDirection::isolated("7. Downloads page"),
                                          rtlMark + TextDirection::isolated("8. Final"),
                                          rtlMark + TextDirection::isolated("9. Bonus")}));
    QCOMPARE(intro->head->Title(), TextDirection::isolated(QStringLiteral("Intro")));
    // A segment with a description shows it first in its body; one without has none.
    QCOMPARE(qobject_cast<QLabel*>(intro->bodyLayout->itemAt(0)->widget())->objectName(),
             QStringLiteral("desc"));
    // Entries of this segment have not been selected, so none has made a description label of its
    // own yet.
    QVERIFY(!advanced->findChild<QLabel*>("desc"));
}

// Checks that the lists in PreparedContents agree with each other. pageRows and kinds run in
// parallel, with kind 0 for a segment and 1 for an entry standing on the page itself. segmentRow
// leads from a segment to its page row, and entryRow from an entry to the row that shows it: for
// Reading that is the row of Intro, for Welcome a row of its own.
void TestContents::preparedLayoutPlacesEverySegmentAndEntry()
{
    const PreparedContents read = PreparedContents::Read(course.value("contents").toArray(),
                                                         course.value("record").toObject(), QString());
    const CourseContents& contents = read.contents;
    QCOMPARE(read.pageRows.size(), read.kinds.size());
    // Every segment has a page row of its own, every entry the row of its segment or its own.
    for (int s = 0; s < contents.segments.size(); ++s) {
        // Negative for a segment that has no page row, which leaves nothing to compare.
        const int row = read.segmentRow.at(s);
        if (row < 0) continue;
        QVERIFY(read.pageRows.at(row).segment);
        QCOMPARE(read.pageRows.at(row).index, s);
        QCOMPARE(read.kinds.at(row), 0);
        // Both directions are checked: the segment lists the entry, and the entry names the
        // segment and its row.
        for (int e : read.segmentEntries.at(s)) {
            QCOMPARE(contents.entries.at(e).segment, s);
            QCOMPARE(read.entryRow.at(e), row);
        }
    }
    // Counts the entries checked, so that a document read as empty cannot pass with loops that
    // never ran.
    int listed = 0;
    for (const CourseContents::Row& row : contents.rows) {
        if (row.segment) continue;
        ++listed;
        // The index in a Row refers to the segments or to the entries depending on its segment
        // flag, so segments are skipped before it is used on entries. The last comparison below
        // takes addresses: both lookups must lead to the same element, not to two that look alike.
        const int at = read.entryRow.at(row.index);
        QVERIFY(at >= 0);
        if (contents.entries.at(row.index).segment < 0) {
            QCOMPARE(read.pageRows.at(at).index, row.index);
            QCOMPARE(read.kinds.at(at), 1);
        }
        // The index finds the first entry of an identifier, as the contents' own lookup does.
        QCOMPARE(&contents.entries.at(read.entryIndex.value(contents.entries.at(row.index).id)),
                 contents.Find(contents.entries.at(row.index).id));
    }
    QVERIFY(listed > 0);
    // The page shows it as the document read here would show.
    page->Show(QDir(folder->path()), course.value("info").toObject(),
               PreparedContents::Read(course.value("contents").toArray(), course.value("record").toObject(),
                                      folder->path()));
    QCOMPARE(pageItems(page.get()).size(), 4);
    QCOMPARE(page->Contents().entries.size(), contents.entries.size());
}

// Uses one title full of markup for the course, a segment and a lesson, and a description with a
// remote picture. The text has to appear character by character, and the local server must not be
// contacted, whatever is built, selected or painted.
void TestContents::publisherTextIsShownAsTyped()
{
    // Anything that asked the network for a picture would knock here.
    QTcpServer watcher;
    // The system picks a free port, which then goes into the picture's address below.
    QVERIFY(watcher.listen(QHostAddress::LocalHost));
    const QString remote = QStringLiteral("http://127.0.0.1:%1/p.png").arg(watcher.serverPort());
    const QString title = QStringLiteral("<b>x</b><img src=%1>").arg(remote);
    const QJsonArray contents{
        QJsonObject{{"_id", "b00000000000000000000001"}, {"type", "seg"}, {"stat", 1}, {"name", title}},
        QJsonObject{{"_id", "b00000000000000000000002"},
                    {"type", "vid"},
                    {"stat", 1},
                    {"name", title},
                    {"desc", QStringLiteral("<p>see <img src=\"%1\"></p>").arg(remote)},
                    {"cdn", QJsonArray{1, 0}},
                    {"size", QJsonArray{10, 0}}}};
    page->Show(QDir(folder->path()), QJsonObject{{"name", title}}, contents, QJsonObject());
    openAll(page.get());
    WContent* entry = allEntries(page.get()).value(0);
    QVERIFY(entry);
    // Selecting makes the description label, the one place here where the markup is rendered and
    // the picture could be asked for.
    entry->SetSelected(true);
    page->show();
    // Painting matters: rich text may fetch its pictures only when it is laid out and drawn.
    page->grab();

    QCOMPARE(page->Title()->textFormat(), Qt::PlainText);
    // Long titles are cut at the end; what shows is the characters as typed.
    QVERIFY(page->Title()->text().startsWith(QChar(0x2068) + QStringLiteral("<b>x</b><img src=")));
    auto* name = entry->findChild<QLabel*>("name");
    QCOMPARE(name->textFormat(), Qt::PlainText);
    QVERIFY(name->text().contains(QStringLiteral("1. <b>x</b><img src=")));
    // A tool tip that looks like markup would be rendered as markup; it shows the characters instead.
    QVERIFY(name->toolTip().contains(title.toHtmlEscaped()));
    // SearchRule::Copy turns the title into the form kept in the segment's name, which is what
    // segmentNamed compares.
    WSegment* segment = segmentNamed(page.get(), SearchRule::Copy(title));
    QVERIFY(segment);
    // The head paints its title as plain text; its tool tip shows the characters too.
    QVERIFY(segment->head->Title().startsWith(QChar(0x2068) + QStringLiteral("<b>x</b><img src=")));
    QVERIFY(segment->head->toolTip().contains(title.toHtmlEscaped()));
    QVERIFY(entry->descLabel && entry->descLabel->isVisible());

    // A request would start from the event loop and arrive a little later, so the loop runs for a
    // moment before the server is asked.
    QTest::qWait(200);
    QVERIFY(!watcher.hasPendingConnections());
    QVERIFY(!watcher.waitForNewConnection(0));
}

// Puts the same two pictures in the description of a segment and of a lesson, one file inside the
// course folder and one outside it. What counts is the painted label: the inner picture shows in
// it, the outer one does not.
void TestContents::descriptionsShowOnlyTheCoursesPictures()
{
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("red.png"));
    const QString inside = QDir(folder->path()).filePath(QStringLiteral("data/green.png"));
    QVERIFY(PlantedPictures::Write(outside, PlantedPictures::outside));
    QVERIFY(PlantedPictures::Write(inside, PlantedPictures::inside));
    const QString desc =
        QStringLiteral("<p>look <img src=\"%1\"> and <img src=\"%2\"></p>").arg(outside, inside);
    const QJsonArray contents{QJsonObject{{"_id", "b00000000000000000000001"},
                                          {"type", "seg"},
                                          {"stat", 1},
                                          {"name", "Part"},
                                          {"desc", desc}},
                              QJsonObject{{"_id", "b00000000000000000000002"},
                                          {"type", "vid"},
                                          {"stat", 1},
                                          {"name", "Lesson"},
                                          {"desc", desc},
                                          {"cdn", QJsonArray{1, 0}},
                                          {"size", QJsonArray{10, 0}}}};
    page->Show(QDir(folder->path()), QJsonObject{{"name", "Course"}}, contents, QJsonObject());
    page->show();
    openAll(page.get());
    // The lesson is the first and sole entry, and it sits in the segment "Part".
    WContent* entry = allEntries(page.get()).value(0);
    QVERIFY(entry);
    entry->SetSelected(true);
    WSegment* segment = segmentNamed(page.get(), SearchRule::Copy(QStringLiteral("Part")));
    QVERIFY(segment);
    QLabel* segmentDesc = segment->findChild<QLabel*>(QStringLiteral("desc"));
    QVERIFY(segmentDesc);
    QVERIFY(entry->descLabel);
    for (QLabel* label : {segmentDesc, entry->descLabel}) {
        const QImage shown = label->grab().toImage();
        // The two counts need each other: with the first alone, a label that drew no pictures at
        // all would pass.
        QCOMPARE(PlantedPictures::Count(shown, PlantedPictures::outside), 0);
        QVERIFY(PlantedPictures::Count(shown, PlantedPictures::inside) > 100);
    }
}

// Goes through the visible parts of a row: durations, description and the cutting of long titles.
// The segments are opened first so that a shown description counts as visible.
void TestContents::entryLook()
{
    showFixture();
    openAll(page.get());
    // Durations: 330000 ms, 3900000 ms, 3 minutes of reading, a 90-minute exam, 1500 ms; none for 0.
    QCOMPARE(labelText(entryNamed(page.get(), "Welcome"), "time"), QStringLiteral("5:30"));
    // 3900000 ms are 3900 s, that is 1 h and 5 min; with an hour present the minutes take two
    // digits. Welcome's 330 s have no hours and read 5:30.
    QCOMPARE(labelText(entryNamed(page.get(), "Podcast"), "time"), QStringLiteral("1:05:00"));
    QCOMPARE(labelText(entryNamed(page.get(), "Reading"), "time"), QStringLiteral("3:00"));
    QCOMPARE(labelText(entryNamed(page.get(), "Quiz One"), "time"), QStringLiteral("1:30:00"));
    // 1500 ms are cut to whole seconds, not rounded: 1, not 2.
    QCOMPARE(labelText(entryNamed(page.get(), "Bonus"), "time"), QStringLiteral("0:01"));
    // A duration of 0 makes no label at all, which labelText could not tell from an empty one.
    QVERIFY(!entryNamed(page.get(), "INTRO to tools")->findChild<QLabel*>("time"));
    QVERIFY(!entryNamed(page.get(), "Final")->findChild<QLabel*>("time"));

    // A description with text gets a label when the row is first selected, kept hidden once it is not;
    // "<p> </p>" and "" get none.
    WContent* welcome = entryNamed(page.get(), "Welcome");
    QVERIFY(!welcome->descLabel);
    welcome->SetSelected(true);
    QVERIFY(welcome->descLabel && welcome->descLabel->isVisible());
    QVERIFY(welcome->descLabel->text().contains(rtlMark + "<p>First <b>lesson</b>"));
    welcome->SetSelected(false);
    // isHidden asks about the label itself; isVisible would also be false if some parent were
    // hidden, and so would prove less.
    QVERIFY(welcome->descLabel->isHidden());
    // Selecting is what would make the label, so each row is selected before its absence is
    // checked.
    for (const char* title : {"Reading", "Podcast"}) {
        entryNamed(page.get(), title)->SetSelected(true);
        QVERIFY(!entryNamed(page.get(), title)->descLabel);
        entryNamed(page.get(), title)->SetSelected(false);
    }

    // A long title is cut to the shared width; the tooltip keeps it whole.
    const QString longName = QString("Lesson ").repeated(40).trimmed();
    QJsonArray contents;
    contents.append(
        QJsonObject{{"_id", "a000000000000000000000ff"}, {"type", "txt"}, {"stat", 1}, {"name", longName}});
    page->Show(QDir(folder->path()), QJsonObject{{"name", longName}}, contents, QJsonObject());
    WContent* entry = entryNamed(page.get(), longName);
    auto* name = entry->findChild<QLabel*>("name");
    QVERIFY(name->text().startsWith(rtlMark + QChar(0x2068) + "1. Lesson"));
    // The ellipsis stands before the closing isolate: the title is cut inside the pair of
    // direction characters, so the pair stays complete and cannot upset the text after it.
    QVERIFY(name->text().endsWith(QString(QChar(0x2026)) + QChar(0x2069)));
    // The label also carries a direction mark, two isolates and the number, yet must be shorter
    // than the 279 characters of the title, so a good part was really cut.
    QVERIFY(name->text().size() < longName.size());
    // The tool tip holds the title alone, without the number and the direction mark of the label.
    QCOMPARE(name->toolTip(), TextDirection::isolated(longName));
    QVERIFY(page->Title()->text().endsWith(QString(QChar(0x2026)) + QChar(0x2069)));
}

// Copies of a QPixmap share their data and return the same cacheKey, whereas a second rendering
// gets another even if it looks the same. Comparing keys thus shows that the rows use the shared
// table.
void TestContents::entriesShareTheIconTable()
{
    showFixture();
    openAll(page.get());
    const auto& icons = Shared::Icons();
    // An entry has several labels; the first one that carries a pixmap is its icon.
    const auto iconOf = [](WContent* entry) {
        QList<QLabel*> labels = entry->findChildren<QLabel*>();
        for (QLabel* label : labels)
            if (!label->pixmap(Qt::ReturnByValue).isNull()) return label->pixmap(Qt::ReturnByValue);
        return QPixmap();
    };
    // The same pixmap object as the table's, not a fresh rendering per entry.
    QCOMPARE(iconOf(entryNamed(page.get(), "Welcome")).cacheKey(), icons.value("vid").cacheKey());
    QCOMPARE(iconOf(entryNamed(page.get(), "Bonus")).cacheKey(), icons.value("vid").cacheKey());
    QCOMPARE(iconOf(entryNamed(page.get(), "Podcast")).cacheKey(), icons.value("aud").cacheKey());
    QCOMPARE(iconOf(entryNamed(page.get(), "Reading")).cacheKey(), icons.value("txt").cacheKey());
    QCOMPARE(iconOf(entryNamed(page.get(), "Downloads page")).cacheKey(), icons.value("dls").cacheKey());
    QCOMPARE(iconOf(entryNamed(page.get(), "Quiz One")).cacheKey(), icons.value("exm").cacheKey());
    // The head's arrow comes from the same table: "uw" while the segment is closed, "dw" while it
    // is open.
    WSegment* intro = segmentNamed(page.get(), "intro");
    intro->SetOpen(false);
    QCOMPARE(intro->head->Arrow().cacheKey(), icons.value("uw").cacheKey());
    intro->SetOpen(true);
    QCOMPARE(intro->head->Arrow().cacheKey(), icons.value("dw").cacheKey());
}

// Follows one entry of each class from the document to its record. Kinds are 0 for media, 1 for
// text and 2 for exams, and durations are in seconds whatever unit the document uses: 330000 ms
// become 330, 3 minutes 180 and 90 minutes 5400.
void TestContents::recordsCarryTheDocumentValues()
{
    showFixture();
    auto* welcome = entryNamed<WMedia>(page.get(), "Welcome");
    QVERIFY(welcome);
    QCOMPARE(welcome->entry.kind, 0);
    QCOMPARE(welcome->entry.id, QByteArray::fromHex("a00000000000000000000001"));
    QCOMPARE(welcome->entry.duration, 330);
    QVERIFY(!welcome->entry.audio);
    // Index 0 is the normal file and index 1 the low one, in sizes and masks alike.
    QCOMPARE(welcome->entry.sizes[0], qint64(1000));
    QCOMPARE(welcome->entry.sizes[1], qint64(400));
    QCOMPARE(welcome->entry.masks[0], 1);
    QCOMPARE(welcome->entry.masks[1], 2);
    QCOMPARE(welcome->entry.title, QStringLiteral("Welcome"));
    // The widget's name is the lower-case copy used for searching; the record beside it keeps the
    // title as written.
    QCOMPARE(welcome->name, QStringLiteral("welcome"));
    QCOMPARE(welcome->entry.picture, QStringLiteral("welcome.png"));
    QCOMPARE(welcome->folder, QDir(folder->path()).absolutePath());
    QCOMPARE(welcome->page, page.get());
    QCOMPARE(welcome->entry.chapters.size(), 2);
    QCOMPARE(welcome->entry.chapters.at(1), qMakePair(QStringLiteral("Middle"), 100));
    QCOMPARE(welcome->entry.FileName(welcome->entry.Variant(true)),
             QStringLiteral("a00000000000000000000001L.orvo"));
    // Null for an entry directly on the page.
    QVERIFY(!welcome->segment);

    auto* podcast = entryNamed<WMedia>(page.get(), "Podcast");
    QVERIFY(podcast->entry.audio);
    QCOMPARE(podcast->entry.masks[1], 0);
    // Asking for the low variant gives 0, the normal one, because Podcast has no low file: its
    // second mask is 0. Welcome has one, hence the "L" in its file name above.
    QCOMPARE(podcast->entry.Variant(true), 0);

    auto* reading = entryNamed<WText>(page.get(), "Reading");
    QVERIFY(reading);
    QCOMPARE(reading->entry.kind, 1);
    QCOMPARE(reading->entry.duration, 180);
    // The picture's source is an absolute path into the data directory of this test's folder, so
    // the expected text has to be put together here.
    QCOMPARE(reading->entry.html,
             "<p>Look:</p><img src=\"" + QDir(folder->path()).absolutePath() + "/data/r.png\">");
    // The row points to its segment's widget, while the record holds an index into the page's
    // segments; both must lead to the same segment.
    QCOMPARE(reading->segment, segmentNamed(page.get(), "intro"));
    QCOMPARE(page->Contents().segments.at(reading->entry.segment).title.toLower(), QStringLiteral("intro"));

    auto* quiz = entryNamed<WExam>(page.get(), "Quiz One");
    QVERIFY(quiz);
    QCOMPARE(quiz->entry.kind, 2);
    QCOMPARE(quiz->entry.duration, 5400);
    // The exam keeps its 90 minutes in time next to the 5400 seconds in duration.
    QCOMPARE(quiz->entry.time, 90);
    QCOMPARE(quiz->entry.mark, 60);
    QCOMPARE(quiz->entry.wait, 5);
    QVERIFY(quiz->entry.prerequisite);
    QVERIFY(!quiz->entry.online);
    QCOMPARE(quiz->entry.questions.size(), 2);
    QCOMPARE(quiz->entry.questions.at(1).toObject().value("img").toString(), QStringLiteral("q.png"));

    // "online": true is not 1: the flag stays clear.
    auto* final = entryNamed<WExam>(page.get(), "Final");
    QVERIFY(final->entry.prerequisite);
    QVERIFY(!final->entry.online);
    QCOMPARE(final->entry.questions.size(), 0);

    // Neither gets a row, although the entry of unknown kind still takes a number.
    QVERIFY(!entryNamed(page.get(), "Unknown kind"));
    QVERIFY(!entryNamed(page.get(), "Draft"));
}

// gate is an index into the page's entries and names one exam only, the nearest prerequisite exam
// before the entry.
void TestContents::eachEntryNamesTheExamItWaitsFor()
{
    showFixture();
    const auto gateOf = [this](const char* title) -> QString {
        // Negative means the entry waits for nothing.
        const int gate = entryNamed(page.get(), title)->entry.gate;
        return gate < 0 ? QString() : page->Contents().entries.at(gate).title;
    };
    // Entries up to the first prerequisite exam (itself included) open freely.
    for (const char* title : {"Welcome", "Podcast", "Reading", "Quiz One"})
        QVERIFY2(gateOf(title).isEmpty(), title);
    // After it, every entry waits for it, the next prerequisite exam too; after that one, for it.
    for (const char* title : {"INTRO to tools", "Downloads page", "Final"})
        QCOMPARE(gateOf(title), QStringLiteral("Quiz One"));
    // Quiz One need not be named here: Final itself waits for it, so the two form a chain.
    QCOMPARE(gateOf("Bonus"), QStringLiteral("Final"));
}

// A record's exam counts as passed when its text equals the document's "_id" exactly, upper and
// lower case included. An id that belongs to no exam has no effect.
void TestContents::passedExamsFromTheUserRecord()
{
    // The fixture's record lists Quiz One in upper case while its "_id" is lower case: not passed.
    showFixture();
    QVERIFY(!entryNamed<WExam>(page.get(), "Quiz One")->entry.passed);
    QVERIFY(!entryNamed<WExam>(page.get(), "Final")->entry.passed);

    // Shows the course a second time on the same page. The rows of the first are replaced, so each
    // check looks its row up anew.
    showFixture(QJsonObject{{"exams", QJsonArray{"a00000000000000000000004", "unrelated"}}});
    QVERIFY(entryNamed<WExam>(page.get(), "Quiz One")->entry.passed);
    QVERIFY(!entryNamed<WExam>(page.get(), "Final")->entry.passed);
}

// Segments are listed by their lower-case name and entries by their title, because those are the
// fields the test collects. Both lists are in page order, since they are compared as they stand.
void TestContents::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("segments"); // visible segments
    QTest::addColumn<QStringList>("entries");  // visible entries, wherever they are

    // Written as the page shows them; the draft and the entry of unknown kind are missing because
    // they have no rows.
    const QStringList all = {"Welcome",        "Podcast",        "Reading", "Quiz One",
                             "INTRO to tools", "Downloads page", "Final",   "Bonus"};
    QTest::newRow("empty shows everything") << "" << QStringList({"intro", "advanced"}) << all;
    // A segment named Intro and an entry named INTRO are found alike.
    QTest::newRow("intro") << "intro" << QStringList({"intro"}) << QStringList({"INTRO to tools"});
    // Markup in descriptions is searched too.
    QTest::newRow("markup") << "<b>" << QStringList() << QStringList({"Welcome"});
    // The word stands only in the address of a link inside the description, not in the text a
    // reader sees.
    QTest::newRow("link target") << "example.test" << QStringList() << QStringList({"Welcome"});
    // Only the segment's name holds the word: its head shows with every entry hidden.
    QTest::newRow("segment name only") << "advanced" << QStringList({"advanced"}) << QStringList();
    // A match in the segment's own text shows its head but does not bring its entries back.
    QTest::newRow("segment description only") << "getting" << QStringList({"intro"}) << QStringList();
    // The lesson that followed the hidden segment is found in the segment it fell into.
    QTest::newRow("entry from a hidden segment")
        << "tools" << QStringList({"intro"}) << QStringList({"INTRO to tools"});
    // A hidden segment has no row, and its name is not counted for the segment that took over its
    // lesson.
    QTest::newRow("hidden segment's own name") << "hidden part" << QStringList() << QStringList();
    // "advanced" contains no "o": the segment shows because of the entries in it that match.
    // Reading and Final are the two without a match.
    QTest::newRow("entries in two segments")
        << "o" << QStringList({"intro", "advanced"})
        << QStringList({"Welcome", "Podcast", "Quiz One", "INTRO to tools", "Downloads page", "Bonus"});
    QTest::newRow("no match") << "zzz" << QStringList() << QStringList();
}

// Runs one query on the fixture and compares what is visible with the two lists of the data row.
void TestContents::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, segments);
    QFETCH(QStringList, entries);
    showFixture();
    // Visibility is judged against the parents' state: open every segment so entries can show.
    openAll(page.get());
    // A previous query must not leave anything hidden.
    page->Search(QStringLiteral("zzz"));
    // Everything is hidden at this point, so each row that shows was brought back by this query.
    page->Search(query);

    QStringList visibleSegments, visibleEntries;
    for (WSearch* item : pageItems(page.get()))
        if (qobject_cast<WSegment*>(item) && item->isVisible()) visibleSegments << item->name;
    // The rows exist since openAll, so collecting them here builds nothing new.
    for (WContent* entry : allEntries(page.get()))
        if (entry->isVisible()) visibleEntries << entry->entry.title;
    QCOMPARE(visibleSegments, segments);
    QCOMPARE(visibleEntries, entries);
    // Searching never opens or closes a segment.
    for (WSearch* item : pageItems(page.get()))
        if (auto* segment = qobject_cast<WSegment*>(item)) QVERIFY(segment->open);
}

// Types in capitals and expects the match a lower-case query gives. Searching through the field
// takes effect later, not with each key.
void TestContents::searchFieldLowerCasesTheQuery()
{
    showFixture();
    page->SearchButton()->click();
    QTest::keyClicks(page->Field(), QStringLiteral("INTRO"));
    // While the typed query is still pending the list is out of sight. This has to be checked
    // before the event loop runs again.
    QVERIFY(!page->Scroll()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(page->Scroll()->isVisible(), 10000);
    // Segments are judged by isVisible. Their rows sit in closed segments and are never visible
    // there, so for them isHidden tells whether the search itself hid them.
    QVERIFY(segmentNamed(page.get(), "intro")->isVisible());
    QVERIFY(!segmentNamed(page.get(), "advanced")->isVisible());
    QVERIFY(entryNamed(page.get(), "Welcome")->isHidden());
    QVERIFY(!entryNamed(page.get(), "INTRO to tools")->isHidden());
    QVERIFY(entryNamed(page.get(), "Reading")->isHidden());

    // Closing the search shows everything again.
    page->CloseButton()->click();
    for (WContent* entry : allEntries(page.get()))
        QVERIFY2(!entry->isHidden(), qPrintable(entry->entry.title));
    QVERIFY(segmentNamed(page.get(), "advanced")->isVisible());
}

// Selecting a lesson opens its segment and blocks the head until the selection goes. Here the row
// is selected directly, without the page's Select and its scrolling.
void TestContents::selectionOpensAndLocksTheSegment()
{
    showFixture();
    WSegment* intro = segmentNamed(page.get(), "intro");
    // Looking the row up builds it while the segment stays closed, as the next line confirms.
    WContent* quiz = entryNamed(page.get(), "Quiz One");
    QVERIFY(!intro->open);

    quiz->SetSelected(true);
    QVERIFY(quiz->selected);
    QVERIFY(intro->open);
    QVERIFY(intro->body->isVisible());
    QVERIFY(intro->holdsSelection);
    // The head shows the lock by its fainter arrow, 0.3 against the usual 0.999, and ignores
    // clicks while it lasts.
    QVERIFY(!intro->head->clickable);
    QCOMPARE(intro->head->ArrowOpacity(), 0.3);
    QCOMPARE(intro->head->Arrow().cacheKey(), Shared::Icons().value("dw").cacheKey());
    QVERIFY(quiz->descLabel->isVisible());
    QVERIFY(quiz->styleSheet().startsWith("WContent {background: #06e69a}"));
    // The highlight really reaches the screen: the row's background is the accent colour.
    const QImage shot = quiz->grab().toImage();
    // A point near the corner lies clear of the icon and the text, so it has the colour of the
    // background.
    QCOMPARE(shot.pixelColor(2, 2), QColor("#06e69a"));

    // The head cannot close the segment while it holds the selection.
    release(intro->head, Qt::LeftButton);
    QVERIFY(intro->open);
    QVERIFY(intro->body->isVisible());

    quiz->SetSelected(false);
    QVERIFY(!quiz->selected);
    // Taking the style sheet away altogether returns the row to the look it had before.
    QVERIFY(quiz->styleSheet().isEmpty());
    QVERIFY(quiz->descLabel->isHidden());
    QVERIFY(!intro->holdsSelection);
    QVERIFY(intro->head->clickable);
    QCOMPARE(intro->head->ArrowOpacity(), 0.999);
    // Leaving the selection does not close the segment; the head does again.
    QVERIFY(intro->open);
    release(intro->head, Qt::LeftButton);
    QVERIFY(!intro->open);

    // A top-level entry has no segment to open.
    WContent* welcome = entryNamed(page.get(), "Welcome");
    welcome->SetSelected(true);
    QVERIFY(welcome->descLabel->isVisible());
    // A media entry gets the highlight painted too.
    QCOMPARE(welcome->grab().toImage().pixelColor(2, 2), QColor("#06e69a"));
    // The earlier click closed Intro, and a selection outside it must leave it closed.
    QVERIFY(!intro->open);
}

// The left button toggles and the right one does nothing.
void TestContents::headClicksToggleTheSegment()
{
    showFixture();
    WSegment* advanced = segmentNamed(page.get(), "advanced");
    release(advanced->head, Qt::RightButton);
    QVERIFY(!advanced->open);
    release(advanced->head, Qt::LeftButton);
    QVERIFY(advanced->open);
    QVERIFY(advanced->body->isVisible());
    QVERIFY(entryNamed(page.get(), "Bonus")->isVisible());
    release(advanced->head, Qt::LeftButton);
    QVERIFY(!advanced->open);
    // The body made at the first opening is kept and merely hidden, unlike that of a segment never
    // opened, where body is null.
    QVERIFY(!advanced->body->isVisible());
    QCOMPARE(advanced->head->Arrow().cacheKey(), Shared::Icons().value("uw").cacheKey());
}

// Finds the arrow by its effect on the painting: two pictures that differ only in the arrow's
// opacity differ only where the arrow is. The same is done for both layout directions.
void TestContents::headPaintsItsArrowAtTheFarEnd()
{
    showFixture();
    WSegment* intro = segmentNamed(page.get(), "intro");
    WSegHead* head = intro->head;
    QVERIFY(head->height() > 15);
    // Where the painting changes when the arrow fades: only the arrow's place, at the row's far end.
    const auto arrowColumns = [head] {
        // Each run ends at full opacity, so the second measurement starts from the same state as
        // the first.
        head->SetArrowOpacity(1.0);
        const QImage bright = head->grab().toImage();
        head->SetArrowOpacity(0.3);
        const QImage faded = head->grab().toImage();
        head->SetArrowOpacity(1.0);
        // Starting values for "nothing found": if no pixel differs, last stays at -1, and the
        // check on ltrLast catches it.
        int first = bright.width(), last = -1;
        for (int y = 0; y < bright.height(); ++y)
            for (int x = 0; x < bright.width(); ++x)
                if (bright.pixel(x, y) != faded.pixel(x, y)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::make_pair(first, last);
    };
    const int width = head->width();
    const auto [ltrFirst, ltrLast] = arrowColumns();
    QVERIFY2(ltrLast >= 0, "fading the arrow changes nothing painted");
    // In a head 320 wide the arrow has to lie between columns 240 and 310, and after mirroring
    // between 10 and 80: in the outer quarter, but not against the edge.
    QVERIFY(ltrFirst > width * 3 / 4 && ltrLast < width - 10);
    head->setLayoutDirection(Qt::RightToLeft);
    const auto [rtlFirst, rtlLast] = arrowColumns();
    QVERIFY(rtlFirst > 10 && rtlLast < width / 4);
    // Mirroring moves the arrow and leaves its width as it was.
    QCOMPARE(rtlLast - rtlFirst, ltrLast - ltrFirst);
    // The title is painted in the rest of the row, away from the arrow.
    const QImage shot = head->grab().toImage();
    // Taken two pixels below the top edge, above the title, as the colour that counts as empty.
    const QRgb background = shot.pixel(width / 2, 2);
    int titlePixels = 0;
    // The direction is still right to left, so the arrow ends at rtlLast and whatever is painted
    // beyond that column belongs to the title.
    for (int y = 15; y < shot.height(); ++y)
        for (int x = rtlLast + 1; x < width; ++x)
            titlePixels += shot.pixel(x, y) != background;
    QVERIFY(titlePixels > 20);
}

// A left click emits EntryClicked with the entry's record and changes nothing on the page itself.
void TestContents::clicksAskTheWindowToOpen()
{
    showFixture();
    // Without the window's hook a click is dropped, not a crash.
    release(entryNamed(page.get(), "Welcome"), Qt::LeftButton);

    QList<QByteArray> opened;
    // Connected after the first click, which must go unheard. The lambda writes to a local list
    // while the page lives until cleanup, so no click may follow once this function has returned.
    connect(page.get(), &SCourse::EntryClicked, this, [&](const CourseEntry& entry) { opened << entry.id; });
    openAll(page.get());
    WContent* welcome = entryNamed(page.get(), "Welcome");
    WContent* reading = entryNamed(page.get(), "Reading");
    WContent* quiz = entryNamed(page.get(), "Quiz One");
    release(welcome, Qt::LeftButton);
    // A click on the title lands on the entry too.
    release(reading->findChild<QLabel*>("name"), Qt::LeftButton);
    // Clicked with both buttons, yet expected once in the list: the right button does not ask to
    // open.
    release(quiz, Qt::LeftButton);
    release(quiz, Qt::RightButton);
    QCOMPARE(opened, QList<QByteArray>({welcome->entry.id, reading->entry.id, quiz->entry.id}));
    // The page only asks: the window decides about selection.
    QVERIFY(!welcome->selected);
}

// The click returns only after the menu has closed, because the menu runs an event loop of its
// own.
void TestContents::rightClickShowsTheMenu()
{
    showFixture();
    QStringList shown;
    // Set before the click so that it fires inside the menu's loop, reads the texts and closes the
    // menu. Without it the test would wait there for a user. If no menu comes up, shown stays
    // empty and the comparison fails.
    QTimer::singleShot(0, this, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = menuTexts(menu);
            menu->close();
        }
    });
    release(entryNamed(page.get(), "Welcome"), Qt::RightButton);
    QCOMPARE(shown, QStringList({"Add to Download List"}));
}

// A file is complete when its length is the header's 184 bytes plus the media: 184 + 1000 = 1184
// and 184 + 400 = 584 for Welcome, 184 + 2000 = 2184 for Podcast. Below that the menu offers to
// add it; whenever the examined file exists, even empty, it offers to delete it.
void TestContents::menuByFileLength_data()
{
    QTest::addColumn<bool>("vlow");
    QTest::addColumn<QString>("title");
    QTest::addColumn<qint64>("normalLength"); // -1: no file
    QTest::addColumn<qint64>("lowLength");
    QTest::addColumn<QStringList>("entries");
    const QString add = QStringLiteral("Add to Download List");
    const QString del = QStringLiteral("Delete File");

    // Welcome: sizes 1000 and 400.
    QTest::newRow("never played") << false << "Welcome" << qint64(-1) << qint64(-1) << QStringList({add});
    // Fetching can go on and the part already there can be removed, so both actions show.
    QTest::newRow("partly fetched") << false << "Welcome" << qint64(300) << qint64(-1)
                                    << QStringList({add, del});
    QTest::newRow("empty file") << false << "Welcome" << qint64(0) << qint64(-1) << QStringList({add, del});
    // Complete, so there is nothing left to add.
    QTest::newRow("completely fetched")
        << false << "Welcome" << qint64(1184) << qint64(-1) << QStringList({del});
    // The header comes first: a file as long as the media lacks its last bytes and may be fetched whole.
    QTest::newRow("as long as the size")
        << false << "Welcome" << qint64(1000) << qint64(-1) << QStringList({add, del});
    // The last length that still counts as incomplete, one below 1184.
    QTest::newRow("one byte short") << false << "Welcome" << qint64(1183) << qint64(-1)
                                    << QStringList({add, del});
    // The complete normal file does not count here: the low one is missing, so it can be added and
    // there is nothing to delete.
    QTest::newRow("low preferred: the L file is examined")
        << true << "Welcome" << qint64(1184) << qint64(-1) << QStringList({add});
    QTest::newRow("low preferred and fetched")
        << true << "Welcome" << qint64(-1) << qint64(584) << QStringList({del});
    QTest::newRow("low preferred, partly fetched")
        << true << "Welcome" << qint64(-1) << qint64(100) << QStringList({add, del});
    // Podcast: sizes 2000 and 0: without a low variant the normal file is the one examined.
    QTest::newRow("low preferred but none: the normal file")
        << true << "Podcast" << qint64(2184) << qint64(-1) << QStringList({del});
    // A file under the low name is ignored, however long, because Podcast has no such variant.
    QTest::newRow("low preferred but none, never played")
        << true << "Podcast" << qint64(-1) << qint64(5000) << QStringList({add});
}

// Writes the files the data row asks for and compares the menu's texts in order.
void TestContents::menuByFileLength()
{
    QFETCH(bool, vlow);
    QFETCH(QString, title);
    QFETCH(qint64, normalLength);
    QFETCH(qint64, lowLength);
    QFETCH(QStringList, entries);
    showFixture();
    // The setting and the files change after the page is shown, so the menu has to go by the state
    // at the moment NewMenu runs.
    settings->vlow = vlow;
    auto* media = entryNamed<WMedia>(page.get(), title);
    if (normalLength >= 0) writeFile(folder->filePath(media->entry.FileName(0)), normalLength);
    if (lowLength >= 0) writeFile(folder->filePath(media->entry.FileName(1)), lowLength);
    // Made without a parent, so the pointer here is what deletes it.
    std::unique_ptr<QMenu> menu(media->NewMenu(nullptr));
    QCOMPARE(menuTexts(menu.get()), entries);
    for (QAction* action : menu->actions())
        QVERIFY(qobject_cast<WAction*>(action));
}

// Triggers the add action for both preferences and checks the variant number that arrives at the
// far end of the signal chain, from row to page to side panel.
void TestContents::menuActionsReachTheWindow()
{
    showFixture();
    // The side panel passes the page's requests on to the window unchanged.
    WSide side;
    // Comes before ShowCourse and before anything is asked of the panel's page.
    side.Init();
    QList<QPair<QByteArray, int>> added;
    connect(&side, &WSide::AddDownload, this, [&](const CourseEntry& entry, int variant) {
        added.append({entry.id, variant});
    });
    // Given an empty record directly, since exams play no part here.
    side.ShowCourse(QDir(folder->path()), course.value("info").toObject(), course.value("contents").toArray(),
                    QJsonObject());
    const auto entryOnSide = [&](const char* title) { return entryNamed<WMedia>(side.Contents(), title); };
    auto* welcome = entryOnSide("Welcome");
    auto* podcast = entryOnSide("Podcast");

    std::unique_ptr<QMenu> menu(welcome->NewMenu(nullptr));
    menuAction(menu.get(), "Add to Download List")->trigger();
    // The preference is changed between two menus of the same row, so the variant goes from 0 to
    // 1. Podcast still sends 0, having no low file.
    settings->vlow = true;
    menu.reset(welcome->NewMenu(nullptr));
    menuAction(menu.get(), "Add to Download List")->trigger();
    menu.reset(podcast->NewMenu(nullptr));
    menuAction(menu.get(), "Add to Download List")->trigger();
    QCOMPARE(added, (QList<QPair<QByteArray, int>>{
                        {welcome->entry.id, 0}, {welcome->entry.id, 1}, {podcast->entry.id, 0}}));
}

// Deleting starts from the row's menu, goes through a dialog and ends in a signal; the page emits
// it only after the user agrees.
void TestContents::deleteAsksFirst()
{
    showFixture();
    QList<QByteArray> deleted;
    connect(page.get(), &SCourse::DeleteFiles, this, [&](const CourseEntry& entry) { deleted << entry.id; });
    auto* welcome = entryNamed<WMedia>(page.get(), "Welcome");
    // The file has to exist, or the menu would not offer to delete it.
    writeFile(folder->filePath(welcome->entry.FileName(0)), 1184);

    // Runs the whole exchange once, with the button to press given by its text. A failing check
    // inside returns from the lambda alone, and the test goes on after the call.
    const auto askAndAnswer = [&](const QString& answer) {
        std::unique_ptr<QMenu> menu(welcome->NewMenu(nullptr));
        menuAction(menu.get(), "Delete File")->trigger();
        // Triggering the action comes back with the dialog still open, so it can be examined here
        // without a timer. It is found as a child of the page.
        WDialog* dialog = page->findChild<WDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QStringList buttons;
        QPushButton* chosen = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            buttons << button->text();
            if (button->text() == answer) chosen = button;
        }
        QCOMPARE(buttons, QStringList({"Cancel", "Delete File"}));
        bool named = false;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            named = named || label->text().contains("Delete Welcome File?");
        QVERIFY(named);
        QVERIFY(chosen);
        chosen->click();
        // Nothing runs the event loop between these lines, so a dialog due for deferred deletion
        // would still be there. This carries out the pending deletions at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page->findChild<WDialog*>());
    };
    // Cancel comes first: its result is an empty list, and the single id after the second round
    // shows that nothing was added late.
    askAndAnswer("Cancel");
    QVERIFY(deleted.isEmpty());
    askAndAnswer("Delete File");
    QCOMPARE(deleted, QList<QByteArray>({welcome->entry.id}));
}

// Sends links of several schemes through the labels of a lesson and a segment and checks which
// ones reach the desktop: web and mail do, the others are dropped.
void TestContents::descriptionLinksOpenOnlyWebAndMail()
{
    showFixture();
    LinkRecorder recorder;
    // Handlers are set for the unwanted schemes as well, so that a link let through would be
    // recorded and fail the comparison instead of starting a program.
    for (const char* scheme : {"https", "http", "mailto", "file", "javascript", "ftp"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
    // The label does not exist until the row is selected.
    entryNamed(page.get(), "Welcome")->SetSelected(true);
    QLabel* label = entryNamed(page.get(), "Welcome")->descLabel;
    emit label->linkActivated(QStringLiteral("https://example.test/more"));
    emit label->linkActivated(QStringLiteral("file:///etc/passwd"));
    emit label->linkActivated(QStringLiteral("javascript:alert(1)"));
    emit label->linkActivated(QStringLiteral("mailto:help@example.test"));
    // A segment's description is in its body, which is made when the segment opens.
    segmentNamed(page.get(), "intro")->SetOpen(true);
    auto* segmentDesc = segmentNamed(page.get(), "intro")->findChild<QLabel*>("desc");
    QVERIFY(segmentDesc);
    emit segmentDesc->linkActivated(QStringLiteral("ftp://example.test/x"));
    // The recorder is a local object, so the handlers are removed before it goes out of scope, and
    // later tests find the desktop service as it was.
    for (const char* scheme : {"https", "http", "mailto", "file", "javascript", "ftp"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    QCOMPARE(recorder.opened,
             QList<QUrl>({QUrl("https://example.test/more"), QUrl("mailto:help@example.test")}));
}

// A page is used for one course after another, and nothing of the former may stay: no rows, no
// search text, no open search row.
void TestContents::showReplacesThePreviousCourse()
{
    showFixture();
    // A QPointer turns null when its widget is deleted, which shows that the old rows are really
    // gone and not just hidden.
    QPointer<WContent> old = entryNamed(page.get(), "Welcome");
    page->SearchButton()->click();
    page->Field()->setText(QStringLiteral("left over"));

    QJsonArray contents;
    // cdn and size have a single element here, so an entry without a second variant in its arrays
    // must be accepted.
    contents.append(QJsonObject{{"_id", "e00000000000000000000001"},
                                {"type", "aud"},
                                {"stat", 1},
                                {"name", "Only"},
                                {"cdn", QJsonArray{1}},
                                {"size", QJsonArray{10}}});
    page->Show(QDir(folder->path()), QJsonObject{{"name", "Second"}}, contents, QJsonObject());
    // Waits with the event loop running, since the old rows may be deleted later than Show
    // returns.
    QTRY_VERIFY(old.isNull());
    QCOMPARE(page->Title()->text(), TextDirection::isolated(QStringLiteral("Second")));
    const QList<WContent*> entries = allEntries(page.get());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(labelText(entries.at(0), "name"), rtlMark + TextDirection::isolated("1. Only"));
    QVERIFY(page->Field()->text().isEmpty());
    QVERIFY(page->SearchRow()->isHidden());

    // A course with an empty or unreadable contents document shows an empty page.
    page->Show(QDir(folder->path()), QJsonObject(), QJsonArray(), QJsonObject());
    QVERIFY(allEntries(page.get()).isEmpty());
    // No name gives an empty title, without the pair of isolates that surrounds any other.
    QVERIFY(page->Title()->text().isEmpty());
}

// The setting is made before the page is shown, so names and descriptions are composed under it.
// init puts it back for the next test.
void TestContents::directionMarkFollowsTheLanguage()
{
    settings->ltr = true;
    showFixture();
    QCOMPARE(labelText(entryNamed(page.get(), "Welcome"), "name"),
             ltrMark + TextDirection::isolated("1. Welcome"));
    entryNamed(page.get(), "Welcome")->SetSelected(true);
    QVERIFY(entryNamed(page.get(), "Welcome")->descLabel->text().contains(ltrMark + "<p>First"));
}

// Checks that a course of 2003 entries costs only about a screenful of widgets, at the top as well
// as after a jump to the end.
void TestContents::largeCourseBuildsWhatComesIntoView()
{
    showLarge();
    QCOMPARE(page->Contents().entries.size(), 2003);
    // A screenful of rows is built: the three lessons and the first segment heads, nothing inside them.
    const int built = pageItems(page.get()).size();
    // More than the three lessons, so some heads are there, but fewer than the 53 rows of the
    // page.
    QVERIFY2(built > 3 && built < 53, qPrintable(QString::number(built)));
    // Counts existing widgets, which includes those inside segments; allEntries would build the
    // missing ones and spoil the count.
    QCOMPARE(page->Rows()->findChildren<WContent*>().size(), 3);
    QScrollBar* bar = page->Scroll()->verticalScrollBar();
    // The scroll range settles only after the layout has run.
    QTRY_VERIFY(bar->maximum() > page->Scroll()->viewport()->height());

    // Scrolled to the end, the last segment is built and shows; the rows scrolled past were never built,
    // and those built sit in their order.
    const auto lastBuilt = [this] {
        const QList<WSearch*> items = pageItems(page.get());
        return items.isEmpty() ? QString() : items.last()->name;
    };
    // Rows built at the end can change the length of the list and move its end further down, so
    // one jump may not be enough. The loop repeats until the last chapter is built and the bar
    // stands at its maximum; the guard ends it after 100 tries.
    for (int guard = 0; guard < 100 && !(lastBuilt() == "chapter 49" && bar->value() == bar->maximum());
         ++guard) {
        bar->setValue(bar->maximum());
        // Lets the pending layout and building take place before the next look.
        QTest::qWait(1);
    }
    const QList<WSearch*> items = pageItems(page.get());
    QCOMPARE(items.last()->name, QStringLiteral("chapter 49"));
    QTRY_VERIFY(inView(page.get(), items.last()));
    // Had the rows in between been built on the way, there would be about 53.
    QVERIFY2(items.size() < 2 * built, qPrintable(QString::number(items.size())));
    QStringList names;
    for (WSearch* item : items)
        names << item->name;
    QStringList ordered = names;
    // The first three names are left out of the sorting because the lessons stand before the
    // chapters on the page, while "lesson" sorts after "chapter". The padded numbers make text
    // order and page order agree for the rest.
    std::sort(ordered.begin() + 3, ordered.end());
    QCOMPARE(names, ordered);
    // Opening the last segment makes its rows, numbered on from the segments before it.
    auto* last = qobject_cast<WSegment*>(items.last());
    release(last->head, Qt::LeftButton);
    // The number expected below follows from the course: 3 lessons, 49 chapters of 40 before this
    // one and its own 40 give 3 + 1960 + 40 = 2003.
    QCOMPARE(last->entries.size(), 40);
    QCOMPARE(labelText(last->entries.last(), "name"), rtlMark + TextDirection::isolated("2003. Lesson 2003"));
}

// The marks of what is on disk come after the page is shown, for the rows made by then; a closed segment's
// rows wait for its opening and take their marks then.
void TestContents::onDiskMarksMakeNoRowOfAClosedSegment()
{
    QJsonArray contents;
    for (int segment = 0; segment < 30; ++segment) {
        contents.append(QJsonObject{{"_id", QStringLiteral("b%1").arg(segment, 23, 10, QLatin1Char('0'))},
                                    {"type", "seg"},
                                    {"stat", 1},
                                    {"name", QStringLiteral("Chapter %1").arg(segment)}});
        for (int i = 0; i < 40; ++i) {
            // Numbered from 0 through the course, so chapter 1 starts with lesson 40. The files
            // below use the same formula for their names.
            const int lesson = segment * 40 + i;
            contents.append(QJsonObject{{"_id", QStringLiteral("a%1").arg(lesson, 23, 10, QLatin1Char('0'))},
                                        {"type", "vid"},
                                        {"stat", 1},
                                        {"time", 60000},
                                        {"cdn", QJsonArray{1, 0}},
                                        {"size", QJsonArray{1000, 0}},
                                        {"name", QStringLiteral("Lesson %1").arg(lesson)}});
        }
    }
    // The first lesson of every segment whole on disk.
    for (int segment = 0; segment < 30; ++segment) {
        // Named after the lesson's id with the extension of a normal file. The file closes at the
        // end of each round, so its bytes are on disk before the page looks.
        QFile file(folder->filePath(QStringLiteral("a%1.orvo").arg(segment * 40, 23, 10, QLatin1Char('0'))));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Header plus the size given in the document, which makes the file complete.
        QByteArray bytes(184 + 1000, 'x');
        bytes[0] = 3;
        file.write(bytes);
    }
    // Set up before Show so that the signal cannot be missed.
    QSignalSpy read(page.get(), &SCourse::StoredRead);
    page->Show(QDir(folder->path()), QJsonObject{{"name", "On disk"}}, contents, QJsonObject());
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    QTRY_COMPARE(read.size(), 1);
    // The states are kept for all 1200 entries, including those without a row.
    QCOMPARE(page->Stored().size(), 30 * 40);
    int made = 0;
    for (WSearch* item : pageItems(page.get())) {
        auto* segment = qobject_cast<WSegment*>(item);
        QVERIFY(segment);
        // Reads the field on purpose; Entries() would make the rows whose absence is checked.
        made += segment->entries.size();
    }
    QCOMPARE(made, 0);
    WSegment* second = segmentNamed(page.get(), QStringLiteral("chapter 1"));
    QVERIFY(second);
    // Opened by its key: a synthetic click straight after the page's first paint can meet the kinetic
    // scroller's pending press under load.
    second->head->setFocus(Qt::TabFocusReason);
    QTest::keyClick(second->head, Qt::Key_Return);
    QCOMPARE(second->entries.size(), 40);
    // The second row's lesson has no file, so the marks were matched to the right rows and not
    // given to the whole segment.
    QCOMPARE(second->entries.at(0)->Stored().kind, StoredState::Whole);
    QCOMPARE(second->entries.at(1)->Stored().kind, StoredState::None);
}

// Searches go through the records, so they find entries whose row, and even whose segment's row,
// has never been built.
void TestContents::searchFindsEntriesNeverShown()
{
    showLarge();
    const CourseEntry* far = page->Contents().Find(idOf("Lesson 1990"));
    QVERIFY(far);
    const QString chapter = page->Contents().segments.at(far->segment).title.toLower();
    // Lesson 1990 is in chapter 49, far below the first screen, so its row does not exist yet.
    // This makes sure the search is what builds it.
    QVERIFY(!segmentNamed(page.get(), chapter));

    page->Search(QStringLiteral("lesson 1990"));
    QStringList shown;
    for (WSearch* item : pageItems(page.get()))
        if (!item->isHidden()) shown << item->name;
    // Lists the rows not hidden; the lessons and heads built earlier have to be hidden by the
    // query.
    QCOMPARE(shown, QStringList({chapter}));
    WSegment* segment = segmentNamed(page.get(), chapter);
    QTRY_VERIFY(inView(page.get(), segment));
    // Rows made after the search take it: only the match shows when the segment opens.
    QVERIFY(segment->entries.isEmpty());
    // Builds the forty rows under the query in force.
    release(segment->head, Qt::LeftButton);
    QStringList entries;
    for (WContent* entry : segment->entries)
        if (!entry->isHidden()) entries << entry->entry.title;
    QCOMPARE(entries, QStringList({"Lesson 1990"}));

    // A segment found by its own name shows its head, its entries hidden.
    page->Search(QStringLiteral("chapter 47"));
    shown.clear();
    for (WSearch* item : pageItems(page.get()))
        if (!item->isHidden()) shown << item->name;
    QCOMPARE(shown, QStringList({"chapter 47"}));
    // Entries() builds the rows here. The check that there are some keeps the loop below from
    // passing with nothing in it.
    QVERIFY(!segmentNamed(page.get(), "chapter 47")->Entries().isEmpty());
    for (WContent* entry : segmentNamed(page.get(), "chapter 47")->Entries())
        QVERIFY(entry->isHidden());
}

// An open segment has its rows already, so a query must hide and show these and then give back the
// same height.
void TestContents::searchShowsAnOpenSegmentsRowsAgain()
{
    showLarge();
    WSegment* segment = segmentNamed(page.get(), "chapter 00");
    segment->SetOpen(true);
    QCOMPARE(segment->entries.size(), 40);
    const auto visibleRows = [segment] {
        int visible = 0;
        for (WContent* entry : segment->entries)
            visible += entry->isVisible();
        return visible;
    };
    QCOMPARE(visibleRows(), 40);
    // Taken before the first query, to compare with the height after the query is cleared.
    const int height = segment->sizeHint().height();
    page->Search(QStringLiteral("lesson 001"));
    QCOMPARE(visibleRows(), 10); // lessons 0010 to 0019 (the segment holds 0004 to 0043)
    QVERIFY(segment->body->isVisible());
    page->Search(QString());
    QCOMPARE(visibleRows(), 40);
    QVERIFY(segment->body->isVisible());
    QCOMPARE(segment->sizeHint().height(), height);

    // With the keyboard on one of its rows the rows still change, and the focus stays where it was.
    WContent* focused = segment->entries.at(5);
    focused->setFocus(Qt::TabFocusReason);
    QVERIFY(focused->hasFocus());
    // The sixth row is lesson 0009, as the chapter starts at 0004. The query keeps just this row,
    // which must not be hidden even briefly: hiding a widget takes the focus from it.
    page->Search(QStringLiteral("lesson 0009"));
    page->Search(QString());
    QCOMPARE(visibleRows(), 40);
    QVERIFY(focused->hasFocus());
}

// A query builds rows far apart from each other. Afterwards they have to stand among the others in
// course order, and rows made later have to fit in between.
void TestContents::rowsKeepTheirPlacesAfterAFilter()
{
    showLarge();
    // Chapters 04 and 40 to 49 match; the latter were never built.
    page->Search(QStringLiteral("chapter 4"));
    // Not null, so the query has built this far row.
    QVERIFY(segmentNamed(page.get(), "chapter 45"));
    page->Search(QString());
    // Returns the names of the built rows, or a single text naming a hidden one, which then shows
    // in the failure message of the comparison.
    const auto builtNames = [this] {
        QStringList names;
        for (WSearch* item : pageItems(page.get())) {
            if (item->isHidden()) return QStringList{"hidden: " + item->name};
            names << item->name;
        }
        return names;
    };
    QStringList names = builtNames();
    QStringList ordered = names;
    std::sort(ordered.begin() + 3, ordered.end());
    QCOMPARE(names, ordered);
    QCOMPARE(names.mid(0, 3), QStringList({"lesson 0001", "lesson 0002", "lesson 0003"}));
    // Down where the filter built rows: those still built and those made again stand in order.
    QScrollBar* bar = page->Scroll()->verticalScrollBar();
    // Chapter 45 is row 48 of 53 counted from 0, about nine tenths down the list. The product is
    // formed before the division, so the fraction is not lost to whole numbers.
    bar->setValue(bar->maximum() * 45 / 50);
    QTRY_VERIFY(builtNames().contains("chapter 45"));
    names = builtNames();
    ordered = names;
    // Sorted from the beginning this time, as no lessons are left at this place; the check for
    // "lesson 0001" below confirms that the top rows were released.
    std::sort(ordered.begin(), ordered.end());
    QCOMPARE(names, ordered);
    QVERIFY(!names.contains("lesson 0001"));

    // The row of an entry, built after the filter, is the entry's own: its number, its segment.
    for (const QString& title : {QStringLiteral("Lesson 1650"), QStringLiteral("Lesson 0044")}) {
        // Gives the row of an id and builds it, and its segment's, when needed. Lesson 1650 is in
        // chapter 41 and lesson 0044 the first of chapter 01.
        WContent* entry = page->Entry(idOf(title));
        QVERIFY(entry);
        QCOMPARE(entry->entry.title, title);
        QCOMPARE(entry->segment->name, page->Contents().segments.at(entry->entry.segment).title.toLower());
        QCOMPARE(labelText(entry, "name"), QString());
        // Until the segment opens, the row shows no name. Then the label gets the number and the
        // title: "0044" is read as 44, which gives "44. Lesson 0044".
        entry->segment->SetOpen(true);
        QCOMPARE(labelText(entry, "name"),
                 rtlMark + TextDirection::isolated(QString::number(title.mid(7).toInt()) + ". " + title));
    }
}

// Rows far from the view are deleted and made again later. This must not change the length of the
// list or the place of a row, and must not touch rows whose state would be lost.
void TestContents::farRowsAreMadeAgainInTheirPlaces()
{
    showLarge();
    QScrollBar* bar = page->Scroll()->verticalScrollBar();
    // Measured before chapter 00 opens, so the growth from its forty rows can be awaited below.
    const int range = bar->maximum();
    const int screen = page->Scroll()->viewport()->height();
    // QPointers tell whether a row was deleted. top and closed should become null, while selected
    // and focused should last.
    const QPointer<WSearch> top = pageItems(page.get()).first();
    const int topY = top->y();
    // What holds state of its own stays built however far the list goes: an open segment, the selected
    // entry, the row with the keyboard focus.
    WSegment* open = segmentNamed(page.get(), "chapter 00");
    open->SetOpen(true);
    page->Select(idOf("Lesson 0003"));
    const QPointer<WContent> selected = page->Entry(idOf("Lesson 0003"));
    const QPointer<WSegment> focused = segmentNamed(page.get(), "chapter 01");
    focused->head->setFocus(Qt::TabFocusReason);
    // Selecting scrolls to the entry, and that has to be over before the test moves the bar
    // itself.
    QTRY_VERIFY(inView(page.get(), selected));
    const QPointer<WSegment> closed = segmentNamed(page.get(), "chapter 02");
    QVERIFY(closed);

    QTRY_VERIFY(bar->maximum() > range);
    const int opened = bar->maximum();
    // Moves by half a screen so that each row comes into view once and takes its real height
    // before it is released again.
    for (int value = 0; value < bar->maximum(); value += screen / 2) {
        bar->setValue(value);
        QApplication::processEvents();
    }
    bar->setValue(bar->maximum());
    QTRY_VERIFY(segmentNamed(page.get(), "chapter 49"));
    // Released rows leave their exact height behind: the list keeps its length.
    QCOMPARE(bar->maximum(), opened);
    // Waits, because rows are released from the event loop and not while the bar moves.
    QTRY_VERIFY(!closed && !top);
    QVERIFY(selected && selected->selected && open->open && focused);
    // Apart from those, only rows within a screen of the view are built.
    const QRect near = page->Scroll()->viewport()->rect().adjusted(0, -screen, 0, screen);
    int built = 0;
    for (WSearch* item : pageItems(page.get())) {
        // These three are allowed to stay anywhere, so they are left out of the count and of the
        // distance check.
        if (item == open || item == focused || item == selected) continue;
        ++built;
        QVERIFY2(near.intersects(QRect(item->mapTo(page->Scroll()->viewport(), QPoint(0, 0)), item->size())),
                 qPrintable(item->name));
    }
    QVERIFY(built > 0 && built < 53 - 3);

    // Back at the top the rows are made again from the records, where they were.
    bar->setValue(0);
    QTRY_VERIFY(!pageItems(page.get()).isEmpty() && pageItems(page.get()).first()->name == "lesson 0001");
    // The same y as at the start, so the space left for the released rows had the right height.
    QTRY_COMPARE(pageItems(page.get()).first()->y(), topY);
    QCOMPARE(pageItems(page.get()).at(1)->name, QStringLiteral("lesson 0002"));
    QVERIFY(selected->isVisible());
}

// Select works from an id alone: it builds the row, opens its segment, marks the entry and scrolls
// the view to it.
void TestContents::selectingAFarEntryScrollsToIt()
{
    showLarge();
    const QByteArray id = idOf("Lesson 1990");
    page->Select(id);
    // Comes after Select, which has already built the row; the lesson lies in chapter 49, whose
    // head was not built before.
    WContent* entry = page->Entry(id);
    QVERIFY(entry);
    QVERIFY(entry->selected);
    QVERIFY(entry->segment->open);
    // The whole row, not only its top, comes into view.
    QTRY_VERIFY(page->Scroll()->viewport()->rect().contains(
        QRect(entry->mapTo(page->Scroll()->viewport(), QPoint(0, 0)), entry->size())));

    // Another entry far up takes the selection, and the view goes back to it.
    const QByteArray near = idOf("Lesson 0002");
    // There is one selection on the page, so choosing this entry takes the mark from the other.
    // That row stays built because its segment is open, so its pointer can still be read.
    page->Select(near);
    QVERIFY(!entry->selected);
    QVERIFY(page->Entry(near)->selected);
    QTRY_VERIFY(inView(page.get(), page->Entry(near)));
    // An empty id selects nothing and clears the selection.
    page->Select(QByteArray());
    QVERIFY(!page->Entry(near)->selected);
}

// Makes a main with a QApplication, which widgets need. The moc include after it is required
// because the classes with Q_OBJECT are declared in this source and not in a header.
QTEST_MAIN(TestContents)
#include "tst_contents.moc"
