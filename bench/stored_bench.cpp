// What the lesson files' on-disk state costs the contents page: a course of 2,000 media lessons shown with
// its folder holding 2,000 lesson files (a third whole, a third in part, a third missing) against the same
// page whose folder does not exist, in segments of 40 and as one flat list; the cases take turns within every
// round, so a busy machine weighs on all of them alike. Then the folder read alone and one row's restat.
// Run with QT_QPA_PLATFORM=offscreen; --runs N sets the rounds. --trace shows the page once and waits for
// its marks, and --read reads the folder once, both for running under strace.

#include "BenchKit.h"
#include "app/Shared.h"
#include "engine/MediaFile.h"
#include "library/CourseContents.h"
#include "library/SCourse.h"
#include "library/StoredFiles.h"
#include "library/WContent.h"
#include "store/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRunnable>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

constexpr int lessonCount = 2000;
constexpr int entriesPerSegment = 40;
constexpr int defaultRuns = 7;
constexpr int restatCalls = 1000;
// Part files that are exactly as long as a whole one of the current kind, but of a kind whose header is
// longer: only their first byte tells they are not whole.
constexpr int foreignEvery = 300;

qint64 mediaSizeOf(int i)
{
    return 2048 + (i * 37) % 4096;
}

QJsonArray contentsOf(bool segmented)
{
    QJsonArray contents;
    for (int i = 0; i < lessonCount; ++i) {
        if (segmented && i % entriesPerSegment == 0) {
            contents.append(BenchKit::SegmentHead(i, entriesPerSegment));
        }
        contents.append(QJsonObject{
            {"_id", BenchKit::HexId(0xa0, i)},
            {"type", i % 4 == 3 ? "aud" : "vid"},
            {"stat", 1},
            {"name", QStringLiteral("Lesson %1 — a title of ordinary length for a lesson").arg(i + 1)},
            {"desc", i % 3 == 0 ? QStringLiteral("<p>Notes for lesson <b>%1</b></p>").arg(i + 1) : QString()},
            {"time", 60000 * (1 + i % 50) + 500},
            {"size", QJsonArray{mediaSizeOf(i), 0}},
            {"cdn", QJsonArray{3, 1}},
            {"items", QJsonArray{QJsonObject{{"name", "Start"}, {"time", 0}},
                                 QJsonObject{{"name", "Middle"}, {"time", 30}}}}});
    }
    return contents;
}

bool writeFile(const QString& path, int kind, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray bytes(int(length), '\0');
    bytes[0] = char(kind);
    return file.write(bytes) == length;
}

struct Written
{
    int ambiguous = 0; // files whose first byte the read has to look at
    int foreign = 0;
};

// Writes the lessons' files: whole, in part, or none, by index; or every one whole.
Written writeLessons(const QString& folder, const CourseContents& contents, bool allWhole)
{
    Written written;
    for (int i = 0; i < contents.entries.size(); ++i) {
        const CourseEntry& entry = contents.entries.at(i);
        const int variant = entry.Variant(Settings::get().vlow);
        const QString path = folder + QLatin1Char('/') + entry.FileName(variant);
        const qint64 size = entry.sizes[variant];
        const qint64 whole = MediaFile::completeLength(MediaFile::currentKind, size);
        int kind = MediaFile::currentKind;
        qint64 length = 0;
        if (allWhole || i % 3 == 0) {
            length = whole;
        } else if (i % 3 == 1) {
            length = i % foreignEvery == 1 ? whole : whole / 2;
            if (i % foreignEvery == 1) {
                kind = 0;
                ++written.foreign;
            }
        }
        if (length == 0) continue;
        if (!writeFile(path, kind, length)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        if (StoredFiles::KindMatters(length, size)) ++written.ambiguous;
    }
    return written;
}

// Times the page's events as the event loop delivers them: the first paint of a row, and the answer of the
// folder's read arriving on the interface thread.
class Watch : public QObject
{
public:
    QElapsedTimer clock;
    QWidget* rows = nullptr;
    double firstPaint = -1;
    double answerArrived = -1;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && firstPaint < 0 && rows && watched != rows) {
            for (QObject* up = watched; up; up = up->parent()) {
                if (up == rows) {
                    firstPaint = clock.nsecsElapsed() / 1e6;
                    break;
                }
            }
        }
        // The pool thread's answer is queued to the application object.
        if (event->type() == QEvent::MetaCall && watched == qApp) answerArrived = clock.nsecsElapsed() / 1e6;
        return false;
    }
};

struct Case
{
    const char* name;
    bool segmented;
    bool files;
    bool hold;
    std::map<QString, std::vector<double>> figures;
};

} // namespace

int main(int argc, char** argv)
{
    int runs = defaultRuns;
    bool trace = false;
    bool readOnce = false;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, atoi(argv[++i]));
        if (qstrcmp(argv[i], "--trace") == 0) trace = true;
        if (qstrcmp(argv[i], "--read") == 0) readOnce = true;
    }
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    if (!BenchKit::OpenDressed()) return 1;
    Settings settings;
    Shared::BuildMetrics();
    Shared::BuildIcons();

    const QJsonArray flatDocument = contentsOf(false);
    const QJsonArray segmentedDocument = contentsOf(true);
    const CourseContents lessons = CourseContents::Read(flatDocument, QJsonObject(), QString());
    const QString mixed = home.path() + QStringLiteral("/mixed");
    const QString whole = home.path() + QStringLiteral("/whole");
    const QString nowhere = home.path() + QStringLiteral("/nowhere");
    QDir().mkpath(mixed);
    QDir().mkpath(whole);
    const Written mixedFiles = writeLessons(mixed, lessons, false);
    const Written wholeFiles = writeLessons(whole, lessons, true);
    const QVector<StoredFiles::Wanted> wanted = StoredFiles::WantedOf(lessons.entries, Settings::get().vlow);

    if (readOnce) {
        const StoredFiles::Found found = StoredFiles::Read(mixed, wanted);
        std::printf("read %d states of %s, %lld bytes; first bytes to read: %d\n", int(found.states.size()),
                    qPrintable(mixed), found.folderBytes, mixedFiles.ambiguous);
        return 0;
    }

    const QJsonObject info{{"name", "A large course"}};
    QWidget side;
    side.resize(350, 800);
    auto* layout = new QVBoxLayout(&side);
    layout->setContentsMargins(0, 0, 0, 0);
    side.show();
    QApplication::processEvents();
    Watch watch;
    app.installEventFilter(&watch);

    // Until the first paint and the marks; returns false when either never came.
    const auto showAndWait = [&](SCourse* page, const QJsonArray& document, const QString& folder,
                                 double* show, double* painted, double* marked, double* apply,
                                 bool* marksFirst, int* rowsAtPaint, bool hold) {
        bool marks = false;
        // The page has no way to leave the state unread: holding every pool thread keeps the read from
        // starting until the first screen is painted, which is the page as it would be without it.
        QSemaphore release;
        QSemaphore held;
        const int poolThreads = hold ? QThreadPool::globalInstance()->maxThreadCount() : 0;
        for (int i = 0; i < poolThreads; ++i) {
            QThreadPool::globalInstance()->start(QRunnable::create([&release, &held] {
                held.release();
                release.acquire();
            }));
        }
        held.acquire(poolThreads);
        const QMetaObject::Connection done = QObject::connect(page, &SCourse::StoredRead, [&] {
            *marked = watch.clock.nsecsElapsed() / 1e6;
            *apply = *marked - watch.answerArrived;
            marks = true;
        });
        watch.firstPaint = -1;
        watch.answerArrived = -1;
        watch.clock.start();
        page->Show(QDir(folder), info, document, QJsonObject());
        *show = watch.clock.nsecsElapsed() / 1e6;
        watch.rows = page->Rows();
        QElapsedTimer limit;
        limit.start();
        // The first screen counts as painted once the pass of the event loop that painted it returns.
        *painted = -1;
        while ((!marks || *painted < 0) && limit.elapsed() < 10000) {
            QApplication::processEvents();
            if (*painted < 0 && watch.firstPaint >= 0) {
                *painted = watch.clock.nsecsElapsed() / 1e6;
                *rowsAtPaint = page->Rows()->findChildren<WContent*>().size();
                *marksFirst = marks;
                release.release(poolThreads);
            }
        }
        QObject::disconnect(done);
        return marks && *painted >= 0;
    };

    if (trace) {
        std::printf("pid %d\n", int(getpid()));
        std::fflush(stdout);
        for (const QJsonArray* document : {&flatDocument, &segmentedDocument}) {
            auto* page = new SCourse;
            layout->addWidget(page);
            double show, painted, marked, apply;
            bool marksFirst;
            int rowsAtPaint;
            // The lines written to the output mark in the trace where the page's part begins and ends.
            std::printf("show begins\n");
            std::fflush(stdout);
            if (!showAndWait(page, *document, mixed, &show, &painted, &marked, &apply, &marksFirst,
                             &rowsAtPaint, false))
                return 1;
            std::printf("marks shown: painted at %.1f ms, marks at %.1f ms\n", painted, marked);
            std::fflush(stdout);
            delete page;
        }
        return 0;
    }

    std::vector<Case> cases{{"in segments of 40, 2,000 files", true, true, false, {}},
                            {"in segments of 40, folder absent", true, false, false, {}},
                            {"in segments of 40, 2,000 files, not read until painted", true, true, true, {}},
                            {"flat, 2,000 files", false, true, false, {}},
                            {"flat, folder absent", false, false, false, {}},
                            {"flat, 2,000 files, not read until painted", false, true, true, {}}};
    std::map<QString, std::vector<double>> read;
    struct Restat
    {
        const char* name;
        int index;
    };
    const std::vector<Restat> restats{{"lesson 1 (whole: length and first byte)", 0},
                                      {"lesson 2 (in part: length only)", 1},
                                      {"lesson 3 (no file)", 2},
                                      {"lesson 1,999 (whole, last but one in the contents)", 1998},
                                      {"lesson 2,000 (no file, last in the contents)", 1999}};
    std::map<int, std::vector<double>> restat;
    for (int run = 0; run < runs; ++run) {
        // Each round starts at another case, so no case always follows the same one.
        for (size_t turn = 0; turn < cases.size(); ++turn) {
            Case& c = cases[(turn + size_t(run)) % cases.size()];
            auto* page = new SCourse;
            layout->addWidget(page);
            double show, painted, marked, apply;
            bool marksFirst;
            int rowsAtPaint;
            const QJsonArray& document = c.segmented ? segmentedDocument : flatDocument;
            if (!showAndWait(page, document, c.files ? mixed : nowhere, &show, &painted, &marked, &apply,
                             &marksFirst, &rowsAtPaint, c.hold)) {
                std::fprintf(stderr, "%s: no paint or no marks within 10 s\n", c.name);
                return 1;
            }
            c.figures["marksFirst"].push_back(marksFirst ? 1 : 0);
            QElapsedTimer clock;
            clock.start();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            side.grab();
            c.figures["show"].push_back(show);
            c.figures["painted"].push_back(painted);
            c.figures["marked"].push_back(marked);
            c.figures["apply"].push_back(apply);
            c.figures["marksPainted"].push_back(marked + clock.nsecsElapsed() / 1e6);
            const QList<WContent*> made = page->Rows()->findChildren<WContent*>();
            c.figures["made"].push_back(made.size());
            c.figures["madeAtPaint"].push_back(rowsAtPaint);
            int withMark = 0;
            for (WContent* row : made)
                if (row->Stored().kind != StoredState::None) ++withMark;
            c.figures["withMark"].push_back(withMark);

            // One row's file looked at again, as while its lesson streams.
            if (c.files && !c.segmented && !c.hold) {
                for (const Restat& r : restats) {
                    const QByteArray id = lessons.entries.at(r.index).id;
                    clock.restart();
                    for (int call = 0; call < restatCalls; ++call)
                        page->Restat(id);
                    restat[r.index].push_back(clock.nsecsElapsed() / 1e3 / restatCalls);
                }
            }
            delete page;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The folder read alone, on this thread, as the pool thread runs it.
        for (const auto& [name, folder] : {std::pair<const char*, QString>{"mixed", mixed},
                                           std::pair<const char*, QString>{"whole", whole},
                                           std::pair<const char*, QString>{"nowhere", nowhere}}) {
            QElapsedTimer clock;
            clock.start();
            const StoredFiles::Found found = StoredFiles::Read(folder, wanted);
            read[QLatin1String(name)].push_back(clock.nsecsElapsed() / 1e6);
            if (found.states.size() != lessonCount) return 1;
        }
    }

    std::printf("contents page of %d media lessons, page 350 x 800, medians of %d runs (ms)\n", lessonCount,
                runs);
    std::printf(
        "| course | Show | Show to first row painted | Show to StoredRead | interface thread applying "
        "the states | Show to marks painted | lesson rows made at the first paint | after the marks | rows "
        "with a mark | marks applied by the end of the first paint's pass |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (Case& c : cases) {
        const auto f = [&c](const char* name) { return BenchKit::Median(c.figures[QLatin1String(name)]); };
        const std::vector<double>& first = c.figures[QStringLiteral("marksFirst")];
        const int marksFirst = int(std::count(first.begin(), first.end(), 1.0));
        if (c.hold) {
            std::printf("| %s | %.1f | %.1f | | | | %.0f | | | |\n", c.name, f("show"), f("painted"),
                        f("madeAtPaint"));
            continue;
        }
        std::printf("| %s | %.1f | %.1f | %.1f | %.2f | %.1f | %.0f | %.0f | %.0f | %d of %d |\n", c.name,
                    f("show"), f("painted"), f("marked"), f("apply"), f("marksPainted"), f("madeAtPaint"),
                    f("made"), f("withMark"), marksFirst, runs);
    }
    std::printf("\nStoredFiles::Read of %d lessons on the calling thread, medians of %d runs (ms)\n",
                lessonCount, runs);
    std::printf("| folder | read | first bytes read (files opened) |\n|---|---|---|\n");
    std::printf(
        "| a third whole, a third in part (%d of them as long as whole, of kind 0), a third missing | "
        "%.2f | %d |\n",
        mixedFiles.foreign, BenchKit::Median(read["mixed"]), mixedFiles.ambiguous);
    std::printf("| every lesson whole | %.2f | %d |\n", BenchKit::Median(read["whole"]),
                wholeFiles.ambiguous);
    std::printf("| folder absent | %.2f | 0 |\n", BenchKit::Median(read["nowhere"]));
    std::printf(
        "\nSCourse::Restat, flat page, row of lesson 1 to 3 built, medians of %d runs of %d calls (us per "
        "call)\n",
        runs, restatCalls);
    std::printf("| lesson | per call |\n|---|---|\n");
    for (const Restat& r : restats)
        std::printf("| %s | %.1f |\n", r.name, BenchKit::Median(restat[r.index]));
    return 0;
}
