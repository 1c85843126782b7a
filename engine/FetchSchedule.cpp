/*
 * Turns one running request count into everything a fetch cycle needs: a host number, an address,
 * a timeout and a wait. The functions keep no state, so the caller holds the host list from
 * maskHosts and the count and passes both each time. Timeouts and waits share one unit of growth,
 * 2·count requests, in which every listed host has been asked under both of its names.
 */
#include "engine/FetchSchedule.h"

#include "BuildProfile.h"

#include <QChar>

#include <algorithm>

namespace FetchSchedule {

namespace {
constexpr int hostCount = 10;
constexpr int firstTimeoutMs = 1000;
constexpr int longestTimeoutMs = 20000;
// Retry waits grow by one step pair per 2·count requests and stop growing at 2 s.
constexpr int longestWaitLevel = 9;
// Waits above 1 s mean the hosts have failed for five passes: time to tell the user.
constexpr int quietWaitSteps = 10;
constexpr qint64 mebibyte = 1048576;
} // namespace

QList<int> maskHosts(int mask)
{
    if (mask <= 0) mask = 1;
    QList<int> hosts;
    for (int host = 0; host < hostCount; ++host) {
        if (mask & (1 << host)) hosts.append(host);
    }
    return hosts;
}

int hostNumber(const QList<int>& hosts, int attempt)
{
    const int count = hosts.size();
    // hosts must not be empty, since its size is the divisor. With hosts {0, 3}, attempts 0 to 3
    // give 0, 6, 1, 7, and attempt 4 starts again at 0.
    return 2 * hosts.at(attempt % count) + (attempt / count) % 2;
}

QString hostAddress(bool secure, int number, const QString& path)
{
    return (secure ? QStringLiteral("https://dl") : QStringLiteral("http://dl")) + QString::number(number) +
           path;
}

QString hostOrigin(int number)
{
    return hostAddress(false, number, QString());
}

QString requestUrl(int number, const QString& path, qint64 bytes, int attempt, int kind)
{
    return hostAddress(false, number, path) + QStringLiteral("?bytes=%1&r=%2&f=%3&v=%4")
                                                  .arg(bytes)
                                                  .arg(attempt)
                                                  .arg(kind)
                                                  .arg(Profile::BuildNumber);
}

int transferTimeoutMs(int attempt, int count)
{
    const qint64 level = attempt / (2 * count);
    return int(std::min<qint64>((level + 1) * firstTimeoutMs, longestTimeoutMs));
}

int retrySteps(int attempts, int count)
{
    // With one host, 9 attempts give level 4 and 10 steps, still quiet; the tenth gives level 5
    // and 12 steps, which showsFailure reports.
    return std::min(attempts / (2 * count), longestWaitLevel) * 2 + 2;
}

bool showsFailure(int attempts, int count)
{
    return retrySteps(attempts, count) > quietWaitSteps;
}

qint64 missingMebibytes(qint64 needed, qint64 available)
{
    if (available - needed >= 0) return -1;
    return (needed - available) / mebibyte;
}

QString driveText(const QString& rootPath)
{
    return rootPath + QChar(0x200E);
}

} // namespace FetchSchedule
