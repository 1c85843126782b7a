/*
 * Checks the icons, bitmaps, fonts and translations that are compiled into the program, using Qt
 * Test. The _data slots list the rows, and the slot of the same name then runs once for each row.
 * Images are judged by rendering them and counting the pixels that are not fully transparent.
 * Translations are checked by parsing the .ts sources and comparing them with the compiled :/qm
 * resources and with KEYS.md, so the source tree must be present at run time. main creates the
 * application object and registers the resources before a test runs.
 */
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>

// The resources live in the static core library; without these calls the linker drops them.
static void initResources()
{
    // Q_INIT_RESOURCE declares the function it calls at the place of use, so this has to stay
    // outside the anonymous namespace below; inside one it would not link.
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(translations);
}

namespace {

// Each name is used twice: as the row name and as the file name in ":/img/<name>.svg". An icon is
// covered by iconsAreValidSvg only once it is listed here.
const char* const kIcons[] = {"play",      "pause", "play_on", "pause_on", "volume",   "side",    "side_on",
                              "side_on_v", "pin",   "pin_on",  "min",      "max",      "norm",    "full",
                              "close",     "a1l",   "a1r",     "search",   "download", "setting", "help",
                              "refresh",   "error", "errory",  "arrow",    "arrow_b",  "grip",    "vid",
                              "aud",       "exm",   "txt",     "dls",      "add",      "subs",    "stored"};

// Each name must match both the resource ":/qm/<name>" and the source file "<name>.ts". English is
// the reference the others are compared with, and the tests branch on the literal names "English"
// and "Farsi".
const char* const kLanguages[] = {"English", "Farsi", "Arabic", "Kurdi"};

// A missing resource and an empty one both give an empty array, so callers need just one isEmpty()
// check.
QByteArray readResource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Number of pixels that are not fully transparent: an icon that renders to nothing is broken.
int paintedPixels(const QImage& image)
{
    // Any alpha from 1 to 255 counts, so faint antialiased edges are included. A null image has no
    // rows and gives 0.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) ++count;
    return count;
}

QImage renderSvg(const QByteArray& svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory. Without this fill, leftover bytes would be counted
    // as painted pixels, and an icon that draws nothing could pass.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// One entry of a .ts file, identified by context and source together. An empty forms list marks a
// message without a count, and translationsAreComplete picks its checks by that.
struct Message
{
    QString context, source, translation;
    // A count's plural forms, in the language's order; translation is then the last of them.
    QStringList forms;
};

// Every message of a translation source file, as lrelease compiles it.
QVector<Message> readTs(const QString& path)
{
    QVector<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    // A message is stored at its end tag, once its children have been read. The context stays in
    // force for the messages after it until the next name element. A source containing "%n" must
    // not have its translation read as text, because readElementText fails on child elements; the
    // loop goes on into the numerusform children instead. With two forms, "%n files" ends up with
    // both in forms and the second in translation.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("message")) messages << message;
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            message = Message{context, QString(), QString(), QStringList()};
        else if (xml.name() == QLatin1String("source"))
            message.source = xml.readElementText();
        else if (xml.name() == QLatin1String("numerusform"))
            message.forms << (message.translation = xml.readElementText());
        else if (xml.name() == QLatin1String("translation") && !message.source.contains(QLatin1String("%n")))
            message.translation = xml.readElementText();
    }
    // A parse error discards what was read so far, so a damaged file looks like an unreadable one
    // and not like a shorter list.
    return xml.hasError() ? QVector<Message>() : messages;
}

// Sorted, so a translation may put the placeholders in another order, but repeats are kept: "%2 of
// %1" gives "%1", "%2", and using "%1" twice gives it twice. "%n" is not matched; counts are
// checked separately.
QStringList placeholders(const QString& text)
{
    QStringList found;
    auto it = QRegularExpression(QStringLiteral("%\\d")).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

// Gives the tag names without attributes, so "<b>%1</b>" becomes "<b", "</b". Unlike placeholders,
// the list is not sorted: tags must come in the same order, or the nesting could change.
QStringList tags(const QString& text)
{
    QStringList found;
    auto it = QRegularExpression(QStringLiteral("</?[a-z]+")).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    return found;
}

} // namespace

// Qt Test finds the tests through the private slots and pairs a test with its rows by the _data
// suffix, so both must be renamed together. A failed QVERIFY or QCOMPARE returns from the slot at
// once, which skips the remaining checks of that row.
class TstResources : public QObject
{
    Q_OBJECT

private slots:
    void iconsAreValidSvg_data();
    void iconsAreValidSvg();
    void volumeWavesCanBeFaded();
    void bitmapsLoad_data();
    void bitmapsLoad();
    void fontsRegister_data();
    void fontsRegister();
    void boldFaceDrawsPictographs();
    void translationsLoad_data();
    void translationsLoad();
    void translationsAreComplete_data();
    void translationsAreComplete();
    void keyListMatchesEnglish();
};

void TstResources::iconsAreValidSvg_data()
{
    QTest::addColumn<QString>("path");
    for (const char* name : kIcons)
        QTest::newRow(name) << QStringLiteral(":/img/%1.svg").arg(QLatin1String(name));
}

void TstResources::iconsAreValidSvg()
{
    QFETCH(QString, path);
    const QByteArray svg = readResource(path);
    QVERIFY2(!svg.isEmpty(), qPrintable(path + " is missing"));
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    // renderSvg stretches the view box over a square image, so a view box that is not square would
    // be distorted. At 13 by 13 there are 169 pixels, of which at least 11 must be painted.
    QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 24, 24));
    // Drawn at the smallest size in use (the 13-pixel kind icons) something must still show.
    QVERIFY(paintedPixels(renderSvg(svg, 13)) > 10);
    // The icon engine used by the buttons picks SVGs up by their suffix.
    QVERIFY(!QIcon(path).pixmap(24, 24).isNull());
}

void TstResources::volumeWavesCanBeFaded()
{
    const QString svg = QString::fromUtf8(readResource(QStringLiteral(":/img/volume.svg")));
    // The opacities are replaced as plain text, and replace() changes every match. Each string
    // must therefore occur exactly once, with this very spacing.
    QCOMPARE(svg.count(QLatin1String("opacity: 1;")), 1);
    QCOMPARE(svg.count(QLatin1String("opacity: 0;")), 1);
    QVERIFY(svg.indexOf(QLatin1String("opacity: 1;")) < svg.indexOf(QLatin1String("opacity: 0;")));

    // The volume button fills in v / 50 and (v - 50) / 50, which leave 0..1 at both ends of the slider.
    auto withVolume = [&](const QString& first, const QString& second) {
        // Works on a copy, so each call starts again from the unchanged file.
        QString text = svg;
        text.replace(QLatin1String("opacity: 1;"), QStringLiteral("opacity: %1;").arg(first));
        text.replace(QLatin1String("opacity: 0;"), QStringLiteral("opacity: %1;").arg(second));
        QSvgRenderer renderer(text.toUtf8());
        // A rejected file gives -1, which a real pixel count can never be, so the comparisons
        // below fail for it.
        return renderer.isValid() ? paintedPixels(renderSvg(text.toUtf8(), 48)) : -1;
    };
    const int muted = withVolume(QStringLiteral("0"), QStringLiteral("-1"));
    // Volume 50 gives 50 / 50 = 1 and (50 - 50) / 50 = 0, the values the file already contains.
    const int half = withVolume(QStringLiteral("1"), QStringLiteral("0"));
    // Volume 100 gives 100 / 50 = 2 and (100 - 50) / 50 = 1, so the renderer has to accept an
    // opacity above 1.
    const int full = withVolume(QStringLiteral("2"), QStringLiteral("1"));
    // The counts must rise strictly from here. They ignore how opaque a pixel is, so a wave adds
    // to them only where it covers pixels that were empty before.
    QVERIFY(muted > 0);
    QVERIFY2(half > muted, "the first wave does not appear at 50 %");
    QVERIFY2(full > half, "the second wave does not appear at 100 %");
}

void TstResources::bitmapsLoad_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("arw_up") << ":/img/arw_up.png" << QSize(10, 6);
    QTest::newRow("arw_down") << ":/img/arw_down.png" << QSize(10, 6);
    // QImage opens exactly the path it is given, so the @2x files need rows of their own. Their
    // sizes are double the plain ones: 10 by 6 becomes 20 by 12.
    QTest::newRow("arw_up@2x") << ":/img/arw_up@2x.png" << QSize(20, 12);
    QTest::newRow("arw_down@2x") << ":/img/arw_down@2x.png" << QSize(20, 12);
    QTest::newRow("icon") << ":/skin/icon" << QSize(256, 256);
    QTest::newRow("logo") << ":/skin/logo" << QSize(256, 256);
}

void TstResources::bitmapsLoad()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    // The skin resources have no suffix: the format must be recognised from the content.
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
    QVERIFY(image.hasAlphaChannel());
    // Both a blank image and one without a fully transparent pixel fail. For a 10 by 6 arrow, 1 to
    // 59 painted pixels are accepted.
    const int painted = paintedPixels(image);
    QVERIFY(painted > 0 && painted < size.width() * size.height());
    QVERIFY(!QIcon(path).pixmap(32, 32).isNull());
}

void TstResources::fontsRegister_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("persian");
    // Checked in both directions: a face with false here must not contain the pictographs. A false
    // in persian merely skips that check.
    QTest::addColumn<bool>("pictographs");
    QTest::newRow("fn") << ":/font/fn.ttf"
                        << "qzfont"
                        << "Regular" << true << false;
    QTest::newRow("fb") << ":/font/fb.ttf"
                        << "qzfont"
                        << "Bold" << true << true;
    QTest::newRow("ft") << ":/font/ft.ttf"
                        << "Roboto"
                        << "Thin" << false << false;
}

void TstResources::fontsRegister()
{
    QFETCH(QString, path);
    QFETCH(QString, family);
    QFETCH(QString, style);
    QFETCH(bool, persian);
    QFETCH(bool, pictographs);

    const QByteArray data = readResource(path);
    QVERIFY2(!data.isEmpty(), qPrintable(path + " is missing"));
    const int id = QFontDatabase::addApplicationFont(path);
    QVERIFY(id >= 0);
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{family});

    // Loaded at 40 pixels, so the glyph boxes below are measured in pixels of that size. QRawFont
    // reads this very file, while the font database could answer with another face.
    QRawFont raw(data, 40);
    QVERIFY(raw.isValid());
    QCOMPARE(raw.familyName(), family);
    QCOMPARE(raw.styleName(), style);
    if (family == QLatin1String("qzfont"))
        QCOMPARE(raw.weight(), int(style == QLatin1String("Bold") ? QFont::Bold : QFont::Normal));

    QVERIFY(raw.supportsCharacter(QLatin1Char('A')));
    // Persian letters (peh, gaf, yeh), Persian digits, Kurdish (Sorani) letters and the direction marks.
    for (uint code :
         {0x067Eu, 0x06AFu, 0x06CCu, 0x06F0u, 0x06F4u, 0x06F9u, 0x06D5u, 0x06B5u, 0x0695u, 0x200Fu})
        QVERIFY(!persian || raw.supportsCharacter(code));

    // The digit 0 is the yardstick for the pictographs. value(0) falls back to glyph 0 on an empty
    // list instead of reading past its end.
    const QVector<quint32> digit = raw.glyphIndexesForString(QStringLiteral("0"));
    const QRectF digitBox = raw.pathForGlyph(digit.value(0)).boundingRect();
    for (uint code = 0xE000; code <= 0xE004; ++code) {
        QCOMPARE(raw.supportsCharacter(code), pictographs);
        if (!pictographs) continue;
        const QVector<quint32> glyph = raw.glyphIndexesForString(QString(QChar(code)));
        const QRectF box = raw.pathForGlyph(glyph.value(0)).boundingRect();
        // Drawn in the digits' band, so they sit on the text line like a number.
        QVERIFY2(box.height() > digitBox.height() * 0.6 && box.height() < digitBox.height() * 1.1,
                 qPrintable(QString::number(code, 16)));
        // The y axis points down, so the top is the smaller value. If the digit spans -28 to 0, a
        // pictograph must be between 16.8 and 30.8 high and lie within -30 to 2.
        QVERIFY(box.top() >= digitBox.top() - 2 && box.bottom() <= digitBox.bottom() + 2);
    }
}

void TstResources::boldFaceDrawsPictographs()
{
    // Registering both faces here keeps this test independent of fontsRegister, for instance when
    // it is run alone.
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/font/fn.ttf")) >= 0);
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/font/fb.ttf")) >= 0);
    // The exam page writes its conditions in bold "qzfont"; that face must be the one chosen and draw the
    // signs.
    QFont bold(QStringLiteral("qzfont"));
    bold.setBold(true);
    bold.setPixelSize(15);
    // Gives the face the font database really picked for the request. The regular face has the
    // same family name but lacks the pictographs, so the weight is compared too.
    QRawFont raw = QRawFont::fromFont(bold);
    QCOMPARE(raw.familyName(), QStringLiteral("qzfont"));
    QCOMPARE(raw.weight(), int(QFont::Bold));
    for (uint code = 0xE000; code <= 0xE004; ++code)
        QVERIFY(raw.supportsCharacter(code));
    QVERIFY(QFontMetrics(bold).horizontalAdvance(QChar(0xE000)) > 0);
}

void TstResources::translationsLoad_data()
{
    QTest::addColumn<QString>("language");
    for (const char* name : kLanguages)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstResources::translationsLoad()
{
    QFETCH(QString, language);
    // Looks for the exact name. The load below also succeeds with ".qm" added, because QTranslator
    // cuts the name back at a "." or "_" when no such file exists, and so arrives at
    // ":/qm/English".
    QVERIFY(QFile::exists(":/qm/" + language));
    QTranslator translator;
    // Start-up asks for the name with ".qm"; the resource is stored without it.
    QVERIFY(translator.load(":/qm/" + language + ".qm"));
    const QString direction = translator.translate("QObject", "direction");
    // Only English may answer "ltr". A missing key gives an empty string, which would pass here
    // for the other languages, hence the check that follows.
    QCOMPARE(direction == QLatin1String("ltr"), language == QLatin1String("English"));
    QVERIFY(!direction.isEmpty());

    QCoreApplication::installTranslator(&translator);
    // Goes through the installed translators and returns the key itself if none knows it, so
    // getting the key back means the text is missing.
    const QString upNew = QCoreApplication::translate("MError", "App UpNew.");
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(upNew != QLatin1String("App UpNew."));
    if (language == QLatin1String("English"))
        QCOMPARE(upNew, QStringLiteral("A new version of the app is available."));
}

void TstResources::translationsAreComplete_data()
{
    QTest::addColumn<QString>("language");
    for (const char* name : kLanguages)
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Every key of the English file is translated in each language, keeps its placeholders and markup,
// and the compiled resource gives that text.
void TstResources::translationsAreComplete()
{
    QFETCH(QString, language);
    const QString dir = QStringLiteral(VELMORA_SOURCE_DIR "/resources/translations/");
    const QVector<Message> english = readTs(dir + "English.ts");
    const QVector<Message> messages = readTs(dir + language + ".ts");
    // readTs returns an empty list on failure. Without this check two unreadable files would have
    // equal sizes, the loop would not run and the test would pass.
    QVERIFY(english.size() > 100);
    // The loop looks up English keys only, so a key found solely in the other file shows up
    // through the size.
    QCOMPARE(messages.size(), english.size());

    QTranslator translator;
    QVERIFY(translator.load(":/qm/" + language));
    for (const Message& key : english) {
        const auto it = std::find_if(messages.begin(), messages.end(), [&](const Message& m) {
            return m.context == key.context && m.source == key.source;
        });
        const QString where = key.context + " / " + key.source;
        // Must come before it is dereferenced; on failure the macro leaves the function.
        QVERIFY2(it != messages.end(), qPrintable(where + " is missing"));
        QVERIFY2(!it->translation.trimmed().isEmpty(), qPrintable(where + " is empty"));
        // Keys written in Persian (the exam page's texts) are that page's Persian; any other language
        // showing them as they stand is untranslated.
        const bool persianKey = std::any_of(key.source.begin(), key.source.end(),
                                            [](QChar c) { return c.script() == QChar::Script_Arabic; });
        if (persianKey && language != QLatin1String("Farsi")) {
            QVERIFY2(it->translation != key.source, qPrintable(where + " is not translated"));
            // translation holds just the last plural form, so the others have to be compared one
            // by one.
            for (const QString& form : it->forms)
                QVERIFY2(form != key.source, qPrintable(where + " is not translated: " + form));
        }
        QCOMPARE(placeholders(it->translation), placeholders(key.source));
        // Compared with the English text and not with the source, since a source such as "App
        // UpNew." is a key and need not carry the markup of the text shown.
        QCOMPARE(tags(it->translation), tags(key.translation));
        if (key.forms.isEmpty()) {
            QCOMPARE(translator.translate(qPrintable(key.context), qPrintable(key.source)), it->translation);
            continue;
        }
        // A count: every form carries the count, and the compiled resource gives one of them for any count.
        QVERIFY2(!it->forms.isEmpty(), qPrintable(where + " has no plural forms"));
        for (const QString& form : it->forms)
            QVERIFY2(form.contains(QLatin1String("%n")), qPrintable(where + ": " + form));
        // Arabic has six plural classes, and these counts reach each of them: 0, 1, 2, 3 to 10, 11
        // to 99, and 100.
        for (int n : {0, 1, 2, 3, 11, 100}) {
            // QTranslator returns the chosen form with "%n" still in it;
            // QCoreApplication::translate is what fills in the number. The result can therefore be
            // looked up in forms directly.
            const QString shown =
                translator.translate(qPrintable(key.context), qPrintable(key.source), nullptr, n);
            QVERIFY2(it->forms.contains(shown), qPrintable(where + ": " + shown));
        }
    }
}

// The key list that the code is written against names exactly the keys the translations carry.
void TstResources::keyListMatchesEnglish()
{
    QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/resources/translations/KEYS.md"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QSet<QString> listed;
    // A row like "| MError | `App UpNew.` |" gives "MError / App UpNew.". Table rows without
    // backticks, such as a heading, do not match and are skipped.
    const QRegularExpression row(QStringLiteral("^\\| (\\w+) \\| `([^`]+)` \\|"));
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch()) listed << match.captured(1) + " / " + match.captured(2);
    }
    QSet<QString> english;
    for (const Message& m : readTs(QStringLiteral(VELMORA_SOURCE_DIR "/resources/translations/English.ts")))
        english << m.context + " / " + m.source;
    // Comparing sets finds differences in both directions, a key missing from the list as well as
    // one listed but gone, while order and repeats do not matter.
    QCOMPARE(listed, english);
}

int main(int argc, char** argv)
{
    // The platform plugin is chosen when QGuiApplication is constructed, so this has to come
    // first. Offscreen lets the tests run without a display; a value already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts, pixmaps and icons need a live QGuiApplication, so it is created before the tests and
    // outlives them.
    QGuiApplication app(argc, argv);
    initResources();
    TstResources test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_resources.moc"
