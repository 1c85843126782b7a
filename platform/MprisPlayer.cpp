/*
 * Turns the desktop's media commands into the platform's MediaKey signal, with 1 for play, 0 for
 * pause or stop and -1 for toggle, and publishes the playback status in the other direction.
 */
#include "MprisPlayer.h"

#include "Platform.h"

#include <QDBusConnection>
#include <QDBusMessage>

MprisPlayer::MprisPlayer(Platform* platform) : QDBusAbstractAdaptor(platform), m_platform(platform) {}

void MprisPlayer::SetStatus(const QString& status)
{
    // An unchanged status sends no signal.
    if (status == m_status) return;
    m_status = status;
    // Qt does not announce an adaptor's property changes by itself, so the standard signal is
    // built by hand.
    QDBusMessage changed = QDBusMessage::createSignal(QString::fromLatin1(Path),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("PropertiesChanged"));
    changed << QStringLiteral("org.mpris.MediaPlayer2.Player")
            << QVariantMap{{QStringLiteral("PlaybackStatus"), m_status}} << QStringList();
    QDBusConnection::sessionBus().send(changed);
}

void MprisPlayer::PlayPause()
{
    emit m_platform->MediaKey(-1);
}

void MprisPlayer::Play()
{
    emit m_platform->MediaKey(1);
}

void MprisPlayer::Pause()
{
    emit m_platform->MediaKey(0);
}

void MprisPlayer::Stop()
{
    // The player has no separate stop for the media key; stopping from the desktop pauses.
    emit m_platform->MediaKey(0);
}
