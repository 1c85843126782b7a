// Start-up with libraries of 1, 50, 500, 5,000 and 10,000 courses: from the start of main to the first
// painted window showing the course list. Each run is a fresh process (fonts, application object, database
// and window are all part of start-up); the sizes take turns within every round, so a busy machine weighs on
// all of them alike, and the parent prints the medians and how they grow. Run with QT_QPA_PLATFORM=offscreen
// (the default when the variable is unset). --runs N sets the rounds, --sizes 1,500 the libraries.

#include "BenchKit.h"
#include "app/Resources.h"
#include "app/Startup.h"
#include "app/Win.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "library/WSide.h"
#include "store/Database.h"
#include "store/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// The start-up goal: 500 courses and more within this factor of a library of one.
constexpr double startupGoal = 1.25;
constexpr int defaultRuns = 5;
constexpr int reloads = 5;
// How long after the list is shown the bench starts typing its search.
constexpr int settleMs = 3000;
// Screens paged down the list after start-up (fewer when the list ends before).
constexpr int scrolledScreens = 50;
const char* const childFlag = "--child";

QByteArray id(int prefix, int n)
{
    return QByteArray::fromHex(QStringLiteral("%1%2")
                                   .arg(prefix, 2, 16, QLatin1Char('0'))
                                   .arg(n, 22, 16, QLatin1Char('0'))
                                   .toLatin1());
}

// A library as a long-time user has it: titles of ordinary length, descriptions with some markup and of
// varied length, every course opened at a different time.
bool fillLibrary(const QString& home, int courses)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery insert;
    insert.prepare(
        QStringLiteral("INSERT INTO courses (lid, cid, info, data, path, last) VALUES (?, ?, ?, ?, ?, ?)"));
    // Every other course has been opened and keeps its contents document (40 lessons, about 11 KB): a
    // row's documents are what a list read must not walk through.
    QJsonArray lessons;
    for (int n = 0; n < 40; ++n)
        lessons.append(QJsonObject{
            {"_id", BenchKit::HexId(0xa0, n)},
            {"type", "vid"},
            {"stat", 1},
            {"name", QStringLiteral("Lesson %1 — a title of ordinary length for a lesson").arg(n + 1)},
            {"desc", QStringLiteral("<p>Notes for lesson <b>%1</b> with a few words more</p>").arg(n + 1)},
            {"time", 60000 * (1 + n) + 500},
            {"size", QJsonArray{50000000 + n, 0}},
            {"cdn", QJsonArray{3, 1}}});
    const QByteArray contents = QJsonDocument(lessons).toJson(QJsonDocument::Compact);
    for (int i = 0; i < courses; ++i) {
        const QString extra =
            QStringLiteral(" Each lesson ends with questions on what it showed.").repeated(i % 3);
        const QJsonObject info{
            {"_id", QString::fromLatin1(id(0xc0, i).toHex())},
            {"name",
             QStringLiteral("Course %1: a practical introduction to the subject, step by step").arg(i + 1)},
            {"desc",
             QStringLiteral("<p>Forty lessons on the <b>tools</b> and methods of part %1, with exercises "
                            "and a final exam.%2 <a href='https://example.test/%1'>More</a></p>")
                 .arg(i + 1)
                 .arg(extra)},
            {"img", "course.jpg"}};
        insert.addBindValue(id(0xa0, i / 10));
        insert.addBindValue(id(0xc0, i));
        insert.addBindValue(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
        insert.addBindValue(i % 2 ? QVariant(QVariant::ByteArray) : QVariant(contents));
        insert.addBindValue(home + QStringLiteral("/courses/") + QString::number(i));
        insert.addBindValue(qint64(1700000000000) + qint64(i) * 60000);
        if (!insert.exec()) return false;
    }
    QSqlQuery language;
    language.exec(QStringLiteral("REPLACE INTO configs (key, val) VALUES ('plang', 'English')"));
    return db.commit();
}

// One start-up, as main does it; prints "name=milliseconds" pairs on one line.
int child(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    std::map<QString, double> marks;
    const auto mark = [&](const char* name) { marks[QLatin1String(name)] = clock.nsecsElapsed() / 1e6; };

    Startup::PrepareApplication();
    QApplication app(argc, argv);
    InitResources();
    Startup::DressApplication();
    mark("application");
    if (!Database::Open()) return 1;
    Settings settings;
    QTranslator* translator = Startup::InstallTranslation(settings);
    mark("database");

    // The list is on screen once the first of its entries has been painted.
    struct FirstPaint : QObject
    {
        std::function<void()> painted;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (painted && event->type() == QEvent::Paint && watched->parent() &&
                qobject_cast<WCourse*>(watched->parent())) {
                painted();
                painted = nullptr;
            }
            return false;
        }
    } watcher;
    watcher.painted = [&] { mark("painted"); };
    app.installEventFilter(&watcher);

    auto* win = new Win;
    mark("window");
    while (watcher.painted && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    app.removeEventFilter(&watcher);

    SCourses* list = win->Side()->Courses();
    const int listed = list->Count();
    marks[QStringLiteral("built")] = list->Courses().size();
    std::vector<double> reload;
    for (int i = 0; i < reloads; ++i) {
        QElapsedTimer once;
        once.start();
        win->Side()->ShowCourses();
        reload.push_back(once.nsecsElapsed() / 1e6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    marks[QStringLiteral("reload")] = BenchKit::Median(reload);

    // A search typed at once after the list is built makes every course's search copy first.
    win->Side()->ShowCourses();
    list = win->Side()->Courses();
    QElapsedTimer atOnce;
    atOnce.start();
    list->Search(QStringLiteral("c"));
    list->grab();
    marks[QStringLiteral("keyatonce")] = atOnce.nsecsElapsed() / 1e6;
    list->Search(QString());
    // A user typing a moment later finds the copies made in the background; each keystroke's list is painted.
    win->Side()->ShowCourses();
    list = win->Side()->Courses();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < settleMs)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const QString typed = QStringLiteral("course 12");
    std::vector<double> keystrokes;
    for (int i = 1; i <= typed.size(); ++i) {
        QElapsedTimer once;
        once.start();
        list->Search(typed.left(i));
        list->grab();
        keystrokes.push_back(once.nsecsElapsed() / 1e6);
    }
    marks[QStringLiteral("keystroke")] = BenchKit::Median(keystrokes);
    marks[QStringLiteral("slowestkey")] = *std::max_element(keystrokes.begin(), keystrokes.end());
    list->Search(QString());

    // Down the list a screen at a time, as a user paging through it would, each step painted.
    QScrollBar* bar = list->Scroll()->verticalScrollBar();
    QElapsedTimer scrolling;
    scrolling.start();
    int screens = 0;
    for (; screens < scrolledScreens && bar->value() < bar->maximum(); ++screens) {
        bar->setValue(bar->value() + bar->pageStep());
        QApplication::processEvents();
        win->grab();
    }
    marks[QStringLiteral("screen")] = screens > 0 ? scrolling.nsecsElapsed() / 1e6 / screens : 0;

    std::printf("listed=%d", listed);
    for (const auto& [name, ms] : marks)
        std::printf(" %s=%.2f", qPrintable(name), ms);
    std::printf("\n");
    std::fflush(stdout);
    delete win;
    delete translator;
    return 0;
}

struct Library
{
    int courses = 0;
    std::unique_ptr<QTemporaryDir> home;
    std::map<QString, std::vector<double>> figures;
    int listed = 0;
};

bool prepare(Library& library)
{
    library.home = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", library.home->path().toUtf8());
    bool filled = false;
    {
        filled = Database::Open() && fillLibrary(library.home->path(), library.courses);
        QSqlDatabase::database().close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    if (!filled) std::fprintf(stderr, "cannot prepare the library in %s\n", qPrintable(library.home->path()));
    return filled;
}

bool runOnce(const QString& program, Library& library)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), library.home->path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {QLatin1String(childFlag)});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) return false;
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    for (const QByteArray& field : fields) {
        const QList<QByteArray> pair = field.split('=');
        if (pair.size() != 2) continue;
        if (pair[0] == "listed")
            library.listed = pair[1].toInt();
        else
            library.figures[QString::fromLatin1(pair[0])].push_back(pair[1].toDouble());
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], childFlag) == 0) return child(argc, argv);

    int runs = defaultRuns;
    std::vector<Library> libraries;
    QList<int> sizes{1, 50, 500, 5000, 10000};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--runs") == 0) runs = std::max(1, atoi(argv[i + 1]));
        if (qstrcmp(argv[i], "--sizes") == 0) {
            sizes.clear();
            for (const QByteArray& size : QByteArray(argv[i + 1]).split(','))
                sizes << std::max(1, size.toInt());
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    for (int size : sizes) {
        libraries.push_back({});
        libraries.back().courses = size;
        if (!prepare(libraries.back())) return 1;
    }

    const QString program = QCoreApplication::applicationFilePath();
    for (int run = 0; run < runs; ++run) {
        for (Library& library : libraries) {
            if (!runOnce(program, library)) {
                std::fprintf(stderr, "run %d with %d courses failed\n", run + 1, library.courses);
                return 1;
            }
        }
    }

    const auto figure = [](Library& library, const char* name) {
        return BenchKit::Median(library.figures[QLatin1String(name)]);
    };
    std::printf("start-up to the first painted course list, medians of %d runs from the start of main (ms)\n",
                runs);
    std::printf("| courses | application | database | window built | first painted | x smallest | ms per "
                "added course | a screen scrolled | list reload | "
                "entries built | search typed at once, first key | search a moment later, each key | slowest "
                "key |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    Library& smallest = libraries.front();
    const double base = figure(smallest, "painted");
    for (Library& library : libraries) {
        const double painted = figure(library, "painted");
        const int added = library.courses - smallest.courses;
        std::printf(
            "| %d | %.1f | %.1f | %.1f | %.1f | %.2f | %s | %.1f | %.1f | %.0f | %.1f | %.1f | %.1f |\n",
            library.courses, figure(library, "application"), figure(library, "database"),
            figure(library, "window"), painted, painted / base,
            added > 0 ? qPrintable(QString::number((painted - base) / added, 'f', 3)) : "",
            figure(library, "screen"), figure(library, "reload"), figure(library, "built"),
            figure(library, "keyatonce"), figure(library, "keystroke"), figure(library, "slowestkey"));
    }
    for (Library& library : libraries) {
        if (library.courses < 500 || smallest.courses != 1) continue;
        const double ratio = figure(library, "painted") / base;
        std::printf("goal: %d courses <= %.2f x one course: %.2f x, %s\n", library.courses, startupGoal,
                    ratio, ratio <= startupGoal ? "met" : "not met");
    }
    std::printf("runs of first painted (ms):");
    for (Library& library : libraries) {
        std::printf(" [%d:", library.courses);
        for (double ms : library.figures[QStringLiteral("painted")])
            std::printf(" %.0f", ms);
        std::printf("]");
    }
    std::printf("\n");
    return 0;
}
