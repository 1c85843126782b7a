#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class WSegment;

// The header row of a segment: its title and an arrow; a click opens or closes the segment.
class WSegHead : public QWidget
{
    Q_OBJECT
public:
    WSegHead(WSegment* segment, const QString& name);

    // The arrow points down while the segment is open.
    void SetOpen(bool open);

    bool clickable = true;
    WSegment* segment;
    QLabel* arrow;
    QGraphicsOpacityEffect* arrowOpacity;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
