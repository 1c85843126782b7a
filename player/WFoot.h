#pragma once

#include <QFrame>
#include <QIcon>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class BButton;
class LTime;
class QActionGroup;
class QLabel;
class QMenu;
class WGain;
class WRate;
class WSlider;

// Control bar at the bottom of the player area while a media entry plays.
class WFoot : public QFrame
{
    Q_OBJECT
public:
    explicit WFoot(QWidget* parent = nullptr);

    // Takes the entry's plain values, so the bar needs no course types: the name, the duration in seconds
    // and the chapters (title, start in seconds, in order) as the course contents hold them.
    void LoadEntry(const QString& name, int duration, const QVector<QPair<QString, int>>& chapters);
    void SetPosition(int seconds);
    void ShowPlaying(bool playing);
    // The lesson's subtitle languages (codes, in the document's order) and the one showing ("" for none);
    // the button stays hidden for a lesson without subtitles.
    void SetSubtitles(const QStringList& languages, const QString& shown);

    BButton* PlayButton() const { return play; }
    BButton* SubtitlesButton() const { return subtitles; }
    QMenu* SubtitlesMenu() const { return subtitleMenu; }
    BButton* SideButton() const { return side; }
    WSlider* SeekBar() const { return seek; }
    WGain* Gain() const { return gain; }
    WRate* Rate() const { return rate; }
    LTime* Time() const { return time; }
    QLabel* Title() const { return title; }
    QLabel* Chapter() const { return chapter; }

signals:
    // A language chosen in the subtitle button's menu; "" for off.
    void SubtitlesChosen(const QString& language);

private:
    bool dragging = false;
    int currentChapter = -1;
    QIcon playIcon;
    QIcon pauseIcon;
    LTime* time;
    QLabel* title;
    QLabel* chapter;
    WSlider* seek;
    BButton* play;
    WGain* gain;
    WRate* rate;
    BButton* subtitles;
    QMenu* subtitleMenu;
    QActionGroup* subtitleChoices;
    BButton* side;
};
