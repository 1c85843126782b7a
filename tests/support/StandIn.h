#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>

// Drives service/standin.py, the stand-in content service on 127.0.0.1, for tests.
// Control calls bypass any application proxy, so a test may route its own traffic through the stand-in.
class StandIn
{
public:
    StandIn();
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // Starts the server; root is the folder file-serving routes read from, logFile (if given) receives every
    // request as a JSON line. Fails with a warning when the server does not report its port in time.
    bool start(const QString& root = {}, const QString& logFile = {});
    void stop();

    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>"
    QString url() const;

    // Merges settings for the current test; a null value removes a setting.
    bool configure(const QJsonObject& settings);
    // Clears the settings and the request log.
    bool reset();
    // Every logged request, oldest first (control calls are not logged).
    QJsonArray requests();
    // The logged requests whose path starts with pathPrefix.
    QJsonArray requests(const QString& pathPrefix);

    // Routes the application's HTTP traffic through the stand-in, which answers for hosts such as
    // dl<N>.<domain> that do not resolve here.
    void useAsProxy() const;
    static void clearProxy();

private:
    // Sends one control call and waits for its answer; returns false (with a warning) on any failure.
    bool control(const QByteArray& method, const QString& name, const QByteArray& body, QByteArray* answer);

    QProcess process_;
    QNetworkAccessManager network_;
    quint16 port_ = 0;
};
