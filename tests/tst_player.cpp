/*
 * Tests the player from both ends: frames go in through Push, and released pictures or errors come
 * back as signals from its own thread. The first group calls static functions with tables of
 * numbers and needs no sound; the second runs real playback, against an audio server or, for runs
 * without sound, against time stamps alone. A run goes Start, Push, Halt, wait, and the pause,
 * rate and seek calls are tried before or between these. Push blocks on a full queue, so tests
 * that send more than fits feed it from a Producer thread, while short sequences are pushed
 * directly. Timing checks are loose, since they depend on how busy the machine is.
 */
#include "engine/Player.h"
#include "store/Settings.h"
#include "support/SoundTestMain.h"
#include "support/TestData.h"

#include <QAudioDeviceInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <cmath>
#include <memory>
#include <mutex>

namespace {

// At 48000 Hz one frame lasts about 21.3 ms; the frame counts in the tests below build on this.
constexpr int kSamplesPerFrame = 1024;

// A sine tone in the output format the player was given, kSamplesPerFrame samples per frame.
class Tone
{
public:
    explicit Tone(const Player::Output& out) : format(out.format), name(out.sampleFormat) {}

    // Each call makes a new frame and hands it over; the tests pass it straight to Push and do not
    // touch it again. No time stamp is set, as the pictures carry the stamps the tests look at.
    AVFrame* next()
    {
        AVFrame* f = av_frame_alloc();
        f->format = av_get_sample_fmt(name.constData());
        f->nb_samples = kSamplesPerFrame;
        f->sample_rate = format.sampleRate();
        av_channel_layout_default(&f->ch_layout, format.channelCount());
        // The buffer size is worked out from the format, sample count and channel layout, so all
        // three must be set before this call.
        if (av_frame_get_buffer(f, 0) < 0) qFatal("no memory for a sound frame");
        const int channels = format.channelCount();
        // The sample counter runs on from frame to frame, so the sine continues without a jump at
        // the frame borders.
        for (int i = 0; i < f->nb_samples; ++i, ++sample) {
            const double v = 0.3 * std::sin(2 * M_PI * 440.0 * double(sample) / format.sampleRate());
            for (int c = 0; c < channels; ++c) {
                // Samples are interleaved, with all channels in the first data plane: in stereo,
                // sample 2 of channel 1 lies at index 5.
                const int k = i * channels + c;
                // The wave peaks at 0.3 of full scale, about 9830 in 16 bits. The last branch is
                // unsigned 8 bits, where silence is 128 and not 0.
                if (name == "s16")
                    reinterpret_cast<int16_t*>(f->data[0])[k] = int16_t(v * 32767);
                else if (name == "s32")
                    reinterpret_cast<int32_t*>(f->data[0])[k] = int32_t(v * 2147483647.0);
                else if (name == "flt")
                    reinterpret_cast<float*>(f->data[0])[k] = float(v);
                else
                    f->data[0][k] = uint8_t(128 + v * 127);
            }
        }
        return f;
    }
    // Milliseconds of sound made so far.
    qint64 madeMs() const { return sample * 1000 / format.sampleRate(); }

private:
    QAudioFormat format;
    QByteArray name;
    // Counts samples per channel, not bytes or values, so the milliseconds made do not depend on
    // the channel count. One frame at 48000 Hz gives 1024 * 1000 / 48000, cut to 21.
    qint64 sample = 0;
};

// A picture as the video graph delivers it; the player looks only at the width and the time stamp.
AVFrame* picture(qint64 pts)
{
    // No image buffer is allocated. The width is what sets it apart from a sound frame, whose
    // width keeps the 0 that av_frame_alloc gives it.
    AVFrame* f = av_frame_alloc();
    f->width = 16;
    f->height = 16;
    f->pts = pts;
    return f;
}

// Records the released pictures (time stamp, and when by the test's clock) and frees them, as the
// window does.
struct Released
{
    // Guards both lists, which the player's thread fills while the test's thread reads them.
    std::mutex mutex;
    // Tests that read the release times start this clock before they start the player, so the
    // times count from just before the run.
    QElapsedTimer clock;
    QList<qint64> pts;
    QList<qint64> atMs;

    // The direct connection runs the lambda in the thread that emits the signal. The time is
    // therefore taken at the release itself and does not wait for the test's event loop.
    void connectTo(Player& player)
    {
        QObject::connect(
            &player, &Player::Paint, &player,
            [this](AVFrame* frame) {
                std::lock_guard<std::mutex> lock(mutex);
                pts << frame->pts;
                atMs << clock.elapsed();
                // The receiver of the signal owns the frame, so it has to be freed here, after its
                // time stamp has been read.
                av_frame_free(&frame);
            },
            Qt::DirectConnection);
    }
    int size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pts.size();
    }
    qint64 last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The stamps pushed in these tests are 0 or more, so -1 can stand for nothing released yet
        // and keeps a wait for a minimum stamp going.
        return pts.isEmpty() ? -1 : pts.last();
    }
};

// A null default device is taken to mean that there is no sound output. The check that acts on it
// is a macro because QFAIL and QSKIP return from the function they stand in, which must be the
// test itself.
bool audioSession()
{
    return !QAudioDeviceInfo::defaultOutputDevice().isNull();
}

// Outside tools/session.sh there is no audio server and these tests skip. CI always runs inside it, so there
// a missing server fails instead of letting the tests pass without having played anything.
#define REQUIRE_AUDIO()                                                                                      \
    do {                                                                                                     \
        if (audioSession()) break;                                                                           \
        if (qEnvironmentVariableIsSet("CI"))                                                                 \
            QFAIL("no audio server: CI runs the tests inside tools/session.sh");                             \
        QSKIP("needs an audio server: run inside tools/session.sh");                                         \
    } while (false)

// Feeds the player from a thread of its own, as the engine thread does. Leaving the scope halts the
// player first, so a failed check never leaves the producer blocked on a full queue.
class Producer
{
public:
    // The thread starts within the constructor, so everything the body uses must exist before this
    // object. Declaring it after the player, the tone and the counters also means that it is
    // destroyed before them.
    template <typename F> Producer(Player& player, F body) : player(player), thread(QThread::create(body))
    {
        thread->start();
    }
    ~Producer()
    {
        // The order matters: a body blocked in Push can end only after the halt, so waiting first
        // would never return. Pushes after the halt return at once, which lets the body run to its
        // end.
        player.Halt();
        thread->wait();
    }
    // True if the body ended in time. On false the thread is still running, and the destructor
    // waits for it.
    bool finished(unsigned long ms) { return thread->wait(ms); }

private:
    Player& player;
    std::unique_ptr<QThread> thread;
};

// Loads one more pipe sink into the private audio server, without a clock of its own: it takes what
// fits into its pipe and then stalls, as nobody reads the pipe. Unloaded when the object goes away.
class StuckSink
{
public:
    explicit StuckSink(const QString& name)
    {
        // Without a directory for the pipe nothing is loaded and the module text stays empty,
        // which the test sees through loaded().
        if (!dir.isValid()) return;
        QProcess load;
        QStringList args{QStringLiteral("load-module"),
                         QStringLiteral("module-pipe-sink"),
                         QStringLiteral("sink_name=") + name,
                         QStringLiteral("file=") + dir.filePath(name + QStringLiteral(".fifo")),
                         QStringLiteral("rate=48000"),
                         QStringLiteral("channels=2")};
        load.start(QStringLiteral("pactl"), args);
        // On success pactl prints the index of the new module, the only handle for unloading it
        // later. On a timeout or a failed load the text stays empty.
        if (load.waitForFinished(10000) && load.exitCode() == 0)
            module = QString::fromLatin1(load.readAllStandardOutput()).trimmed();
    }
    ~StuckSink() { unload(); }
    bool loaded() const { return !module.isEmpty(); }
    void unload()
    {
        if (loaded()) QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
        // Clearing the index makes a second call harmless, as when the destructor follows an
        // explicit unload.
        module.clear();
    }

private:
    // Members are destroyed after the destructor's body, so the server lets go of the pipe before
    // its directory is removed.
    QTemporaryDir dir;
    QString module;
};

// The output for the device named adevice, once the audio system lists it.
Player::Output outputOn(const QString& adevice)
{
    Settings settings;
    settings.adevice = adevice;
    Player::Output out;
    QElapsedTimer t;
    t.start();
    // A sink loaded a moment ago may not be listed yet, so the choice is repeated every 50 ms for
    // up to 5 seconds; qWait also lets pending events run. After that the last choice is returned
    // even if it is another device, so the caller has to compare the name.
    do {
        out = Player::Choose(settings.ForRun());
        if (out.device.deviceName() == adevice) break;
        QTest::qWait(50);
    } while (t.elapsed() < 5000);
    return out;
}

// The index of this process's playback stream in the audio server (other tests may play meanwhile).
QString ownSinkInput()
{
    QProcess list;
    list.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!list.waitForFinished(10000)) return QString();
    const QString pid =
        QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    QString index;
    // The heading with the index comes before the properties of each stream, so the latest index
    // is kept until the process id turns up. The id is compared as a whole line with its quotes,
    // so 123 does not match 1234. An empty result means no stream was found or pactl did not
    // finish.
    for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split('\n')) {
        // The heading text is 12 characters long; what follows is the index.
        if (line.startsWith(QLatin1String("Sink Input #")))
            index = line.mid(12).trimmed();
        else if (line.trimmed() == pid)
            return index;
    }
    return QString();
}

} // namespace

// Qt Test runs the slots in the order declared here, with initTestCase first and cleanupTestCase
// last. The test database stays open over the whole run because the settings are read from it.
class TestPlayer : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestData> data;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void outputFormatFollowsDeviceAndSettings_data();
    void outputFormatFollowsDeviceAndSettings();
    void deviceIsChosenByNameInTheDefaultRealm_data();
    void deviceIsChosenByNameInTheDefaultRealm();
    void onlyWholePeriodsAreWritten_data();
    void onlyWholePeriodsAreWritten();
    void waitForRoomLastsUntilAPeriodDrains_data();
    void waitForRoomLastsUntilAPeriodDrains();
    void pictureIsDueByItsTimeStamp_data();
    void pictureIsDueByItsTimeStamp();

    void choiceUsesTheNamedDeviceOrFallsBackToTheDefault();
    void soundPlaysInRealTimeAndPicturesFollowTheirSound();
    void queueHoldsThirtyOneFramesAndHaltFreesTheProducer_data();
    void queueHoldsThirtyOneFramesAndHaltFreesTheProducer();
    void pauseStopsTakingFramesAndLongPauseIsNoError();
    void seekWhilePausedShowsTheNewPictureAndStaysPaused();
    void haltReturnsPromptlyWithAStuckDevice();
    void missingDeviceIsAnAudioError();
    void deviceLostWhilePlayingIsAnAudioError();
    void withoutSoundPicturesFollowTheirTimeStamps_data();
    void withoutSoundPicturesFollowTheirTimeStamps();
    void withoutSoundPauseHoldsAndSeekShowsAtOnce();
    void pauseBeforeTheRunStartsHolds();
};

void TestPlayer::initTestCase()
{
    data = std::make_unique<TestData>();
    // When this fails in initTestCase, Qt Test runs none of the other test functions, so no test
    // meets missing settings storage.
    QVERIFY(data->openDatabase());
}

void TestPlayer::cleanupTestCase()
{
    data.reset();
}

void TestPlayer::outputFormatFollowsDeviceAndSettings_data()
{
    // The first four columns are the format the device prefers, the next three the user's
    // settings, and the last five the expected result. A setting of 0 or "Auto" leaves the matter
    // to the device.
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("size");
    QTest::addColumn<QAudioFormat::SampleType>("type");
    QTest::addColumn<int>("arate");
    QTest::addColumn<int>("amono");
    QTest::addColumn<QString>("asample");
    QTest::addColumn<int>("wantRate");
    QTest::addColumn<int>("wantChannels");
    QTest::addColumn<int>("wantSize");
    QTest::addColumn<QAudioFormat::SampleType>("wantType");
    QTest::addColumn<QByteArray>("wantName");

    const auto S = QAudioFormat::SignedInt, U = QAudioFormat::UnSignedInt, F = QAudioFormat::Float,
               N = QAudioFormat::Unknown;
    QTest::newRow("48000/2/s16 device, Auto")
        << 48000 << 2 << 16 << S << 0 << 0 << "Auto" << 48000 << 2 << 16 << S << QByteArray("s16");
    QTest::newRow("Float asked") << 48000 << 2 << 16 << S << 0 << 0 << "Float" << 48000 << 2 << 32 << F
                                 << QByteArray("flt");
    QTest::newRow("Int16 on a float device")
        << 48000 << 2 << 32 << F << 0 << 0 << "Int16" << 48000 << 2 << 16 << S << QByteArray("s16");
    QTest::newRow("Int32 asked") << 48000 << 2 << 16 << S << 0 << 0 << "Int32" << 48000 << 2 << 32 << S
                                 << QByteArray("s32");
    QTest::newRow("UInt8 asked") << 48000 << 2 << 16 << S << 0 << 0 << "UInt8" << 48000 << 2 << 8 << U
                                 << QByteArray("u8");
    QTest::newRow("Auto keeps a float device")
        << 44100 << 2 << 32 << F << 0 << 0 << "Auto" << 44100 << 2 << 32 << F << QByteArray("flt");
    QTest::newRow("Auto keeps 32-bit integers")
        << 48000 << 2 << 32 << S << 0 << 0 << "Auto" << 48000 << 2 << 32 << S << QByteArray("s32");
    // FFmpeg has no packed 24-bit sample format, so the device's preference cannot be kept and 16
    // bits are used.
    QTest::newRow("24-bit integers become 16")
        << 48000 << 2 << 24 << S << 0 << 0 << "Auto" << 48000 << 2 << 16 << S << QByteArray("s16");
    // FFmpeg has no unsigned 16-bit format either. Here the unsigned type is kept and the size
    // gives way, unlike the 24-bit row, where the type stays signed.
    QTest::newRow("unsigned 16 becomes u8")
        << 48000 << 2 << 16 << U << 0 << 0 << "Auto" << 48000 << 2 << 8 << U << QByteArray("u8");
    QTest::newRow("no sample type gives s16")
        << 48000 << 2 << 24 << N << 0 << 0 << "Auto" << 48000 << 2 << 16 << S << QByteArray("s16");
    QTest::newRow("unknown asample text keeps the device's")
        << 48000 << 2 << 32 << F << 0 << 0 << "Double" << 48000 << 2 << 32 << F << QByteArray("flt");
    QTest::newRow("arate 44100 on a 48000 device")
        << 48000 << 2 << 16 << S << 44100 << 0 << "Auto" << 44100 << 2 << 16 << S << QByteArray("s16");
    QTest::newRow("amono gives one channel")
        << 48000 << 2 << 16 << S << 0 << 1 << "Auto" << 48000 << 1 << 16 << S << QByteArray("s16");
    QTest::newRow("a 5.1 device keeps six channels")
        << 48000 << 6 << 16 << S << 0 << 0 << "Auto" << 48000 << 6 << 16 << S << QByteArray("s16");
    QTest::newRow("amono on a 5.1 device")
        << 48000 << 6 << 16 << S << 0 << 1 << "Auto" << 48000 << 1 << 16 << S << QByteArray("s16");
    // These are the values of a default-constructed QAudioFormat, which is what a missing device
    // offers. Usable numbers must still come out, here 48000 Hz, stereo and 16 bits.
    QTest::newRow("no device: a format the graph can still build")
        << -1 << -1 << -1 << N << 0 << 0 << "Auto" << 48000 << 2 << 16 << S << QByteArray("s16");
}

void TestPlayer::outputFormatFollowsDeviceAndSettings()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, size);
    QFETCH(QAudioFormat::SampleType, type);
    QFETCH(int, arate);
    QFETCH(int, amono);
    QFETCH(QString, asample);

    QAudioFormat preferred;
    preferred.setSampleRate(rate);
    preferred.setChannelCount(channels);
    preferred.setSampleSize(size);
    preferred.setSampleType(type);
    preferred.setByteOrder(QAudioFormat::LittleEndian);
    const Player::Format out = Player::outputFormat(preferred, arate, amono, asample);

    // QTEST compares with the named column of the current row, so the expected values need no
    // QFETCH of their own.
    QTEST(out.format.sampleRate(), "wantRate");
    QTEST(out.format.channelCount(), "wantChannels");
    QTEST(out.format.sampleSize(), "wantSize");
    QTEST(out.format.sampleType(), "wantType");
    QTEST(out.name, "wantName");
    QCOMPARE(out.format.codec(), QStringLiteral("audio/pcm"));
    QVERIFY(out.format.isValid());
    // The name is one FFmpeg knows, with the same sample size.
    const AVSampleFormat f = av_get_sample_fmt(out.name.constData());
    QVERIFY(f != AV_SAMPLE_FMT_NONE);
    QCOMPARE(av_get_bytes_per_sample(f) * 8, out.format.sampleSize());
    // A planar format such as fltp would pass the size check above, yet it keeps each channel in
    // its own plane, while the device is written one interleaved stream.
    QVERIFY(!av_sample_fmt_is_planar(f));
}

void TestPlayer::deviceIsChosenByNameInTheDefaultRealm_data()
{
    // Realms and names run in parallel: entry i of each describes device i, and the result is an
    // index into both. -1 means no match, which leads to the default device.
    QTest::addColumn<QStringList>("realms");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("adevice");
    QTest::addColumn<int>("index");

    const QStringList two{"default", "default"};
    QTest::newRow("the default setting matches no device")
        << two << QStringList{"ci_out", "hdmi"} << "Default Output Device" << -1;
    QTest::newRow("named device") << two << QStringList{"ci_out", "hdmi"} << "hdmi" << 1;
    QTest::newRow("unplugged device falls back") << two << QStringList{"ci_out", "hdmi"} << "usb" << -1;
    // The name matches at index 1, but that entry belongs to the realm "alsa", so it is passed
    // over.
    QTest::newRow("another realm does not count")
        << QStringList{"default", "alsa"} << QStringList{"ci_out", "hdmi"} << "hdmi" << -1;
    QTest::newRow("names compare exactly") << two << QStringList{"ci_out", "hdmi"} << "HDMI" << -1;
    // Both 0 and 2 match; the search must settle on 2.
    QTest::newRow("the last of equal names") << QStringList{"default", "default", "default"}
                                             << QStringList{"hdmi", "ci_out", "hdmi"} << "hdmi" << 2;
    QTest::newRow("no devices") << QStringList{} << QStringList{} << "hdmi" << -1;
}

void TestPlayer::deviceIsChosenByNameInTheDefaultRealm()
{
    QFETCH(QStringList, realms);
    QFETCH(QStringList, names);
    QFETCH(QString, adevice);
    QTEST(Player::deviceIndex(realms, names, adevice), "index");
}

void TestPlayer::onlyWholePeriodsAreWritten_data()
{
    // The result is the smaller of queued and free bytes divided by the period, rounded down. With
    // 40000 queued and 8000 free, 8000 / 3840 gives 2 periods, and the remaining 320 bytes of room
    // stay unused.
    QTest::addColumn<qint64>("fifo");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("periods");

    QTest::newRow("less than a period queued") << qint64(3839) << qint64(19200) << 3840 << 0;
    QTest::newRow("device has less than a period free") << qint64(19200) << qint64(3839) << 3840 << 0;
    QTest::newRow("one of each") << qint64(3840) << qint64(3840) << 3840 << 1;
    QTest::newRow("device room limits") << qint64(40000) << qint64(8000) << 3840 << 2;
    QTest::newRow("queued sound limits") << qint64(8000) << qint64(19200) << 3840 << 2;
    QTest::newRow("full device buffer free") << qint64(38400) << qint64(19200) << 3840 << 5;
    // A negative number of free bytes must not turn into a negative count of periods.
    QTest::newRow("device reports an error") << qint64(38400) << qint64(-1) << 3840 << 0;
    // A period of 0 has to be caught before the division.
    QTest::newRow("no period known") << qint64(38400) << qint64(19200) << 0 << 0;
}

void TestPlayer::onlyWholePeriodsAreWritten()
{
    QFETCH(qint64, fifo);
    QFETCH(qint64, free);
    QFETCH(int, period);
    QTEST(Player::periodsToWrite(fifo, free, period), "periods");
}

void TestPlayer::waitForRoomLastsUntilAPeriodDrains_data()
{
    // 48 kHz stereo 16-bit: 192 bytes a millisecond.
    QTest::addColumn<qint64>("free");
    // The wait is the missing part of the period divided by the byte rate: with 960 of 1920 bytes
    // free, 960 / 192 gives 5 ms. It stays between 1 and 20 ms, so one missing byte gives 1 and a
    // full 100 ms period gives 20.
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("ms");
    QTest::newRow("nothing free, 10 ms period") << qint64(0) << 1920 << 10;
    QTest::newRow("half a period free") << qint64(960) << 1920 << 5;
    QTest::newRow("a byte short") << qint64(1919) << 1920 << 1;
    QTest::newRow("room already there") << qint64(1920) << 1920 << 1;
    QTest::newRow("long period, capped") << qint64(0) << 19200 << 20;
    // A negative number of free bytes counts as none free, so the wait is that of the whole
    // period.
    QTest::newRow("device error") << qint64(-1) << 1920 << 10;
}

void TestPlayer::waitForRoomLastsUntilAPeriodDrains()
{
    QFETCH(qint64, free);
    QFETCH(int, period);
    QTEST(Player::roomWaitMs(free, period, 192000), "ms");
    // With a byte rate of 0 no time can be worked out; the shortest wait comes back instead of a
    // division by zero.
    QCOMPARE(Player::roomWaitMs(free, period, 0), 1);
}

void TestPlayer::pictureIsDueByItsTimeStamp_data()
{
    // The anchor pairs a clock reading with a time stamp. The delay is the stamp's distance from
    // the anchor in microseconds, divided by the rate, less the clock time passed since the
    // anchor. One tick at 1/25 is 40000; with 30000 already gone, 10000 remain.
    QTest::addColumn<qint64>("anchorClock");
    QTest::addColumn<qint64>("anchorPts");
    QTest::addColumn<qint64>("pts");
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("delay");

    QTest::newRow("the anchor itself is due")
        << qint64(5000000) << qint64(900) << qint64(900) << 1 << 25 << 1.0 << qint64(5000000) << qint64(0);
    QTest::newRow("next frame at 25 fps")
        << qint64(5000000) << qint64(0) << qint64(1) << 1 << 25 << 1.0 << qint64(5000000) << qint64(40000);
    QTest::newRow("time already passed counts")
        << qint64(5000000) << qint64(0) << qint64(1) << 1 << 25 << 1.0 << qint64(5030000) << qint64(10000);
    // 3003 ticks at 90 kHz last about 33367 microseconds. At clock 100000 the picture is 66633
    // late, and the negative value is passed on rather than cut to 0.
    QTest::newRow("late picture is negative")
        << qint64(0) << qint64(0) << qint64(3003) << 1 << 90000 << 1.0 << qint64(100000) << qint64(-66633);
    QTest::newRow("rate 2 halves the wait")
        << qint64(0) << qint64(0) << qint64(1000) << 1 << 1000 << 2.0 << qint64(0) << qint64(500000);
    QTest::newRow("rate 0.5 doubles it")
        << qint64(0) << qint64(0) << qint64(1000) << 1 << 1000 << 0.5 << qint64(0) << qint64(2000000);
    // A stamp lower than the anchor's must give a negative distance, here one second, and not wrap
    // around.
    QTest::newRow("time stamps before the anchor") << qint64(1000000) << qint64(5000) << qint64(4000) << 1
                                                   << 1000 << 1.0 << qint64(1000000) << qint64(-1000000);
    // An hour is 3600000000 microseconds, which does not fit into 32 signed bits.
    QTest::newRow("90 kHz stream over an hour") << qint64(0) << qint64(0) << qint64(90000LL * 3600) << 1
                                                << 90000 << 1.0 << qint64(0) << qint64(3600000000LL);
}

void TestPlayer::pictureIsDueByItsTimeStamp()
{
    QFETCH(qint64, anchorClock);
    QFETCH(qint64, anchorPts);
    QFETCH(qint64, pts);
    QFETCH(int, num);
    QFETCH(int, den);
    QFETCH(double, rate);
    QFETCH(qint64, now);
    QTEST(Player::pictureDelay(anchorClock, anchorPts, pts, AVRational{num, den}, rate, now), "delay");
}

void TestPlayer::choiceUsesTheNamedDeviceOrFallsBackToTheDefault()
{
    REQUIRE_AUDIO();
    {
        // The value is saved through one Settings object and read through a fresh one below, so
        // the choice depends on what reached the database and not on values held in memory.
        Settings stored;
        stored.Save(QStringLiteral("adevice"), QByteArrayLiteral("ci_out"));
    }
    Player::Output out = Player::Choose(Settings().ForRun());
    QCOMPARE(out.device.deviceName(), QStringLiteral("ci_out"));
    // The private sink prefers 48000 Hz, two channels, signed 16 bits.
    QCOMPARE(out.format.sampleRate(), 48000);
    QCOMPARE(out.format.channelCount(), 2);
    QCOMPARE(out.sampleFormat, QByteArray("s16"));
    QVERIFY(out.device.isFormatSupported(out.format));

    {
        Settings stored;
        // No device has this name, so the default must be used. The other three settings still
        // apply to it, which shows that the fallback replaces only the device.
        stored.Save(QStringLiteral("adevice"), QByteArrayLiteral("unplugged headphones"));
        stored.SaveInt(QStringLiteral("amono"), 1);
        stored.SaveInt(QStringLiteral("arate"), 44100);
        stored.Save(QStringLiteral("asample"), QByteArrayLiteral("Float"));
    }
    out = Player::Choose(Settings().ForRun());
    QCOMPARE(out.device.deviceName(), QAudioDeviceInfo::defaultOutputDevice().deviceName());
    QCOMPARE(out.format.channelCount(), 1);
    QCOMPARE(out.format.sampleRate(), 44100);
    QCOMPARE(out.sampleFormat, QByteArray("flt"));

    // The database is shared by the whole class. Without this the tests after it would play in
    // mono at 44100 Hz in float samples, and their settings would name a device that does not
    // exist.
    for (const char* key : {"adevice", "amono", "arate", "asample"}) {
        QSqlQuery q;
        q.prepare(QStringLiteral("DELETE FROM configs WHERE key = ?"));
        q.addBindValue(QString::fromLatin1(key));
        QVERIFY(q.exec());
    }
}

void TestPlayer::soundPlaysInRealTimeAndPicturesFollowTheirSound()
{
    REQUIRE_AUDIO();
    Settings settings;
    const Player::Output out = Player::Choose(settings.ForRun());
    // The player and its engine share this flag. The player sets it when sound fails, so it must
    // still be false after a normal run.
    std::atomic<bool> engineStop{false};
    Player player(engineStop);
    Released released;
    released.connectTo(player);
    QSignalSpy errors(&player, &Player::Error);

    // Two seconds of tone with a picture every quarter second, stamped with the sound made before it.
    Tone tone(out);
    released.clock.start();
    player.Start(out.device, out.format);
    Producer producer(player, [&] {
        // Twelve frames make 256 ms at 48000 Hz, so the loop ends after eight rounds with 2048 ms
        // made. That last picture is the only one stamped 2000 or more, so seeing it released
        // means the whole sequence has played.
        while (tone.madeMs() < 2000) {
            for (int i = 0; i < 12; ++i)
                player.Push(tone.next());
            player.Push(picture(tone.madeMs()));
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(released.last() >= 2000, 15000);
    QVERIFY(producer.finished(5000));

    // The loops read the lists directly, so the lock is held across all of them. size() and last()
    // must not be called meanwhile, as they take the same mutex.
    std::unique_lock<std::mutex> lock(released.mutex);
    for (int i = 1; i < released.pts.size(); ++i)
        QVERIFY(released.pts[i] > released.pts[i - 1]);
    // A picture is released only once the sound before it is in the device, whose buffer holds 100 ms:
    // the device's clock, not the producer, sets the pace (bounds are loose on purpose).
    for (int i = 0; i < released.pts.size(); ++i)
        QVERIFY2(released.atMs[i] >= released.pts[i] - 400,
                 qPrintable(QStringLiteral("picture after %1 ms of sound released at %2 ms")
                                .arg(released.pts[i])
                                .arg(released.atMs[i])));
    // The check above only bounds the pictures from being early; this one catches a run that
    // crawls or stalls.
    QVERIFY2(released.atMs.last() < 10000, "2 s of sound took far longer than real time");
    // The lock must go before the halt and the wait: a release on the player's thread needs this
    // mutex, and waiting for that thread while holding it could block both.
    lock.unlock();

    QCOMPARE(errors.count(), 0);
    QVERIFY(!engineStop);
    player.Halt();
    QVERIFY(player.wait(5000));
}

void TestPlayer::queueHoldsThirtyOneFramesAndHaltFreesTheProducer_data()
{
    // The frames pushed, in order: s a sound frame, p a picture; where the producer is held.
    QTest::addColumn<QString>("frames");
    // Two limits apply, 31 frames in all and 6 pictures among them, and whichever is met first
    // holds the producer.
    QTest::addColumn<int>("held");
    QTest::newRow("sound only") << QString(40, 's') << 31;
    QTest::newRow("pictures only: six") << QString(10, 'p') << 6;
    // Twelve frames bring in six pictures. The thirteenth is sound and still fits; the fourteenth
    // would be the seventh picture.
    QTest::newRow("alternating: the seventh picture waits") << QString("sp").repeated(20) << 13;
    QTest::newRow("a few pictures, then sound") << QString(3, 'p') + QString(37, 's') << 31;
    // 28 sound frames leave room for three pictures, so here the total of 31 stops the producer
    // well before the limit of six pictures.
    QTest::newRow("sound, then pictures") << QString(28, 's') + QString(12, 'p') << 31;
}

void TestPlayer::queueHoldsThirtyOneFramesAndHaltFreesTheProducer()
{
    REQUIRE_AUDIO();
    QFETCH(QString, frames);
    QFETCH(int, held);
    Settings settings;
    const Player::Output out = Player::Choose(settings.ForRun());
    std::atomic<bool> engineStop{false};
    Player player(engineStop);
    Released released;
    released.connectTo(player);
    player.Start(out.device, out.format);
    // Paused before the first push, the player takes nothing out, so the queue length equals the
    // number of frames pushed.
    player.SetPlaying(false);

    Tone tone(out);
    // Counted after Push returns, so a frame whose push is still blocked is not included.
    std::atomic<int> pushed{0};
    Producer producer(player, [&] {
        for (int i = 0; i < frames.size(); ++i) {
            player.Push(frames[i] == 'p' ? picture(i) : tone.next());
            ++pushed;
        }
    });
    QTRY_COMPARE(player.QueueLength(), held);
    // Reaching the number is not enough; the pause shows that the producer goes no further.
    QTest::qWait(200);
    QCOMPARE(pushed.load(), held);
    QCOMPARE(player.QueueLength(), held);

    player.Halt();
    QVERIFY(producer.finished(5000));
    // Every push returns after the halt, the blocked one and those that follow, yet the queue
    // stays empty: what arrives then is not queued.
    QCOMPARE(pushed.load(), frames.size());
    QCOMPARE(player.QueueLength(), 0);
    QVERIFY(player.wait(5000));
    QVERIFY(!player.Running());
    QVERIFY2(!engineStop, "a halt is not a failure");

    // After a halt nothing is queued any more.
    player.Push(picture(1));
    QCOMPARE(player.QueueLength(), 0);
}

void TestPlayer::pauseStopsTakingFramesAndLongPauseIsNoError()
{
    REQUIRE_AUDIO();
    Settings settings;
    const Player::Output out = Player::Choose(settings.ForRun());
    std::atomic<bool> engineStop{false};
    Player player(engineStop);
    Released released;
    released.connectTo(player);
    QSignalSpy errors(&player, &Player::Error);

    Tone tone(out);
    released.clock.start();
    player.Start(out.device, out.format);
    Producer producer(player, [&] {
        // The loop has no fixed length, so it ends only when the run does; the halt both frees a
        // blocked push and makes this condition false.
        while (player.Running()) {
            for (int i = 0; i < 4; ++i)
                player.Push(tone.next());
            player.Push(picture(tone.madeMs()));
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(released.size() >= 3, 10000);

    player.SetPlaying(false);
    QVERIFY(!player.Playing());
    // At most the frame in hand is finished; then nothing is taken and the queue stays as it was: the
    // producer refills it in batches of 8 frames, up to 31 frames or 6 pictures.
    QTRY_VERIFY(player.QueueLength() >= 23);
    QTest::qWait(200);
    // Both numbers are taken after the queue has come to rest, as the reference for the long
    // pause.
    const int held = player.QueueLength();
    const int shown = released.size();
    // Well past the device's 100 ms: it runs dry, which is not an error.
    QTest::qWait(1200);
    // One more picture is allowed because the frame in hand at the pause may still be finished.
    QVERIFY(released.size() <= shown + 1);
    QCOMPARE(player.QueueLength(), held);

    player.SetPlaying(true);
    // Four more pictures are more than that one frame in hand could explain, so frames really are
    // being taken again.
    QTRY_VERIFY_WITH_TIMEOUT(released.size() >= shown + 4, 10000);
    player.Halt();
    QVERIFY(producer.finished(5000));
    QVERIFY(player.wait(5000));
    QCOMPARE(errors.count(), 0);
    QVERIFY(!engineStop);
}

void TestPlayer::seekWhilePausedShowsTheNewPictureAndStaysPaused()
{
    REQUIRE_AUDIO();
    Settings settings;
    const Player::Output out = Player::Choose(settings.ForRun());
    std::atomic<bool> engineStop{false};
    Player player(engineStop);
    Released released;
    released.connectTo(player);
    QSignalSpy errors(&player, &Player::Error);

    Tone tone(out);
    player.Start(out.device, out.format);
    player.SetPlaying(false);
    for (int i = 0; i < 20; ++i)
        player.Push(tone.next());
    player.Push(picture(1));
    // 21 frames stay below the limit of 31 and one picture below six, so they can be pushed from
    // the test's own thread without blocking.
    QCOMPARE(player.QueueLength(), 21);
    QTest::qWait(200);
    QCOMPARE(released.size(), 0);

    // The engine's seek: empty the queue, then skip sound until the new position's first picture. Ten
    // seconds of sound lie before it; written to the device they would take ten seconds.
    player.ClearQueue();
    QCOMPARE(player.QueueLength(), 0);
    // The skip is set after the queue is emptied and before new frames arrive. Set later, the
    // first new frames could meet a paused player and simply stay queued.
    player.SetSkip();
    Producer producer(player, [&] {
        // 470 frames are about 10.03 seconds of sound and far more than the queue holds, so
        // picture 2 can arrive only if the paused player keeps taking sound out and discards it.
        for (int i = 0; i < 470; ++i)
            player.Push(tone.next());
        player.Push(picture(2));
        for (int i = 0; i < 20; ++i)
            player.Push(tone.next());
        player.Push(picture(3));
    });
    // The limit of 5 seconds is about half the length of the skipped sound, so playing it instead
    // would fail here.
    QTRY_COMPARE_WITH_TIMEOUT(released.size(), 1, 5000);
    QCOMPARE(released.last(), qint64(2));
    // The first picture ends the skip by itself; no call is needed to switch it off.
    QVERIFY(!player.Skipping());
    QVERIFY(!player.Playing());

    // Still paused: what follows the new picture stays queued.
    QTRY_COMPARE(player.QueueLength(), 21);
    QTest::qWait(200);
    QCOMPARE(released.size(), 1);

    player.SetPlaying(true);
    // About 427 ms of sound lie before picture 3, and this time they are played rather than
    // skipped.
    QTRY_COMPARE(released.size(), 2);
    QCOMPARE(released.last(), qint64(3));
    player.Halt();
    QVERIFY(producer.finished(5000));
    QVERIFY(player.wait(5000));
    QCOMPARE(errors.count(), 0);
}

void TestPlayer::haltReturnsPromptlyWithAStuckDevice()
{
    REQUIRE_AUDIO();
    // Once the sink's pipe is full the device never has room again.
    StuckSink stuck(QStringLiteral("stuck_out"));
    QVERIFY(stuck.loaded());
    const Player::Output out = outputOn(QStringLiteral("stuck_out"));
    // The search for the device may end with another one, and on a working sink the stall this
    // test depends on would never come.
    QCOMPARE(out.device.deviceName(), QStringLiteral("stuck_out"));

    std::atomic<bool> engineStop{false};
    Player player(engineStop);
    Released released;
    released.connectTo(player);
    QSignalSpy errors(&player, &Player::Error);
    Tone tone(out);
    player.Start(out.device, out.format);
    Producer producer(player, [&] {
        while (player.Running()) {
            for (int i = 0; i < 4; ++i)
                player.Push(tone.next());
            player.Push(picture(tone.madeMs()));
        }
    });
    // The sink swallows what fits into the pipe, then stalls: the player waits for room and the queue
    // fills up behind it.
    QTRY_VERIFY_WITH_TIMEOUT(player.QueueLength() >= 23, 20000);
    // The queue can be this full while the sink is still taking sound, so a second is left for the
    // pipe to fill before the reference numbers are read.
    QTest::qWait(1000);
    const int held = player.QueueLength();
    const int shown = released.size();
    QTest::qWait(500);
    QCOMPARE(released.size(), shown);
    QCOMPARE(player.QueueLength(), held);

    player.Halt();
    // The wait has a limit, so a thread stuck in the device fails the test instead of hanging it.
    QVERIFY2(player.wait(3000), "the player thread hangs on a stuck device");
    QVERIFY(producer.finished(3000));
    // A device that takes no more sound counts neither as an error nor as a reason to stop the
    // engine.
    QCOMPARE(errors.count(), 0);
    QVERIFY(!engineStop);

    // The next run starts and ends normally on the same device.
    player.Start(out.device, out.format);
    QVERIFY(player.Running());
    player.Halt();
    QVERIFY(player.wait(3000));
}

void TestPlayer::missingDeviceIsAnAudioError()
{
    std::atomic<bool> engineStop{false};
    Player player(engineStop);
    QSignalSpy errors(&player, &Player::Error);
    Released released;
    released.connectTo(player);

    Player::Output out;
    // An empty format yields the fallback values, so the tone can be made on a machine without any
    // sound device, and this test needs no audio server.
    const Player::Format f = Player::outputFormat(QAudioFormat(), 0, 0, QStringLiteral("Auto"));
    out.format = f.format;
    out.sampleFormat = f.name;
    Tone tone(out);

    player.Start(QAudioDeviceInfo(), out.format);
    // The picture comes before any sound, so it can be released before the device is needed. The
    // sound frame after it is what meets the missing device.
    player.Push(picture(1));
    player.Push(tone.next());
    player.Push(tone.next());
    // No halt is called: the run has to end by itself after the failure.
    QVERIFY(player.wait(5000));
    QCOMPARE(errors.count(), 1);
    // The signal carries the error number 4 for sound, then the QAudio error, then a text, which
    // is empty here.
    QCOMPARE(errors.first().at(0).toInt(), 4);
    QCOMPARE(errors.first().at(1).toInt(), int(QAudio::OpenError));
    QCOMPARE(errors.first().at(2).toString(), QString());
    QVERIFY2(engineStop, "the engine is told to stop");
    QVERIFY(!player.Running());
    QCOMPARE(player.QueueLength(), 0);
    // The picture before the failing sound was still released.
    QCOMPARE(released.size(), 1);
    // Pushing after the failure does not block the engine.
    player.Push(tone.next());
    QCOMPARE(player.QueueLength(), 0);
}

void TestPlayer::deviceLostWhilePlayingIsAnAudioError()
{
    REQUIRE_AUDIO();
    Settings settings;
    const Player::Output out = Player::Choose(settings.ForRun());
    std::atomic<bool> engineStop{false};
    Player player(engineStop);
    Released released;
    released.connectTo(player);
    QSignalSpy errors(&player, &Player::Error);
    Tone tone(out);
    player.Start(out.device, out.format);
    Producer producer(player, [&] {
        while (player.Running()) {
            for (int i = 0; i < 4; ++i)
                player.Push(tone.next());
            player.Push(picture(tone.madeMs()));
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(released.size() >= 3, 10000);

    // The audio server ends our stream, as when a device goes away with nowhere to move the sound.
    const QString stream = ownSinkInput();
    // The stream is listed only while the player has the device open, so the lookup comes after
    // the first pictures are out. An empty index would make the kill command below fail for the
    // wrong reason.
    QVERIFY(!stream.isEmpty());
    QCOMPARE(QProcess::execute(QStringLiteral("pacmd"), {QStringLiteral("kill-sink-input"), stream}), 0);

    QVERIFY(player.wait(5000));
    QVERIFY(producer.finished(3000));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toInt(), 4);
    const int value = errors.first().at(1).toInt();
    // The exact QAudio value is left open. It only must not be the two that do not mean a lost
    // device: no error, and an underrun, which a long pause also brings about.
    QVERIFY2(value != int(QAudio::NoError) && value != int(QAudio::UnderrunError),
             qPrintable(QString::number(value)));
    QVERIFY(engineStop);
    QCOMPARE(player.QueueLength(), 0);
}

void TestPlayer::withoutSoundPicturesFollowTheirTimeStamps_data()
{
    QTest::addColumn<double>("rate");
    // The counts keep each row short: 31 pictures span 30 intervals, 1200 ms at rate 1 and 600 ms
    // at rate 2, while 11 pictures at rate 0.5 span 800 ms.
    QTest::addColumn<int>("pictures");
    QTest::newRow("rate 1") << 1.0 << 31;
    QTest::newRow("rate 2") << 2.0 << 31;
    QTest::newRow("rate 0.5") << 0.5 << 11;
}

void TestPlayer::withoutSoundPicturesFollowTheirTimeStamps()
{
    QFETCH(double, rate);
    QFETCH(int, pictures);
    std::atomic<bool> engineStop{false};
    Player player(engineStop);
    Released released;
    released.connectTo(player);

    // 25 pictures a second in a 90 kHz time base, from an arbitrary first stamp.
    const qint64 first = 123456;
    released.clock.start();
    player.SetRate(rate);
    // This form of Start takes the time base of the pictures in place of a device and runs without
    // sound, so the test needs no audio server.
    player.Start(AVRational{1, 90000});
    Producer producer(player, [&] {
        // 3600 ticks of 1/90000 are 40 ms. The larger tables exceed the limit of six queued
        // pictures, so the pushing must happen on a thread of its own.
        for (int i = 0; i < pictures; ++i)
            player.Push(picture(first + i * 3600));
    });
    QTRY_COMPARE_WITH_TIMEOUT(released.size(), pictures, 10000);

    std::unique_lock<std::mutex> lock(released.mutex);
    const double interval = 40 / rate;
    for (int i = 0; i < pictures; ++i) {
        QCOMPARE(released.pts[i], first + i * 3600);
        // Never ahead of its time stamp (the first picture sets the clock); a busy machine only makes
        // pictures later. Millisecond readings allow one millisecond either way.
        const qint64 after = released.atMs[i] - released.atMs[0];
        // At rate 2 the interval is 20 ms, so picture 10 must not come before 198 ms. There is no
        // upper bound, since lateness says nothing about the rule.
        QVERIFY2(after >= qint64(i * interval) - 2,
                 qPrintable(QStringLiteral("picture %1 after %2 ms").arg(i).arg(after)));
    }
    lock.unlock();
    player.Halt();
    QVERIFY(player.wait(3000));
    QVERIFY(!engineStop);
}

void TestPlayer::withoutSoundPauseHoldsAndSeekShowsAtOnce()
{
    std::atomic<bool> engineStop{false};
    Player player(engineStop);
    Released released;
    released.connectTo(player);
    // With a time base of 1/1000 the stamps below read directly as milliseconds.
    player.Start(AVRational{1, 1000});

    // One picture a second: the second one is held for its time.
    player.Push(picture(0));
    player.Push(picture(1000));
    player.Push(picture(2000));
    // The first picture has nothing to wait for: it sets the clock that the second is measured
    // against.
    QTRY_COMPARE(released.size(), 1);
    player.SetPlaying(false);
    // The second picture would be due within this time, so its absence shows that the pause also
    // holds a picture already waiting for its moment.
    QTest::qWait(1500);
    QCOMPARE(released.size(), 1);

    // A seek while paused: the picture held from before is dropped, the new position's first picture
    // is shown at once although its time stamp is far away, and playback stays paused.
    player.ClearQueue();
    // As with sound, the queue is emptied first and the skip set before the new pictures come, so
    // the first of them is the one that ends the skip.
    player.SetSkip();
    player.Push(picture(60000));
    player.Push(picture(60040));
    QTRY_COMPARE(released.size(), 2);
    QCOMPARE(released.last(), qint64(60000));
    QVERIFY(!player.Playing());
    // The stamps lie only 40 ms apart, so the second new picture would appear within this wait if
    // playback had resumed.
    QTest::qWait(300);
    QCOMPARE(released.size(), 2);

    player.SetPlaying(true);
    QTRY_COMPARE(released.size(), 3);
    QCOMPARE(released.last(), qint64(60040));

    // A halt ends a wait for a far picture at once.
    player.Push(picture(3600000));
    // Gives the player time to take the picture and begin its wait of almost an hour, so the halt
    // meets it in the middle of that wait.
    QTest::qWait(100);
    player.Halt();
    QVERIFY(player.wait(3000));
    // The far picture is discarded by the halt, not released early.
    QCOMPARE(released.size(), 3);
}

void TestPlayer::pauseBeforeTheRunStartsHolds()
{
    std::atomic<bool> engineStop{false};
    Player player(engineStop);
    Released released;
    released.connectTo(player);
    // Paused while the run was still opening: it starts paused instead of playing behind a paused window.
    player.SetPlaying(false);
    player.Start(AVRational{1, 1000});
    QVERIFY(!player.Playing());
    for (qint64 ms : {0, 40, 80})
        player.Push(picture(ms));
    QTest::qWait(500);
    // The first picture may or may not show while paused; the second and third must not, although
    // both would be due within the 500 ms.
    QVERIFY2(released.size() <= 1, qPrintable(QString::number(released.size())));
    player.SetPlaying(true);
    QTRY_COMPARE(released.size(), 3);

    // A halted run leaves the next one playing.
    player.Halt();
    QVERIFY(player.wait(3000));
    player.Start(AVRational{1, 1000});
    // The earlier run was started after a pause, this one after a halt, so only the pause carries
    // over into a new run.
    QVERIFY(player.Playing());
    player.Halt();
    QVERIFY(player.wait(3000));
}

SOUND_TEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"
