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
    // The reply is the timer's context: one deleted before its deadline takes the timer with it.
    QTimer::singleShot(ms, reply, [reply] {
        if (!reply->isFinished()) reply->abort();
    });
}

} // namespace Service
