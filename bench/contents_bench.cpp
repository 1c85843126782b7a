// The contents page of courses of 20, 2,000 and 20,000 entries: how long from the prepared contents to a
// laid-out, painted page, and what opening segments, selecting a far entry, scrolling and searching cost. The
// documents' reading, done off the interface thread as a course opens, is measured apart. The sizes take
// turns within every round, so a busy machine weighs on all of them alike. Run with
// QT_QPA_PLATFORM=offscreen;
// --runs N sets the rounds, --sizes 20,2000 the courses.

#include "BenchKit.h"
#include "app/Shared.h"
#include "library/CourseContents.h"
#include "library/PreparedContents.h"
#include "library/SCourse.h"
#include "library/WSearch.h"
#include "library/WSegment.h"
#include "store/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <vector>

namespace {

// The contents goal: 2,000 entries within this factor of 20.
constexpr double contentsGoal = 1.5;
constexpr int entriesPerSegment = 40;
constexpr int defaultRuns = 7;

// A course shaped like a real one: segments of lessons with descriptions, text pages and exams,
// some of them prerequisites.
QJsonArray contentsOf(int entryCount)
{
    static const char* const kinds[] = {"vid", "vid", "vid", "aud", "txt", "dls", "vid", "exm"};
    QJsonArray contents;
    for (int i = 0; i < entryCount; ++i) {
        if (i % entriesPerSegment == 0) {
            contents.append(BenchKit::SegmentHead(i, entriesPerSegment));
        }
        const QString type = QLatin1String(kinds[i % 8]);
        QJsonObject entry{
            {"_id", BenchKit::HexId(0xa0, i)},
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
            entry.insert("items", QJsonArray{QJsonObject{{"_id", BenchKit::HexId(0xd0, i)},
                                                         {"desc", "Q"},
                                                         {"opts", QJsonArray{"a", "b"}}}});
        } else {
            entry.insert("time", 5);
            entry.insert("text", "<p>Page</p><img src='/img/p.png'>");
        }
        contents.append(entry);
    }
    return contents;
}

struct Course
{
    int entries = 0;
    QJsonArray contents;
    std::map<QString, std::vector<double>> figures;
};

} // namespace

int main(int argc, char** argv)
{
    int runs = defaultRuns;
    QList<int> sizes{20, 2000, 20000};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--runs") == 0) runs = std::max(1, atoi(argv[i + 1]));
        if (qstrcmp(argv[i], "--sizes") == 0) {
            sizes.clear();
            for (const QByteArray& size : QByteArray(argv[i + 1]).split(','))
                sizes << std::max(1, size.toInt());
        }
    }
    // Memory freed stays with the process. Otherwise whether a course's page finds its memory at hand or
    // faults it back in from the system depends on what the previous size's page left behind, and the small
    // page's figure doubled in some rounds and not in others.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    if (!BenchKit::OpenDressed()) return 1;
    Settings settings;
    Shared::BuildMetrics();
    Shared::BuildIcons();

    std::vector<Course> courses;
    for (int size : sizes)
        courses.push_back({size, contentsOf(size), {}});
    const QJsonObject info{{"name", "A large course"}};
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
    for (int run = 0; run < runs; ++run) {
        for (Course& course : courses) {
            const auto record = [&course](const char* name, const QElapsedTimer& clock) {
                course.figures[QLatin1String(name)].push_back(clock.nsecsElapsed() / 1e6);
            };
            QElapsedTimer clock;
            clock.start();
            // Done as the course opens, off the interface thread.
            PreparedContents prepared = PreparedContents::Read(course.contents, QJsonObject(), home.path());
            record("read", clock);
            const CourseContents read = prepared.contents;

            auto* page = new SCourse;
            layout->addWidget(page);
            clock.restart();
            page->Show(QDir(home.path()), info, std::move(prepared));
            record("build", clock);
            settle();
            record("shown", clock);
            // Segments and entries that have a widget, out of all the page lists.
            course.figures[QStringLiteral("rows")].push_back(page->Rows()->findChildren<WSearch*>().size());

            // A segment's rows are laid out when it first opens.
            const QList<WSegment*> segments =
                page->Rows()->findChildren<WSegment*>(QString(), Qt::FindDirectChildrenOnly);
            if (!segments.isEmpty()) {
                clock.restart();
                segments.first()->SetOpen(true);
                settle();
                record("one", clock);
            }

            // The window selects the last entry, as when the lesson playing is the course's last.
            clock.restart();
            page->Select(read.entries.constLast().id);
            settle();
            record("last", clock);

            // Down to the end of the page a screen at a time, each step painted.
            QScrollBar* bar = page->Scroll()->verticalScrollBar();
            bar->setValue(0);
            settle();
            QElapsedTimer whole;
            whole.start();
            std::vector<double> steps;
            for (int step = 0; step < 100000 && bar->value() < bar->maximum(); ++step) {
                clock.restart();
                bar->setValue(bar->value() + bar->pageStep());
                settle();
                steps.push_back(clock.nsecsElapsed() / 1e6);
            }
            course.figures[QStringLiteral("scrolled")].push_back(whole.nsecsElapsed() / 1e6);
            course.figures[QStringLiteral("slowstep")].push_back(
                steps.empty() ? 0.0 : *std::max_element(steps.begin(), steps.end()));

            // A search typed letter by letter, each keystroke's page painted; then emptied.
            const QString typed = QStringLiteral("lesson 19");
            std::vector<double> keys;
            for (int i = 1; i <= typed.size(); ++i) {
                clock.restart();
                page->Search(typed.left(i));
                settle();
                keys.push_back(clock.nsecsElapsed() / 1e6);
            }
            course.figures[QStringLiteral("key")].push_back(BenchKit::Median(keys));
            course.figures[QStringLiteral("slowkey")].push_back(*std::max_element(keys.begin(), keys.end()));
            clock.restart();
            page->Search(QString());
            settle();
            record("unsearched", clock);

            // Showing the course again replaces every row built so far.
            PreparedContents again = PreparedContents::Read(course.contents, QJsonObject(), home.path());
            clock.restart();
            page->Show(QDir(home.path()), info, std::move(again));
            settle();
            record("again", clock);

            // The scroll bar dragged from the top to the end at once, on the page as it first shows.
            clock.restart();
            page->Scroll()->verticalScrollBar()->setValue(page->Scroll()->verticalScrollBar()->maximum());
            settle();
            record("jump", clock);

            delete page;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    const auto figure = [](Course& course, const char* name) {
        return BenchKit::Median(course.figures[QLatin1String(name)]);
    };
    std::printf(
        "contents page of courses in segments of %d entries, page 350 x 800, medians of %d runs (ms)\n",
        entriesPerSegment, runs);
    std::printf(
        "| entries | documents read | Show | Show until painted | x smallest | open one segment | "
        "select the last entry | scroll to the end, a screen a step | slowest step | jump to the end | "
        "Show again | rows built | search, each key | slowest key | search emptied |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    Course& smallest = courses.front();
    const double base = figure(smallest, "shown");
    for (Course& course : courses) {
        std::printf("| %d | %.1f | %.1f | %.1f | %.2f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.0f | "
                    "%.1f | %.1f | "
                    "%.1f |\n",
                    course.entries, figure(course, "read"), figure(course, "build"), figure(course, "shown"),
                    figure(course, "shown") / base, figure(course, "one"), figure(course, "last"),
                    figure(course, "scrolled"), figure(course, "slowstep"), figure(course, "jump"),
                    figure(course, "again"), figure(course, "rows"), figure(course, "key"),
                    figure(course, "slowkey"), figure(course, "unsearched"));
    }
    for (Course& course : courses) {
        if (course.entries != 2000 || smallest.entries != 20) continue;
        const double ratio = figure(course, "shown") / base;
        std::printf("goal: 2,000 entries shown and painted <= %.2f x 20 entries: %.2f x, %s\n", contentsGoal,
                    ratio, ratio <= contentsGoal ? "met" : "not met");
    }
    return 0;
}
