#include "app/Service.h"

#include "BuildProfile.h"

#include <QList>
#include <QNetworkReply>
#include <QTimer>

namespace {
QString helpBase;
}

namespace Service {

QString Address()
{
    return QString::fromLatin1(Profile::ServiceUrl) + QStringLiteral("/?p=%1&v=%2&u=%3")
                                                          .arg(1)
                                                          .arg(Profile::BuildNumber)
                                                          .arg(QLatin1String(Profile::BuildId));
}

QString VersionAddress()
{
    QString address = Address();
    return address.replace(QLatin1Char('?'), QLatin1String("player/?"));
}

int VersionNotice(const QByteArray& body)
{
    const QList<QByteArray> parts = body.split('-');
    if (parts.size() != 2) return 0;
    // A part that is not a number reads as 0, which can never ask for an update.
    const int minimum = parts[0].toInt(nullptr, 10);
    const int latest = parts[1].toInt(nullptr, 10);
    if (latest <= Profile::BuildNumber) return 0;
    return minimum > Profile::BuildNumber ? 550 : 1;
}

QString HelpBaseFor(const QString& language)
{
    return QString::fromLatin1(Profile::HelpHost) + QLatin1Char('/') + LanguageCode(language);
}

QString LanguageCode(const QString& language)
{
    return language.left(2).toLower();
}

void SetHelpBase(const QString& base)
{
    helpBase = base;
}

QString HelpBase()
{
    return helpBase;
}

QString HelpUrl(const QString& topic)
{
    return QStringLiteral("https://") + helpBase + QStringLiteral("/player/help/") + topic;
}

void LimitBody(QNetworkReply* reply, qint64 limit)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, limit](qint64 received, qint64 total) {
                         if (received > limit || total > limit) reply->abort();
                     });
}

std::optional<QByteArray> ReadBody(QNetworkReply* reply, qint64 limit)
{
    QByteArray body = reply->read(limit + 1);
    if (body.size() > limit) return std::nullopt;
    return body;
}

void Deadline(QNetworkReply* reply, int ms)
{
    // The timer is the reply's child, so it goes with the reply. A single shot with the reply as its context
    // would not: Qt keeps that timer in the event dispatcher until the deadline has passed, whatever became
    // of the reply, and a queue that sends a hundred records a second would hold tens of thousands of them.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        if (!reply->isFinished()) reply->abort();
    });
    // A finished reply its owner keeps for a while needs no timer meanwhile.
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(ms);
}

} // namespace Service
