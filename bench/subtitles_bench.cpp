// Reading the subtitles of a 3-hour lesson, SubRip and WebVTT, and finding the cues showing at a moment, as
// the player area does for every picture it draws. The files are made in memory: a cue every 2.5 s, two
// lines each, every fifth in italic. Prints medians and per-call times; asserts nothing.

#include "BenchKit.h"
#include "player/SubtitleTrack.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 lessonMs = 3 * 3600 * 1000;
constexpr qint64 cueEveryMs = 2500;
constexpr qint64 cueLengthMs = 2300;
constexpr int readRuns = 9;
constexpr int lookups = 1000000;

QByteArray timeText(qint64 ms, char fraction)
{
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(QLatin1Char(fraction))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'))
        .toLatin1();
}

// wholeLessonCue adds a cue over the whole lesson first: every lookup then scans from it.
QByteArray lessonFile(bool webVtt, bool wholeLessonCue = false)
{
    const char fraction = webVtt ? '.' : ',';
    QByteArray file = webVtt ? "WEBVTT\n\n" : "";
    int number = 0;
    const auto add = [&](qint64 start, qint64 end, const QByteArray& text) {
        file += QByteArray::number(++number) + '\n' + timeText(start, fraction) + " --> " +
                timeText(end, fraction) + '\n' + text + "\n\n";
    };
    if (wholeLessonCue) add(0, lessonMs, "Lesson 4: working with the tools");
    for (qint64 start = 0; start + cueLengthMs <= lessonMs; start += cueEveryMs) {
        const QByteArray first =
            "Now we open the settings page and choose line " + QByteArray::number(start / 1000);
        const QByteArray second = "and the program shows the result in the window below.";
        add(start, start + cueLengthMs,
            start % (5 * cueEveryMs) == 0 ? "<i>" + first + "</i>\n" + second : first + '\n' + second);
    }
    return file;
}

struct ReadFigures
{
    double medianMs;
    int cues;
};

ReadFigures timedRead(const QByteArray& file)
{
    std::vector<double> times;
    int cues = 0;
    for (int run = 0; run < readRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const SubtitleTrack track = SubtitleTrack::Read(file);
        times.push_back(timer.nsecsElapsed() / 1e6);
        cues = track.Cues().size();
    }
    return {BenchKit::Median(times), cues};
}

// Nanoseconds per At() call over evenly spread moments across the lesson and a little beyond.
double timedLookups(const SubtitleTrack& track, qint64& shownSum)
{
    QVarLengthArray<int, 4> shown;
    const double step = double(lessonMs + 60000) / lookups;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < lookups; ++i) {
        track.At(qint64(i * step) - 30000, shown);
        shownSum += shown.size();
    }
    return double(timer.nsecsElapsed()) / lookups;
}

} // namespace

int main()
{
    const QByteArray subRip = lessonFile(false);
    const QByteArray webVtt = lessonFile(true);
    const QByteArray longCue = lessonFile(false, true);

    const ReadFigures subRipRead = timedRead(subRip);
    const ReadFigures webVttRead = timedRead(webVtt);
    std::printf("subtitles, 3-hour lesson, a cue every %.1f s (median of %d reads)\n", cueEveryMs / 1000.0,
                readRuns);
    std::printf("  Read SubRip, %d cues, %d KB:  %7.2f ms (goal <= 5 ms)\n", subRipRead.cues,
                int(subRip.size() / 1024), subRipRead.medianMs);
    std::printf("  Read WebVTT, %d cues, %d KB:  %7.2f ms (goal <= 5 ms)\n", webVttRead.cues,
                int(webVtt.size() / 1024), webVttRead.medianMs);

    qint64 shownSum = 0;
    const double plain = timedLookups(SubtitleTrack::Read(subRip), shownSum);
    const double spanned = timedLookups(SubtitleTrack::Read(longCue), shownSum);
    std::printf("  At(), %d moments across the lesson:                  %7.1f ns a call (goal <= 2000 ns)\n",
                lookups, plain);
    std::printf("  At(), the same under a cue over the whole lesson:     %7.1f ns a call\n", spanned);
    std::printf("  (cues found: %lld)\n", shownSum);
    return 0;
}
