#pragma once

#include <QByteArray>

struct AVCodecContext;
struct AVFilterContext;
struct AVFilterGraph;

// The two filter graphs of a playback run. Instance names are fixed because the decoding loop
// addresses the running filters by them ("vscale", "atempo", "avolume").
class Graphs
{
public:
    struct Built
    {
        AVFilterGraph* graph = nullptr;
        AVFilterContext* source = nullptr;
        AVFilterContext* sink = nullptr;
    };

    // What the sound device takes: the audio graph converts everything to this.
    struct Output
    {
        int sampleRate = 48000;
        QByteArray sampleFormat = "s16"; // FFmpeg's name: "s16", "s32", "u8" or "flt"
        int channels = 2;
    };

    // Six significant digits, the shorter of fixed and exponent notation (printf's "%g"), always
    // with a dot: filter options are parsed in the C locale whatever the user's language.
    static QByteArray Number(double value);
    // vquality: 3 nearest neighbour, 2 bilinear, anything else bicubic.
    static QByteArray ScalerName(int quality);
    // (aamp + 1) × gain: the volume filter's factor.
    static double VolumeFactor(int amp, double gain);

    static QByteArray VideoSourceArgs(int width, int height, int pixelFormat, int sarNum, int sarDen,
                                      int timeBaseNum, int timeBaseDen);
    static QByteArray ScaleArgs(int viewWidth, int viewHeight, int quality);
    static QByteArray AudioSourceArgs(int sampleRate, const QByteArray& sampleFormat, quint64 layoutMask,
                                      int timeBaseNum, int timeBaseDen);
    static QByteArray TempoArgs(double rate);
    static QByteArray VolumeArgs(double factor);
    static QByteArray FormatArgs(const Output& output);

    // Builds the video graph for an opened decoder: with gpu the sink gives the decoder's own
    // pictures, otherwise pictures scaled into the view and converted to 32-bit RGB.
    // Raises EX 614-632 and 716; whatever was built is freed on failure.
    static Built Video(const AVCodecContext* decoder, int timeBaseNum, int timeBaseDen, bool gpu,
                       int viewWidth, int viewHeight, int quality);
    // Builds the audio graph: rate, volume, then conversion into the output format. Raises EX 644-659.
    static Built Audio(const AVCodecContext* decoder, int timeBaseNum, int timeBaseDen, double rate,
                       double volume, const Output& output);
    // The decoder's channel layout as a bit mask; a decoder that names no layout gets the usual one
    // for its channel count, so "abuffer" can accept its frames.
    static quint64 LayoutMask(const AVCodecContext* decoder);

    // Video graph threads: slices spread the scaling over the CPU path; the GPU path does no pixel work.
    static constexpr int cpuThreads = 4;
    static constexpr int gpuThreads = 1;
};
