#pragma once

#include <QAtomicInt>
#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QTextObjectInterface>
#include <QThreadPool>

class QTextDocument;

// Draws a text page's pictures at the size they are shown. A picture is decoded on a worker thread, scaled
// while it is read, and kept in a cache bounded in bytes; until it is there, a plain box of its size stands
// in its place (or, after a resize, the picture decoded at the former size). Only files inside the course's
// pictures folder are read.
class TextPictures : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // About 35 pictures a page wide on a 1000-pixel page; one picture takes at most a quarter of it.
    static constexpr qint64 budget = 64 * 1024 * 1024;

    explicit TextPictures(QObject* parent = nullptr);
    // Waits for a decode under way: it reads files and posts its result here.
    ~TextPictures() override;

    // The small sign drawn for a picture that cannot or may not be shown.
    static const QImage& Missing();

    void SetFolder(const QString& picturesFolder);
    // Makes this the drawer of the document's pictures. A new document also tries again the pictures that
    // could not be read before (their files may have arrived since).
    void Attach(QTextDocument* document);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

    // The picture file as decoded for this size in pixels; null while it is not in the cache.
    QImage Cached(const QString& path, QSize size) const;
    // A decode is under way, or a picture drawn since the last one ended is still missing.
    bool Waiting() const { return decoding || !missing.isEmpty(); }
    qint64 CachedBytes() const { return cache.totalCost(); }

signals:
    // A decode ended (with a picture or without): the pictures on screen are drawn again.
    void Ready();

private:
    struct Wanted
    {
        QString path;
        QSize size;
    };
    static QString key(const QString& path, QSize size);
    // The size a picture shown in `shown` pixels is decoded at: at most a quarter of the cache.
    static QSize decodedSize(QSize shown);
    void want(const QString& path, QSize size);
    void start(const Wanted& next);
    void decoded(const QString& path, QSize size, const QImage& image);

    QString folder;
    // One decode at a time, so a page never takes both cores from the interface.
    QThreadPool worker;
    bool decoding = false;
    // Set when the page goes: a decode still running does not post its result.
    QAtomicInt closing;
    QCache<QString, QImage> cache;
    // The size each file was last decoded at: drawn scaled while the new size decodes.
    QHash<QString, QSize> lastSize;
    QSet<QString> unreadable;
    // Drawn as placeholders since the last decode ended, in drawing order.
    QVector<Wanted> missing;
};
