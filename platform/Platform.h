#pragma once

#include <QObject>
#include <QString>

class Inhibitor;
class MprisPlayer;

// The operating-system services the player needs beyond Qt: keeping the machine awake while media plays, the
// global play/pause key and the per-user data folder (always-on-top is a window's affair: WindowOnTop). One
// per process, owned by the application.
class Platform : public QObject
{
    Q_OBJECT
public:
    enum class Awake
    {
        None,   // screen and system may sleep
        System, // the system stays awake, the screen may blank (an audio lesson plays)
        Display // screen and system stay awake (a video plays)
    };

    // What a keep-awake mode asks of the desktop. The screen is never held on without the system.
    struct Inhibits
    {
        bool screen;
        bool system;
    };
    static Inhibits InhibitsFor(Awake mode);

    // Needs a QCoreApplication; the object is deleted with it.
    static Platform& instance();

    // Replaces the previous request; repeating a mode holds nothing twice. Without the desktop's services
    // nothing happens.
    void KeepAwake(Awake mode);

    // Makes the desktop's play/pause key reach MediaKey. False when there is no way to receive it here.
    bool RegisterMediaKey();
    // Tells the desktop whether we are playing, so its media controls show the right button.
    void SetPlaybackStatus(bool playing);

    // Where the database and other per-user files live.
    static QString DataFolder();

signals:
    void MediaKey(int mode); // -1 toggle, 1 play, 0 pause
    void Raise();            // the desktop asks to bring the window to the front

private:
    Platform();

#ifndef Q_OS_WIN
    Inhibitor* m_screen = nullptr;
    Inhibitor* m_system = nullptr;
    MprisPlayer* m_player = nullptr; // set once the media key is registered
#endif
    bool m_playing = false;
};
