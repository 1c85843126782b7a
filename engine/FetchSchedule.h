#pragma once

#include <QList>
#include <QString>

// The pure rules of the streaming fetch: which hosts, which address, how long to wait. The Downloader
// applies them; they take plain values so every case can be checked by a table.
namespace FetchSchedule {

// Host numbers 0 to 9 whose bit is set, in increasing order; a mask of 0 or less means host 0 alone.
QList<int> maskHosts(int mask);

// Each listed host has two names (even and odd number); every full pass over the list switches between them.
int hostNumber(const QList<int>& hosts, int attempt);

// Every address on a download host: "http://dl<number>", "https://dl<number>" when secure, then path as it
// is (host suffix, course folder and file name, starting with '.').
QString hostAddress(bool secure, int number, const QString& path);

// "http://dl<number>"; the part of the address the failure message names.
QString hostOrigin(int number);

// The full request address for path (host suffix, course folder and file name, starting with '.').
QString requestUrl(int number, const QString& path, qint64 bytes, int attempt, int kind);

// Longest time without received data for the request sent as number attempt (counted from 0) among count
// hosts: 1 s for the first 2·count requests, 2 s for the next 2·count, at most 20 s.
int transferTimeoutMs(int attempt, int count);

// Wait before the next request after a failed one, in 100 ms steps; attempts counts the requests sent so far
// (the failed one included): 2 steps for the first passes, growing by 2 every 2·count requests, at most 20.
int retrySteps(int attempts, int count);

// Whether the failure of the request that made attempts reach this count is shown as a message: from
// the 10·count-th request on.
bool showsFailure(int attempts, int count);

// Whole mebibytes missing, rounded toward zero, when needed bytes must fit into available ones (0 when short
// by less than one); -1 when there is room.
qint64 missingMebibytes(qint64 needed, qint64 available);

// The text of a free-space failure: the drive's root path and a left-to-right mark, so a right-to-left
// message keeps the path's order.
QString driveText(const QString& rootPath);

} // namespace FetchSchedule
