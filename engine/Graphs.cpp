/*
 * Builds the FFmpeg filter chains that decoded pictures and sound pass through, and the option
 * texts that configure them. Video and Audio follow the same path: allocate a graph, create and
 * initialise each filter, link them from source to sink, then configure the whole. Each step has
 * its own error code, thrown as EX with FFmpeg's result as value, or 0 where a creation gives
 * none. A guard owns the graph until configuration succeeds; after that the caller owns it.
 */
#include "engine/Graphs.h"

#include "engine/EX.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

#include <charconv>

namespace {

// Frees a half-built graph when a step raises.
struct GraphGuard
{
    AVFilterGraph* graph;
    // Freeing the graph frees every filter created in it, so no step needs a clean-up of its own.
    // After release the pointer is null and this call does nothing.
    ~GraphGuard() { avfilter_graph_free(&graph); }
    AVFilterGraph* release()
    {
        AVFilterGraph* built = graph;
        graph = nullptr;
        return built;
    }
};

// A filter absent from the FFmpeg library in use and a failed allocation end in the same code. The
// graph owns the returned context, so callers must not free it separately.
AVFilterContext* create(AVFilterGraph* graph, const char* filter, const char* name, int code)
{
    const AVFilter* type = avfilter_get_by_name(filter);
    AVFilterContext* context = type ? avfilter_graph_alloc_filter(graph, type, name) : nullptr;
    if (!context) throw EX(code, 0);
    return context;
}

void init(AVFilterContext* context, const QByteArray& args, int code)
{
    // The sinks are given no options, which is passed as null rather than as an empty text.
    const int result = avfilter_init_str(context, args.isEmpty() ? nullptr : args.constData());
    if (result < 0) throw EX(code, result);
}

void link(AVFilterContext* from, AVFilterContext* to, int code)
{
    // Pad 0 on both sides is enough, as the chains here are straight lines with no branches.
    const int result = avfilter_link(from, 0, to, 0);
    if (result < 0) throw EX(code, result);
}

} // namespace

QByteArray Graphs::Number(double value)
{
    // to_chars is printf's "%g" without the locale: snprintf would follow LC_NUMERIC, which the
    // application takes from the user's environment.
    char text[32];
    // Six digits, a sign, a dot and an exponent fit well within 32 characters. to_chars writes no
    // terminating zero, so the length must come from its end pointer. 0.1234567 becomes
    // "0.123457".
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
    return QByteArray(text, int(end - text));
}

QByteArray Graphs::ScalerName(int quality)
{
    switch (quality) {
    case 3:
        return "neighbor";
    case 2:
        return "bilinear";
    default:
        return "bicubic";
    }
}

double Graphs::VolumeFactor(int amp, double gain)
{
    // An amp of 0 leaves the gain as it is, 1 doubles it: amp 1 with gain 0.5 gives a factor of 1.
    return (amp + 1) * gain;
}

QByteArray Graphs::VideoSourceArgs(int width, int height, int pixelFormat, int sarNum, int sarDen,
                                   int timeBaseNum, int timeBaseDen)
{
    return "width=" + QByteArray::number(width) + ":height=" + QByteArray::number(height) +
           ":pix_fmt=" + QByteArray::number(pixelFormat) + ":sar=" + QByteArray::number(sarNum) + "/" +
           QByteArray::number(sarDen) + ":time_base=" + QByteArray::number(timeBaseNum) + "/" +
           QByteArray::number(timeBaseDen);
}

QByteArray Graphs::ScaleArgs(int viewWidth, int viewHeight, int quality)
{
    // "decrease" shrinks one side where needed to keep the picture's proportions, so the output
    // may be smaller than the view: 1920×1080 scaled for an 800×800 view becomes 800×450.
    return "w=" + QByteArray::number(viewWidth) + ":h=" + QByteArray::number(viewHeight) +
           ":force_original_aspect_ratio=decrease:flags=" + ScalerName(quality);
}

QByteArray Graphs::AudioSourceArgs(int sampleRate, const QByteArray& sampleFormat, quint64 layoutMask,
                                   int timeBaseNum, int timeBaseDen)
{
    // The mask is written in hexadecimal to match its 0x prefix; stereo, front left and front
    // right, is 0x3.
    return "sample_rate=" + QByteArray::number(sampleRate) + ":sample_fmt=" + sampleFormat +
           ":channel_layout=0x" + QByteArray::number(layoutMask, 16) +
           ":time_base=" + QByteArray::number(timeBaseNum) + "/" + QByteArray::number(timeBaseDen);
}

QByteArray Graphs::TempoArgs(double rate)
{
    return "tempo=" + Number(rate);
}

QByteArray Graphs::VolumeArgs(double factor)
{
    return "volume=" + Number(factor);
}

QByteArray Graphs::FormatArgs(const Output& output)
{
    // The "c" suffix makes the number a channel count standing for FFmpeg's default layout: "2c"
    // is stereo.
    return "sample_rates=" + QByteArray::number(output.sampleRate) + ":sample_fmts=" + output.sampleFormat +
           ":channel_layouts=" + QByteArray::number(output.channels) + "c";
}

quint64 Graphs::LayoutMask(const AVCodecContext* decoder)
{
    // Only a native-order layout keeps a mask in its union; in other orders that field must not be
    // read as one.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_NATIVE) return decoder->ch_layout.u.mask;
    AVChannelLayout usual;
    av_channel_layout_default(&usual, decoder->ch_layout.nb_channels);
    // The result is 0 when FFmpeg has no native default layout for this channel count.
    const quint64 mask = usual.order == AV_CHANNEL_ORDER_NATIVE ? usual.u.mask : 0;
    av_channel_layout_uninit(&usual);
    return mask;
}

Graphs::Built Graphs::Video(const AVCodecContext* decoder, int timeBaseNum, int timeBaseDen, bool gpu,
                            int viewWidth, int viewHeight, int quality)
{
    GraphGuard guard{avfilter_graph_alloc()};
    if (!guard.graph) throw EX(614, 0);
    // Slice threading has to be allowed on the graph as well as on the scale filter below, and
    // both settings come before the filters are initialised.
    guard.graph->thread_type = AVFILTER_THREAD_SLICE;
    guard.graph->nb_threads = gpu ? gpuThreads : cpuThreads;

    Built built;
    built.source = create(guard.graph, "buffer", "vin", 615);
    init(built.source,
         VideoSourceArgs(decoder->width, decoder->height, decoder->pix_fmt, decoder->sample_aspect_ratio.num,
                         decoder->sample_aspect_ratio.den, timeBaseNum, timeBaseDen),
         616);
    built.sink = create(guard.graph, "buffersink", "vout", 623);
    init(built.sink, {}, 624);

    if (gpu) {
        // Frames go straight from source to sink here, so the view size and quality have no effect
        // on this path.
        link(built.source, built.sink, 631);
    } else {
        // 626 is its set-up's code; the creation takes the free one below, as "vin" and "vout" do.
        AVFilterContext* scale = create(guard.graph, "scale", "vscale", 625);
        // The scaler spreads its slices over the graph's threads.
        scale->thread_type = AVFILTER_THREAD_SLICE;
        init(scale, ScaleArgs(viewWidth, viewHeight, quality), 626);
        AVFilterContext* format = create(guard.graph, "format", "vformat", 716);
        // rgb32 is the packed format in the machine's own byte order, the one format PictureHash
        // accepts.
        init(format, "pix_fmts=rgb32", 627);
        link(built.source, scale, 628);
        link(scale, format, 629);
        link(format, built.sink, 630);
    }

    const int result = avfilter_graph_config(guard.graph, nullptr);
    if (result < 0) throw EX(632, result);
    // From here the guard frees nothing. source and sink belong to the graph and become invalid
    // when the caller frees it.
    built.graph = guard.release();
    return built;
}

Graphs::Built Graphs::Audio(const AVCodecContext* decoder, int timeBaseNum, int timeBaseDen, double rate,
                            double volume, const Output& output)
{
    GraphGuard guard{avfilter_graph_alloc()};
    if (!guard.graph) throw EX(644, 0);
    guard.graph->nb_threads = 1;

    Built built;
    built.source = create(guard.graph, "abuffer", "ain", 645);
    // An unknown sample format has no name and gives null; "none" keeps the option text complete.
    const char* formatName = av_get_sample_fmt_name(decoder->sample_fmt);
    init(built.source,
         AudioSourceArgs(decoder->sample_rate, formatName ? formatName : "none", LayoutMask(decoder),
                         timeBaseNum, timeBaseDen),
         646);
    AVFilterContext* tempo = create(guard.graph, "atempo", "atempo", 647);
    init(tempo, TempoArgs(rate), 648);
    AVFilterContext* gain = create(guard.graph, "volume", "avolume", 649);
    init(gain, VolumeArgs(volume), 650);
    AVFilterContext* format = create(guard.graph, "aformat", "aformat", 651);
    init(format, FormatArgs(output), 652);
    built.sink = create(guard.graph, "abuffersink", "aout", 653);
    init(built.sink, {}, 654);

    // The format filter comes last, so whatever tempo and volume produce is converted to the
    // device's format before it reaches the sink.
    link(built.source, tempo, 655);
    link(tempo, gain, 656);
    link(gain, format, 657);
    link(format, built.sink, 658);
    const int result = avfilter_graph_config(guard.graph, nullptr);
    if (result < 0) throw EX(659, result);
    built.graph = guard.release();
    return built;
}
