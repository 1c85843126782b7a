#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// Pictures of one solid colour planted where publisher HTML may or may not reach them: drawn or not, they
// show in a widget's grab as pixels of that colour.
namespace PlantedPictures {

const QColor outside(255, 0, 0); // a file outside every course
const QColor inside(0, 200, 0);  // a file in the course's pictures folder

// Writes a 24x24 PNG of colour at path (folders made); false when it could not.
bool Write(const QString& path, const QColor& colour);
// How many pixels of the image are colour.
int Count(const QImage& image, const QColor& colour);

} // namespace PlantedPictures
