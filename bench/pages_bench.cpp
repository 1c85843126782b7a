// Showing a long text page with many large pictures, the same page without them, and an exam of 100
// questions: from Show to the visible part painted. Run with QT_QPA_PLATFORM=offscreen; prints medians.

#include "app/Resources.h"
#include "app/Startup.h"
#include "exam/BLoad.h"
#include "exam/MExam.h"
#include "library/CourseDocument.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "text/MText.h"
#include "text/TextRules.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int paragraphs = 200;
constexpr int pictureCount = 50;
constexpr int pictureWidth = 2000;
constexpr int questionCount = 100;
constexpr int runs = 7;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// 200 paragraphs of ordinary length, a picture after every fourth when withPictures.
QString pageHtml(bool withPictures)
{
    QString html;
    for (int i = 0; i < paragraphs; ++i) {
        html += QStringLiteral("<p>Paragraph %1. ").arg(i + 1) +
                QStringLiteral("A sentence of a course's reading page, long enough to wrap on a wide page. ")
                    .repeated(4) +
                QStringLiteral("</p>");
        if (withPictures && i % (paragraphs / pictureCount) == 0)
            html += QStringLiteral("<br>\n<img src=\"/img/p%1.png\">").arg(i / (paragraphs / pictureCount));
    }
    return html;
}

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

    const QString folder = CourseDocument::picturesFolder(home.path());
    QDir().mkpath(folder);
    for (int i = 0; i < pictureCount; ++i) {
        QImage picture(pictureWidth, pictureWidth / 2, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 7 % 360, 160, 200));
        picture.save(QDir(folder).filePath(QStringLiteral("p%1.png").arg(i)));
    }

    std::vector<double> plain, pictured, plainLaidOut, picturedLaidOut, headers, decoded, examShown,
        examStarted;
    for (int run = 0; run < runs; ++run) {
        for (bool withPictures : {false, true}) {
            MText page;
            page.SetFolder(folder);
            page.resize(1000, 800);
            CourseEntry entry;
            entry.kind = CourseEntry::Text;
            entry.title = QStringLiteral("A long reading");
            entry.html = CourseDocument::pageHtml(pageHtml(withPictures), folder);
            QElapsedTimer clock;
            clock.start();
            page.Show(entry);
            page.document()->documentLayout()->documentSize();
            (withPictures ? picturedLaidOut : plainLaidOut).push_back(clock.nsecsElapsed() / 1e6);
            QApplication::processEvents();
            page.grab();
            (withPictures ? pictured : plain).push_back(clock.nsecsElapsed() / 1e6);
        }

        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < pictureCount; ++i)
            TextRules::naturalWidth(QDir(folder).filePath(QStringLiteral("p%1.png").arg(i)));
        headers.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        for (int i = 0; i < pictureCount; ++i)
            QImage(QDir(folder).filePath(QStringLiteral("p%1.png").arg(i))).width();
        decoded.push_back(clock.nsecsElapsed() / 1e6);

        MExam page;
        page.resize(1000, 800);
        page.show();
        clock.restart();
        page.Show(exam());
        QApplication::processEvents();
        page.grab();
        examShown.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        emit page.StartButton()->Clicked();
        QApplication::processEvents();
        page.grab();
        examStarted.push_back(clock.nsecsElapsed() / 1e6);
    }

    const double without = median(plain);
    const double with = median(pictured);
    const double withoutLaidOut = median(plainLaidOut);
    const double withLaidOut = median(picturedLaidOut);
    std::printf("pages, median of %d runs (page 1000 x 800)\n", runs);
    std::printf("  text page, %d paragraphs, no pictures, Show to laid out:       %7.1f ms\n", paragraphs,
                withoutLaidOut);
    std::printf("  text page, %d paragraphs, %d pictures of %d px, Show to laid out: %7.1f ms (+%.0f %%)\n",
                paragraphs, pictureCount, pictureWidth, withLaidOut,
                (withLaidOut / withoutLaidOut - 1) * 100);
    std::printf("  text page, %d paragraphs, no pictures, Show to painted:        %7.1f ms\n", paragraphs,
                without);
    std::printf("  text page, %d paragraphs, %d pictures of %d px, Show to painted: %7.1f ms (+%.0f %%)\n",
                paragraphs, pictureCount, pictureWidth, with, (with / without - 1) * 100);
    std::printf("  widths of the %d pictures from their headers:                  %7.1f ms\n", pictureCount,
                median(headers));
    std::printf("  the same %d pictures decoded whole:                            %7.1f ms\n", pictureCount,
                median(decoded));
    std::printf("  exam of %d questions, Show to painted:                         %7.1f ms\n", questionCount,
                median(examShown));
    std::printf("  the same exam, Start to the questions painted:                 %7.1f ms\n",
                median(examStarted));
    return 0;
}
