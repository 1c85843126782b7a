// Building the contents page of a large course: how long from the documents to a laid-out, painted page.
// Run with QT_QPA_PLATFORM=offscreen; prints the median of several runs.

#include "app/Resources.h"
#include "app/Shared.h"
#include "app/Startup.h"
#include "library/SCourse.h"
#include "library/WSegment.h"
#include "store/Database.h"
#include "store/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int entryCount = 2000;
constexpr int entriesPerSegment = 40;
constexpr int runs = 7;

QString hexId(int prefix, int n)
{
    return QStringLiteral("%1%2").arg(prefix, 2, 16, QLatin1Char('0')).arg(n, 22, 16, QLatin1Char('0'));
}

// A course shaped like a real one: segments of lessons with descriptions, text pages and exams,
// some of them prerequisites.
QJsonArray largeContents()
{
    static const char* const kinds[] = {"vid", "vid", "vid", "aud", "txt", "dls", "vid", "exm"};
    QJsonArray contents;
    for (int i = 0; i < entryCount; ++i) {
        if (i % entriesPerSegment == 0) {
            contents.append(
                QJsonObject{{"_id", hexId(0xb0, i)},
                            {"type", "seg"},
                            {"stat", 1},
                            {"name", QStringLiteral("Chapter %1: working with the tools").arg(i / 40)},
                            {"desc", QStringLiteral("<p>What this chapter covers, part %1</p>").arg(i)}});
        }
        const QString type = QLatin1String(kinds[i % 8]);
        QJsonObject entry{
            {"_id", hexId(0xa0, i)},
            {"type", type},
            {"stat", 1},
            {"name", QStringLiteral("Lesson %1 — a title of ordinary length for a lesson").arg(i + 1)},
            {"desc", i % 3 == 0 ? QStringLiteral("<p>Notes for lesson <b>%1</b> with a "
                                                 "<a href='https://example.test/%1'>link</a></p>")
                                      .arg(i + 1)
                                : QString()}};
        if (type == QLatin1String("vid") || type == QLatin1String("aud")) {
            entry.insert("time", 60000 * (1 + i % 50) + 500);
            entry.insert("size", QJsonArray{qint64(50000000) + i, i % 2 ? 20000000 : 0});
            entry.insert("cdn", QJsonArray{3, 1});
            entry.insert("items", QJsonArray{QJsonObject{{"name", "Start"}, {"time", 0}},
                                             QJsonObject{{"name", "Middle"}, {"time", 30}}});
        } else if (type == QLatin1String("exm")) {
            entry.insert("exam", QJsonObject{{"time", 20}, {"mark", 60}, {"preq", i % 16 == 15 ? 1 : 0}});
            entry.insert("items",
                         QJsonArray{QJsonObject{
                             {"_id", hexId(0xd0, i)}, {"desc", "Q"}, {"opts", QJsonArray{"a", "b"}}}});
        } else {
            entry.insert("time", 5);
            entry.insert("text", "<p>Page</p><img src='/img/p.png'>");
        }
        contents.append(entry);
    }
    return contents;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    InitResources();
    Startup::DressApplication();
    if (!Database::Open()) {
        std::fprintf(stderr, "cannot open the database in %s\n", qPrintable(home.path()));
        return 1;
    }
    Settings settings;
    Shared::BuildMetrics();
    Shared::BuildIcons();

    const QJsonArray contents = largeContents();
    const QJsonObject info{{"name", "A course with 2000 entries"}};
    QWidget side;
    side.resize(350, 800);
    auto* layout = new QVBoxLayout(&side);
    layout->setContentsMargins(0, 0, 0, 0);
    side.show();
    QApplication::processEvents();

    // Each figure ends with the visible part painted, as the user would see it.
    const auto settle = [&side] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        side.grab();
    };
    std::vector<double> build, shown, oneSegment, allSegments, replaced;
    for (int run = 0; run < runs; ++run) {
        auto* page = new SCourse;
        layout->addWidget(page);
        QElapsedTimer clock;
        clock.start();
        page->Show(QDir(home.path()), info, contents, QJsonObject());
        build.push_back(clock.nsecsElapsed() / 1e6);
        settle();
        shown.push_back(clock.nsecsElapsed() / 1e6);

        // A segment's rows are laid out when it first opens.
        const QList<WSegment*> segments =
            page->Rows()->findChildren<WSegment*>(QString(), Qt::FindDirectChildrenOnly);
        clock.restart();
        segments.first()->SetOpen(true);
        settle();
        oneSegment.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        for (WSegment* segment : segments)
            segment->SetOpen(true);
        settle();
        allSegments.push_back(clock.nsecsElapsed() / 1e6);

        // Showing the course again replaces every row of the fully opened page.
        clock.restart();
        page->Show(QDir(home.path()), info, contents, QJsonObject());
        settle();
        replaced.push_back(clock.nsecsElapsed() / 1e6);

        delete page;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::printf("contents page of a course with %d entries in %d segments, median of %d runs\n", entryCount,
                entryCount / entriesPerSegment, runs);
    std::printf("  Show (building segments and entries): %7.1f ms\n", median(build));
    std::printf("  Show until the page is painted:       %7.1f ms\n", median(shown));
    std::printf("  opening one segment (%d entries):     %7.1f ms\n", entriesPerSegment, median(oneSegment));
    std::printf("  opening all the other segments:       %7.1f ms\n", median(allSegments));
    std::printf("  Show again over the opened page:      %7.1f ms\n", median(replaced));
    return 0;
}
