/*
 * Saves solid squares and counts exact colour matches, so one planted picture drawn unscaled and
 * uncovered adds 576 pixels.
 */
#include "support/PlantedPictures.h"

#include <QDir>
#include <QFileInfo>

namespace PlantedPictures {

bool Write(const QString& path, const QColor& colour)
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(colour);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "PNG");
}

int Count(const QImage& image, const QColor& colour)
{
    // The comparison below is exact on 8-bit RGB: a pixel blended with its neighbours does not
    // count.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int found = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            found += QColor(rgb.pixel(x, y)) == colour;
    return found;
}

} // namespace PlantedPictures
