/*
 * Scales the video to both sides of the area and keeps the result that fits inside it.
 */
#include "player/SurfaceFit.h"

#include <cmath>

namespace SurfaceFit {

QRect Rect(int areaWidth, int areaHeight, int videoWidth, int videoHeight)
{
    if (videoWidth <= 0 || videoHeight <= 0) return QRect(0, 0, areaWidth, areaHeight);
    // std::lround takes halves away from zero.
    const int fitWidth = int(std::lround(double(areaHeight) * videoWidth / videoHeight));
    const int fitHeight = int(std::lround(double(areaWidth) * videoHeight / videoWidth));
    // A 1280 x 720 video in a 1000 x 400 area would need a height of 563, so the height rules: 711
    // wide at x = 144.
    if (areaHeight < fitHeight) return QRect((areaWidth - fitWidth) / 2, 0, fitWidth, areaHeight);
    return QRect(0, (areaHeight - fitHeight) / 2, areaWidth, fitHeight);
}

} // namespace SurfaceFit
