// The whole program playing one lesson: window, side panel, player area, surface and control bar on the
// real engine, for bench/player_bench.py to time against velmora-play (the engine alone) and mpv. The
// lesson's complete media file must be in --folder; the per-user data folder is a fresh temporary one.
// Prints one JSON line when it ends: {"painted": <surface paints>, "frames": <Paint signals>,
// "position": <seconds reached>}.

#include "app/Resources.h"
#include "app/Startup.h"
#include "app/Win.h"
#include "engine/Decoder.h"
#include "library/CourseContents.h"
#include "library/SCourse.h"
#include "library/WSide.h"
#include "player/WMain.h"
#include "store/Database.h"
#include "store/Settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace {

// Counts the surface's paint events: what reached the screen, not only what the engine handed over.
struct PaintCounter : QObject
{
    // Stays null until the lesson is about to open. No watched object is null, so paints during
    // start-up are not counted.
    QObject* surface = nullptr;
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application and sees the events of every object on its thread, so
        // the surface has to be picked out here.
        if (watched == surface && event->type() == QEvent::Paint) ++paints;
        // False lets the event go on to its receiver; true would swallow it and nothing would be
        // drawn.
        return false;
    }
};

// Needs the database already open, since both queries use the default connection. False means a
// statement failed; the language is not written if the insert fails.
bool storeCourse(const QCommandLineParser& options)
{
    // A contents document with a single lesson. The time field is the seconds to play times 4000,
    // so the default of 20 gives 80000. A missing size is stored as 0.
    const QJsonObject lesson{{"_id", options.value(QStringLiteral("id"))},
                             {"type", options.isSet(QStringLiteral("audio")) ? "aud" : "vid"},
                             {"stat", 1},
                             {"name", "Benchmark lesson"},
                             {"time", options.value(QStringLiteral("seconds")).toInt() * 4000},
                             {"cdn", QJsonArray{1, 0}},
                             {"size", QJsonArray{options.value(QStringLiteral("size")).toLongLong(), 0}}};
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path, data, sync) VALUES (?, ?, "
                                  "'{\"name\":\"Benchmark\"}', ?, ?, 1)"));
    // The 24 hexadecimal digits become 12 raw bytes. main converts them the same way for
    // Win::Course, so both sides use the same key.
    insert.addBindValue(QByteArray::fromHex(options.value(QStringLiteral("lid")).toLatin1()));
    insert.addBindValue(QByteArray::fromHex(options.value(QStringLiteral("cid")).toLatin1()));
    insert.addBindValue(options.value(QStringLiteral("folder")));
    insert.addBindValue(QJsonDocument(QJsonArray{lesson}).toJson(QJsonDocument::Compact));
    QSqlQuery language;
    return insert.exec() &&
           language.exec(QStringLiteral("REPLACE INTO configs (key, val) VALUES ('plang', 'English')"));
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first and so destroyed last: the folder is removed only after the window and the
    // application object are gone.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    Startup::PrepareApplication();
    QApplication app(argc, argv);
    InitResources();
    Startup::DressApplication();

    QCommandLineParser options;
    options.addOptions({{"folder", "Course storage folder with the complete media file.", "DIR"},
                        {"lid", "Package identifier (24 hexadecimal digits).", "HEX24"},
                        {"cid", "Course identifier (24 hexadecimal digits).", "HEX24"},
                        {"id", "Entry identifier (24 hexadecimal digits).", "HEX24"},
                        {"size", "Media size in bytes.", "N"},
                        {"view", "Size of the player area, WxH.", "WxH", "1280x720"},
                        {"seconds", "Media seconds to play.", "N", "20"},
                        {"gpu", "Draw with OpenGL."},
                        {"audio", "The lesson is a sound lesson."},
                        {"side", "Keep the side panel open beside the player area."}});
    options.process(app);
    const QStringList view = options.value(QStringLiteral("view")).split(QLatin1Char('x'));
    const int seconds = options.value(QStringLiteral("seconds")).toInt();
    // "1280x720" splits into two parts. A seconds value that is not a number converts to 0 and
    // ends here too.
    if (view.size() != 2 || seconds <= 0) return 2;
    const QSize area(view[0].toInt(), view[1].toInt());

    if (!Database::Open() || !storeCourse(options)) return 3;
    Settings settings;
    settings.vgpu = options.isSet(QStringLiteral("gpu"));
    settings.pratea = true;
    QTranslator* translator = Startup::InstallTranslation(settings);

    Win win;
    win.show();

    PaintCounter counter;
    app.installEventFilter(&counter);
    int frames = 0;
    // Qt may merge several update requests into one paint event, so this count and the counter's
    // can differ.
    QObject::connect(win.Engine(), &Decoder::Paint, &app, [&frames] { ++frames; });
    bool opened = false;
    QTimer poll;
    // The end position is noticed at the next tick, so playback can run about 50 ms past it.
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!opened && win.CourseOpen() && win.Side()->isEnabled()) {
            const QVector<CourseEntry>& entries = win.Side()->Contents()->Contents().entries;
            if (entries.isEmpty()) {
                app.exit(4);
                return;
            }
            // The side panel is closed unless asked for: the player area is then the whole window.
            if (win.Side()->isVisible() != options.isSet(QStringLiteral("side"))) win.ToggleSide();
            // Grows the window by what the player area lacks. A 1600x900 window whose area is
            // 1250x850 becomes 1630x770 for 1280x720. The side panel must already be in its final
            // state, as it takes part of the width.
            win.resize(win.size() + area - win.Main()->size());
            // Set before the entry opens, so the lesson's first paint is counted.
            counter.surface = win.Main()->SurfaceWidget();
            win.OpenEntry(entries.first());
            opened = true;
        }
        if (opened && win.Position() >= seconds) {
            // Stopped first, so that the result line is printed only once.
            poll.stop();
            // The area printed is the size the player area really has, which can differ from the
            // one asked for.
            std::printf("{\"painted\": %d, \"frames\": %d, \"position\": %d, \"area\": \"%dx%d\"}\n",
                        counter.paints, frames, win.Position(), win.Main()->width(), win.Main()->height());
            std::fflush(stdout);
            win.close();
        }
    });
    poll.start();
    win.Course(QByteArray::fromHex(options.value(QStringLiteral("lid")).toLatin1()),
               QByteArray::fromHex(options.value(QStringLiteral("cid")).toLatin1()));
    const int code = app.exec();
    delete translator;
    return code;
}
