/*
 * Exercises the side pane's search, its back button, scrolling and content replacement, along with
 * the matching rule, a menu action and the file filter for packages. The Pane class stands in for
 * a real page: typing starts the pane's delay timer, and when that runs out the pane calls
 * Search() with the lower-cased text, which Pane records before it hides the labels that do not
 * match. init() opens the database before it creates Settings, and a test that depends on a
 * setting changes it before building its Pane.
 */
#include "app/Resources.h"
#include "app/Startup.h"
#include "library/SearchRule.h"
#include "library/WAction.h"
#include "library/WSPane.h"
#include "library/WSide.h"
#include "store/Settings.h"
#include "support/TestData.h"
#include "text/TextDirection.h"
#include "widgets/BButton.h"
#include "widgets/WLoad.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollArea>
#include <QScroller>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>

namespace {
// A page of plain labels that records every query it is asked to apply.
class Pane : public WSPane
{
public:
    // Fills the widget returned by NewContent(). Each label carries its searchable copy as a
    // property, made once here so that Search() need not fold the name again for every query.
    explicit Pane(const QStringList& names)
    {
        auto* layout = new QVBoxLayout(NewContent());
        for (const QString& name : names) {
            auto* item = new QLabel(name);
            item->setProperty("copy", SearchRule::Copy(name));
            layout->addWidget(item);
            items << item;
        }
    }

    // Expects text already in lower case, as the pane passes it. The description is left empty, so
    // only the names decide what stays visible.
    void Search(const QString& text) override
    {
        queries << text;
        for (QLabel* item : items)
            item->setVisible(SearchRule::Matches(item->property("copy").toString(), QString(), text));
    }

    // Asks isHidden() and not isVisible(): a label inside a hidden scroll area is never visible,
    // but it counts as hidden only when Search() has hidden it. The result is therefore right
    // while the spinner has the list's place too.
    QStringList visibleNames() const
    {
        QStringList names;
        for (QLabel* item : items)
            if (!item->isHidden()) names << item->text();
        return names;
    }

    // The labels belong to the content widget through its layout. The pointers are good only until
    // that widget is replaced and deleted.
    QList<QLabel*> items;
    // Kept in the order of arrival, so tests can check how many searches ran as well as their
    // text.
    QStringList queries;
};

// QLineEdit keeps its cursor rectangle protected, so the position is asked for through the input
// method query, which is public.
int cursorX(QLineEdit* field)
{
    return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}

// QIcon cannot be compared directly. Both icons are drawn at the same 18 by 18 size and compared
// as images.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(18, 18).toImage();
}
} // namespace

class TestSidePane : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchRule_data();
    void searchRule();
    void quickTypingRunsOneSearchWithBothLetters();
    void closeShowsEverythingClearSearchKeepsTheFilter();
    void searchButtonEntersSearching();
    void programmaticTextStartsNoSearch();
    void fieldStartsRightToLeft();
    void backIconFollowsDirection_data();
    void backIconFollowsDirection();
    void dragScrollsWithoutOvershoot();
    void newContentDeletesTheOldOneLater();
    void actionIsALabelAndRunsItsAction();
    void packageFilterShowsItsPatternAndKeepsIt_data();
    void packageFilterShowsItsPatternAndKeepsIt();

private:
    TestData* data = nullptr;
    Settings* settings = nullptr;
};

void TestSidePane::initTestCase()
{
    // Resources come first: the tests below read icons from :/img and translations from :/qm.
    InitResources();
    qApp->setStyleSheet(Startup::StyleSheet());
}

void TestSidePane::init()
{
    data = new TestData;
    QVERIFY(data->openDatabase());
    // Settings reads its values when constructed, so the database has to be open by now.
    settings = new Settings;
}

void TestSidePane::cleanup()
{
    // Released in the reverse order of creation, so the settings are gone before the test data
    // with its database.
    delete settings;
    settings = nullptr;
    delete data;
    data = nullptr;
}

void TestSidePane::searchRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("typed");
    // Says whether the item should stay in the list for this query.
    QTest::addColumn<bool>("matches");

    QTest::newRow("empty query matches all") << "Anything"
                                             << ""
                                             << "" << true;
    QTest::newRow("upper-case query, lower-case name") << "ab"
                                                       << ""
                                                       << "AB" << true;
    QTest::newRow("mixed-case name") << "Ab"
                                     << ""
                                     << "AB" << true;
    QTest::newRow("substring inside a word") << "Data Science"
                                             << ""
                                             << "cien" << true;
    QTest::newRow("description only") << "Course"
                                      << "Learn <b>Python</b>"
                                      << "python" << true;
    // The description is searched as raw markup, so a typed tag finds it. The text is not reduced
    // to what a reader would see.
    QTest::newRow("markup in the description matches") << "Course"
                                                       << "<div>x</div>"
                                                       << "<div" << true;
    QTest::newRow("markup is not in the name") << "<div"
                                               << ""
                                               << "div" << true;
    QTest::newRow("no match") << "Data Science"
                              << "statistics"
                              << "physics" << false;
    // Spaces are compared literally: two typed spaces do not match the single one in the name.
    QTest::newRow("spaces count") << "Data Science"
                                  << ""
                                  << "data  science" << false;
    QTest::newRow("Persian text") << "آموزش برنامه‌نویسی"
                                  << ""
                                  << "برنامه" << true;
    QTest::newRow("Unicode capitals") << "ÉCOLE"
                                      << ""
                                      << "école" << true;
    QTest::newRow("Greek capitals") << "ΑΛΦΑ"
                                    << ""
                                    << "Αλφα" << true;
    // Name and description are searched separately. Joined together, "ab" and "cd" would contain
    // "abcd", so this row guards against merging them into one string.
    QTest::newRow("query longer than both") << "ab"
                                            << "cd"
                                            << "abcd" << false;
}

void TestSidePane::searchRule()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    // The page lower-cases the query; the item keeps lower-cased copies.
    QCOMPARE(SearchRule::Matches(SearchRule::Copy(name), SearchRule::Copy(description), typed.toLower()),
             matches);
}

void TestSidePane::quickTypingRunsOneSearchWithBothLetters()
{
    // Two names differ only in case and one does not match, so the result shows both that case is
    // ignored and that the filter was applied.
    Pane pane({QStringLiteral("ab"), QStringLiteral("Ab"), QStringLiteral("xy")});
    pane.show();
    pane.SearchButton()->click();
    // With the shift modifier the field receives a capital A, so the lower-case query checked
    // below shows that the pane folds what was typed.
    QTest::keyClick(pane.Field(), Qt::Key_A, Qt::ShiftModifier);
    QVERIFY(pane.Debounce()->isActive());
    // Arrives well before the first delay has run out, and so must extend the waiting query
    // instead of adding a second one.
    QTest::keyClick(pane.Field(), Qt::Key_B, Qt::ShiftModifier);

    // While the query waits the list gives way to the spinner.
    QVERIFY(pane.Debounce()->isActive());
    QVERIFY(pane.Debounce()->isSingleShot());
    QCOMPARE(pane.Debounce()->interval(), WSPane::debounceMs);
    QCOMPARE(WSPane::debounceMs, 1500);
    QVERIFY(pane.Scroll()->isHidden());
    QVERIFY(pane.Spinner()->isVisible());
    // Nothing may reach Search() before the delay is over, or each keystroke would filter the
    // list.
    QVERIFY(pane.queries.isEmpty());

    // The delay alone takes 1500 ms, so the wait is given 10 seconds to leave room on a slow
    // machine. A search started for the first letter alone would leave "a" as the first query.
    QTRY_COMPARE_WITH_TIMEOUT(pane.queries.size(), 1, 10000);
    QCOMPARE(pane.queries.first(), QStringLiteral("ab"));
    QCOMPARE(pane.visibleNames(), QStringList({QStringLiteral("ab"), QStringLiteral("Ab")}));
    QVERIFY(pane.Scroll()->isVisible());
    QVERIFY(pane.Spinner()->isHidden());
    QVERIFY(!pane.Debounce()->isActive());
}

void TestSidePane::closeShowsEverythingClearSearchKeepsTheFilter()
{
    Pane pane({QStringLiteral("one"), QStringLiteral("two")});
    pane.show();
    pane.SearchButton()->click();
    // Filters directly, without the field or the timer, so the query count is known to be 1 from
    // here on.
    pane.Search(QStringLiteral("one"));
    QCOMPARE(pane.visibleNames(), QStringList{QStringLiteral("one")});

    pane.Field()->setText(QStringLiteral("one"));
    // Empties the field and brings the header back but runs no search: the count stays at 1 and
    // "two" stays hidden.
    pane.ClearSearch();
    QCOMPARE(pane.visibleNames(), QStringList{QStringLiteral("one")});
    QVERIFY(pane.Field()->text().isEmpty());
    QVERIFY(pane.HeaderRow()->isVisible());
    QVERIFY(pane.SearchRow()->isHidden());
    QCOMPARE(pane.queries.size(), 1);

    pane.SearchButton()->click();
    pane.Field()->setText(QStringLiteral("one"));
    pane.CloseButton()->click();
    // Unlike ClearSearch(), the close button sends an empty query, which matches every name and so
    // lifts the filter.
    QCOMPARE(pane.queries.last(), QString());
    QCOMPARE(pane.visibleNames(), QStringList({QStringLiteral("one"), QStringLiteral("two")}));
    QVERIFY(pane.Field()->text().isEmpty());
    QVERIFY(pane.HeaderRow()->isVisible());
    QVERIFY(pane.SearchRow()->isHidden());
}

void TestSidePane::searchButtonEntersSearching()
{
    Pane pane({});
    pane.show();
    QVERIFY(pane.HeaderRow()->isVisible());
    QVERIFY(pane.SearchRow()->isHidden());
    QVERIFY(pane.Spinner()->isHidden());
    QCOMPARE(pane.Field()->placeholderText(), QStringLiteral("Search"));
    QCOMPARE(pane.SearchButton()->toolTip(), QStringLiteral("Search"));
    QCOMPARE(pane.CloseButton()->toolTip(), QStringLiteral("Close Search"));

    pane.SearchButton()->click();
    QVERIFY(pane.HeaderRow()->isHidden());
    QVERIFY(pane.SearchRow()->isVisible());
    // Focus is only given inside an active window, and it may arrive later through the event loop,
    // hence the retrying check below.
    QApplication::setActiveWindow(&pane);
    QTRY_VERIFY(pane.Field()->hasFocus());

    // Leaving while a query waits drops the query and brings the list back.
    QTest::keyClick(pane.Field(), Qt::Key_X);
    QVERIFY(pane.Debounce()->isActive());
    // Closes before the 1500 ms are over. The timer must stop, or the dropped query would filter
    // the list after the search row is gone.
    pane.CloseButton()->click();
    QVERIFY(!pane.Debounce()->isActive());
    QVERIFY(pane.Scroll()->isVisible());
    QVERIFY(pane.Spinner()->isHidden());
}

void TestSidePane::programmaticTextStartsNoSearch()
{
    Pane pane({QStringLiteral("one")});
    pane.show();
    // QLineEdit reports a change made by setText() differently from one made by the user, and only
    // the user's typing may start the delay.
    pane.Field()->setText(QStringLiteral("zzz"));
    QVERIFY(!pane.Debounce()->isActive());
    QVERIFY(pane.Scroll()->isVisible());
}

void TestSidePane::fieldStartsRightToLeft()
{
    Pane pane({});
    pane.resize(350, 400);
    pane.show();
    pane.SearchButton()->click();
    // Lets the layout run, so that the field has its real width before the cursor is compared with
    // the middle.
    QCoreApplication::processEvents();
    // An empty right-to-left field keeps its cursor at the right edge.
    QLineEdit* field = pane.Field();
    QVERIFY2(cursorX(field) > field->width() / 2, qPrintable(QString::number(cursorX(field))));
    // The counterpart: an ordinary field of the same size has its cursor in the left half, which
    // shows that the check above can tell the two apart.
    QLineEdit plain;
    plain.resize(field->size());
    plain.show();
    QVERIFY(cursorX(&plain) < plain.width() / 2);
}

void TestSidePane::backIconFollowsDirection_data()
{
    QTest::addColumn<bool>("ltr");
    QTest::addColumn<QString>("icon");
    QTest::newRow("left to right") << true << "a1l";
    QTest::newRow("right to left") << false << "a1r";
}

void TestSidePane::backIconFollowsDirection()
{
    QFETCH(bool, ltr);
    QFETCH(QString, icon);
    // Set before the pane is built, so that its constructor already finds the direction it has to
    // follow.
    settings->ltr = ltr;
    Pane pane({});
    QCOMPARE(iconImage(pane.Back()->icon()), iconImage(QIcon(":/img/" + icon + ".svg")));
    QCOMPARE(pane.Back()->toolTip(), QStringLiteral("Back to Courses"));
    QCOMPARE(pane.Back()->size(), QSize(30, 30));
}

void TestSidePane::dragScrollsWithoutOvershoot()
{
    Pane pane({});
    // Must be asked before the next line, because QScroller::scroller() creates a scroller when
    // there is none and would make this check pass regardless.
    QVERIFY(QScroller::hasScroller(pane.Scroll()));
    const QScrollerProperties properties = QScroller::scroller(pane.Scroll())->scrollerProperties();
    for (auto metric :
         {QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::VerticalOvershootPolicy})
        QCOMPARE(properties.scrollMetric(metric).value<QScrollerProperties::OvershootPolicy>(),
                 QScrollerProperties::OvershootAlwaysOff);
    QCOMPARE(pane.Scroll()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The content follows the width of the view, which matters because there is no horizontal
    // scroll bar to reach anything wider.
    QVERIFY(pane.Scroll()->widgetResizable());
}

void TestSidePane::newContentDeletesTheOldOneLater()
{
    Pane pane({QStringLiteral("one")});
    // A QPointer turns null when its widget is deleted, so the checks below can follow the old
    // content without touching freed memory.
    QPointer<QWidget> old = pane.Content();
    QWidget* fresh = pane.NewContent();
    QCOMPARE(pane.Content(), fresh);
    QVERIFY(pane.Scroll()->widget()->isAncestorOf(fresh));
    QVERIFY(old);
    // The old content disappears from view at once but lives on until the event loop runs. Code
    // called from one of its own items can thus finish before the item is destroyed.
    QVERIFY(old->isHidden());
    QTRY_VERIFY(!old);
}

void TestSidePane::actionIsALabelAndRunsItsAction()
{
    QMenu menu;
    int runs = 0;
    auto* action = new WAction(QStringLiteral("Delete Files"), &menu, [&runs] { ++runs; });
    menu.addAction(action);
    QCOMPARE(action->Label()->text(), QStringLiteral("Delete Files"));
    // The menu shows the action's own label; no other menu gets a widget made for it.
    QCOMPARE(action->Label()->parentWidget(), &menu);
    QMenu other;
    // The label exists once and has one parent, so a second menu is given nothing.
    QCOMPARE(action->requestWidget(&other), nullptr);
    QSignalSpy triggered(action, &QAction::triggered);
    // Both the standard signal and the function passed to the constructor must run, and each
    // exactly once.
    action->trigger();
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(runs, 1);
}

void TestSidePane::packageFilterShowsItsPatternAndKeepsIt_data()
{
    // The language names the translation file to load; the name is the filter's label expected in
    // that language.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("English") << "English"
                             << "Course Packages";
    QTest::newRow("Farsi")
        << "Farsi"
        << QStringLiteral("\u0628\u0633\u062A\u0647\u200C\u0647\u0627\u06CC \u062F\u0648\u0631\u0647");
}

void TestSidePane::packageFilterShowsItsPatternAndKeepsIt()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    QTranslator translation;
    QVERIFY(translation.load(QStringLiteral(":/qm/") + language));
    // Installed before PackageFilter() is called, because the filter's text is translated at that
    // moment.
    QCoreApplication::installTranslator(&translation);
    QTemporaryDir folder;
    // One file that fits the pattern and one that does not, so the row count at the end shows
    // whether filtering works.
    for (const QString& file : {QStringLiteral("a.velmora"), QStringLiteral("b.mp4")}) {
        QFile made(QDir(folder.path()).filePath(file));
        QVERIFY(made.open(QIODevice::WriteOnly));
    }

    // The chooser as "Add Course" opens it, Qt's own dialog.
    QFileDialog dialog(nullptr, QString(), folder.path(), WSide::PackageFilter());
    // Hiding the filter details normally cuts the pattern from the list, yet the text expected
    // below still has it. Without the native dialog switched off, the child widgets looked up next
    // would not exist.
    dialog.setOptions(QFileDialog::HideNameFilterDetails | QFileDialog::DontUseNativeDialog);
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QCOMPARE(types->currentText(),
             name + QLatin1Char(' ') + TextDirection::isolated(QStringLiteral("(*.velmora)")));
    // The pattern still filters: the package shows, the other file does not.
    auto* files = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QVERIFY(files);
    dialog.show();
    // The dialog reads the folder in the background, so the model may start out empty or not yet
    // filtered.
    QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 1);
    QCOMPARE(files->model()->index(0, 0, files->rootIndex()).data().toString(), QStringLiteral("a.velmora"));
    QCoreApplication::removeTranslator(&translation);
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestSidePane)
#include "tst_sidepane.moc"
