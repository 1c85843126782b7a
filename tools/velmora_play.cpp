// velmora-play: plays one media entry with the real engine, without a window, and prints every signal
// of the engine as one JSON line: {"t": <ms since Open>, "signal": "<name>", "args": [...]}.
// Exit status 0 after a clean stop, 1 after an Error (the last line), 2 for bad options.

#include "app/Access.h"
#include "engine/Decoder.h"
#include "engine/PictureHash.h"
#include "library/CourseDocument.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QVariant>

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Started right before Open in main, so each printed time counts from there; while it is not
// running, print gives 0.
QElapsedTimer clock_;
// Once an Error is out nothing more is printed: it stays the last line.
bool failed = false;

// Builds the whole line first and writes it in one call. The signal name goes in unescaped, so it
// must hold no quote or backslash; the arguments are escaped by QJsonDocument, and its compact
// form keeps them on one line.
void print(const char* signal, const QJsonArray& args)
{
    // Signals already queued can still be delivered between an Error and the end of the event
    // loop; they are dropped here.
    if (failed) return;
    const QByteArray line = "{\"t\": " + QByteArray::number(clock_.isValid() ? clock_.elapsed() : 0) +
                            ", \"signal\": \"" + signal +
                            "\", \"args\": " + QJsonDocument(args).toJson(QJsonDocument::Compact) + "}\n";
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Output to a pipe is normally held back in a large buffer; flushing each line lets a reading
    // script follow along.
    std::fflush(stdout);
}

// fromHex skips characters that are not hexadecimal, so lengths alone prove little: 23 digits and
// one stray "g" still make 12 bytes, with a 0 put in front. Only turning the bytes back into text
// and comparing catches that. ok is cleared but never set here, so one flag can serve several
// calls.
QByteArray identifier(const QCommandLineParser& options, const QString& name, bool* ok)
{
    const QString text = options.value(name);
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    if (text.size() != 24 || bytes.size() != 12 || bytes.toHex() != text.toLower().toLatin1()) *ok = false;
    return bytes;
}

// Writes to stderr, which leaves stdout to the JSON lines, and returns the exit status so that
// main can return the call itself.
int fail(const QString& text)
{
    std::fprintf(stderr, "velmora-play: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-play"));

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Plays one media entry with the engine and prints each engine signal as a JSON line. "
                       "HTTP goes through http_proxy when it is set."));
    options.addHelpOption();
    options.addOptions({
        {QStringLiteral("folder"), QStringLiteral("Course storage folder holding the media file."),
         QStringLiteral("DIR")},
        {QStringLiteral("lid"), QStringLiteral("Package identifier, 24 hexadecimal digits."),
         QStringLiteral("HEX24")},
        {QStringLiteral("cid"), QStringLiteral("Course identifier, 24 hexadecimal digits."),
         QStringLiteral("HEX24")},
        {QStringLiteral("id"), QStringLiteral("Entry identifier, 24 hexadecimal digits."),
         QStringLiteral("HEX24")},
        {QStringLiteral("size"), QStringLiteral("Media size of the normal variant in bytes."),
         QStringLiteral("N")},
        {QStringLiteral("low-size"), QStringLiteral("Media size of the low-complexity variant (0: none)."),
         QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("mask"), QStringLiteral("Host mask of the normal variant."), QStringLiteral("M"),
         QStringLiteral("1")},
        {QStringLiteral("low-mask"), QStringLiteral("Host mask of the low-complexity variant."),
         QStringLiteral("M"), QStringLiteral("1")},
        {QStringLiteral("low"), QStringLiteral("Prefer the low-complexity variant.")},
        {QStringLiteral("seek"),
         QStringLiteral("Seek to S seconds once the streams are open and S is playable."),
         QStringLiteral("S")},
        {QStringLiteral("rate"), QStringLiteral("Playback rate."), QStringLiteral("R"), QStringLiteral("1")},
        {QStringLiteral("gain"), QStringLiteral("Volume factor."), QStringLiteral("G"), QStringLiteral("1")},
        {QStringLiteral("gpu"),
         QStringLiteral("Pictures in the decoder's format, as for the OpenGL surface.")},
        {QStringLiteral("view"), QStringLiteral("Size of the video area in pixels."), QStringLiteral("WxH"),
         QStringLiteral("1280x720")},
        {QStringLiteral("seconds"),
         QStringLiteral(
             "Stop T seconds after the streams are open; without it, stop at the end of the stream."),
         QStringLiteral("T")},
        {QStringLiteral("hashes"),
         QStringLiteral("Add the MD5 of each picture's visible bytes to its Paint line (CPU path).")},
        {QStringLiteral("resume"), QStringLiteral("Position to resume the entry at, in seconds."),
         QStringLiteral("S")},
        {QStringLiteral("pause"),
         QStringLiteral("Pause as soon as the streams are open (the fetch goes on).")},
    });
    options.process(app);

    bool ok = true;
    // These five have no default; the others have one or are tested with isSet before their value
    // is read.
    for (const char* name : {"folder", "lid", "cid", "id", "size"})
        if (!options.isSet(QLatin1String(name)))
            return fail(QStringLiteral("--%1 is required").arg(QLatin1String(name)));
    const QByteArray lid = identifier(options, QStringLiteral("lid"), &ok);
    const QByteArray cid = identifier(options, QStringLiteral("cid"), &ok);
    const QByteArray id = identifier(options, QStringLiteral("id"), &ok);
    if (!ok) return fail(QStringLiteral("identifiers are 24 hexadecimal digits"));
    // Gathers the result of every number read below. A text that does not parse yields 0 and
    // clears this for good, so one check after the last read is enough.
    bool numbers = true;
    auto number = [&](const QString& name) {
        bool good = false;
        const qint64 value = options.value(name).toLongLong(&good);
        numbers = numbers && good;
        return value;
    };
    auto real = [&](const QString& name) {
        bool good = false;
        const double value = options.value(name).toDouble(&good);
        numbers = numbers && good;
        return value;
    };
    const qint64 size = number(QStringLiteral("size"));
    const qint64 lowSize = number(QStringLiteral("low-size"));
    const int mask = int(number(QStringLiteral("mask")));
    const int lowMask = int(number(QStringLiteral("low-mask")));
    const double rate = real(QStringLiteral("rate"));
    const double gain = real(QStringLiteral("gain"));
    // Here and for seconds and resume, -1 means "not given". A negative value on the command line
    // has the same effect as leaving the option out.
    const int seek = options.isSet(QStringLiteral("seek")) ? int(number(QStringLiteral("seek"))) : -1;
    const double seconds = options.isSet(QStringLiteral("seconds")) ? real(QStringLiteral("seconds")) : -1;
    const bool hashes = options.isSet(QStringLiteral("hashes"));
    const int resume = options.isSet(QStringLiteral("resume")) ? int(number(QStringLiteral("resume"))) : -1;
    const QStringList view = options.value(QStringLiteral("view")).split(QLatin1Char('x'));
    int viewWidth = 0, viewHeight = 0;
    if (view.size() == 2) {
        viewWidth = view[0].toInt(&ok);
        // The height is read only after a good width: with "ax720", reading 720 would set ok back
        // to true and hide the bad width.
        viewHeight = ok ? view[1].toInt(&ok) : 0;
    }
    // The normal size must be positive even when the low variant is asked for; a low size of 0 is
    // allowed and means there is none.
    if (!numbers || !ok || view.size() != 2 || size <= 0)
        return fail(QStringLiteral("bad number in the options"));
    const QDir folder(options.value(QStringLiteral("folder")));
    if (!folder.exists()) return fail(QStringLiteral("no such folder: %1").arg(folder.path()));

    // The job as the player makes it for an entry: the variant preferred, its file, hosts and start.
    RunJob job;
    job.settings.vlow = options.isSet(QStringLiteral("low"));
    job.settings.vgpu = options.isSet(QStringLiteral("gpu"));
    // "--resume 0" differs from no --resume: both start at 0, but only the first sets pcont.
    job.settings.pcont = resume >= 0;
    // The variant chosen here decides file name, media size and mask together, and the three must
    // describe the same file. It follows from both the preference and the low size, so --low alone
    // does not settle it.
    const int variant = CourseDocument::variant(job.settings.vlow, lowSize);
    job.entry = id;
    job.lid = lid;
    job.folder = folder.absolutePath();
    job.fileName = CourseDocument::mediaFileName(id, variant);
    job.mediaSize = variant == 1 ? lowSize : size;
    job.mask = variant == 1 ? lowMask : mask;
    job.prefix = Access::DownloadPrefix(lid, cid);
    job.resume = std::max(resume, 0);

    // A queued connection stores its arguments in an event and needs their types registered by
    // name; without this, Paint could not be delivered.
    qRegisterMetaType<AVFrame*>("AVFrame*");
    auto* engine = new Decoder;
    int status = 0;
    // True from the start when no seek was asked for, which makes every trySeek call a no-op.
    bool seekDone = seek < 0;
    QTimer stopTimer;
    stopTimer.setSingleShot(true);
    // The exit is posted, so the handler that calls this returns first. The status is also kept in
    // a variable, because main ends with that and ignores what exec returns.
    auto finish = [&](int code) {
        status = code;
        QTimer::singleShot(0, &app, [&app, code] { app.exit(code); });
    };
    // Seek may refuse. The seek then stays open and is tried again at the next Started,
    // Downloading or non-negative Playing; once accepted, it is not repeated.
    auto trySeek = [&] {
        if (seekDone) return;
        seekDone = engine->Seek(seek, 0);
    };
    QObject::connect(&stopTimer, &QTimer::timeout, &app, [&] { finish(0); });

    // All engine handlers are queued with the application as context, so they run one after
    // another in the main thread's event loop, whichever thread emits. The variables they share,
    // such as seekDone, status and failed, therefore need no lock.
    QObject::connect(
        engine, &Decoder::Started, &app,
        [&](const RunId&, int width, int height) {
            print("Started", {width, height});
            if (options.isSet(QStringLiteral("pause"))) engine->SetPlaying(0);
            trySeek();
            // The time limit counts from here and not from Open, so a slow start does not use it
            // up: 2.5 seconds become a timer of 2500 ms.
            if (seconds >= 0) stopTimer.start(int(seconds * 1000));
        },
        Qt::QueuedConnection);
    QObject::connect(
        engine, &Decoder::Downloading, &app,
        [&](const RunId&, int t) {
            print("Downloading", {t});
            // More data has arrived, so a position refused before may be playable now.
            trySeek();
        },
        Qt::QueuedConnection);
    QObject::connect(
        engine, &Decoder::Loading, &app,
        [&](const RunId&, double progress, const QString& text) {
            print("Loading", {progress, text});
        },
        Qt::QueuedConnection);
    QObject::connect(
        engine, &Decoder::Playing, &app,
        [&](const RunId&, int at, bool seeked) {
            print("Playing", {at, seeked});
            // As the window does: a run starts playing; the end of the stream ends this tool's work.
            if (at == -1) engine->SetPlaying(1);
            // With --seconds the end of the stream does not stop the tool; the timer does.
            if (at == -2 && seconds < 0) finish(0);
            if (at >= 0) trySeek();
        },
        Qt::QueuedConnection);
    QObject::connect(
        engine, &Decoder::Paint, &app,
        [&](const RunId&, AVFrame* frame) {
            const AVRational base = frame->time_base;
            // Multiplies before dividing, since this is whole-number arithmetic: pts 45000 with
            // base 1/90000 gives 45000000 / 90000 = 500 ms, where dividing first would give 0.
            // Without a timestamp, or with a zero denominator, the time is -1.
            const qint64 ms =
                frame->pts == AV_NOPTS_VALUE || base.den == 0 ? -1 : frame->pts * 1000 * base.num / base.den;
            QJsonArray args{frame->width, frame->height, ms};
            // An empty hash is left out, so a Paint line has three arguments or four.
            const QString hash = hashes ? PictureHash(frame) : QString();
            if (!hash.isEmpty()) args.append(hash);
            print("Paint", args);
            // The handler owns the frame it receives. It is freed last, after size, time and hash
            // have been read from it.
            av_frame_free(&frame);
        },
        Qt::QueuedConnection);
    QObject::connect(
        engine, &Decoder::Error, &app,
        [&](const RunId&, int code, int value, const QString& text) {
            print("Error", {code, value, text});
            // Set after the print: set before, it would swallow the Error's own line.
            failed = true;
            finish(1);
        },
        Qt::QueuedConnection);

    // View size, rate and gain are handed over before Open, so the run has them from its
    // beginning.
    engine->SetViewSize(viewWidth, viewHeight);
    engine->SetRate(rate);
    engine->SetGain(gain);
    clock_.start();
    engine->Open(job);
    app.exec();
    engine->Stop(true);
    delete engine;
    // Ended without the toolkit's teardown, as the player ends: Qt 5.15's PulseAudio plug-in disconnects from
    // the sound server at exit without holding its main loop's lock, a race that aborts with libpulse's
    // assertion after every line was printed.
    std::fflush(nullptr);
    // _Exit runs no destructors and need not write out buffered output, hence the explicit delete
    // and flush before it.
    std::_Exit(status);
}
