// Mouse events go through the window system layer, so a drag carries its held button like a real one.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/Resources.h"
#include "player/LTime.h"
#include "player/WGain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QtTest>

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
};

void TestControlBar::initTestCase()
{
    InitResources();
}

void TestControlBar::hoverOpensTheSlider_data()
{
    QTest::addColumn<bool>("volume");
    QTest::addColumn<QSize>("collapsed");
    QTest::newRow("volume") << true << QSize(42, 42);
    QTest::newRow("rate") << false << QSize(36, 40);
}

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
    row->addStretch();
    bar.resize(400, 60);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(control->size(), collapsed);
    QVERIFY(!slider->isVisible());

    const QPoint inside(5, 5);
    QEnterEvent enter(inside, inside, control->mapToGlobal(inside));
    QApplication::sendEvent(control, &enter);
    QCOMPARE(control->size(), QSize(170, collapsed.height()));
    QCOMPARE(control->minimumWidth(), control->maximumWidth());
    QVERIFY(slider->isVisible());

    // Leaving must not run other pending work: an event loop turned inside the handler would run
    // queued engine reports and deletions in the middle of the control's own event.
    QObject context;
    bool ran = false;
    QMetaObject::invokeMethod(
        &context, [&ran] { ran = true; }, Qt::QueuedConnection);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(control, &leave);
    QCOMPARE(control->size(), collapsed);
    QCOMPARE(control->minimumWidth(), control->maximumWidth());
    QVERIFY(!slider->isVisible());
    QVERIFY(!ran);
    QCoreApplication::sendPostedEvents(&context);
    QVERIFY(ran);
}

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
    time.SetPosition(8);
    QCOMPARE(time.text(), QStringLiteral("-37/45"));
    QTest::mouseClick(&time, Qt::LeftButton);
    QCOMPARE(time.text(), QStringLiteral("08/45"));
}

QTEST_MAIN(TestControlBar)
#include "tst_controlbar.moc"
