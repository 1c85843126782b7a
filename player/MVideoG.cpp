#include "player/MVideoG.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cstring>
#include <iterator>

extern "C" {
#include <libavutil/frame.h>
}

#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif

namespace {

const char vertexText[] =
    "attribute vec4 vIn;attribute vec2 tIn;varying vec2 tOut;void main(void) {gl_Position = vIn;tOut = tIn;}";

// BT.601 limited range to RGB. GLSL fills a matrix column by column, so each line of three is one of
// Y, U and V's weights for R, G and B.
const char fragmentText[] =
    "%1varying vec2 tOut;uniform sampler2D tY;uniform sampler2D tU;uniform sampler2D tV;void main(void) "
    "{vec3 "
    "yuv; vec3 rgb;yuv.x = texture2D(tY, tOut).r - 0.07;yuv.y = texture2D(tU, tOut).r - 0.5;yuv.z = "
    "texture2D(tV, tOut).r - 0.5;rgb = "
    "mat3(1.2,\t\t\t1.2,\t\t\t1.2,0,\t\t\t\t-0.40,\t\t2.00,1.6,\t\t\t-0.80,\t\t0) * "
    "yuv;gl_FragColor = vec4(rgb, 1);}";

// A quad over the whole viewport as a triangle strip; the texture's first row (the picture's top) maps
// to the top edge.
const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
const GLfloat textureCoordinates[] = {0, 1, 1, 1, 0, 0, 1, 0};

const char* const samplerNames[3] = {"tY", "tU", "tV"};

} // namespace

MVideoG::MVideoG(int quality, QWidget* parent) : QOpenGLWidget(parent), quality(quality)
{
    // Every pixel is drawn here: nothing behind needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

MVideoG::~MVideoG()
{
    release();
    // The base class destroys the context after this object is gone: its warning must not reach us.
    if (context()) disconnect(context(), nullptr, this, nullptr);
    av_frame_free(&frame);
}

QString MVideoG::VertexSource()
{
    return QString::fromLatin1(vertexText);
}

bool MVideoG::UnpacksRowLength(bool openGLES, int majorVersion, bool unpackSubimage)
{
    return !openGLES || majorVersion >= 3 || unpackSubimage;
}

QString MVideoG::FragmentSource(bool openGLES, int quality)
{
    QString precision;
    if (openGLES) {
        const char* name = quality == 3 ? "lowp" : quality == 2 ? "mediump" : "highp";
        precision = QStringLiteral("precision %1 float;").arg(QLatin1String(name));
    }
    return QString::fromLatin1(fragmentText).arg(precision);
}

void MVideoG::SetGeometry(const QPoint& position, const QSize& size)
{
    setGeometry(QRect(position, size));
}

void MVideoG::Reset(int width, int height)
{
    Q_UNUSED(height);
    setVisible(width > 0);
    if (width != 0) SetFrame(nullptr);
}

void MVideoG::SetFrame(AVFrame* next)
{
    av_frame_free(&frame);
    frame = next;
    update();
}

void MVideoG::initializeGL()
{
    // A context that goes (the widget moved to another window) takes our objects with it; a new one
    // comes through here again.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &MVideoG::release, Qt::UniqueConnection);
    initializeOpenGLFunctions();
    glEnable(GL_DEPTH_TEST);
    const QOpenGLContext* gl = context();
    rowLength = UnpacksRowLength(gl->isOpenGLES(), gl->format().majorVersion(),
                                 gl->hasExtension(QByteArrayLiteral("GL_EXT_unpack_subimage")));

    const GLuint vertex = compile(GL_VERTEX_SHADER, VertexSource());
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, FragmentSource(context()->isOpenGLES(), quality));
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, 0, "vIn");
    glBindAttribLocation(program, 1, "tIn");
    glLinkProgram(program);
    glUseProgram(program);
    // Attached shaders live on with the program; deleting them now frees them with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);

    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, textureCoordinates);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);

    glGenTextures(3, textures);
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, textures[unit]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glUniform1i(glGetUniformLocation(program, samplerNames[unit]), unit);
    }
    glClearColor(0, 0, 0, 0);
}

GLuint MVideoG::compile(GLenum type, const QString& source)
{
    const QByteArray text = source.toLatin1();
    const char* data = text.constData();
    const GLint length = text.size();
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &data, &length);
    glCompileShader(shader);
    return shader;
}

void MVideoG::resizeGL(int width, int height)
{
    const qreal ratio = devicePixelRatioF();
    glViewport(0, 0, qRound(width * ratio), qRound(qMax(height, 1) * ratio));
}

void MVideoG::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!frame) return;
    upload(0, frame->width, frame->height);
    // A chroma sample covers two pixels each way; an odd size ends on a sample of its own.
    const int chromaWidth = (frame->width + 1) / 2;
    const int chromaHeight = (frame->height + 1) / 2;
    upload(1, chromaWidth, chromaHeight);
    upload(2, chromaWidth, chromaHeight);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void MVideoG::upload(int plane, int width, int height)
{
    glActiveTexture(GL_TEXTURE0 + plane);
    glBindTexture(GL_TEXTURE_2D, textures[plane]);
    // An alignment of one keeps any line size exact.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int lineSize = frame->linesize[plane];
    const uint8_t* pixels = frame->data[plane];
    if (rowLength) {
        // The decoder's padded rows go up as they are: the row length skips the padding.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, lineSize);
    } else if (lineSize != width) {
        packed.resize(width * height);
        for (int row = 0; row < height; ++row)
            memcpy(packed.data() + row * width, pixels + row * lineSize, size_t(width));
        pixels = reinterpret_cast<const uint8_t*>(packed.constData());
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, pixels);
}

void MVideoG::release()
{
    if (!program || !context()) return;
    makeCurrent();
    glDeleteTextures(3, textures);
    glDeleteProgram(program);
    program = 0;
    std::fill(std::begin(textures), std::end(textures), 0);
    doneCurrent();
}
