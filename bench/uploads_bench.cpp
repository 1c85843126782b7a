// The upload queue after a year offline: 100,000 stored records against an empty queue.
//
// Start-up: what the window's start does with the queue (a new queue over the network manager, then Resend),
// timed on this thread until control is back in the event loop, and the first turn of the loop after it
// (where the replies Resend made begin their work). No service answers here: the proxy is a dead port.
//
// Opening a course: the refresh answer of the stand-in handled on this thread, from the network manager's
// word that it finished to the course shown, where the queue is asked which exam results of the package
// are still on their way.
//
// Draining: the same queue against the stand-in on 127.0.0.1 until every record has had its answer; the
// resident memory and the heap in use are sampled along the way, and the stand-in's request log shows
// whether each record arrived once and in which order.
//
//     QT_QPA_PLATFORM=offscreen build/bench/uploads_bench [--runs 5] [--drains 5] [--records 100000]
//         [--delayed-ack]

#include "BenchKit.h"
#include "app/CourseOpening.h"
#include "app/UploadQueue.h"
#include "app/UploadRecords.h"
#include "store/CourseStore.h"
#include "store/Database.h"
#include "store/UploadStore.h"
#include "store/UserRecords.h"

#include <QAbstractEventDispatcher>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {
const QByteArray packageId = QByteArray::fromHex("0b0e0c0d0a0b0c0d0e0f1011");
const QByteArray courseId = QByteArray::fromHex("0c0c0c0c0c0c0c0c0c0c0c0c");
// Often enough to see the peak of a drain that takes seconds, seldom enough to cost nothing.
constexpr int sampleMs = 50;
// A drain that has not ended by then is reported as such.
constexpr int drainGuardMs = 900000;

// Bytes the allocator has handed out and not had back, as opposed to what it keeps from the system.
double heapMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// What SQLite holds of that heap (its page cache above all), asked of the library the Qt driver loaded: the
// benchmark needs no SQLite headers. Negative when it cannot be asked.
double sqliteMiB()
{
    static const auto memoryUsed = [] {
        void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<long long (*)()>(dlsym(library, "sqlite3_memory_used")) : nullptr;
    }();
    return memoryUsed ? double(memoryUsed()) / (1024.0 * 1024.0) : -1;
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0) : 0;
}

// The record of row i as the program makes it: mostly viewing reports of one to six spans, every tenth an
// exam result of 10 to 30 answers. The item identifier carries i, so every body is one of a kind and the
// stand-in's log tells which row arrived.
QByteArray record(int i, QRandomGenerator& random)
{
    QByteArray item = QByteArray::fromHex("5e5e5e5e5e5e5e5e00000000");
    qToBigEndian(quint32(i), item.data() + 8);
    if (i % 10 == 9) {
        QVector<UploadRecords::Answer> answers;
        const int count = 10 + random.bounded(21);
        for (int a = 0; a < count; ++a) {
            QByteArray question = QByteArray::fromHex("9a9a9a9a9a9a9a9a9a9a0000");
            qToBigEndian(quint16(a), question.data() + 10);
            answers.append({question, random.bounded(4)});
        }
        return UploadRecords::Envelope(
                   -2, packageId, courseId,
                   UploadRecords::ExamResultPayload(item, random.bounded(count + 1), answers).bytes)
            .bytes;
    }
    QVector<UploadRecords::Span> spans;
    double at = random.bounded(600);
    for (int s = 1 + random.bounded(6); s > 0; --s) {
        const double end = at + 6 + random.bounded(900);
        spans.append({at, end});
        at = end + random.bounded(1200);
    }
    return UploadRecords::Envelope(-1, packageId, courseId, UploadRecords::ViewingPayload(item, spans).bytes)
        .bytes;
}

// Opens the database of the data folder home, as start-up does.
bool openAt(const QString& home)
{
    for (const QString& name : QSqlDatabase::connectionNames()) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    qputenv("XDG_DATA_HOME", home.toUtf8());
    return Database::Open();
}

// The stored records, and the course they were made in, whose opening is measured.
bool fill(const QString& home, int records, std::vector<QByteArray>& bodies)
{
    if (!openAt(home)) return false;
    QRandomGenerator random(7);
    QSqlDatabase::database().transaction();
    for (int i = 0; i < records; ++i) {
        bodies.push_back(record(i, random));
        if (UploadStore::Insert(bodies.back()) != i + 1) return false;
    }
    if (!QSqlDatabase::database().commit()) return false;
    const QString folder = home + QStringLiteral("/course");
    return QDir().mkpath(folder) &&
           CourseStore::Add(packageId, {{courseId, QStringLiteral("Course"), QJsonObject(), folder}})
                   .added.size() == 1;
}

// The stand-in's copy of the course: the same stamp as stored after the first opening, so later openings
// are answered without new documents, and a user record that lists no pass.
bool serveCourse(const QString& root)
{
    const QString folder = root + QStringLiteral("/courses/") + QString::fromLatin1(packageId.toHex());
    QFile course(folder + QLatin1Char('/') + QString::fromLatin1(courseId.toHex()) + QStringLiteral(".json"));
    QFile user(folder + QStringLiteral("/user.json"));
    return QDir().mkpath(folder) && course.open(QIODevice::WriteOnly) &&
           course.write(R"({"stamp": 1, "info": {}, "data": []})") > 0 && user.open(QIODevice::WriteOnly) &&
           user.write(R"({"exams": []})") > 0;
}

QString databaseFile(const QString& home)
{
    return home + QStringLiteral("/Velmora/qz5.db");
}

quint16 deadPort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
}

void useProxy(quint16 port)
{
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
}

struct Start
{
    double resend = 0;    // queue made and Resend returned, ms
    double firstTurn = 0; // the event loop's first turn after it, ms
    double cpu = 0;       // this thread's CPU over both, ms
    double memory = 0;    // resident MiB added by both
};

// What the window's start does with the queue, up to the end of the event loop's first turn after it.
Start startOnce(const QString& home)
{
    Start start;
    if (!openAt(home)) return start;
    QNetworkAccessManager network;
    network.setAutoDeleteReplies(true);
    const double memoryBefore = residentMiB();
    const double cpuBefore = BenchKit::ThreadCpuMs();
    QElapsedTimer clock;
    clock.start();
    auto* queue = new UploadQueue(network);
    queue->Resend();
    start.resend = clock.nsecsElapsed() / 1e6;
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    while (!turned)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    start.firstTurn = clock.nsecsElapsed() / 1e6 - start.resend;
    start.cpu = BenchKit::ThreadCpuMs() - cpuBefore;
    start.memory = residentMiB() - memoryBefore;
    delete queue;
    return start;
}

// The stored user record before each opening. The service lists no pass, so with passes on their way (two
// whose results are among the stored records, rows 10 and 20 being exam results, and one that is not) the
// queue is asked about all three and the two queued are kept; with none, the queue has nothing to tell.
const QJsonObject passesOnTheirWay{{"exams", QJsonArray{QStringLiteral("5e5e5e5e5e5e5e5e00000009"),
                                                        QStringLiteral("5e5e5e5e5e5e5e5e00000013"),
                                                        QStringLiteral("ffffffffffffffffffffffff")}}};
const QJsonObject everyPassListed{{"exams", QJsonArray()}};
// An opening that has not ended by then is reported as such.
constexpr int openingGuardMs = 60000;

struct Opening
{
    double handled = 0; // the refresh answer finished in the network manager, to the course shown, ms
    double cpu = 0;     // this thread's CPU over the same stretch, ms
    int kept = -1;      // passes in the shown user record; -1 when the course was not shown
};

// One opening of the course stored under home with the user record stored, answered by the stand-in that is
// the proxy.
Opening openOnce(const QString& home, const QJsonObject& stored)
{
    Opening opening;
    if (!openAt(home) || !UserRecords::Store(packageId, stored)) return opening;
    QNetworkAccessManager network;
    network.setAutoDeleteReplies(true);
    CourseOpening course(network);
    QElapsedTimer clock;
    double cpuBefore = 0;
    // The manager hears of the finished answer before the reply's own receivers do.
    QObject::connect(&network, &QNetworkAccessManager::finished, [&clock, &cpuBefore] {
        cpuBefore = BenchKit::ThreadCpuMs();
        clock.start();
    });
    QEventLoop loop;
    bool ended = false;
    const auto end = [&loop, &ended] {
        ended = true;
        loop.quit();
    };
    QObject::connect(&course, &CourseOpening::Opened, [&](const CourseOpening::Course& shown) {
        opening.handled = clock.nsecsElapsed() / 1e6;
        opening.cpu = BenchKit::ThreadCpuMs() - cpuBefore;
        opening.kept = shown.user.value(QLatin1String("exams")).toArray().size();
        end();
    });
    QObject::connect(&course, &CourseOpening::Failed, end);
    QObject::connect(&course, &CourseOpening::Missing, end);
    QObject::connect(&course, &CourseOpening::Refused, end);
    QTimer::singleShot(openingGuardMs, &loop, &QEventLoop::quit);
    if (!course.Start(packageId, courseId)) return opening;
    if (!ended) loop.exec();
    return opening;
}

struct Drain
{
    double seconds = 0;
    double rate = 0;       // records per second
    double startMiB = 0;   // resident before Resend
    double peakMiB = 0;    // highest sample from Resend to the last answer
    double endMiB = 0;     // at the last answer
    double trimmedMiB = 0; // at the last answer, after malloc_trim gave the allocator's free pages back
    double heapStartMiB = 0, heapPeakMiB = 0, heapEndMiB = 0; // the heap in use, likewise
    double sqliteStartMiB = 0, sqliteEndMiB = 0;              // SQLite's part of it
    int dispatcherObjects = 0; // objects the event dispatcher holds at the last answer (single-shot timers)
    int accepted = 0;          // answers that deleted their row
    int refused = 0;           // answers that kept it
    int left = 0;              // rows in the table afterwards
    int arrived = 0;           // records in the stand-in's log
    int unknown = 0;           // logged bodies that are no stored record
    int twice = 0;             // records that arrived more than once
    int missing = 0;           // records that never arrived
    int inversions = 0;        // arrivals of an older record after a newer one
    int displacement = 0;      // largest distance between a record's arrival place and its row's place
    bool finished = false;
};

// Merges settings into the stand-in's on port, directly, not through the proxy.
bool configure(quint16 port, const QJsonObject& settings)
{
    QNetworkAccessManager control;
    control.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/__control/config").arg(port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = control.post(request, QJsonDocument(settings).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool done = reply->error() == QNetworkReply::NoError;
    delete reply;
    return done;
}

// delayedAck: the stand-in acknowledges a request's head as most servers do, not at once.
Drain drainOnce(const QString& home, const QString& templateFile, const std::vector<QByteArray>& bodies,
                const QString& logFile, bool delayedAck)
{
    Drain drain;
    QSqlDatabase::database().close();
    QFile::remove(databaseFile(home));
    QFile::copy(templateFile, databaseFile(home));
    QFile::remove(logFile);
    QProcess standIn;
    standIn.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(VELMORA_SOURCE_DIR "/service/standin.py"), QStringLiteral("--port"),
                   QStringLiteral("0"), QStringLiteral("--log"), logFile});
    standIn.waitForReadyRead(10000);
    const QByteArray first = standIn.readLine();
    const quint16 port = quint16(first.mid(5).trimmed().toUInt());
    if (!first.startsWith("PORT ") || port == 0 || !openAt(home)) return drain;
    if (delayedAck && !configure(port, {{"delayed_ack", true}})) return drain;
    useProxy(port);

    const int records = int(bodies.size());
    QNetworkAccessManager network;
    network.setAutoDeleteReplies(true);
    UploadQueue queue(network);
    QObject::connect(&queue, &UploadQueue::Answered,
                     [&drain](qint64, bool accepted) { ++(accepted ? drain.accepted : drain.refused); });
    QTimer sampler;
    sampler.setInterval(sampleMs);
    QObject::connect(&sampler, &QTimer::timeout, [&drain] {
        drain.peakMiB = std::max(drain.peakMiB, residentMiB());
        drain.heapPeakMiB = std::max(drain.heapPeakMiB, heapMiB());
    });
    drain.startMiB = residentMiB();
    drain.heapStartMiB = heapMiB();
    drain.sqliteStartMiB = sqliteMiB();
    // The drain runs in an event loop as the program's does: a reply's deleteLater is carried out only there,
    // not by processEvents outside any loop, so polling would keep every finished reply.
    QEventLoop loop;
    QObject::connect(&queue, &UploadQueue::Answered, &loop, [&drain, &loop, records] {
        if (drain.accepted + drain.refused >= records) loop.quit();
    });
    QTimer::singleShot(drainGuardMs, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    sampler.start();
    queue.Resend();
    drain.peakMiB = std::max(drain.startMiB, residentMiB());
    drain.heapPeakMiB = std::max(drain.heapStartMiB, heapMiB());
    loop.exec();
    drain.seconds = clock.nsecsElapsed() / 1e9;
    drain.finished = drain.accepted + drain.refused >= records;
    drain.endMiB = residentMiB();
    drain.peakMiB = std::max(drain.peakMiB, drain.endMiB);
    drain.heapEndMiB = heapMiB();
    drain.sqliteEndMiB = sqliteMiB();
    drain.heapPeakMiB = std::max(drain.heapPeakMiB, drain.heapEndMiB);
    drain.dispatcherObjects = QAbstractEventDispatcher::instance()->children().size();
    malloc_trim(0);
    drain.trimmedMiB = residentMiB();
    sampler.stop();
    drain.rate = drain.accepted / drain.seconds;
    QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM uploads"));
    drain.left = count.next() ? count.value(0).toInt() : -1;
    standIn.terminate();
    standIn.waitForFinished();

    QHash<QByteArray, int> rowOf;
    rowOf.reserve(records);
    for (int i = 0; i < records; ++i)
        rowOf.insert(bodies[size_t(i)], i);
    std::vector<int> times(size_t(records), 0);
    QFile log(logFile);
    log.open(QIODevice::ReadOnly);
    int previous = -1;
    while (!log.atEnd()) {
        const QJsonObject request = QJsonDocument::fromJson(log.readLine()).object();
        const QByteArray body =
            QByteArray::fromBase64(request.value(QLatin1String("body")).toString().toLatin1());
        const auto found = rowOf.constFind(body);
        if (found == rowOf.cend()) {
            ++drain.unknown;
            continue;
        }
        const int row = found.value();
        if (row < previous) ++drain.inversions;
        previous = row;
        drain.displacement = std::max(drain.displacement, std::abs(row - drain.arrived));
        ++drain.arrived;
        ++times[size_t(row)];
    }
    for (int n : times) {
        if (n == 0) ++drain.missing;
        if (n > 1) ++drain.twice;
    }
    return drain;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCommandLineParser options;
    options.addOption({QStringLiteral("runs"), QStringLiteral("start-up rounds"), QStringLiteral("n"), "5"});
    options.addOption({QStringLiteral("drains"), QStringLiteral("drains"), QStringLiteral("n"), "5"});
    options.addOption(
        {QStringLiteral("records"), QStringLiteral("stored records"), QStringLiteral("n"), "100000"});
    options.addOption(
        {QStringLiteral("delayed-ack"),
         QStringLiteral("the stand-in acknowledges a request's head late, as most servers do")});
    options.process(app);
    const bool delayedAck = options.isSet(QStringLiteral("delayed-ack"));
    const int runs = std::max(1, options.value(QStringLiteral("runs")).toInt());
    const int drains = std::max(0, options.value(QStringLiteral("drains")).toInt());
    const int records = std::max(1, options.value(QStringLiteral("records")).toInt());

    QTemporaryDir work;
    const QString empty = work.filePath(QStringLiteral("empty"));
    const QString full = work.filePath(QStringLiteral("full"));
    const QString drained = work.filePath(QStringLiteral("drained"));
    std::vector<QByteArray> none, bodies;
    if (!fill(empty, 0, none) || !fill(full, records, bodies) || !openAt(drained)) return 1;
    qint64 bytes = 0;
    for (const QByteArray& body : bodies)
        bytes += body.size();
    std::fprintf(stderr, "%d records, %.1f MB of bodies (%.0f bytes each on average)\n", records, bytes / 1e6,
                 double(bytes) / records);

    // Nothing answers at start-up: every send fails later, and no row leaves the table.
    const quint16 dead = deadPort();
    useProxy(dead);
    std::vector<Start> emptyStarts, fullStarts;
    for (int run = 0; run < runs; ++run) {
        // Each round starts at the other case, so what one leaves behind weighs on both alike.
        for (int turn = 0; turn < 2; ++turn) {
            const bool isFull = (run + turn) % 2 == 1;
            const Start start = startOnce(isFull ? full : empty);
            (isFull ? fullStarts : emptyStarts).push_back(start);
            std::fprintf(stderr, "start %d %s: resend %.2f ms, first turn %.2f ms\n", run + 1,
                         isFull ? "full" : "empty", start.resend, start.firstTurn);
        }
    }
    const auto medianOf = [](const std::vector<Start>& starts, double Start::*field) {
        std::vector<double> values;
        for (const Start& start : starts)
            values.push_back(start.*field);
        return BenchKit::Median(values);
    };
    std::printf("start-up, medians of %d runs\n", runs);
    std::printf(
        "| queue | Resend returned (ms) | first turn after (ms) | both (ms) | CPU of this thread (ms) | "
        "resident memory added (MiB) |\n|---|---|---|---|---|---|\n");
    for (const auto& [name, starts] :
         {std::make_pair("empty", &emptyStarts), std::make_pair("full", &fullStarts)}) {
        std::vector<double> both;
        for (const Start& start : *starts)
            both.push_back(start.resend + start.firstTurn);
        std::printf("| %s | %.3f | %.3f | %.3f | %.3f | %.1f |\n",
                    starts == &fullStarts ? qPrintable(QStringLiteral("%1 records").arg(records)) : name,
                    medianOf(*starts, &Start::resend), medianOf(*starts, &Start::firstTurn),
                    BenchKit::Median(both), medianOf(*starts, &Start::cpu),
                    medianOf(*starts, &Start::memory));
    }
    std::fflush(stdout);

    // Openings against the stand-in, the two queues taking turns; the first of each only brings the stored
    // course up to the service's stamp and warms what the others find warm.
    QProcess courseService;
    const QString serviceRoot = work.filePath(QStringLiteral("service"));
    if (!serveCourse(serviceRoot)) return 1;
    courseService.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(VELMORA_SOURCE_DIR "/service/standin.py"), QStringLiteral("--port"),
                         QStringLiteral("0"), QStringLiteral("--root"), serviceRoot});
    courseService.waitForReadyRead(10000);
    const QByteArray portLine = courseService.readLine();
    if (!portLine.startsWith("PORT ")) return 1;
    useProxy(quint16(portLine.mid(5).trimmed().toUInt()));
    std::printf("\ncourse opening, medians of %d runs\n", runs);
    std::printf(
        "| stored passes | queue | refresh answer handled (ms) | CPU of this thread (ms) | passes kept "
        "(each run) |\n|---|---|---|---|---|\n");
    for (const auto& [passes, stored] : {std::make_pair("on their way", &passesOnTheirWay),
                                         std::make_pair("every one listed", &everyPassListed)}) {
        openOnce(empty, *stored);
        openOnce(full, *stored);
        std::vector<Opening> emptyOpenings, fullOpenings;
        for (int run = 0; run < runs; ++run) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool isFull = (run + turn) % 2 == 1;
                const Opening opening = openOnce(isFull ? full : empty, *stored);
                (isFull ? fullOpenings : emptyOpenings).push_back(opening);
                std::fprintf(stderr,
                             "opening %d, passes %s, %s queue: answer handled in %.2f ms (%.2f ms CPU), %d "
                             "passes kept\n",
                             run + 1, passes, isFull ? "full" : "empty", opening.handled, opening.cpu,
                             opening.kept);
            }
        }
        for (const auto& [name, openings] :
             {std::make_pair("empty", &emptyOpenings), std::make_pair("full", &fullOpenings)}) {
            std::vector<double> handled, cpu;
            QStringList kept;
            for (const Opening& opening : *openings) {
                handled.push_back(opening.handled);
                cpu.push_back(opening.cpu);
                kept << QString::number(opening.kept);
            }
            std::printf(
                "| %s | %s | %.2f | %.2f | %s |\n", passes,
                openings == &fullOpenings ? qPrintable(QStringLiteral("%1 records").arg(records)) : name,
                BenchKit::Median(handled), BenchKit::Median(cpu), qPrintable(kept.join(QLatin1Char(' '))));
        }
    }
    courseService.terminate();
    courseService.waitForFinished();
    std::fflush(stdout);

    const QString templateFile = work.filePath(QStringLiteral("template.db"));
    QSqlDatabase::database().close();
    QFile::copy(databaseFile(full), templateFile);
    std::vector<Drain> results;
    for (int run = 0; run < drains; ++run) {
        results.push_back(drainOnce(drained, templateFile, bodies,
                                    work.filePath(QStringLiteral("requests.log")), delayedAck));
        const Drain& d = results.back();
        std::fprintf(
            stderr,
            "drain %d: %s in %.1f s, %.0f records/s, resident %.1f -> peak %.1f -> %.1f MiB (%.1f trimmed), "
            "heap %.1f -> peak %.1f -> %.1f MiB (SQLite's %.1f -> %.1f), event dispatcher's objects %d, "
            "accepted %d, refused %d, "
            "left %d, arrived %d, twice %d, missing %d, inversions %d, displacement %d\n",
            run + 1, d.finished ? "ended" : "cut off", d.seconds, d.rate, d.startMiB, d.peakMiB, d.endMiB,
            d.trimmedMiB, d.heapStartMiB, d.heapPeakMiB, d.heapEndMiB, d.sqliteStartMiB, d.sqliteEndMiB,
            d.dispatcherObjects, d.accepted, d.refused, d.left, d.arrived, d.twice, d.missing, d.inversions,
            d.displacement);
    }
    if (results.empty()) return 0;
    const auto medianDrain = [&results](double Drain::*field) {
        std::vector<double> values;
        for (const Drain& d : results)
            values.push_back(d.*field);
        return BenchKit::Median(values);
    };
    std::printf("\ndraining %d records against the stand-in on 127.0.0.1 (%s), medians of %d drains\n",
                records, delayedAck ? "acknowledging late" : "acknowledging at once", drains);
    std::vector<double> residentGrowth, heapGrowth, otherGrowth;
    for (const Drain& d : results) {
        const double sent = std::max(1, d.accepted + d.refused);
        residentGrowth.push_back((d.endMiB - d.startMiB) * 1024.0 / sent);
        heapGrowth.push_back((d.heapEndMiB - d.heapStartMiB) * 1024.0 / sent);
        otherGrowth.push_back(((d.heapEndMiB - d.heapStartMiB) - (d.sqliteEndMiB - d.sqliteStartMiB)) *
                              1024.0 / sent);
    }
    std::printf(
        "| seconds | records/s | resident at start (MiB) | peak while draining (MiB) | peak - start | "
        "at the end (MiB) | after malloc_trim (MiB) | resident added per record (KiB) | heap at start (MiB) "
        "| "
        "heap peak (MiB) | heap at the end (MiB) | heap added per record (KiB) | SQLite's at start (MiB) | "
        "SQLite's at the end (MiB) | heap added per record besides SQLite's (KiB) |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::printf(
        "| %.1f | %.0f | %.1f | %.1f | %.1f | %.1f | %.1f | %.3f | %.1f | %.1f | %.1f | %.3f | %.1f | %.1f | "
        "%.3f |\n",
        medianDrain(&Drain::seconds), medianDrain(&Drain::rate), medianDrain(&Drain::startMiB),
        medianDrain(&Drain::peakMiB), medianDrain(&Drain::peakMiB) - medianDrain(&Drain::startMiB),
        medianDrain(&Drain::endMiB), medianDrain(&Drain::trimmedMiB), BenchKit::Median(residentGrowth),
        medianDrain(&Drain::heapStartMiB), medianDrain(&Drain::heapPeakMiB), medianDrain(&Drain::heapEndMiB),
        BenchKit::Median(heapGrowth), medianDrain(&Drain::sqliteStartMiB), medianDrain(&Drain::sqliteEndMiB),
        BenchKit::Median(otherGrowth));
    std::printf(
        "\nper drain: ended, accepted, refused, rows left, arrived, unknown, twice, missing, arrivals "
        "out of order, largest displacement\n");
    for (const Drain& d : results)
        std::printf("| %s | %d | %d | %d | %d | %d | %d | %d | %d | %d |\n", d.finished ? "yes" : "no",
                    d.accepted, d.refused, d.left, d.arrived, d.unknown, d.twice, d.missing, d.inversions,
                    d.displacement);
    return 0;
}
