// The player area's frame: title bar, auto-hide, panel icons, layout, and the addresses its links open.
#include "BuildProfile.h"
#include "app/Resources.h"
#include "app/Service.h"
#include "exam/MExam.h"
#include "library/CourseContents.h"
#include "player/MError.h"
#include "player/MLoad.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WLogo.h"
#include "player/WMain.h"
#include "store/Settings.h"
#include "support/OpenedLinks.h"
#include "text/MText.h"
#include "widgets/BButton.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {
// QIcon has no comparison of its own, so icons are compared by their pixels. Both sides of a
// comparison must come through here, since the same picture drawn at another size would count as
// different.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage();
}

// Tells whether the widget would appear once its parent does. The title bar tests never show their
// WHead, so a plain isVisible() would be false for every button there.
bool visibleIn(QWidget* widget)
{
    return widget->isVisibleTo(widget->parentWidget());
}
} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order,
// initTestCase first. A slot with the _data suffix fills the table for the slot of the same name,
// which then runs once per row. Each test builds its own widgets, so no window state carries over
// from one to the next.
class TestPlayerArea : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void titleBarButtons();
    void buttonsFollowTheWindowState_data();
    void buttonsFollowTheWindowState();
    void pinShowsItsState();
    void siteAddress_data();
    void siteAddress();
    void linksGoToTheAddressesTheProgramBuilds();
    void logoNamesTheProgramAndVersion();
    void autoHideAfterThreeIdleTicks_data();
    void autoHideAfterThreeIdleTicks();
    void panelIcons_data();
    void panelIcons();
    void layoutFillsTheArea();

private:
    // As a member it is constructed before initTestCase runs and outlives every widget the tests
    // put on the stack.
    Settings settings;
};

void TestPlayerArea::initTestCase()
{
    InitResources();
    // The help base is set once for the whole run. The link test expects addresses under "/en", so
    // another language here needs a matching change there.
    Service::SetHelpBase(Service::HelpBaseFor(QStringLiteral("English")));
}

void TestPlayerArea::titleBarButtons()
{
    WHead head;
    QCOMPARE(head.objectName(), QStringLiteral("HEAD"));
    QCOMPARE(head.height(), 70);
    auto* layout = qobject_cast<QHBoxLayout*>(head.layout());
    QVERIFY(layout);
    // With the fixed height of 70, the top and bottom margins leave 70 - 15 - 23 = 32 pixels,
    // enough for the 26 pixel buttons.
    QCOMPARE(layout->contentsMargins(), QMargins(18, 15, 15, 23));
    QCOMPARE(layout->spacing(), 0);
    // The title, a stretch, then the six buttons in their order.
    QCOMPARE(layout->count(), 8);
    auto* title = qobject_cast<QPushButton*>(layout->itemAt(0)->widget());
    QVERIFY(title);
    QCOMPARE(title->text(), QLatin1String(Profile::AppName));
    QCOMPARE(title->focusPolicy(), Qt::NoFocus);
    QCOMPARE(title->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(layout->itemAt(1)->spacerItem());
    const QList<BButton*> buttons{head.Pin(),       head.Minimise(),   head.Maximise(),
                                  head.Normalise(), head.FullScreen(), head.Exit()};
    const QStringList tips{"Always on Top", "Minimize", "Maximize", "Normalize", "Full Screen", "Exit"};
    // Items 0 and 1 are the title and the stretch, so button i sits at item 2 + i: pin at 2, exit
    // at 7.
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(layout->itemAt(2 + i)->widget(), buttons[i]);
        QCOMPARE(buttons[i]->toolTip(), tips[i]);
        QCOMPARE(buttons[i]->size(), QSize(26, 26));
        QCOMPARE(buttons[i]->iconSize(), QSize(16, 16));
    }
    // A new bar starts in the normal window state without any SetWindowState call. The hidden
    // button keeps its layout item, which is why the count above is still 8.
    QVERIFY(!visibleIn(head.Normalise()));
}

void TestPlayerArea::buttonsFollowTheWindowState_data()
{
    // The first two columns are the input, the last three the expected visibility. Normalise shows
    // when either flag is set, maximise when not maximised, and full screen when not in full
    // screen; the two flags are independent, as the last row shows.
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("normalise");
    QTest::addColumn<bool>("maximise");
    QTest::addColumn<bool>("full");
    QTest::newRow("normal") << false << false << false << true << true;
    QTest::newRow("maximised") << true << false << true << false << true;
    QTest::newRow("full screen") << false << true << true << true << false;
    QTest::newRow("full screen from maximised") << true << true << true << false << false;
}

void TestPlayerArea::buttonsFollowTheWindowState()
{
    QFETCH(bool, maximised);
    QFETCH(bool, fullScreen);
    QFETCH(bool, normalise);
    QFETCH(bool, maximise);
    QFETCH(bool, full);
    WHead head;
    head.SetWindowState(maximised, fullScreen);
    QCOMPARE(visibleIn(head.Normalise()), normalise);
    QCOMPARE(visibleIn(head.Maximise()), maximise);
    QCOMPARE(visibleIn(head.FullScreen()), full);
    // Pin, minimise and exit are there in every state.
    QVERIFY(visibleIn(head.Pin()) && visibleIn(head.Minimise()) && visibleIn(head.Exit()));
}

void TestPlayerArea::pinShowsItsState()
{
    WHead head;
    const QImage off = iconImage(QIcon(QStringLiteral(":/img/pin.svg")));
    const QImage on = iconImage(QIcon(QStringLiteral(":/img/pin_on.svg")));
    // If both pictures came out the same, for instance both empty because the resources failed to
    // load, the comparisons below would pass whatever SetPinned did.
    QVERIFY(off != on);
    head.SetPinned(true);
    QCOMPARE(iconImage(head.Pin()->icon()), on);
    head.SetPinned(false);
    QCOMPARE(iconImage(head.Pin()->icon()), off);
}

void TestPlayerArea::siteAddress_data()
{
    QTest::addColumn<QString>("helpBase");
    QTest::addColumn<QString>("site");
    QTest::newRow("English") << "help.velmora.test/en"
                             << "velmora.test";
    QTest::newRow("Persian") << "help.velmora.test/fa"
                             << "velmora.test";
    QTest::newRow("deeper host") << "docs.help.example.org/ar"
                                 << "help.example.org";
}

void TestPlayerArea::siteAddress()
{
    QFETCH(QString, helpBase);
    QFETCH(QString, site);
    QCOMPARE(WHead::SiteAddress(helpBase), site);
}

void TestPlayerArea::linksGoToTheAddressesTheProgramBuilds()
{
    OpenedLinks links;
    WMain main;
    main.resize(800, 500);
    main.show();

    // The title button: the web site of the help host.
    auto* title = main.Head()->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    // findChild returns the first direct QPushButton it meets, so the cast makes sure that this is
    // the title and not one of the bar's BButtons.
    QVERIFY(title && !qobject_cast<BButton*>(title));
    title->click();
    // The error overlay's help: the page of that error.
    main.ShowError(12, 5);
    main.Error()->HelpButton()->click();
    // The loading overlay's network help.
    main.Loading(0.5, QStringLiteral("Fetching"));
    main.Load()->findChild<QPushButton*>()->click();

    const QString help = QString::fromLatin1(Profile::HelpHost) + QStringLiteral("/en");
    // The list is in click order. Comparing whole lists also catches a link that opened twice or
    // not at all.
    const QList<QUrl> expected{
        QUrl(QStringLiteral("https://") + WHead::SiteAddress(help)),
        QUrl(QStringLiteral("https://") + help + QStringLiteral("/player/help/errors#fread")),
        QUrl(QStringLiteral("https://") + help + QStringLiteral("/player/"))};
    QCOMPARE(links.urls, expected);
    for (const QUrl& url : links.urls)
        QCOMPARE(url.scheme(), QStringLiteral("https"));
}

void TestPlayerArea::logoNamesTheProgramAndVersion()
{
    WLogo logo;
    QStringList texts;
    for (QLabel* label : logo.findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts << label->text();
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(texts, (QStringList{QLatin1String(Profile::AppName),
                                 QStringLiteral("Version ") + QLatin1String(Profile::AppVersion)}));
}

void TestPlayerArea::autoHideAfterThreeIdleTicks_data()
{
    QTest::addColumn<bool>("media");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<Qt::CursorShape>("idleCursor");
    // The pointer disappears only in full screen; in a window the bars hide but the arrow stays.
    QTest::newRow("lesson, window") << true << false << Qt::ArrowCursor;
    QTest::newRow("lesson, full screen") << true << true << Qt::BlankCursor;
    QTest::newRow("nothing playing, full screen") << false << true << Qt::BlankCursor;
}

void TestPlayerArea::autoHideAfterThreeIdleTicks()
{
    QFETCH(bool, media);
    QFETCH(bool, fullScreen);
    QFETCH(Qt::CursorShape, idleCursor);
    WMain main;
    main.resize(800, 500);
    // isVisible() is true only when all ancestors are shown too, so without this the checks on the
    // bars would fail from the start.
    main.show();
    main.SetFullScreen(fullScreen);
    if (media) {
        CourseEntry entry;
        entry.type = QStringLiteral("vid");
        entry.title = QStringLiteral("Lesson");
        entry.duration = 60;
        main.Started(entry, 320, 240);
    }
    QCOMPARE(main.Foot()->isVisible(), media);

    // Activity(false) stands for one idle tick, called directly so that the test need not wait.
    // Two ticks change nothing; the third hides both bars.
    main.Activity(false);
    main.Activity(false);
    QVERIFY(main.Head()->isVisible());
    QCOMPARE(main.Foot()->isVisible(), media);
    main.Activity(false);
    QVERIFY(main.Head()->isHidden());
    QVERIFY(main.Foot()->isHidden());
    QCOMPARE(main.cursor().shape(), idleCursor);
    // Later ticks change nothing; the first activity brings the bars and the pointer back.
    main.Activity(false);
    QVERIFY(main.Head()->isHidden());
    main.Activity(true);
    QVERIFY(main.Head()->isVisible());
    // The foot returns only if something was started; otherwise activity brings back the title bar
    // alone.
    QCOMPARE(main.Foot()->isVisible(), media);
    QCOMPARE(main.cursor().shape(), Qt::ArrowCursor);
    // Activity in between starts the count again.
    main.Activity(false);
    // Four idle ticks in all, but only two since the last activity. A count that was not reset
    // would hide the bar here.
    main.Activity(false);
    main.Activity(true);
    main.Activity(false);
    main.Activity(false);
    QVERIFY(main.Head()->isVisible());
}

void TestPlayerArea::panelIcons_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<bool>("panelVisible");
    QTest::addColumn<QString>("icon");
    // Narrow matters only while the panel is shown; hidden, both layouts share one icon.
    QTest::newRow("wide, panel shown") << false << true << ":/img/side_on.svg";
    QTest::newRow("narrow, panel shown") << true << true << ":/img/side_on_v.svg";
    QTest::newRow("wide, panel hidden") << false << false << ":/img/side.svg";
    QTest::newRow("narrow, panel hidden") << true << false << ":/img/side.svg";
}

void TestPlayerArea::panelIcons()
{
    QFETCH(bool, narrow);
    QFETCH(bool, panelVisible);
    QFETCH(QString, icon);
    WMain main;
    main.SetNarrow(narrow);
    main.SetPanelVisible(panelVisible);
    const QImage expected = iconImage(QIcon(icon));
    // The toggle and the foot's side button must change together, so both are held against the
    // same picture.
    QCOMPARE(iconImage(main.Toggle()->icon()), expected);
    QCOMPARE(iconImage(main.Foot()->SideButton()->icon()), expected);
}

void TestPlayerArea::layoutFillsTheArea()
{
    WMain main;
    main.resize(900, 540);
    // A visible widget gets its resize event before resize() returns, so the geometry can be
    // checked straight after each call below.
    main.show();
    const QRect all(0, 0, 900, 540);
    QCOMPARE(main.Logo()->geometry(), all);
    QCOMPARE(main.Load()->geometry(), all);
    QCOMPARE(main.Error()->geometry(), all);
    QCOMPARE(main.Head()->geometry(), QRect(0, 0, 900, 70));
    // The toggle keeps its top left corner 48 pixels from the right and bottom edges: (852, 492)
    // here, (352, 252) after the resize to 400 by 300.
    QCOMPARE(main.Toggle()->pos(), QPoint(900 - 48, 540 - 48));
    QCOMPARE(main.Foot()->geometry(), QRect(0, 540 - main.Foot()->height(), 900, main.Foot()->height()));
    main.resize(400, 300);
    QCOMPARE(main.Toggle()->pos(), QPoint(400 - 48, 300 - 48));
    QCOMPARE(main.Foot()->width(), 400);
    QCOMPARE(main.Head()->width(), 400);
    // The white pages start below the title bar at every size, the smallest included.
    for (const QSize size : {QSize(900, 540), QSize(400, 300), main.minimumSize()}) {
        main.resize(size);
        // At 900 by 540 this is 470 high, at 400 by 300 it is 230. Qt raises a requested size to
        // the widget's minimum, so the sizes listed must not be below it or the expected rectangle
        // would not match.
        const QRect below(0, 70, size.width(), size.height() - 70);
        QCOMPARE(main.Exam()->geometry(), below);
        QCOMPARE(main.Text()->geometry(), below);
    }
}

// Creates the application object the widgets need and runs the tests. The moc file is included
// after it because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestPlayerArea)
#include "tst_playerarea.moc"
