#include "support/FakeInhibit.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QTest>

void FakeInhibitService::Reset()
{
    inhibits = 0;
    held.clear();
    strangers.clear();
}

uint FakeInhibitService::Inhibit(const QString& applicationName, const QString&)
{
    ++inhibits;
    application = applicationName;
    held.insert(next);
    return next++;
}

void FakeInhibitService::UnInhibit(uint cookie)
{
    if (!held.remove(cookie)) strangers << cookie;
}

QDBusConnection FakeInhibitors::Bus()
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
}

bool FakeInhibitors::Register()
{
    if (registered) return true;
    QDBusConnection bus = Bus();
    registered = bus.isConnected() &&
                 bus.registerObject(screenSaverPath, &screen, QDBusConnection::ExportAllSlots) &&
                 bus.registerService(screenSaver) &&
                 bus.registerObject(powerPath, &power, QDBusConnection::ExportAllSlots) &&
                 bus.registerService(powerManagement);
    return registered;
}

bool FakeInhibitors::Settle()
{
    // Objects of this process answer only while its event loop runs, so the call is awaited, not blocked on.
    // Messages between two connections keep their order: a round trip behind the calls marks them done.
    const QDBusMessage ping =
        QDBusMessage::createMethodCall(screenSaver, screenSaverPath, screenSaver, "Ping");
    for (int round = 0; round < 2; ++round) {
        const QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(ping);
        if (!QTest::qWaitFor([&] { return call.isFinished(); }, 10000)) return false;
        if (call.reply().type() != QDBusMessage::ReplyMessage) return false;
    }
    return true;
}
