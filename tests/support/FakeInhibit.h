#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

// Stands in for a desktop service that hands out inhibit cookies; remembers what it was asked.
class FakeInhibitService : public QObject
{
    Q_OBJECT
public:
    explicit FakeInhibitService(uint firstCookie) : next(firstCookie) {}

    void Reset();
    // "inhibit calls/cookies held"
    QString State() const { return QString("%1/%2").arg(inhibits).arg(held.size()); }

    int inhibits = 0;
    QSet<uint> held;
    QList<uint> strangers; // cookies given back that were never handed out or were already returned
    QString application;

public slots:
    uint Inhibit(const QString& applicationName, const QString& reason);
    void UnInhibit(uint cookie);
    void Ping() {}

private:
    uint next;
};

class FakeScreenSaver : public FakeInhibitService
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    FakeScreenSaver() : FakeInhibitService(100) {}
};

class FakePowerManagement : public FakeInhibitService
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PowerManagement.Inhibit")
public:
    FakePowerManagement() : FakeInhibitService(500) {}
};

// Both services on a bus connection of their own ("fake"), apart from the one the player uses, as a
// desktop's services would be.
struct FakeInhibitors
{
    static constexpr const char* screenSaver = "org.freedesktop.ScreenSaver";
    static constexpr const char* screenSaverPath = "/org/freedesktop/ScreenSaver";
    static constexpr const char* powerManagement = "org.freedesktop.PowerManagement";
    static constexpr const char* powerPath = "/org/freedesktop/PowerManagement/Inhibit";

    static QDBusConnection Bus();
    // Registers both services once; false when there is no session bus or a name is taken.
    bool Register();
    // Waits until every call made so far by this process's session connection has reached the fakes and
    // been answered; false when the bus does not answer.
    static bool Settle();

    FakeScreenSaver screen;
    FakePowerManagement power;
    bool registered = false;
};
