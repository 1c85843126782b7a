// The video surface and where the player area puts it.

#include "player/MVideoC.h"
#include "player/SurfaceFit.h"

#include <QApplication>
#include <QImage>
#include <QTest>

extern "C" {
#include <libavutil/frame.h>
}

namespace {
// A picture as the video graph delivers it on the CPU path: 32-bit RGB, rows padded past the width.
AVFrame* rgbFrame(int width, int height, QRgb left, QRgb right)
{
    // Gives the tests a frame they can check by colour: the left half of each row has one value
    // and the right half the other, split at width / 2.
    AVFrame* frame = av_frame_alloc();
    // av_frame_get_buffer takes format, width and height from the frame, so they have to be set
    // before it is called.
    frame->format = AV_PIX_FMT_RGB32;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 64) < 0) return nullptr;
    for (int y = 0; y < height; ++y) {
        // linesize counts bytes, so it is added to the byte pointer before the cast. Stepping a
        // QRgb pointer by it would go four times too far.
        auto* row = reinterpret_cast<QRgb*>(frame->data[0] + y * frame->linesize[0]);
        for (int x = 0; x < width; ++x)
            row[x] = x < width / 2 ? left : right;
    }
    return frame;
}
} // namespace

class TestSurface : public QObject
{
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
    void rasterDrawsTheFrameItHolds();
    void resetHidesForSoundAndDropsThePicture();
};

void TestSurface::fit_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("video");
    QTest::addColumn<QRect>("surface");
    // 1000 * 720 / 1280 = 562.5, rounded up to 563; the rest is halved, (1000 - 563) / 2 = 218.5,
    // cut to 218.
    QTest::newRow("wide video in a square")
        << QSize(1000, 1000) << QSize(1280, 720) << QRect(0, 218, 1000, 563);
    QTest::newRow("tall video in a square")
        << QSize(1000, 1000) << QSize(720, 1280) << QRect(218, 0, 563, 1000);
    QTest::newRow("same aspect fills the area")
        << QSize(1280, 720) << QSize(640, 360) << QRect(0, 0, 1280, 720);
    // Here the height limits: 600 * 1280 / 720 = 1066.7, rounded to 1067, and (1600 - 1067) / 2 =
    // 266.5 gives a left edge of 266.
    QTest::newRow("wide area") << QSize(1600, 600) << QSize(1280, 720) << QRect(266, 0, 1067, 600);
    QTest::newRow("no video size keeps the whole area")
        << QSize(800, 600) << QSize(0, 0) << QRect(0, 0, 800, 600);
}

void TestSurface::fit()
{
    QFETCH(QSize, area);
    QFETCH(QSize, video);
    QFETCH(QRect, surface);
    QCOMPARE(SurfaceFit::Rect(area.width(), area.height(), video.width(), video.height()), surface);
}

void TestSurface::rasterDrawsTheFrameItHolds()
{
    QWidget area;
    area.resize(200, 100);
    // Owned by area, which deletes it at the end of the test.
    auto* surface = new MVideoC(&area);
    area.show();
    surface->Reset(200, 100);
    surface->SetGeometry(QPoint(0, 0), QSize(200, 100));
    QVERIFY(surface->isVisible());
    // Nothing yet: black.
    QCOMPARE(surface->grab().toImage().pixel(10, 10), qRgb(0, 0, 0));

    AVFrame* frame = rgbFrame(200, 100, qRgb(255, 0, 0), qRgb(0, 0, 255));
    QVERIFY(frame);
    QVERIFY(frame->linesize[0] > 200 * 4 || frame->linesize[0] == 200 * 4);
    surface->SetFrame(frame);
    QCOMPARE(surface->Frame(), frame);
    const QImage shown = surface->grab().toImage();
    // The colours change at x = 100, so 10 and 190 lie well inside their halves.
    QCOMPARE(shown.pixel(10, 50), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(190, 50), qRgb(0, 0, 255));
}

void TestSurface::resetHidesForSoundAndDropsThePicture()
{
    QWidget area;
    auto* surface = new MVideoC(&area);
    area.show();
    surface->Reset(320, 240);
    surface->SetFrame(rgbFrame(4, 2, qRgb(1, 2, 3), qRgb(4, 5, 6)));
    QVERIFY(surface->Frame());
    // A sound lesson: no surface.
    surface->Reset(0, 0);
    QVERIFY(surface->isHidden());
    // Reset(0, 0) hides the surface but keeps the frame; the next Reset with a size drops it.
    QVERIFY(surface->Frame());
    // The next video starts without the last picture of the previous one.
    surface->Reset(640, 480);
    QVERIFY(surface->isVisible());
    QVERIFY(!surface->Frame());
}

QTEST_MAIN(TestSurface)
#include "tst_surface.moc"
