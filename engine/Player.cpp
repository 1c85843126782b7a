#include "engine/Player.h"

#include "engine/HandOver.h"
#include "engine/RunSettings.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QSysInfo>

extern "C" {
#include <libavutil/fifo.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The engine may run this many frames ahead of the sound before Push blocks.
constexpr int kQueueLimit = 31;
// Of those, at most this many pictures: a picture at the view's size weighs as much as a hundred sound
// frames, and 31 frames held about a dozen of them (0.4 s ahead of the sound). Six hold 200 ms at 30 pictures
// a second, on top of the device's buffer.
constexpr int kPictureLimit = 6;
// A producer held by a full queue is woken once this many frames are free again, so it decodes in short
// bursts instead of waking for every frame taken; what is left queued still covers about a third of a second.
constexpr int kRefillFrames = 8;
// Device buffer depth; it also bounds how far a picture runs ahead of the audible sound.
constexpr int kDeviceBufferMs = 100;
// Longest sleep while the device has no room for a period, so a halt or a device error is seen soon.
constexpr int kDeviceWaitLimitMs = 20;
// Without sound, a picture this late is shown at once and the pacing restarts from it, rather than
// rushing through the pictures that were due meanwhile (a stall of the decoder or of the machine).
constexpr qint64 kLateLimitUs = 500000;

// A fresh monotonic clock per process is all the pacing needs: only differences are used.
qint64 clockMicroseconds()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed() / 1000;
}

} // namespace

Player::Player(std::atomic<bool>& stop, QObject* parent) : QThread(parent), engineStop(stop)
{
    HandOver::Watch(this);
}

Player::~Player()
{
    Halt();
    HandOver::Wait(this);
}

Player::Output Player::Choose(const RunSettings& settings)
{
    Output out;
    out.device = QAudioDeviceInfo::defaultOutputDevice();
    const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    QStringList realms, names;
    for (const QAudioDeviceInfo& d : devices) {
        realms << d.realm();
        names << d.deviceName();
    }
    const int index = deviceIndex(realms, names, settings.adevice);
    if (index >= 0) out.device = devices.at(index);
    const Format chosen =
        outputFormat(out.device.preferredFormat(), settings.arate, settings.amono, settings.asample);
    out.format = chosen.format;
    out.sampleFormat = chosen.name;
    return out;
}

Player::Format Player::outputFormat(QAudioFormat preferred, int arate, int amono, const QString& asample)
{
    QAudioFormat f = preferred;
    f.setCodec(QStringLiteral("audio/pcm"));
    // The graph converts to whatever we ask for, so samples are packed in this machine's byte order.
    f.setByteOrder(QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QAudioFormat::LittleEndian
                                                                 : QAudioFormat::BigEndian);
    // A missing device has no preferred format; keep the graph buildable so the failure is reported as
    // the device's own when it is opened.
    if (f.sampleRate() <= 0) f.setSampleRate(48000);
    if (f.channelCount() <= 0) f.setChannelCount(2);
    if (amono != 0) f.setChannelCount(1);
    if (arate > 0) f.setSampleRate(arate);

    if (asample == QLatin1String("Int16")) {
        f.setSampleType(QAudioFormat::SignedInt);
        f.setSampleSize(16);
    } else if (asample == QLatin1String("Int32")) {
        f.setSampleType(QAudioFormat::SignedInt);
        f.setSampleSize(32);
    } else if (asample == QLatin1String("Float")) {
        f.setSampleType(QAudioFormat::Float);
    } else if (asample == QLatin1String("UInt8")) {
        f.setSampleType(QAudioFormat::UnSignedInt);
    }

    Format out;
    switch (f.sampleType()) {
    case QAudioFormat::SignedInt:
        if (f.sampleSize() != 16 && f.sampleSize() != 32) f.setSampleSize(16);
        out.name = f.sampleSize() == 32 ? "s32" : "s16";
        break;
    case QAudioFormat::UnSignedInt:
        f.setSampleSize(8);
        out.name = "u8";
        break;
    case QAudioFormat::Float:
        f.setSampleSize(32);
        out.name = "flt";
        break;
    case QAudioFormat::Unknown:
        f.setSampleType(QAudioFormat::SignedInt);
        f.setSampleSize(16);
        out.name = "s16";
        break;
    }
    out.format = f;
    return out;
}

int Player::deviceIndex(const QStringList& realms, const QStringList& names, const QString& adevice)
{
    int index = -1;
    for (int i = 0; i < names.size() && i < realms.size(); ++i) {
        if (realms.at(i) == QLatin1String("default") && names.at(i) == adevice) index = i;
    }
    return index;
}

QStringList Player::OutputDeviceNames()
{
    QStringList names;
    for (const QAudioDeviceInfo& d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput)) {
        if (d.realm() == QLatin1String("default") && !names.contains(d.deviceName())) names << d.deviceName();
    }
    return names;
}

int Player::periodsToWrite(qint64 fifoBytes, qint64 freeBytes, int periodBytes)
{
    if (periodBytes <= 0 || fifoBytes <= 0 || freeBytes <= 0) return 0;
    return int(std::min(fifoBytes / periodBytes, freeBytes / periodBytes));
}

int Player::roomWaitMs(qint64 freeBytes, int periodBytes, qint64 bytesPerSecond)
{
    if (bytesPerSecond <= 0) return 1;
    const qint64 missing = std::max<qint64>(0, periodBytes - std::max<qint64>(0, freeBytes));
    const qint64 ms = (missing * 1000 + bytesPerSecond - 1) / bytesPerSecond;
    return int(std::clamp<qint64>(ms, 1, kDeviceWaitLimitMs));
}

qint64 Player::pictureDelay(qint64 anchorClock, qint64 anchorPts, qint64 pts, AVRational timeBase,
                            double rate, qint64 now)
{
    const qint64 media = av_rescale_q(pts - anchorPts, timeBase, AVRational{1, 1000000});
    const double scaled = rate > 0 ? double(media) / rate : double(media);
    return anchorClock + qint64(std::llround(scaled)) - now;
}

void Player::Start(const QAudioDeviceInfo& outputDevice, const QAudioFormat& outputFormat, const RunId& run)
{
    finishPreviousRun();
    forRun = run;
    device = outputDevice;
    format = outputFormat;
    withSound = true;
    begin();
}

void Player::Start(AVRational pictureTimeBase, const RunId& run)
{
    finishPreviousRun();
    forRun = run;
    timeBase = pictureTimeBase.num > 0 && pictureTimeBase.den > 0 ? pictureTimeBase : AVRational{1, 1000000};
    withSound = false;
    begin();
}

void Player::finishPreviousRun()
{
    // A run that was never halted would keep the thread alive for ever; ending it here costs nothing,
    // since nothing can be queued before the new run starts.
    if (running) Halt();
    HandOver::Wait(this);
}

void Player::begin()
{
    // Cleared here rather than on the new thread, so a seek the engine makes right after starting counts.
    skip = false;
    running = true;
    // The playing flag is left as the window set it: a pause made while the run was still opening holds.
    start(QThread::TimeCriticalPriority);
}

void Player::Push(AVFrame* frame)
{
    if (!running) {
        freeFrame(frame);
        return;
    }
    const bool picture = frame->width != 0;
    std::unique_lock<std::mutex> lock(mutex);
    waitingPicture = picture;
    notFull.wait(lock,
                 [&] { return (count < kQueueLimit && (!picture || pictures < kPictureLimit)) || !running; });
    if (!running) {
        freeFrame(frame);
    } else {
        queue.push_back(frame);
        ++count;
        pictures += picture;
    }
    notEmpty.notify_one();
}

void Player::ClearQueue()
{
    std::lock_guard<std::mutex> lock(mutex);
    for (AVFrame* frame : queue)
        freeFrame(frame);
    queue.clear();
    count = 0;
    pictures = 0;
    notFull.notify_one();
}

int Player::QueueLength()
{
    std::lock_guard<std::mutex> lock(mutex);
    return count;
}

void Player::Halt()
{
    {
        // Under the mutex, so a waiter that has just seen running set cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
        playing = true;
        notFull.notify_one();
        resume.notify_one();
        notEmpty.notify_one();
    }
    ClearQueue();
}

void Player::SetPlaying(bool on)
{
    std::lock_guard<std::mutex> lock(mutex);
    playing = on;
    if (on) resume.notify_one();
}

void Player::SetSkip()
{
    std::lock_guard<std::mutex> lock(mutex);
    skip = true;
    resume.notify_one();
}

void Player::SetRate(double factor)
{
    rate = factor;
}

void Player::freeFrame(AVFrame* frame)
{
    av_frame_free(&frame);
}

AVFrame* Player::take(bool* paused)
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (!running) return nullptr;
        if (!playing && !skip) {
            if (paused) *paused = true;
            resume.wait(lock);
            continue;
        }
        if (count == 0) {
            notEmpty.wait(lock);
            continue;
        }
        break;
    }
    AVFrame* frame = queue.front();
    queue.pop_front();
    --count;
    pictures -= frame->width != 0;
    // A producer held for a picture needs only that picture's room; one held by a full queue waits for a
    // batch.
    if (waitingPicture ? pictures < kPictureLimit : count <= kQueueLimit - kRefillFrames)
        notFull.notify_one();
    return frame;
}

void Player::run()
{
    if (withSound)
        playSound();
    else
        pacePictures();
}

void Player::playSound()
{
    const int bytesPerFrame = format.bytesPerFrame();
    QAudioOutput output(device, format);
    output.setBufferSize(format.sampleRate() * bytesPerFrame * kDeviceBufferMs / 1000);
    QIODevice* sink = output.start();
    const int period = output.periodSize();

    using FifoPtr = std::unique_ptr<AVFifo, void (*)(AVFifo*)>;
    // Decoded frames come in any sample count; the FIFO turns them into whole periods. It starts at
    // two device buffers and grows for codecs whose frames are larger than that.
    FifoPtr fifo(
        av_fifo_alloc2(std::max({2 * output.bufferSize(), 2 * period, 1}), 1, AV_FIFO_FLAG_AUTO_GROW),
        [](AVFifo* f) { av_fifo_freep2(&f); });
    QByteArray transfer;

    // The device's own error, or an open error when it gave us nothing to write to.
    auto deviceError = [&]() -> int {
        const QAudio::Error e = output.error();
        if (e != QAudio::NoError && e != QAudio::UnderrunError) return int(e);
        if (!sink || period <= 0 || !fifo) return int(QAudio::OpenError);
        return 0;
    };
    auto fail = [&](int code) {
        engineStop = true;
        Halt();
        HandOver::Emit(this, &Player::Error, 4, code, QString());
    };

    while (running) {
        AVFrame* frame = take();
        if (!frame) continue;
        if (frame->width != 0) {
            skip = false;
            HandOver::Emit(this, &Player::Paint, frame);
            continue;
        }
        if (skip) {
            freeFrame(frame);
            continue;
        }
        if (const int error = deviceError()) {
            freeFrame(frame);
            fail(error);
            break;
        }
        // Packed samples: all of them are in the first plane.
        const int bytes = std::min(bytesPerFrame * frame->nb_samples, frame->linesize[0]);
        const int written = av_fifo_write(fifo.get(), frame->data[0], bytes);
        freeFrame(frame);
        if (written < 0) {
            fail(int(QAudio::FatalError));
            break;
        }

        // Write whole periods as the device makes room. The wait also ends when we are halted or the
        // device fails, so a stuck device never holds up a stop.
        int error = 0;
        while (running && av_fifo_can_read(fifo.get()) >= size_t(period)) {
            const int free = output.bytesFree();
            if (free < 0) {
                error = int(QAudio::IOError);
                break;
            }
            const int periods = periodsToWrite(qint64(av_fifo_can_read(fifo.get())), free, period);
            if (periods == 0) {
                // Deliver the audio backend's queued notices (such as a lost server) to the output.
                QCoreApplication::processEvents();
                if ((error = deviceError())) break;
                // The device plays at its own rate: sleep until it has drained room for a period.
                QThread::msleep(roomWaitMs(free, period, qint64(format.sampleRate()) * bytesPerFrame));
                continue;
            }
            transfer.resize(periods * period);
            av_fifo_read(fifo.get(), transfer.data(), size_t(transfer.size()));
            sink->write(transfer.constData(), transfer.size());
        }
        if (error) {
            fail(error);
            break;
        }
    }
    output.stop();
}

void Player::pacePictures()
{
    // The pacing is anchored at one picture: its clock reading and time stamp. A new anchor is taken
    // after a seek, a pause, a late picture or a rate change.
    bool anchored = false;
    qint64 anchorClock = 0, anchorPts = 0;
    double anchorRate = 1.0;
    qint64 lastDue = 0, lastPts = 0;

    while (running) {
        bool paused = false;
        AVFrame* frame = take(&paused);
        if (!frame) continue;
        if (frame->width == 0) {
            freeFrame(frame);
            continue;
        }
        qint64 pts = frame->pts;
        if (pts == AV_NOPTS_VALUE) pts = lastPts + std::max<int64_t>(frame->pkt_duration, 0);

        const double currentRate = rate.load();
        // The first picture after a start, a seek or a pause is shown at once and sets the clock.
        bool release = skip || !anchored || paused;
        if (!release && currentRate != anchorRate) {
            // Keep the pictures already shown where they were; only the remaining ones speed up or slow down.
            anchorClock = lastDue;
            anchorPts = lastPts;
            anchorRate = currentRate;
        }
        bool dropped = false;
        if (!release) {
            std::unique_lock<std::mutex> lock(mutex);
            for (;;) {
                if (!running || skip) {
                    // Halted, or a seek made this picture stale.
                    dropped = true;
                    break;
                }
                const qint64 delay =
                    pictureDelay(anchorClock, anchorPts, pts, timeBase, anchorRate, clockMicroseconds());
                if (!playing) {
                    // Held through the pause; the pacing restarts from it when playback resumes.
                    resume.wait(lock);
                    release = true;
                    continue;
                }
                if (release || delay < -kLateLimitUs) {
                    release = true;
                    break;
                }
                if (delay <= 0) break;
                resume.wait_for(lock, std::chrono::microseconds(delay));
            }
        }
        if (dropped) {
            freeFrame(frame);
            continue;
        }
        const qint64 now = clockMicroseconds();
        if (release) {
            anchored = true;
            anchorClock = now;
            anchorPts = pts;
            anchorRate = currentRate;
            lastDue = now;
        } else {
            lastDue =
                anchorClock + pictureDelay(anchorClock, anchorPts, pts, timeBase, anchorRate, anchorClock);
        }
        lastPts = pts;
        skip = false;
        HandOver::Emit(this, &Player::Paint, frame);
    }
}
