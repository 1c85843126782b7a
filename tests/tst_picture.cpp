// The audio picture over its blurred copy, and which picture the player area shows when.

#include "app/Resources.h"
#include "library/CourseContents.h"
#include "player/MImage.h"
#include "player/MLoad.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "store/Settings.h"
#include "support/TestData.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

// Lets a CourseEntry travel through a test data column and QFETCH.
Q_DECLARE_METATYPE(CourseEntry)

namespace {

// qRgb sets full alpha, so these compare equal to opaque pixels read back from an image.
const QRgb red = qRgb(220, 30, 30);
const QRgb blue = qRgb(30, 30, 220);

// A picture file of one colour, or of two halves when `right` differs.
bool writePicture(const QString& path, QRgb left, QRgb right, const QSize& size = QSize(120, 90))
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), left);
    // The right half takes what the left one leaves, so an odd width is still covered to the last
    // column.
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    // Painting has to end before the image is saved. PNG keeps colours exactly, which the pixel
    // comparisons below rely on.
    painter.end();
    return image.save(path, "PNG");
}

// The colour in the middle of what the widget shows, with its alpha.
QRgb middle(QWidget* widget)
{
    // The middle is taken from the image's own size, so it holds on scaled screens, where a grab
    // has more pixels than the widget has units.
    const QImage shown = widget->grab().toImage();
    return shown.pixel(shown.width() / 2, shown.height() / 2);
}

// A player area as the window has it once a course opened: the loading overlay up since the click on
// the course, then the course opened with this picture.
struct OpenedCourse
{
    // Members are built in this order and destroyed in reverse, so the settings exist for as long
    // as the player area does.
    Settings settings;
    WMain main;

    OpenedCourse(const QString& folder, const QString& picture)
    {
        // The pixel positions checked in the tests assume this 600 x 400 size.
        main.resize(600, 400);
        main.show();
        main.AwaitCourse();
        main.OpenCourse(folder, picture);
    }
};

CourseEntry entry(const QString& type, const QString& picture)
{
    // Only these three fields are set, and the audio flag follows from the type. An entry left at
    // its defaults has an empty type, which one test uses to mean that nothing was started.
    CourseEntry e;
    e.type = type;
    e.audio = type == QLatin1String("aud");
    e.picture = picture;
    return e;
}

} // namespace

class TestPicture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void drawRectangles_data();
    void drawRectangles();
    void unreadablePictureHides_data();
    void unreadablePictureHides();
    void blurredCopyIsBlurred();
    void courseOpeningShowsTheCoursePicture();
    void fetchedCoursePictureShowsWhereAwaited_data();
    void fetchedCoursePictureShowsWhereAwaited();
    void audioEntryShowsItsOwnOrTheCoursePicture_data();
    void audioEntryShowsItsOwnOrTheCoursePicture();
    void showingTheCoursePictureEndsTheLessonView();
    void lessonLoadingOutlastsTheCoursePicture();

private:
    // The database and the temporary directory serve all tests of the class; the pictures folder
    // inside is rebuilt before each one.
    TestData data;
    QTemporaryDir course;
    QDir pictures;
};

void TestPicture::initTestCase()
{
    InitResources();
    // The settings record reads the configs table as at start-up.
    QVERIFY(data.openDatabase());
}

void TestPicture::init()
{
    // This check must come first. A temporary directory that failed has an empty path, and the
    // removal below would then be aimed at /data.
    QVERIFY(course.isValid());
    pictures = QDir(course.path() + QStringLiteral("/data"));
    // Removing a folder that does not exist counts as success, so the first test passes here too.
    QVERIFY(pictures.removeRecursively());
    QVERIFY(QDir(course.path()).mkpath(QStringLiteral("data")));
    QVERIFY(writePicture(pictures.filePath(QStringLiteral("course.png")), blue, blue));
    QVERIFY(writePicture(pictures.filePath(QStringLiteral("lesson.png")), red, red));
}

void TestPicture::drawRectangles_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QRect>("blurred");
    QTest::addColumn<QRect>("picture");
    // blurred: ((W - L) / 2 - L / 60, (H - L) / 2), (L + L / 60) x (L + 2 (L / 60));
    // picture: ((W + S / 3 - S) / 2, (H + S / 3 - S) / 2), side S - S / 3.
    QTest::newRow("wide") << QSize(1000, 600) << QRect(-16, -200, 1016, 1032) << QRect(300, 100, 400, 400);
    // L is the longer side and S the shorter. Here L is 1000 and L / 60 is 16, so the copy starts
    // at (600 - 1000) / 2 - 16 = -216. S is 600 and S / 3 is 200, so the picture starts at (600 +
    // 200 - 600) / 2 = 100 with side 400.
    QTest::newRow("tall") << QSize(600, 1000) << QRect(-216, 0, 1016, 1032) << QRect(100, 300, 400, 400);
    QTest::newRow("square") << QSize(700, 700) << QRect(-11, 0, 711, 722) << QRect(116, 116, 467, 467);
    // -53 / 2 is -26: integer halves round toward zero.
    QTest::newRow("smallest area, odd difference")
        << QSize(250, 197) << QRect(-4, -26, 254, 258) << QRect(59, 32, 132, 132);
    // 59 / 60 is 0, so the copy gets no extra margin and is exactly 59 x 59, starting at (40 - 59)
    // / 2 = -9. The picture's side is 40 - 13 = 27.
    QTest::newRow("longer side under 60") << QSize(59, 40) << QRect(0, -9, 59, 59) << QRect(16, 6, 27, 27);
}

void TestPicture::drawRectangles()
{
    QFETCH(QSize, area);
    QFETCH(QRect, blurred);
    QFETCH(QRect, picture);
    QCOMPARE(MImage::BlurredRect(area), blurred);
    QCOMPARE(MImage::PictureRect(area), picture);
}

void TestPicture::unreadablePictureHides_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shown");
    QTest::newRow("a picture file") << QStringLiteral("lesson.png") << true;
    QTest::newRow("in a subfolder") << QStringLiteral("sub/inner.png") << true;
    QTest::newRow("no path") << QString() << false;
    QTest::newRow("no such file") << QStringLiteral("missing.png") << false;
    QTest::newRow("not a picture") << QStringLiteral("broken.png") << false;
    // The file exists and can be read, so only its place outside the folder can keep it hidden.
    QTest::newRow("outside the pictures folder") << QStringLiteral("../outside.png") << false;
    // The subfolder exists as well, so this path does lead to the file on disk. Looking only for a
    // leading ".." would not catch it.
    QTest::newRow("through a subfolder to outside") << QStringLiteral("sub/../../outside.png") << false;
}

void TestPicture::unreadablePictureHides()
{
    QFETCH(QString, path);
    QFETCH(bool, shown);
    QVERIFY(pictures.mkpath(QStringLiteral("sub")));
    QVERIFY(writePicture(pictures.filePath(QStringLiteral("sub/inner.png")), red, red));
    QVERIFY(writePicture(QDir(course.path()).filePath(QStringLiteral("outside.png")), red, red));
    QFile broken(pictures.filePath(QStringLiteral("broken.png")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Begins with the PNG signature but holds no image data, so recognising the format is not
    // enough; decoding has to fail.
    broken.write("\x89PNG\r\n\x1a\n but no more of one");
    broken.close();

    QWidget area;
    area.resize(300, 200);
    MImage image(&area);
    image.setGeometry(0, 0, 300, 200);
    area.show();
    // Picture paths are relative to this folder, so it is set first.
    image.SetFolder(pictures);
    // From a picture on view, so hiding is a change.
    image.SetPicture(QStringLiteral("course.png"));
    QVERIFY(image.isVisible());

    image.SetPicture(path);
    QCOMPARE(image.isVisible(), shown);
    // The path asked for is kept even when nothing could be shown for it.
    QCOMPARE(image.Path(), path);
    QCOMPARE(!image.Picture().isNull(), shown);
}

void TestPicture::blurredCopyIsBlurred()
{
    QVERIFY(writePicture(pictures.filePath(QStringLiteral("halves.png")), red, blue, QSize(400, 200)));
    MImage image;
    image.SetFolder(pictures);
    image.SetPicture(QStringLiteral("halves.png"));
    QCOMPARE(image.Picture().size(), QSize(400, 200));
    // The copy has the picture's size here, so one coordinate names the same spot in both.
    QCOMPARE(image.Blurred().size(), QSize(400, 200));
    const QImage sharp = image.Picture().toImage();
    const QImage blurred = image.Blurred().toImage();
    // Beside the edge between the halves the copy mixes both colours; the picture keeps them apart.
    QCOMPARE(sharp.pixel(195, 100), red);
    // The halves meet at x = 200. Five pixels to the left, the sharp picture has a blue part of
    // 30, so more than 60 can only come from mixing.
    const QRgb mixed = blurred.pixel(195, 100);
    QVERIFY2(qRed(mixed) > 60 && qBlue(mixed) > 60, qPrintable(QString::number(mixed, 16)));
    // Far from the edge, the copy keeps the picture's colour.
    const QRgb inside = blurred.pixel(60, 100);
    // At x = 60 the edge is 140 pixels away. Pure red gives 220 against 2 * 30 = 60, which leaves
    // ample room for slight mixing.
    QVERIFY2(qRed(inside) > 2 * qBlue(inside), qPrintable(QString::number(inside, 16)));
}

void TestPicture::courseOpeningShowsTheCoursePicture()
{
    OpenedCourse opened(course.path(), QStringLiteral("course.png"));
    WMain& main = opened.main;
    QVERIFY(main.Picture()->isVisible());
    QCOMPARE(main.Picture()->geometry(), main.rect());
    // The loading overlay stays in front until the picture's fetch ends, at once for a picture there.
    QVERIFY(main.Load()->isVisible());
    main.CoursePictureArrived();
    QVERIFY(main.Load()->isHidden());
    QCOMPARE(middle(&main), blue);
}

void TestPicture::fetchedCoursePictureShowsWhereAwaited_data()
{
    QTest::addColumn<CourseEntry>("meanwhile");
    QTest::addColumn<bool>("shown");
    QTest::newRow("nothing else opened") << CourseEntry() << true;
    QTest::newRow("a video started") << entry(QStringLiteral("vid"), QString()) << false;
    QTest::newRow("an audio lesson without a picture started")
        << entry(QStringLiteral("aud"), QString()) << true;
}

void TestPicture::fetchedCoursePictureShowsWhereAwaited()
{
    QFETCH(CourseEntry, meanwhile);
    QFETCH(bool, shown);
    const QString name = QStringLiteral("later.png");
    OpenedCourse opened(course.path(), name);
    WMain& main = opened.main;
    // The file is not there yet, so opening the course shows no picture.
    QVERIFY(main.Picture()->isHidden());
    // Audio starts with no picture size, 0 x 0; video with 320 x 240.
    if (!meanwhile.type.isEmpty())
        main.Started(meanwhile, meanwhile.audio ? 0 : 320, meanwhile.audio ? 0 : 240);
    QVERIFY(main.Picture()->isHidden());

    QVERIFY(writePicture(pictures.filePath(name), blue, blue));
    // The file now exists, and this call makes the area try the course picture again. A running
    // video must not be covered by it, while audio without a picture of its own is still waiting
    // for it.
    main.CoursePictureArrived();
    QCOMPARE(main.Picture()->isVisible(), shown);
    if (shown) QCOMPARE(middle(&main), blue);
}

void TestPicture::audioEntryShowsItsOwnOrTheCoursePicture_data()
{
    QTest::addColumn<CourseEntry>("lesson");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("audio with its own picture")
        << entry(QStringLiteral("aud"), QStringLiteral("lesson.png")) << true << red;
    QTest::newRow("audio without a picture") << entry(QStringLiteral("aud"), QString()) << true << blue;
    // An entry that names a picture does not fall back to the course's when that file is missing.
    // The colour is a filler here, as the test returns before reading it.
    QTest::newRow("audio whose picture is not there")
        << entry(QStringLiteral("aud"), QStringLiteral("missing.png")) << false << QRgb(0);
    QTest::newRow("video") << entry(QStringLiteral("vid"), QStringLiteral("lesson.png")) << false << QRgb(0);
}

void TestPicture::audioEntryShowsItsOwnOrTheCoursePicture()
{
    QFETCH(CourseEntry, lesson);
    QFETCH(bool, shown);
    QFETCH(QRgb, colour);
    OpenedCourse opened(course.path(), QStringLiteral("course.png"));
    WMain& main = opened.main;
    main.CoursePictureArrived();

    main.Started(lesson, lesson.audio ? 0 : 320, lesson.audio ? 0 : 240);
    MImage* picture = main.Picture();
    QCOMPARE(picture->isVisible(), shown);
    QCOMPARE(main.SurfaceWidget()->isVisible(), !lesson.audio);
    if (!shown) return;
    const QImage view = picture->grab().toImage();
    // The picture in its square, and beside the square its blurred copy, let through by the area's own
    // background: the same hue, paler.
    QCOMPARE(view.pixel(300, 200), colour);
    // In a 600 x 400 area the square has side 400 - 133 = 267 and starts at x = (600 + 133 - 400)
    // / 2 = 166. So x = 300 lies inside it and x = 50 beside it.
    const QRgb beside = view.pixel(50, 200);
    // Red minus blue is 190 for the red picture and -190 for the blue one. A positive product
    // means the same hue, and the limit of 40 rules out a plain grey.
    const int hue = qRed(colour) - qBlue(colour);
    const int besideHue = qRed(beside) - qBlue(beside);
    QVERIFY2(beside != colour && besideHue * hue > 0 && std::abs(besideHue) > 40,
             qPrintable(QString::number(beside, 16)));
}

void TestPicture::showingTheCoursePictureEndsTheLessonView()
{
    OpenedCourse opened(course.path(), QStringLiteral("course.png"));
    WMain& main = opened.main;
    main.CoursePictureArrived();
    main.Started(entry(QStringLiteral("vid"), QString()), 320, 240);
    // The surface and foot are visible and the picture hidden at this point, so each check after
    // the switch sees a real change.
    QVERIFY(main.SurfaceWidget()->isVisible());
    QVERIFY(main.Foot()->isVisible());
    QVERIFY(main.Picture()->isHidden());

    main.ShowCoursePicture();
    QVERIFY(main.SurfaceWidget()->isHidden());
    QVERIFY(main.Foot()->isHidden());
    QVERIFY(main.Picture()->isVisible());
    QCOMPARE(middle(&main), blue);
}

void TestPicture::lessonLoadingOutlastsTheCoursePicture()
{
    // This picture is never written, so its arrival below stands for a fetch that ended without a
    // file.
    OpenedCourse opened(course.path(), QStringLiteral("late.png"));
    WMain& main = opened.main;
    // A lesson clicked before the course picture came: the ring is the lesson's now.
    main.Loading(0.4, QStringLiteral("Fetching"));
    // With a lesson loading, the end of the picture's fetch must leave the overlay up; it goes
    // only when the lesson starts.
    main.CoursePictureArrived();
    QVERIFY(main.Load()->isVisible());
    main.Started(entry(QStringLiteral("vid"), QString()), 320, 240);
    QVERIFY(main.Load()->isHidden());
}

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
