/*
 * Works out when downloading may run, which address each request uses, and how limits and results
 * are worded, keeping no state of its own. Callers pass in the clock reading, sizes and settings.
 * An address is made in two steps: addressTemplate builds it once per job, and requestAddress then
 * completes it for each try, so both must agree on the length of hostSlot.
 */
#include "downloads/DownloadRules.h"

#include "BuildProfile.h"
#include "app/Access.h"
#include "engine/FetchSchedule.h"
#include "library/CourseDocument.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace DownloadRules {

namespace {
// The timer fires a second past an edge, so the check it runs lies on the new side of it.
constexpr qint64 pastEdgeMs = 1000;
constexpr int lastHour = 24;
constexpr qint64 gigabyte = 1000000000;
// Where a template leaves the host to each request; the engine's rule fills it in.
const QLatin1String hostSlot("http%1://dl%2");
} // namespace

// Needs till after from, which tillFor provides. With 9 to 17, 16:30 is inside and gives 1800000 +
// 1000 ms; 17:00 sharp is outside and waits 16 hours and a second for tomorrow's start.
WindowCheck checkWindow(const QDateTime& now, int from, int till)
{
    const QDate today = now.date();
    const QDateTime start(today, QTime(from, 0), now.timeSpec());
    // QTime has no hour 24, so that end becomes 0:00 of the next day.
    const QDateTime end = till >= lastHour ? QDateTime(today.addDays(1), QTime(0, 0), now.timeSpec())
                                           : QDateTime(today, QTime(till, 0), now.timeSpec());
    const qint64 toStart = now.msecsTo(start);
    const qint64 toEnd = now.msecsTo(end);
    if (toStart < 0 && toEnd > 0) return {true, toEnd + pastEdgeMs};
    // Exactly at the start still counts as outside; the check a second later opens the window.
    if (toStart >= 0) return {false, toStart + pastEdgeMs};
    return {false, now.msecsTo(start.addDays(1)) + pastEdgeMs};
}

QString addressTemplate(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid, int low)
{
    return hostSlot + Access::DownloadPrefix(lid, cid) + CourseDocument::mediaFileName(mid, low);
}

QString requestAddress(const QString& addressTemplate, int kind, int server, int retry, qint64 bytes)
{
    const QString path = addressTemplate.mid(hostSlot.size());
    // The arg calls bind to the query literal alone, so a percent sign in the path is never taken
    // for a placeholder.
    return FetchSchedule::hostAddress(retry % 2 == 1, server, path) +
           QStringLiteral("?r=%1&f=%2&v=%3&bytes=%4")
               .arg(retry)
               .arg(kind)
               .arg(Profile::BuildNumber)
               .arg(bytes);
}

QString resultToolTip(int code, int detail)
{
    const auto text = [](const char* key) { return QCoreApplication::translate("WDownload", key); };
    switch (code) {
    case NoSpace:
        return text("File Space.");
    case OpenFailed:
        return text("File Open %1.").arg(detail);
    case WriteFailed:
        return text("File Write %1.").arg(detail);
    case CourseMissing:
        return text("Course Missing.");
    case FileTooLarge:
        return text("File Too Large.");
    case AccountLimited:
        return text("DL Expired.");
    case AccessRefused:
        return text("DL Limited.");
    default:
        return {};
    }
}

int percent(double fraction)
{
    return int(std::trunc(fraction * 100));
}

QStringList tillHours(int from)
{
    QStringList hours;
    for (int hour = from + 1; hour <= lastHour; ++hour)
        hours << QString::number(hour);
    return hours;
}

int tillFor(int from, int storedTill)
{
    // From 23 with a stored 8 gives 24; from 9 with a stored 17 keeps 17.
    return std::min(lastHour, std::max(storedTill, from + 1));
}

int sampleRateValue(const QString& item)
{
    return item == QLatin1String("Auto") ? 0 : item.toInt();
}

QVector<int> storageLimitChoices()
{
    return {0, 1, 2, 5, 10, 20, 50, 100};
}

qint64 storageLimitBytes(int gigabytes)
{
    // The product is 64-bit, as 5 gigabytes already exceed an int; a negative choice becomes 0,
    // which is off.
    return std::max(0, gigabytes) * gigabyte;
}

QString storageLimitText(qint64 bytes)
{
    const QString number = bytes % gigabyte == 0 ? QString::number(bytes / gigabyte)
                                                 : QString::number(double(bytes) / double(gigabyte), 'g', 9);
    return QCoreApplication::translate("SSettings", "%1 GB").arg(number);
}

bool passesStorageLimit(qint64 used, qint64 missing, qint64 limit)
{
    if (limit <= 0 || missing <= 0) return false;
    // Compared by what is left under the limit, so no sum of two large counts can overflow.
    return missing > limit - used;
}

} // namespace DownloadRules
