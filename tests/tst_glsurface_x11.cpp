// The OpenGL surface drawing the decoder's YUV pictures, and the player area choosing its surface.

#include "app/Resources.h"
#include "library/CourseContents.h"
#include "player/MVideoC.h"
#include "player/MVideoG.h"
#include "player/SurfaceFit.h"
#include "player/WMain.h"
#include "store/Settings.h"
#include "support/TestData.h"

#include <QApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavutil/frame.h>
}

#include <cmath>

namespace {

// Draws synthetic YUV frames through MVideoG and reads the pixels back, then checks when WMain
// replaces its surface. The helpers paint four coloured quadrants into an AVFrame and compare each
// quadrant's middle with the colour it began as, so planes, row lengths and the shader's matrix
// are tested together. The shader texts are compared byte for byte, tabs included, so a change to
// a shader must be repeated here. Drawing needs an exposed window, which is why the tests wait for
// one before reading pixels.
const char expectedVertex[] =
    "attribute vec4 vIn;attribute vec2 tIn;varying vec2 tOut;void main(void) {gl_Position = vIn;tOut = tIn;}";
// Tabs inside the mat3: three, three, none, four, two, none, three, two.
const char expectedFragment[] =
    "varying vec2 tOut;uniform sampler2D tY;uniform sampler2D tU;uniform sampler2D tV;void main(void) {vec3 "
    "yuv; vec3 rgb;yuv.x = texture2D(tY, tOut).r - 0.07;yuv.y = texture2D(tU, tOut).r - 0.5;yuv.z = "
    "texture2D(tV, tOut).r - 0.5;rgb = mat3(1.2,\t\t\t1.2,\t\t\t1.2,0,\t\t\t\t-0.40,\t\t2.00,1.6,\t\t\t-0.80,"
    "\t\t0) * yuv;gl_FragColor = vec4(rgb, 1);}";

const QRgb red = qRgb(255, 0, 0);
const QRgb blue = qRgb(0, 0, 255);
const QRgb green = qRgb(0, 255, 0);
// Grey converts to the samples (126, 128, 128); its chroma is neutral, so this quadrant tests luma
// nearly alone.
const QRgb grey = qRgb(128, 128, 128);
// The shader's coefficients are rounded; a colour comes back within this much per channel.
const int tolerance = 8;

struct Yuv
{
    int y, u, v;
};

// Studio-swing BT.601, as the content service's encoder writes it.
Yuv yuvOf(QRgb rgb)
{
    // Luma runs from 16 for black to 235 for white. Red gives 16 + 65.481, so 81, with chroma 90
    // and 240. Rounding matters: green's luma of 144.553 becomes 145, where a plain cast would
    // give 144.
    const double r = qRed(rgb) / 255.0, g = qGreen(rgb) / 255.0, b = qBlue(rgb) / 255.0;
    return {int(std::lround(16 + 65.481 * r + 128.553 * g + 24.966 * b)),
            int(std::lround(128 - 37.797 * r - 74.203 * g + 112.0 * b)),
            int(std::lround(128 + 112.0 * r - 93.786 * g - 18.214 * b))};
}

// The colour of a picture point: quadrants red, blue (top) and green, grey (bottom).
QRgb quadrant(int x, int y, int width, int height)
{
    if (y < height / 2) return x < width / 2 ? red : blue;
    return x < width / 2 ? green : grey;
}

// A YUV 4:2:0 picture of the four quadrants whose rows are `padding` bytes longer than the picture,
// with the padding filled with bright noise that must never show.
AVFrame* yuvFrame(int width, int height, int padding)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    // The buffer is allocated for the padded width and the true width is put back afterwards, so
    // rows outrun the picture: 64 with 96 of padding gives luma rows of 160 bytes and chroma rows
    // of 80. The alignment of 1 keeps the library from rounding rows up, which would hide the
    // unaligned case.
    frame->width = width + padding;
    frame->height = height;
    if (av_frame_get_buffer(frame, 1) < 0) return nullptr;
    frame->width = width;
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        const int rows = (height + shift) >> shift;
        for (int row = 0; row < rows; ++row) {
            uint8_t* line = frame->data[plane] + row * frame->linesize[plane];
            for (int column = 0; column < frame->linesize[plane]; ++column) {
                // Back to picture columns: at width 64, chroma column 31 is x = 62 and column 32
                // is x = 64, the first byte of padding.
                const int x = column << shift;
                if (x >= width) {
                    line[column] = uint8_t(200 + (column * 7) % 55);
                    continue;
                }
                // A chroma sample covers two by two pixels and takes the colour of the top left
                // one.
                const Yuv yuv = yuvOf(quadrant(x, row << shift, width, height));
                line[column] = uint8_t(plane == 0 ? yuv.y : plane == 1 ? yuv.u : yuv.v);
            }
        }
    }
    return frame;
}

bool near(QRgb actual, QRgb expected)
{
    // Grey comes out of the shader at about (131, 129, 131) rather than (128, 128, 128), so an
    // exact comparison would fail.
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

QString describe(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Each quadrant's middle, in the widget's logical coordinates, holds its colour.
void verifyQuadrants(const QImage& shown, const QSize& widget)
{
    // The framebuffer is in device pixels, so on a scaled display a logical point must be
    // multiplied by this ratio before its pixel is read.
    const qreal ratio = shown.width() / qreal(widget.width());
    const int w = widget.width(), h = widget.height();
    // For 64 by 48 these are (16, 12), (48, 12), (16, 36) and (48, 36), far from the borders where
    // neighbouring colours could blend.
    for (const QPoint& point : {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4),
                                QPoint(3 * w / 4, 3 * h / 4)}) {
        const QRgb expected = quadrant(point.x(), point.y(), w, h);
        const QRgb actual = shown.pixel(int(point.x() * ratio), int(point.y() * ratio));
        // A failure returns from this helper only; the calling test is marked failed but goes on
        // with its next line.
        QVERIFY2(near(actual, expected), qPrintable(QStringLiteral("at (%1, %2): %3, expected %4")
                                                        .arg(point.x())
                                                        .arg(point.y())
                                                        .arg(describe(actual), describe(expected))));
    }
}

CourseEntry videoEntry()
{
    CourseEntry entry;
    entry.type = QStringLiteral("vid");
    return entry;
}

} // namespace

class TestGlSurface : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void drawsTheYuvPicture_data();
    void drawsTheYuvPicture();
    void oddSizesKeepTheirLastChromaSamples_data();
    void oddSizesKeepTheirLastChromaSamples();
    void compilesTheShaderTextsAsWritten();
    void fragmentPrecisionFollowsQuality_data();
    void fragmentPrecisionFollowsQuality();
    void rowLengthWhereTheContextHasIt_data();
    void rowLengthWhereTheContextHasIt();
    void surfaceChangesAtTheNextCourseOpening_data();
    void surfaceChangesAtTheNextCourseOpening();
    void playerAreaPaintsThroughTheGpuSurface();

private:
    TestData data;
};

// Qt Test calls this once before the other slots and runs none of them if it fails.
void TestGlSurface::initTestCase()
{
    InitResources();
    // The settings record reads the configs table as at start-up.
    QVERIFY(data.openDatabase());
}

void TestGlSurface::drawsTheYuvPicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("padding");
    QTest::newRow("rows as long as the picture") << QSize(64, 48) << 0;
    QTest::newRow("padded rows") << QSize(64, 48) << 96;
    // Luma rows are 62 bytes and chroma rows 31. OpenGL by default takes rows to start at
    // multiples of four, so without a setting it would step 64 and 32 bytes and shear the picture.
    QTest::newRow("line sizes not a multiple of four") << QSize(62, 48) << 0;
}

void TestGlSurface::drawsTheYuvPicture()
{
    QFETCH(QSize, size);
    QFETCH(int, padding);
    // The parent is declared first so that the surface is destroyed first; in the other order the
    // parent would delete a child that lives on the stack.
    QWidget area;
    area.resize(size);
    MVideoG surface(1, &area);
    surface.SetGeometry(QPoint(0, 0), size);
    surface.Reset(size.width(), size.height());
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QVERIFY(surface.isVisible());

    // Nothing yet: black.
    const QImage empty = surface.grabFramebuffer();
    // Rebuilt with qRgb so that the alpha of the grabbed pixel plays no part.
    QCOMPARE(qRgb(qRed(empty.pixel(5, 5)), qGreen(empty.pixel(5, 5)), qBlue(empty.pixel(5, 5))),
             qRgb(0, 0, 0));

    AVFrame* frame = yuvFrame(size.width(), size.height(), padding);
    QVERIFY(frame);
    QCOMPARE(frame->linesize[0], size.width() + padding);
    // Drawn by the event loop with the window's next update, not inside the call.
    QSignalSpy swapped(&surface, &QOpenGLWidget::frameSwapped);
    // The spy is already listening, so the swap cannot be missed; a count of 0 right after the
    // call shows that nothing was swapped inside it.
    surface.SetFrame(frame);
    QCOMPARE(surface.Frame(), frame);
    QCOMPARE(swapped.count(), 0);
    QVERIFY(swapped.wait());
    verifyQuadrants(surface.grabFramebuffer(), size);
}

void TestGlSurface::oddSizesKeepTheirLastChromaSamples_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("odd width") << QSize(63, 48);
    QTest::newRow("odd height") << QSize(64, 47);
    QTest::newRow("both odd") << QSize(63, 47);
}

void TestGlSurface::oddSizesKeepTheirLastChromaSamples()
{
    QFETCH(QSize, size);
    // Blue everywhere but the last column and row, which are red: with an odd size they are the only
    // pixels of their chroma samples, so a dropped sample paints them with blue's chroma.
    const int w = size.width(), h = size.height();
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = w;
    frame->height = h;
    QVERIFY(av_frame_get_buffer(frame, 1) == 0);
    // Red follows an odd dimension only: at 63 by 48 the last column is red and the last row stays
    // blue.
    const auto colourAt = [&](int x, int y) {
        return ((w % 2 && x == w - 1) || (h % 2 && y == h - 1)) ? red : blue;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame->data[0][y * frame->linesize[0] + x] = uint8_t(yuvOf(colourAt(x, y)).y);
    for (int y = 0; y < (h + 1) / 2; ++y)
        for (int x = 0; x < (w + 1) / 2; ++x) {
            // At width 63 there are 32 samples, and the last, x = 31, reads column 62, which is
            // red. Rounding down would leave 31 samples and lose it.
            const Yuv yuv = yuvOf(colourAt(2 * x, 2 * y));
            frame->data[1][y * frame->linesize[1] + x] = uint8_t(yuv.u);
            frame->data[2][y * frame->linesize[2] + x] = uint8_t(yuv.v);
        }

    // Drawn pixel for pixel: the widget is the picture's size at a ratio of one.
    QWidget area;
    area.resize(size);
    MVideoG surface(1, &area);
    surface.SetGeometry(QPoint(0, 0), size);
    surface.Reset(w, h);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QSignalSpy swapped(&surface, &QOpenGLWidget::frameSwapped);
    surface.SetFrame(frame);
    QVERIFY(swapped.wait());
    const QImage shown = surface.grabFramebuffer();
    if (shown.size() != size) QSKIP("the display scales this widget; the pixel test needs a ratio of one");
    const QPoint corner(w - 1, h - 1);
    // With its own luma but blue's chroma the corner would come out near (48, 45, 255), far
    // outside the tolerance.
    QVERIFY2(near(shown.pixel(corner), red), qPrintable(describe(shown.pixel(corner))));
    QVERIFY2(near(shown.pixel(w / 4, h / 4), blue), qPrintable(describe(shown.pixel(w / 4, h / 4))));
}

void TestGlSurface::compilesTheShaderTextsAsWritten()
{
    MVideoG surface(1);
    surface.resize(16, 16);
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    // Grabbing forces a paint, so the program has been built by the time it is asked for.
    surface.grabFramebuffer();
    QVERIFY(surface.Program() != 0);

    // The raw OpenGL calls below need a current context, which a widget has by itself only during
    // its own paint calls.
    surface.makeCurrent();
    QOpenGLFunctions* gl = surface.context()->functions();
    // An ES context would need a precision line before the fragment text, and the comparison below
    // would not hold.
    QVERIFY(!surface.context()->isOpenGLES());
    GLint linked = 0;
    gl->glGetProgramiv(surface.Program(), GL_LINK_STATUS, &linked);
    QCOMPARE(linked, GLint(GL_TRUE));
    GLuint shaders[2] = {0, 0};
    GLsizei count = 0;
    gl->glGetAttachedShaders(surface.Program(), 2, &count, shaders);
    QCOMPARE(count, 2);
    // Keyed by type because OpenGL does not promise an order for attached shaders.
    QMap<GLint, QByteArray> sources;
    for (GLuint shader : shaders) {
        GLint type = 0;
        GLint length = 0;
        gl->glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        gl->glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
        QByteArray text(length, '\0');
        gl->glGetShaderSource(shader, length, nullptr, text.data());
        text.chop(1); // the terminating zero
        sources.insert(type, text);
    }
    surface.doneCurrent();
    QCOMPARE(sources.value(GL_VERTEX_SHADER), QByteArray(expectedVertex));
    QCOMPARE(sources.value(GL_FRAGMENT_SHADER), QByteArray(expectedFragment));
}

void TestGlSurface::fragmentPrecisionFollowsQuality_data()
{
    QTest::addColumn<bool>("openGLES");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QByteArray>("prefix");
    QTest::newRow("desktop, any quality") << false << 3 << QByteArray();
    // The quality number runs against precision: 3 gives lowp and 1 gives highp.
    QTest::newRow("ES, quality 3") << true << 3 << QByteArray("precision lowp float;");
    QTest::newRow("ES, quality 2") << true << 2 << QByteArray("precision mediump float;");
    QTest::newRow("ES, quality 1") << true << 1 << QByteArray("precision highp float;");
}

void TestGlSurface::fragmentPrecisionFollowsQuality()
{
    QFETCH(bool, openGLES);
    QFETCH(int, quality);
    QFETCH(QByteArray, prefix);
    QCOMPARE(MVideoG::FragmentSource(openGLES, quality).toLatin1(), prefix + expectedFragment);
    QCOMPARE(MVideoG::VertexSource().toLatin1(), QByteArray(expectedVertex));
}

void TestGlSurface::rowLengthWhereTheContextHasIt_data()
{
    QTest::addColumn<bool>("openGLES");
    QTest::addColumn<int>("major");
    QTest::addColumn<bool>("extension");
    QTest::addColumn<bool>("unpacks");
    QTest::newRow("desktop 2") << false << 2 << false << true;
    QTest::newRow("ES 2") << true << 2 << false << false;
    QTest::newRow("ES 2 with the extension") << true << 2 << true << true;
    // The extension is false here, so the version alone has to be enough, unlike with ES 2.
    QTest::newRow("ES 3") << true << 3 << false << true;
}

void TestGlSurface::rowLengthWhereTheContextHasIt()
{
    QFETCH(bool, openGLES);
    QFETCH(int, major);
    QFETCH(bool, extension);
    QFETCH(bool, unpacks);
    QCOMPARE(MVideoG::UnpacksRowLength(openGLES, major, extension), unpacks);
}

void TestGlSurface::surfaceChangesAtTheNextCourseOpening_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("vgpu") << QStringLiteral("vgpu") << true;
    QTest::newRow("vhwd") << QStringLiteral("vhwd") << true;
    QTest::newRow("vquality") << QStringLiteral("vquality") << true;
}

void TestGlSurface::surfaceChangesAtTheNextCourseOpening()
{
    QFETCH(QString, change);
    QFETCH(bool, rebuilt);
    QTemporaryDir course;
    // Declared before the window, so it outlives it. The test changes it in place, with no Store
    // call, and expects the next OpenCourse to see the change.
    Settings settings;
    WMain main;
    main.resize(640, 400);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(!main.SurfaceWidget());

    main.OpenCourse(course.path(), QString());
    // Turns null when the widget is deleted, which is how a rebuild is recognised. It is checked
    // straight after the second OpenCourse, so the old surface must be gone when that call
    // returns.
    QPointer<QWidget> first = main.SurfaceWidget();
    QVERIFY(qobject_cast<MVideoC*>(first));
    QVERIFY(!main.GpuSurface());

    if (change == QLatin1String("vgpu")) settings.vgpu = true;
    if (change == QLatin1String("vhwd")) settings.vhwd = true;
    if (change == QLatin1String("vquality")) settings.vquality = 3;
    // The next lesson of the same course keeps the surface the course opened with.
    main.Started(videoEntry(), 64, 48);
    QCOMPARE(main.SurfaceWidget(), first.data());
    QVERIFY(!main.GpuSurface());

    main.OpenCourse(course.path(), QString());
    QCOMPARE(first.isNull(), rebuilt);
    QCOMPARE(main.GpuSurface(), settings.vgpu);
    // The vhwd and vquality rows get a new surface too, but with vgpu off it must not be an
    // MVideoG.
    QCOMPARE(qobject_cast<MVideoG*>(main.SurfaceWidget()) != nullptr, settings.vgpu);
    // Overlays and bars stay above the new surface.
    QCOMPARE(main.children().first(), main.SurfaceWidget());
}

void TestGlSurface::playerAreaPaintsThroughTheGpuSurface()
{
    QTemporaryDir course;
    Settings settings;
    // Set before OpenCourse, because the kind of surface is chosen there and a later change waits
    // for the next opening.
    settings.vgpu = true;
    WMain main;
    main.resize(640, 400);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.OpenCourse(course.path(), QString());
    auto* surface = qobject_cast<MVideoG*>(main.SurfaceWidget());
    QVERIFY(surface);

    main.Started(videoEntry(), 64, 48);
    QVERIFY(surface->isVisible());
    QCOMPARE(surface->geometry(), SurfaceFit::Rect(640, 400, 64, 48));
    // Luma rows are 96 bytes for 64 pixels, so padding is tested through the window as well.
    main.Paint(yuvFrame(64, 48, 32));
    // The quadrants are measured against the surface's own size, not the picture's 64 by 48.
    // Grabbing paints the frame itself, so no swap is awaited.
    verifyQuadrants(surface->grabFramebuffer(), surface->size());
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestGlSurface)
#include "tst_glsurface_x11.moc"
