#pragma once

#include "player/MVideo.h"

#include <QWidget>

// The CPU surface: draws pictures the video graph already scaled to the display size and converted to
// 32-bit RGB, straight from the frame's memory.
class MVideoC : public QWidget, public MVideo
{
    Q_OBJECT
public:
    explicit MVideoC(QWidget* parent = nullptr);
    ~MVideoC() override;

    void SetGeometry(const QPoint& position, const QSize& size) override;
    void Reset(int width, int height) override;
    void SetFrame(AVFrame* frame) override;

    const AVFrame* Frame() const { return frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AVFrame* frame = nullptr;
};
