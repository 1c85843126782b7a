/*
 * Keeps a desktop inhibit in step with the last Want call. Want(true) sends an asynchronous
 * Inhibit, the reply brings a cookie, and Want(false) hands that cookie back through UnInhibit.
 */
#include "Inhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
// Only bounds how long an unanswered Inhibit keeps us from asking again; the interface never waits for it.
constexpr int kCallTimeoutMs = 5000;
const char* const kAppName = "Velmora";
} // namespace

Inhibitor::Inhibitor(const QString& service, const QString& path, const QString& interface,
                     const QString& reason, QObject* parent)
    : QObject(parent), m_service(service), m_path(path), m_interface(interface), m_reason(reason)
{}

void Inhibitor::Want(bool on)
{
    m_wanted = on;
    // While a call is on its way neither branch runs; only m_wanted changes, and Answered acts on
    // its latest value. So on, off, on before the reply sends one Inhibit and keeps its cookie.
    if (on && !m_cookie && !m_asking) {
        Ask();
    } else if (!on && m_cookie) {
        Release(*m_cookie);
        m_cookie.reset();
    }
}

void Inhibitor::Ask()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // m_asking is still false here, so a later Want(true) tries again.
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path, m_interface, "Inhibit");
    call << QString::fromLatin1(kAppName) << m_reason;
    m_asking = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        // An error means the desktop has no such service: we simply stay without the inhibit.
        Answered(reply.isError() ? std::nullopt : std::optional<uint>(reply.value()));
    });
}

void Inhibitor::Answered(std::optional<uint> cookie)
{
    // Cleared on errors too, or no further Inhibit could ever be sent.
    m_asking = false;
    if (!cookie) return;
    if (m_wanted)
        m_cookie = cookie;
    else
        Release(*cookie);
}

void Inhibitor::Release(uint cookie)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path, m_interface, "UnInhibit");
    call << cookie;
    // Sent without waiting for a reply.
    bus.send(call);
}
