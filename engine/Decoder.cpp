#include "engine/Decoder.h"

#include "engine/Downloader.h"
#include "engine/HandOver.h"
#include "engine/MediaFile.h"
#include "engine/Player.h"

#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace {

// The demuxer's read block; the reader's wait rule counts in the same unit.
constexpr int inputBufferSize = PlaybackRules::readBlock;
// Coarse polls: waiting for data or for the player costs no CPU.
constexpr int pollMs = 50;
// The Downloader ends a request within one retry step once told to stop.
constexpr int downloaderPollMs = 100;
constexpr int pushFlags = AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_PUSH;

} // namespace

Decoder::Decoder()
{
    qRegisterMetaType<RunId>("RunId");
    player = new Player(stop);
    // Direct: the engine's thread is busy inside a run and could not pass queued signals on. The time stamp
    // is taken first, while the frame surely lives: the receiver of Paint frees it.
    connect(
        player, &Player::Paint, this,
        [this](AVFrame* frame) {
            releasedPicture = frame->pts;
            HandOver::Emit(this, &Decoder::Paint, player->Run(), frame);
        },
        Qt::DirectConnection);
    connect(
        player, &Player::Error, this,
        [this](int code, int value, const QString& text) {
            HandOver::Emit(this, &Decoder::Error, player->Run(), code, value, text);
        },
        Qt::DirectConnection);
    downloader = new Downloader;
    downloader->file = &file;
    downloader->extentUpdate = [this] { PlayableExtent(); };
    HandOver::Watch(this);
    moveToThread(this);
    start(QThread::TimeCriticalPriority);
}

Decoder::~Decoder()
{
    if (isRunning()) Stop(true);
    delete downloader;
    player->Halt();
    HandOver::Wait(player);
    delete player;
}

int Decoder::Open(const RunJob& work)
{
    ++pendingOpens;
    const int number = ++newestRun;
    const Job job{{work.entry, number}, work};
    HandOver::Queue(this, [this, job] {
        Run(job);
        --pendingOpens;
    });
    return number;
}

void Decoder::Stop(bool closing)
{
    // The mark comes first: a run that clears stop afterwards still sees it.
    stoppedRuns = newestRun.load();
    stop = true;
    player->Halt();
    if (closing) {
        quit();
        HandOver::Wait(this);
    }
}

bool Decoder::Seek(int seconds, int flags)
{
    // A refused request writes nothing, so a rewind claimed meanwhile cannot pick up its target.
    if (!opened || seconds > playable || !RequestSeek(seconds, flags)) return false;
    player->ClearQueue();
    return true;
}

bool Decoder::RequestSeek(int target, int flags)
{
    int idle = noSeek;
    if (!seekState.compare_exchange_strong(idle, seekClaimed)) return false;
    seekTarget = target;
    seekFlags = flags;
    seekState = seekPending;
    return true;
}

bool Decoder::SetPlaying(int mode)
{
    if (stop) return false;
    if (mode == 0 && !player->Running()) {
        // Nothing plays yet; the run about to start must still begin paused, as the window shows it.
        player->SetPlaying(false);
        return false;
    }
    const bool on = mode < 0 ? !player->Playing() : mode != 0;
    player->SetPlaying(on);
    return on;
}

void Decoder::SetRate(double factor)
{
    rate = factor;
    rateChanged = true;
}

void Decoder::SetGain(double factor)
{
    gain = factor;
    gainChanged = true;
}

void Decoder::SetAmplify(int aamp)
{
    amplify = aamp;
}

void Decoder::SetCache(int pcache)
{
    cache = pcache;
}

void Decoder::SetViewSize(int width, int height)
{
    viewWidth = width;
    viewHeight = height;
    sizeChanged = true;
}

int Decoder::PlayableExtent()
{
    std::lock_guard<std::mutex> lock(extentMutex);
    if (!opened) return -1;
    const PlaybackRules::Extent extent =
        PlaybackRules::playableExtent(audioIndex, indexCursor, downloader->bytes, totalLength, headerLength,
                                      audioBaseNum, audioBaseDen, duration);
    indexCursor = extent.cursor;
    if (extent.seconds > playable) {
        playable = extent.seconds;
        HandOver::Emit(this, &Decoder::Downloading, current, extent.seconds);
    }
    return playable;
}

void Decoder::Run(const Job& job)
{
    seekState = noSeek;
    seeked = false;
    stop = false;
    if (job.id.number <= stoppedRuns) {
        // Stopped while it waited in the queue: it never starts, and never held its file.
        stop = true;
        HandOver::Emit(this, &Decoder::Closed, job.id);
        return;
    }
    // The index cursor was reset under its lock by the previous clean-up.
    readPosition = 0;
    videoFrames = 0;
    playable = -1;
    position = -1;
    duration = -1;
    kept.reset();
    current = job.id;
    settings = job.work.settings;
    HandOver::Emit(this, &Decoder::Playing, current, -1, false);

    std::optional<EX> failure;
    try {
        OpenFile(job);
        if (stop) throw EX(0);
        OpenStreams();
        if (stop) throw EX(0);
        opened = true;
        // The resume seek is set before the window hears of the run, and only when no seek of the window
        // was taken meanwhile: the later request wins.
        const int start = PlaybackRules::resumeStart(job.work.resume, PlayableExtent(), duration);
        if (start != 0) RequestSeek(start, 0);
        HandOver::Emit(this, &Decoder::Started, current, videoCodec ? videoCodec->width : 0,
                       videoCodec ? videoCodec->height : 0);
        DecodingLoop();
    } catch (const EX& error) {
        if (!stop) failure = error;
    }
    CleanUp();
    stop = true;
    // After the clean-up, so a Retry from the window finds the file closed.
    if (failure) HandOver::Emit(this, &Decoder::Error, current, failure->code, failure->value, failure->text);
    HandOver::Emit(this, &Decoder::Closed, current);
}

void Decoder::OpenFile(const Job& job)
{
    mediaSize = job.work.mediaSize;
    const QString& name = job.work.fileName;

    file.setFileName(QDir(job.work.folder).filePath(name));
    // Unbuffered: the Downloader appends through the same object, and a read-ahead buffer would hide it.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        const int refused = int(file.error());
        // A course on read-only media (a disc, a write-protected stick) still plays what it holds whole;
        // the Downloader refuses to fetch into a file it cannot write.
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw EX(11, refused);
    }

    // The Downloader is idle between runs: the previous run waited for it.
    downloader->SetPrefix(job.work.prefix);
    if (!downloader->Prepare(name, mediaSize, job.work.mask)) {
        while (!downloader->ready) {
            if (stop || downloader->error != 0) throw EX(downloader->error, FileError());
            HandOver::Emit(this, &Decoder::Loading, current, 0, downloader->Message());
            SleepMs(pollMs);
        }
    }

    QByteArray header;
    {
        std::lock_guard<std::mutex> lock(downloader->fileMutex);
        if (!file.seek(0)) throw EX(12, int(file.error()));
        header = file.read(MediaFile::longestHeader);
    }
    const MediaFile::Header read = MediaFile::readHeader(header, job.work.lid, job.id.entry);
    if (read.error != 0) throw EX(read.error, read.detail);
    headerKind = read.kind;
    headerLength = read.length;
    totalLength = mediaSize + headerLength;
}

void Decoder::OpenStreams()
{
    format = avformat_alloc_context();
    if (!format) throw EX(600, 0);
    auto* buffer = static_cast<unsigned char*>(av_malloc(inputBufferSize));
    input = buffer ? avio_alloc_context(buffer, inputBufferSize, 0, this, &Decoder::ReadPacket, nullptr,
                                        &Decoder::SeekStream)
                   : nullptr;
    if (!input) {
        av_free(buffer);
        throw EX(601, 0);
    }
    format->pb = input;

    int result = avformat_open_input(&format, nullptr, nullptr, nullptr);
    RaiseKept();
    if (result < 0) throw EX(602, result);
    result = avformat_find_stream_info(format, nullptr);
    RaiseKept();
    if (result < 0) throw EX(603, result);
    duration = format->duration == AV_NOPTS_VALUE ? 0 : int(format->duration / 1000000);

    // One stream of each kind plays; the others are not even demuxed.
    const int bestVideo = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int bestAudio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (stop) throw EX(0);
        AVStream* stream = format->streams[i];
        // A cover picture in an audio file is no video.
        const bool cover = stream->disposition & AV_DISPOSITION_ATTACHED_PIC;
        if (int(i) == bestVideo && !cover)
            OpenVideo(stream);
        else if (int(i) == bestAudio)
            OpenAudio(stream);
        else
            stream->discard = AVDISCARD_ALL;
    }
    if (!audioStream && videoStream) player->Start(videoStream->time_base, current);

    packet = av_packet_alloc();
    audioFrame = av_frame_alloc();
    videoFrame = av_frame_alloc();
    // 600 stands for the format context alone; these take the next free code of the opening.
    if (!packet || !audioFrame || !videoFrame) throw EX(604, 0);
}

// Finds, configures and opens the stream's decoder; the four steps fail with firstCode to firstCode + 3.
// The context is stored before anything can fail, so the run's clean-up frees it.
void Decoder::OpenCodec(AVStream* stream, AVCodecContext*& context, int firstCode, int threadType)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) throw EX(firstCode, 0);
    context = avcodec_alloc_context3(codec);
    if (!context) throw EX(firstCode + 1, 0);
    int result = avcodec_parameters_to_context(context, stream->codecpar);
    if (result < 0) throw EX(firstCode + 2, result);
    context->pkt_timebase = stream->time_base;
    if (threadType) context->thread_type = threadType;
    context->thread_count = 1;
    result = avcodec_open2(context, codec, nullptr);
    if (result < 0) throw EX(firstCode + 3, result);
}

void Decoder::OpenVideo(AVStream* stream)
{
    OpenCodec(stream, videoCodec, 610, FF_THREAD_FRAME);

    // The flag is taken before the size is read, so a resize made meanwhile stays for the decoding loop.
    sizeChanged = false;
    videoGraph = Graphs::Video(videoCodec, stream->time_base.num, stream->time_base.den, settings.vgpu,
                               viewWidth, viewHeight, settings.vquality);
    videoStream = stream;
}

void Decoder::OpenAudio(AVStream* stream)
{
    OpenCodec(stream, audioCodec, 640, 0);

    const Player::Output output = Player::Choose(settings);
    Graphs::Output graphOutput;
    graphOutput.sampleRate = output.format.sampleRate();
    graphOutput.sampleFormat = output.sampleFormat;
    graphOutput.channels = output.format.channelCount();
    // As for the view size: a change made while the graph is built stays for the decoding loop. The player
    // takes the rate the graph is built with, which may have changed while no run was there to pass it on.
    rateChanged = false;
    gainChanged = false;
    // An amplification chosen since this run's settings were copied is the newer choice.
    if (const int chosen = amplify.exchange(-1); chosen >= 0) settings.aamp = chosen;
    player->SetRate(rate);
    audioGraph = Graphs::Audio(audioCodec, stream->time_base.num, stream->time_base.den, rate,
                               Graphs::VolumeFactor(settings.aamp, gain), graphOutput);
    audioStream = stream;

    {
        std::lock_guard<std::mutex> lock(extentMutex);
        const int count = avformat_index_get_entries_count(stream);
        audioIndex.clear();
        audioIndex.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
            audioIndex.push_back({entry->pos, entry->timestamp});
        }
        audioBaseNum = stream->time_base.num;
        audioBaseDen = stream->time_base.den;
    }
    player->Start(output.device, output.format, current);
}

void Decoder::DecodingLoop()
{
    while (!stop) {
        if (seekState == seekPending) PerformSeek();
        ApplyCommands();

        av_packet_unref(packet);
        const int result = av_read_frame(format, packet);
        RaiseKept();
        if (result == AVERROR(EAGAIN)) continue;
        if (result == AVERROR_EOF) {
            // The decoders hold back the last pictures (reordering) until told the stream ended.
            if (videoCodec) VideoPacket(nullptr);
            if (audioCodec) AudioPacket(nullptr);
            EndOfStream();
            continue;
        }
        if (result < 0) throw EX(706, result);
        if (audioStream && packet->stream_index == audioStream->index)
            AudioPacket(packet);
        else if (videoStream && packet->stream_index == videoStream->index)
            VideoPacket(packet);
    }
}

void Decoder::PerformSeek()
{
    const int target = seekTarget;
    if (!videoCodec) {
        if (audioStream) {
            const AVRational base = audioStream->time_base;
            const qint64 ts =
                PlaybackRules::streamTimestamp(target, base.num, base.den, audioStream->duration);
            av_seek_frame(format, audioStream->index, ts, AVSEEK_FLAG_ANY);
        }
    } else {
        const AVRational base = videoStream->time_base;
        const qint64 ts = PlaybackRules::streamTimestamp(target, base.num, base.den, videoStream->duration);
        const int flags = seekFlags == 1 ? AVSEEK_FLAG_BACKWARD : 0;
        // Past the last key frame there is none "at or after": take the one before instead.
        if (av_seek_frame(format, videoStream->index, ts, flags) < 0 && flags == 0)
            av_seek_frame(format, videoStream->index, ts, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(videoCodec);
        player->ClearQueue();
        // A seek shows its first picture at once, even paused; the rewind at the end leaves the last one up.
        if (seekFlags != rewindFlags) player->SetSkip();
    }
    RaiseKept();
    if (audioCodec) avcodec_flush_buffers(audioCodec);
    avformat_flush(format);
    avio_flush(input);
    // A read answered "try again" leaves its mark on the input; it would otherwise be reported again
    // at the end of the stream instead of the end.
    input->error = 0;
    input->eof_reached = 0;
    videoFrames = 0;
    seekState = noSeek;
    seeked = true;
}

void Decoder::ApplyCommands()
{
    // Taking each flag before reading its value keeps a change made meanwhile for the next pass.
    if (videoCodec && !settings.vgpu && sizeChanged.exchange(false)) {
        int result = avfilter_graph_send_command(
            videoGraph.graph, "vscale", "w", QByteArray::number(viewWidth.load()).constData(), nullptr, 0, 0);
        if (result < 0) throw EX(702, result);
        result =
            avfilter_graph_send_command(videoGraph.graph, "vscale", "h",
                                        QByteArray::number(viewHeight.load()).constData(), nullptr, 0, 0);
        if (result < 0) throw EX(703, result);
    }
    if (rateChanged.exchange(false)) {
        player->SetRate(rate);
        if (audioGraph.graph) {
            const int result = avfilter_graph_send_command(audioGraph.graph, "atempo", "tempo",
                                                           Graphs::Number(rate).constData(), nullptr, 0, 0);
            if (result < 0) throw EX(704, result);
        }
    }
    if (gainChanged.exchange(false) && audioGraph.graph) {
        const int chosen = amplify.exchange(-1);
        if (chosen >= 0) settings.aamp = chosen;
        const double factor = Graphs::VolumeFactor(settings.aamp, gain);
        const int result = avfilter_graph_send_command(audioGraph.graph, "avolume", "volume",
                                                       Graphs::Number(factor).constData(), nullptr, 0, 0);
        if (result < 0) throw EX(705, result);
    }
}

void Decoder::EndOfStream()
{
    while (player->QueueLength() > 0 && player->Running() && !stop)
        SleepMs(pollMs);
    // Without sound the player holds the last picture until it is due; the end comes after it.
    if (!audioStream)
        while (releasedPicture != lastQueuedPicture && player->Running() && !stop && !SeekRequested())
            SleepMs(pollMs);
    // A seek made while the last frames played out means the end was never reached.
    if (SeekRequested() || stop) return;
    HandOver::Emit(this, &Decoder::Playing, current, -2, false);
    if (!stop && player->Running()) player->SetPlaying(false);
    // Wound back to the start, paused: decoding refills the queue for the next play. A seek of the window
    // claimed first wins, and the rewind gives way.
    if (opened && playable >= 0 && RequestSeek(0, rewindFlags)) player->ClearQueue();
}

void Decoder::AudioPacket(const AVPacket* sent)
{
    if (avcodec_send_packet(audioCodec, sent) < 0) return;
    bool reported = false;
    while (avcodec_receive_frame(audioCodec, audioFrame) >= 0) {
        if (!reported && sent && sent->pts != AV_NOPTS_VALUE) {
            reported = true;
            const int s = PlaybackRules::wholeSeconds(sent->pts, audioStream->time_base.num,
                                                      audioStream->time_base.den);
            if (s != position) {
                position = s;
                HandOver::Emit(this, &Decoder::Playing, current, s, seeked.exchange(false));
            }
        }
        // "abuffer" refuses frames whose layout differs from the one it was built with.
        if (audioFrame->ch_layout.order != AV_CHANNEL_ORDER_NATIVE) {
            const int channels = audioFrame->ch_layout.nb_channels;
            av_channel_layout_uninit(&audioFrame->ch_layout);
            av_channel_layout_default(&audioFrame->ch_layout, channels);
        }
        const int pushed = av_buffersrc_add_frame_flags(audioGraph.source, audioFrame, pushFlags);
        av_frame_unref(audioFrame);
        if (pushed < 0) continue;
        for (;;) {
            AVFrame* out = av_frame_alloc();
            if (!out || av_buffersink_get_frame(audioGraph.sink, out) < 0) {
                av_frame_free(&out);
                break;
            }
            player->Push(out);
        }
    }
}

void Decoder::VideoPacket(const AVPacket* sent)
{
    if (avcodec_send_packet(videoCodec, sent) < 0) return;
    while (avcodec_receive_frame(videoCodec, videoFrame) >= 0) {
        const qint64 pts = videoFrame->best_effort_timestamp;
        if (!audioStream && pts != AV_NOPTS_VALUE) {
            // Without sound the pictures carry the position.
            const int s =
                PlaybackRules::wholeSeconds(pts, videoStream->time_base.num, videoStream->time_base.den);
            if (s != position) {
                position = s;
                HandOver::Emit(this, &Decoder::Playing, current, s, seeked.exchange(false));
            }
        }
        const double n = videoFrames;
        videoFrames = n + 1;
        if (PlaybackRules::dropsPicture(n, rate, player->Skipping(), player->QueueLength(), audioStream)) {
            av_frame_unref(videoFrame);
            continue;
        }
        videoFrame->pts = pts;
        const int pushed = av_buffersrc_add_frame_flags(videoGraph.source, videoFrame, pushFlags);
        av_frame_unref(videoFrame);
        if (pushed < 0) throw EX(713, pushed);
        AVFrame* out = av_frame_alloc();
        if (out && av_buffersink_get_frame(videoGraph.sink, out) >= 0) {
            out->time_base = videoStream->time_base;
            lastQueuedPicture = out->pts;
            player->Push(out);
        } else {
            av_frame_free(&out);
        }
    }
}

void Decoder::CleanUp()
{
    player->Halt();
    downloader->stop = true;
    HandOver::Queue(downloader, &Downloader::Abort);
    while (downloader->busy)
        SleepMs(downloaderPollMs);
    {
        std::lock_guard<std::mutex> lock(extentMutex);
        opened = false;
        audioIndex.clear();
        indexCursor = 0;
    }
    file.close();
    audioStream = nullptr;
    videoStream = nullptr;
    avcodec_free_context(&audioCodec);
    avcodec_free_context(&videoCodec);
    avfilter_graph_free(&audioGraph.graph);
    avfilter_graph_free(&videoGraph.graph);
    audioGraph = {};
    videoGraph = {};
    avformat_close_input(&format);
    if (input) av_freep(&input->buffer);
    avio_context_free(&input);
    av_packet_free(&packet);
    av_frame_free(&audioFrame);
    av_frame_free(&videoFrame);
}

int Decoder::ReadPacket(void* opaque, uint8_t* buffer, int size)
{
    return static_cast<Decoder*>(opaque)->Read(buffer, size);
}

int64_t Decoder::SeekStream(void* opaque, int64_t offset, int whence)
{
    return static_cast<Decoder*>(opaque)->SeekTo(offset, whence);
}

int Decoder::FileError()
{
    std::lock_guard<std::mutex> lock(downloader->fileMutex);
    return int(file.error());
}

void Decoder::Keep(const EX& error)
{
    if (!kept) kept = error;
}

void Decoder::RaiseKept()
{
    if (!kept) return;
    const EX error = *kept;
    kept.reset();
    throw error;
}

int Decoder::Read(uint8_t* buffer, int size)
{
    if (stop) {
        Keep(EX(0));
        return AVERROR_EXIT;
    }
    const qint64 filePos = headerLength + readPosition;
    if (PlaybackRules::readMustWait(downloader->bytes, filePos, totalLength)) {
        // Let the sound already decoded play out first, so the wait shows where the sound stops.
        while (player->QueueLength() > 0 && player->Running())
            SleepMs(pollMs);
        const qint64 start = downloader->bytes;
        if (const int chosen = cache.exchange(0); chosen > 0) settings.pcache = chosen;
        const qint64 target = PlaybackRules::cushionTarget(start, filePos, totalLength, settings.pcache);
        for (;;) {
            if (stop) {
                Keep(EX(0));
                return AVERROR_EXIT;
            }
            if (SeekRequested()) break;
            const qint64 got = downloader->bytes - start;
            if (got >= target) break;
            if (const int error = downloader->error) {
                Keep(EX(error, FileError()));
                return AVERROR_EXIT;
            }
            HandOver::Emit(this, &Decoder::Loading, current, double(got) / double(target),
                           downloader->Message());
            SleepMs(pollMs);
        }
        HandOver::Emit(this, &Decoder::Loading, current, 1, QString());
        if (SeekRequested()) return AVERROR(EAGAIN);
    }

    std::unique_lock<std::mutex> lock(downloader->fileMutex);
    if (!file.seek(filePos)) {
        Keep(EX(12, int(file.error())));
        return AVERROR(EIO);
    }
    const qint64 count = file.read(reinterpret_cast<char*>(buffer), size);
    if (count < 0) {
        Keep(EX(12, int(file.error())));
        return AVERROR(EIO);
    }
    lock.unlock();
    if (count == 0) return AVERROR_EOF;
    readPosition += count;
    return int(count);
}

int64_t Decoder::SeekTo(int64_t offset, int whence)
{
    if (stop) {
        Keep(EX(0));
        return AVERROR_EXIT;
    }
    if (whence & AVSEEK_SIZE) return mediaSize;
    // The demuxer's I/O layer only asks for absolute offsets.
    readPosition = offset;
    return 0;
}
