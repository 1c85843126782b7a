/*
 * Carries the player's state to the operating system: wake holds, a media key and a play status.
 * Outside Windows the holds go through two Inhibitor objects and the rest through adaptors on the
 * session bus; on Windows the holds are a thread execution state and no media key is registered.
 * The playing flag is stored even before there is an adaptor to show it.
 */
#include "Platform.h"

#include "Inhibitor.h"
#include "MprisPlayer.h"
#include "MprisRoot.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
const char* const kMprisService = "org.mpris.MediaPlayer2.velmora";
} // namespace

Platform::Inhibits Platform::InhibitsFor(Awake mode)
{
    // Display gives {true, true}, System {false, true} and None {false, false}.
    return {mode == Awake::Display, mode != Awake::None};
}

Platform& Platform::instance()
{
    // The static is a bare pointer, so program exit does not delete the object again after its
    // parent, the application, has.
    static Platform* platform = new Platform;
    return *platform;
}

Platform::Platform() : QObject(QCoreApplication::instance())
{
#ifndef Q_OS_WIN
    m_screen = new Inhibitor("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                             "org.freedesktop.ScreenSaver", "Playing a video", this);
    m_system = new Inhibitor("org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
                             "org.freedesktop.PowerManagement.Inhibit", "Playing a lesson", this);
#endif
}

void Platform::KeepAwake(Awake mode)
{
    const Inhibits wanted = InhibitsFor(mode);
#ifdef Q_OS_WIN
    // ES_CONTINUOUS makes the state last until the next call and, on its own, clears the earlier
    // flags, which is how None releases them. The state belongs to the calling thread.
    EXECUTION_STATE state = ES_CONTINUOUS;
    if (wanted.system) state |= ES_SYSTEM_REQUIRED | ES_AWAYMODE_REQUIRED;
    if (wanted.screen) state |= ES_DISPLAY_REQUIRED;
    SetThreadExecutionState(state);
#else
    m_screen->Want(wanted.screen);
    m_system->Want(wanted.system);
#endif
}

bool Platform::RegisterMediaKey()
{
#ifdef Q_OS_WIN
    return false;
#else
    if (m_player) return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;

    // The adaptors must exist before the object is exported, or the bus would not see them.
    auto* root = new MprisRoot(this);
    auto* player = new MprisPlayer(this);
    if (!bus.registerObject(MprisPlayer::Path, this, QDBusConnection::ExportAdaptors)) {
        // Failures undo the earlier steps and leave m_player null, so a later call can start
        // afresh.
        delete root;
        delete player;
        return false;
    }
    // A second running copy still gets the key under a name of its own.
    if (!bus.registerService(kMprisService) &&
        !bus.registerService(
            QString("%1.instance%2").arg(kMprisService).arg(QCoreApplication::applicationPid()))) {
        bus.unregisterObject(MprisPlayer::Path);
        delete root;
        delete player;
        return false;
    }
    m_player = player;
    // A status set before registration reached no adaptor, so it is passed on now.
    if (m_playing) m_player->SetStatus(QStringLiteral("Playing"));
    return true;
#endif
}

void Platform::SetPlaybackStatus(bool playing)
{
    m_playing = playing;
#ifndef Q_OS_WIN
    if (m_player) m_player->SetStatus(playing ? QStringLiteral("Playing") : QStringLiteral("Paused"));
#endif
}

QString Platform::DataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}
