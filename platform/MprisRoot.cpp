/*
 * Answers the desktop's questions about the application with fixed names and turns its raise
 * request into Platform's Raise signal.
 */
#include "MprisRoot.h"

#include "Platform.h"

MprisRoot::MprisRoot(Platform* platform) : QDBusAbstractAdaptor(platform), m_platform(platform) {}

QString MprisRoot::identity() const
{
    return QStringLiteral("Velmora");
}

QString MprisRoot::desktopEntry() const
{
    return QStringLiteral("velmora");
}

void MprisRoot::Raise()
{
    emit m_platform->Raise();
}
