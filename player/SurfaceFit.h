#pragma once

#include <QRect>

// Where the video surface goes in the player area: the largest rectangle of the video's aspect ratio,
// centred. A 1280 x 720 video in a 1000 x 1000 area gets 1000 x 563 at (0, 218).
namespace SurfaceFit {

QRect Rect(int areaWidth, int areaHeight, int videoWidth, int videoHeight);

} // namespace SurfaceFit
