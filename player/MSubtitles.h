#pragma once

#include "player/SubtitleTrack.h"

#include <QStringList>
#include <QVarLengthArray>
#include <QWidget>

// The subtitles over the picture: the cues showing at the playing position, each in a dark box near the
// bottom, laid out in the direction of its own words and sized from the area's height. It takes no input.
class MSubtitles : public QWidget
{
    Q_OBJECT
public:
    explicit MSubtitles(QWidget* parent = nullptr);

    // The cues to follow; an empty track shows nothing.
    void SetTrack(const SubtitleTrack& cues);
    bool HasTrack() const { return !track.IsEmpty(); }
    // The playing position, from each picture as it is shown (or the sound's seconds without pictures).
    void SetPosition(qint64 ms);
    // The texts showing now, in their order on screen from the top.
    QStringList Showing() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SubtitleTrack track;
    // The last position given: a track set while paused shows what belongs to the picture on screen.
    qint64 position = 0;
    QVarLengthArray<int, 4> showing;
};
