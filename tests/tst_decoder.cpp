// Playback runs of the real engine on media made with FFmpeg, with sound through the audio server of
// tools/session.sh and download hosts answered by the stand-in service.

#include "app/PlaybackControl.h"
#include "engine/Decoder.h"
#include "engine/PictureHash.h"
#include "library/CourseContents.h"
#include "store/Settings.h"
#include "support/GrowOnlyFile.h"
#include "support/SmallVolume.h"
#include "support/SoundTestMain.h"
#include "support/SparseFiles.h"
#include "support/StandIn.h"
#include "support/TestData.h"
#include "support/TestMedia.h"

#include <QAudioDeviceInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const QByteArray packageId = TestMedia::Identifier(1);
const QByteArray courseId = TestMedia::Identifier(2);

// One engine signal as the window receives it: queued, on the user-interface thread.
struct Event
{
    QString signal;
    QVariantList args;
    qint64 ms; // since the recorder started
};

// Records the engine's signals and answers them the way the window does: a starting run plays.
class Recorder : public QObject
{
public:
    explicit Recorder(Decoder& engine) : engine(engine)
    {
        clock.start();
        connect(
            &engine, &Decoder::Started, this,
            [this](const RunId& run, int w, int h) {
                started = run;
                add("Started", {w, h});
            },
            Qt::QueuedConnection);
        connect(
            &engine, &Decoder::Downloading, this, [this](const RunId&, int t) { add("Downloading", {t}); },
            Qt::QueuedConnection);
        connect(
            &engine, &Decoder::Loading, this,
            [this](const RunId&, double p, const QString& text) {
                add("Loading", {p, text});
            },
            Qt::QueuedConnection);
        connect(
            &engine, &Decoder::Playing, this,
            [this](const RunId&, int s, bool seeked) {
                add("Playing", {s, seeked});
                if (s == -1) this->engine.SetPlaying(1);
            },
            Qt::QueuedConnection);
        connect(
            &engine, &Decoder::Paint, this,
            [this](const RunId& run, AVFrame* frame) {
                const qint64 ms = frame->pts * 1000 * frame->time_base.num / qMax(frame->time_base.den, 1);
                add("Paint",
                    {frame->width, frame->height, ms, frame->format, PictureHash(frame), run.number});
                av_frame_free(&frame);
            },
            Qt::QueuedConnection);
        connect(
            &engine, &Decoder::Error, this,
            [this](const RunId&, int code, int value, const QString& text) {
                add("Error", {code, value, text});
            },
            Qt::QueuedConnection);
    }

    // Index of the first event of that signal at or after from matching the test, or -1.
    int find(const QString& signal, int from = 0,
             const std::function<bool(const QVariantList&)>& test = {}) const
    {
        for (int i = from; i < events.size(); ++i)
            if (events[i].signal == signal && (!test || test(events[i].args))) return i;
        return -1;
    }
    bool waitFor(const QString& signal, int timeoutMs, int from = 0,
                 const std::function<bool(const QVariantList&)>& test = {})
    {
        return QTest::qWaitFor([&] { return find(signal, from, test) >= 0; }, timeoutMs);
    }
    int count(const QString& signal, int from = 0, int to = -1) const
    {
        int n = 0;
        for (int i = from; i < (to < 0 ? events.size() : to); ++i)
            n += events[i].signal == signal;
        return n;
    }
    // Time stamps (ms) of the pictures shown between two event indexes.
    QList<qint64> pictures(int from = 0, int to = -1) const
    {
        QList<qint64> result;
        for (int i = from; i < (to < 0 ? events.size() : to); ++i)
            if (events[i].signal == QLatin1String("Paint")) result << events[i].args[2].toLongLong();
        return result;
    }
    QString dump() const
    {
        QString text;
        for (const Event& e : events)
            if (e.signal != QLatin1String("Paint") && e.signal != QLatin1String("Loading"))
                text += QStringLiteral("%1 %2 %3\n")
                            .arg(e.ms)
                            .arg(e.signal, QVariant(e.args).toStringList().join(','));
        return text;
    }

    QList<Event> events;
    RunId started; // of the last run that started

private:
    void add(const char* signal, const QVariantList& args)
    {
        events.append({QLatin1String(signal), args, clock.elapsed()});
    }

    Decoder& engine;
    QElapsedTimer clock;
};

bool isPositive(const QVariantList& args)
{
    return args[0].toInt() >= 0;
}

bool isSeeked(const QVariantList& args)
{
    return args[1].toBool();
}

bool isEnd(const QVariantList& args)
{
    return args[0].toInt() == -2;
}

// Runs a change once, on the engine thread, at the moment the named filter of a run's graphs takes its
// options: the engine has read the values the graph is built from, and the graph is not yet in use.
// FFmpeg reports every option it sets through its log, which is what makes the moment observable.
class DuringFilterSetUp
{
public:
    DuringFilterSetUp(const QByteArray& filter, std::function<void()> change)
    {
        target = filter;
        action = std::move(change);
        done = false;
        av_log_set_callback(&DuringFilterSetUp::log);
    }
    ~DuringFilterSetUp() { av_log_set_callback(av_log_default_callback); }
    bool happened() const { return done; }

private:
    static void log(void* context, int level, const char* format, va_list arguments)
    {
        const AVClass* type = context ? *static_cast<const AVClass**>(context) : nullptr;
        if (type && qstrcmp(type->class_name, "AVFilter") == 0 && type->item_name &&
            target == type->item_name(context) && qstrncmp(format, "Setting '", 9) == 0 &&
            !done.exchange(true))
            action();
        av_log_default_callback(context, level, format, arguments);
    }

    static inline QByteArray target;
    static inline std::function<void()> action;
    static inline std::atomic<bool> done{false};
};

// The sine of the test media, as heard: how many seconds of it (counted by its cycles, so silence and
// gaps do not count and the pitch-keeping tempo filter shortens it) and its peak level.
struct Tone
{
    double seconds = 0;
    int peak = 0;
    qint64 lastSound = -1; // sample frame of the last sound above the noise floor
};

Tone measureTone(const QByteArray& stereo16)
{
    constexpr double frequency = 440; // TestMedia's sine
    constexpr int noiseFloor = 100;
    const auto* samples = reinterpret_cast<const qint16*>(stereo16.constData());
    const qint64 frames = stereo16.size() / 4;
    Tone tone;
    int sign = 0;
    qint64 halfCycles = 0;
    for (qint64 i = 0; i < frames; ++i) {
        const int v = samples[2 * i];
        tone.peak = std::max(tone.peak, std::abs(v));
        const int s = v > noiseFloor ? 1 : v < -noiseFloor ? -1 : 0;
        if (s == 0) continue;
        tone.lastSound = i;
        if (sign != 0 && s != sign) ++halfCycles;
        sign = s;
    }
    tone.seconds = double(halfCycles) / (2 * frequency);
    return tone;
}

// The sound of a media file as FFmpeg decodes it, in the device's format.
QByteArray decodedSound(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-i", path, "-vn", "-ac", "2", "-ar", "48000", "-f", "s16le", "-"});
    return ffmpeg.waitForFinished(60000) ? ffmpeg.readAllStandardOutput() : QByteArray();
}

// A sink of the test's own in the private audio server, clocked like the session's, and a recording of
// its monitor: what a run sends to the device and nothing that another test plays meanwhile.
class ListeningSink
{
public:
    ListeningSink() : name(QStringLiteral("tst_decoder_%1").arg(QCoreApplication::applicationPid()))
    {
        QProcess load;
        load.start(QStringLiteral("pactl"),
                   {QStringLiteral("load-module"), QStringLiteral("module-pipe-sink"),
                    QStringLiteral("sink_name=") + name, QStringLiteral("file=") + dir.filePath("sink.fifo"),
                    QStringLiteral("rate=48000"), QStringLiteral("channels=2"),
                    QStringLiteral("use_system_clock_for_timing=yes")});
        if (load.waitForFinished(10000) && load.exitCode() == 0)
            module = QString::fromLatin1(load.readAllStandardOutput()).trimmed();
        QObject::connect(&recorder, &QProcess::readyReadStandardOutput,
                         [this] { recorded += recorder.readAllStandardOutput(); });
    }
    ~ListeningSink()
    {
        recorder.kill();
        recorder.waitForFinished();
        if (!module.isEmpty())
            QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
    }

    // The device name a run's settings choose it by.
    const QString name;

    // Starts recording once the audio system lists the sink; true when the first silence has come in.
    bool start()
    {
        if (module.isEmpty()) return false;
        const bool listed = QTest::qWaitFor(
            [&] {
                for (const QAudioDeviceInfo& d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
                    if (d.realm() == QLatin1String("default") && d.deviceName() == name) return true;
                return false;
            },
            10000);
        if (!listed) return false;
        recorder.start(QStringLiteral("parec"),
                       {QStringLiteral("-d"), name + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                        QStringLiteral("--format=s16le"), QStringLiteral("--rate=48000"),
                        QStringLiteral("--channels=2")});
        return QTest::qWaitFor([&] { return !recorded.isEmpty(); }, 10000);
    }
    // Waits until half a second of silence has followed some sound.
    bool soundEnded()
    {
        return QTest::qWaitFor(
            [&] {
                const Tone tone = heard();
                return tone.lastSound >= 0 && recorded.size() / 4 - tone.lastSound >= 24000;
            },
            10000);
    }
    Tone heard() const { return measureTone(recorded); }

private:
    QTemporaryDir dir;
    QString module;
    QProcess recorder;
    QByteArray recorded;
};

} // namespace

class TestDecoder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void completeFilePlaysToItsEndWithoutARequest();
    void headerIdentifiesTheEntry_data();
    void headerIdentifiesTheEntry();
    void unknownHeaderKindFailsBeforeAnyRequest_data();
    void unknownHeaderKindFailsBeforeAnyRequest();
    void unusableMediaFilesReportTheirCode_data();
    void unusableMediaFilesReportTheirCode();
    void readOnlyDrivePlaysWhatIsWhole_data();
    void readOnlyDrivePlaysWhatIsWhole();
    void stopWhileWaitingForTheHeaderIsNoError();
    void fetchFailuresReachTheWindowWithTheirCode_data();
    void fetchFailuresReachTheWindowWithTheirCode();
    void seeksStayInsideThePlayableExtentAndEndTheReadersWait();
    void seeksAtTheEndOfTheStream_data();
    void seeksAtTheEndOfTheStream();
    void resumeStartsAtTheStoredPosition_data();
    void resumeStartsAtTheStoredPosition();
    void audioOnlyEntryHasNoPictureAndSeeksOnTheSound();
    void surroundSoundAtALowRatePlays();
    void ratesThinThePictures_data();
    void ratesThinThePictures();
    void paintedPicturesAreFfmpegsOwn_data();
    void paintedPicturesAreFfmpegsOwn();
    void videoWithoutSoundPlaysAtItsOwnSpeed();
    void rateSetBetweenRunsReachesARunWithoutSound();
    void viewSizeChangesRescaleOnTheCpuPathOnly_data();
    void viewSizeChangesRescaleOnTheCpuPathOnly();
    void changesWhileTheStreamsOpenAreKept_data();
    void changesWhileTheStreamsOpenAreKept();
    void amplifyChosenDuringARunWaitsForTheNextVolumeChange_data();
    void amplifyChosenDuringARunWaitsForTheNextVolumeChange();
    void stopAlsoStopsARunStillQueued();
    void lateSignalsCarryTheRunTheyBelongTo();
    void killedFetchLeavesAPrefixTheNextRunCompletes();
    void lessonPastFourGibibytesPlaysAndAKilledRunResumesAtItsExactLength();
    void toolEndsWithTheErrorAndStatusOne();
    void toolOptionsReachTheEngine_data();
    void toolOptionsReachTheEngine();

private:
    // Stores stream as the media file of a new entry in the course folder (kind-3 header, only the first
    // `limit` bytes of the stream when limit >= 0) and publishes it on the stand-in's download hosts.
    CourseEntry place(const QString& stream, qint64 limit = -1, int kind = 3,
                      const QByteArray& lid = packageId);
    QString filePath(const CourseEntry& entry) const;
    // Queues a run of the entry in the test's course with the settings as they are now.
    int open(const CourseEntry& entry);
    QJsonArray downloads();

    TestData data;
    std::unique_ptr<Settings> settings;
    StandIn standIn;
    QTemporaryDir work;
    QString serveRoot;
    QString av;       // 4 s, 320x240 at 30 pictures a second, stereo 48 kHz
    QString shortAv;  // 2 s of the same
    QString big;      // 6 s, 640x480 at 4 Mbit/s: several reader blocks
    QString sound;    // 60 s of sound only
    QString surround; // 2 s, 5.1 at 22,050 Hz, sound only
    QString silent;   // 3 s of pictures only

    std::unique_ptr<QTemporaryDir> folder;
    QString courseFolder; // the folder's path, or a test's own volume
    std::unique_ptr<SmallVolume> volume;
    std::unique_ptr<Decoder> engine;
    std::unique_ptr<Recorder> recorder;
    int nextEntry = 100;
};

void TestDecoder::initTestCase()
{
    QVERIFY(data.openDatabase());
    settings = std::make_unique<Settings>();
    QVERIFY(work.isValid());
    serveRoot = work.filePath(QStringLiteral("serve"));
    QVERIFY(QDir().mkpath(serveRoot + QStringLiteral("/media")));
    QVERIFY(standIn.start(serveRoot));
    standIn.useAsProxy();

    TestMedia::Clip clip;
    av = work.filePath(QStringLiteral("av.mp4"));
    QVERIFY(TestMedia::Make(av, clip));
    clip.seconds = 2;
    shortAv = work.filePath(QStringLiteral("short.mp4"));
    QVERIFY(TestMedia::Make(shortAv, clip));
    clip.seconds = 6;
    clip.videoSize = QStringLiteral("640x480");
    clip.videoBitrate = QStringLiteral("4M");
    big = work.filePath(QStringLiteral("big.mp4"));
    QVERIFY(TestMedia::Make(big, clip));

    TestMedia::Clip audio;
    audio.videoSize.clear();
    audio.seconds = 90;
    sound = work.filePath(QStringLiteral("sound.mp4"));
    QVERIFY(TestMedia::Make(sound, audio));
    audio.seconds = 2;
    audio.sampleRate = 22050;
    audio.channels = 6;
    surround = work.filePath(QStringLiteral("surround.mp4"));
    QVERIFY(TestMedia::Make(surround, audio));

    TestMedia::Clip pictures;
    pictures.seconds = 3;
    pictures.sampleRate = 0;
    silent = work.filePath(QStringLiteral("silent.mp4"));
    QVERIFY(TestMedia::Make(silent, pictures));
}

void TestDecoder::init()
{
    settings->adevice = RunSettings().adevice;
    settings->pcont = true;
    settings->vgpu = false;
    settings->vlow = false;
    settings->pcache = 2;
    QVERIFY(standIn.reset());
    folder = std::make_unique<QTemporaryDir>();
    courseFolder = folder->path();
    engine = std::make_unique<Decoder>();
    recorder = std::make_unique<Recorder>(*engine);
    engine->SetViewSize(320, 240);
}

void TestDecoder::cleanup()
{
    engine->Stop(true);
    engine.reset();
    recorder.reset();
    // Unmounted once the engine has let go of its files.
    volume.reset();
    folder.reset();
}

CourseEntry TestDecoder::place(const QString& stream, qint64 limit, int kind, const QByteArray& lid)
{
    CourseEntry entry;
    entry.id = TestMedia::Identifier(nextEntry++);
    entry.sizes[0] = QFileInfo(stream).size();
    entry.masks[0] = 1;
    if (limit != 0 && !TestMedia::Wrap(stream, filePath(entry), kind, lid, entry.id, limit)) return entry;
    QFile::copy(stream, serveRoot + QStringLiteral("/media/") + QLatin1String(entry.id.toHex()) +
                            QStringLiteral(".mp4"));
    return entry;
}

QString TestDecoder::filePath(const CourseEntry& entry) const
{
    return QDir(courseFolder).filePath(entry.FileName(0));
}

int TestDecoder::open(const CourseEntry& entry)
{
    return engine->Open(
        PlaybackControl::JobFor(entry, {packageId, courseId, courseFolder}, settings->ForRun()));
}

QJsonArray TestDecoder::downloads()
{
    QJsonArray result;
    for (const QJsonValue& request : standIn.requests())
        if (request.toObject().value(QStringLiteral("host")).toString().startsWith(QLatin1String("dl")))
            result.append(request);
    return result;
}

void TestDecoder::completeFilePlaysToItsEndWithoutARequest()
{
    const CourseEntry entry = place(av);
    open(entry);
    Recorder& r = *recorder;
    QVERIFY2(r.waitFor("Playing", 20000, 0, [](const QVariantList& a) { return a[0].toInt() == -2; }),
             qPrintable(r.dump()));
    const int end = r.find("Playing", 0, [](const QVariantList& a) { return a[0].toInt() == -2; });

    QCOMPARE(r.started.entry, entry.id);
    QCOMPARE(r.events[r.find("Started")].args, (QVariantList{320, 240}));
    QCOMPARE(r.events[r.find("Downloading")].args, QVariantList{4});
    QCOMPARE(r.find("Error"), -1);
    QCOMPARE(downloads().size(), 0);
    // A complete file never waits for data, not even near its end: not even the report that ends a wait.
    QCOMPARE(r.count("Loading"), 0);

    // Every picture is out before the end is reported, and the sound set their pace.
    const QList<qint64> shown = r.pictures(0, end);
    QVERIFY2(shown.size() >= 100, qPrintable(QString::number(shown.size())));
    QVERIFY(shown.last() >= 3900);
    QVERIFY(std::is_sorted(shown.begin(), shown.end()));
    const int firstPaint = r.find("Paint");
    QVERIFY(r.events[end].ms - r.events[firstPaint].ms >= 3500);
    QCOMPARE(r.find("Paint", end + 1, [](const QVariantList& a) { return a[2].toLongLong() > 0; }), -1);

    // Paused at the start of the same entry: the last picture stays up, nothing plays on.
    QVERIFY(r.waitFor("Playing", 5000, end + 1, [](const QVariantList& a) { return a[0].toInt() == 0; }));
    QVERIFY(r.events[r.find("Playing", end + 1)].args[1].toBool());
    QTest::qWait(1000);
    QCOMPARE(r.count("Paint", end + 1), 0);
    QCOMPARE(r.find("Playing", end + 1, [](const QVariantList& a) { return a[0].toInt() > 0; }), -1);

    // Play goes on from there, with the first picture.
    QVERIFY(engine->SetPlaying(-1));
    QVERIFY(r.waitFor("Paint", 5000, end + 1));
    QCOMPARE(r.events[r.find("Paint", end + 1)].args[2].toLongLong(), qint64(0));
    QVERIFY(r.waitFor("Playing", 5000, end + 1, [](const QVariantList& a) { return a[0].toInt() == 1; }));
    QCOMPARE(downloads().size(), 0);
}

void TestDecoder::headerIdentifiesTheEntry_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("otherPackage");
    QTest::addColumn<bool>("otherEntry");
    QTest::addColumn<int>("error");
    QTest::newRow("kind 3, both match") << 3 << false << false << 0;
    QTest::newRow("kind 3, other package") << 3 << true << false << 15;
    QTest::newRow("kind 3, other entry") << 3 << false << true << 15;
    QTest::newRow("kind 2, both match") << 2 << false << false << 0;
    QTest::newRow("kind 2, other entry") << 2 << false << true << 15;
    QTest::newRow("kind 1, other package") << 1 << true << false << 15;
    QTest::newRow("kind 0 carries none") << 0 << true << true << 0;
}

void TestDecoder::headerIdentifiesTheEntry()
{
    QFETCH(int, kind);
    QFETCH(bool, otherPackage);
    QFETCH(bool, otherEntry);
    QFETCH(int, error);
    const CourseEntry entry = place(shortAv, -1, kind, otherPackage ? TestMedia::Identifier(77) : packageId);
    if (otherEntry) {
        // The file stays where the entry's name puts it; only its header names another entry.
        QFile file(filePath(entry));
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray header = TestMedia::Header(
            kind, otherPackage ? TestMedia::Identifier(77) : packageId, TestMedia::Identifier(78));
        QVERIFY(file.write(header) == header.size());
    }
    open(entry);
    Recorder& r = *recorder;
    if (error) {
        QVERIFY(r.waitFor("Error", 10000));
        QCOMPARE(r.events[r.find("Error")].args, (QVariantList{error, 0, QString()}));
        QCOMPARE(r.find("Started"), -1);
    } else {
        QVERIFY2(r.waitFor("Started", 10000), qPrintable(r.dump()));
        QVERIFY(r.waitFor("Paint", 10000));
        QCOMPARE(r.find("Error"), -1);
    }
    QCOMPARE(downloads().size(), 0);
}

void TestDecoder::unknownHeaderKindFailsBeforeAnyRequest_data()
{
    QTest::addColumn<int>("firstByte");
    QTest::newRow("4") << 4;
    QTest::newRow("negative") << 0xff;
}

void TestDecoder::unknownHeaderKindFailsBeforeAnyRequest()
{
    QFETCH(int, firstByte);
    // A partial file: anything missing would be fetched if the kind were known.
    const CourseEntry entry = place(av, 50000);
    QFile file(filePath(entry));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.putChar(char(firstByte)));
    file.close();
    open(entry);
    QVERIFY(recorder->waitFor("Error", 10000));
    QCOMPARE(recorder->events[recorder->find("Error")].args[0].toInt(), 581);
    QCOMPARE(downloads().size(), 0);
}

void TestDecoder::unusableMediaFilesReportTheirCode_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("code");
    QTest::newRow("a folder where the file belongs") << "folder" << 11;
    QTest::newRow("no media stream after the header") << "garbage" << 602;
}

void TestDecoder::unusableMediaFilesReportTheirCode()
{
    QFETCH(QString, what);
    QFETCH(int, code);
    const CourseEntry entry = place(shortAv, 0);
    if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(filePath(entry)));
    } else {
        QFile file(filePath(entry));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TestMedia::Header(3, packageId, entry.id));
        file.write(QByteArray(int(entry.sizes[0]), 'x'));
    }
    open(entry);
    QVERIFY(recorder->waitFor("Error", 10000));
    const QVariantList error = recorder->events[recorder->find("Error")].args;
    QCOMPARE(error[0].toInt(), code);
    if (code >= 600) QVERIFY(error[1].toInt() < 0); // the library's return code
    QCOMPARE(recorder->find("Started"), -1);
    QCOMPARE(downloads().size(), 0);
}

void TestDecoder::readOnlyDrivePlaysWhatIsWhole_data()
{
    QTest::addColumn<qint64>("stored"); // bytes of the stream on the drive: -1 all, 0 no file at all
    QTest::addColumn<bool>("plays");
    QTest::newRow("complete lesson") << qint64(-1) << true;
    QTest::newRow("incomplete lesson") << qint64(50000) << false;
    QTest::newRow("no file") << qint64(0) << false;
}

void TestDecoder::readOnlyDrivePlaysWhatIsWhole()
{
    QFETCH(qint64, stored);
    QFETCH(bool, plays);
    // The tests run as root, whom file modes do not stop: only a read-only mount refuses every write.
    volume = std::make_unique<SmallVolume>(QStringLiteral("size=4m"));
    if (!volume->isValid()) QSKIP(qPrintable(volume->problem()));
    courseFolder = volume->path();
    const CourseEntry entry = place(shortAv, stored);
    QFile file(filePath(entry));
    QByteArray before;
    if (file.open(QIODevice::ReadOnly)) before = file.readAll();
    file.close();
    QCOMPARE(before.isEmpty(), stored == 0);
    QVERIFY2(volume->remount(QStringLiteral("ro")), qPrintable(volume->problem()));

    open(entry);
    Recorder& r = *recorder;
    if (plays) {
        QVERIFY2(r.waitFor("Playing", 20000, 0, isEnd), qPrintable(r.dump()));
        QCOMPARE(r.find("Error"), -1);
        QVERIFY(r.count("Paint") > 0);
    } else {
        // The file-open message of the error table: nothing can be appended to the file.
        QVERIFY2(r.waitFor("Error", 10000), qPrintable(r.dump()));
        QCOMPARE(r.events[r.find("Error")].args, (QVariantList{11, int(QFileDevice::OpenError), QString()}));
        QCOMPARE(r.find("Started"), -1);
    }
    engine->Stop(false);
    QTRY_COMPARE_WITH_TIMEOUT(engine->PendingOpens(), 0, 10000);
    QCOMPARE(downloads().size(), 0);
    QCOMPARE(QFileInfo::exists(filePath(entry)), stored != 0);
    if (file.open(QIODevice::ReadOnly)) QCOMPARE(file.readAll(), before);
}

void TestDecoder::stopWhileWaitingForTheHeaderIsNoError()
{
    // Nothing on disk and hosts that never deliver: the run waits for the header.
    QVERIFY(standIn.configure({{"dl_status", 404}}));
    const CourseEntry entry = place(av, 0);
    open(entry);
    Recorder& r = *recorder;
    QVERIFY(r.waitFor("Loading", 10000));
    QVERIFY(QTest::qWaitFor([&] { return downloads().size() >= 2; }, 10000));
    engine->Stop(false);
    QTRY_COMPARE_WITH_TIMEOUT(engine->PendingOpens(), 0, 10000);
    QTest::qWait(200);
    QCOMPARE(r.find("Error"), -1);
    QCOMPARE(r.find("Started"), -1);
    QCOMPARE(QFileInfo(filePath(entry)).size(), qint64(0));

    // The engine is ready for the next entry.
    QVERIFY(standIn.reset());
    const CourseEntry next = place(shortAv);
    open(next);
    QVERIFY(r.waitFor("Started", 10000));
    QCOMPARE(r.started.entry, next.id);
}

void TestDecoder::fetchFailuresReachTheWindowWithTheirCode_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status"); // of every answer
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value"); // the media file's error
    QTest::newRow("while the header is awaited") << "empty" << 583 << false << 583 << 0;
    QTest::newRow("while the reader waits") << "a third" << 583 << true << 583 << 0;
    QTest::newRow("a file that cannot be emptied for a new copy")
        << "grow-only" << 500 << false << 13 << int(QFileDevice::ResizeError);
}

void TestDecoder::fetchFailuresReachTheWindowWithTheirCode()
{
    QFETCH(QString, file);
    QFETCH(int, status);
    QFETCH(bool, started);
    QVERIFY(standIn.configure({{"dl_status", status}}));
    std::unique_ptr<GrowOnlyFile> growOnly;
    CourseEntry entry;
    if (file == QLatin1String("grow-only")) {
        // An older kind, which the host answers with 500: the file must be emptied and fetched anew.
        entry = place(shortAv, 0);
        QFile source(shortAv);
        QVERIFY(source.open(QIODevice::ReadOnly));
        growOnly =
            std::make_unique<GrowOnlyFile>(TestMedia::Header(2, packageId, entry.id) + source.read(40000));
        QVERIFY(growOnly->isValid());
        QVERIFY(QFile::link(growOnly->path(), filePath(entry)));
    } else {
        entry = place(big, file == QLatin1String("empty") ? 0 : QFileInfo(big).size() / 3);
    }
    open(entry);
    Recorder& r = *recorder;
    QVERIFY2(r.waitFor("Error", 20000), qPrintable(r.dump()));
    const int error = r.find("Error");
    QTEST(r.events[error].args[0].toInt(), "code");
    QTEST(r.events[error].args[1].toInt(), "value");
    QCOMPARE(r.find("Started") >= 0, started);
    QCOMPARE(downloads().size(), 1);
}

void TestDecoder::seeksStayInsideThePlayableExtentAndEndTheReadersWait()
{
    // A third of the file, and hosts that never deliver the rest.
    QVERIFY(standIn.configure({{"dl_status", 404}}));
    const CourseEntry entry = place(big, QFileInfo(big).size() / 3);
    open(entry);
    Recorder& r = *recorder;
    QVERIFY2(r.waitFor("Downloading", 10000), qPrintable(r.dump()));
    const int playable = r.events[r.find("Downloading")].args[0].toInt();
    QVERIFY2(playable >= 1 && playable < 5, qPrintable(QString::number(playable)));
    QCOMPARE(engine->Playable(), playable);

    // Beyond what is fetched: nothing happens.
    QVERIFY(!engine->Seek(playable + 1, 0));
    QVERIFY(!engine->Seek(engine->Duration(), 0));

    // Playback reaches the end of the fetched part and the reader waits for more.
    const int started = r.find("Started");
    QVERIFY(r.waitFor("Loading", 20000, started, [](const QVariantList& a) { return a[0].toDouble() < 1; }));
    const int waiting = r.events.size();
    QCOMPARE(r.find("Playing", started, [](const QVariantList& a) { return a[1].toBool(); }), -1);

    // A seek ends the wait at once: the read answers "try again" and the stream goes on at the target.
    QVERIFY(engine->Seek(1, 1));
    QVERIFY(r.waitFor("Loading", 5000, waiting, [](const QVariantList& a) { return a[0].toDouble() == 1; }));
    QVERIFY2(r.waitFor("Playing", 5000, waiting, [](const QVariantList& a) { return a[1].toBool(); }),
             qPrintable(r.dump()));
    QVERIFY(r.events[r.find("Playing", waiting, [](const QVariantList& a) { return a[1].toBool(); })]
                .args[0]
                .toInt() <= 1);
    QCOMPARE(r.find("Error"), -1);
}

void TestDecoder::seeksAtTheEndOfTheStream_data()
{
    QTest::addColumn<bool>("taken");   // else refused, as past the playable extent
    QTest::addColumn<int>("position"); // the first one reported after the end
    QTest::addColumn<int>("ends");     // how often the end is played
    QTest::newRow("a seek taken as the end is reported") << true << 40 << 1;
    // The moment is short: the end comes round many times.
    QTest::newRow("seeks refused all through the end") << false << 0 << 30;
}

void TestDecoder::seeksAtTheEndOfTheStream()
{
    QFETCH(bool, taken);
    QFETCH(int, position);
    QFETCH(int, ends);
    // Sound alone lands on the second asked for.
    const CourseEntry entry = place(sound);
    // The window's seek at the moment the end is reported: on the engine thread, before the rewind.
    QObject hook;
    std::atomic<int> atTheEnd{-1};
    if (taken)
        connect(
            engine.get(), &Decoder::Playing, &hook,
            [this, &atTheEnd](const RunId&, int seconds) {
                if (seconds == -2 && atTheEnd < 0) atTheEnd = engine->Seek(40, 0);
            },
            Qt::DirectConnection);
    // The last second before each end goes by quickly.
    engine->SetRate(8);
    open(entry);
    Recorder& r = *recorder;
    QVERIFY(r.waitFor("Playing", 10000, 0, isPositive));

    // A window that keeps asking for a second that is not there: each request is refused, and none may
    // take the place of the rewind.
    std::atomic<bool> asking{!taken};
    std::atomic<int> takenMeanwhile{0};
    std::unique_ptr<QThread> asker(QThread::create([&] {
        while (asking)
            takenMeanwhile += engine->Seek(1000, 0);
    }));
    const auto stopAsking = qScopeGuard([&] {
        asking = false;
        asker->wait();
    });
    asker->start();

    int from = 0;
    for (int round = 0; round < ends; ++round) {
        QVERIFY(engine->Seek(engine->Duration() - 1, 0));
        if (round > 0) QVERIFY(engine->SetPlaying(1));
        QVERIFY2(r.waitFor("Playing", 20000, from, isEnd), qPrintable(r.dump()));
        const int end = r.find("Playing", from, isEnd);
        QVERIFY2(r.waitFor("Playing", 5000, end + 1, isSeeked), qPrintable(r.dump()));
        const int landed = r.find("Playing", end + 1, isSeeked);
        QCOMPARE(r.events[landed].args[0].toInt(), position);
        QCOMPARE(r.find("Playing", end + 1, isEnd), -1);
        from = landed + 1;
    }
    if (taken) QCOMPARE(atTheEnd.load(), 1);
    QCOMPARE(takenMeanwhile.load(), 0);
    // Exactly one jump: paused where it landed.
    QTest::qWait(500);
    QCOMPARE(r.find("Playing", from, isSeeked), -1);
    QCOMPARE(r.find("Error"), -1);
}

void TestDecoder::resumeStartsAtTheStoredPosition_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("pcont");
    QTest::addColumn<int>("start");
    QTest::newRow("20 s of 90, fetched") << 20 << true << true << 20;
    QTest::newRow("70 s of 90: too close to the end") << 70 << true << true << 0;
    QTest::newRow("20 s, not yet fetched") << 20 << false << true << 0;
    QTest::newRow("20 s, resuming switched off") << 20 << true << false << 0;
}

void TestDecoder::resumeStartsAtTheStoredPosition()
{
    QFETCH(int, stored);
    QFETCH(bool, complete);
    QFETCH(bool, pcont);
    QFETCH(int, start);
    settings->pcont = pcont;
    if (!complete) QVERIFY(standIn.configure({{"dl_status", 404}}));
    // About 18 s of the sound are on disk when it is partial.
    const CourseEntry entry = place(sound, complete ? -1 : 300000);
    QSqlQuery row;
    row.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
    row.addBindValue(entry.id);
    row.addBindValue(stored);
    QVERIFY(row.exec());

    open(entry);
    Recorder& r = *recorder;
    QVERIFY2(r.waitFor("Playing", 10000, 0, isPositive), qPrintable(r.dump()));
    const QVariantList first = r.events[r.find("Playing", 0, isPositive)].args;
    QCOMPARE(first[0].toInt(), start);
    QCOMPARE(first[1].toBool(), start != 0);
}

void TestDecoder::audioOnlyEntryHasNoPictureAndSeeksOnTheSound()
{
    const CourseEntry entry = place(sound);
    open(entry);
    Recorder& r = *recorder;
    QVERIFY(r.waitFor("Started", 10000));
    QCOMPARE(r.events[r.find("Started")].args, (QVariantList{0, 0}));
    QVERIFY(r.waitFor("Playing", 10000, 0, isPositive));
    QVERIFY(engine->Seek(30, 0));
    QVERIFY2(r.waitFor("Playing", 5000, 0, [](const QVariantList& a) { return a[1].toBool(); }),
             qPrintable(r.dump()));
    QCOMPARE(
        r.events[r.find("Playing", 0, [](const QVariantList& a) { return a[1].toBool(); })].args[0].toInt(),
        30);
    QVERIFY(r.waitFor("Playing", 5000, 0, [](const QVariantList& a) { return a[0].toInt() == 31; }));
    QCOMPARE(r.count("Paint"), 0);
    QCOMPARE(r.find("Error"), -1);
}

void TestDecoder::surroundSoundAtALowRatePlays()
{
    // The graph converts 5.1 at 22,050 Hz to the stereo 48 kHz device.
    const CourseEntry entry = place(surround);
    open(entry);
    Recorder& r = *recorder;
    QVERIFY2(r.waitFor("Playing", 15000, 0, [](const QVariantList& a) { return a[0].toInt() == -2; }),
             qPrintable(r.dump()));
    QCOMPARE(r.find("Error"), -1);
    QVERIFY(r.find("Playing", 0, [](const QVariantList& a) { return a[0].toInt() == 1; }) >= 0);
}

void TestDecoder::ratesThinThePictures_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("step"); // pictures from one shown to the next
    QTest::addColumn<bool>("longer");
    QTest::newRow("2.0") << 2.0 << 2 << false;
    QTest::newRow("0.5") << 0.5 << 1 << false;
    QTest::newRow("4.0") << 4.0 << 4 << true;
}

void TestDecoder::ratesThinThePictures()
{
    QFETCH(double, rate);
    QFETCH(int, step);
    QFETCH(bool, longer);
    engine->SetRate(rate);
    const CourseEntry entry = place(longer ? av : shortAv);
    open(entry);
    Recorder& r = *recorder;
    QVERIFY2(r.waitFor("Playing", 20000, 0, [](const QVariantList& a) { return a[0].toInt() == -2; }),
             qPrintable(r.dump()));
    QCOMPARE(r.find("Error"), -1);
    const int end = r.find("Playing", 0, [](const QVariantList& a) { return a[0].toInt() == -2; });

    // Picture numbers at 30 a second; the first half second may lose pictures while the queue fills.
    QList<int> numbers;
    for (qint64 ms : r.pictures(0, end))
        if (ms >= 500) numbers << int((ms * 30 + 500) / 1000);
    QVERIFY2(numbers.size() > 10, qPrintable(r.dump()));
    int exact = 0;
    for (int i = 1; i < numbers.size(); ++i) {
        const int gap = numbers[i] - numbers[i - 1];
        QVERIFY2(gap % step == 0 && gap > 0,
                 qPrintable(QStringLiteral("gap %1 at %2").arg(gap).arg(numbers[i])));
        exact += gap == step;
    }
    if (step == 1)
        QCOMPARE(exact, numbers.size() - 1); // none dropped
    else
        QVERIFY(exact >= (numbers.size() - 1) * 8 / 10);
}

void TestDecoder::paintedPicturesAreFfmpegsOwn_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("scaler");
    QTest::newRow("the clip's size: conversion only") << 320 << 240 << 1 << "bicubic";
    QTest::newRow("smaller") << 160 << 120 << 1 << "bicubic";
    // The aspect ratio is kept: 236x177, whose rows are padded in the decoder's pictures.
    QTest::newRow("odd size") << 301 << 177 << 1 << "bicubic";
    QTest::newRow("larger, bilinear") << 640 << 480 << 2 << "bilinear";
    QTest::newRow("nearest") << 320 << 240 << 3 << "neighbor";
}

// Whatever the queue, threads and hand-overs do for speed, every picture painted is exactly the one
// ffmpeg makes from the same frame with the same scale and conversion.
void TestDecoder::paintedPicturesAreFfmpegsOwn()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, quality);
    QFETCH(QString, scaler);
    settings->vquality = quality;
    engine->SetViewSize(width, height);
    open(place(shortAv));
    Recorder& r = *recorder;
    QVERIFY2(r.waitFor("Playing", 20000, 0, [](const QVariantList& a) { return a[0].toInt() == -2; }),
             qPrintable(r.dump()));
    QCOMPARE(r.find("Error"), -1);

    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-threads"),
                  QStringLiteral("1"), QStringLiteral("-filter_threads"), QStringLiteral("4"),
                  QStringLiteral("-i"), shortAv, QStringLiteral("-vf"),
                  QStringLiteral("scale=w=%1:h=%2:force_original_aspect_ratio=decrease:flags=%3,format=rgb32")
                      .arg(width)
                      .arg(height)
                      .arg(scaler),
                  QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), QStringLiteral("-an"),
                  QStringLiteral("-f"), QStringLiteral("framemd5"), QStringLiteral("-")});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    // "#tb 0: 1/30" names the time base of the pts column; the clip has 30 pictures a second.
    QMap<int, QString> theirs;
    qint64 num = 1, den = 30;
    for (const QByteArray& line : ffmpeg.readAllStandardOutput().split('\n')) {
        if (line.startsWith("#tb 0:")) {
            const QList<QByteArray> base = line.mid(6).trimmed().split('/');
            num = base.value(0).toLongLong();
            den = qMax<qint64>(base.value(1).toLongLong(), 1);
        } else if (!line.isEmpty() && !line.startsWith('#')) {
            const QList<QByteArray> fields = line.split(',');
            QCOMPARE(fields.size(), 6);
            theirs.insert(int(fields[2].trimmed().toLongLong() * num * 30 / den),
                          QString::fromLatin1(fields[5].trimmed()));
        }
    }
    int compared = 0;
    for (const Event& e : r.events) {
        if (e.signal != QLatin1String("Paint")) continue;
        const int number = int((e.args[2].toLongLong() * 30 + 500) / 1000);
        QVERIFY2(theirs.contains(number), qPrintable(QString::number(number)));
        QCOMPARE(e.args[0].toInt(), width == 301 ? 236 : qMin(width, height * 4 / 3));
        QCOMPARE(e.args[4].toString(), theirs.value(number));
        ++compared;
    }
    QVERIFY2(compared >= 40, qPrintable(QString::number(compared)));
}

void TestDecoder::videoWithoutSoundPlaysAtItsOwnSpeed()
{
    const CourseEntry entry = place(silent);
    open(entry);
    Recorder& r = *recorder;
    QVERIFY2(r.waitFor("Playing", 15000, 0, [](const QVariantList& a) { return a[0].toInt() == -2; }),
             qPrintable(r.dump()));
    const int end = r.find("Playing", 0, [](const QVariantList& a) { return a[0].toInt() == -2; });
    QCOMPARE(r.events[r.find("Started")].args, (QVariantList{320, 240}));
    const QList<qint64> shown = r.pictures(0, end);
    // Every picture, in order, paced by its time stamp rather than released at once.
    QCOMPARE(shown.size(), 90);
    QVERIFY(std::is_sorted(shown.begin(), shown.end()));
    QVERIFY(r.events[end].ms - r.events[r.find("Paint")].ms >= 2500);
    for (int second : {0, 1, 2})
        QVERIFY(r.find("Playing", 0, [second](const QVariantList& a) { return a[0].toInt() == second; }) >=
                0);
}

void TestDecoder::rateSetBetweenRunsReachesARunWithoutSound()
{
    // Set while nothing plays: the sound run takes it into its graph, and the next run, which only the
    // pictures' time stamps pace, must play at it too.
    engine->SetRate(2);
    Recorder& r = *recorder;
    open(place(shortAv));
    QVERIFY2(r.waitFor("Playing", 20000, 0, isEnd), qPrintable(r.dump()));
    const int from = r.find("Playing", 0, isEnd) + 1;
    engine->Stop(false);
    open(place(silent));
    QVERIFY2(r.waitFor("Playing", 20000, from, isEnd), qPrintable(r.dump()));
    const int end = r.find("Playing", from, isEnd);
    // Three seconds of pictures: 1.5 s at twice the speed, 3 s at the old rate.
    const qint64 wall = r.events[end].ms - r.events[r.find("Paint", from)].ms;
    QVERIFY2(wall < 2300, qPrintable(QString::number(wall)));
    engine->SetRate(1);
}

void TestDecoder::viewSizeChangesRescaleOnTheCpuPathOnly_data()
{
    QTest::addColumn<bool>("gpu");
    QTest::newRow("cpu") << false;
    QTest::newRow("gpu") << true;
}

void TestDecoder::viewSizeChangesRescaleOnTheCpuPathOnly()
{
    QFETCH(bool, gpu);
    settings->vgpu = gpu;
    engine->SetViewSize(200, 200);
    const CourseEntry entry = place(av);
    open(entry);
    Recorder& r = *recorder;
    QVERIFY(r.waitFor("Paint", 10000));
    const QVariantList first = r.events[r.find("Paint")].args;
    QCOMPARE(first[0].toInt(), gpu ? 320 : 200);
    QCOMPARE(first[1].toInt(), gpu ? 240 : 150);
    QCOMPARE(first[3].toInt(), int(gpu ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_RGB32));

    const int resized = r.events.size();
    engine->SetViewSize(100, 100);
    // Pictures already queued keep their size; the next decoded ones follow the view.
    QVERIFY(r.waitFor("Paint", 10000, resized, [](const QVariantList& a) { return a[0].toInt() != 200; }) ||
            gpu);
    QTest::qWait(gpu ? 1000 : 0);
    const int later = r.find("Paint", resized, [](const QVariantList& a) { return a[0].toInt() != 200; });
    if (gpu) {
        QCOMPARE(later, r.find("Paint", resized)); // all stay at the decoded size
        QCOMPARE(r.events[later].args[0].toInt(), 320);
    } else {
        QCOMPARE(r.events[later].args[0].toInt(), 100);
        QCOMPARE(r.events[later].args[1].toInt(), 75);
    }
    QCOMPARE(r.find("Error"), -1);
}

void TestDecoder::changesWhileTheStreamsOpenAreKept_data()
{
    QTest::addColumn<QByteArray>("filter"); // the change comes while this filter is set up
    QTest::addColumn<int>("width");         // of the pictures shown
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("gain");
    QTest::newRow("view size") << QByteArray("vscale") << 160 << 1.0 << 1.0;
    QTest::newRow("rate") << QByteArray("atempo") << 320 << 2.0 << 1.0;
    QTest::newRow("volume") << QByteArray("avolume") << 320 << 1.0 << 0.25;
}

void TestDecoder::changesWhileTheStreamsOpenAreKept()
{
    QFETCH(QByteArray, filter);
    QFETCH(int, width);
    QFETCH(double, rate);
    QFETCH(double, gain);
    ListeningSink sink;
    QVERIFY(sink.start());
    settings->adevice = sink.name;
    const Tone source = measureTone(decodedSound(shortAv));
    QVERIFY(source.seconds > 1.5);

    // The window's change comes after the engine has read the value for the graph it builds.
    DuringFilterSetUp change(filter, [&] {
        if (filter == "vscale") engine->SetViewSize(width, width);
        if (filter == "atempo") engine->SetRate(rate);
        if (filter == "avolume") engine->SetGain(gain);
    });
    open(place(shortAv));
    Recorder& r = *recorder;
    QVERIFY2(r.waitFor("Playing", 20000, 0, isEnd), qPrintable(r.dump()));
    QVERIFY(change.happened());
    QCOMPARE(r.find("Error"), -1);

    // The last picture before the end.
    int shown = r.find("Playing", 0, isEnd);
    while (shown >= 0 && r.events[shown].signal != QLatin1String("Paint"))
        --shown;
    QVERIFY(shown >= 0);
    QCOMPARE(r.events[shown].args[0].toInt(), width);

    QVERIFY(sink.soundEnded());
    const Tone heard = sink.heard();
    const double seconds = source.seconds / rate;
    QVERIFY2(qAbs(heard.seconds - seconds) <= 0.2 * seconds,
             qPrintable(QStringLiteral("%1 s of tone heard, %2 s expected").arg(heard.seconds).arg(seconds)));
    const double level = double(heard.peak) / source.peak;
    QVERIFY2(qAbs(level - gain) <= 0.2 * gain,
             qPrintable(QStringLiteral("level %1, %2 expected").arg(level).arg(gain)));
}

void TestDecoder::amplifyChosenDuringARunWaitsForTheNextVolumeChange_data()
{
    QTest::addColumn<bool>("volumeChange");
    QTest::addColumn<double>("level");
    QTest::newRow("then the volume is moved") << true << 0.5;
    QTest::newRow("the volume is left alone") << false << 0.25;
}

void TestDecoder::amplifyChosenDuringARunWaitsForTheNextVolumeChange()
{
    QFETCH(bool, volumeChange);
    QFETCH(double, level);
    ListeningSink sink;
    QVERIFY(sink.start());
    settings->adevice = sink.name;
    const Tone source = measureTone(decodedSound(av));
    QVERIFY(source.seconds > 1.5);

    engine->SetGain(0.25);
    open(place(av));
    Recorder& r = *recorder;
    const auto playingOn = [](const QVariantList& args) { return args.value(0).toInt() >= 0; };
    QVERIFY2(r.waitFor("Playing", 20000, 0, playingOn), qPrintable(r.dump()));
    // The settings page's choice while the lesson plays; the run's own copy of the settings says 0.
    engine->SetAmplify(1);
    if (volumeChange) engine->SetGain(0.25);
    QVERIFY2(r.waitFor("Playing", 20000, 0, isEnd), qPrintable(r.dump()));
    QCOMPARE(r.find("Error"), -1);

    QVERIFY(sink.soundEnded());
    const double heard = double(sink.heard().peak) / source.peak;
    QVERIFY2(qAbs(heard - level) <= 0.2 * level,
             qPrintable(QStringLiteral("level %1, %2 expected").arg(heard).arg(level)));
}

void TestDecoder::stopAlsoStopsARunStillQueued()
{
    // The engine is busy with an entry whose header never comes...
    QVERIFY(standIn.configure({{"dl_status", 404}}));
    const CourseEntry waiting = place(av, 0);
    open(waiting);
    Recorder& r = *recorder;
    QVERIFY(r.waitFor("Loading", 10000));
    // ...while two clicks follow quickly: the stop between them must stop both runs before it.
    const CourseEntry skipped = place(shortAv);
    const CourseEntry wanted = place(av);
    open(skipped);
    engine->Stop(false);
    open(wanted);
    QVERIFY(r.waitFor("Started", 10000));
    QVERIFY(r.waitFor("Paint", 10000));
    QCOMPARE(r.count("Started"), 1);
    QCOMPARE(r.started.entry, wanted.id);
    // The skipped run never even began.
    int runs = 0;
    for (const Event& e : r.events)
        runs += e.signal == QLatin1String("Playing") && e.args[0].toInt() == -1;
    QCOMPARE(runs, 2);
    QCOMPARE(r.find("Error"), -1);
}

void TestDecoder::lateSignalsCarryTheRunTheyBelongTo()
{
    // Each round plays the end of the long clip, then switches at once to the start of the short one: a
    // picture the first run's player thread releases while the engine already runs the second is the first
    // run's, and must say so.
    Recorder& r = *recorder;
    for (int round = 0; round < 8; ++round) {
        const CourseEntry ending = place(big);
        QSqlQuery row;
        row.prepare(QStringLiteral("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)"));
        row.addBindValue(ending.id);
        row.addBindValue(4);
        QVERIFY(row.exec());
        const int from = r.events.size();
        const int first = open(ending);
        QVERIFY2(r.waitFor("Paint", 10000, from), qPrintable(r.dump()));
        QVERIFY(r.events[r.find("Paint", from)].args[5].toInt() <= first);
        const CourseEntry starting = place(shortAv);
        engine->Stop(false);
        const int second = open(starting);
        // The short clip's first second: the long one's positions start at 4.
        const auto early = [](const QVariantList& args) { return args[0].toInt() == 1; };
        QVERIFY2(r.waitFor("Playing", 10000, from, early), qPrintable(r.dump()));
        for (int i = from; i < r.events.size(); ++i) {
            const Event& e = r.events[i];
            if (e.signal != QLatin1String("Paint")) continue;
            const int run = e.args[5].toInt();
            const qint64 ms = e.args[2].toLongLong();
            // A picture of the previous round may still arrive: it names its own, earlier run.
            QVERIFY2(run <= second,
                     qPrintable(QStringLiteral("round %1: run %2 of %3").arg(round).arg(run).arg(second)));
            // The second run's pictures are of its own clip, from its start.
            if (run == second)
                QVERIFY2(ms < 2500, qPrintable(QStringLiteral("round %1: %2 ms").arg(round).arg(ms)));
        }
        engine->Stop(false);
    }
}

void TestDecoder::killedFetchLeavesAPrefixTheNextRunCompletes()
{
    QVERIFY(standIn.configure({{"dl_rate", 400000}}));
    const CourseEntry entry = place(big, 0);
    QFile source(big);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray complete = TestMedia::Header(3, packageId, entry.id) + source.readAll();

    const QString tool = QStringLiteral(VELMORA_BINARY_DIR "/tools/velmora-play");
    const QStringList arguments{QStringLiteral("--folder"), courseFolder,
                                QStringLiteral("--lid"),    QLatin1String(packageId.toHex()),
                                QStringLiteral("--cid"),    QLatin1String(courseId.toHex()),
                                QStringLiteral("--id"),     QLatin1String(entry.id.toHex()),
                                QStringLiteral("--size"),   QString::number(entry.sizes[0])};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("http_proxy"), standIn.url());
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(tool, arguments);
    QVERIFY(first.waitForStarted());
    const QString path = filePath(entry);
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(path).size() > 700000; }, 20000));
    first.kill();
    QVERIFY(first.waitForFinished());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray prefix = file.readAll();
    file.close();
    QVERIFY(prefix.size() > 700000 && prefix.size() < complete.size());
    QVERIFY(prefix == complete.left(prefix.size()));

    QVERIFY(standIn.reset());
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(tool, arguments);
    QVERIFY(second.waitForFinished(60000));
    const QByteArray output = second.readAllStandardOutput();
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(output.contains("\"signal\": \"Playing\", \"args\": [-2,false]"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == complete);
    // The second run asked only for what was missing.
    const QJsonArray requests = downloads();
    QVERIFY(!requests.isEmpty());
    QCOMPARE(
        requests.first().toObject().value(QStringLiteral("query")).toObject().value(QStringLiteral("bytes")),
        QJsonValue(QJsonArray{QString::number(prefix.size())}));
}

void TestDecoder::lessonPastFourGibibytesPlaysAndAKilledRunResumesAtItsExactLength()
{
    // A real lesson at the front; holes, and random bytes across the stored file's 4 GiB boundary, after it.
    CourseEntry entry;
    entry.id = TestMedia::Identifier(nextEntry++);
    entry.sizes[0] = SparseFiles::fourGibibytes + 8 * SparseFiles::mebibyte;
    entry.masks[0] = 1;
    QFile source(shortAv);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QString complete = work.filePath(QStringLiteral("complete-%1.orvo").arg(nextEntry));
    QVERIFY(SparseFiles::makeLesson(
        serveRoot + QStringLiteral("/media/") + QLatin1String(entry.id.toHex()) + QStringLiteral(".mp4"),
        complete, TestMedia::Header(3, packageId, entry.id), entry.sizes[0], source.readAll()));
    // All but the last MiB before the boundary is on disk already, so only some MiB cross the loopback.
    const QString path = filePath(entry);
    const qint64 start = SparseFiles::fourGibibytes - SparseFiles::mebibyte;
    const qint64 killPast = SparseFiles::fourGibibytes + SparseFiles::mebibyte;
    const qint64 full = QFileInfo(complete).size();
    QVERIFY(SparseFiles::copyPrefix(complete, path, start));

    // Paused once it plays, so the run stays open while the fetch goes on; slow enough that the kill lands
    // seconds before the end.
    QVERIFY(standIn.configure({{"dl_rate", 1000000}}));
    const QStringList arguments{QStringLiteral("--folder"), courseFolder,
                                QStringLiteral("--lid"),    QLatin1String(packageId.toHex()),
                                QStringLiteral("--cid"),    QLatin1String(courseId.toHex()),
                                QStringLiteral("--id"),     QLatin1String(entry.id.toHex()),
                                QStringLiteral("--size"),   QString::number(entry.sizes[0]),
                                QStringLiteral("--pause")};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("http_proxy"), standIn.url());
    const QString tool = QStringLiteral(VELMORA_BINARY_DIR "/tools/velmora-play");
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(tool, arguments);
    QVERIFY2(first.waitForStarted(), qPrintable(first.errorString()));
    QByteArray output;
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += first.readAllStandardOutput();
            return output.contains("\"signal\": \"Started\", \"args\": [320,240]") &&
                   QFileInfo(path).size() > killPast;
        },
        30000));
    first.kill();
    QVERIFY(first.waitForFinished());
    const qint64 killedAt = QFileInfo(path).size();
    QVERIFY(killedAt > killPast && killedAt < full);
    QCOMPARE(SparseFiles::firstDifference(path, complete), killedAt);
    QVERIFY(!output.contains("\"Error\""));

    QVERIFY(standIn.reset());
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(tool, arguments);
    QVERIFY2(second.waitForStarted(), qPrintable(second.errorString()));
    output.clear();
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += second.readAllStandardOutput();
            return output.contains("\"signal\": \"Started\"") && QFileInfo(path).size() == full;
        },
        30000));
    second.kill();
    QVERIFY(second.waitForFinished());
    QVERIFY(!output.contains("\"Error\""));
    QCOMPARE(SparseFiles::firstDifference(path, complete), qint64(-1));
    // The second run asked only for what was missing.
    const QJsonArray requests = downloads();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(
        requests.first().toObject().value(QStringLiteral("query")).toObject().value(QStringLiteral("bytes")),
        QJsonValue(QJsonArray{QString::number(killedAt)}));
}

void TestDecoder::toolEndsWithTheErrorAndStatusOne()
{
    const CourseEntry entry = place(shortAv);
    QFile file(filePath(entry));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.putChar(char(4)));
    file.close();
    const QString tool = QStringLiteral(VELMORA_BINARY_DIR "/tools/velmora-play");
    QProcess run;
    run.start(tool, {QStringLiteral("--folder"), courseFolder, QStringLiteral("--lid"),
                     QLatin1String(packageId.toHex()), QStringLiteral("--cid"),
                     QLatin1String(courseId.toHex()), QStringLiteral("--id"), QLatin1String(entry.id.toHex()),
                     QStringLiteral("--size"), QString::number(entry.sizes[0])});
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), 1);
    const QList<QByteArray> lines = run.readAllStandardOutput().trimmed().split('\n');
    QVERIFY2(lines.first().startsWith("{\"t\": ") &&
                 lines.first().endsWith(", \"signal\": \"Playing\", \"args\": [-1,false]}"),
             lines.first().constData());
    QVERIFY2(lines.last().endsWith("\"signal\": \"Error\", \"args\": [581,0,\"\"]}"),
             lines.last().constData());

    // Options it cannot use are refused before anything plays.
    run.start(tool,
              {QStringLiteral("--folder"), courseFolder, QStringLiteral("--lid"), QStringLiteral("xyz")});
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), 2);
    QVERIFY(run.readAllStandardOutput().isEmpty());
}

void TestDecoder::toolOptionsReachTheEngine_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected"); // a line that must be printed
    QTest::newRow("resume") << QStringList{"--resume", "20", "--seconds", "1"}
                            << QByteArray("\"signal\": \"Playing\", \"args\": [20,true]}");
    QTest::newRow("seek") << QStringList{"--seek", "40", "--seconds", "1"}
                          << QByteArray("\"signal\": \"Playing\", \"args\": [40,true]}");
    QTest::newRow("a clean stop") << QStringList{"--seconds", "0"}
                                  << QByteArray("\"signal\": \"Started\", \"args\": [0,0]}");
}

void TestDecoder::toolOptionsReachTheEngine()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    const CourseEntry entry = place(sound);
    QProcess run;
    run.start(QStringLiteral(VELMORA_BINARY_DIR "/tools/velmora-play"),
              QStringList{QStringLiteral("--folder"), courseFolder, QStringLiteral("--lid"),
                          QLatin1String(packageId.toHex()), QStringLiteral("--cid"),
                          QLatin1String(courseId.toHex()), QStringLiteral("--id"),
                          QLatin1String(entry.id.toHex()), QStringLiteral("--size"),
                          QString::number(entry.sizes[0])} +
                  options);
    QVERIFY(run.waitForFinished(30000));
    const QByteArray output = run.readAllStandardOutput();
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(output.contains(expected), output.constData());
    QVERIFY(!output.contains("\"Error\""));
}

SOUND_TEST_MAIN_WITH(QGuiApplication, TestDecoder)
#include "tst_decoder.moc"
