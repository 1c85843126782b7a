#include "app/Resources.h"
#include "player/MCard.h"
#include "player/MError.h"
#include "player/MLoad.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QtTest>

#include <memory>

class TestOverlays : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bothOverlaysDrawOnTheCard_data();
    void bothOverlaysDrawOnTheCard();
};

void TestOverlays::initTestCase()
{
    InitResources();
}

void TestOverlays::bothOverlaysDrawOnTheCard_data()
{
    QTest::addColumn<bool>("error");
    QTest::newRow("error overlay") << true;
    QTest::newRow("loading overlay") << false;
}

void TestOverlays::bothOverlaysDrawOnTheCard()
{
    QFETCH(bool, error);
    QWidget area;
    area.resize(640, 360);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    std::unique_ptr<QFrame> overlay;
    if (error)
        overlay = std::make_unique<MError>(&area);
    else
        overlay = std::make_unique<MLoad>(&area);
    QVERIFY(overlay->isHidden());
    overlay->setGeometry(area.rect());

    auto* card = overlay->findChild<MCard*>();
    QVERIFY(card);
    // The card alone fills the overlay.
    QLayout* fill = overlay->layout();
    QVERIFY(fill);
    QCOMPARE(fill->count(), 1);
    QCOMPARE(fill->itemAt(0)->widget(), card);
    QCOMPARE(fill->contentsMargins(), QMargins());
    QCOMPARE(fill->spacing(), 0);
    QCOMPARE(card->minimumSize(), QSize(350, 210));
    QCOMPARE(card->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    QCOMPARE(card->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);

    // Three rows, centred between two stretches.
    auto* column = qobject_cast<QVBoxLayout*>(card->layout());
    QVERIFY(column);
    QCOMPARE(column->spacing(), 15);
    QCOMPARE(column->contentsMargins(), QMargins(8, 8, 8, 8));
    QCOMPARE(column->count(), 5);
    QVERIFY(column->itemAt(0)->spacerItem());
    QVERIFY(column->itemAt(4)->spacerItem());
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(column->itemAt(row)->widget()->parentWidget(), card);

    // One message line in the overlays' text size, centred.
    QList<QLabel*> lines;
    for (QLabel* label : card->findChildren<QLabel*>())
        if (label->styleSheet() == QLatin1String("font-size: 14px")) lines << label;
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first()->alignment(), Qt::AlignCenter);

    if (auto* shown = qobject_cast<MError*>(overlay.get()))
        shown->Show(14, 3, QStringLiteral("D:/"));
    else
        static_cast<MLoad*>(overlay.get())->Progress(0.5, QString());
    QVERIFY(overlay->isVisible());
    QCOMPARE(card->geometry(), overlay->rect());
}

QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
