/*
 * Runs a Python server as a child process and talks to it over loopback HTTP. start asks for port
 * 0 and reads the actual port from the server's first output line; until then port_ is 0, and
 * control refuses to send anything. configure, reset and requests go through control, which turns
 * an asynchronous reply into a blocking call with a local event loop. stop forgets the port and
 * ends the process; start also calls it, both before launching and when the port does not arrive.
 */
#include "support/StandIn.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {
// Python starts in well under a second; the margin is for a loaded build machine.
constexpr int startTimeoutMs = 10000;
// Control calls are answered at once; this only keeps a wedged server from hanging a test.
constexpr int controlTimeoutMs = 10000;
// Waited for after terminate and again after kill, so stop can block for up to 6 s.
constexpr int stopTimeoutMs = 3000;

QString pythonProgram()
{
    // Debian's own interpreter is the one the machine's notes vouch for; any python3 will do otherwise.
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFile::exists(debian) ? debian : QStringLiteral("python3");
}
} // namespace

StandIn::StandIn()
{
    network_.setProxy(QNetworkProxy::NoProxy);
    // Tracebacks of the server belong in the test's output; an unread pipe would also stall the server.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

StandIn::~StandIn()
{
    stop();
}

bool StandIn::start(const QString& root, const QString& logFile)
{
    // QProcess does not start a second program while one is running, so an earlier server has to
    // end first.
    stop();
    const QString script = QStringLiteral(VELMORA_SOURCE_DIR "/service/standin.py");
    QStringList arguments{script, QStringLiteral("--port"), QStringLiteral("0")};
    if (!root.isEmpty()) arguments << QStringLiteral("--root") << root;
    if (!logFile.isEmpty()) arguments << QStringLiteral("--log") << logFile;
    arguments << QStringLiteral("--exit-with-parent");
    process_.start(pythonProgram(), arguments);
    if (!process_.waitForStarted(startTimeoutMs)) {
        qWarning("StandIn: cannot start %s: %s", qPrintable(pythonProgram()),
                 qPrintable(process_.errorString()));
        return false;
    }

    // A fresh allowance after the one for launching, so start can wait about 20 s in all before it
    // gives up.
    QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired()) {
        // Buffered output is looked at before the process state, so a complete line is still read
        // when the server has already exited.
        if (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            bool ok = false;
            // "PORT 8123" gives 8123; "PORT x" leaves ok false, and "PORT 70000" converts but
            // fails the range check below.
            const int port = line.startsWith("PORT ") ? line.mid(5).toInt(&ok) : 0;
            if (ok && port > 0 && port < 65536) {
                port_ = quint16(port);
                return true;
            }
            qWarning("StandIn: unexpected first line from %s: %s", qPrintable(script), line.constData());
            stop();
            return false;
        }
        if (process_.state() != QProcess::Running) break;
        // New output may be only part of a line, so the loop checks canReadLine again after each
        // wake. The floor of 1 ms covers a deadline that runs out between the loop's test and this
        // call.
        process_.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)));
    }
    if (process_.state() != QProcess::Running)
        qWarning("StandIn: %s exited with code %d before reporting its port", qPrintable(script),
                 process_.exitCode());
    else
        qWarning("StandIn: %s did not report its port within %d s", qPrintable(script),
                 startTimeoutMs / 1000);
    stop();
    return false;
}

void StandIn::stop()
{
    // Cleared even when the process has already died by itself, so later control calls fail at
    // once instead of going to a port nobody serves.
    port_ = 0;
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(stopTimeoutMs)) {
        process_.kill();
        process_.waitForFinished(stopTimeoutMs);
    }
}

QString StandIn::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

bool StandIn::configure(const QJsonObject& settings)
{
    return control("POST", QStringLiteral("config"), QJsonDocument(settings).toJson(QJsonDocument::Compact),
                   nullptr);
}

bool StandIn::reset()
{
    return control("POST", QStringLiteral("reset"), {}, nullptr);
}

QJsonArray StandIn::requests()
{
    QByteArray answer;
    // A failed call also gives an empty list; only the warning tells it from a log without
    // requests.
    if (!control("GET", QStringLiteral("log"), {}, &answer)) return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (!document.isArray()) {
        qWarning("StandIn: the request log is not a JSON list: %s", qPrintable(error.errorString()));
        return {};
    }
    return document.array();
}

QJsonArray StandIn::requests(const QString& pathPrefix)
{
    QJsonArray matching;
    // Fetches the whole log anew on each call and filters it here. The match is on plain text, so
    // the prefix "/a" also takes "/ab".
    for (const QJsonValue& request : requests()) {
        if (request.toObject().value(QLatin1String("path")).toString().startsWith(pathPrefix))
            matching.append(request);
    }
    return matching;
}

void StandIn::useAsProxy() const
{
    // The port is read at this moment: start must have succeeded before, and a restart that yields
    // another port needs a new call.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port_));
}

void StandIn::clearProxy()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

bool StandIn::control(const QByteArray& method, const QString& name, const QByteArray& body,
                      QByteArray* answer)
{
    if (port_ == 0) {
        qWarning("StandIn: control call %s while the server is not running", qPrintable(name));
        return false;
    }
    QNetworkRequest request(QUrl(url() + QStringLiteral("/__control/") + name));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = network_.sendCustomRequest(request, method, body);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(controlTimeoutMs);
    // A reply that has already finished may not signal again, and the loop would then run until
    // the timer fires.
    if (!reply->isFinished()) loop.exec();

    bool ok = true;
    // Both the timer and the reply end the loop, so the reply's own state tells which of them did.
    if (!reply->isFinished()) {
        qWarning("StandIn: control call %s got no answer within %d s", qPrintable(name),
                 controlTimeoutMs / 1000);
        reply->abort();
        ok = false;
    } else if (reply->error() != QNetworkReply::NoError) {
        qWarning("StandIn: control call %s failed: %s", qPrintable(name), qPrintable(reply->errorString()));
        ok = false;
    } else if (answer) {
        *answer = reply->readAll();
    }
    reply->deleteLater();
    return ok;
}
