#pragma once

#include <QByteArray>
#include <QIconEngine>

// Draws an icon from SVG text held in memory, so a page can vary the SVG before handing it to QIcon.
// Keeps no cache: every pixmap renders the SVG again.
class SVGIconEngine : public QIconEngine
{
public:
    explicit SVGIconEngine(const QByteArray& svg);
    ~SVGIconEngine() override;

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;

    const QByteArray& svg() const { return data; }

    // The volume icon's two sound waves carry "opacity: 1;" and "opacity: 0;"; they become volume / 50
    // and (volume - 50) / 50, so the second wave appears only above half volume.
    // The speaker crossed out, without its waves: the volume is 0.
    static QByteArray mutedSvg(const QByteArray& svg);
    static QByteArray volumeSvg(const QByteArray& svg, int volume);

private:
    QByteArray data;
};
