/*
 * Exercises the dialog, flat button, progress ring and SVG icon engine through real widgets on
 * screen, checking geometry, visibility, timing state and painted pixels. The Qt Test runner
 * builds a fresh top-level window before a test and destroys it afterwards, and the widgets that
 * tests create on the heap hang below that window. Helpers at the top find dialog parts, feed in
 * raw mouse events and turn a ring into an image. Closed dialogs are deleted through deferred
 * events, so tests flush those events explicitly before they expect an object to be gone.
 */
#include "widgets/BButton.h"
#include "widgets/SVGIconEngine.h"
#include "widgets/WDialog.h"
#include "widgets/WLoad.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <QtTest>

#include <memory>

namespace {

// Returns the first descendant label whose object name differs from "head", or null if there is
// none. It depends on the body being the one other label in the dialog; a further label could be
// returned in its place.
QLabel* messageLabel(WDialog* dialog)
{
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->objectName() != "head") return label;
    return nullptr;
}

// Reads the texts in layout index order, which is the order of insertion and not the position on
// screen, so a right-to-left layout gives the same list. Every item in the row must be a
// QPushButton, because the cast result is dereferenced unchecked.
QStringList buttonTexts(WDialog* dialog)
{
    QStringList texts;
    QLayout* row = dialog->findChild<QFrame*>("btns")->layout();
    for (int i = 0; i < row->count(); ++i)
        texts << qobject_cast<QPushButton*>(row->itemAt(i)->widget())->text();
    return texts;
}

// Builds one mouse event at a screen position and delivers it synchronously, so the handler has
// finished when this returns. Held buttons are not accumulated over calls: the event reports just
// the button passed in, and a move with Qt::NoButton means the pointer travels with nothing
// pressed.
void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, const QPoint& global)
{
    // Qt reports the state after the event: a release no longer lists its button as held. A move
    // is the reverse, with no causing button but a held one.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // The local position is worked out anew for each event, because a drag may already have moved
    // the target. The global position is the stable reference.
    const QPoint local = target->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Counts fully opaque, pure white pixels. Blended edge pixels do not match, so a result above zero
// proves solid white drawing, and zero is expected when nothing white was painted.
int whitePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 255, 255)) ++count;
    return count;
}

// The ring alone, painted on a transparent image the way it should appear.
QImage paintedRing(WLoad* load)
{
    // The image takes the widget's current size, so a test that resizes the ring must do so before
    // calling this.
    QImage image(load->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without the fill, untouched pixels would be random
    // and both alpha checks and image comparisons would fail.
    image.fill(Qt::transparent);
    // The default flags would also draw the window background and child widgets. Passing none
    // keeps the unpainted area transparent.
    load->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The rectangle leaves a margin of 2 units in a 10-unit view box. Rendered at 20 pixels it covers
// 4 to 16, and at 40 pixels 8 to 32, so centre pixels are red and corners are transparent.
const QByteArray redSquare = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" "
                             "viewBox=\"0 0 10 10\"><rect x=\"2\" y=\"2\" width=\"6\" height=\"6\" "
                             "fill=\"#ff0000\"/></svg>";

} // namespace

// Qt Test runs the private slots as tests, in order of declaration. initTestCase runs once at the
// start, init and cleanup wrap every test function and data row, and a slot ending in _data fills
// the table for the slot of the same name. A new test therefore has to be declared under private
// slots to run.
class TestWidgetKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogWithoutTitleNeverShowsHead();
    void dialogTitleShowsHead();
    void buttonWithoutActionOnlyClosesAndDialogIsDeleted();
    void buttonActionRunsAfterDialogClosed();
    void buttonsKeepTheirOrder();
    void buttonsFollowLayoutDirection();
    void rightButtonDragDoesNotMoveDialog();
    void leftButtonDragMovesDialog();
    void dialogIsCentredOnParentWindow();
    void openMessageIsNonBlockingAndSizedToLabel();
    void blockingMessageReturnsResultSetByButton();
    void blockingMessageFitsLongText();

    void bbuttonLook_data();
    void bbuttonLook();
    void bbuttonWithMissingIconIsEmpty();

    void percentText_data();
    void percentText();
    void ringWithFractionShowsPercentage();
    void ringAtFullProgressHidesAndStops();
    void ringAtZeroSpinsWithoutText();
    void ringStopHides();
    void ringPaintsArcOfAnimationState();
    void ringRepaintAreaFollowsCentre();
    void ringStepsLeaveNothingBehind();
    void arcAngles_data();
    void arcAngles();

    void iconPixmapRendersSvgOnTransparent();
    void iconIgnoresModeAndCloneSharesBytes();
    void volumeSvg_data();
    void volumeSvg();

private:
    // Owns the parent window of the current test. Resetting it also deletes the dialogs and rings
    // still parented to it, so tests need no clean-up of their own for those.
    std::unique_ptr<QWidget> window;
};

void TestWidgetKit::initTestCase()
{
    // The application's dialog rules give the head and the button row their real heights.
    qApp->setStyleSheet("QDialog {background-color: #222}"
                        "QDialog > #head {padding: 7px; border-bottom: 1px solid #000; background: #222}"
                        "QDialog > #btns {background: #000; padding-top: 1px;}"
                        "QDialog > #btns QPushButton {color: #FFF; padding: 7px 0 10px; background: #222;}"
                        "QDialog > #btns QPushButton::disabled {color: #AAA}");
}

void TestWidgetKit::init()
{
    // A fixed position and size give the centring and drag tests known room around the dialog.
    window = std::make_unique<QWidget>();
    window->setGeometry(200, 150, 900, 600);
    window->show();
    // Geometry and screen grabs are meaningful only once the window is exposed. If this check
    // fails, Qt Test skips the test function itself.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestWidgetKit::cleanup()
{
    // The window goes first, taking its children along; the flush then handles deletions that are
    // still queued, so no leftover object reaches the next test.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWidgetKit::dialogWithoutTitleNeverShowsHead()
{
    auto* dialog = new WDialog(window.get());
    // Passing true shows the dialog at once without blocking. With false it stays hidden until
    // exec or show is called.
    dialog->Message("No title here.", true);
    dialog->Button("OK");
    QVERIFY(dialog->isVisible());
    auto* head = dialog->findChild<QLabel*>("head");
    QVERIFY(head);
    QVERIFY(!head->isVisible());
    // isVisible is also false when an ancestor is hidden. isHidden checks the label's own state,
    // which proves that showing the dialog will not bring the empty head back.
    QVERIFY(head->isHidden());
}

void TestWidgetKit::dialogTitleShowsHead()
{
    auto* dialog = new WDialog(window.get());
    dialog->Title("A title");
    dialog->Message("Body.", true);
    auto* head = dialog->findChild<QLabel*>("head");
    QVERIFY(head->isVisible());
    QCOMPARE(head->text(), QString("A title"));
    // The head strip sits above the body, the button row below it.
    QVERIFY(head->geometry().bottom() < messageLabel(dialog)->geometry().top());
}

void TestWidgetKit::buttonWithoutActionOnlyClosesAndDialogIsDeleted()
{
    // QPointer turns null when the dialog is destroyed, which lets the test watch for deletion
    // without holding a dangling pointer.
    QPointer<WDialog> dialog = new WDialog(window.get());
    dialog->Message("Question?", true);
    QPushButton* later = dialog->Button("Later");
    QVERIFY(dialog->isVisible());
    QTest::mouseClick(later, Qt::LeftButton);
    // Closing hides the dialog immediately but only queues its deletion, so the object still
    // exists here and its result can be read.
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // No event loop runs inside the test body, so the queued deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
    QVERIFY(window->isVisible());
}

void TestWidgetKit::buttonActionRunsAfterDialogClosed()
{
    QPointer<WDialog> dialog = new WDialog(window.get());
    dialog->Message("Restart now?", true);
    dialog->Button("Later");
    bool ran = false;
    // Both flags start at the opposite of the expected value, so the checks cannot pass unless the
    // action really assigned them.
    bool visibleDuringAction = true;
    bool aliveDuringAction = false;
    // The action captures locals by reference. This works because mouseClick delivers the click
    // before returning, while those locals still exist.
    QPushButton* restart = dialog->Button("Restart", [&] {
        ran = true;
        aliveDuringAction = !dialog.isNull();
        visibleDuringAction = dialog && dialog->isVisible();
    });
    QTest::mouseClick(restart, Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(aliveDuringAction);
    QVERIFY(!visibleDuringAction);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
}

void TestWidgetKit::buttonsKeepTheirOrder()
{
    auto* dialog = new WDialog(window.get());
    QStringList clicked;
    // The buttons are added before the message on purpose: their order must not depend on when the
    // body is set. Positions are compared after Message, since showing the dialog is what lays out
    // the row.
    QPushButton* cancel = dialog->Button("Cancel");
    QPushButton* reset = dialog->Button("Reset DB", [&] { clicked << "reset"; });
    dialog->Button("Third");
    dialog->Message("Reset Database?", true);
    QCOMPARE(buttonTexts(dialog), (QStringList{"Cancel", "Reset DB", "Third"}));
    QVERIFY(cancel->geometry().right() < reset->geometry().left());
    auto* row = qobject_cast<QHBoxLayout*>(dialog->findChild<QFrame*>("btns")->layout());
    QVERIFY(row);
    // One pixel between buttons and no outer margins let the row's own background show through as
    // a thin separator.
    QCOMPARE(row->spacing(), 1);
    QCOMPARE(row->contentsMargins(), QMargins());
    QTest::mouseClick(reset, Qt::LeftButton);
    QCOMPARE(clicked, QStringList{"reset"});
}

void TestWidgetKit::buttonsFollowLayoutDirection()
{
    // A right-to-left translation sets the direction for the whole application.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // QVERIFY returns from the function on failure, so a plain reset at the end could be skipped
    // and would leave later tests mirrored. The guard restores the direction on every exit path.
    auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    auto* dialog = new WDialog(window.get());
    QPushButton* later = dialog->Button("Later");
    QPushButton* restart = dialog->Button("Restart");
    dialog->Message("Language Change Restart.", true);
    // The first button added now stands rightmost, the mirror image of the left-to-right case.
    QVERIFY(later->geometry().left() > restart->geometry().right());
}

void TestWidgetKit::rightButtonDragDoesNotMoveDialog()
{
    auto* dialog = new WDialog(window.get());
    dialog->Message("Drag me.", true);
    // Taken after Message, because showing the body resizes and recentres the dialog; an earlier
    // position would not be the start of the drag.
    const QPoint start = dialog->pos();
    const QPoint grip = dialog->mapToGlobal(QPoint(20, 20));
    sendMouse(dialog, QEvent::MouseButtonPress, Qt::RightButton, grip);
    sendMouse(dialog, QEvent::MouseMove, Qt::RightButton, grip + QPoint(40, 30));
    sendMouse(dialog, QEvent::MouseButtonRelease, Qt::RightButton, grip + QPoint(40, 30));
    QCOMPARE(dialog->pos(), start);

    // A left press followed by a right press must not leave a drag running either.
    sendMouse(dialog, QEvent::MouseButtonPress, Qt::LeftButton, grip);
    sendMouse(dialog, QEvent::MouseButtonPress, Qt::RightButton, grip);
    sendMouse(dialog, QEvent::MouseMove, Qt::NoButton, grip + QPoint(40, 30));
    QCOMPARE(dialog->pos(), start);
}

void TestWidgetKit::leftButtonDragMovesDialog()
{
    // Offsets are measured from the press point, not from the previous move. A move to grip + (40,
    // 30) and then to grip + (25, -10) puts the dialog at start + (25, -10); adding up the two
    // would give start + (65, 20).
    auto* dialog = new WDialog(window.get());
    dialog->Title("Drag by the head");
    dialog->Message("Drag me.", true);
    const QPoint start = dialog->pos();
    const QPoint grip = dialog->mapToGlobal(QPoint(20, 10));
    sendMouse(dialog, QEvent::MouseButtonPress, Qt::LeftButton, grip);
    sendMouse(dialog, QEvent::MouseMove, Qt::LeftButton, grip + QPoint(40, 30));
    QCOMPARE(dialog->pos(), start + QPoint(40, 30));
    sendMouse(dialog, QEvent::MouseMove, Qt::LeftButton, grip + QPoint(25, -10));
    QCOMPARE(dialog->pos(), start + QPoint(25, -10));
    sendMouse(dialog, QEvent::MouseButtonRelease, Qt::LeftButton, grip + QPoint(25, -10));
    // After the release, a far move must leave the dialog where it was dropped, which shows that
    // the drag state was cleared.
    sendMouse(dialog, QEvent::MouseMove, Qt::NoButton, grip + QPoint(100, 100));
    QCOMPARE(dialog->pos(), start + QPoint(25, -10));
}

void TestWidgetKit::dialogIsCentredOnParentWindow()
{
    // The parent is a widget deep inside the window; the dialog centres on the whole window.
    auto* inner = new QWidget(window.get());
    // The inner widget lies far from the middle, so the two candidates differ clearly. With the
    // window at (200, 150) sized 900 by 600, its centre is (649, 449), while the inner widget's
    // centre is (259, 184).
    inner->setGeometry(10, 10, 100, 50);
    auto* dialog = new WDialog(inner);
    QCOMPARE(dialog->geometry().center(), window->geometry().center());
    QVERIFY(dialog->isModal());
    // These values hold right after construction. Showing the message without blocking later
    // narrows the modality to the parent window, as the next test checks.
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog->minimumSize(), QSize(330, 100));

    dialog->Message("Rate Computation.", true);
    // The message changes the dialog's size, so the position has to be worked out again to stay
    // centred.
    QCOMPARE(dialog->geometry().center(), window->geometry().center());
}

void TestWidgetKit::openMessageIsNonBlockingAndSizedToLabel()
{
    auto* dialog = new WDialog(window.get());
    dialog->Button("Understand");
    dialog->Message("Rate Computation.", true);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QLabel* label = messageLabel(dialog);
    QVERIFY(label);
    QCOMPARE(label->text(), QString("<div>Rate Computation.</div>"));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->minimumHeight(), 80);
    QCOMPARE(label->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(label->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(label->styleSheet(), QString("font-size: 14px; margin: 0; padding: 20px; line-height: 2.5"));
    // Equal minimum and maximum mean that the height is fixed after the message is set, at 40
    // pixels more than the label.
    QCOMPARE(dialog->minimumHeight(), dialog->maximumHeight());
    QCOMPARE(dialog->height(), label->height() + 40);
}

void TestWidgetKit::blockingMessageReturnsResultSetByButton()
{
    QPointer<WDialog> dialog = new WDialog(window.get());
    // With false nothing is shown yet, which leaves the caller free to add buttons before exec.
    dialog->Message("Database Error.", false);
    QVERIFY(!dialog->isVisible());
    // The action runs after the dialog has closed, and exec reads the result after its loop ends.
    // The 7 therefore replaces the Rejected value that closing had set.
    QPushButton* close = dialog->Button("Close APP", [&] { dialog->setResult(7); });
    bool shownWhenClicked = false;
    // exec blocks this function, so the click has to be queued beforehand. The zero timer fires
    // once the loop inside exec is running, when the dialog is already on screen.
    QTimer::singleShot(0, close, [&] {
        shownWhenClicked = dialog->isVisible();
        close->click();
    });
    QCOMPARE(dialog->exec(), 7);
    QVERIFY(shownWhenClicked);
    // The owner of a blocking dialog may still release it itself.
    QVERIFY(dialog);
    // Destroying an object also drops the events posted to it, so the flush that follows cannot
    // delete it a second time.
    delete dialog;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWidgetKit::blockingMessageFitsLongText()
{
    // Start-up dialogs have no parent and are laid out only when exec shows them.
    QString text;
    // Twelve sentences make about 470 characters, which wrap to far more than the 80-pixel minimum
    // height of the label.
    for (int i = 0; i < 12; ++i)
        text += "The database file could not be opened. ";
    WDialog dialog;
    dialog.Title("Velmora");
    dialog.Button("Close APP");
    dialog.Message(text, false);
    QLabel* label = messageLabel(&dialog);
    // show is used in place of exec so the geometry can be inspected without a nested event loop.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(label->height() > 80);
    // A wrapping label needs more height as it gets narrower. Comparing with heightForWidth at the
    // actual width proves that no line of text is cut off.
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    auto* head = dialog.findChild<QLabel*>("head");
    auto* btns = dialog.findChild<QFrame*>("btns");
    QVERIFY(head->geometry().bottom() < label->geometry().top());
    QVERIFY(label->geometry().bottom() < btns->geometry().top());
    QCOMPARE(btns->geometry().bottom(), dialog.rect().bottom());
    QVERIFY(btns->height() >= btns->sizeHint().height());
}

void TestWidgetKit::bbuttonLook_data()
{
    // A height of 0 means square, so width 30 gives 30 by 30. Bottom padding goes into the style
    // sheet and does not enlarge the button: 42 with padding 14 remains 42 by 42. Padding 0 leaves
    // the style sheet empty.
    QTest::addColumn<int>("iconSize");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("paddingBottom");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("styleSheet");

    QTest::newRow("page header, square") << 18 << 30 << 0 << 0 << QSize(30, 30) << QString();
    QTest::newRow("download delete") << 10 << 14 << 14 << 0 << QSize(14, 14) << QString();
    QTest::newRow("control bar") << 22 << 42 << 0 << 14 << QSize(42, 42)
                                 << QString("QPushButton {padding-bottom: 14}");
    QTest::newRow("wide with padding")
        << 20 << 42 << 30 << 3 << QSize(42, 30) << QString("QPushButton {padding-bottom: 3}");
}

void TestWidgetKit::bbuttonLook()
{
    QFETCH(int, iconSize);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, paddingBottom);
    QFETCH(QSize, size);
    QFETCH(QString, styleSheet);

    BButton button("play", "Play", iconSize, width, height, paddingBottom);
    QVERIFY(!button.parent());
    QCOMPARE(button.size(), size);
    // Equal size, minimum and maximum show that a layout cannot stretch or squeeze the button.
    QCOMPARE(button.minimumSize(), size);
    QCOMPARE(button.maximumSize(), size);
    QCOMPARE(button.toolTip(), QString("Play"));
    // Tab reaches it, a click leaves the keyboard with the window; its name is what its tip says.
    QCOMPARE(button.focusPolicy(), Qt::TabFocus);
    QCOMPARE(button.accessibleName(), QString("Play"));
    button.setToolTip("Pause");
    QCOMPARE(button.accessibleName(), QString("Pause"));
    QVERIFY(button.isFlat());
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(button.iconSize(), QSize(iconSize, iconSize));
    QCOMPARE(button.styleSheet(), styleSheet);
}

void TestWidgetKit::bbuttonWithMissingIconIsEmpty()
{
    BButton button("no-such-icon-anywhere", "Nothing", 18, 30, 0, 0);
    // Either outcome counts as empty: no pixmap at all, or one without colour. A fully transparent
    // image passes allGray because its pixels have equal red, green and blue.
    QVERIFY(button.icon().pixmap(18, 18).isNull() || button.icon().pixmap(18, 18).toImage().allGray());
    QCOMPARE(button.size(), QSize(30, 30));
}

void TestWidgetKit::percentText_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("text");

    // Halves round up. 0.125 and 0.375 are exact in binary, so they really test 12.5 and 37.5;
    // rounding halves to even would give 12 for the first. 0.999 already reads 100%, although the
    // ring hides only from 1 upwards.
    QTest::newRow("half") << 0.5 << "50%";
    QTest::newRow("below half a percent") << 0.004 << "0%";
    QTest::newRow("half a percent up") << 0.125 << "13%";
    QTest::newRow("odd half up") << 0.375 << "38%";
    QTest::newRow("just below one") << 0.999 << "100%";
    QTest::newRow("small") << 0.01 << "1%";
}

void TestWidgetKit::percentText()
{
    QFETCH(double, progress);
    QFETCH(QString, text);
    QCOMPARE(WLoad::percentText(progress), text);
}

void TestWidgetKit::ringWithFractionShowsPercentage()
{
    auto* load = new WLoad(window.get(), 80, 9, 14, QColor("#06e69a"));
    QVERIFY(load->isHidden());
    // The widget is larger than the ring: 80 for the diameter, 9 for the pen width and 2 spare
    // pixels make 91.
    QCOMPARE(load->size(), QSize(91, 91));
    load->Progress(0.5);
    QVERIFY(load->isVisible());
    auto* animation = load->findChild<QVariantAnimation*>();
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    QCOMPARE(animation->duration(), 2000);
    // A loop count of -1 repeats without end. The value runs from 0 to 2 in 2000 ms, so one unit
    // of phase lasts a second: the arc grows up to 1 and shrinks after it.
    QCOMPARE(animation->loopCount(), -1);
    QCOMPARE(animation->startValue().toDouble(), 0.0);
    QCOMPARE(animation->endValue().toDouble(), 2.0);
    // The ring colour is not white, so white pixels can come only from the percentage text.
    QVERIFY(whitePixels(paintedRing(load)) > 0);
}

void TestWidgetKit::ringAtFullProgressHidesAndStops()
{
    auto* load = new WLoad(window.get(), 14, 3, 0, QColor("#61D"));
    auto* animation = load->findChild<QVariantAnimation*>();
    load->Progress(0.3);
    QVERIFY(load->isVisible());
    load->Progress(1);
    QVERIFY(load->isHidden());
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    // Reaching full progress is not final: a lower value starts the same animation again. The 1.5
    // that follows shows that values above 1 count as complete too.
    load->Progress(0);
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    load->Progress(1.5);
    QVERIFY(load->isHidden());
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
}

void TestWidgetKit::ringAtZeroSpinsWithoutText()
{
    auto* load = new WLoad(window.get(), 50, 8, 22, QColor("#61D"));
    load->Progress(0);
    QVERIFY(load->isVisible());
    QCOMPARE(load->findChild<QVariantAnimation*>()->state(), QAbstractAnimation::Running);
    const QImage ring = paintedRing(load);
    QCOMPARE(whitePixels(ring), 0);
    // At phase 0 the arc begins at three o'clock and turns clockwise, so the probe near the right
    // edge lies on it. The top probe is the alternative if the running animation has moved on.
    QVERIFY(ring.pixel(ring.width() / 2, 4) != 0 || ring.pixel(ring.width() - 5, ring.height() / 2) != 0);
}

void TestWidgetKit::ringStopHides()
{
    auto* load = new WLoad(window.get(), 12, 2, 0, QColor("#FFF"));
    load->Progress(0);
    load->Stop();
    QVERIFY(load->isHidden());
    QCOMPARE(load->findChild<QVariantAnimation*>()->state(), QAbstractAnimation::Stopped);
}

void TestWidgetKit::ringPaintsArcOfAnimationState()
{
    auto* load = new WLoad(window.get(), 80, 9, 14, QColor("#06e69a"), QBrush(QColor("#123456")));
    load->Progress(0);
    auto* animation = load->findChild<QVariantAnimation*>();
    // Pausing stops the clock, so the time set next is exactly the one painted.
    animation->pause();
    // Second loop, half a second in: phase 0.5, while the turn follows the total elapsed time.
    animation->setCurrentTime(2500);
    QCOMPARE(animation->currentTime(), 2500);

    QImage expected(load->size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(expected.rect(), QColor("#123456"));
        painter.setPen(QPen(QColor("#06e69a"), 9, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // The rectangle starts at 5 because (91 - 80) / 2 is 5.5, cut to an integer. Angles are in
        // sixteenths of a degree, negative meaning clockwise: the turn is 2500 / 2 = 1250, phase
        // 0.5 adds 1800, and the span of 2880 is half a circle.
        painter.drawArc(QRect(5, 5, 80, 80), -1250 - 1800, -2880);
    }
    QCOMPARE(paintedRing(load), expected);
}

void TestWidgetKit::ringRepaintAreaFollowsCentre()
{
    // A page may lift the fixed size; the ring and the repainted square stay centred.
    auto* load = new WLoad(window.get(), 50, 8, 22, QColor("#61D"));
    // The ring starts with a fixed size, which would clamp the resize, so both limits have to be
    // lifted first.
    load->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    load->setMinimumSize(0, 0);
    load->resize(300, 200);
    load->Progress(0.25);
    const QImage ring = paintedRing(load);
    QRect painted;
    // Collects the bounding box of all pixels that are not fully transparent. For a 50-pixel ring
    // with an 8-pixel pen in a 300 by 200 widget, it must lie within x 120 to 180 and y 70 to 130,
    // one pixel of tolerance included.
    for (int y = 0; y < ring.height(); ++y)
        for (int x = 0; x < ring.width(); ++x)
            if (qAlpha(ring.pixel(x, y))) painted |= QRect(x, y, 1, 1);
    QVERIFY(!painted.isEmpty());
    QVERIFY(painted.left() >= (300 - 50 - 8) / 2 - 1);
    QVERIFY(painted.right() <= (300 + 50 + 8) / 2 + 1);
    QVERIFY(painted.top() >= (200 - 50 - 8) / 2 - 1);
    QVERIFY(painted.bottom() <= (200 + 50 + 8) / 2 + 1);
}

void TestWidgetKit::ringStepsLeaveNothingBehind()
{
    // Each step repaints only the ring's square; what reaches the screen must match a full repaint.
    window->setStyleSheet("background: black");
    auto* load = new WLoad(window.get(), 80, 9, 14, QColor("#06e69a"));
    load->move(50, 50);
    load->Progress(0);
    auto* animation = load->findChild<QVariantAnimation*>();
    // While paused, the animation moves only through the loop below, so both captures show the
    // same frame.
    animation->pause();
    // The range runs past 2000 ms and so includes the jump from the end of one loop to the start
    // of the next.
    for (int time = 0; time <= 3000; time += 100) {
        animation->setCurrentTime(time);
        // Updates are merged until events are processed. Handling them after each step forces a
        // separate partial repaint, which is where leftovers of the previous arc would appear.
        QCoreApplication::processEvents();
    }
    const QRect ring(load->geometry());
    // The first image is what is really on the screen, built up from partial repaints; the second
    // is drawn afresh. Both are cut to the ring's rectangle.
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage().copy(ring);
    const QImage repainted = window->grab(ring).toImage();
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), repainted.convertToFormat(QImage::Format_RGB32));
}

void TestWidgetKit::arcAngles_data()
{
    QTest::addColumn<double>("phase");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("span");

    // Up to phase 1 the start is -3600 * phase and the span -(720 + 4320 * phase). Beyond it the
    // start falls by 7920 per unit and the span shrinks back. At phase 2 the start is -11520,
    // exactly two full circles of 5760, so the next loop begins without a visible jump.
    QTest::newRow("start of loop") << 0.0 << qint64(0) << 0 << -720;
    QTest::newRow("quarter") << 0.25 << qint64(0) << -900 << -1800;
    QTest::newRow("growing") << 0.5 << qint64(0) << -1800 << -2880;
    QTest::newRow("widest") << 1.0 << qint64(0) << -3600 << -5040;
    QTest::newRow("shrinking") << 1.5 << qint64(0) << -7560 << -2880;
    QTest::newRow("end of loop") << 2.0 << qint64(0) << -11520 << -720;
    // Half the elapsed milliseconds are subtracted from the start, with integer division: 1001
    // gives 500, so -1800 becomes -2300. The span does not depend on elapsed time.
    QTest::newRow("turned, odd time halves toward zero") << 0.5 << qint64(1001) << -2300 << -2880;
    QTest::newRow("turned, second loop") << 1.5 << qint64(4001) << -9560 << -2880;
    QTest::newRow("fractions truncate toward zero") << 0.001 << qint64(1) << -3 << -724;
    // 0.001 past the peak moves the start to -3607.92 and the span to -5035.68. Dropping the
    // fractions and taking off 3 / 2 = 1 leaves -3608 and -5035.
    QTest::newRow("fractions after the widest point") << 1.001 << qint64(3) << -3608 << -5035;
}

void TestWidgetKit::arcAngles()
{
    QFETCH(double, phase);
    QFETCH(qint64, elapsed);
    QFETCH(int, start);
    QFETCH(int, span);
    const WLoad::Arc arc = WLoad::arcAngles(phase, elapsed);
    QCOMPARE(arc.start, start);
    QCOMPARE(arc.span, span);
}

void TestWidgetKit::iconPixmapRendersSvgOnTransparent()
{
    // QIcon takes ownership of the engine, so it must be on the heap and is not deleted here.
    QIcon icon(new SVGIconEngine(redSquare));
    const QImage image = icon.pixmap(QSize(20, 20)).toImage();
    QCOMPARE(image.size(), QSize(20, 20));
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(image.pixelColor(10, 10), QColor(255, 0, 0));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(19, 19).alpha(), 0);

    // No cache: a second request at another size renders again.
    const QImage larger = icon.pixmap(QSize(40, 40)).toImage();
    QCOMPARE(larger.size(), QSize(40, 40));
    QCOMPARE(larger.pixelColor(20, 20), QColor(255, 0, 0));
    QCOMPARE(larger.pixelColor(2, 2).alpha(), 0);
}

void TestWidgetKit::iconIgnoresModeAndCloneSharesBytes()
{
    SVGIconEngine engine(redSquare);
    // The engine is called directly, without QIcon in between. Disabled would usually turn an icon
    // grey; here the red has to survive.
    const QImage disabled = engine.pixmap(QSize(20, 20), QIcon::Disabled, QIcon::On).toImage();
    QCOMPARE(disabled.pixelColor(10, 10), QColor(255, 0, 0));

    // clone hands over a new object that the caller must delete. The cast confirms that the copy
    // is of the same engine type and not merely some icon engine.
    std::unique_ptr<QIconEngine> copy(engine.clone());
    auto* clone = dynamic_cast<SVGIconEngine*>(copy.get());
    QVERIFY(clone);
    QCOMPARE(clone->svg().constData(), engine.svg().constData());
    QCOMPARE(clone->pixmap(QSize(20, 20), QIcon::Normal, QIcon::Off).toImage().pixelColor(10, 10),
             QColor(255, 0, 0));
}

void TestWidgetKit::volumeSvg_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("near");
    QTest::addColumn<QString>("far");

    // near is volume / 50 and far is that minus 1, without clamping: 33 gives 0.66 and -0.34. SVG
    // limits opacity to the range 0 to 1, so the second path stays invisible up to 50 and the
    // first is fully opaque from 50 upwards.
    QTest::newRow("mute") << 0 << "0"
                          << "-1";
    QTest::newRow("quarter") << 25 << "0.5"
                             << "-0.5";
    QTest::newRow("half") << 50 << "1"
                          << "0";
    QTest::newRow("three quarters") << 75 << "1.5"
                                    << "0.5";
    QTest::newRow("full") << 100 << "2"
                          << "1";
    QTest::newRow("third") << 33 << "0.66"
                           << "-0.34";
    QTest::newRow("one") << 1 << "0.02"
                         << "-0.98";
}

void TestWidgetKit::volumeSvg()
{
    QFETCH(int, volume);
    QFETCH(QString, near);
    QFETCH(QString, far);
    // The second style has another property before its opacity, so the value must be found inside
    // the style and not just at its start. Everything except the two numbers has to come back
    // unchanged.
    const QByteArray svg =
        "<svg><path style=\"opacity: 1;\" d=\"M1\"/><path style=\"fill: #fff; opacity: 0;\" "
        "d=\"M2\"/></svg>";
    const QString expected = QString("<svg><path style=\"opacity: %1;\" d=\"M1\"/><path style=\"fill: #fff; "
                                     "opacity: %2;\" d=\"M2\"/></svg>")
                                 .arg(near, far);
    QCOMPARE(QString::fromUtf8(SVGIconEngine::volumeSvg(svg, volume)), expected);
}

// Supplies main with a QApplication, which widgets need. The moc output has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWidgetKit)
#include "tst_widgetkit.moc"
