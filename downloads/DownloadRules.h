#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// The rules of the download list and of its window on the settings page, apart from the widgets and the
// worker, so tables can check them with any clock.
namespace DownloadRules {

// Result codes of a job besides the HTTP statuses the service refuses with.
enum Result
{
    Interrupted = -1,
    Progress = 0,
    NoSpace = 1,
    OpenFailed = 2,
    WriteFailed = 3,
    // The entry's course is no longer in the library, so there is no folder to write to.
    CourseMissing = 4,
    // Fetching the file would take the library past the user's storage limit: no failure of the entry, the
    // list stops before it until the limit changes or files are deleted.
    LimitReached = 5,
    // The course folder's file system cannot hold the whole file (FAT and a file past 4 GiB): refused before
    // anything is made or fetched, where it would otherwise fail at that mark.
    FileTooLarge = 6,
    AccountLimited = 498,
    AccessRefused = 499
};

struct WindowCheck
{
    bool inWindow = false;
    // When the window is to be checked again: a second past its next edge.
    qint64 timerMs = 0;
};

// Whether now lies inside the window from "from":00 until "till":00 (24 = midnight at the day's end).
WindowCheck checkWindow(const QDateTime& now, int from, int till);

// "http%1://dl%2.<domain>/<lid>/<access>/<cid>/<mid>[L].orvo": %1 is the scheme's suffix, %2 the server.
QString addressTemplate(const QByteArray& lid, const QByteArray& cid, const QByteArray& mid, int low);

// One request: plain HTTP on even retries, HTTPS on odd ones, with the query the service reads. The host
// (FetchSchedule::hostAddress) replaces the template's "http%1://dl%2"; the rest is taken as it is.
QString requestAddress(const QString& addressTemplate, int kind, int server, int retry, qint64 bytes);

// The entry's tool tip for a result code; empty for the codes that have none.
QString resultToolTip(int code, int detail);

// The percentage an entry shows, rounded toward zero.
int percent(double fraction);

// The hours "Till" offers once "From" is from: from + 1 to 24.
QStringList tillHours(int from);
// The window's end after "From" changed: the stored end unless it no longer lies after the start (or lies
// past midnight).
int tillFor(int from, int storedTill);

// "Auto" stores 0, every other item its number.
int sampleRateValue(const QString& item);

// The storage limits the settings page offers, in gigabytes (10^9 bytes, as the unit is named); 0 is off.
QVector<int> storageLimitChoices();
qint64 storageLimitBytes(int gigabytes);
// A limit as the user reads it: "5 GB"; a limit that is not whole gigabytes keeps its fraction.
QString storageLimitText(qint64 bytes);
// Whether fetching the missing bytes of a file onto the used ones would pass the limit. A limit of 0 is off;
// a file that lacks nothing adds nothing, so it passes no limit even when the library is already above it.
bool passesStorageLimit(qint64 used, qint64 missing, qint64 limit);

} // namespace DownloadRules
