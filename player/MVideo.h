#pragma once

#include <QPoint>
#include <QSize>

struct AVFrame;

// A surface the player area shows pictures on. It owns the picture it shows: the previous one is freed when
// a new one arrives or the surface goes.
class MVideo
{
public:
    virtual ~MVideo() = default;
    // Places the surface inside the player area.
    virtual void SetGeometry(const QPoint& position, const QSize& size) = 0;
    // A new video starts with this picture size; 0 for no video.
    virtual void Reset(int width, int height) = 0;
    // Takes ownership of a new picture (or none) and shows it.
    virtual void SetFrame(AVFrame* frame) = 0;
};
