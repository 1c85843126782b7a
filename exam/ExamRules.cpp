#include "exam/ExamRules.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace ExamRules {

namespace {
// The page's texts: the Persian originals are the keys, so the Persian interface (and a program without a
// translation) shows them exactly as written.
QString text(const char* key)
{
    return QCoreApplication::translate("ExamRules", key);
}

// A count in words: %n takes the count and the translation chooses the language's plural form.
QString counted(const char* key, qint64 n)
{
    return QCoreApplication::translate("ExamRules", key, nullptr, int(n));
}

// The bold font draws these private-use characters as the conditions' pictographs.
constexpr ushort clockMark = 0xE000;
constexpr ushort prerequisiteMark = 0xE001;
constexpr ushort markMark = 0xE002;
constexpr ushort waitMark = 0xE003;

QString span(const QString& style, ushort mark, const QString& text)
{
    return QStringLiteral("<span style='white-space: nowrap%1'>").arg(style) + QChar(mark) + text +
           QStringLiteral("</span>");
}

// a / b rounded half away from zero, for b > 0.
qint64 roundedQuotient(qint64 a, qint64 b)
{
    return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b));
}
} // namespace

int percentCorrect(int correct, int count)
{
    if (count <= 0) return 0;
    return int(roundedQuotient(qint64(correct) * 100, count));
}

bool passes(int correct, int count, int mark)
{
    return percentCorrect(correct, count) >= mark;
}

QString waitText(int minutes)
{
    if (minutes <= 60) return counted("%n دقیقه", minutes);
    if (minutes <= 1440) return counted("%n ساعت", roundedQuotient(minutes, 60));
    return counted("%n روز", roundedQuotient(minutes, 1440));
}

QString conditionsText(bool passed, bool prerequisite, int mark, int time, int wait)
{
    QStringList spans;
    const QString space = QStringLiteral(" ");
    if (passed) spans << span(QStringLiteral("; color: #098;"), passedMark, space + text("گذرانده شده"));
    if (prerequisite)
        spans << span(QStringLiteral("; color: #B05;"), prerequisiteMark,
                      space + text("پیش نیاز مطالب بعدی"));
    if (mark != 0) spans << span(QString(), markMark, space + text("حداقل درصد صحیح: %1").arg(mark));
    if (time != 0) spans << span(QString(), clockMark, space + counted("مدت آزمون: %n دقیقه", time));
    if (wait != 0) spans << span(QString(), waitMark, space + text("شرکت مجدد: %1").arg(waitText(wait)));
    return spans.join(QStringLiteral("     "));
}

QString resultText(int correct, int count, bool passed)
{
    const QString said = passed ? text("› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب شد.")
                                : text("› پاسخ صحیح به %1 از %2 سوال، حداقل نمره کسب نشد.");
    return (passed ? QStringLiteral("<div style='color:#098'>")
                   : QStringLiteral("<div style='color:#B05'>")) +
           said.arg(correct).arg(count) + QStringLiteral("</div>");
}

QString prefixed(const QString& prefix, const QString& html)
{
    // Text that opens with a block of its own would push the prefix onto a line alone.
    static const QRegularExpression block(QStringLiteral("^\\s*<(p|div|h[1-6])(\\s[^>]*)?>"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch opening = block.match(html);
    if (!opening.hasMatch()) return prefix + html;
    return html.left(opening.capturedEnd()) + prefix + html.mid(opening.capturedEnd());
}

QString retakeText(qint64 s)
{
    QString text;
    if (s >= 86400) text += QStringLiteral("%1d/").arg(s / 86400);
    if (s >= 3600) text += QStringLiteral("%1:").arg((s % 86400) / 3600);
    if (s >= 60) text += QStringLiteral("%1:").arg((s % 3600) / 60);
    return text + QString::number(s % 60);
}

QString timerText(qint64 seconds)
{
    const QLatin1Char zero('0');
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, zero)
        .arg((seconds % 3600) / 60, 2, 10, zero)
        .arg(seconds % 60, 2, 10, zero);
}

qint64 remainingWait(qint64 stored, int waitMinutes, qint64 now)
{
    // A clock set back (or a start stored ahead of the clock) never makes the wait longer than itself.
    const qint64 wait = qint64(waitMinutes) * 60;
    return std::clamp(wait + stored - now, qint64(0), wait);
}

qint64 serverWaitStart(qint64 now, int waitMinutes, int serverWait)
{
    return now - (qint64(waitMinutes) * 60 - serverWait);
}

std::array<int, 4> shuffledPositions(QRandomGenerator& random)
{
    std::array<int, 4> positions{0, 1, 2, 3};
    for (int k = 3; k >= 1; --k) {
        const quint64 r = random.generate();
        const int j = int((r * quint64(k + 1)) >> 32);
        std::swap(positions[k], positions[j]);
    }
    return positions;
}

} // namespace ExamRules
