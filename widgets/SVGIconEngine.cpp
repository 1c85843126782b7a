/*
 * Paints icons by parsing the stored SVG text and rendering it at the requested size. Pixmap
 * requests go through the same paint path on a transparent canvas, and mode and state do not alter
 * the drawing. The static helpers edit SVG text before an engine is built from it, the muted form
 * starting from the volume form at 0.
 */
#include "widgets/SVGIconEngine.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

SVGIconEngine::SVGIconEngine(const QByteArray& svg) : data(svg) {}

SVGIconEngine::~SVGIconEngine() = default;

void SVGIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State)
{
    QSvgRenderer renderer(data);
    renderer.render(painter, rect);
}

QPixmap SVGIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    // A new QImage holds uninitialised pixels, so it must be cleared before the icon is drawn over
    // it.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPixmap pixmap = QPixmap::fromImage(image, Qt::NoFormatConversion);
    QPainter painter(&pixmap);
    paint(&painter, QRect(0, 0, size.width(), size.height()), mode, state);
    return pixmap;
}

void SVGIconEngine::addPixmap(const QPixmap&, QIcon::Mode, QIcon::State) {}

void SVGIconEngine::addFile(const QString&, const QSize&, QIcon::Mode, QIcon::State) {}

QIconEngine* SVGIconEngine::clone() const
{
    return new SVGIconEngine(data);
}

QByteArray SVGIconEngine::mutedSvg(const QByteArray& svg)
{
    QByteArray result = volumeSvg(svg, 0);
    const int end = result.lastIndexOf("</g>");
    // Inside the last group the cross inherits that group's styling; without a closing tag the
    // text comes back uncrossed.
    if (end >= 0) result.insert(end, "  <path d=\"M15.5 9.5 L20.5 14.5 M20.5 9.5 L15.5 14.5\"/>\n");
    return result;
}

QByteArray SVGIconEngine::volumeSvg(const QByteArray& svg, int volume)
{
    static const QByteArray loud = "opacity: 1;";
    static const QByteArray quiet = "opacity: 0;";
    // Volume 75 gives 1.5 and 0.5; SVG clamps opacity to 0..1, so the first wave is full.
    const QByteArray first = "opacity: " + QByteArray::number(volume / 50.0, 'g', 6) + ';';
    const QByteArray second = "opacity: " + QByteArray::number((volume - 50) / 50.0, 'g', 6) + ';';
    // One pass over the original text: replacing one style after the other would also rewrite a value
    // the first replacement just wrote ("opacity: 0;" at volume 0, "opacity: 1;" at volume 100).
    QByteArray result;
    result.reserve(svg.size() + 16);
    int from = 0;
    while (true) {
        const int atLoud = svg.indexOf(loud, from);
        const int atQuiet = svg.indexOf(quiet, from);
        if (atLoud < 0 && atQuiet < 0) break;
        // Takes the earlier marker; -1 means that one no longer occurs.
        const bool isLoud = atQuiet < 0 || (atLoud >= 0 && atLoud < atQuiet);
        const int at = isLoud ? atLoud : atQuiet;
        result += svg.mid(from, at - from);
        result += isLoud ? first : second;
        from = at + (isLoud ? loud : quiet).size();
    }
    result += svg.mid(from);
    return result;
}
