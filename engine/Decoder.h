#pragma once

#include "engine/EX.h"
#include "engine/Graphs.h"
#include "engine/PlaybackRules.h"
#include "engine/RunId.h"
#include "engine/RunJob.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;
class Downloader;
class Player;
// Pictures travel through queued signals as pointers; the engine owns them until the receiver frees them.
Q_DECLARE_OPAQUE_POINTER(AVFrame*)

// The playback engine: demuxes, decodes and filters one media entry at a time on its own thread, with
// an event loop that runs one playback run per queued Open. The Player plays what it queues; the
// Downloader appends the missing part of the file that it reads meanwhile.
class Decoder : public QThread
{
    Q_OBJECT
public:
    Decoder();
    ~Decoder() override;

    // The operations are called from the user-interface thread.
    // Queues a playback run of the job and returns the run's number; every signal of the run carries it with
    // the entry's identifier.
    int Open(const RunJob& job);
    void Stop(bool quit);
    // False when the request was not taken (a seek pending, no open streams, or past the playable extent).
    bool Seek(int seconds, int flags);
    bool SetPlaying(int mode);
    void SetRate(double factor);
    void SetGain(double factor);
    // The amplification chosen while a run plays; it joins the volume at the next volume change.
    void SetAmplify(int aamp);
    // The read-ahead chosen while a run plays, in mebibytes; the fetch's next wait uses it.
    void SetCache(int pcache);
    void SetViewSize(int width, int height);

    int PendingOpens() const { return pendingOpens.load(); }
    double Rate() const { return rate.load(); }
    double Gain() const { return gain.load(); }
    int ViewWidth() const { return viewWidth.load(); }
    int ViewHeight() const { return viewHeight.load(); }
    int Duration() const { return duration.load(); }
    int Playable() const { return playable.load(); }

    // Seconds from the start that are fetched, or -1 before the streams are open; emits Downloading when
    // it grew. Called after each write by the Downloader's thread and once by the run.
    int PlayableExtent();

signals:
    void Started(const RunId& run, int width, int height);
    void Downloading(const RunId& run, int seconds);
    void Loading(const RunId& run, double progress, const QString& text = QString());
    void Playing(const RunId& run, int seconds, bool seeked = false);
    void Paint(const RunId& run, AVFrame* frame);
    void Error(const RunId& run, int code, int value = 0, const QString& text = QString());
    // The run has ended and closed its media file: the file may be deleted or replaced now.
    void Closed(const RunId& run);

private:
    // A queued run: the caller's job with its number.
    struct Job
    {
        RunId id;
        RunJob work;
    };
    void Run(const Job& job);
    void OpenFile(const Job& job);
    void OpenStreams();
    static void OpenCodec(AVStream* stream, AVCodecContext*& context, int firstCode, int threadType);
    void OpenVideo(AVStream* stream);
    void OpenAudio(AVStream* stream);
    void DecodingLoop();
    // Any thread: claims the one seek request with a single compare-exchange, then writes it. False when a
    // request is already claimed: the first one stays and is performed once.
    bool RequestSeek(int target, int flags);
    bool SeekRequested() const { return seekState != noSeek; }
    void PerformSeek();
    void ApplyCommands();
    void EndOfStream();
    // A null packet drains the decoder at the end of the stream.
    void AudioPacket(const AVPacket* sent);
    void VideoPacket(const AVPacket* sent);
    void CleanUp();

    // Custom input of the demuxer over the growing media file. Errors cannot travel through the C
    // library as exceptions: they are kept here, the call fails, and the caller raises them.
    static int ReadPacket(void* opaque, uint8_t* buffer, int size);
    static int64_t SeekStream(void* opaque, int64_t offset, int whence);
    int Read(uint8_t* buffer, int size);
    int64_t SeekTo(int64_t offset, int whence);
    // Raises the error a callback kept, if any.
    void RaiseKept();
    void Keep(const EX& error);
    // The media file's error state, which the Downloader's thread sets while it writes or truncates.
    int FileError();
    void SleepMs(int ms) { msleep(ulong(ms)); }

    Player* player = nullptr;
    Downloader* downloader = nullptr;

    std::atomic<double> rate{1.0};
    std::atomic<double> gain{1.0};
    std::atomic<bool> stop{true};
    std::atomic<bool> sizeChanged{false};
    std::atomic<bool> rateChanged{false};
    std::atomic<bool> gainChanged{false};
    std::atomic<int> amplify{-1}; // -1: none chosen during this run
    std::atomic<int> cache{0};    // 0: none chosen during this run
    // noSeek, then seekClaimed while the claimer writes target and flags, then seekPending until performed:
    // no other thread writes them meanwhile, and the engine reads them only once they are complete.
    enum SeekState
    {
        noSeek,
        seekClaimed,
        seekPending
    };
    std::atomic<int> seekState{noSeek};
    std::atomic<bool> seeked{false};
    std::atomic<bool> opened{false};
    std::atomic<int> duration{-1};
    std::atomic<int> playable{-1};
    std::atomic<int> seekTarget{0};
    std::atomic<int> seekFlags{0};
    // The seek flag of the rewind at the end: the picture shown stays until playback resumes.
    static constexpr int rewindFlags = 2;
    std::atomic<int> viewWidth{0};
    std::atomic<int> viewHeight{0};
    std::atomic<int> pendingOpens{0};
    // Quick successive opens: each Open gets a number, Stop marks all numbers so far as stopped, and a run
    // whose number is marked never starts, so a stopped run cannot play under the next entry's name.
    std::atomic<int> newestRun{0};
    std::atomic<int> stoppedRuns{0};
    // Time stamps of the last picture queued and the last one the player released.
    std::atomic<qint64> lastQueuedPicture{0};
    std::atomic<qint64> releasedPicture{0};

    // Engine thread only.
    double videoFrames = 0; // decoded pictures since the last start or seek
    int position = -1;
    int headerKind = 0;
    int headerLength = 0;
    qint64 mediaSize = 0;
    qint64 totalLength = 0;
    qint64 readPosition = 0;
    std::optional<EX> kept; // raised by a callback, waiting for the library call to return
    // The run going on: written by this thread only while the Downloader is idle, read by it (its signals
    // carry it) while it plays. The Player keeps its own copy (Player::Run), since its thread may still be
    // ending the previous run when the next one begins here.
    RunId current;
    RunSettings settings;

    // The audio stream's seek index, copied at opening so the Downloader's thread can search it while
    // the demuxer runs; guarded with the cursor and playable by extentMutex.
    std::mutex extentMutex;
    std::vector<PlaybackRules::IndexPoint> audioIndex;
    int indexCursor = 0;
    int audioBaseNum = 0;
    int audioBaseDen = 1;

    QFile file;

    AVFormatContext* format = nullptr;
    AVIOContext* input = nullptr;
    AVCodecContext* audioCodec = nullptr;
    AVCodecContext* videoCodec = nullptr;
    AVStream* audioStream = nullptr;
    AVStream* videoStream = nullptr;
    Graphs::Built audioGraph;
    Graphs::Built videoGraph;
    AVPacket* packet = nullptr;
    AVFrame* audioFrame = nullptr;
    AVFrame* videoFrame = nullptr;
};
