#include "player/MImage.h"

#include "library/CourseDocument.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>

#include <algorithm>

namespace {

// Enough that the copy behind the picture reads as its colours, not its shapes.
const qreal blurRadius = 60;

// The picture drawn with a blur into a transparent pixmap of its own size.
QPixmap blurredCopy(const QPixmap& picture)
{
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(picture);
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(blurRadius);
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    QPixmap result(picture.size());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    const QRectF bounds(QPointF(0, 0), picture.size());
    scene.render(&painter, bounds, bounds);
    return result;
}

} // namespace

MImage::MImage(QWidget* parent) : QFrame(parent)
{
    hide();
}

void MImage::SetFolder(const QDir& value)
{
    folder = value;
}

void MImage::SetPicture(const QString& value)
{
    path = value;
    picture = QPixmap();
    blurred = QPixmap();
    // The name comes from a course document: it must not reach outside the pictures folder.
    const QString name = CourseDocument::pictureName(path);
    if (name.isEmpty() || !picture.load(folder.filePath(name))) {
        hide();
        return;
    }
    blurred = blurredCopy(picture);
    show();
    update();
}

QRect MImage::BlurredRect(const QSize& area)
{
    const int w = area.width();
    const int h = area.height();
    const int longer = std::max(w, h);
    const int margin = longer / 60;
    return QRect((w - longer) / 2 - margin, (h - longer) / 2, longer + margin, longer + 2 * margin);
}

QRect MImage::PictureRect(const QSize& area)
{
    const int w = area.width();
    const int h = area.height();
    const int shorter = std::min(w, h);
    const int third = shorter / 3;
    return QRect((w + third - shorter) / 2, (h + third - shorter) / 2, shorter - third, shorter - third);
}

void MImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setOpacity(0.8);
    painter.drawPixmap(BlurredRect(size()), blurred);
    painter.setOpacity(1);
    painter.drawPixmap(PictureRect(size()), picture);
}
