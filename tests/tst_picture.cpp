// The audio picture over its blurred copy.

#include "player/MImage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QRgb red = qRgb(220, 30, 30);
const QRgb blue = qRgb(30, 30, 220);

// A picture file of one colour, or of two halves when `right` differs.
bool writePicture(const QString& path, QRgb left, QRgb right, const QSize& size = QSize(120, 90))
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), left);
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    painter.end();
    return image.save(path, "PNG");
}

} // namespace

class TestPicture : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void drawRectangles_data();
    void drawRectangles();
    void unreadablePictureHides_data();
    void unreadablePictureHides();
    void blurredCopyIsBlurred();
};

void TestPicture::init()
{
    QVERIFY(course.isValid());
    pictures = QDir(course.path() + QStringLiteral("/data"));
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
    QTest::newRow("tall") << QSize(600, 1000) << QRect(-216, 0, 1016, 1032) << QRect(100, 300, 400, 400);
    QTest::newRow("square") << QSize(700, 700) << QRect(-11, 0, 711, 722) << QRect(116, 116, 467, 467);
    // -53 / 2 is -26: integer halves round toward zero.
    QTest::newRow("smallest area, odd difference")
        << QSize(250, 197) << QRect(-4, -26, 254, 258) << QRect(59, 32, 132, 132);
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
    QTest::newRow("outside the pictures folder") << QStringLiteral("../outside.png") << false;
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
    broken.write("\x89PNG\r\n\x1a\n but no more of one");
    broken.close();

    QWidget area;
    area.resize(300, 200);
    MImage image(&area);
    image.setGeometry(0, 0, 300, 200);
    area.show();
    image.SetFolder(pictures);
    // From a picture on view, so hiding is a change.
    image.SetPicture(QStringLiteral("course.png"));
    QVERIFY(image.isVisible());

    image.SetPicture(path);
    QCOMPARE(image.isVisible(), shown);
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
    QCOMPARE(image.Blurred().size(), QSize(400, 200));
    const QImage sharp = image.Picture().toImage();
    const QImage blurred = image.Blurred().toImage();
    // Beside the edge between the halves the copy mixes both colours; the picture keeps them apart.
    QCOMPARE(sharp.pixel(195, 100), red);
    const QRgb mixed = blurred.pixel(195, 100);
    QVERIFY2(qRed(mixed) > 60 && qBlue(mixed) > 60, qPrintable(QString::number(mixed, 16)));
    // Far from the edge, the copy keeps the picture's colour.
    const QRgb inside = blurred.pixel(60, 100);
    QVERIFY2(qRed(inside) > 2 * qBlue(inside), qPrintable(QString::number(inside, 16)));
}

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
