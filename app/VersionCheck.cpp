/*
 * Fetches the service's version answer with one GET and turns it into a Notice code. Start bounds
 * the reply in time and size before waiting, and the finished handler emits in either case.
 */
#include "app/VersionCheck.h"

#include "app/Service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// The answer is a few digits; anything much longer is no answer of the service.
constexpr qint64 answerLimit = 4096;
} // namespace

VersionCheck::VersionCheck(QNetworkAccessManager& manager, QObject* parent)
    : QObject(parent), network(manager)
{}

void VersionCheck::Start()
{
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(Service::VersionAddress())));
    Service::Deadline(reply, Service::answerDeadlineMs);
    Service::LimitBody(reply, answerLimit);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        const std::optional<QByteArray> body =
            reply->error() == QNetworkReply::NoError ? Service::ReadBody(reply, answerLimit) : std::nullopt;
        // A missing body, after an error or a failed read, becomes 0.
        emit Notice(body ? Service::VersionNotice(*body) : 0);
    });
}
