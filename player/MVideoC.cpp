#include "player/MVideoC.h"

#include <QImage>
#include <QPainter>

extern "C" {
#include <libavutil/frame.h>
}

MVideoC::MVideoC(QWidget* parent) : QWidget(parent)
{
    // Every pixel is drawn here: nothing behind needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

MVideoC::~MVideoC()
{
    av_frame_free(&frame);
}

void MVideoC::SetGeometry(const QPoint& position, const QSize& size)
{
    setGeometry(QRect(position, size));
}

void MVideoC::Reset(int width, int height)
{
    Q_UNUSED(height);
    setVisible(width > 0);
    if (width != 0) SetFrame(nullptr);
}

void MVideoC::SetFrame(AVFrame* next)
{
    av_frame_free(&frame);
    frame = next;
    repaint();
}

void MVideoC::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!frame || !frame->data[0]) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The frame's own memory, not a copy: the graph delivered it at the display size already.
    const QImage image(frame->data[0], frame->width, frame->height, frame->linesize[0], QImage::Format_RGB32);
    painter.drawImage(rect(), image);
}
