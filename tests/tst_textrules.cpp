/*
 * Checks the text rules as plain functions, without a page or a window: which breaks are dropped,
 * how large a picture is shown, how its size is read, which addresses count as the course's
 * pictures and how titles keep their order in mixed directions. Each test is a pair of slots: the
 * one ending in _data fills a table, and its partner runs once for every row and fetches the
 * columns by name. Names and types of the columns therefore have to agree between the two.
 */
#include "text/PublisherHtml.h"
#include "text/TextDirection.h"
#include "text/TextRules.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QUrl>
#include <QtTest>

class TestTextRules : public QObject
{
    Q_OBJECT
private slots:
    void breaksBeforeBlocks_data();
    void breaksBeforeBlocks();
    void fittedWidths_data();
    void fittedWidths();
    void naturalWidthFromTheHeaderAlone_data();
    void naturalWidthFromTheHeaderAlone();
    void picturesOnlyFromThePicturesFolder_data();
    void picturesOnlyFromThePicturesFolder();
    void publisherHtmlLoadsOnlyTheCoursesPictures_data();
    void publisherHtmlLoadsOnlyTheCoursesPictures();
    void isolatedTitlesKeepTheirOrder_data();
    void isolatedTitlesKeepTheirOrder();

private:
    // Shared by the rows of the size test, which name their files after the row and so do not
    // overwrite each other.
    QTemporaryDir dir;
};

// A break goes when nothing but white space stands between it and a picture or a preformatted
// block. The last four rows pin down what has to stay, including forms that HTML treats as the
// same break but the rule does not match.
void TestTextRules::breaksBeforeBlocks_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    QTest::newRow("br, line feed, img") << "<p>a<br>\n<img src='x.png'></p>"
                                        << "<p>a<img src='x.png'></p>";
    QTest::newRow("self-closed br before pre") << "a<br/>  <pre>x</pre>"
                                               << "a<pre>x</pre>";
    QTest::newRow("every occurrence") << "<br><img src=1><br> <img src=2>"
                                      << "<img src=1><img src=2>";
    QTest::newRow("upper-case BR stays") << "a<BR><img src=x>"
                                         << "a<BR><img src=x>";
    QTest::newRow("br before text stays") << "a<br>b<img src=x>"
                                          << "a<br>b<img src=x>";
    QTest::newRow("br before a paragraph stays") << "a<br><p>b</p>"
                                                 << "a<br><p>b</p>";
    QTest::newRow("spaced br is not matched") << "a<br /><img src=x>"
                                              << "a<br /><img src=x>";
}

void TestTextRules::breaksBeforeBlocks()
{
    QFETCH(QString, html);
    // QTEST fetches the column "expected" itself and compares the result with it, so only the
    // input needs a QFETCH.
    QTEST(TextRules::dropBreaks(html), "expected");
}

void TestTextRules::fittedWidths_data()
{
    QTest::addColumn<int>("natural");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("width");
    QTest::newRow("2000 on 800 shrinks to 758") << 2000 << 800 << 758;
    QTest::newRow("300 on 800 stays") << 300 << 800 << 300;
    QTest::newRow("300 on 343 stays") << 300 << 343 << 300;
    // The boundary of the 42 pixels kept free: 342 - 42 = 300 just fits, while 341 - 42 = 299
    // takes one pixel off.
    QTest::newRow("300 on 342 stays") << 300 << 342 << 300;
    QTest::newRow("300 on 341 shrinks") << 300 << 341 << 299;
    QTest::newRow("unreadable stays unreadable") << -1 << 800 << -1;
}

void TestTextRules::fittedWidths()
{
    QFETCH(int, natural);
    QFETCH(int, page);
    QTEST(TextRules::fittedWidth(natural, page), "width");
    QFETCH(int, width);
    // Heights follow in proportion, for a picture half as high as wide.
    QCOMPARE(TextRules::fittedHeight(natural > 0 ? QSize(natural, natural / 2) : QSize(), width),
             width > 0 ? width / 2 : -1);
}

void TestTextRules::naturalWidthFromTheHeaderAlone_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("keep"); // bytes of the file kept; 0 keeps it whole
    QTest::addColumn<int>("width");
    QTest::newRow("png") << QByteArray("PNG") << 0 << 2000;
    // A PNG gives its size within its first 33 bytes, so 64 bytes include it and little more.
    QTest::newRow("png cut after its header") << QByteArray("PNG") << 64 << 2000;
    // A JPEG usually gives its size after its quantisation tables, so more has to be kept.
    QTest::newRow("jpeg cut after its header") << QByteArray("JPG") << 700 << 2000;
    QTest::newRow("not a picture") << QByteArray() << 0 << -1;
}

void TestTextRules::naturalWidthFromTheHeaderAlone()
{
    QFETCH(QByteArray, format);
    QFETCH(int, keep);
    QVERIFY(dir.isValid());
    QByteArray bytes = "this is no picture at all";
    if (!format.isEmpty()) {
        QImage image(2000, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The buffer writes into bytes itself, so the encoded picture takes the place of the text
        // and needs no copying back.
        QBuffer buffer(&bytes);
        bytes.clear();
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, format.constData()));
        // The pixels are gone: only the header can give the width.
        if (keep) bytes.truncate(keep);
    }
    // The name is the row's and has no picture suffix, so the format has to be found from the
    // content.
    const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QTEST(TextRules::naturalWidth(path), "width");
    QCOMPARE(TextRules::naturalSize(path), format.isEmpty() ? QSize() : QSize(2000, 40));
    QCOMPARE(TextRules::naturalWidth(dir.filePath(QStringLiteral("missing.png"))), -1);
}

void TestTextRules::picturesOnlyFromThePicturesFolder_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a path inside") << "/course/data/a.png"
                                   << "/course/data/a.png";
    QTest::newRow("a deeper path") << "/course/data/shelf/b.png"
                                   << "/course/data/shelf/b.png";
    QTest::newRow("a file address inside") << "file:///course/data/a.png"
                                           << "/course/data/a.png";
    // Starts with the folder's path but means /course/secret.png, so the dots have to be resolved
    // before the comparison.
    QTest::newRow("leaving the folder") << "/course/data/../secret.png"
                                        << "";
    // As text /course/data is a prefix of /course/data2, so the match has to end at a path
    // separator.
    QTest::newRow("a sibling with the same prefix") << "/course/data2/a.png"
                                                    << "";
    QTest::newRow("another folder") << "/etc/passwd"
                                    << "";
    QTest::newRow("relative") << "a.png"
                              << "";
    // The path part of this address and of the two below lies inside the folder; only the scheme
    // or the host tells them apart.
    QTest::newRow("remote") << "http://example.test/course/data/a.png"
                            << "";
    QTest::newRow("another scheme") << "qrc:/course/data/a.png"
                                    << "";
    QTest::newRow("host-relative") << "//example.test/course/data/a.png"
                                   << "";
}

void TestTextRules::picturesOnlyFromThePicturesFolder()
{
    QFETCH(QString, address);
    QTEST(TextRules::localPicture(QUrl(address), QStringLiteral("/course/data")), "expected");
}

void TestTextRules::publisherHtmlLoadsOnlyTheCoursesPictures_data()
{
    // %1 is the course's pictures folder, %2 a folder outside every course.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("gone"); // must not be in what the label gets
    QTest::addColumn<QString>("kept"); // must be
    // An empty second column marks a row that has to come through unchanged.
    QTest::newRow("plain text") << "<p>see <b>this</b></p>" << QString() << "<p>see <b>this</b></p>";
    QTest::newRow("the course's picture")
        << "<p>a<img src=\"%1/a.png\">b</p>" << QString() << "<p>a<img src=\"%1/a.png\">b</p>";
    QTest::newRow("a picture elsewhere") << "<p>a<img src=\"%2/red.png\">b</p>"
                                         << "%2"
                                         << "ab";
    QTest::newRow("a device") << "<p>a<img src=\"/dev/zero\">b</p>"
                              << "/dev/zero"
                              << "ab";
    QTest::newRow("a file address elsewhere") << "<img src=\"file://%2/red.png\">b"
                                              << "%2"
                                              << "b";
    QTest::newRow("leaving the folder") << "<img src=\"%1/../../red.png\">b"
                                        << "red.png"
                                        << "b";
    QTest::newRow("relative to the program") << "<img src=\"red.png\">b"
                                             << "red.png"
                                             << "b";
    QTest::newRow("the web") << "<img src=\"http://example.test/p.png\">b"
                             << "example.test"
                             << "b";
    QTest::newRow("a data address") << "<img src=\"data:image/png;base64,iVBORw0KGgo=\">b"
                                    << "data:"
                                    << "b";
    // The foreign picture goes and the course's own stays, so each picture is judged by itself.
    QTest::newRow("both") << "<img src=\"%2/red.png\"><img src=\"%1/a.png\">b"
                          << "%2"
                          << "%1/a.png";
    // From here on the address is not in an img but in an attribute, in CSS or in a style sheet
    // link. It has to go while the text around it survives.
    QTest::newRow("a table's background") << "<table background=\"%2/red.png\"><tr><td>b</td></tr></table>"
                                          << "%2"
                                          << "b";
    QTest::newRow("a cell's background") << "<table><tr><td background=\"%2/red.png\">b</td></tr></table>"
                                         << "%2"
                                         << "b";
    QTest::newRow("a CSS background") << "<div style=\"background-image: url(%2/red.png)\">b</div>"
                                      << "%2"
                                      << "b";
    QTest::newRow("the body's background") << "<body background=\"%2/red.png\">b</body>"
                                           << "%2"
                                           << "b";
    QTest::newRow("a style sheet") << "<link rel=\"stylesheet\" type=\"text/css\" href=\"%2/s.css\"><p>b</p>"
                                   << "%2"
                                   << "b";
    QTest::newRow("an imported style sheet") << "<style>@import url(%2/s.css);</style><p>b</p>"
                                             << "%2"
                                             << "b";
}

void TestTextRules::publisherHtmlLoadsOnlyTheCoursesPictures()
{
    QFETCH(QString, html);
    QFETCH(QString, gone);
    QFETCH(QString, kept);
    // Fresh folders for every row. No picture is put in either, and the data folder is not
    // created, so the expected results rest on the addresses.
    QTemporaryDir course, elsewhere;
    const QString pictures = QDir(course.path()).filePath(QStringLiteral("data"));
    // Works on a copy, because replace() changes its string in place. All three columns are filled
    // the same way, so they speak of the same folders.
    const auto fill = [&](const QString& text) {
        return QString(text).replace("%1", pictures).replace("%2", elsewhere.path());
    };
    const QString safe = PublisherHtml::Safe(fill(html), pictures);
    // Every string contains the empty string, so without the condition the rows with nothing to
    // remove would fail.
    if (!gone.isEmpty()) QVERIFY2(!safe.contains(fill(gone)), qPrintable(safe));
    QVERIFY2(safe.contains(fill(kept)), qPrintable(safe));
    // What the rule keeps stays as the publisher wrote it.
    if (gone.isEmpty()) QCOMPARE(safe, fill(html));
    // Without a folder no picture is the course's.
    QVERIFY(!PublisherHtml::Safe(fill(html), QString()).contains(QStringLiteral("<img")));
}

namespace {
const QString rlm = QString(QChar(0x200F));
const QString lrm = QString(QChar(0x200E));
const QString persian = QStringLiteral("\u0631\u0646\u06AF\u0647\u0627"); // "colours"

// The visual centre of the character at index, laid out as one line in a paragraph of that direction.
qreal centreOf(const QString& text, Qt::LayoutDirection direction, int index)
{
    QTextLayout layout(text);
    QTextOption option;
    // Sets the direction of the paragraph outright, as the interface does, in place of one guessed
    // from the text.
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Far wider than the titles, so the one line created holds the whole text.
    line.setLineWidth(100000);
    layout.endLayout();
    // cursorToX may change the index it is given, so each edge gets its own copy. Leading and
    // trailing edges swap sides in right-to-left text; their mean is the centre either way.
    int leading = index;
    int trailing = index;
    return (line.cursorToX(&leading, QTextLine::Leading) + line.cursorToX(&trailing, QTextLine::Trailing)) /
           2;
}
} // namespace

void TestTextRules::isolatedTitlesKeepTheirOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("direction");
    // Two characters of the text, of which this one has to be drawn to the left of the next.
    QTest::addColumn<QChar>("left");
    QTest::addColumn<QChar>("right");
    const int rtl = Qt::RightToLeft;
    const int ltr = Qt::LeftToRight;
    using TextDirection::isolated;
    // Numbered as the contents rows number them, after the interface's direction mark.
    QTest::newRow("English title, Persian interface: the number before it")
        << rlm + isolated(QStringLiteral("1. Colours and motion")) << rtl << QChar('1') << QChar('C');
    // The contrast to the row above: the bare number follows the right-to-left paragraph and lands
    // to the right of the title.
    QTest::newRow("not isolated, the number goes after it")
        << rlm + QStringLiteral("1. Colours and motion") << rtl << QChar('C') << QChar('1');
    // The first letter inside is Persian, so the title runs right to left within a left-to-right
    // row: the number at the right, the word to its left.
    QTest::newRow("Persian title, English interface: the number at its right")
        << lrm + isolated(QStringLiteral("1. ") + persian) << ltr << persian.at(0) << QChar('1');
    QTest::newRow("Persian title, Persian interface")
        << rlm + isolated(QStringLiteral("2. ") + persian) << rtl << persian.at(0) << QChar('2');
    QTest::newRow("English title, English interface")
        << lrm + isolated(QStringLiteral("3. Counting")) << ltr << QChar('3') << QChar('C');
    // Not isolated, a closing question mark would follow the paragraph and move to the left of the
    // title.
    QTest::newRow("a question mark stays at the end of an English title")
        << rlm + isolated(QStringLiteral("What is C++?")) << rtl << QChar('W') << QChar('?');
    QTest::newRow("a numbered name inside a Persian sentence stays whole")
        << QStringLiteral("\u062D\u0630\u0641 ") + isolated(QStringLiteral("2. Intro")) +
               QStringLiteral("\u061F")
        << rtl << QChar('2') << QChar('I');
}

void TestTextRules::isolatedTitlesKeepTheirOrder()
{
    QFETCH(QString, text);
    QFETCH(int, direction);
    QFETCH(QChar, left);
    QFETCH(QChar, right);
    const auto dir = Qt::LayoutDirection(direction);
    // indexOf takes the first occurrence, so a row has to name characters that first occur where
    // they are meant.
    QVERIFY2(centreOf(text, dir, text.indexOf(left)) < centreOf(text, dir, text.indexOf(right)),
             qPrintable(text));
}

QTEST_MAIN(TestTextRules)
#include "tst_textrules.moc"
