/*
 * Checks the FFmpeg filter graphs that Graphs builds for pictures and sound, from the option text
 * given to single filters up to frames that have passed through a whole graph. Clips are generated
 * into a temporary directory, Decoded opens them and hands out frames, and a graph built from the
 * same decoder context takes those frames at its source and yields converted ones at its sink. The
 * remaining tests provoke failures, by bad parameters or by a lowered allocation limit, and
 * compare the code and value carried by the thrown EX. The clip made in initTestCase is shared by
 * several tests, so it has to exist before they run.
 */
#include "engine/EX.h"
#include "engine/Graphs.h"
#include "support/TestMedia.h"

#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <climits>
#include <clocale>
#include <cstdio>
#include <optional>

namespace {

// A real media file opened with a decoder for one of its streams, handing out decoded frames.
class Decoded
{
public:
    // Each failing step leaves codec_ null, which is what isValid() reports, so a caller has to
    // ask it before using codec(), timeBase() or next().
    Decoded(const QString& path, AVMediaType type)
    {
        if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0) return;
        // Reads ahead in the file to fill in stream parameters that the header may lack; the
        // packets read here are kept and still come out of av_read_frame later.
        avformat_find_stream_info(format, nullptr);
        index = av_find_best_stream(format, type, -1, -1, nullptr, 0);
        if (index < 0) return;
        // Borrowed from format and gone once format is closed, so it needs no release of its own.
        stream = format->streams[index];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        codec_ = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(codec_, stream->codecpar);
        // avcodec_free_context also nulls the pointer, which turns a decoder that did not open
        // into an invalid object.
        if (avcodec_open2(codec_, codec, nullptr) < 0) avcodec_free_context(&codec_);
    }
    ~Decoded()
    {
        // Both calls accept a pointer that is still null, so an object whose constructor returned
        // early is destroyed the same way as a complete one.
        avcodec_free_context(&codec_);
        avformat_close_input(&format);
    }
    bool isValid() const { return codec_ != nullptr; }
    // The context stays owned by this object. Tests build graphs from it, and one test changes its
    // fields first to provoke a failure.
    AVCodecContext* codec() const { return codec_; }
    AVRational timeBase() const { return stream->time_base; }

    // The next decoded frame (owned by the caller), or null at the end.
    AVFrame* next()
    {
        // One frame and one packet serve the whole search. The packet is freed on both ways out of
        // the loop, while the frame goes to the caller.
        AVFrame* frame = av_frame_alloc();
        AVPacket* packet = av_packet_alloc();
        for (;;) {
            // The decoder is asked before it is fed, because one packet may yield several frames
            // and those still waiting must come out first. A negative answer leads to reading
            // another packet.
            if (avcodec_receive_frame(codec_, frame) >= 0) break;
            // av_read_frame overwrites the packet without releasing it, so the data of the
            // previous round is dropped first.
            av_packet_unref(packet);
            if (av_read_frame(format, packet) < 0) {
                // Freeing also sets frame to null, and that null is what the return below hands
                // out when the file has no more packets.
                av_frame_free(&frame);
                break;
            }
            // Packets of other streams, such as sound while pictures are wanted, are skipped and
            // released in the next round.
            if (packet->stream_index == index) avcodec_send_packet(codec_, packet);
        }
        av_packet_free(&packet);
        return frame;
    }

private:
    AVFormatContext* format = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream = nullptr;
    int index = -1;
};

// Owns a built graph for the length of a scope. QVERIFY and QCOMPARE return from the test on
// failure, so a release written at the end of the function would be missed. Freeing the graph
// frees its filters too, which leaves built.source and built.sink dangling from then on.
struct GraphHolder
{
    Graphs::Built built;
    ~GraphHolder() { avfilter_graph_free(&built.graph); }
};

// Pushes a frame and takes what the sink gives; the caller frees the result.
AVFrame* pass(const Graphs::Built& graph, AVFrame* frame)
{
    // KEEP_REF makes the source take its own reference, so the caller can still read the frame
    // afterwards, for instance to compare pts, and must still free it. PUSH runs the frame through
    // the graph at once.
    if (av_buffersrc_add_frame_flags(graph.source, frame,
                                     AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_PUSH) < 0)
        return nullptr;
    AVFrame* out = av_frame_alloc();
    // With no output ready the result is negative; av_frame_free then nulls out, so the caller
    // gets null instead of an empty frame.
    if (av_buffersink_get_frame(graph.sink, out) < 0) av_frame_free(&out);
    return out;
}

// Reads an option back from the filter's private context, which shows what the filter holds rather
// than what was requested. An option that cannot be read gives an empty array, which fails the
// comparisons made by the callers.
QByteArray option(AVFilterContext* filter, const char* name)
{
    uint8_t* value = nullptr;
    if (av_opt_get(filter->priv, name, 0, &value) < 0) return {};
    QByteArray text(reinterpret_cast<const char*>(value));
    // av_opt_get allocated the string and the QByteArray has its own copy, so the original is
    // released with FFmpeg's own function.
    av_free(value);
    return text;
}

} // namespace

// Qt Test runs the private slots in order of declaration, with initTestCase first. A slot ending
// in _data fills a table, and the slot of the same name without the ending then runs once per row,
// fetching values by column name.
class TestGraphs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void numbersFollowPrintfG_data();
    void numbersFollowPrintfG();
    void numbersIgnoreTheUserLocale();
    void scalerFollowsQuality_data();
    void scalerFollowsQuality();
    void argumentStrings_data();
    void argumentStrings();
    void cpuPathScalesIntoTheViewAsRgb32();
    void gpuPathHandsOverDecoderPictures();
    void soundArrivesInTheDeviceFormat_data();
    void soundArrivesInTheDeviceFormat();
    void tempoAcceptsTheEndsOfTheRateControl_data();
    void tempoAcceptsTheEndsOfTheRateControl();
    void buildFailuresRaiseTheirCodes_data();
    void buildFailuresRaiseTheirCodes();
    void allocationFailuresRaiseTheCodeOfTheirStep_data();
    void allocationFailuresRaiseTheCodeOfTheirStep();

private:
    // Removes the directory and the clips in it on destruction; the sound and tempo tests write
    // their own files here as well.
    QTemporaryDir dir;
    QString video; // 320x240, stereo 48 kHz
};

void TestGraphs::initTestCase()
{
    // A failure in this slot makes Qt Test skip the test functions, so they can rely on the
    // directory and the clip.
    QVERIFY(dir.isValid());
    video = dir.filePath(QStringLiteral("clip.mp4"));
    TestMedia::Clip clip;
    clip.seconds = 1;
    QVERIFY(TestMedia::Make(video, clip));
}

void TestGraphs::numbersFollowPrintfG_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("whole") << 1.0 << QByteArray("1");
    QTest::newRow("half") << 0.5 << QByteArray("0.5");
    QTest::newRow("rate 1.5") << 1.5 << QByteArray("1.5");
    QTest::newRow("rate 4") << 4.0 << QByteArray("4");
    // Six significant digits are kept, not six decimals: 0.6666... becomes 0.666667, while
    // 1.2345678 in the next row becomes 1.23457.
    QTest::newRow("six digits") << 2.0 / 3.0 << QByteArray("0.666667");
    QTest::newRow("rounded up") << 1.2345678 << QByteArray("1.23457");
    QTest::newRow("large whole") << 123456.0 << QByteArray("123456");
    // %g turns to an exponent when the decimal exponent reaches the precision of 6: 123456 has
    // exponent 5 and stays plain, 1234567 has exponent 6 and does not.
    QTest::newRow("exponent up") << 1234567.0 << QByteArray("1.23457e+06");
    QTest::newRow("small fixed") << 0.0001 << QByteArray("0.0001");
    // At the small end the switch comes below exponent -4, so 0.0001 is written out and 0.00001
    // becomes 1e-05.
    QTest::newRow("exponent down") << 0.00001 << QByteArray("1e-05");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    // The product need not be exactly 1.11 in binary; rounding to six digits hides the difference.
    QTest::newRow("amplified volume") << 3 * 0.37 << QByteArray("1.11");
}

void TestGraphs::numbersFollowPrintfG()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QCOMPARE(Graphs::Number(value), text);
    // The longest results, such as -1.23457e-308, take 13 characters and a terminator, so 32 bytes
    // hold any double.
    char reference[32];
    std::snprintf(reference, sizeof reference, "%g", value);
    QCOMPARE(Graphs::Number(value), QByteArray(reference));
}

void TestGraphs::numbersIgnoreTheUserLocale()
{
    // A decimal comma would make "tempo=1,5" an invalid option string.
    const QByteArray before = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale returns null and changes nothing, so French is tried when German is not
    // installed. The former name was copied into a QByteArray because a later setlocale call may
    // overwrite the string it returned.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    QCOMPARE(Graphs::Number(1.5), QByteArray("1.5"));
    // The locale belongs to the whole process, so it is put back before QSKIP can leave the
    // function; later tests format numbers too.
    std::setlocale(LC_NUMERIC, before.constData());
    if (!comma) QSKIP("no locale with a decimal comma is installed; the dot was checked in the C locale");
}

void TestGraphs::scalerFollowsQuality_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("3") << 3 << QByteArray("neighbor");
    QTest::newRow("2") << 2 << QByteArray("bilinear");
    QTest::newRow("1") << 1 << QByteArray("bicubic");
    // A value outside 1 to 3 falls back to bicubic, the same scaler as quality 1.
    QTest::newRow("out of range") << 7 << QByteArray("bicubic");
}

void TestGraphs::scalerFollowsQuality()
{
    QFETCH(int, quality);
    QFETCH(QByteArray, name);
    QCOMPARE(Graphs::ScalerName(quality), name);
}

void TestGraphs::argumentStrings_data()
{
    // The strings are already built while the table is filled, so the test function has just one
    // comparison to make for all the builders.
    QTest::addColumn<QByteArray>("actual");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("vin") << Graphs::VideoSourceArgs(1280, 720, 0, 1, 1, 1, 15360)
                         << QByteArray("width=1280:height=720:pix_fmt=0:sar=1/1:time_base=1/15360");
    // An aspect of 0/1, FFmpeg's way of saying unknown, is passed on as it is and not replaced by
    // 1/1. The last two arguments are the numerator and denominator of the time base, here
    // 1001/30000.
    QTest::newRow("vin unknown aspect")
        << Graphs::VideoSourceArgs(854, 480, 23, 0, 1, 1001, 30000)
        << QByteArray("width=854:height=480:pix_fmt=23:sar=0/1:time_base=1001/30000");
    // The third argument is the quality: 1 gives bicubic here and 3 gives neighbor in the next
    // row, matching the scaler table above.
    QTest::newRow("vscale bicubic") << Graphs::ScaleArgs(1280, 720, 1)
                                    << QByteArray(
                                           "w=1280:h=720:force_original_aspect_ratio=decrease:flags=bicubic");
    QTest::newRow("vscale neighbor")
        << Graphs::ScaleArgs(640, 360, 3)
        << QByteArray("w=640:h=360:force_original_aspect_ratio=decrease:flags=neighbor");
    QTest::newRow("ain stereo")
        << Graphs::AudioSourceArgs(48000, "fltp", 0x3, 1, 48000)
        << QByteArray("sample_rate=48000:sample_fmt=fltp:channel_layout=0x3:time_base=1/48000");
    // The layout is a bit mask written in hexadecimal, one bit per channel: 0x60f has six bits
    // set, 0x3 in the stereo row has two.
    QTest::newRow("ain 5.1")
        << Graphs::AudioSourceArgs(22050, "s16", 0x60f, 1, 22050)
        << QByteArray("sample_rate=22050:sample_fmt=s16:channel_layout=0x60f:time_base=1/22050");
    QTest::newRow("atempo") << Graphs::TempoArgs(0.5) << QByteArray("tempo=0.5");
    // VolumeFactor(1, 0.5) comes out as 1, while in the next row a first argument of 0 lets the
    // second through, so 1/3 is written as 0.333333.
    QTest::newRow("avolume") << Graphs::VolumeArgs(Graphs::VolumeFactor(1, 0.5)) << QByteArray("volume=1");
    QTest::newRow("avolume thirds") << Graphs::VolumeArgs(Graphs::VolumeFactor(0, 1.0 / 3))
                                    << QByteArray("volume=0.333333");
    Graphs::Output output;
    output.sampleRate = 44100;
    output.sampleFormat = "flt";
    // The count becomes "1c", FFmpeg's notation for the default layout with that many channels.
    output.channels = 1;
    QTest::newRow("aformat") << Graphs::FormatArgs(output)
                             << QByteArray("sample_rates=44100:sample_fmts=flt:channel_layouts=1c");
}

void TestGraphs::argumentStrings()
{
    QFETCH(QByteArray, actual);
    QFETCH(QByteArray, expected);
    QCOMPARE(actual, expected);
}

void TestGraphs::cpuPathScalesIntoTheViewAsRgb32()
{
    Decoded clip(video, AVMEDIA_TYPE_VIDEO);
    QVERIFY(clip.isValid());
    GraphHolder graph;
    // false selects the path with scaling, 200 by 200 is the box to fit into, and quality 2 should
    // reach the scaler as bilinear, which is checked below.
    graph.built = Graphs::Video(clip.codec(), clip.timeBase().num, clip.timeBase().den, false, 200, 200, 2);
    QCOMPARE(graph.built.graph->nb_threads, Graphs::cpuThreads);
    AVFilterContext* scale = avfilter_graph_get_filter(graph.built.graph, "vscale");
    QVERIFY(scale);
    QVERIFY(avfilter_graph_get_filter(graph.built.graph, "vformat"));
    // Built must point at the very filters named vin and vout, since frames enter and leave
    // through these two pointers.
    QCOMPARE(graph.built.source, avfilter_graph_get_filter(graph.built.graph, "vin"));
    QCOMPARE(graph.built.sink, avfilter_graph_get_filter(graph.built.graph, "vout"));
    QCOMPARE(option(scale, "flags"), QByteArray("bilinear"));

    AVFrame* frame = clip.next();
    QVERIFY(frame);
    AVFrame* out = pass(graph.built, frame);
    QVERIFY(out);
    // 320x240 into 200x200 keeps 4:3.
    QCOMPARE(out->width, 200);
    // The width is the tighter limit: 200 / 320 = 0.625, and 240 * 0.625 = 150.
    QCOMPARE(out->height, 150);
    // RGB32 is an alias for a byte order that depends on the machine, so the comparison uses the
    // alias and not a fixed layout.
    QCOMPARE(out->format, int(AV_PIX_FMT_RGB32));
    // The timestamp must come through unchanged, and reading it here is why the input frame is
    // freed later than the output.
    QCOMPARE(out->pts, frame->pts);
    av_frame_free(&out);

    // A resize while playing re-scales the next pictures.
    QVERIFY(avfilter_graph_send_command(graph.built.graph, "vscale", "w", "100", nullptr, 0, 0) >= 0);
    // Width and height travel as two commands with no frame pushed in between, so no picture is
    // made with just one of them changed.
    QVERIFY(avfilter_graph_send_command(graph.built.graph, "vscale", "h", "100", nullptr, 0, 0) >= 0);
    av_frame_free(&frame);
    frame = clip.next();
    out = pass(graph.built, frame);
    QVERIFY(out);
    QCOMPARE(out->width, 100);
    // The aspect rule still holds after the commands: 100 / 320 = 0.3125, and 240 * 0.3125 = 75.
    QCOMPARE(out->height, 75);
    av_frame_free(&out);
    av_frame_free(&frame);
}

void TestGraphs::gpuPathHandsOverDecoderPictures()
{
    Decoded clip(video, AVMEDIA_TYPE_VIDEO);
    QVERIFY(clip.isValid());
    GraphHolder graph;
    // With true, the 200 by 200 box and the quality have no effect on the picture: no scale or
    // format filter exists, and the frame leaves as 320x240 in the decoder's own YUV420P.
    graph.built = Graphs::Video(clip.codec(), clip.timeBase().num, clip.timeBase().den, true, 200, 200, 1);
    QCOMPARE(graph.built.graph->nb_threads, Graphs::gpuThreads);
    QVERIFY(!avfilter_graph_get_filter(graph.built.graph, "vscale"));
    QVERIFY(!avfilter_graph_get_filter(graph.built.graph, "vformat"));
    AVFrame* frame = clip.next();
    AVFrame* out = pass(graph.built, frame);
    QVERIFY(out);
    QCOMPARE(out->width, 320);
    QCOMPARE(out->height, 240);
    QCOMPARE(out->format, int(AV_PIX_FMT_YUV420P));
    av_frame_free(&out);
    av_frame_free(&frame);
}

void TestGraphs::soundArrivesInTheDeviceFormat_data()
{
    QTest::addColumn<int>("sourceRate");
    QTest::addColumn<int>("sourceChannels");
    QTest::addColumn<int>("deviceRate");
    QTest::addColumn<QByteArray>("deviceFormat");
    QTest::addColumn<int>("deviceChannels");
    // The rows cover fewer channels, a higher rate, a lower rate together with mono float, and two
    // further sample formats, the last of them also going from one channel to two.
    QTest::newRow("5.1 on stereo") << 48000 << 6 << 48000 << QByteArray("s16") << 2;
    QTest::newRow("22050 Hz on 48000 Hz") << 22050 << 2 << 48000 << QByteArray("s16") << 2;
    QTest::newRow("stereo to mono float") << 48000 << 2 << 44100 << QByteArray("flt") << 1;
    QTest::newRow("unsigned 8 bit") << 48000 << 2 << 48000 << QByteArray("u8") << 2;
    QTest::newRow("signed 32 bit") << 48000 << 1 << 48000 << QByteArray("s32") << 2;
}

void TestGraphs::soundArrivesInTheDeviceFormat()
{
    QFETCH(int, sourceRate);
    QFETCH(int, sourceChannels);
    QFETCH(int, deviceRate);
    QFETCH(QByteArray, deviceFormat);
    QFETCH(int, deviceChannels);

    // The name carries rate and channel count, so different sources get different files; the two
    // rows with 48000 Hz stereo share a name and make the clip again.
    const QString path = dir.filePath(QStringLiteral("sound-%1-%2.mp4").arg(sourceRate).arg(sourceChannels));
    TestMedia::Clip source;
    source.seconds = 1;
    source.videoSize.clear();
    source.sampleRate = sourceRate;
    source.channels = sourceChannels;
    QVERIFY(TestMedia::Make(path, source));
    Decoded clip(path, AVMEDIA_TYPE_AUDIO);
    QVERIFY(clip.isValid());
    // Confirms the starting point. If the clip had come out in another format, the checks on the
    // output could pass without the intended conversion having taken place.
    QCOMPARE(clip.codec()->ch_layout.nb_channels, sourceChannels);
    QCOMPARE(clip.codec()->sample_rate, sourceRate);

    Graphs::Output output;
    output.sampleRate = deviceRate;
    output.sampleFormat = deviceFormat;
    output.channels = deviceChannels;
    GraphHolder graph;
    graph.built = Graphs::Audio(clip.codec(), clip.timeBase().num, clip.timeBase().den, 1.0, 1.0, output);
    QCOMPARE(graph.built.graph->nb_threads, 1);
    for (const char* name : {"ain", "atempo", "avolume", "aformat", "aout"})
        QVERIFY2(avfilter_graph_get_filter(graph.built.graph, name), name);

    qint64 samples = 0;
    int frames = 0;
    while (AVFrame* frame = clip.next()) {
        // The result is stored so that the frame can be freed before QVERIFY, which may return
        // from the function.
        const int pushed = av_buffersrc_add_frame_flags(graph.built.source, frame,
                                                        AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_PUSH);
        av_frame_free(&frame);
        QVERIFY(pushed >= 0);
        AVFrame* out = av_frame_alloc();
        // One input frame may give no output, one frame or several, so the sink is drained until
        // it reports an error. The same frame is reused and therefore unreferenced after each
        // round.
        while (av_buffersink_get_frame(graph.built.sink, out) >= 0) {
            QCOMPARE(out->sample_rate, deviceRate);
            QCOMPARE(out->ch_layout.nb_channels, deviceChannels);
            QCOMPARE(QByteArray(av_get_sample_fmt_name(AVSampleFormat(out->format))), deviceFormat);
            samples += out->nb_samples;
            ++frames;
            av_frame_unref(out);
        }
        av_frame_free(&out);
    }
    // An empty sink would skip every format check in the loop, so at least one frame is required.
    // The window below allows ten percent each way: at 44100 Hz, more than 39690 and at most 48510
    // samples.
    QVERIFY(frames > 0);
    // One second of sound, whatever the conversion (the resampler holds back a few samples).
    QVERIFY2(samples > deviceRate * 9 / 10 && samples <= deviceRate * 11 / 10,
             qPrintable(QString::number(samples)));
}

void TestGraphs::tempoAcceptsTheEndsOfTheRateControl_data()
{
    QTest::addColumn<double>("rate");
    QTest::newRow("0.5") << 0.5;
    QTest::newRow("4.0") << 4.0;
}

void TestGraphs::tempoAcceptsTheEndsOfTheRateControl()
{
    QFETCH(double, rate);
    const QString path = dir.filePath(QStringLiteral("tempo.mp4"));
    // Both rows use the same source, so the first one makes the file and the second finds it.
    if (!QFile::exists(path)) {
        TestMedia::Clip source;
        source.seconds = 2;
        source.videoSize.clear();
        QVERIFY(TestMedia::Make(path, source));
    }
    Graphs::Output output;
    // Built at the rate itself...
    {
        Decoded clip(path, AVMEDIA_TYPE_AUDIO);
        QVERIFY(clip.isValid());
        GraphHolder graph;
        graph.built =
            Graphs::Audio(clip.codec(), clip.timeBase().num, clip.timeBase().den, rate, 1.0, output);
        qint64 in = 0, out = 0;
        while (AVFrame* frame = clip.next()) {
            in += frame->nb_samples;
            // There is no PUSH flag here; av_buffersink_get_frame runs the graph itself when it is
            // asked for output.
            QVERIFY(av_buffersrc_add_frame_flags(graph.built.source, frame, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0);
            av_frame_free(&frame);
            AVFrame* got = av_frame_alloc();
            while (av_buffersink_get_frame(graph.built.sink, got) >= 0) {
                out += got->nb_samples;
                av_frame_unref(got);
            }
            av_frame_free(&got);
        }
        // The played length is the source's divided by the rate (atempo holds back up to one window).
        const double expected = double(in) / rate;
        // The allowance is 15 percent plus a fixed 4096 samples, the fixed part covering what
        // atempo still holds. With 96000 samples in at rate 4, 24000 are expected and the
        // difference must stay below 7696. Input and output counts can be compared this way
        // because source and device rates are expected to be equal.
        QVERIFY2(std::abs(double(out) - expected) < 0.15 * expected + 4096,
                 qPrintable(QStringLiteral("%1 of %2").arg(out).arg(expected)));
    }
    // ...and reached by the running command from the normal rate.
    {
        // A fresh decoder and graph, so nothing of the graph built at the target rate carries
        // over.
        Decoded clip(path, AVMEDIA_TYPE_AUDIO);
        GraphHolder graph;
        graph.built = Graphs::Audio(clip.codec(), clip.timeBase().num, clip.timeBase().den, 1.0, 1.0, output);
        QVERIFY(avfilter_graph_send_command(graph.built.graph, "atempo", "tempo",
                                            Graphs::Number(rate).constData(), nullptr, 0, 0) >= 0);
        // Reading the option back shows that the filter took the value over. Both 0.5 and 4 are
        // exact in binary and in short decimal text, so nothing is lost on the way.
        QCOMPARE(option(avfilter_graph_get_filter(graph.built.graph, "atempo"), "tempo").toDouble(), rate);
    }
}

void TestGraphs::buildFailuresRaiseTheirCodes_data()
{
    // The text selects both the stream, by its first word, and the one input that is spoiled; the
    // code is the step expected to report it.
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("code");
    QTest::newRow("picture format unknown") << "video pix_fmt" << 616;
    QTest::newRow("sample format unknown") << "audio sample_fmt" << 646;
    QTest::newRow("rate outside atempo's range") << "audio rate" << 648;
    QTest::newRow("device format unknown") << "audio output" << 652;
}

void TestGraphs::buildFailuresRaiseTheirCodes()
{
    QFETCH(QString, what);
    QFETCH(int, code);
    const bool isVideo = what.startsWith(QLatin1String("video"));
    Decoded clip(video, isVideo ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO);
    QVERIFY(clip.isValid());
    double rate = 1.0;
    Graphs::Output output;
    // The field is changed after the decoder was opened, so opening succeeds and the failure
    // arises in the graph building, which works from this context.
    if (what == QLatin1String("video pix_fmt")) clip.codec()->pix_fmt = AV_PIX_FMT_NONE;
    if (what == QLatin1String("audio sample_fmt")) clip.codec()->sample_fmt = AV_SAMPLE_FMT_NONE;
    // atempo accepts no tempo below 0.5, so 0.1 is refused by the filter.
    if (what == QLatin1String("audio rate")) rate = 0.1;
    if (what == QLatin1String("audio output")) output.sampleFormat = "no such format";
    try {
        if (isVideo)
            Graphs::Video(clip.codec(), clip.timeBase().num, clip.timeBase().den, false, 100, 100, 1);
        else
            Graphs::Audio(clip.codec(), clip.timeBase().num, clip.timeBase().den, rate, 1.0, output);
        QFAIL("the graph was built");
    } catch (const EX& error) {
        QCOMPARE(error.code, code);
        // These failures come from a library call, whose errors are negative; a failed creation
        // carries 0 instead, as the allocation test checks.
        QVERIFY(error.value < 0);
    }
}

void TestGraphs::allocationFailuresRaiseTheCodeOfTheirStep_data()
{
    QTest::addColumn<QString>("graph");
    QTest::addColumn<QList<int>>("creations"); // failing steps that carry no library code
    QTest::addColumn<QList<int>>("others");    // failing steps that carry the library's code
    QTest::addColumn<int>("reached");          // a creation the failing allocations come to
    // The last column is one of the creation codes. Requiring it shows that the sweep got beyond
    // the first allocations and did not fail at the same early step each time.
    QTest::newRow("video") << "video" << QList<int>{614, 615, 623, 625, 716}
                           << QList<int>{616, 624, 626, 627, 628, 629, 630, 631, 632} << 625;
    QTest::newRow("audio") << "audio" << QList<int>{644, 645, 647, 649, 651, 653}
                           << QList<int>{646, 648, 650, 652, 654, 655, 656, 657, 658, 659} << 647;
}

void TestGraphs::allocationFailuresRaiseTheCodeOfTheirStep()
{
    QFETCH(QString, graph);
    QFETCH(QList<int>, creations);
    QFETCH(QList<int>, others);
    QFETCH(int, reached);
    const bool isVideo = graph == QLatin1String("video");
    // File and decoder are opened before the limit is lowered, so the failures provoked below
    // belong to the graph building.
    Decoded clip(video, isVideo ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO);
    QVERIFY(clip.isValid());
    // FFmpeg's allocator refuses blocks from a size on: lowering it step by step makes the building fail
    // at one allocation after another, each of which must report its own step.
    QList<int> seen;
    // Each round takes off about a sixteenth: 1048576, then 983040, and so on. Integer division
    // rounds down, so the limit shrinks every time and the loop ends once 16 has become 15.
    for (size_t limit = 1 << 20; limit >= 16; limit = limit * 15 / 16) {
        av_max_alloc(limit);
        // The error is copied out of the handler so that it is checked after the limit is lifted.
        // A QVERIFY2 inside the handler could return with the low limit still in force for the
        // tests that follow.
        std::optional<EX> failure;
        try {
            // Lives inside the try block, so a graph that was built is freed again in the same
            // round.
            GraphHolder built;
            built.built = isVideo ? Graphs::Video(clip.codec(), clip.timeBase().num, clip.timeBase().den,
                                                  false, 100, 100, 1)
                                  : Graphs::Audio(clip.codec(), clip.timeBase().num, clip.timeBase().den, 1.0,
                                                  1.0, Graphs::Output());
        } catch (const EX& error) {
            failure = error;
        }
        // The limit applies to the whole process; INT_MAX is FFmpeg's default and has to be back
        // before other FFmpeg work goes on.
        av_max_alloc(INT_MAX);
        // Larger limits let the building succeed, and such a round has nothing to check.
        if (!failure) continue;
        const QString what = QStringLiteral("%1 with value %2 below %3 bytes")
                                 .arg(failure->code)
                                 .arg(failure->value)
                                 .arg(limit);
        // A creation that returns null has no library code to pass on, so its value must be 0. Any
        // other code must be in the second list with a negative value, so a code found in neither
        // list fails as well.
        if (creations.contains(failure->code))
            QVERIFY2(failure->value == 0, qPrintable(what));
        else
            QVERIFY2(others.contains(failure->code) && failure->value < 0, qPrintable(what));
        // Neighbouring limits often fail at the same step, so the list may hold a code several
        // times.
        seen << failure->code;
    }
    QStringList met;
    for (int code : qAsConst(seen))
        met << QString::number(code);
    QVERIFY2(seen.contains(reached), qPrintable(QStringLiteral("codes met: ") + met.join(' ')));
}

// Supplies a main with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestGraphs)
#include "tst_graphs.moc"
