// Download-list throughput: one 300 MB file fetched by the download list's worker from the stand-in on
// loopback, against curl -o from the same server, with the CPU each costs and the progress reports the
// interface thread receives. Prints one table with the goals and whether they are met.
//
//     bash tools/session.sh build/bench/downloads_bench [--runs 3] [--megabytes 300]

#include "BenchKit.h"
#include "app/Resources.h"
#include "downloads/DownloadQueue.h"
#include "downloads/DownloadRules.h"
#include "downloads/SDownloader.h"
#include "downloads/SDownloads.h"
#include "store/Database.h"
#include "store/Settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {
const QByteArray packageId = QByteArray::fromHex("0b0e0c0d0a0b0c0d0e0f1011");
const QByteArray courseId = QByteArray::fromHex("0c0c0c0c0c0c0c0c0c0c0c0c");
const QByteArray entryId = QByteArray::fromHex("0d0d0d0d0d0d0d0d0d0d0d0d");

// User plus system time of the whole process, all threads together, so the download worker's share
// is counted along with the interface thread's.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, which picks its platform plug-in then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir work;
    qputenv("XDG_DATA_HOME", work.filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCommandLineParser options;
    options.addOption({QStringLiteral("runs"), QStringLiteral("runs per case"), QStringLiteral("n"), "3"});
    options.addOption(
        {QStringLiteral("megabytes"), QStringLiteral("media size"), QStringLiteral("n"), "300"});
    options.process(app);
    // Text that is no number reads as 0 and becomes one run, so the medians below have at least
    // one value.
    const int runs = std::max(1, options.value(QStringLiteral("runs")).toInt());
    // Decimal megabytes: 300 gives 300,000,000 bytes.
    const qint64 mediaBytes = options.value(QStringLiteral("megabytes")).toLongLong() * 1000000;

    InitResources();
    if (!Database::Open()) return 1;
    Settings settings;

    // The media file the stand-in serves: pseudo-random bytes, which neither side compresses.
    const QString root = work.filePath(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/media"));
    {
        QFile media(root + QStringLiteral("/media/") + QString(entryId.toHex()) + QStringLiteral(".mp4"));
        media.open(QIODevice::WriteOnly);
        // The block's size is a multiple of four, so filling it in 32-bit steps leaves no byte
        // unset and writes none past the end.
        QByteArray block(1 << 20, Qt::Uninitialized);
        // A fixed seed makes the same file at every start of the benchmark.
        QRandomGenerator random(5);
        // The last block is cut to what is left: 300,000,000 bytes take 286 whole blocks and
        // 107,264 bytes of the 287th. The subtraction then takes left below zero, which ends the
        // loop.
        for (qint64 left = mediaBytes; left > 0; left -= block.size()) {
            for (int i = 0; i < block.size(); i += 4)
                *reinterpret_cast<quint32*>(block.data() + i) = random.generate();
            media.write(block.constData(), std::min<qint64>(left, block.size()));
        }
    }
    QProcess standIn;
    standIn.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(VELMORA_SOURCE_DIR "/service/standin.py"), QStringLiteral("--port"),
                   QStringLiteral("0"), QStringLiteral("--root"), root});
    standIn.waitForReadyRead(10000);
    const QByteArray first = standIn.readLine();
    // Skips the five characters of "PORT " and drops the line's end: "PORT 40123" gives 40123.
    const quint16 port = quint16(first.mid(5).trimmed().toUInt());
    if (!first.startsWith("PORT ") || port == 0) return 1;
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));

    const QString storage = work.filePath(QStringLiteral("library"));
    QDir().mkpath(storage);
    {
        QSqlQuery q;
        // The course's row has to be there before the queue is given an entry of it; its path is
        // the folder that target lies in.
        q.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, '{}', ?)"));
        q.addBindValue(packageId);
        q.addBindValue(courseId);
        q.addBindValue(storage);
        q.exec();
    }
    // Both sides write this one path, so it is removed before each fetch and a size read
    // afterwards belongs to the fetch just timed.
    const QString target = QDir(storage).filePath(QString(entryId.toHex()) + QStringLiteral(".orvo"));
    const QString address = DownloadRules::requestAddress(
        DownloadRules::addressTemplate(packageId, courseId, entryId, 0), 3, 0, 0, 0);
    const double megabytes = (mediaBytes + 184) / 1e6;

    std::vector<double> curlRates, curlCpu, listRates, listCpu, listUiCpu, reportRates, reportCounts;
    // The two sides take turns within a run, so a slow spell of the machine weighs on both rather
    // than on one.
    for (int run = 0; run < runs; ++run) {
        // curl from the same server, through the same proxy, into the same folder.
        QFile::remove(target);
        const double childrenBefore = childrenCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QProcess curl;
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-s"), QStringLiteral("-x"),
                    QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("-o"), target, address});
        // No time limit, since a large file may take long. The wait also collects the ended
        // process, without which its CPU time would be missing from childrenCpuSeconds.
        curl.waitForFinished(-1);
        const double curlSeconds = clock.nsecsElapsed() / 1e9;
        // Worked out from what is on disk: 300 MB in half a second is 600 MB/s, and a fetch that
        // left no file counts as 0.
        curlRates.push_back(QFile(target).size() / 1e6 / curlSeconds);
        curlCpu.push_back(childrenCpuSeconds() - childrenBefore);

        // The download list: the page, its worker, and the reports on this thread.
        QFile::remove(target);
        SDownloads page;
        // The queue's clock stands at 23:30, within the hours 23 to 24 given to Window below, so
        // the time of day at which the benchmark runs makes no difference.
        page.Queue()->SetClock([] { return QDateTime(QDate(2026, 3, 10), QTime(23, 30)); });
        int reports = 0;
        // Queued with the page as receiver, so the count goes up in this thread's event loop. The
        // plain int needs no lock, and delivering the reports is part of the interface thread's
        // measured cost.
        QObject::connect(
            page.Queue()->Worker(), &SDownloader::Reported, &page, [&reports] { ++reports; },
            Qt::QueuedConnection);
        const double cpuBefore = processCpuSeconds();
        // Read on this thread and turned from milliseconds into seconds, to stand beside the
        // process figure.
        const double uiBefore = BenchKit::ThreadCpuMs() / 1e3;
        clock.restart();
        page.Queue()->Add({0, packageId, courseId, entryId, 0, mediaBytes, QStringLiteral("Bench")});
        page.Queue()->Window(23, 24);
        // Sleeps between events instead of spinning, so waiting adds next to nothing to the CPU
        // figures. The fetch counts as done when the page's list is empty.
        while (!page.Entries().isEmpty())
            app.processEvents(QEventLoop::WaitForMoreEvents);
        const double seconds = clock.nsecsElapsed() / 1e9;
        listRates.push_back(QFile(target).size() / 1e6 / seconds);
        listCpu.push_back(processCpuSeconds() - cpuBefore);
        listUiCpu.push_back(BenchKit::ThreadCpuMs() / 1e3 - uiBefore);
        reportRates.push_back(reports / seconds);
        reportCounts.push_back(reports);
        std::fprintf(stderr, "run %d: curl %.1f MB/s, list %.1f MB/s, %d reports\n", run + 1,
                     curlRates.back(), listRates.back(), reports);
    }
    standIn.terminate();
    standIn.waitForFinished();

    // A ratio of two medians, not the median of each run's ratio: 540 against 600 MB/s gives 0.90.
    const double ratio = BenchKit::Median(listRates) / BenchKit::Median(curlRates);
    std::printf("| case | download list | curl -o | ratio | goal | met |\n|---|---|---|---|---|---|\n");
    std::printf("| MB/s, %.0f MB file, loopback | %.1f | %.1f | %.2f | >= 0.9 x curl | %s |\n", megabytes,
                BenchKit::Median(listRates), BenchKit::Median(curlRates), ratio, ratio >= 0.9 ? "yes" : "no");
    // The floor of 0.001 s keeps the division defined when curl's time rounds to nothing.
    std::printf("| CPU s of the fetch (whole process / curl) | %.2f | %.2f | %.2f | | |\n",
                BenchKit::Median(listCpu), BenchKit::Median(curlCpu),
                BenchKit::Median(listCpu) / std::max(0.001, BenchKit::Median(curlCpu)));
    std::printf("| CPU s of the interface thread | %.3f | | | | |\n", BenchKit::Median(listUiCpu));
    rusage usage{};
    // Linux gives ru_maxrss in KiB, hence the division by 1024. It is the highest value of the
    // process's whole life, making the media file included, and not a figure per run.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("| peak memory MiB of the process (300 MB made in 1 MiB blocks) | %.1f | | | | |\n",
                usage.ru_maxrss / 1024.0);
    std::printf(
        "| progress reports handled per second (%.0f in all) | %.1f | | | one per percent, <= 102 | %s |\n",
        BenchKit::Median(reportCounts), BenchKit::Median(reportRates),
        BenchKit::Median(reportCounts) <= 102 ? "yes" : "no");
    return 0;
}
