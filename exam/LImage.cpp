/*
 * Shows a picture scaled to the label's width and sets the matching height again on each resize.
 */
#include "exam/LImage.h"

#include <QPixmap>
#include <QResizeEvent>

LImage::LImage(const QString& path, QWidget* parent) : QLabel(parent)
{
    setScaledContents(true);
    setMinimumSize(1, 1);
    QPixmap pixmap;
    if (!path.isEmpty() && pixmap.load(path)) {
        pictureWidth = pixmap.width();
        pictureHeight = pixmap.height();
        setPixmap(pixmap);
    }
}

void LImage::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // An 800 by 600 picture at width 200 gets height 150; a width of 0 means nothing was loaded.
    if (pictureWidth != 0) setFixedHeight(event->size().width() * pictureHeight / pictureWidth);
}
