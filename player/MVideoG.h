#pragma once

#include "player/MVideo.h"

#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QString>

// The OpenGL surface: takes the decoder's planar YUV 4:2:0 pictures as they are and leaves the
// conversion to RGB and the scaling to the GPU.
class MVideoG : public QOpenGLWidget, protected QOpenGLFunctions, public MVideo
{
    Q_OBJECT
public:
    // quality: the vquality setting the surface is built for.
    explicit MVideoG(int quality, QWidget* parent = nullptr);
    ~MVideoG() override;

    void SetGeometry(const QPoint& position, const QSize& size) override;
    void Reset(int width, int height) override;
    void SetFrame(AVFrame* frame) override;

    const AVFrame* Frame() const { return frame; }
    // The linked shader program; 0 before the first initialisation.
    GLuint Program() const { return program; }

    static QString VertexSource();
    // Precision statements exist only in OpenGL ES; vquality chooses between speed and accuracy there.
    static QString FragmentSource(bool openGLES, int quality);
    // Whether rows can go up with their own line size: OpenGL ES 2.0 lacks the row length unless an
    // extension adds it.
    static bool UnpacksRowLength(bool openGLES, int majorVersion, bool unpackSubimage);

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    GLuint compile(GLenum type, const QString& source);
    void upload(int plane, int width, int height);
    void release();

    const int quality;
    bool rowLength = true;
    // A plane's rows without their padding, where the row length cannot skip it.
    QByteArray packed;
    AVFrame* frame = nullptr;
    GLuint program = 0;
    GLuint textures[3] = {0, 0, 0};
};
