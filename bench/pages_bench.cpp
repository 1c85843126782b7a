// Showing a long text page with many large pictures, the same page without them, and an exam of 100
// questions: from Show to the visible part painted. The pictures are decoded off the interface thread, so
// the page is painted first with a box in each visible picture's place; the time until the visible pictures
// themselves are in is measured apart. Run with QT_QPA_PLATFORM=offscreen; prints medians.

#include "BenchKit.h"
#include "exam/BLoad.h"
#include "exam/MExam.h"
#include "library/CourseDocument.h"
#include "store/Settings.h"
#include "text/MText.h"
#include "text/TextPictures.h"
#include "text/TextRules.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Must stay a multiple of pictureCount: 200 / 50 puts a picture after every fourth paragraph, and
// the quotient also numbers the pictures.
constexpr int paragraphs = 200;
constexpr int pictureCount = 50;
constexpr int pictureWidth = 2000;
constexpr int questionCount = 100;
constexpr int runs = 7;
// The goal: the pictures add at most a fifth to the page shown and painted.
constexpr double goalRatio = 1.2;

// 200 paragraphs of ordinary length, a picture after every fourth when withPictures.
QString pageHtml(bool withPictures, const char* extension = "png")
{
    QString html;
    for (int i = 0; i < paragraphs; ++i) {
        html += QStringLiteral("<p>Paragraph %1. ").arg(i + 1) +
                QStringLiteral("A sentence of a course's reading page, long enough to wrap on a wide page. ")
                    .repeated(4) +
                QStringLiteral("</p>");
        // Paragraphs 0, 4, 8 up to 196 get p0, p1, p2 up to p49, the names main saves the files
        // under.
        if (withPictures && i % (paragraphs / pictureCount) == 0)
            html += QStringLiteral("<br>\n<img src=\"/img/p%1.%2\">")
                        .arg(i / (paragraphs / pictureCount))
                        .arg(QLatin1String(extension));
    }
    return html;
}

// Builds the exam in memory, with no course document read. Each question's id is a c and 23
// hexadecimal digits, 24 in all like the entry's own.
CourseEntry exam()
{
    CourseEntry entry;
    entry.kind = CourseEntry::Exam;
    entry.id = QByteArray::fromHex("e00000000000000000000001");
    entry.title = QStringLiteral("An exam of 100 questions");
    entry.mark = 60;
    entry.time = 90;
    for (int i = 0; i < questionCount; ++i)
        entry.questions.append(QJsonObject{
            {"_id", QStringLiteral("c%1").arg(i, 23, 16, QLatin1Char('0'))},
            {"desc", QStringLiteral("Question %1: which of these is the right answer to a question of "
                                    "ordinary length?")
                         .arg(i + 1)},
            {"opts", QJsonArray{"The right answer", "A wrong answer", "Another wrong answer", "Not this"}}});
    return entry;
}

// Paints the page again after every decode until the pictures it shows are all in.
void awaitPictures(MText& page)
{
    TextPictures* drawer = page.Drawer();
    // Asked again after every repaint, because a picture that has come in can change what the page
    // shows and so what it still waits for.
    while (drawer->Waiting()) {
        QEventLoop loop;
        QObject::connect(drawer, &TextPictures::Ready, &loop, &QEventLoop::quit);
        // No events are handled between the check of Waiting and this loop, so a Ready that comes
        // through this thread's event queue is still ahead and ends it.
        loop.exec();
        page.grab();
    }
}

// Scrolls through the page, each picture drawn once it is in; gives the bytes the decoded pictures hold.
qint64 readThrough(MText& page)
{
    for (int position : page.Pictures()) {
        QTextCursor cursor(page.document());
        // A picture takes up a character position in the document, so putting the text cursor
        // there lets ensureCursorVisible scroll to it.
        cursor.setPosition(position);
        page.setTextCursor(cursor);
        page.ensureCursorVisible();
        // Painted before waiting, so that the drawer has met the pictures now in view by the time
        // awaitPictures asks whether any are outstanding.
        page.grab();
        awaitPictures(page);
    }
    return page.Drawer()->CachedBytes();
}

// Decodes the 50 pictures, whole or at the size a 1000-pixel page shows them.
double decodeAll(const QString& folder, const char* extension, bool scaled)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < pictureCount; ++i) {
        QImageReader reader(
            QDir(folder).filePath(QStringLiteral("p%1.%2").arg(i).arg(QLatin1String(extension))));
        // Has to be set before read. A JPEG can be reduced while it is decoded, which is why both
        // formats are timed at this size; 958 x 479 keeps the 2:1 shape of the 2000 x 1000
        // originals.
        if (scaled) reader.setScaledSize(QSize(958, 479));
        reader.read();
    }
    return clock.nsecsElapsed() / 1e6;
}

const char* verdict(double ratio)
{
    // The limit itself counts as met: 110 ms against 100 is 1.10 and passes, 130 is 1.30 and does
    // not.
    return ratio <= goalRatio ? "met" : "not met";
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // Set before OpenDressed, which opens the database, so that the benchmark works in a temporary
    // folder and not in the user's data.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    if (!BenchKit::OpenDressed()) return 1;
    Settings settings;

    // The same folder goes to the page and to pageHtml below; pictures saved elsewhere would not
    // be found.
    const QString folder = CourseDocument::picturesFolder(home.path());
    QDir().mkpath(folder);
    for (int i = 0; i < pictureCount; ++i) {
        QImage picture(pictureWidth, pictureWidth / 2, QImage::Format_RGB32);
        // Hues run from 0 to 343 in steps of 7, so no two pictures have the same colour.
        picture.fill(QColor::fromHsv(i * 7 % 360, 160, 200));
        picture.save(QDir(folder).filePath(QStringLiteral("p%1.png").arg(i)));
        picture.save(QDir(folder).filePath(QStringLiteral("p%1.jpg").arg(i)));
    }

    // Each takes one value in milliseconds per run. The JPEG page has no laid-out figure.
    std::vector<double> plain, pictured, plainLaidOut, picturedLaidOut, picturesIn, jpegPainted, jpegIn,
        headers, decoded, pngScaled, jpegWhole, jpegScaled, examShown, examStarted;
    qint64 cachedAfterReading = 0;
    // The page without pictures, with PNG pictures and with JPEG pictures.
    const char* const pages[] = {nullptr, "png", "jpg"};
    for (int run = 0; run < runs; ++run) {
        for (const char* extension : pages) {
            // Each case gets a new page, so none begins with a document laid out by the one
            // before.
            MText page;
            page.SetFolder(folder);
            // Sized before Show, because the width decides how the text wraps and how large the
            // pictures are drawn.
            page.resize(1000, 800);
            CourseEntry entry;
            entry.kind = CourseEntry::Text;
            entry.title = QStringLiteral("A long reading");
            // Prepared before the clock starts, so the figures leave out making the HTML.
            entry.html =
                CourseDocument::pageHtml(extension ? pageHtml(true, extension) : pageHtml(false), folder);
            const bool jpeg = extension && QLatin1String(extension) == QLatin1String("jpg");
            QElapsedTimer clock;
            clock.start();
            page.Show(entry);
            // Asking for the size makes the layout finish the whole document. Qt otherwise lays
            // out a long text bit by bit, and the figure would cover just its beginning.
            page.document()->documentLayout()->documentSize();
            // The clock runs on from here, so the painted figure includes the layout, and the
            // pictures-in figure includes both.
            if (!jpeg) (extension ? picturedLaidOut : plainLaidOut).push_back(clock.nsecsElapsed() / 1e6);
            QApplication::processEvents();
            page.grab();
            (jpeg ? jpegPainted : extension ? pictured : plain).push_back(clock.nsecsElapsed() / 1e6);
            if (!extension) continue;
            awaitPictures(page);
            (jpeg ? jpegIn : picturesIn).push_back(clock.nsecsElapsed() / 1e6);
            // Once: what the decoded pictures hold after the whole page has been read.
            if (run == 0 && !jpeg) cachedAfterReading = readThrough(page);
        }

        // The loops from here on time the picture files alone, without a page: first their widths
        // through naturalWidth, then the same question answered by decoding each file whole.
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < pictureCount; ++i)
            TextRules::naturalWidth(QDir(folder).filePath(QStringLiteral("p%1.png").arg(i)));
        headers.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        for (int i = 0; i < pictureCount; ++i)
            QImage(QDir(folder).filePath(QStringLiteral("p%1.png").arg(i))).width();
        decoded.push_back(clock.nsecsElapsed() / 1e6);
        pngScaled.push_back(decodeAll(folder, "png", true));
        jpegWhole.push_back(decodeAll(folder, "jpg", false));
        jpegScaled.push_back(decodeAll(folder, "jpg", true));

        MExam page;
        page.resize(1000, 800);
        // Shown while still empty and before the clock restarts, so opening the window is not part
        // of the exam's figure.
        page.show();
        clock.restart();
        // The argument is built after the restart, so making the 100 questions is counted here.
        page.Show(exam());
        QApplication::processEvents();
        page.grab();
        examShown.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        // Emitting the signal runs what is connected to the button without a mouse event. It needs
        // the exam shown above, and the restarted clock leaves that showing out.
        emit page.StartButton()->Clicked();
        QApplication::processEvents();
        page.grab();
        examStarted.push_back(clock.nsecsElapsed() / 1e6);
    }

    const double without = BenchKit::Median(plain);
    // Compared with the plain page's median: 115 ms against 100 prints as +15 %, within the goal's
    // +20 %.
    const double with = BenchKit::Median(pictured);
    const double withoutLaidOut = BenchKit::Median(plainLaidOut);
    const double withLaidOut = BenchKit::Median(picturedLaidOut);
    std::printf("pages, median of %d runs (page 1000 x 800)\n", runs);
    std::printf("  text page, %d paragraphs, no pictures, Show to laid out:       %7.1f ms\n", paragraphs,
                withoutLaidOut);
    std::printf("  text page, %d paragraphs, %d pictures of %d px, Show to laid out: %7.1f ms (%+.0f %%)\n",
                paragraphs, pictureCount, pictureWidth, withLaidOut,
                (withLaidOut / withoutLaidOut - 1) * 100);
    std::printf("  text page, %d paragraphs, no pictures, Show to painted:        %7.1f ms\n", paragraphs,
                without);
    std::printf("  text page, %d paragraphs, %d PNG pictures of %d px, Show to painted: %7.1f ms (%+.0f %%; "
                "goal at most +%.0f %%: %s)\n",
                paragraphs, pictureCount, pictureWidth, with, (with / without - 1) * 100,
                (goalRatio - 1) * 100, verdict(with / without));
    std::printf("  the same, Show until the visible pictures are in:               %7.1f ms\n",
                BenchKit::Median(picturesIn));
    // The whole size counts four bytes a pixel: 50 x 2000 x 1000 x 4 is 400 MB, to set beside what
    // the drawer held after the first run's PNG page was read through.
    std::printf("  decoded pictures kept after reading the whole page:            %7.1f MB (at most %.0f MB; "
                "the %d pictures whole: %.0f MB)\n",
                cachedAfterReading / 1e6, TextPictures::budget / 1e6, pictureCount,
                pictureCount * double(pictureWidth) * (pictureWidth / 2) * 4 / 1e6);
    const double jpeg = BenchKit::Median(jpegPainted);
    // Measured against the same plain page as the PNG case, so the two percentages can be compared
    // directly.
    std::printf("  text page, %d paragraphs, %d JPEG pictures of %d px, Show to painted: %7.1f ms (%+.0f %%; "
                "goal at most +%.0f %%: %s)\n",
                paragraphs, pictureCount, pictureWidth, jpeg, (jpeg / without - 1) * 100,
                (goalRatio - 1) * 100, verdict(jpeg / without));
    std::printf("  the same, Show until the visible pictures are in:               %7.1f ms\n",
                BenchKit::Median(jpegIn));
    std::printf("  widths of the %d pictures from their headers:                  %7.1f ms\n", pictureCount,
                BenchKit::Median(headers));
    std::printf("  the same %d PNG pictures decoded whole:                        %7.1f ms\n", pictureCount,
                BenchKit::Median(decoded));
    std::printf("  the same %d PNG pictures decoded at 958 x 479:                 %7.1f ms\n", pictureCount,
                BenchKit::Median(pngScaled));
    std::printf("  the same %d pictures as JPEG decoded whole:                    %7.1f ms\n", pictureCount,
                BenchKit::Median(jpegWhole));
    std::printf("  the same %d JPEG pictures decoded at 958 x 479:                %7.1f ms\n", pictureCount,
                BenchKit::Median(jpegScaled));
    std::printf("  exam of %d questions, Show to painted:                         %7.1f ms\n", questionCount,
                BenchKit::Median(examShown));
    std::printf("  the same exam, Start to the questions painted:                 %7.1f ms\n",
                BenchKit::Median(examStarted));
    return 0;
}
