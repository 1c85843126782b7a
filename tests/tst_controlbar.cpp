// Mouse events go through the window system layer, so a drag carries its held button like a real one.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/Resources.h"
#include "player/LTime.h"
#include "player/SClickable.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WRate.h"
#include "player/WSlider.h"
#include "text/TextDirection.h"
#include "widgets/BButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QtTest>

// Checks the playback control bar: the time label, the seek slider with its pixel rules, the
// volume and rate controls, and the foot widget that ties them together. Slots ending in _data
// fill a table, and Qt Test runs the slot of the same name once per row, which reads its values
// with QFETCH. Pure functions are compared directly, while most widget tests show a widget, wait
// until it is exposed, drive it with events or setters and read its state back. Every test builds
// its own widgets, so none relies on what an earlier one left behind.
class TestControlBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hoverOpensTheSlider_data();
    void hoverOpensTheSlider();
    void timeFormatFollowsTheDuration_data();
    void timeFormatFollowsTheDuration();
    void timeText_data();
    void timeText();
    void clickingTheTimeSwitchesToRemaining();
    void pressOnlyWithinThePlayablePart_data();
    void pressOnlyWithinThePlayablePart();
    void dragStopsAtThePlayableEdge_data();
    void dragStopsAtThePlayableEdge();
    void chaptersLeaveGapsOfTwoColumns_data();
    void chaptersLeaveGapsOfTwoColumns();
    void chapterUnderTheMouse_data();
    void chapterUnderTheMouse();
    void clickBeyondThePlayablePartDoesNothing();
    void dragStopsAtTwentyPercent();
    void barShowsFillsAndGaps();
    void mirroredBarFillsFromTheRight();
    void toolTipNamesTheChapter_data();
    void toolTipNamesTheChapter();
    void loadingAnEntrySetsTheBar();
    void volumeButtonTogglesMute_data();
    void volumeButtonTogglesMute();
    void volumeIconFollowsTheValue();
    void stepStaysInRange_data();
    void stepStaysInRange();
    void rateLabel_data();
    void rateLabel();
    void rateStartsAtOne();
    void leftClickSetsTheSliderDirectly();
    void positionWaitsWhileDragging();
    void longNamesAreElided();
};

// Lets the fill lists travel through a test table: addColumn needs a metatype, and Qt supplies one
// for a QVector as soon as its element type is declared. It has to stand at global scope, before
// the first use of the column.
Q_DECLARE_METATYPE(SliderFill)

void TestControlBar::initTestCase()
{
    // Qt Test calls initTestCase once before the first test, so every widget built below finds
    // this already done.
    InitResources();
}

void TestControlBar::hoverOpensTheSlider_data()
{
    QTest::addColumn<bool>("volume");
    QTest::addColumn<QSize>("collapsed");
    QTest::newRow("volume") << true << QSize(42, 42);
    QTest::newRow("rate") << false << QSize(36, 40);
}

// Runs the same check on both controls. The layout makes bar the parent of the control, so bar
// deletes it when the test ends.
void TestControlBar::hoverOpensTheSlider()
{
    QFETCH(bool, volume);
    QFETCH(QSize, collapsed);
    QWidget bar;
    auto* row = new QHBoxLayout(&bar);
    QWidget* control = nullptr;
    WSlider* slider = nullptr;
    if (volume) {
        auto* gain = new WGain;
        control = gain;
        slider = gain->Slider();
    } else {
        auto* rate = new WRate;
        control = rate;
        slider = rate->Slider();
    }
    row->addWidget(control);
    // The stretch takes up the rest of the 400 pixels, so the control has room to grow to 170 and
    // shrink again.
    row->addStretch();
    bar.resize(400, 60);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(control->size(), collapsed);
    QVERIFY(!slider->isVisible());

    const QPoint inside(5, 5);
    // The enter event is built by hand and sent directly, so the result does not hang on where the
    // real cursor is. sendEvent returns once the handler is done and no event loop turns before
    // the checks, so the new size must already be in force by then.
    QEnterEvent enter(inside, inside, control->mapToGlobal(inside));
    QApplication::sendEvent(control, &enter);
    QCOMPARE(control->size(), QSize(170, collapsed.height()));
    // Equal limits mean the width is fixed, so the layout cannot stretch or squeeze the control in
    // either state.
    QCOMPARE(control->minimumWidth(), control->maximumWidth());
    QVERIFY(slider->isVisible());

    // Leaving must not run other pending work: an event loop turned inside the handler would run
    // queued engine reports and deletions in the middle of the control's own event.
    QObject context;
    bool ran = false;
    // The queued call is posted to context and runs only when posted events are delivered. If the
    // leave handler turned an event loop, ran would become true too early.
    QMetaObject::invokeMethod(
        &context, [&ran] { ran = true; }, Qt::QueuedConnection);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(control, &leave);
    QCOMPARE(control->size(), collapsed);
    QCOMPARE(control->minimumWidth(), control->maximumWidth());
    QVERIFY(!slider->isVisible());
    QVERIFY(!ran);
    // Delivering the events of context alone shows that the call really was pending, so the check
    // that it had not run yet means something.
    QCoreApplication::sendPostedEvents(&context);
    QVERIFY(ran);
}

// Each limit is tested from both sides: minutes appear at 60 seconds, a second minute digit at 600
// and hours at 3600. A duration of 0 falls into the shortest format.
void TestControlBar::timeFormatFollowsTheDuration_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("format");
    QTest::newRow("empty") << 0 << "ss";
    QTest::newRow("59 s") << 59 << "ss";
    QTest::newRow("one minute") << 60 << "m:ss";
    QTest::newRow("599 s") << 599 << "m:ss";
    QTest::newRow("ten minutes") << 600 << "mm:ss";
    QTest::newRow("3599 s") << 3599 << "mm:ss";
    QTest::newRow("one hour") << 3600 << "h:mm:ss";
}

void TestControlBar::timeFormatFollowsTheDuration()
{
    QFETCH(int, total);
    QFETCH(QString, format);
    QCOMPARE(LTime::FormatFor(total), format);
}

// The format comes from the total and applies to both halves, so 75 seconds reads 1:15 beside 599
// but 01:15 beside 600. Remaining time is total minus position with a minus sign: 7200 - 3725 =
// 3475 seconds, which is 57 minutes 55 seconds and gives -0:57:55.
void TestControlBar::timeText_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("remaining");
    QTest::addColumn<QString>("text");
    QTest::newRow("45 s entry at 7 s") << 7 << 45 << false << "07/45";
    QTest::newRow("45 s entry, remaining") << 7 << 45 << true << "-38/45";
    QTest::newRow("m:ss") << 75 << 599 << false << "1:15/9:59";
    QTest::newRow("mm:ss") << 75 << 600 << false << "01:15/10:00";
    QTest::newRow("h:mm:ss") << 3725 << 7200 << false << "1:02:05/2:00:00";
    QTest::newRow("h:mm:ss, remaining") << 3725 << 7200 << true << "-0:57:55/2:00:00";
}

void TestControlBar::timeText()
{
    QFETCH(int, position);
    QFETCH(int, total);
    QFETCH(bool, remaining);
    QFETCH(QString, text);
    QCOMPARE(LTime::Text(position, total, remaining, LTime::FormatFor(total)), text);
}

void TestControlBar::clickingTheTimeSwitchesToRemaining()
{
    LTime time;
    time.SetTotal(45);
    time.SetPosition(7);
    time.show();
    QVERIFY(QTest::qWaitForWindowExposed(&time));
    QCOMPARE(time.text(), QStringLiteral("07/45"));
    QTest::mouseClick(&time, Qt::LeftButton);
    QCOMPARE(time.text(), QStringLiteral("-38/45"));
    // The chosen mode outlives a position update: 45 - 8 gives -37 without another click. The
    // second click then returns to elapsed time.
    time.SetPosition(8);
    QCOMPARE(time.text(), QStringLiteral("-37/45"));
    QTest::mouseClick(&time, Qt::LeftButton);
    QCOMPARE(time.text(), QStringLiteral("08/45"));
}

namespace {
using Fills = QVector<SliderFill>;

// A bar laid out alone in a shown window, so clicks land where a user's would.
struct ShownSlider
{
    explicit ShownSlider(int maximum, int width = 600) : slider(0, maximum, 0)
    {
        // The pixel checks count columns from this width. With the default 600 and a maximum of
        // 600, one column stands for one unit of the slider.
        slider.setFixedSize(width, 20);
        slider.show();
    }
    WSlider slider;
};

// Renders the slider afresh on each call, so the colour reflects the value set just before. It
// samples the middle row, where the bar is drawn.
QColor columnColour(WSlider& slider, int x)
{
    const QImage image = slider.grab().toImage();
    return image.pixelColor(x, slider.height() / 2);
}
} // namespace

void TestControlBar::pressOnlyWithinThePlayablePart_data()
{
    QTest::addColumn<double>("playable");
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("reaches");
    QTest::newRow("left of the edge") << 0.2 << 119.0 << true;
    QTest::newRow("at the edge") << 0.2 << 120.0 << false;
    QTest::newRow("rounds up onto the edge") << 0.2 << 119.5 << false;
    QTest::newRow("rounds down before the edge") << 0.2 << 119.4 << true;
    QTest::newRow("80 % of the bar") << 0.2 << 480.0 << false;
    QTest::newRow("nothing playable") << 0.0 << 0.0 << false;
    QTest::newRow("all playable") << 1.0 << 599.0 << true;
}

void TestControlBar::pressOnlyWithinThePlayablePart()
{
    QFETCH(double, playable);
    QFETCH(double, x);
    QFETCH(bool, reaches);
    QCOMPARE(SliderRules::pressReachesPlayable(600, playable, x), reaches);
}

// Unlike a press, a drag may reach the edge itself. A position that rounds back to the edge is
// left as it is, so 120.4 stays 120.4, while 121 is pulled back to 120. The edge is not rounded
// when it replaces the position: half a playable column turns 3.0 into 0.5.
void TestControlBar::dragStopsAtThePlayableEdge_data()
{
    QTest::addColumn<double>("playable");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("acted");
    QTest::newRow("inside") << 0.2 << 50.0 << 50.0;
    QTest::newRow("at the edge") << 0.2 << 120.0 << 120.0;
    QTest::newRow("just beyond, rounding back") << 0.2 << 120.4 << 120.4;
    QTest::newRow("beyond") << 0.2 << 121.0 << 120.0;
    QTest::newRow("far beyond") << 0.2 << 540.0 << 120.0;
    QTest::newRow("half a column playable") << 0.5 / 600 << 3.0 << 0.5;
}

void TestControlBar::dragStopsAtThePlayableEdge()
{
    QFETCH(double, playable);
    QFETCH(double, x);
    QFETCH(double, acted);
    // QCOMPARE compares doubles with a small tolerance, which the row with 0.5 / 600 may need, as
    // scaling it back by 600 can be off in the last digit.
    QCOMPARE(SliderRules::dragXWithinPlayable(600, playable, x), acted);
}

// A fill is a kind, a first column and a width. Within each chapter the background comes first,
// then the playable part, then the played part, so later fills paint over earlier ones, and a part
// with no width is left out.
void TestControlBar::chaptersLeaveGapsOfTwoColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QVector<int>>("starts");
    QTest::addColumn<double>("playable");
    QTest::addColumn<int>("value");
    QTest::addColumn<Fills>("fills");
    const auto bg = SliderFill::Background;
    const auto pl = SliderFill::Playable;
    const auto pd = SliderFill::Played;
    QTest::newRow("no chapters") << 600 << 600 << QVector<int>{} << 0.2 << 30
                                 << Fills{{bg, 0, 600}, {pl, 0, 120}, {pd, 0, 30}};
    // A mark at column m keeps m - 1 and m free. The mark at 60 ends the first fill after column
    // 58 (1 + 58 = 59) and starts the next at 61; the mark at 300 frees 299 and 300. For the mark
    // at 0 only column 0 exists, so the first fill starts at 1.
    QTest::newRow("chapters at 0, 60 and 300")
        << 600 << 600 << QVector<int>{0, 60, 300} << 1.0 << 0
        << Fills{{bg, 1, 58}, {pl, 1, 58}, {bg, 61, 238}, {pl, 61, 238}, {bg, 301, 299}, {pl, 301, 299}};
    // The playable edge is 0.2 * 600 = 120, so the second chapter gets 120 - 61 = 59 playable
    // columns and the third gets background only. The played part ends at column 30, hence a width
    // of 29 from column 1.
    QTest::newRow("playable and played end inside a chapter")
        << 600 << 600 << QVector<int>{0, 60, 300} << 0.2 << 30
        << Fills{{bg, 1, 58}, {pl, 1, 58}, {pd, 1, 29}, {bg, 61, 238}, {pl, 61, 59}, {bg, 301, 299}};
    // 300 columns for 600 units put the start at 100 on column 50, which frees 49 and 50.
    QTest::newRow("half scale") << 300 << 600 << QVector<int>{100} << 0.0 << 0
                                << Fills{{bg, 0, 49}, {bg, 51, 249}};
    // Counting a duration of 0 as 1 keeps the scale from dividing by zero, and the bar still gets
    // its full background.
    QTest::newRow("duration 0 counts as 1") << 100 << 0 << QVector<int>{} << 0.0 << 0 << Fills{{bg, 0, 100}};
}

void TestControlBar::chaptersLeaveGapsOfTwoColumns()
{
    QFETCH(int, width);
    QFETCH(int, maximum);
    QFETCH(QVector<int>, starts);
    QFETCH(double, playable);
    QFETCH(int, value);
    QFETCH(Fills, fills);
    QCOMPARE(SliderRules::sliderFills(width, maximum, starts, playable, value), fills);
}

// The result is the index of the last chapter whose mark lies at or before the column, so a mark
// already belongs to the chapter it opens. Without a duration there is no scale to place marks on,
// and the result is -1.
void TestControlBar::chapterUnderTheMouse_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("index");
    // Marks on a 600-pixel bar: 0, 60 (59.8 rounded), 299.
    QTest::newRow("first column") << 600 << 0 << 0;
    QTest::newRow("left of the second mark") << 600 << 59 << 0;
    QTest::newRow("on the second mark") << 600 << 60 << 1;
    QTest::newRow("column 100") << 600 << 100 << 1;
    QTest::newRow("on the third mark") << 600 << 299 << 2;
    QTest::newRow("duration 0") << 0 << 100 << -1;
}

void TestControlBar::chapterUnderTheMouse()
{
    QFETCH(int, maximum);
    QFETCH(int, x);
    QFETCH(int, index);
    QCOMPARE(SliderRules::chapterAt(600, maximum, {0, 60, 300}, x), index);
}

void TestControlBar::clickBeyondThePlayablePartDoesNothing()
{
    ShownSlider bar(600);
    QVERIFY(QTest::qWaitForWindowExposed(&bar.slider));
    // SetPlayable takes slider units, not a fraction: 120 of 600 makes the first 120 columns
    // playable, which leaves the click at 480 well outside.
    bar.slider.SetPlayable(120);
    // The spy would also catch a value that moved and came back, which the final value alone would
    // hide.
    QSignalSpy moved(&bar.slider, &QSlider::valueChanged);
    QTest::mouseClick(&bar.slider, Qt::LeftButton, {}, QPoint(480, 10));
    QCOMPARE(bar.slider.value(), 0);
    QCOMPARE(moved.count(), 0);

    // A click inside jumps straight there instead of paging by one step.
    QTest::mouseClick(&bar.slider, Qt::LeftButton, {}, QPoint(90, 10));
    // The range is wide on purpose: the slider maps a click through the width of its handle, so
    // column 90 need not give exactly 90.
    QVERIFY2(bar.slider.value() > 60 && bar.slider.value() <= 120,
             qPrintable(QString::number(bar.slider.value())));
}

void TestControlBar::dragStopsAtTwentyPercent()
{
    ShownSlider bar(600);
    QVERIFY(QTest::qWaitForWindowExposed(&bar.slider));
    bar.slider.SetPlayable(120);
    // The drag starts inside the playable part, since a press beyond the edge would not take hold
    // of the handle.
    QTest::mousePress(&bar.slider, Qt::LeftButton, {}, QPoint(30, 10));
    QTest::mouseMove(&bar.slider, QPoint(300, 10));
    QTest::mouseMove(&bar.slider, QPoint(540, 10));
    QTest::mouseRelease(&bar.slider, Qt::LeftButton, {}, QPoint(540, 10));
    // Both moves and the release lie past the edge at 120, yet the value has to stop there. The
    // lower bound allows for the handle width and still shows that the handle followed the mouse
    // up from 30.
    QVERIFY2(bar.slider.value() >= 100 && bar.slider.value() <= 120,
             qPrintable(QString::number(bar.slider.value())));
}

void TestControlBar::barShowsFillsAndGaps()
{
    ShownSlider bar(600);
    QVERIFY(QTest::qWaitForWindowExposed(&bar.slider));
    bar.slider.SetChapters(
        {{QStringLiteral("One"), 0}, {QStringLiteral("Two"), 60}, {QStringLiteral("Three"), 300}});
    bar.slider.SetPlayable(400);
    bar.slider.setValue(200);
    // Columns away from the handle, which sits near 200.
    QCOMPARE(columnColour(bar.slider, 30), WSlider::playedColour);
    QCOMPARE(columnColour(bar.slider, 58), WSlider::playedColour);
    // These are the two free columns at each of the marks 60 and 300. Whatever shows through them
    // is left open; it only has to differ from the three fill colours. The message names the
    // column that failed.
    for (int gap : {59, 60, 299, 300}) {
        const QColor colour = columnColour(bar.slider, gap);
        QVERIFY2(colour != WSlider::playedColour && colour != WSlider::playableColour &&
                     colour != WSlider::backgroundColour,
                 qPrintable(QString::number(gap)));
    }
    QCOMPARE(columnColour(bar.slider, 61), WSlider::playedColour);
    QCOMPARE(columnColour(bar.slider, 350), WSlider::playableColour);
    QCOMPARE(columnColour(bar.slider, 399), WSlider::playableColour);
    // The playable part ends before its edge: column 399 is the last playable one and 400 is
    // background again.
    QCOMPARE(columnColour(bar.slider, 400), WSlider::backgroundColour);
    QCOMPARE(columnColour(bar.slider, 599), WSlider::backgroundColour);
}

void TestControlBar::mirroredBarFillsFromTheRight()
{
    // As the settings page's buffer slider in the Persian interface: the handle is drawn from the right.
    ShownSlider bar(600);
    bar.slider.setLayoutDirection(Qt::RightToLeft);
    QVERIFY(QTest::qWaitForWindowExposed(&bar.slider));
    bar.slider.setValue(200);
    // Column 599 - 30 is the mirror image of column 30, so it has to show the played part that a
    // left-to-right bar has near its left end.
    QCOMPARE(columnColour(bar.slider, 599 - 30), WSlider::playedColour);
    // SetPlayable is not called in this test, and the unplayed end still has the playable colour:
    // a new slider counts as playable throughout.
    QCOMPARE(columnColour(bar.slider, 30), WSlider::playableColour);
    const QStyle* style = bar.slider.style();
    QStyleOptionSlider option;
    // initFrom copies the rectangle and the right-to-left direction from the widget but knows
    // nothing of sliders, so range, position and orientation are filled in by hand. At 200 of 600
    // the handle lies a third of the way from the right, around column 400.
    option.initFrom(&bar.slider);
    option.minimum = 0;
    option.maximum = 600;
    option.sliderPosition = 200;
    option.orientation = Qt::Horizontal;
    const QRect handle =
        style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &bar.slider);
    // The handle sits at the end of the fill, on the right half.
    QVERIFY2(handle.center().x() > 300, qPrintable(QString::number(handle.center().x())));
}

// Column 100 lies between the marks of the second and third chapters, hence "Two". With a maximum
// of 0 no chapter is found and the tip stays empty.
void TestControlBar::toolTipNamesTheChapter_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("tip");
    QTest::newRow("column 100 of a 600-second entry") << 600 << "Two";
    QTest::newRow("no duration") << 0 << "";
}

void TestControlBar::toolTipNamesTheChapter()
{
    QFETCH(int, maximum);
    QFETCH(QString, tip);
    ShownSlider bar(maximum);
    QVERIFY(QTest::qWaitForWindowExposed(&bar.slider));
    bar.slider.SetChapters(
        {{QStringLiteral("One"), 0}, {QStringLiteral("Two"), 60}, {QStringLiteral("Three"), 300}});
    QToolTip::hideText();
    const QPoint at(100, 10);
    // Sending the help event directly avoids waiting for the hover delay. The local point picks
    // the chapter.
    QHelpEvent help(QEvent::ToolTip, at, bar.slider.mapToGlobal(at));
    QApplication::sendEvent(&bar.slider, &help);
    QCOMPARE(QToolTip::text(), tip);
    QToolTip::hideText();
}

void TestControlBar::loadingAnEntrySetsTheBar()
{
    WFoot foot;
    foot.resize(800, 125);
    foot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&foot));
    QSignalSpy seeks(foot.SeekBar(), &QSlider::valueChanged);
    // This position arrives before any entry is loaded; after LoadEntry nothing of it may remain
    // on the bar.
    foot.SetPosition(30);
    foot.LoadEntry(QStringLiteral("Lesson"), 45, {});
    QCOMPARE(foot.SeekBar()->maximum(), 45);
    QCOMPARE(foot.SeekBar()->value(), 0);
    QCOMPARE(foot.SeekBar()->Playable(), 0.0);
    // Neither loading nor SetPosition may emit valueChanged, or a position reported by playback
    // could be taken for a seek by the user.
    QCOMPARE(seeks.count(), 0);
    // The text starts with U+200F, the right-to-left mark, which gives the line its base direction
    // whatever script the isolated name is in.
    QCOMPARE(foot.Title()->text(),
             QString(QChar(0x200F)) + TextDirection::isolated(QStringLiteral("Lesson")));
    foot.SetPosition(7);
    QCOMPARE(foot.Time()->text(), QStringLiteral("07/45"));
    QCOMPARE(foot.SeekBar()->value(), 7);
    QCOMPARE(seeks.count(), 0);
    QVERIFY(foot.Chapter()->isHidden());

    // The first chapter starts only at 10, so positions 5 and 3 belong to none and the label is
    // hidden. Moving from 100 back to 20 shows that the chapter is looked up anew for each
    // position and not just advanced.
    foot.LoadEntry(QStringLiteral("Long"), 600,
                   {{QStringLiteral("Intro"), 10}, {QStringLiteral("Main"), 60}});
    foot.SetPosition(5);
    QCOMPARE(foot.Time()->text(), QStringLiteral("00:05/10:00"));
    QVERIFY(foot.Chapter()->isHidden());
    foot.SetPosition(100);
    QVERIFY(foot.Chapter()->isVisible());
    QCOMPARE(foot.Chapter()->text(),
             QString(QChar(0x200F)) + TextDirection::isolated(QStringLiteral("Main")));
    foot.SetPosition(20);
    QCOMPARE(foot.Chapter()->text(),
             QString(QChar(0x200F)) + TextDirection::isolated(QStringLiteral("Intro")));
    foot.SetPosition(3);
    QVERIFY(foot.Chapter()->isHidden());
    foot.LoadEntry(QStringLiteral("Other"), 600, {});
    QVERIFY(foot.Chapter()->isHidden());
}

// The volume before muting is not remembered: the second click sets 50 whether the slider stood at
// 30, 50 or 100.
void TestControlBar::volumeButtonTogglesMute_data()
{
    QTest::addColumn<int>("before");
    QTest::newRow("initial 50") << 50;
    QTest::newRow("set to 30") << 30;
    QTest::newRow("set to 100") << 100;
}

void TestControlBar::volumeButtonTogglesMute()
{
    QFETCH(int, before);
    WGain gain;
    gain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gain));
    gain.Slider()->setValue(before);
    QTest::mouseClick(gain.Button(), Qt::LeftButton);
    QCOMPARE(gain.Slider()->value(), 0);
    QTest::mouseClick(gain.Button(), Qt::LeftButton);
    QCOMPARE(gain.Slider()->value(), 50);
}

void TestControlBar::volumeIconFollowsTheValue()
{
    WGain gain;
    gain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gain));
    // The icons are compared as rendered images, because QIcon has no comparison of its own. This
    // one is taken at the initial volume and has to match the one drawn at 50 later.
    const QImage loud = gain.Button()->icon().pixmap(24, 24).toImage();
    gain.Slider()->setValue(0);
    const QImage muted = gain.Button()->icon().pixmap(24, 24).toImage();
    QVERIFY(loud != muted);
    gain.Slider()->setValue(50);
    QCOMPARE(gain.Button()->icon().pixmap(24, 24).toImage(), loud);

    // Muted, the speaker is crossed out where its waves were: not the quiet speaker of a low volume.
    gain.Slider()->setValue(1);
    const QImage quiet = gain.Button()->icon().pixmap(24, 24).toImage();
    // Counts the mostly opaque pixels in a box of 7 rows by 6 columns at the right of the 24-pixel
    // icon, so at most 42.
    const auto lit = [](const QImage& image) {
        int count = 0;
        for (int y = 9; y <= 15; ++y)
            for (int x = 16; x <= 21; ++x)
                count += qAlpha(image.pixel(x, y)) > 128;
        return count;
    };
    // The margin of 4 pixels keeps slight differences in smoothing from passing as a cross.
    QVERIFY2(lit(muted) > lit(quiet) + 4,
             qPrintable(QStringLiteral("%1 against %2").arg(lit(muted)).arg(lit(quiet))));
}

// A relative step adds to the current value (40 + 5 = 45), an absolute one replaces it (5). Both
// end up between 0 and 100, so an absolute 500 gives 100.
void TestControlBar::stepStaysInRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<int>("result");
    QTest::newRow("down at 0") << 0 << -1 << true << 0;
    QTest::newRow("up at 100") << 100 << 1 << true << 100;
    QTest::newRow("relative") << 40 << 5 << true << 45;
    QTest::newRow("absolute") << 40 << 5 << false << 5;
    QTest::newRow("absolute beyond") << 40 << 500 << false << 100;
}

void TestControlBar::stepStaysInRange()
{
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(bool, relative);
    QFETCH(int, result);
    WGain gain;
    gain.Slider()->setValue(start);
    gain.Step(delta, relative);
    QCOMPARE(gain.Slider()->value(), result);
}

// Each step is worth 0.1 on top of 0.5, so step 5 is 0.5 + 0.5 = 1.0x and the last step, 35, is
// 4.0x. One decimal is always shown in these labels.
void TestControlBar::rateLabel_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("label");
    QTest::newRow("slowest") << 0 << "0.5x";
    QTest::newRow("one step up") << 1 << "0.6x";
    QTest::newRow("initial") << 5 << "1.0x";
    QTest::newRow("one and a half") << 10 << "1.5x";
    QTest::newRow("double") << 15 << "2.0x";
    QTest::newRow("fastest") << 35 << "4.0x";
}

void TestControlBar::rateLabel()
{
    QFETCH(int, step);
    QFETCH(QString, label);
    QCOMPARE(WRate::LabelFor(step), label);
}

void TestControlBar::rateStartsAtOne()
{
    WRate rate;
    QCOMPARE(rate.Slider()->value(), 5);
    QCOMPARE(rate.Label()->text(), WRate::LabelFor(rate.Slider()->value()));
    rate.Step(-1, true);
    // From 5 the first step leads to 4, and ten further down would be -6, so the slider stops at
    // 0. The absolute 99 stops at the other end, 35.
    rate.Step(-10, true);
    QCOMPARE(rate.Slider()->value(), 0);
    rate.Step(99, false);
    QCOMPARE(rate.Slider()->value(), 35);
}

void TestControlBar::leftClickSetsTheSliderDirectly()
{
    SClickable clickable;
    QProxyStyle plain;
    // QSlider asks for the absolute buttons before the page buttons, so naming the left button
    // here makes a click jump to its place. The page buttons must stay as the underlying style has
    // them, which the plain proxy style stands for.
    QCOMPARE(clickable.styleHint(QStyle::SH_Slider_AbsoluteSetButtons), int(Qt::LeftButton));
    QCOMPARE(clickable.styleHint(QStyle::SH_Slider_PageSetButtons),
             plain.styleHint(QStyle::SH_Slider_PageSetButtons));
}

void TestControlBar::positionWaitsWhileDragging()
{
    WFoot foot;
    foot.resize(800, 125);
    foot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&foot));
    foot.LoadEntry(QStringLiteral("Lesson"), 600, {});
    // Loading an entry sets the playable part to 0, and a press would then be ignored, so the
    // whole bar is made playable first.
    foot.SeekBar()->SetPlayable(600);
    WSlider* bar = foot.SeekBar();
    // Changed reports what the user asked for, unlike valueChanged, and should come once per
    // finished action.
    QSignalSpy seeks(bar, &WSlider::Changed);
    const QPoint at(bar->width() / 2, bar->height() / 2);
    // The press jumps the handle there without seeking yet.
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    QCOMPARE(seeks.count(), 0);
    const int held = bar->sliderPosition();
    QVERIFY(held > 0);
    // While the handle is held, a position from playback updates the time label but must not pull
    // the handle from under the mouse.
    foot.SetPosition(10);
    QCOMPARE(bar->sliderPosition(), held);
    QCOMPARE(foot.Time()->text(), QStringLiteral("00:10/10:00"));
    // The drag is reported once, where the handle is let go.
    const QPoint to(bar->width() * 3 / 4, bar->height() / 2);
    QTest::mouseMove(bar, to);
    QCOMPARE(seeks.count(), 0);
    QVERIFY(bar->sliderPosition() > held);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    QCOMPARE(seeks.count(), 1);
    QCOMPARE(seeks.at(0).at(0).toInt(), bar->value());
    QVERIFY(bar->value() > held);
    // A plain click seeks once, at its release.
    QTest::mouseClick(bar, Qt::LeftButton, {}, at);
    QCOMPARE(seeks.count(), 2);
    // The click lands on the same point as the first press, so it has to give the same value as
    // held.
    QCOMPARE(seeks.at(1).at(0).toInt(), held);
    // A wheel step has no release to wait for.
    QWheelEvent wheel(QPointF(at), QPointF(bar->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // An angle of -120 is one notch of a common wheel. It is reported at once, as the third seek.
    QApplication::sendEvent(bar, &wheel);
    QCOMPARE(seeks.count(), 3);
    QCOMPARE(seeks.at(2).at(0).toInt(), bar->value());
    // With the handle free again the bar follows playback, still without reporting a seek.
    foot.SetPosition(11);
    QCOMPARE(bar->value(), 11);
    QCOMPARE(seeks.count(), 3);
}

void TestControlBar::longNamesAreElided()
{
    WFoot foot;
    foot.resize(1200, 125);
    foot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&foot));
    // Eight repeats of 31 characters make 248, far more than fits into 300 pixels at either font
    // size.
    const QString name = QStringLiteral("A lesson with a very long name ").repeated(8);
    // The chapter starts at 0 so that position 1 falls inside it and the chapter label is filled
    // too.
    foot.LoadEntry(name, 600, {{name, 0}});
    foot.SetPosition(1);
    for (QLabel* label : {foot.Title(), foot.Chapter()}) {
        const QString text = label->text();
        // The name keeps its own direction as one unit after the mark.
        QVERIFY(text.startsWith(QString(QChar(0x200F)) + QChar(0x2068)));
        // The ellipsis U+2026 stands before U+2069, which closes the isolate opened by U+2068. The
        // name therefore has to be shortened before it is wrapped, or the closing mark would be
        // cut off.
        QVERIFY(text.endsWith(QString(QChar(0x2026)) + QChar(0x2069)));
        // mid(1) leaves the leading direction mark out of the measurement. The limit of 300 pixels
        // holds even though the window is 1200 wide.
        QVERIFY(QFontMetrics(label->font()).horizontalAdvance(text.mid(1)) <= 300);
    }
    QCOMPARE(foot.Title()->font().pixelSize(), 17);
    QCOMPARE(foot.Chapter()->font().pixelSize(), 13);
}

// Creates the application object and runs the slots. The class with Q_OBJECT lives in a source
// file, so its moc output has to be included after it.
QTEST_MAIN(TestControlBar)
#include "tst_controlbar.moc"
