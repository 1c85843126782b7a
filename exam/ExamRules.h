#pragma once

#include <QString>

#include <array>

class QRandomGenerator;

// How an exam is graded, how long a retake waits and how its times read. The page's fixed texts are
// Persian; numbers are decimal without leading zeros.
namespace ExamRules {

// The bold font's check mark: a passed exam's condition on its page, and the mark on its contents row.
constexpr ushort passedMark = 0xE004;

// correct × 100 / count rounded half away from zero; 0 for an exam without questions.
int percentCorrect(int correct, int count);
// An attempt passes when its rounded share reaches the mark (a mark of 0 passes every attempt).
bool passes(int correct, int count, int mark);

// The retake wait of the conditions: minutes up to 60, rounded hours up to 1440, rounded days beyond.
QString waitText(int minutes);
// The head's condition spans in their order, joined by five spaces; empty when none applies.
QString conditionsText(bool passed, bool prerequisite, int mark, int time, int wait);
// The result label's text after an attempt.
QString resultText(int correct, int count, bool passed);

// The retake countdown "1d/2:5:7", "30:0", "1:0", "59".
QString retakeText(qint64 seconds);

// The publisher's html with the prefix (a direction mark, a question's number) in front of its first line:
// inside its first block when it opens with one.
QString prefixed(const QString& prefix, const QString& html);

// The attempt timer "hh:mm:ss"; the hours run on past 24 ("25:00:00") instead of wrapping to a time of day.
QString timerText(qint64 seconds);

// Seconds left of the retake wait that began at stored (seconds since 1970), between 0 and the whole wait
// whatever the clock did meanwhile: the attempt may start at 0.
qint64 remainingWait(qint64 stored, int waitMinutes, qint64 now);
// The start of the wait to store for a server that says serverWait seconds are left, so that
// remainingWait gives those seconds now and counts them down after a restart.
qint64 serverWaitStart(qint64 now, int waitMinutes, int serverWait);

// The grid position of each option i (position p is row p / 2, column p mod 2): three swaps drawn from
// random, each with j = (r × (k + 1)) >> 32 for a 32-bit r.
std::array<int, 4> shuffledPositions(QRandomGenerator& random);

} // namespace ExamRules
