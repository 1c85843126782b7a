// Start-up with a full library: from the start of main to the first painted window showing the course
// list, with 500 courses stored. Each run is a fresh process (fonts, application object, database and
// window are all part of start-up); the parent prints the medians. Run with QT_QPA_PLATFORM=offscreen
// (the default when the variable is unset).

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
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int courseCount = 500;
constexpr int runs = 7;
constexpr int reloads = 5;
const char* const childFlag = "--child";

QByteArray id(int prefix, int n)
{
    return QByteArray::fromHex(QStringLiteral("%1%2")
                                   .arg(prefix, 2, 16, QLatin1Char('0'))
                                   .arg(n, 22, 16, QLatin1Char('0'))
                                   .toLatin1());
}

// A library as a long-time user has it: titles of ordinary length, descriptions with some markup,
// every course opened at a different time.
bool fillLibrary(const QString& home)
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, path, last) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < courseCount; ++i) {
        const QJsonObject info{
            {"_id", QString::fromLatin1(id(0xc0, i).toHex())},
            {"name",
             QStringLiteral("Course %1: a practical introduction to the subject, step by step").arg(i + 1)},
            {"desc",
             QStringLiteral("<p>Forty lessons on the <b>tools</b> and methods of part %1, with exercises "
                            "and a final exam. <a href='https://example.test/%1'>More</a></p>")
                 .arg(i + 1)},
            {"img", "course.jpg"}};
        insert.addBindValue(id(0xa0, i / 10));
        insert.addBindValue(id(0xc0, i));
        insert.addBindValue(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
        insert.addBindValue(home + QStringLiteral("/courses/") + QString::number(i));
        insert.addBindValue(qint64(1700000000000) + qint64(i) * 60000);
        if (!insert.exec()) return false;
    }
    QSqlQuery language;
    language.exec(QStringLiteral("REPLACE INTO configs (key, val) VALUES ('plang', 'English')"));
    return db.commit();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

    const int listed = win->Side()->Courses()->Courses().size();
    std::vector<double> reload;
    for (int i = 0; i < reloads; ++i) {
        QElapsedTimer once;
        once.start();
        win->Side()->ShowCourses();
        reload.push_back(once.nsecsElapsed() / 1e6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    marks[QStringLiteral("reload")] = median(reload);

    std::printf("listed=%d", listed);
    for (const auto& [name, ms] : marks)
        std::printf(" %s=%.2f", qPrintable(name), ms);
    std::printf("\n");
    std::fflush(stdout);
    delete win;
    delete translator;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], childFlag) == 0) return child(argc, argv);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        if (!Database::Open() || !fillLibrary(home.path())) {
            std::fprintf(stderr, "cannot prepare the library in %s\n", qPrintable(home.path()));
            return 1;
        }
        QSqlDatabase::database().close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));

    std::map<QString, std::vector<double>> figures;
    int listed = 0;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QString::fromLocal8Bit(argv[0]), {QLatin1String(childFlag)});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", run + 1);
            return 1;
        }
        const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
        for (const QByteArray& field : fields) {
            const QList<QByteArray> pair = field.split('=');
            if (pair.size() != 2) continue;
            if (pair[0] == "listed")
                listed = pair[1].toInt();
            else
                figures[QString::fromLatin1(pair[0])].push_back(pair[1].toDouble());
        }
    }

    std::printf(
        "start-up with %d courses in the library (%d listed), %d runs, medians from the start of main\n",
        courseCount, listed, runs);
    std::printf("  application, fonts, style:     %7.1f ms\n",
                median(figures[QStringLiteral("application")]));
    std::printf("  database, settings, language:  %7.1f ms\n", median(figures[QStringLiteral("database")]));
    std::printf("  window constructed:            %7.1f ms\n", median(figures[QStringLiteral("window")]));
    std::printf("  first painted course list:     %7.1f ms\n", median(figures[QStringLiteral("painted")]));
    std::printf("  course list reload (Load):     %7.1f ms, %.3f ms per course\n",
                median(figures[QStringLiteral("reload")]),
                median(figures[QStringLiteral("reload")]) / courseCount);
    std::printf("  runs (painted):");
    for (double ms : figures[QStringLiteral("painted")])
        std::printf(" %.0f", ms);
    std::printf(" ms\n");
    return 0;
}
