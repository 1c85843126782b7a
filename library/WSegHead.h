#pragma once

#include <QFont>
#include <QPixmap>
#include <QWidget>

class WSegment;

// The header row of a segment: its title and an arrow; a click opens or closes the segment. It paints both
// itself: a course of hundreds of segments shows a screenful of heads, and a head of child widgets cost
// several times a painted one to make, dress and paint.
class WSegHead : public QWidget
{
    Q_OBJECT
public:
    WSegHead(WSegment* segment, const QString& name);

    // The arrow points down while the segment is open.
    void SetOpen(bool open);
    // The arrow is faded while the segment cannot be closed.
    void SetArrowOpacity(qreal opacity);
    qreal ArrowOpacity() const { return arrowOpacity; }
    const QPixmap& Arrow() const { return arrow; }
    // The title as painted: cut to the panel's width, isolated from the row's direction.
    const QString& Title() const { return title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    bool clickable = true;
    WSegment* segment;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString title;
    QFont font;
    QPixmap arrow;
    qreal arrowOpacity = 1.0;
    mutable QSize hint; // both arrows have one size
};
