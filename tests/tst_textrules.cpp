#include "text/TextRules.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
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

private:
    QTemporaryDir dir;
};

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
    QTest::newRow("png cut after its header") << QByteArray("PNG") << 64 << 2000;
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
        QBuffer buffer(&bytes);
        bytes.clear();
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, format.constData()));
        // The pixels are gone: only the header can give the width.
        if (keep) bytes.truncate(keep);
    }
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
    QTest::newRow("leaving the folder") << "/course/data/../secret.png"
                                        << "";
    QTest::newRow("a sibling with the same prefix") << "/course/data2/a.png"
                                                    << "";
    QTest::newRow("another folder") << "/etc/passwd"
                                    << "";
    QTest::newRow("relative") << "a.png"
                              << "";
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

QTEST_GUILESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
