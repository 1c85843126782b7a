#pragma once

#include <QColor>
#include <QPair>
#include <QSlider>
#include <QString>
#include <QVector>

// One run of columns of the bar in one of its three colours.
struct SliderFill
{
    enum Layer
    {
        Background,
        Playable,
        Played
    };
    Layer layer;
    int first;
    int count;

    bool operator==(const SliderFill& other) const
    {
        return layer == other.layer && first == other.first && count == other.count;
    }
};

// The bar's rules apart from the widget, so tables can test them.
namespace SliderRules {
// x rounded to the nearest integer, halves away from zero.
int roundedHalfAway(double x);

// Whether a press at x may act: nothing beyond the playable extent can be clicked.
bool pressReachesPlayable(int width, double playable, double x);

// Where a drag at x acts, so the handle stops at the playable edge.
double dragXWithinPlayable(int width, double playable, double x);

// The bar's fills in drawing order. Each chapter start leaves a gap of two columns (start − 1 and
// start) so the chapters read as separate pieces.
QVector<SliderFill> sliderFills(int width, int maximum, const QVector<int>& chapterStarts, double playable,
                                int value);

// The index of the last chapter whose mark is at or left of x, or -1. A duration of 0 has no marks.
int chapterAt(int width, int maximum, const QVector<int>& chapterStarts, int x);
} // namespace SliderRules

// Horizontal slider of the control bar: marks chapter boundaries, shows the playable extent and refuses
// to go beyond it.
class WSlider : public QSlider
{
    Q_OBJECT
public:
    using Chapters = QVector<QPair<QString, int>>; // title, start in seconds

    WSlider(int minimum, int maximum, int value, QWidget* parent = nullptr);

    void SetPlayable(int seconds);
    double Playable() const { return playable; }
    void SetChapters(const Chapters& list);
    // The keys go on to the window instead of moving the slider (the seek bar: the window's keys move the
    // lesson the same way in either direction of the interface).
    void PassKeys(bool pass) { passKeys = pass; }
    const Chapters& ChapterList() const { return chapters; }

    static const QColor backgroundColour;
    static const QColor playableColour;
    static const QColor playedColour;

signals:
    // A value the user settled on: at the release of a press or drag, or at once for a wheel step. A press
    // moves the handle without reporting, so a click-and-drag seeks once, where the handle is let go.
    void Changed(int value);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVector<int> chapterStarts() const;

    Chapters chapters;
    double playable = 1.0;
    bool inMouseEvent = false;
    bool passKeys = false;
};
