#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

class Platform;

// The desktop's media controls (org.mpris.MediaPlayer2.Player). Only play and pause reach the player; the
// rest of the interface is there because clients expect it, and does nothing.
class MprisPlayer : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ one)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(double Volume READ one)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ disabled)
    Q_PROPERTY(bool CanGoPrevious READ disabled)
    Q_PROPERTY(bool CanPlay READ enabled)
    Q_PROPERTY(bool CanPause READ enabled)
    Q_PROPERTY(bool CanSeek READ disabled)
    Q_PROPERTY(bool CanControl READ enabled)
public:
    // Both MPRIS interfaces live on this object path.
    static constexpr const char* Path = "/org/mpris/MediaPlayer2";

    explicit MprisPlayer(Platform* platform);

    QString playbackStatus() const { return m_status; }
    double one() const { return 1.0; }
    QVariantMap metadata() const { return {}; }
    qlonglong position() const { return 0; }
    bool enabled() const { return true; }
    bool disabled() const { return false; }

    // Stores the status and tells listening clients, which do not poll.
    void SetStatus(const QString& status);

public slots:
    void PlayPause();
    void Play();
    void Pause();
    void Stop();
    void Next() {}
    void Previous() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

signals:
    void Seeked(qlonglong position);

private:
    Platform* const m_platform;
    QString m_status = QStringLiteral("Stopped");
};
