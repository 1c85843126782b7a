/*
 * Checks how subtitle files are read, which cues show at a given time, and how a subtitle language
 * is chosen and named. File bytes go through SubtitleTrack::Read, which yields cues sorted by
 * start with plain text and style spans; At then reports the cues of one moment as indices into
 * Cues(). Small helpers turn cues and spans into strings, so that a failing row prints readably,
 * and build SubRip files from bare times. The SubtitleRules tests need no file: they work on
 * language codes and file names alone.
 */
#include "player/SubtitleRules.h"
#include "player/SubtitleTrack.h"

#include <QRandomGenerator>
#include <QtTest>

#include <limits>

namespace {

// "start end text" per cue, in the track's order.
QStringList described(const SubtitleTrack& track)
{
    QStringList cues;
    // The text is filled in last on purpose: arg replaces the lowest place marker left, so a "%1"
    // inside a cue's text cannot swallow one of the times.
    for (const SubtitleCue& cue : track.Cues())
        cues << QStringLiteral("%1 %2 %3").arg(cue.startMs).arg(cue.endMs).arg(cue.text);
    return cues;
}

// "start+length b|i|bi" per span.
QString describedSpans(const SubtitleCue& cue)
{
    // A cue without spans gives an empty string. A span that is neither bold nor italic would
    // still show up, as "0+4 " with nothing after the space, so it could not pass for no span at
    // all.
    QStringList spans;
    for (const SubtitleSpan& span : cue.spans)
        spans << QStringLiteral("%1+%2 %3%4")
                     .arg(span.start)
                     .arg(span.length)
                     .arg(span.bold ? QStringLiteral("b") : QString())
                     .arg(span.italic ? QStringLiteral("i") : QString());
    return spans.join(QStringLiteral(", "));
}

// A cue's time in milliseconds. The start belongs to the cue, the end does not.
struct Timed
{
    qint64 startMs;
    qint64 endMs;
};

// Splits a non-negative time into its fields: 62500 gives 0 hours, 62500 / 60000 = 1 minute, 62 %
// 60 = 2 seconds and 500 milliseconds, so "00:01:02,500". Two digits are a minimum width for the
// hours, which do not wrap.
QByteArray subRipTime(qint64 ms)
{
    return QStringLiteral("%1:%2:%3,%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'))
        .toLatin1();
}

// A SubRip file of the cues in this order, each with its number as text.
QByteArray subRip(const QVector<Timed>& cues)
{
    // The number counts from 1 as SubRip does, but the text holds the index from 0: the first cue
    // is number 1 with the text "cue 0".
    QByteArray file;
    for (int i = 0; i < cues.size(); ++i)
        file += QByteArray::number(i + 1) + '\n' + subRipTime(cues[i].startMs) + " --> " +
                subRipTime(cues[i].endMs) + "\ncue " + QByteArray::number(i) + "\n\n";
    return file;
}

QVector<int> shownAt(const SubtitleTrack& track, qint64 ms)
{
    // At writes into the caller's array, which holds four indices before it needs the heap. The
    // copy into a QVector is there because the expected values have that type.
    QVarLengthArray<int, 4> shown;
    track.At(ms, shown);
    return QVector<int>(shown.cbegin(), shown.cend());
}

// What At must find, by looking at every cue; in Cues() order, which is the file's for a file in order.
QVector<int> scannedAt(const SubtitleTrack& track, qint64 ms)
{
    QVector<int> shown;
    // The start is included and the end is not, so of two cues that touch, just the later one
    // shows at the shared moment.
    for (int i = 0; i < track.Cues().size(); ++i)
        if (track.Cues()[i].startMs <= ms && ms < track.Cues()[i].endMs) shown << i;
    return shown;
}

} // namespace

// Tests with a _data partner run once per row of its table. QTEST compares a result with the
// column of the given name in the current row, so the column names must match on both sides.
class TestSubtitles : public QObject
{
    Q_OBJECT
private slots:
    void cuesOfAFile_data();
    void cuesOfAFile();
    void markupBecomesSpans_data();
    void markupBecomesSpans();
    void cuesShowingAt_data();
    void cuesShowingAt();
    void everyMomentFindsWhatAScanFinds();
    void languageShownAndToggled_data();
    void languageShownAndToggled();
    void droppedFilesKeepTheirLanguage_data();
    void droppedFilesKeepTheirLanguage();
    void droppedFilesJoinTheLessonsOwn();
    void interfaceLanguageAsSubtitlesNameIt_data();
    void interfaceLanguageAsSubtitlesNameIt();
    void onlyUtf8IsTakenIn_data();
    void onlyUtf8IsTakenIn();
};

// Each row pairs a whole file with the cues expected from it, written as start, end and text.
// Formats are told apart loosely: either decimal sign is accepted in either format, and damage to
// one cue must not cost its neighbours.
void TestSubtitles::cuesOfAFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("cues");

    // Timing.
    QTest::newRow("SubRip timing") << QByteArray("1\n00:01:02,500 --> 00:01:04,000\nHello\n")
                                   << QStringList{"62500 64000 Hello"};
    // With two fields the first is minutes: 1 * 60000 + 2 * 1000 + 500 = 62500.
    QTest::newRow("WebVTT timing without hours")
        << QByteArray("WEBVTT\n\n01:02.500 --> 01:04.000\nHello\n") << QStringList{"62500 64000 Hello"};
    // A third field in front adds hours: 3600000 + 60000 + 2500 = 3662500.
    QTest::newRow("WebVTT timing with hours")
        << QByteArray("WEBVTT\n\n01:01:02.500 --> 01:01:04.000\nHello\n")
        << QStringList{"3662500 3664000 Hello"};
    QTest::newRow("WebVTT cue settings after the end ignored")
        << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000 align:start line:0\nHello\n")
        << QStringList{"1000 2000 Hello"};
    QTest::newRow("SubRip coordinates after the end ignored")
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000  X1:40 X2:600 Y1:20 Y2:50\nHello\n")
        << QStringList{"1000 2000 Hello"};
    // Hours have no upper limit of two digits, unlike minutes and seconds, which stop at 59: 123 *
    // 3600000 = 442800000.
    QTest::newRow("hours past 99") << QByteArray("WEBVTT\n\n123:00:00.000 --> 123:00:01.500\nLate\n")
                                   << QStringList{"442800000 442801500 Late"};
    QTest::newRow("'.' in SubRip") << QByteArray("1\n00:00:01.000 --> 00:00:02.000\nA\n")
                                   << QStringList{"1000 2000 A"};
    // The two times of one line need not have the same form: here the start has hours and the end
    // does not.
    QTest::newRow("',' in WebVTT") << QByteArray("WEBVTT\n\n00:00:01,000 --> 00:02,000\nA\n")
                                   << QStringList{"1000 2000 A"};
    QTest::newRow("no spaces around the arrow")
        << QByteArray("1\n00:00:01,000-->00:00:02,000\nA\n") << QStringList{"1000 2000 A"};
    // The fraction is read as a decimal and not as a count of milliseconds: ",5" is 500 ms and
    // ",25" is 250 ms.
    QTest::newRow("a short fraction is decimal")
        << QByteArray("1\n00:00:01,5 --> 00:00:02,25\nA\n") << QStringList{"1500 2250 A"};
    // The broken second cue is placed between these two. If it spoiled the state of the reader or
    // swallowed the lines after it, the third cue would be missing from the result.
    const QByteArray good1 = "1\n00:00:01,000 --> 00:00:02,000\nfirst\n\n";
    const QByteArray good3 = "3\n00:00:05,000 --> 00:00:06,000\nthird\n";
    const QStringList both{"1000 2000 first", "5000 6000 third"};
    QTest::newRow("letters in a time skip only that cue")
        << good1 + "2\n00:00:0x,000 --> 00:00:04,000\nsecond\n\n" + good3 << both;
    QTest::newRow("60 minutes skip only that cue")
        << good1 + "2\n00:60:03,000 --> 00:60:04,000\nsecond\n\n" + good3 << both;
    QTest::newRow("60 seconds skip only that cue")
        << good1 + "2\n00:00:60,000 --> 00:01:04,000\nsecond\n\n" + good3 << both;
    QTest::newRow("a time without a fraction skips only that cue")
        << good1 + "2\n00:00:03 --> 00:00:04\nsecond\n\n" + good3 << both;
    QTest::newRow("four fraction digits skip only that cue")
        << good1 + "2\n00:00:03,0000 --> 00:00:04,000\nsecond\n\n" + good3 << both;
    // Three digits are allowed for hours, so without an hour field this must not be taken as 100
    // minutes.
    QTest::newRow("three-digit minutes without hours skip only that cue")
        << good1 + "2\n100:03.000 --> 100:04.000\nsecond\n\n" + good3 << both;
    QTest::newRow("a negative time skips only that cue")
        << good1 + "2\n-00:00:03,000 --> 00:00:04,000\nsecond\n\n" + good3 << both;
    // Twenty nines do not fit into 64 bits. The overflow has to be noticed, or the hours would
    // turn into some unrelated time.
    QTest::newRow("hours too long to count skip only that cue")
        << good1 + "2\n99999999999999999999:00:03,000 --> 00:00:04,000\nsecond\n\n" + good3 << both;
    // Settings after the end time are ignored only when a space separates them from it; here the
    // letter makes the time itself unreadable.
    QTest::newRow("text glued to the end time skips only that cue")
        << good1 + "2\n00:00:03,000 --> 00:00:04,000x\nsecond\n\n" + good3 << both;
    QTest::newRow("a missing end skips only that cue")
        << good1 + "2\n00:00:03,000 -->\nsecond\n\n" + good3 << both;

    // Lines and blocks.
    QTest::newRow("line breaks inside a cue kept")
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nfirst line\nsecond line\n")
        << QStringList{"1000 2000 first line\nsecond line"};
    // After the blank line "not said" starts a block of its own, and a block without a timing line
    // yields no cue.
    QTest::newRow("a blank line ends a cue")
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nsaid\n\nnot said\n\n2\n00:00:03,000 --> "
                      "00:00:04,000\nsaid too\n")
        << QStringList{"1000 2000 said", "3000 4000 said too"};
    QTest::newRow("a line of spaces ends a cue")
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nsaid\n  \t\nnot said\n")
        << QStringList{"1000 2000 said"};
    QTest::newRow("CR LF line ends")
        << QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\nB\r\n\r\n2\r\n00:00:03,000 --> "
                      "00:00:04,000\r\nC\r\n")
        << QStringList{"1000 2000 A\nB", "3000 4000 C"};
    // The last cue also ends with the file, without a line end after its text.
    QTest::newRow("lone CR line ends")
        << QByteArray("WEBVTT\r\r00:01.000 --> 00:02.000\rA\rB\r\r00:03.000 --> 00:04.000\rC")
        << QStringList{"1000 2000 A\nB", "3000 4000 C"};
    QTest::newRow("UTF-8 byte order mark before WEBVTT")
        << QByteArray("\xEF\xBB\xBFWEBVTT\n\n00:01.000 --> 00:02.000\nA\n") << QStringList{"1000 2000 A"};
    // The digit 1 is written as \x31 because a hex escape takes in every hex digit that follows:
    // "\xBF1" would be one escape and not a byte and a digit.
    QTest::newRow("UTF-8 byte order mark before SubRip")
        << QByteArray("\xEF\xBB\xBF\x31\n00:00:01,000 --> 00:00:02,000\nA\n") << QStringList{"1000 2000 A"};
    QTest::newRow("WebVTT header lines and cue identifiers")
        << QByteArray("WEBVTT - Lesson 1\nKind: captions\nLanguage: fa\n\nintro\n00:01.000 --> "
                      "00:02.000\nA\n\n2\n00:03.000 --> 00:04.000\nB\n")
        << QStringList{"1000 2000 A", "3000 4000 B"};
    QTest::newRow("WebVTT header without a blank line before the first cue")
        << QByteArray("WEBVTT\n00:01.000 --> 00:02.000\nA\n") << QStringList{"1000 2000 A"};
    // The style block contains braces and "::cue" lines, yet ends as other blocks do, at the blank
    // line.
    QTest::newRow("WebVTT STYLE block skipped")
        << QByteArray("WEBVTT\n\nSTYLE\n::cue {\n  color: yellow;\n}\n::cue(b) { color: red }\n\n00:01.000 "
                      "--> 00:02.000\nA\n")
        << QStringList{"1000 2000 A"};
    QTest::newRow("WebVTT NOTE blocks skipped")
        << QByteArray("WEBVTT\n\nNOTE made by hand\nsecond line\n\n00:01.000 --> 00:02.000\nA\n\nNOTE\nB\n\n"
                      "00:03.000 --> 00:04.000\nC\n")
        << QStringList{"1000 2000 A", "3000 4000 C"};
    QTest::newRow("WebVTT REGION block skipped")
        << QByteArray("WEBVTT\n\nREGION\nid:top\nwidth:40%\n\n00:01.000 --> 00:02.000 region:top\nA\n")
        << QStringList{"1000 2000 A"};
    // A number directly above a timing line belongs to the next cue, so the 2 must not appear as a
    // second line of A.
    QTest::newRow("a missing blank line between SubRip cues leaves the number out")
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nA\n2\n00:00:03,000 --> 00:00:04,000\nB\n")
        << QStringList{"1000 2000 A", "3000 4000 B"};
    // Here no number stands between them: the timing line alone ends the first cue's text.
    QTest::newRow("a missing blank line between WebVTT cues")
        << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\nA\n00:03.000 --> 00:04.000\nB\n")
        << QStringList{"1000 2000 A", "3000 4000 B"};

    // Cues that cannot show.
    QTest::newRow("a cue ending before it starts dropped")
        << good1 + "2\n00:00:04,000 --> 00:00:03,000\nsecond\n\n" + good3 << both;
    // As the end is not part of a cue, one with equal times could not show at any moment.
    QTest::newRow("a cue ending as it starts dropped")
        << good1 + "2\n00:00:03,000 --> 00:00:03,000\nsecond\n\n" + good3 << both;
    QTest::newRow("a cue without text dropped")
        << good1 + "2\n00:00:03,000 --> 00:00:04,000\n\n" + good3 << both;
    // Removing the tags leaves a single space, and text of nothing but white space counts as no
    // text.
    QTest::newRow("a cue of tags alone dropped")
        << good1 + "2\n00:00:03,000 --> 00:00:04,000\n<i></i><b> </b>\n\n" + good3 << both;

    // Order.
    QTest::newRow("sorted by start, equal starts in file order")
        << QByteArray("1\n00:00:05,000 --> 00:00:06,000\nlate\n\n2\n00:00:01,000 --> 00:00:09,000\nfirst\n\n"
                      "3\n00:00:01,000 --> 00:00:02,000\nsecond\n")
        << QStringList{"1000 9000 first", "1000 2000 second", "5000 6000 late"};

    // Text as written.
    QTest::newRow("Persian kept exactly")
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nسلام، این درس ۱ است.\n")
        << QStringList{"1000 2000 سلام، این درس ۱ است."};
    QTest::newRow("Arabic with marks and mixed numbers kept exactly")
        << QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\nمَرْحَبًا 42 Qt\n")
        << QStringList{"1000 2000 مَرْحَبًا 42 Qt"};
    // Each of the two bad bytes becomes one U+FFFD. \xE9 would begin a three-byte character, but
    // the space after it must survive and not be consumed as part of it.
    QTest::newRow("invalid UTF-8 becomes replacement characters")
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000\ncaf\xE9 \xFF\n")
        << QStringList{QStringLiteral("1000 2000 caf\uFFFD \uFFFD")};
    // The length is passed explicitly because a QByteArray made from a plain C string would stop
    // at the NUL. The 1 taken off is the array's own terminator.
    const char withNul[] = "1\n00:00:01,000 --> 00:00:02,000\na\0b\n";
    QTest::newRow("a NUL in the text becomes a replacement character")
        << QByteArray(withNul, sizeof withNul - 1) << QStringList{QStringLiteral("1000 2000 a\uFFFDb")};

    // Garbage.
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("only WEBVTT") << QByteArray("WEBVTT") << QStringList{};
    QTest::newRow("only WEBVTT and a line end") << QByteArray("WEBVTT\n") << QStringList{};
    QTest::newRow("cut inside a time") << QByteArray("1\n00:00:01,000 --> 00:0") << QStringList{};
    // A cue needs no line end to count: once its timing line is complete, whatever text there is
    // gets kept.
    QTest::newRow("cut inside the text")
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nHel") << QStringList{"1000 2000 Hel"};
    QByteArray binary;
    // Since 7 and 256 share no factor, the bytes run through all 256 values, 16 times over.
    // Neighbouring bytes differ by 7 modulo 256, so two equal ones never meet and no "-->" can
    // occur.
    for (int i = 0; i < 4096; ++i)
        binary += char(i * 7 % 256);
    QTest::newRow("binary file") << binary << QStringList{};
    // The two line ends after the first binary part close whatever block it left open, so the cue
    // starts in a fresh one.
    QTest::newRow("binary bytes around a readable cue")
        << binary + "\n\n1\n00:00:01,000 --> 00:00:02,000\nA\n\n" + binary << QStringList{"1000 2000 A"};
    QByteArray noise(65536, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (char& byte : noise)
        byte = char(random.generate());
    QTest::newRow("random bytes") << noise << QStringList{};
    // 100000 characters in which no '<' or '&' is ever closed. A reader that searched the rest of
    // the line for each of them would need time growing with the square of the length. The text
    // itself must come through unchanged.
    const QByteArray unended = QByteArray("<&").repeated(50000);
    QTest::newRow("a long line of unended '<' and '&'")
        << "1\n00:00:01,000 --> 00:00:02,000\n" + unended
        << QStringList{"1000 2000 " + QString::fromLatin1(unended)};
}

void TestSubtitles::cuesOfAFile()
{
    QFETCH(QByteArray, file);
    QTEST(described(SubtitleTrack::Read(file)), "cues");
}

// Spans are written as start+length and style, with positions counted in the finished text and not
// in the file. Text without a style has no span.
void TestSubtitles::markupBecomesSpans_data()
{
    QTest::addColumn<QByteArray>("header"); // "WEBVTT\n\n" or nothing for SubRip
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spans");
    const QByteArray vtt = "WEBVTT\n\n";
    QTest::newRow("bold") << vtt << QByteArray("<b>bold</b> plain") << "bold plain"
                          << "0+4 b";
    QTest::newRow("italic") << vtt << QByteArray("plain <i>italic</i>") << "plain italic"
                            << "6+6 i";
    // One span per run of equal style: a is bold at 0, b is both at 1, and c, after the closing
    // tags, has none.
    QTest::newRow("bold and italic nested") << vtt << QByteArray("<b>a<i>b</i></b>c") << "abc"
                                            << "0+1 b, 1+1 bi";
    // Bold and italic are tracked independently and not as a stack: closing bold while italic was
    // opened later leaves italic on, so c is still italic.
    QTest::newRow("misnested tags") << vtt << QByteArray("<b>a<i>b</b>c</i>") << "abc"
                                    << "0+1 b, 1+1 bi, 2+1 i";
    // Closing and reopening the same style with nothing in between must not split the span.
    QTest::newRow("runs of one style joined") << vtt << QByteArray("<i>a</i><i>b</i>") << "ab"
                                              << "0+2 i";
    // The line break counts as a character of the span: 3 + 1 + 3 = 7.
    QTest::newRow("italic across lines") << vtt << QByteArray("<i>one\ntwo</i>") << "one\ntwo"
                                         << "0+7 i";
    QTest::newRow("underline is plain") << vtt << QByteArray("<u>under</u>") << "under"
                                        << "";
    QTest::newRow("class tag removed, class of bold kept bold")
        << vtt << QByteArray("<c.yellow>say</c> <b.loud>it</b>") << "say it"
        << "4+2 b";
    QTest::newRow("voice tag removed") << vtt << QByteArray("<v Mary Smith>Hi</v>") << "Hi"
                                       << "";
    QTest::newRow("language tag removed") << vtt << QByteArray("<lang fa>سلام</lang>") << "سلام"
                                          << "";
    QTest::newRow("timestamp tags removed")
        << vtt << QByteArray("one <00:00:01.000>two <00:02.000>three") << "one two three"
        << "";
    // Tag names are matched without regard to case. "yellow " is 7 characters long, so the italic
    // run starts at 7.
    QTest::newRow("SubRip font tag removed")
        << QByteArray() << QByteArray("<font color=\"#ffff00\">yellow</font> <I>upper</I>") << "yellow upper"
        << "7+5 i";
    // The space after a is still bold alone, so the first span covers 2 characters and the second
    // starts at 2.
    QTest::newRow("unclosed tags closed at the cue's end") << vtt << QByteArray("<b>a <i>b") << "a b"
                                                           << "0+2 b, 2+1 bi";
    // The closing tag is removed and must not leave bold in a state that cancels the later opening
    // tag.
    QTest::newRow("a closing tag never opened") << vtt << QByteArray("a</b>b<b>c") << "abc"
                                                << "2+1 b";
    QTest::newRow("stray '<' kept") << vtt << QByteArray("a <b and <i") << "a <b and <i"
                                    << "";
    // A '>' does follow on this line, but the space right after '<' means that no tag starts
    // there.
    QTest::newRow("'<' before a space kept") << vtt << QByteArray("1 < 2 > 0") << "1 < 2 > 0"
                                             << "";
    QTest::newRow("a tag does not run past its line") << vtt << QByteArray("<b\nx>") << "<b\nx>"
                                                      << "";
    QTest::newRow("entities decoded") << vtt << QByteArray("a &amp; b &lt;c&gt;&nbsp;&lrm;&rlm;")
                                      << QStringLiteral("a & b <c>\u00A0\u200E\u200F") << "";
    // The result of decoding is not decoded again: "&amp;" becomes '&', and the "lt;" behind it
    // stays text. Replacing entities one kind after another over the whole text could turn it into
    // '<'.
    QTest::newRow("decoded once") << vtt << QByteArray("&amp;lt;") << "&lt;"
                                  << "";
    QTest::newRow("unknown and unended entities kept")
        << vtt << QByteArray("&copy; &amp &") << "&copy; &amp &"
        << "";
    // "&lt;" takes four characters in the file but one in the text, so x is at 1.
    QTest::newRow("spans count the decoded text") << vtt << QByteArray("&lt;<b>x</b>") << "<x"
                                                  << "1+1 b";
}

void TestSubtitles::markupBecomesSpans()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, lines);
    const SubtitleTrack track =
        SubtitleTrack::Read(header + "1\n00:00:01.000 --> 00:00:02.000\n" + lines + "\n\n");
    // Checked first because the next lines index cue 0, which must exist.
    QCOMPARE(track.Cues().size(), 1);
    QTEST(track.Cues()[0].text, "text");
    QTEST(describedSpans(track.Cues()[0]), "spans");
}

void TestSubtitles::cuesShowingAt_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QVector<int>>("shown");

    // The second cue starts exactly where the first ends, and a gap from 3000 to 5000 follows, so
    // both kinds of boundary are covered.
    const QByteArray apart = subRip({{1000, 2000}, {2000, 3000}, {5000, 6000}});
    QTest::newRow("before the first cue") << apart << qint64(999) << QVector<int>{};
    QTest::newRow("at a negative time") << apart << qint64(-5) << QVector<int>{};
    QTest::newRow("exactly at a start") << apart << qint64(1000) << QVector<int>{0};
    QTest::newRow("just before an end") << apart << qint64(1999) << QVector<int>{0};
    QTest::newRow("exactly at an end the next cue alone") << apart << qint64(2000) << QVector<int>{1};
    QTest::newRow("exactly at an end with none after") << apart << qint64(3000) << QVector<int>{};
    QTest::newRow("between cues") << apart << qint64(4000) << QVector<int>{};
    QTest::newRow("exactly at the last end") << apart << qint64(6000) << QVector<int>{};
    // With the largest possible time, any sum formed from it would overflow, so a lookup has to
    // manage with comparisons.
    QTest::newRow("at the end of time") << apart << std::numeric_limits<qint64>::max() << QVector<int>{};

    const QByteArray overlapping = subRip({{1000, 4000}, {2000, 3000}, {2500, 5000}});
    QTest::newRow("one of overlapping cues") << overlapping << qint64(1500) << QVector<int>{0};
    QTest::newRow("two overlapping cues in file order") << overlapping << qint64(2000) << QVector<int>{0, 1};
    QTest::newRow("three overlapping cues") << overlapping << qint64(2999) << QVector<int>{0, 1, 2};
    // The cue that has ended lies between two that still show, so a search may not stop at the
    // first ended cue it meets.
    QTest::newRow("the inner one ended") << overlapping << qint64(3000) << QVector<int>{0, 2};
    QTest::newRow("the outer one ended") << overlapping << qint64(4000) << QVector<int>{2};

    // A cue over the whole lesson, then one short cue each second from 1 s on.
    QVector<Timed> longFirst{{0, 100000}};
    // The long cue has index 0, so the short cue with index k starts at k seconds and lasts half a
    // second. At 10250 that is cue 10, and at 10750 no short cue shows.
    for (int k = 1; k <= 90; ++k)
        longFirst.append({k * 1000, k * 1000 + 500});
    QTest::newRow("a long cue and the short one under it")
        << subRip(longFirst) << qint64(10250) << QVector<int>{0, 10};
    // Ten short cues have started and ended since the long one began, so the lookup has to reach
    // well back past them to find it.
    QTest::newRow("a long cue between short ones") << subRip(longFirst) << qint64(10750) << QVector<int>{0};
    QTest::newRow("the long cue's last moment") << subRip(longFirst) << qint64(99999) << QVector<int>{0};
    QTest::newRow("after the long cue") << subRip(longFirst) << qint64(100000) << QVector<int>{};
    // The same cues with the long one last in the file: it comes first in Cues() but last in file order.
    QVector<Timed> longLast = longFirst.mid(1);
    longLast.append(longFirst.first());
    // Two orders meet here. The numbers are positions in Cues(), which is sorted by start, so the
    // long cue is 0 and the short one 10. The sequence follows the file, where the long cue comes
    // last, so the answer is 10, 0.
    QTest::newRow("a long cue last in the file shows after the short one")
        << subRip(longLast) << qint64(10250) << QVector<int>{10, 0};

    // Equal starts keep the order of the file although the ends are not in order. At 2000 the
    // middle cue has just ended, which leaves 0 and 2.
    const QByteArray together = subRip({{1000, 3000}, {1000, 2000}, {1000, 4000}});
    QTest::newRow("cues starting together") << together << qint64(1000) << QVector<int>{0, 1, 2};
    QTest::newRow("cues starting together, one ended") << together << qint64(2000) << QVector<int>{0, 2};
}

void TestSubtitles::cuesShowingAt()
{
    QFETCH(QByteArray, file);
    QFETCH(qint64, ms);
    QTEST(shownAt(SubtitleTrack::Read(file), ms), "shown");
}

// Cues of every length, overlapping in every way; every millisecond is looked up.
void TestSubtitles::everyMomentFindsWhatAScanFinds()
{
    // A fixed seed keeps the set of cues the same from run to run.
    QRandomGenerator random(11);
    QVector<Timed> cues;
    qint64 start = 0;
    for (int i = 0; i < 400; ++i) {
        // Adding 0 to 299 means starts never go back but may repeat. The file is thus already in
        // order of start, which scannedAt relies on to list the cues in the order At gives.
        start += random.bounded(300);
        // About one cue in eight may last up to 20000 ms and the others up to 800, so long cues
        // lie over many short ones. The + 1 avoids a length of 0, which would get the cue dropped
        // and break the count checked below.
        const qint64 length = random.bounded(8) == 0 ? random.bounded(20000) + 1 : random.bounded(800) + 1;
        cues.append({start, start + length});
    }
    const SubtitleTrack track = SubtitleTrack::Read(subRip(cues));
    QCOMPARE(track.Cues().size(), cues.size());
    // No cue starts after the last one and none is longer than 20000, so 21000 past the last start
    // lies beyond every end. The -1 covers the moment before time 0.
    for (qint64 ms = -1; ms <= cues.last().startMs + 21000; ++ms) {
        const QVector<int> shown = shownAt(track, ms);
        // QCOMPARE is reached only on a mismatch, where it reports the two lists; over tens of
        // thousands of moments the plain comparison does the work.
        if (shown != scannedAt(track, ms)) QCOMPARE(shown, scannedAt(track, ms));
    }
}

// The macro needs just the class declaration above, so the member functions defined after it still
// belong to the same program. It creates an application object without a GUI, which is enough
// because no widgets are used here.
QTEST_GUILESS_MAIN(TestSubtitles)
void TestSubtitles::languageShownAndToggled_data()
{
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QString>("language"); // the course's choice
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("toggledLanguage"); // after the subtitle key, the interface being Persian
    QTest::addColumn<bool>("toggledOn");
    const QStringList both{"en", "fa"};
    // Read as rules: a shown language is turned off and remembered. If none shows, the key turns
    // on the first of these that the lesson has: the chosen language, the interface's, or else the
    // first in the list.
    QTest::newRow("never chosen: off, the key picks the interface's") << both << "" << false << ""
                                                                      << "fa" << true;
    QTest::newRow("never chosen, no Persian: the first") << QStringList{"de", "en"} << "" << false << ""
                                                         << "de" << true;
    QTest::newRow("on: shows, the key turns it off and keeps the language") << both << "en" << true << "en"
                                                                            << "en" << false;
    QTest::newRow("off: the key brings the language back") << both << "en" << false << ""
                                                           << "en" << true;
    QTest::newRow("on in a language this lesson lacks: nothing shows, the key shows the interface's")
        << QStringList{"en", "fa"} << "de" << true << ""
        << "fa" << true;
    // Even the on flag stays as it was, so the course's choice survives a lesson that has no
    // subtitles.
    QTest::newRow("a lesson without subtitles: nothing shows, the key changes nothing")
        << QStringList() << "en" << true << ""
        << "en" << true;
    // "pt" is not taken for "pt-BR", so nothing shows. The key then finds neither "pt" nor "fa"
    // and falls back to the first in the list.
    QTest::newRow("codes are compared whole") << QStringList{"pt-BR"} << "pt" << true << ""
                                              << "pt-BR" << true;
}

void TestSubtitles::languageShownAndToggled()
{
    QFETCH(QStringList, available);
    QFETCH(QString, language);
    QFETCH(bool, on);
    QFETCH(QString, shown);
    QFETCH(QString, toggledLanguage);
    QFETCH(bool, toggledOn);
    const SubtitleRules::Choice choice{language, on};
    QCOMPARE(SubtitleRules::Shown(available, choice), shown);
    // Toggled returns a new choice and is given the interface language as a code, not as the name
    // the settings hold.
    const SubtitleRules::Choice toggled = SubtitleRules::Toggled(available, choice, QStringLiteral("fa"));
    QCOMPARE(toggled.language, toggledLanguage);
    QCOMPARE(toggled.on, toggledOn);
}

// A kept name is the entry's id, the language and the file's suffix joined by dots. The language
// is read from the part just before the suffix if it looks like a code; otherwise the interface's
// language is used.
void TestSubtitles::droppedFilesKeepTheirLanguage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("language"); // the interface being Persian
    QTest::addColumn<QString>("kept");     // for entry "ab12"
    QTest::addColumn<bool>("subtitles");
    QTest::newRow("named language") << "lesson.en.vtt"
                                    << "en"
                                    << "ab12.en.vtt" << true;
    // Language and suffix both come out in lower case, while the region in "pt-BR" keeps its
    // capitals.
    QTest::newRow("upper case") << "Lesson.EN.SRT"
                                << "en"
                                << "ab12.en.srt" << true;
    QTest::newRow("with a region") << "talk.pt-BR.vtt"
                                   << "pt-BR"
                                   << "ab12.pt-BR.vtt" << true;
    QTest::newRow("no language: the interface's") << "lesson.srt"
                                                  << "fa"
                                                  << "ab12.fa.srt" << true;
    // Three letters are not accepted as a code here, so "the" counts as part of the name.
    QTest::newRow("a word that looks like a code") << "notes.the.srt"
                                                   << "fa"
                                                   << "ab12.fa.srt" << true;
    QTest::newRow("dots in the name") << "week 1. intro.de.vtt"
                                      << "de"
                                      << "ab12.de.vtt" << true;
    // The naming functions answer for other kinds of file too; IsSubtitleFile alone says whether a
    // file is wanted, so it has to be asked separately.
    QTest::newRow("not subtitles") << "lesson.fa.txt"
                                   << "fa"
                                   << "ab12.fa.txt" << false;
    // Without a dot the whole name is the base and the suffix is empty, which is why the kept name
    // ends in a dot.
    QTest::newRow("no suffix") << "srt"
                               << "fa"
                               << "ab12.fa." << false;
}

void TestSubtitles::droppedFilesKeepTheirLanguage()
{
    QFETCH(QString, file);
    QFETCH(QString, language);
    QFETCH(QString, kept);
    QFETCH(bool, subtitles);
    QCOMPARE(SubtitleRules::IsSubtitleFile(file), subtitles);
    QCOMPARE(SubtitleRules::DroppedLanguage(file, QStringLiteral("fa")), language);
    // The expected language is passed in, not the one computed above, so the two functions are
    // checked independently.
    QCOMPARE(SubtitleRules::KeptName(QStringLiteral("ab12"), language, file), kept);
}

void TestSubtitles::droppedFilesJoinTheLessonsOwn()
{
    using Listed = QVector<QPair<QString, QString>>;
    const Listed own{{"en", "v.en.vtt"}, {"fa", "v.fa.vtt"}};
    // The names have the form KeptName produces: id, language, suffix. "xx-" is no valid code, and
    // "ab12.fa.srt.new" ends in a suffix that is not a subtitle's, although the rest of the name
    // would match.
    const QStringList folder{"ab12.fa.srt",  "ab12.de.vtt", "ab12.orvo", "cd34.it.vtt",
                             "ab12.xx-.vtt", "ab12.en.txt", "cover.png", "ab12.fa.srt.new"};
    // The dropped Persian file takes the document's place; German joins; the other lesson's, files of
    // other kinds and half-copied files stay out.
    QCOMPARE(SubtitleRules::WithDropped(own, QStringLiteral("ab12"), folder),
             Listed({{"en", "v.en.vtt"}, {"fa", "ab12.fa.srt"}, {"de", "ab12.de.vtt"}}));
    // With an empty id no file in the folder can belong to the entry, so the lesson's own list
    // comes back unchanged.
    QCOMPARE(SubtitleRules::WithDropped(own, QString(), folder), own);
}

void TestSubtitles::interfaceLanguageAsSubtitlesNameIt_data()
{
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("code");
    QTest::newRow("English") << "English"
                             << "en";
    QTest::newRow("Persian") << "Farsi"
                             << "fa";
    QTest::newRow("Arabic") << "Arabic"
                            << "ar";
    QTest::newRow("Kurdish of the interface is Sorani") << "Kurdi"
                                                        << "ckb";
    // A name without a code of its own gives its first two letters in lower case: "German" becomes
    // "ge".
    QTest::newRow("another") << "German"
                             << "ge";
}

void TestSubtitles::interfaceLanguageAsSubtitlesNameIt()
{
    QFETCH(QString, interface);
    QTEST(SubtitleRules::InterfaceLanguage(interface), "code");
}

// This check is strict where Read is lenient: Read replaces invalid bytes with U+FFFD and carries
// on, while IsUtf8 answers false for the same bytes.
void TestSubtitles::onlyUtf8IsTakenIn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ASCII") << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nHello\n") << true;
    QTest::newRow("Persian in UTF-8 with a BOM")
        << QByteArray("\xef\xbb\xbf\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85") << true;
    // 0xD3 announces a two-byte character, but 0xE1 is not a continuation byte, so the sequence is
    // broken at once.
    QTest::newRow("Persian in Windows-1256") << QByteArray("\xd3\xe1\xc7\xe3") << false;
    QTest::newRow("Latin-1") << QByteArray("caf\xe9") << false;
    // 0xD8 starts a two-byte character whose second byte is absent; an incomplete end counts as
    // invalid.
    QTest::newRow("cut inside a character") << QByteArray("\xd8") << false;
    QTest::newRow("empty") << QByteArray() << true;
}

void TestSubtitles::onlyUtf8IsTakenIn()
{
    QFETCH(QByteArray, bytes);
    QTEST(SubtitleTrack::IsUtf8(bytes), "utf8");
}

#include "tst_subtitles.moc"
