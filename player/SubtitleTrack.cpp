#include "player/SubtitleTrack.h"

#include <QFile>
#include <QTextCodec>

#include <algorithm>
#include <numeric>

namespace {

// More digits of hours could overflow the milliseconds; no lesson is that long.
constexpr int longestHours = 9;

struct Line
{
    int start;
    int end;  // before the line's end characters
    int next; // the start of the following line
};

struct Timing
{
    qint64 startMs = -1;
    qint64 endMs = -1;
};

// A byte order mark is not text; Qt5's QString::fromUtf8(QByteArray) would also stop at the first NUL.
QString decodedText(const QByteArray& bytes)
{
    const int skipped = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    return QString::fromUtf8(bytes.constData() + skipped, bytes.size() - skipped);
}

// CR LF, a lone LF and a lone CR all end a line: files made on every system reach us.
Line lineAt(const QChar* s, int size, int start)
{
    int end = start;
    while (end < size && s[end] != QLatin1Char('\n') && s[end] != QLatin1Char('\r'))
        ++end;
    int next = end;
    if (next < size)
        next += (s[next] == QLatin1Char('\r') && next + 1 < size && s[next + 1] == QLatin1Char('\n')) ? 2 : 1;
    return {start, end, next};
}

bool isBlankOrSpaces(const QChar* s, const Line& line)
{
    for (int i = line.start; i < line.end; ++i)
        if (s[i] != QLatin1Char(' ') && s[i] != QLatin1Char('\t')) return false;
    return true;
}

bool startsWithWord(const QChar* s, const Line& line, QLatin1String word)
{
    const int end = line.start + word.size();
    if (end > line.end) return false;
    for (int i = 0; i < word.size(); ++i)
        if (s[line.start + i] != QLatin1Char(word[i])) return false;
    return end == line.end || s[end] == QLatin1Char(' ') || s[end] == QLatin1Char('\t');
}

bool isWebVtt(const QChar* s, int size)
{
    return startsWithWord(s, lineAt(s, size, 0), QLatin1String("WEBVTT"));
}

// WebVTT blocks that carry no cue; their lines may look like anything but a timing line.
bool isCuelessBlock(const QChar* s, const Line& line)
{
    return startsWithWord(s, line, QLatin1String("NOTE")) ||
           startsWithWord(s, line, QLatin1String("STYLE")) ||
           startsWithWord(s, line, QLatin1String("REGION"));
}

bool hasArrow(const QChar* s, const Line& line)
{
    for (int i = line.start; i + 2 < line.end; ++i)
        if (s[i] == QLatin1Char('-') && s[i + 1] == QLatin1Char('-') && s[i + 2] == QLatin1Char('>'))
            return true;
    return false;
}

// A SubRip cue number (or a WebVTT identifier of digits alone).
bool isNumberLine(const QChar* s, int start, int end)
{
    if (start >= end) return false;
    for (int i = start; i < end; ++i)
        if (!(s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'))) return false;
    return true;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits at s[at], at most longest of them; -1 when there are none or more.
qint64 number(const QChar* s, int end, int& at, int longest)
{
    qint64 value = 0;
    const int start = at;
    while (at < end && isAsciiDigit(s[at])) {
        if (at - start == longest) return -1;
        value = value * 10 + (s[at].unicode() - '0');
        ++at;
    }
    return at == start ? -1 : value;
}

// "[hours:]mm:ss.fff" in milliseconds, -1 when malformed. Either '.' or ',' before the fraction: files
// in the wild mix the two formats' separators. The fraction is a decimal one, so ",5" is half a second.
qint64 timestamp(const QChar* s, int end, int& at)
{
    qint64 parts[3];
    int count = 0;
    int firstDigits = 0;
    for (;;) {
        const int start = at;
        parts[count] = number(s, end, at, count == 0 ? longestHours : 2);
        if (parts[count] < 0) return -1;
        if (count == 0) firstDigits = at - start;
        if (count > 0 && parts[count] >= 60) return -1;
        ++count;
        if (count == 3 || at >= end || s[at] != QLatin1Char(':')) break;
        ++at;
    }
    // Without hours the first number is minutes: two digits at most, below 60.
    if (count < 2 || (count == 2 && (firstDigits > 2 || parts[0] >= 60))) return -1;
    if (at >= end || (s[at] != QLatin1Char('.') && s[at] != QLatin1Char(','))) return -1;
    ++at;
    const int fractionStart = at;
    qint64 fraction = number(s, end, at, 3);
    if (fraction < 0) return -1;
    for (int digits = at - fractionStart; digits < 3; ++digits)
        fraction *= 10;
    const qint64 hours = count == 3 ? parts[0] : 0;
    const qint64 minutes = parts[count - 2];
    const qint64 seconds = parts[count - 1];
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction;
}

void skipSpaces(const QChar* s, int end, int& at)
{
    while (at < end && (s[at] == QLatin1Char(' ') || s[at] == QLatin1Char('\t')))
        ++at;
}

// "start --> end", then WebVTT cue settings or SubRip coordinates, which we do not use.
Timing timing(const QChar* s, const Line& line)
{
    int at = line.start;
    skipSpaces(s, line.end, at);
    const qint64 start = timestamp(s, line.end, at);
    if (start < 0) return {};
    skipSpaces(s, line.end, at);
    if (line.end - at < 3 || s[at] != QLatin1Char('-') || s[at + 1] != QLatin1Char('-') ||
        s[at + 2] != QLatin1Char('>'))
        return {};
    at += 3;
    skipSpaces(s, line.end, at);
    const qint64 end = timestamp(s, line.end, at);
    if (end < 0) return {};
    if (at < line.end && s[at] != QLatin1Char(' ') && s[at] != QLatin1Char('\t')) return {};
    return {start, end};
}

struct Entity
{
    QLatin1String name; // after the '&', with the ';'
    ushort code;
};

const Entity entities[] = {{QLatin1String("amp;"), '&'},    {QLatin1String("lt;"), '<'},
                           {QLatin1String("gt;"), '>'},     {QLatin1String("nbsp;"), 0xA0},
                           {QLatin1String("lrm;"), 0x200E}, {QLatin1String("rlm;"), 0x200F}};

// The entity at s[at] (just after its '&'): its character and length, or 0 when there is none.
int entityAt(const QChar* s, int end, int at, QChar& decoded)
{
    for (const Entity& entity : entities) {
        const int length = entity.name.size();
        if (end - at < length) continue;
        int i = 0;
        while (i < length && s[at + i] == QLatin1Char(entity.name[i]))
            ++i;
        if (i == length) {
            decoded = QChar(entity.code);
            return length;
        }
    }
    return 0;
}

bool isAsciiLetterOrDigit(QChar c)
{
    const ushort u = c.unicode() | 0x20;
    return isAsciiDigit(c) || (u >= 'a' && u <= 'z');
}

// The end of the tag opening at s[at] (the position of its '>'), or -1 when the '<' is plain text: a tag
// starts with a letter or digit (after a '/') and ends on its own line.
int tagEnd(const QChar* s, int end, int at)
{
    int i = at + 1;
    if (i < end && s[i] == QLatin1Char('/')) ++i;
    if (i >= end || !isAsciiLetterOrDigit(s[i])) return -1;
    for (; i < end; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('>')) return i;
        if (c == QLatin1Char('<') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) return -1;
    }
    return -1;
}

// The one-letter name of the tag between s[at] ('<') and its '>' in lower case, or 0 for any other name:
// only b and i change how the text is drawn.
char styleTag(const QChar* s, int at, int close, bool& closing)
{
    int name = at + 1;
    closing = s[name] == QLatin1Char('/');
    if (closing) ++name;
    const int after = name + 1;
    if (after < close && s[after] != QLatin1Char('.') && s[after] != QLatin1Char(' ') &&
        s[after] != QLatin1Char('\t'))
        return 0;
    const char letter = char(s[name].unicode() | 0x20);
    return letter == 'b' || letter == 'i' ? letter : 0;
}

// The text and bold and italic runs of the cue lines in s[start, end); false when nothing would show.
bool readCueText(const QChar* s, int start, int end, SubtitleCue& cue)
{
    QString text(end - start, Qt::Uninitialized);
    QChar* out = text.data();
    int length = 0;
    bool visible = false;
    int bold = 0;
    int italic = 0;
    int runStart = 0;
    bool runBold = false;
    bool runItalic = false;
    const auto closeRun = [&] {
        if ((runBold || runItalic) && length > runStart)
            cue.spans.append({runStart, length - runStart, runBold, runItalic});
    };
    const auto put = [&](QChar c) {
        if ((bold > 0) != runBold || (italic > 0) != runItalic) {
            closeRun();
            runStart = length;
            runBold = bold > 0;
            runItalic = italic > 0;
        }
        if (!visible && !c.isSpace()) visible = true;
        out[length++] = c;
    };
    for (int i = start; i < end;) {
        const QChar c = s[i];
        if (c == QLatin1Char('\r')) {
            i += (i + 1 < end && s[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            put(QLatin1Char('\n'));
        } else if (c == QLatin1Char('<')) {
            const int close = tagEnd(s, end, i);
            if (close < 0) {
                put(c);
                ++i;
                continue;
            }
            bool closing = false;
            const char tag = styleTag(s, i, close, closing);
            int& depth = tag == 'b' ? bold : italic;
            if (tag != 0) depth = closing ? std::max(depth - 1, 0) : depth + 1;
            i = close + 1;
        } else if (c == QLatin1Char('&')) {
            QChar decoded;
            const int entityLength = entityAt(s, end, i + 1, decoded);
            put(entityLength > 0 ? decoded : c);
            i += 1 + entityLength;
        } else {
            // A NUL would end the text for some of its readers.
            put(c.isNull() ? QChar(QChar::ReplacementCharacter) : c);
            ++i;
        }
    }
    closeRun();
    text.resize(length);
    cue.text = std::move(text);
    return visible;
}

enum class Block
{
    Between,    // before the next block's first line
    Identified, // after a line that may name the cue whose timing follows
    Cue,        // among a cue's text lines
    Skipped     // in a block without a readable cue
};

} // namespace

bool SubtitleTrack::IsUtf8(const QByteArray& bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

SubtitleTrack SubtitleTrack::ReadFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > largestBytes) return {};
    return Read(file.read(largestBytes));
}

SubtitleTrack SubtitleTrack::Read(const QByteArray& bytes)
{
    const QString all = decodedText(bytes);
    const QChar* s = all.constData();
    const int size = all.size();
    const bool webVtt = isWebVtt(s, size);

    QVector<SubtitleCue> read;
    Block block = Block::Between;
    Timing cueTiming;
    int textStart = -1;
    int textEnd = -1;
    int lastLineStart = -1;
    int endBeforeLastLine = -1;
    const auto finishCue = [&] {
        if (textStart < 0) return;
        SubtitleCue cue{cueTiming.startMs, cueTiming.endMs, QString(), {}};
        if (readCueText(s, textStart, textEnd, cue)) read.append(std::move(cue));
        textStart = -1;
    };
    const auto startCue = [&](const Line& line) {
        cueTiming = timing(s, line);
        // A cue that ends before it starts would never show; only this one is lost.
        block = cueTiming.startMs >= 0 && cueTiming.endMs > cueTiming.startMs ? Block::Cue : Block::Skipped;
    };

    int at = 0;
    if (webVtt) {
        // The header runs to the first blank line; a timing line without one before it still starts a cue.
        at = lineAt(s, size, 0).next;
        while (at < size) {
            const Line line = lineAt(s, size, at);
            if (isBlankOrSpaces(s, line) || hasArrow(s, line)) break;
            at = line.next;
        }
    }
    for (; at < size;) {
        const Line line = lineAt(s, size, at);
        at = line.next;
        // Lines of spaces end a cue as well: they look blank in every editor.
        if (isBlankOrSpaces(s, line)) {
            if (block == Block::Cue) finishCue();
            block = Block::Between;
            continue;
        }
        const bool arrow = hasArrow(s, line);
        switch (block) {
        case Block::Between:
            if (arrow)
                startCue(line);
            else
                block = webVtt && isCuelessBlock(s, line) ? Block::Skipped : Block::Identified;
            break;
        case Block::Identified:
        case Block::Skipped:
            if (arrow)
                startCue(line);
            else
                block = Block::Skipped;
            break;
        case Block::Cue:
            if (arrow) {
                // The blank line before the next cue is missing; its number is not this cue's text.
                if (textStart >= 0 && isNumberLine(s, lastLineStart, textEnd)) {
                    if (lastLineStart == textStart)
                        textStart = -1;
                    else
                        textEnd = endBeforeLastLine;
                }
                finishCue();
                startCue(line);
                break;
            }
            if (textStart < 0) textStart = line.start;
            endBeforeLastLine = textEnd;
            lastLineStart = line.start;
            textEnd = line.end;
            break;
        }
    }
    if (block == Block::Cue) finishCue();

    SubtitleTrack track;
    const int count = read.size();
    QVector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return read[a].startMs < read[b].startMs; });
    track.cues.reserve(count);
    track.latestEnd.reserve(count);
    track.filePosition = order;
    track.groupLatestEnd.reserve(count / groupSize + 1);
    qint64 latest = -1;
    for (int position : qAsConst(order)) {
        track.cues.append(std::move(read[position]));
        const qint64 end = track.cues.last().endMs;
        latest = std::max(latest, end);
        track.latestEnd.append(latest);
        if ((track.cues.size() - 1) % groupSize == 0)
            track.groupLatestEnd.append(end);
        else
            track.groupLatestEnd.last() = std::max(track.groupLatestEnd.last(), end);
    }
    return track;
}

void SubtitleTrack::At(qint64 ms, QVarLengthArray<int, 4>& out) const
{
    out.clear();
    const auto startsAfter = [](qint64 ms, const SubtitleCue& cue) { return ms < cue.startMs; };
    const int started = int(std::upper_bound(cues.cbegin(), cues.cend(), ms, startsAfter) - cues.cbegin());
    // Every cue before the first whose latest end is past ms has ended: the scan starts at the oldest cue
    // still showing, not at the start of the track.
    const int first =
        int(std::upper_bound(latestEnd.cbegin(), latestEnd.cbegin() + started, ms) - latestEnd.cbegin());
    for (int i = first; i < started;) {
        if (i % groupSize == 0 && i + groupSize <= started && groupLatestEnd[i / groupSize] <= ms) {
            i += groupSize;
            continue;
        }
        if (cues[i].endMs > ms) out.append(i);
        ++i;
    }
    if (out.size() > 1)
        std::sort(out.begin(), out.end(), [this](int a, int b) { return filePosition[a] < filePosition[b]; });
}
