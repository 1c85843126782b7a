#pragma once

#include <QString>

struct AVFrame;

// MD5 of an RGB picture's visible bytes (rows without their padding), as ffmpeg's "framemd5" prints it for
// the same picture; empty for a picture in any other format. Lets a check compare what the engine paints
// with ffmpeg's own decoding and scaling, pixel for pixel.
QString PictureHash(const AVFrame* frame);
