#pragma once

#include "engine/RunId.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QByteArray>
#include <QString>
#include <QThread>

extern "C" {
#include <libavutil/rational.h>
}

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

struct AVFrame;
struct RunSettings;

// Plays the sound of a playback run and releases its pictures. The engine queues filtered frames in
// decoding order; sound goes to the audio device and a picture is released (`Paint`) once all sound
// queued before it has been written, so the device is the only clock.
//
// A run without an audio stream starts the player with the video stream's time base instead: pictures
// are then released by their time stamps (frame->pts, which the engine sets from the decoder's best-effort
// time stamp) against a monotonic clock, scaled by the playback rate (SetRate).
//
// The engine re-emits `Paint` and `Error` as its own signals (direct signal-to-signal connections), so
// both are emitted on the player thread and reach the window queued.
class Player : public QThread
{
    Q_OBJECT
public:
    // What the audio graph converts to and the device is opened with.
    struct Output
    {
        QAudioDeviceInfo device;
        QAudioFormat format;
        QByteArray sampleFormat; // FFmpeg's name for "aformat": "s16", "s32", "u8" or "flt"
    };

    // engineStop is the engine's stop flag, set when the audio device fails.
    explicit Player(std::atomic<bool>& engineStop, QObject* parent = nullptr);
    ~Player() override;

    // Audio opening, engine thread: the device named by `adevice` (else the system default) and the
    // format derived from its preferred one by `amono`, `arate` and `asample`.
    static Output Choose(const RunSettings& settings);

    // Waits for the previous run of the thread, then plays sound on device in format. run names the engine's
    // run this one plays for (see Run).
    void Start(const QAudioDeviceInfo& device, const QAudioFormat& format, const RunId& run = {});
    // A run without sound: pictures are paced by time stamps in timeBase units.
    void Start(AVRational timeBase, const RunId& run = {});
    // The engine's run the thread plays for, set before it starts and kept until the next Start has waited
    // for it: what the thread emits belongs to this run, though the engine may have moved on to the next.
    const RunId& Run() const { return forRun; }

    // Engine thread: queues a frame (a picture when its width is non-zero), blocking while 31 frames, or for
    // a picture 6 pictures, are queued. The queue owns the frame; when the player is not running it is freed
    // at once.
    void Push(AVFrame* frame);
    void ClearQueue();
    int QueueLength();
    // Ends the run: nothing more is taken or queued, every wait ends, the queue is emptied.
    void Halt();

    bool Running() const { return running.load(); }
    bool Playing() const { return playing.load(); }
    // Pausing only stops taking frames; the device plays out what it holds and underruns.
    void SetPlaying(bool on);
    // After a seek (the engine empties the queue first): drop sound until the next picture, which is
    // released even while paused.
    void SetSkip();
    bool Skipping() const { return skip.load(); }
    // Playback rate; only the pacing of a run without sound uses it (with sound, "atempo" sets the pace).
    void SetRate(double factor);

    // --- Rules, free of devices and threads ---

    struct Format
    {
        QAudioFormat format;
        QByteArray name; // FFmpeg sample-format name
    };
    // The output format from the device's preferred one and the settings.
    static Format outputFormat(QAudioFormat preferred, int arate, int amono, const QString& asample);
    // Index of the device to use among the available ones: the one in realm "default" named `adevice`
    // (the last such), else -1 for the system default.
    static int deviceIndex(const QStringList& realms, const QStringList& names, const QString& adevice);
    // The output devices the user can choose by name: those of realm "default", each name once.
    static QStringList OutputDeviceNames();
    // How many whole periods may be written now: limited by what the FIFO holds and the device takes.
    static int periodsToWrite(qint64 fifoBytes, qint64 freeBytes, int periodBytes);
    // Milliseconds until a device playing bytesPerSecond has room for a period, from 1 up to a limit that
    // keeps a halt or a device error from waiting long.
    static int roomWaitMs(qint64 freeBytes, int periodBytes, qint64 bytesPerSecond);
    // Microseconds until a picture with time stamp pts is due, given the clock reading (µs) and time
    // stamp at which the pacing was anchored; negative when it is late.
    static qint64 pictureDelay(qint64 anchorClock, qint64 anchorPts, qint64 pts, AVRational timeBase,
                               double rate, qint64 now);

signals:
    // A released picture; the receiver owns and frees it.
    void Paint(AVFrame* frame);
    // The audio device failed: code 4, value = the device's error number (1 open, 2 I/O, 4 fatal).
    void Error(int code, int value, const QString& text);

protected:
    void run() override;

private:
    void finishPreviousRun();
    RunId forRun;
    void begin();
    // The next frame, or null when halted; paused tells whether it waited for a pause to end.
    AVFrame* take(bool* paused = nullptr);
    void playSound();
    void pacePictures();
    void freeFrame(AVFrame* frame);

    std::atomic<bool>& engineStop;
    std::atomic<bool> running{false};
    std::atomic<bool> playing{true};
    std::atomic<bool> skip{false};
    std::atomic<double> rate{1.0};

    QAudioDeviceInfo device;
    QAudioFormat format;
    bool withSound = true;
    AVRational timeBase{1, 1};

    // Standard primitives rather than Qt's: the thread checker sees their hand-overs, and the frames
    // crossing this queue are the engine's busiest shared data.
    std::mutex mutex;
    std::condition_variable notEmpty;
    std::condition_variable notFull;
    std::condition_variable resume;
    std::deque<AVFrame*> queue;
    int count = 0;
    int pictures = 0;
    bool waitingPicture = false; // what the producer's last Push holds, read by the player when it takes
};
