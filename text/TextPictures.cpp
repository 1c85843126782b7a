#include "text/TextPictures.h"

#include "engine/HandOver.h"
#include "text/TextRules.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

#include <cmath>

namespace {
// What stands in for a picture until it is decoded: a plain box of its size, a shade off the page's white.
const QColor placeholderColour(0xF0, 0xF0, 0xF0);
} // namespace

TextPictures::TextPictures(QObject* parent) : QObject(parent)
{
    worker.setMaxThreadCount(1);
    cache.setMaxCost(int(budget));
}

TextPictures::~TextPictures()
{
    closing.storeRelease(1);
    worker.clear();
    worker.waitForDone();
}

const QImage& TextPictures::Missing()
{
    // The picture Qt's own documents show for a picture they cannot find.
    static const QImage image = [] {
        QImage missing(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
        if (missing.isNull()) {
            missing = QImage(16, 16, QImage::Format_ARGB32);
            missing.fill(QColor(0xCC, 0xCC, 0xCC));
        }
        return missing;
    }();
    return image;
}

void TextPictures::SetFolder(const QString& picturesFolder)
{
    folder = picturesFolder;
}

void TextPictures::Attach(QTextDocument* document)
{
    unreadable.clear();
    missing.clear();
    document->documentLayout()->registerHandler(QTextFormat::ImageObject, this);
}

QString TextPictures::key(const QString& path, QSize size)
{
    // A file replaced under the same name (a course's pictures fetched again) is a new picture.
    const qint64 modified = QFileInfo(path).lastModified().toMSecsSinceEpoch();
    return QStringLiteral("%1 %2x%3 %4").arg(modified).arg(size.width()).arg(size.height()).arg(path);
}

QSize TextPictures::decodedSize(QSize shown)
{
    // A very tall picture is decoded smaller and drawn enlarged rather than pushing everything else out.
    constexpr double largest = budget / 4 / 4; // pixels of four bytes
    const double pixels = double(shown.width()) * shown.height();
    if (pixels <= largest) return shown;
    const double scale = std::sqrt(largest / pixels);
    return QSize(qMax(1, int(shown.width() * scale)), qMax(1, int(shown.height() * scale)));
}

QImage TextPictures::Cached(const QString& path, QSize size) const
{
    const QImage* image = cache.object(key(path, size));
    return image ? *image : QImage();
}

QSizeF TextPictures::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    // The page gives every picture it can read both sides; the others are the small missing-picture sign.
    const QTextImageFormat image = format.toImageFormat();
    const QSizeF sign = Missing().size();
    return QSizeF(image.hasProperty(QTextFormat::ImageWidth) ? image.width() : sign.width(),
                  image.hasProperty(QTextFormat::ImageHeight) ? image.height() : sign.height());
}

void TextPictures::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                              const QTextFormat& format)
{
    const QTextImageFormat image = format.toImageFormat();
    const QString path = TextRules::localPicture(QUrl(image.name()), folder);
    const bool sized =
        image.hasProperty(QTextFormat::ImageWidth) && image.hasProperty(QTextFormat::ImageHeight);
    if (path.isEmpty() || !sized) {
        painter->drawImage(rect, Missing());
        return;
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize size = decodedSize((rect.size() * ratio).toSize());
    if (size.isEmpty()) return;
    if (const QImage* ready = cache.object(key(path, size))) {
        painter->drawImage(rect, *ready);
        return;
    }
    if (unreadable.contains(path)) {
        // Its header gave a size but its data no picture: the box keeps the room, the sign says why.
        painter->fillRect(rect, placeholderColour);
        const QSizeF sign = Missing().size();
        if (rect.width() >= sign.width() && rect.height() >= sign.height())
            painter->drawImage(QRectF(rect.center() - QPointF(sign.width(), sign.height()) / 2, sign),
                               Missing());
        return;
    }
    if (const QImage* former = cache.object(key(path, lastSize.value(path)))) {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect, *former);
        painter->restore();
    } else {
        painter->fillRect(rect, placeholderColour);
    }
    want(path, size);
}

void TextPictures::want(const QString& path, QSize size)
{
    if (!decoding) {
        start({path, size});
        return;
    }
    for (const Wanted& w : qAsConst(missing))
        if (w.path == path && w.size == size) return;
    missing.append({path, size});
}

void TextPictures::start(const Wanted& next)
{
    decoding = true;
    worker.start([this, next] {
        QImageReader reader(next.path);
        // Read at the shown size: a JPEG decodes at a fraction of its size, and the cache keeps no more.
        reader.setScaledSize(next.size);
        QImage image = reader.read();
        if (!image.isNull())
            image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                  : QImage::Format_RGB32);
        if (closing.loadAcquire()) return;
        HandOver::Queue(this, [this, next, image] { decoded(next.path, next.size, image); });
    });
}

void TextPictures::decoded(const QString& path, QSize size, const QImage& image)
{
    decoding = false;
    if (image.isNull()) {
        unreadable.insert(path);
    } else {
        cache.insert(key(path, size), new QImage(image), int(image.sizeInBytes()));
        lastSize.insert(path, size);
    }
    // The next picture still missing goes at once; the drawing that follows names the others again, so
    // one that scrolled out of view meanwhile is not decoded for nothing.
    const QVector<Wanted> waiting = missing;
    missing.clear();
    for (const Wanted& w : waiting) {
        if (unreadable.contains(w.path) || cache.contains(key(w.path, w.size))) continue;
        start(w);
        break;
    }
    emit Ready();
}
