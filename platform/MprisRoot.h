#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

class Platform;

// The desktop's view of the player as an application (org.mpris.MediaPlayer2): it can raise the window, but
// not quit it or open files.
class MprisRoot : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ disabled)
    Q_PROPERTY(bool CanRaise READ enabled)
    Q_PROPERTY(bool HasTrackList READ disabled)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
    explicit MprisRoot(Platform* platform);

    bool enabled() const { return true; }
    bool disabled() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    QStringList none() const { return {}; }

public slots:
    void Raise();
    void Quit() {}

private:
    Platform* const m_platform;
};
