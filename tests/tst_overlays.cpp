/*
 * Checks the error and loading overlays of the player area at two levels. The table test calls
 * MError::Describe, which turns a code, a value and a text into a message without any widget, and
 * compares each field of the result. The other tests build real overlays: one compares the card
 * layout that both kinds share, the other sends a single MError through a run of messages and
 * reads its buttons, icon and visibility after each. Show is used there in sequence on the same
 * object, so later checks also prove that state from the earlier message was replaced.
 */
#include "app/Resources.h"
#include "player/MCard.h"
#include "player/MError.h"
#include "player/MLoad.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

class TestOverlays : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bothOverlaysDrawOnTheCard_data();
    void bothOverlaysDrawOnTheCard();
    void errorTable_data();
    void errorTable();
    void showingAMessageSetsTheButtons();
};

void TestOverlays::initTestCase()
{
    InitResources();
}

void TestOverlays::bothOverlaysDrawOnTheCard_data()
{
    // One flag picks the overlay type, so both types pass through identical layout checks.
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
    // A child counts as visible only while its ancestors are shown, so the area goes up first.
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // The overlay has two owners, this pointer and its parent. Declared after the area, it is
    // destroyed first and takes itself off the parent's list of children, so it is deleted once.
    std::unique_ptr<QFrame> overlay;
    if (error)
        overlay = std::make_unique<MError>(&area);
    else
        overlay = std::make_unique<MLoad>(&area);
    QVERIFY(overlay->isHidden());
    // The area has no layout, so the overlay is sized by hand to the full 640 x 360.
    overlay->setGeometry(area.rect());

    auto* card = overlay->findChild<MCard*>();
    QVERIFY(card);
    // The card alone fills the overlay.
    QLayout* fill = overlay->layout();
    QVERIFY(fill);
    QCOMPARE(fill->count(), 1);
    QCOMPARE(fill->itemAt(0)->widget(), card);
    // A default QMargins is zero on all four sides.
    QCOMPARE(fill->contentsMargins(), QMargins());
    QCOMPARE(fill->spacing(), 0);
    // Ignored policies let the layout size the card without regard to its size hint; the minimum
    // of 350 x 210 still holds.
    QCOMPARE(card->minimumSize(), QSize(350, 210));
    QCOMPARE(card->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    QCOMPARE(card->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);

    // Three rows, centred between two stretches.
    auto* column = qobject_cast<QVBoxLayout*>(card->layout());
    QVERIFY(column);
    QCOMPARE(column->spacing(), 15);
    QCOMPARE(column->contentsMargins(), QMargins(8, 8, 8, 8));
    // Five items: a stretch, three rows, a stretch. Items 0 and 4 must therefore be spacers, and
    // rows 1 to 3 widgets that belong directly to the card.
    QCOMPARE(column->count(), 5);
    QVERIFY(column->itemAt(0)->spacerItem());
    QVERIFY(column->itemAt(4)->spacerItem());
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(column->itemAt(row)->widget()->parentWidget(), card);

    // One message line in the overlays' text size, centred.
    QList<QLabel*> lines;
    // The message line is recognised by its exact style sheet, so changing that string in an
    // overlay breaks this search even when the look stays the same.
    for (QLabel* label : card->findChildren<QLabel*>())
        if (label->styleSheet() == QLatin1String("font-size: 14px")) lines << label;
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first()->alignment(), Qt::AlignCenter);

    // Each type has its own call that brings it up; both must leave the overlay visible.
    if (auto* shown = qobject_cast<MError*>(overlay.get()))
        shown->Show(14, 3, QStringLiteral("D:/"));
    else
        static_cast<MLoad*>(overlay.get())->Progress(0.5, QString());
    QVERIFY(overlay->isVisible());
    // The card's position is relative to the overlay, so equality means it starts at 0, 0 and
    // covers 640 x 360, above its minimum in both directions.
    QCOMPARE(card->geometry(), overlay->rect());
}

void TestOverlays::errorTable_data()
{
    // The first three columns are the arguments of Describe, the other five the fields expected in
    // the message.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("helpCaption");
    QTest::addColumn<QString>("helpPath");
    QTest::addColumn<bool>("yellow");
    // The column holds int, and the test data stream accepts only the column's exact type. This
    // copy makes the combined flags int; a flag standing alone is converted with int().
    const int help = MError::Help;
    QTest::newRow("0 hides") << 0 << 0 << ""
                             << "" << 0 << ""
                             << "" << false;
    QTest::newRow("1 newer version") << 1 << 0 << ""
                                     << "App UpNew." << help << "App DL"
                                     << "../#p1" << true;
    // The value 5 goes into both the text and the help path, giving "errors#net5".
    QTest::newRow("3 network") << 3 << 5 << ""
                               << "App Net 5." << help << "Net Help"
                               << "errors#net5" << false;
    QTest::newRow("4 audio") << 4 << 2 << ""
                             << "App Aduio 2." << help << "Err Help"
                             << "settings#aud-err" << false;
    QTest::newRow("5 gating exam") << 5 << 0 << ""
                                   << "App Exam." << int(MError::GoToExam) << ""
                                   << "" << false;
    QTest::newRow("11 open") << 11 << 2 << ""
                             << "File Open 2." << (MError::Retry | help) << "Err Help"
                             << "errors#fopen" << false;
    // Here the value 28 shows in the text only; the help path is the same for any write error.
    QTest::newRow("13 write") << 13 << 28 << ""
                              << "File Write 28." << (MError::Retry | help) << "Err Help"
                              << "errors#fwrite" << false;
    // The drive arrives with a left-to-right mark behind it and is shown with another in front.
    // The pair keeps "D:/" in its own order inside right-to-left text.
    QTest::newRow("14 space with the drive as text")
        << 14 << 120 << QStringLiteral("D:/\u200E") << QStringLiteral("File Space \u200ED:/\u200E < 120.")
        << (MError::Retry | help) << "Err Help"
        << "errors#fspace" << false;
    QTest::newRow("15 parse") << 15 << 0 << ""
                              << "File Parse." << (MError::Retry | MError::Redownload | help) << "Err Help"
                              << "errors#fparse" << false;
    // No retry is offered here, unlike the other file errors in the table.
    QTest::newRow("16 too large for the drive's file system, with the drive as text")
        << 16 << 0 << QStringLiteral("/media/stick\u200E")
        << QStringLiteral("File Too Large \u200E/media/stick\u200E.") << help << "Err Help"
        << "errors#fsize" << false;
    QTest::newRow("18 offline") << 18 << 99 << ""
                                << "Lcn Offline 99." << (MError::RetryCourse | help) << "Net Help"
                                << "errors#net99" << true;
    QTest::newRow("252 inactive") << 252 << 0 << ""
                                  << "Crs Inactive." << help << "Err Help"
                                  << "course#inactive" << false;
    QTest::newRow("550 unsupported") << 550 << 0 << ""
                                     << "App UpReq." << help << "App DL"
                                     << "../#p1" << false;
    QTest::newRow("580 not on the server") << 580 << 0 << ""
                                           << "DL Unknown." << 0 << ""
                                           << "" << false;
    QTest::newRow("583 support") << 583 << 0 << ""
                                 << "DL Expired." << int(MError::Support) << ""
                                 << "" << false;
    QTest::newRow("584 support") << 584 << 0 << ""
                                 << "DL Limited." << int(MError::Support) << ""
                                 << "" << false;
    // The value is negated and joined with a hyphen: -22 becomes 22, giving "706-22".
    QTest::newRow("706 with the value negated")
        << 706 << -22 << ""
        << "App Play 706-22." << (MError::Retry | MError::Redownload) << ""
        << "" << false;
    // The lowest code tested with this wording. A positive value turns negative, so 12 gives
    // "600--12", and the caller's text is not used.
    QTest::newRow("600 exactly") << 600 << 12 << "ignored"
                                 << "App Play 600--12." << (MError::Retry | MError::Redownload) << ""
                                 << "" << false;
    // Below the playback codes the value is printed as it is: 404 and 7 give "404-7".
    QTest::newRow("unknown below 600") << 404 << 7 << ""
                                       << "Unknown Error 404-7." << 0 << ""
                                       << "" << false;
    // For an unknown code, a text from the caller replaces the built sentence entirely.
    QTest::newRow("unknown with its own text") << 404 << 7 << "Refused."
                                               << "Refused." << 0 << ""
                                               << "" << false;
}

void TestOverlays::errorTable()
{
    QFETCH(int, code);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, buttons);
    QFETCH(QString, helpCaption);
    QFETCH(QString, helpPath);
    QFETCH(bool, yellow);
    const MError::Message m = MError::Describe(code, value, text);
    QCOMPARE(m.text, shown);
    QCOMPARE(m.buttons, buttons);
    QCOMPARE(m.helpCaption, helpCaption);
    QCOMPARE(m.helpPath, helpPath);
    QCOMPARE(m.yellow, yellow);
}

void TestOverlays::showingAMessageSetsTheButtons()
{
    QWidget area;
    area.resize(600, 400);
    // The area owns the overlay, so it needs no delete.
    auto* error = new MError(&area);
    area.show();
    // Code 15 sets three buttons, which gives the next message something to hide.
    error->Show(15);
    QVERIFY(error->isVisible());
    QVERIFY(error->RetryButton()->isVisible());
    QVERIFY(error->RedownloadButton()->isVisible());
    QVERIFY(!error->GoToExamButton()->isVisible());
    QVERIFY(!error->SupportButton()->isVisible());
    QVERIFY(error->HelpButton()->isVisible());
    QCOMPARE(error->HelpButton()->text(), QStringLiteral("Err Help"));
    QVERIFY(!error->ShowsYellowIcon());
    // A message without buttons hides the whole row.
    error->Show(580);
    QVERIFY(!error->RetryButton()->isVisible());
    QVERIFY(!error->HelpButton()->isVisible());
    // Moves from a message without buttons to one with them, so the row has to come back.
    error->Show(18, 99);
    QVERIFY(error->ShowsYellowIcon());
    QVERIFY(error->RetryCourseButton()->isVisible());
    // Code 0 hides the overlay itself, not just its buttons.
    error->Show(0);
    QVERIFY(error->isHidden());

    // Inside the left-to-right player area of a right-to-left interface, the message reads right to left.
    area.setLayoutDirection(Qt::LeftToRight);
    // The area's direction was set explicitly, so this application-wide change does not reach it.
    // The message has to follow the application, not its parent.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    error->Show(16, 0, QStringLiteral("/media/stick\u200E"));
    // Restored before the checks, because a failing QVERIFY returns at once and would leave the
    // direction changed for whatever runs next.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // Starts with some label so that the pointer is valid, then looks for the one that holds the
    // path. If none does, the text check below fails.
    auto* message = error->findChild<QLabel*>();
    QVERIFY(message);
    for (QLabel* label : error->findChildren<QLabel*>())
        if (label->text().contains(QLatin1String("/media/stick"))) message = label;
    QVERIFY(message->text().contains(QLatin1String("/media/stick")));
    QVERIFY(message->isRightToLeft());
}

QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
