#include "app/Resources.h"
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

QTEST_MAIN(TestControlBar)
#include "tst_controlbar.moc"
