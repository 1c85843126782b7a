#pragma once

#include <QBrush>
#include <QColor>
#include <QRect>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// Animated loading ring, optionally with a percentage in the middle.
class WLoad : public QWidget
{
    Q_OBJECT

public:
    // Start angle and span of the ring, in sixteenths of a degree as QPainter::drawArc takes them.
    struct Arc
    {
        int start;
        int span;
    };

    WLoad(QWidget* parent, int diameter, int penWidth, int fontSize, const QColor& color,
          std::optional<QBrush> background = std::nullopt);

    // 0 spins without a number, a fraction shows the percentage, 1 or more hides the ring.
    void Progress(double value);
    void Stop();

    // phase runs 0..2 over one loop; the whole figure also turns with the total elapsed time.
    static Arc arcAngles(double phase, qint64 elapsedMs);
    static QString percentText(double progress);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreArea();

    int diameter;
    int penWidth;
    int fontSize;
    double progress = 0;
    double phase = 0;
    QVariantAnimation* animation;
    std::optional<QBrush> background;
    QColor color;
    QRect area;
};
