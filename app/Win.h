#pragma once

#include <QFrame>
#include <QNetworkAccessManager>
#include <QPoint>

class Decoder;
class QGridLayout;
class QSizeGrip;
class QSqlError;
class WMain;
class WMedia;
class WSide;

// The one frameless main window: player area and side panel, window-level input and states,
// the one-second tick, closing and the version check.
class Win : public QFrame
{
    Q_OBJECT
public:
    Win();
    ~Win() override;

    // The window of this process, or null before it exists.
    static Win* Instance();

    // Shows the database-error dialog for a failed query; false when the error is "no error".
    static bool DbError(const QSqlError& error);

    // Play (1), pause (0) or toggle (-1); returns whether playback runs afterwards.
    bool PlayPause(int mode);
    void Rate(int step);
    void VolumeChanged(int percent);
    void ToggleSide();
    void StopEntry(bool keepView, bool closing);
    // True (after saying so) when an exam attempt runs and must not be left.
    bool ExamActive();
    void SetOnTop(bool on);

    WMain* Main() const { return main; }
    WSide* Side() const { return side; }
    Decoder* Engine() const { return engine; }
    QNetworkAccessManager* Network() { return &network; }
    bool Narrow() const { return narrow; }
    bool OnTop() const { return onTop; }
    bool Playing() const { return playing; }
    int Position() const { return position; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    void applyLayout();
    void keyPress(QKeyEvent* event);
    void closeWindow();
    void checkVersion();
    void reportState();

    WMain* main = nullptr;
    WSide* side = nullptr;
    Decoder* engine = nullptr;
    QNetworkAccessManager network;
    QGridLayout* grid = nullptr;
    QSizeGrip* grip = nullptr;
    bool narrow = false;
    bool layoutApplied = false;
    bool onTop = false;
    bool dragging = false;
    QPoint dragPoint;
    bool playing = false;
    int position = 0;
    WMedia* mediaEntry = nullptr;
    bool mediaIsAudio = false;
};
