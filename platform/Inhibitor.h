#pragma once

#include <QObject>
#include <QString>

#include <optional>

// One inhibit held on a session-bus service that hands out cookies (the screen saver, the power manager).
// Calls are asynchronous so a slow or missing service never stalls the interface. A cookie that arrives after
// the inhibit stopped being wanted is given back at once, and no second Inhibit is sent while one is held or
// on its way, so cookies never pile up.
class Inhibitor : public QObject
{
    Q_OBJECT
public:
    Inhibitor(const QString& service, const QString& path, const QString& interface, const QString& reason,
              QObject* parent);

    void Want(bool on);

private:
    void Ask();
    void Answered(std::optional<uint> cookie);
    void Release(uint cookie);

    const QString m_service;
    const QString m_path;
    const QString m_interface;
    const QString m_reason;
    bool m_wanted = false;
    bool m_asking = false;        // an Inhibit call is on its way
    std::optional<uint> m_cookie; // the inhibit we hold
};
