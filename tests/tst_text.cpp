/*
 * Drives a real MText page with short HTML texts and checks the resulting QTextDocument, the
 * pixels of the grabbed page and the cache behind page.Drawer(). initTestCase runs first and
 * writes the picture files the later tests rely on; entry() then turns HTML into a CourseEntry for
 * Show. Structure is read back through blocks() and pictureFormat(). Painting starts a decode
 * without waiting for it, so the decoding tests grab the page, wait in settle() and count pixels
 * with colours().
 */
#include "library/CourseContents.h"
#include "library/CourseDocument.h"
#include "text/MText.h"
#include "text/TextPictures.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QScroller>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {
// Takes the links the page hands to the desktop.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this by the name "open" through the meta-object system, so it has to
    // stay a slot that takes one QUrl.
    void open(const QUrl& url) { opened << url; }
};

// One paragraph as the tests compare it: a picture and text in the same Block mean that the
// picture did not get a line of its own.
struct Block
{
    QString text;
    int pictures = 0;
    bool centred = false;
};

// The document's blocks in order: their text without pictures, their pictures and their alignment.
QVector<Block> blocks(const QTextDocument* document)
{
    QVector<Block> found;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        Block b;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // Neighbouring characters with equal formats share a fragment, and a picture is one
            // character. Two equal pictures side by side arrive as one fragment of length 2, so
            // the length is added and not 1.
            if (it.fragment().charFormat().isImageFormat())
                b.pictures += it.fragment().length();
            else
                b.text += it.fragment().text();
        }
        b.centred = block.blockFormat().alignment() & Qt::AlignHCenter;
        found << b;
    }
    return found;
}

// Paints the page until every picture it shows has been decoded (or found unreadable).
bool settle(MText& page)
{
    // Listening starts before the first paint, so a Ready sent during grab() is not missed.
    QSignalSpy ready(page.Drawer(), &TextPictures::Ready);
    page.grab();
    while (page.Drawer()->Waiting()) {
        // A signal already recorded is not waited for again. Thirty seconds without one give
        // false, which the callers turn into a failure with QVERIFY; the macro returns without a
        // value and cannot stand here.
        if (ready.isEmpty() && !ready.wait(30000)) return false;
        // Cleared before the paint, so the next round sees just what arrives from here on. The
        // paint may ask for further pictures, which keeps the loop going.
        ready.clear();
        page.grab();
    }
    return true;
}

struct Colours
{
    int red = 0;
    int blue = 0;
    int placeholder = 0;
    QRect painted; // where the red and blue pixels are
};

// Sorts the pixels of a grab with room for blending: 230, 40, 40 still counts as red, while a mix
// of the two halves such as 128, 0, 128 counts as neither. The placeholder grey has to match
// exactly.
Colours colours(const QImage& shot)
{
    Colours found;
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
            const bool blue = c.blue() > 200 && c.red() < 60 && c.green() < 60;
            found.red += red;
            found.blue += blue;
            found.placeholder += c == QColor(0xF0, 0xF0, 0xF0);
            // Uniting 1 x 1 rectangles grows the smallest box around all of them, starting from a
            // null one.
            if (red || blue) found.painted |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

QTextImageFormat pictureFormat(const MText& page, int i)
{
    QTextCursor cursor(page.document());
    // charFormat() reports the character before the cursor, so the cursor goes one past the
    // picture. At the picture's own position it would give the format of what precedes it.
    cursor.setPosition(page.Pictures().at(i) + 1);
    return cursor.charFormat().toImageFormat();
}
} // namespace

// Qt Test calls the private slots in the order they are declared. Each test builds its own page or
// pages; the folder with the picture files is shared, and some tests add files to it.
class TestText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void headingIsTheLowerCaseTitle();
    void breakBeforeAPictureLeavesNoEmptyLine();
    void adjacentPicturesEachOnALine();
    void picturesFitThePageNeverEnlarged();
    void longPreformattedLineWraps();
    void unreadableAndForeignPictures();
    void onlyWebAndMailLinksOpen();
    void pageSettings();
    void shownPictureArrivesAtItsFittedSize();
    void pictureThatDoesNotDecodeKeepsItsPlaceholder();
    void closingWhileAPictureDecodes();
    void decodedPicturesStayWithinTheirBudget();

private:
    CourseEntry entry(const QString& html) const;
    QString picture(const QString& name, int width);

    QTemporaryDir course;
    QString folder;
};

// Writes the files once for all tests. If a check fails here, Qt Test does not run the tests that
// depend on them.
void TestText::initTestCase()
{
    QVERIFY(course.isValid());
    folder = CourseDocument::picturesFolder(course.path());
    QVERIFY(QDir().mkpath(folder));
    // The heights are a quarter of the widths: 2000 x 500 is too wide for an 800-pixel page, 300 x
    // 75 fits it.
    picture(QStringLiteral("wide.png"), 2000);
    picture(QStringLiteral("small.png"), 300);
    // Left half red, right half blue: drawn squeezed, cut or as the placeholder, the halves show it.
    QImage halves(2000, 500, QImage::Format_RGB32);
    halves.fill(Qt::blue);
    for (int y = 0; y < halves.height(); ++y)
        for (int x = 0; x < halves.width() / 2; ++x)
            halves.setPixel(x, y, qRgb(255, 0, 0));
    QVERIFY(halves.save(QDir(folder).filePath(QStringLiteral("halves.png"))));
    // A header that gives the size, and the picture data cut off soon after it starts.
    QFile whole(QDir(folder).filePath(QStringLiteral("halves.png")));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // Without the marker indexOf would give -1, and the cut file would hold 19 bytes, too few for
    // the size.
    QVERIFY(bytes.indexOf("IDAT") > 0);
    QFile cut(QDir(folder).filePath(QStringLiteral("cut.png")));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // Keeps the four letters of the marker and 16 bytes after them. A PNG gives its size before
    // this point, so reading the size succeeds and decoding the picture does not.
    cut.write(bytes.left(bytes.indexOf("IDAT") + 20));
    // A readable picture outside the allowed folder. It is 50 pixels wide against 16 for the
    // placeholder, so loading it would be noticed.
    QImage outside(50, 50, QImage::Format_RGB32);
    outside.fill(Qt::red);
    QVERIFY(outside.save(course.filePath(QStringLiteral("outside.png"))));
    // A working style sheet inside the allowed folder, so that refusing it has to rest on its kind
    // and not on its place.
    QFile style(QDir(folder).filePath(QStringLiteral("style.css")));
    QVERIFY(style.open(QIODevice::WriteOnly));
    style.write("p {color: red}");
    style.close();
    QFile broken(QDir(folder).filePath(QStringLiteral("broken.png")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
}

// Saves a plain picture in the pictures folder, which has to be set by then. The height check in
// picturesFitThePageNeverEnlarged relies on the ratio of 4 to 1.
QString TestText::picture(const QString& name, int width)
{
    QImage image(width, width / 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = QDir(folder).filePath(name);
    image.save(path);
    return path;
}

CourseEntry TestText::entry(const QString& html) const
{
    CourseEntry text;
    text.kind = CourseEntry::Text;
    text.title = QStringLiteral("Reading The Figure");
    text.html = CourseDocument::pageHtml(html, folder);
    return text;
}

void TestText::headingIsTheLowerCaseTitle()
{
    MText page;
    page.SetFolder(folder);
    page.resize(800, 600);
    CourseEntry text = entry(QStringLiteral("<p>Body</p>"));
    // The tags in the title must come out as visible characters, lower-cased with the rest, and
    // not as italics.
    text.title = QStringLiteral("Reading <i>The</i> Figure");
    page.Show(text);
    const QVector<Block> found = blocks(page.document());
    QCOMPARE(found.first().text, QStringLiteral("reading <i>the</i> figure"));
    QVERIFY(found.first().centred);
    QCOMPARE(found.last().text, QStringLiteral("Body"));
    QCOMPARE(page.document()->begin().next().blockFormat().lineHeight(), 125.0);
    QCOMPARE(page.document()->begin().next().blockFormat().lineHeightType(),
             int(QTextBlockFormat::ProportionalHeight));
}

// The expected blocks are 0 the heading, 1 Before, 2 the picture and 3 After. A break kept in
// front of the picture would leave a line separator behind Before or add a block, and either fails
// the exact comparisons.
void TestText::breakBeforeAPictureLeavesNoEmptyLine()
{
    MText page;
    page.SetFolder(folder);
    page.resize(800, 600);
    page.Show(entry(QStringLiteral("<p>Before<br>\n<img src=\"/img/small.png\">After</p>")));
    const QVector<Block> found = blocks(page.document());
    QCOMPARE(found.size(), 4);
    QCOMPARE(found.at(1).text, QStringLiteral("Before"));
    QVERIFY(!found.at(1).centred);
    QCOMPARE(found.at(2).pictures, 1);
    QCOMPARE(found.at(2).text, QString());
    QVERIFY(found.at(2).centred);
    QCOMPARE(found.at(3).text, QStringLiteral("After"));
    QVERIFY(!found.at(3).centred);
    const QTextBlockFormat format = page.document()->findBlock(page.Pictures().at(0)).blockFormat();
    QCOMPARE(format.topMargin(), 5.0);
    QCOMPARE(format.bottomMargin(), 10.0);
}

void TestText::adjacentPicturesEachOnALine()
{
    MText page;
    page.SetFolder(folder);
    page.resize(800, 600);
    page.Show(
        entry(QStringLiteral("<p>Text <img src=\"/img/small.png\"><img src=\"/img/small.png\">"
                             "<img src=\"/img/wide.png\"> more</p><p><img src=\"/img/wide.png\"></p>")));
    QCOMPARE(page.Pictures().size(), 4);
    QVector<Block> found = blocks(page.document());
    found.removeFirst(); // the heading
    QCOMPARE(found.size(), 6);
    QCOMPARE(found.at(0).text.trimmed(), QStringLiteral("Text"));
    // With the heading removed, 1 to 3 are the pictures between the words and 5 is the one in the
    // second paragraph.
    for (int i : {1, 2, 3, 5}) {
        QCOMPARE(found.at(i).pictures, 1);
        QCOMPARE(found.at(i).text, QString());
        QVERIFY(found.at(i).centred);
    }
    QCOMPARE(found.at(4).text.trimmed(), QStringLiteral("more"));
    QVERIFY(!found.at(4).centred);
}

void TestText::picturesFitThePageNeverEnlarged()
{
    MText page;
    page.SetFolder(folder);
    page.resize(800, 600);
    page.Show(entry(QStringLiteral("<p><img src=\"/img/wide.png\"></p><p><img src=\"/img/small.png\"></p>")));
    // The page leaves 42 pixels beside a picture: 800 - 42 = 758. The height is 500 * 758 / 2000 =
    // 189.5, cut to 189.
    QCOMPARE(pictureFormat(page, 0).width(), 758.0);
    QCOMPARE(pictureFormat(page, 0).height(), 189.0);
    QCOMPARE(pictureFormat(page, 0).property(QTextFormat::UserProperty).toInt(), 2000);
    QCOMPARE(pictureFormat(page, 0).property(QTextFormat::ImageQuality).toInt(), 100);
    QCOMPARE(pictureFormat(page, 1).width(), 300.0);
    // Resizing fits them again.
    page.resize(500, 600);
    QCOMPARE(pictureFormat(page, 0).width(), 458.0);
    QCOMPARE(pictureFormat(page, 1).width(), 300.0);
    page.resize(300, 600);
    // 300 - 42 = 258, so now the small picture shrinks too. At 1200 it has to be back at 300,
    // which would fail if the fit started from the shrunk width.
    QCOMPARE(pictureFormat(page, 1).width(), 258.0);
    page.resize(1200, 600);
    QCOMPARE(pictureFormat(page, 1).width(), 300.0);
    // The shown picture keeps its proportions.
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QTextBlock pictureBlock = page.document()->findBlock(page.Pictures().at(1));
    QVERIFY(pictureBlock.layout()->boundingRect().height() >= 300 / 4);
}

void TestText::longPreformattedLineWraps()
{
    MText page;
    page.SetFolder(folder);
    page.resize(400, 600);
    // 1000 characters without a line break, several times what fits across a 400-pixel page.
    page.Show(
        entry(QStringLiteral("<pre>") + QStringLiteral("word ").repeated(200) + QStringLiteral("</pre>")));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QTextBlock pre = page.document()->lastBlock();
    QVERIFY(pre.text().startsWith(QStringLiteral("word")));
    QVERIFY(pre.layout()->lineCount() > 5);
    QVERIFY(page.horizontalScrollBar()->maximum() == 0);
}

void TestText::unreadableAndForeignPictures()
{
    MText page;
    page.SetFolder(folder);
    page.resize(800, 600);
    page.Show(entry(
        QStringLiteral("<p><img src=\"/img/broken.png\"><img src=\"/img/missing.png\">"
                       "<img src=\"http://127.0.0.1:9/remote.png\"><img src=\"/img/../outside.png\"></p>")));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.Pictures().size(), 4);
    for (int i = 0; i < 4; ++i) {
        // -1 marks a picture whose width is unknown. With neither width nor height set, the layout
        // takes the size of the image it is given, here the placeholder.
        QCOMPARE(pictureFormat(page, i).property(QTextFormat::UserProperty).toInt(), -1);
        QVERIFY(!pictureFormat(page, i).hasProperty(QTextFormat::ImageWidth));
        QVERIFY(!pictureFormat(page, i).hasProperty(QTextFormat::ImageHeight));
    }
    page.grab();
    // Only the pictures folder is read; nothing else is loaded from anywhere, not even by the document's
    // own fall-back to local files.
    // A refused picture is the 16-pixel placeholder; a shown one has its own size.
    const auto loaded = [&page](int type, const QUrl& url) {
        // A document resource can be held as an image, a pixmap or raw bytes, so each form is
        // tried in turn. If none gives a picture, the width is 0 and the answer is false.
        const QVariant r = page.document()->resource(type, url);
        QImage picture = qvariant_cast<QImage>(r);
        if (picture.isNull()) picture = qvariant_cast<QPixmap>(r).toImage();
        if (picture.isNull()) picture = QImage::fromData(qvariant_cast<QByteArray>(r));
        return picture.width() > 16;
    };
    const int image = QTextDocument::ImageResource;
    // These two have to succeed, or the refusals below would also pass with a check that finds
    // nothing at all.
    QVERIFY(loaded(image, QUrl::fromLocalFile(QDir(folder).filePath("wide.png"))));
    QVERIFY(loaded(image, QUrl(QDir(folder).filePath("wide.png"))));
    QVERIFY(!loaded(image, QUrl(QStringLiteral("http://127.0.0.1:9/remote.png"))));
    QVERIFY(!loaded(image, QUrl(course.filePath(QStringLiteral("outside.png")))));
    QVERIFY(!loaded(image, QUrl::fromLocalFile(course.filePath(QStringLiteral("outside.png")))));
    QVERIFY(!loaded(image, QUrl(QDir(folder).filePath("../outside.png"))));
    // Nor any other kind of resource, such as a style sheet the page links to.
    QVERIFY(page.document()
                ->resource(QTextDocument::StyleSheetResource,
                           QUrl::fromLocalFile(QDir(folder).filePath("style.css")))
                .toString()
                .trimmed()
                .isEmpty());
}

void TestText::onlyWebAndMailLinksOpen()
{
    LinkRecorder recorder;
    const QStringList schemes{"http", "https", "mailto", "file", "javascript", "ftp", "smb"};
    // The refused schemes get a handler too, so that a link let through by mistake is recorded
    // here and does not start a program on the desktop.
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    MText page;
    page.SetFolder(folder);
    page.Show(entry(QStringLiteral("<p><a href=\"https://example.test/\">web</a></p>")));
    for (const char* link : {"https://example.test/a", "http://example.test/b", "mailto:someone@example.test",
                             "file:///etc/passwd", "javascript:alert(1)", "ftp://example.test/",
                             "smb://host/share", "relative.html"})
        emit page.anchorClicked(QUrl(QString::fromLatin1(link)));
    // Removed before the comparison, because a failing QCOMPARE returns at once and would leave
    // the handlers set for the tests that follow.
    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(recorder.opened, (QList<QUrl>{QUrl("https://example.test/a"), QUrl("http://example.test/b"),
                                           QUrl("mailto:someone@example.test")}));
    // The page itself never navigates.
    QVERIFY(page.source().isEmpty());
    QVERIFY(!page.openLinks());
}

void TestText::pageSettings()
{
    MText page;
    QCOMPARE(page.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(page.frameShape(), QFrame::NoFrame);
    QCOMPARE(page.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(page.contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(page.actions().isEmpty());
    QVERIFY(QScroller::hasScroller(page.viewport()));
    QCOMPARE(page.document()->documentMargin(), 20.0);
    // Every shown document keeps the page's font.
    QFont font = page.font();
    // A size other than the default, so the comparison below fails if Show leaves the document
    // with the application's font.
    font.setPointSize(font.pointSize() + 3);
    page.setFont(font);
    page.Show(entry(QStringLiteral("<p>Body</p>")));
    QCOMPARE(page.document()->defaultFont(), font);
    QCOMPARE(page.document()->defaultStyleSheet(), QStringLiteral("pre {white-space: normal}"));
}

void TestText::shownPictureArrivesAtItsFittedSize()
{
    MText page;
    page.SetFolder(folder);
    page.resize(800, 600);
    page.Show(entry(QStringLiteral("<p>Above</p><p><img src=\"/img/halves.png\"></p>")));
    const QString path = QDir(folder).filePath(QStringLiteral("halves.png"));

    // First a plain box of the picture's size: nothing is decoded while the page is drawn.
    Colours first = colours(page.grab().toImage());
    QCOMPARE(first.red + first.blue, 0);
    // Nine tenths of 758 x 189 = 143262 pixels; the rest is room for a sign drawn in the box.
    QVERIFY(first.placeholder >= 758 * 189 * 9 / 10);
    QVERIFY(page.Drawer()->Waiting());

    // Then the picture itself, decoded at the size it is shown and no larger.
    QVERIFY(settle(page));
    Colours shown = colours(page.grab().toImage());
    QVERIFY(shown.placeholder < 100);
    // The halves may differ by two columns of 189 pixels. A picture cut off at one side would
    // differ by more.
    QVERIFY(qAbs(shown.red - shown.blue) < 2 * 189);
    QVERIFY(qAbs(shown.painted.width() - 758) <= 1);
    QVERIFY(qAbs(shown.painted.height() - 189) <= 1);
    // The cache is asked for an exact size, so the null for 2000 x 500 shows that the full-size
    // picture was not kept.
    QCOMPARE(page.Drawer()->Cached(path, QSize(758, 189)).size(), QSize(758, 189));
    QVERIFY(page.Drawer()->Cached(path, QSize(2000, 500)).isNull());

    // A resize fits it again: the picture at its former size stands in, never the box, until the new
    // size is decoded.
    page.resize(500, 600);
    Colours resized = colours(page.grab().toImage());
    // The 458-pixel version is not decoded yet, so these pixels come from the 758-pixel one drawn
    // smaller.
    QVERIFY(resized.red > 0 && resized.blue > 0);
    QVERIFY(resized.placeholder < 100);
    QVERIFY(settle(page));
    // 500 - 42 = 458 for the width, and 500 * 458 / 2000 = 114.5, cut to 114, for the height.
    QCOMPARE(page.Drawer()->Cached(path, QSize(458, 114)).size(), QSize(458, 114));
    resized = colours(page.grab().toImage());
    QVERIFY(qAbs(resized.painted.width() - 458) <= 1);
}

void TestText::pictureThatDoesNotDecodeKeepsItsPlaceholder()
{
    MText page;
    page.SetFolder(folder);
    page.resize(800, 600);
    page.Show(entry(QStringLiteral("<p><img src=\"/img/cut.png\"></p>")));
    // Its header gives its size, so it has its room on the page ...
    QCOMPARE(pictureFormat(page, 0).width(), 758.0);
    QVERIFY(settle(page));
    // ... which keeps the box with the missing-picture sign in its middle, and it is not tried again.
    const QImage shot = page.grab().toImage();
    QVERIFY(!page.Drawer()->Waiting());
    QVERIFY(colours(shot).placeholder >= 758 * 189 * 9 / 10);
    // The box: the rows mostly of its colour (a letter's edge may have it too).
    const QRect box = [&shot] {
        QRect r;
        for (int y = 0; y < shot.height(); ++y) {
            QRect row;
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) == QColor(0xF0, 0xF0, 0xF0)) row |= QRect(x, y, 1, 1);
            // A row spans from its first to its last grey pixel, so the rows through the sign
            // still measure 758. The limit of 700 drops rows where just the edges of letters are
            // grey.
            if (row.width() > 700) r |= row;
        }
        return r;
    }();
    QCOMPARE(box.size(), QSize(758, 189));
    // Counts what is not grey inside the box: more than 20 pixels show that a sign is there, at
    // most 256 that it is no larger than 16 x 16.
    int sign = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            sign += shot.pixelColor(x, y) != QColor(0xF0, 0xF0, 0xF0);
    QVERIFY(sign > 20 && sign <= 16 * 16);
    QVERIFY(box.contains(QRect(box.center() - QPoint(8, 8), QSize(16, 16))));
    QVERIFY(
        page.Drawer()->Cached(QDir(folder).filePath(QStringLiteral("cut.png")), QSize(758, 189)).isNull());
}

void TestText::closingWhileAPictureDecodes()
{
    // 18 million pixels, enough work that a decode is likely to be still running when its page is
    // destroyed.
    QImage large(6000, 3000, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    QVERIFY(large.save(QDir(folder).filePath(QStringLiteral("large.png"))));
    for (int i = 0; i < 3; ++i) {
        auto* page = new MText;
        page->SetFolder(folder);
        page->resize(800, 600);
        page->Show(entry(QStringLiteral("<p><img src=\"/img/large.png\"></p>")));
        page->grab();
        QVERIFY(page->Drawer()->Waiting());
        // The first page goes at once and the other two through the event queue, so both ways of
        // closing meet a pending decode. Beyond the check for waiting, the test passes by not
        // crashing.
        if (i == 0)
            delete page;
        else
            page->deleteLater();
    }
    // What the decodes leave behind is delivered to nobody.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void TestText::decodedPicturesStayWithinTheirBudget()
{
    // 24 pictures of 1000 x 1000 decoded at 4 MB each: more than the cache keeps.
    QString html;
    for (int i = 0; i < 24; ++i) {
        QImage square(1000, 1000, QImage::Format_RGB32);
        square.fill(QColor::fromHsv(i * 15, 200, 200));
        QVERIFY(square.save(QDir(folder).filePath(QStringLiteral("square%1.png").arg(i))));
        html += QStringLiteral("<p>Picture %1</p><p><img src=\"/img/square%1.png\"></p>").arg(i);
    }
    MText page;
    page.SetFolder(folder);
    // 1042 - 42 = 1000, so each square is shown and decoded at its natural size. All 24 would take
    // 96 MB.
    page.resize(1042, 600);
    page.Show(entry(html));
    QCOMPARE(page.Pictures().size(), 24);
    const auto path = [this](int i) { return QDir(folder).filePath(QStringLiteral("square%1.png").arg(i)); };
    for (int i = 0; i < 24; ++i) {
        QTextCursor cursor(page.document());
        cursor.setPosition(page.Pictures().at(i));
        // Brings the picture into view, so that the paint in settle asks for it.
        page.setTextCursor(cursor);
        page.ensureCursorVisible();
        QVERIFY(settle(page));
        QCOMPARE(page.Drawer()->Cached(path(i), QSize(1000, 1000)).size(), QSize(1000, 1000));
        // Checked after each picture, since the limit has to hold on the way and not just at the
        // end.
        QVERIFY(page.Drawer()->CachedBytes() <= TextPictures::budget);
    }
    // The pictures read longest ago made room; scrolled back to, they are decoded again.
    QVERIFY(page.Drawer()->Cached(path(0), QSize(1000, 1000)).isNull());
    page.verticalScrollBar()->setValue(0);
    QVERIFY(settle(page));
    QCOMPARE(page.Drawer()->Cached(path(0), QSize(1000, 1000)).size(), QSize(1000, 1000));
}

QTEST_MAIN(TestText)
#include "tst_text.moc"
