/*
 * Checks the exam rules as plain functions: grading, the texts for waits and results, wait
 * arithmetic, answer shuffling, the bytes of an uploaded result, and which course entries an exam
 * keeps closed. Most tests are tables, where a `_data` slot lists inputs with their expected
 * results and the slot of the same name runs once per row. Clock readings and random generators
 * are passed in as arguments, so expected values can be exact. The gate tests build small course
 * contents in memory, in which an entry refers to its exam by index, and pair them with a JSON
 * user record whose "exams" array lists the passed exams.
 */
#include "app/UploadRecords.h"
#include "exam/ExamGate.h"
#include "exam/ExamRules.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>

namespace {
// Each identifier is 24 hex digits, so 12 bytes. The record layout test counts on that length.
const QByteArray exam = QByteArray::fromHex("222222222222222222222222");
const QByteArray first = QByteArray::fromHex("333333333333333333333333");
const QByteArray second = QByteArray::fromHex("444444444444444444444444");
const QByteArray lid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray cid = QByteArray::fromHex("89abcdef0123456789abcdef");
} // namespace

// Qt Test finds the slots by name through the meta-object, so a table slot must keep the name of
// its test plus `_data`. A renamed half would leave the test without its rows.
class TestExamRules : public QObject
{
    Q_OBJECT
private slots:
    void grading_data();
    void grading();
    void waitForms_data();
    void waitForms();
    void conditionsInTheirOrder();
    void prefixOnTheFirstLine_data();
    void prefixOnTheFirstLine();
    void resultTexts();
    void retakeCountdown_data();
    void retakeCountdown();
    void attemptTimer_data();
    void attemptTimer();
    void waitCountedAcrossRestarts_data();
    void waitCountedAcrossRestarts();
    void serverWaitIsStoredAsItsStart();
    void resultRecordLayout();
    void shuffledPositionsFollowTheDraws();
    void gateOfAnEntry_data();
    void gateOfAnEntry();
    void passJoinsTheUserRecordOnce_data();
    void passJoinsTheUserRecordOnce();
    void nextLessonIsTheNextOneThatOpens_data();
    void nextLessonIsTheNextOneThatOpens();
};

// The mark is the percentage needed to pass. The last two columns are the expected results, which
// the test looks up by column name.
void TestExamRules::grading_data()
{
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("passes");
    // 2 of 3 is 66.67 percent. The rounded 67 is what gets compared with the mark, so this passes;
    // comparing the exact fraction would fail it.
    QTest::newRow("2 of 3 rounds up to 67 and reaches 67") << 2 << 3 << 67 << 67 << true;
    QTest::newRow("1 of 3 rounds down to 33 and misses 34") << 1 << 3 << 34 << 33 << false;
    QTest::newRow("1 of 3 reaches 33") << 1 << 3 << 33 << 33 << true;
    QTest::newRow("mark 0 passes with no answer") << 0 << 3 << 0 << 0 << true;
    // 1 of 8 is 12.5 percent, which becomes 13 and so just reaches the mark.
    QTest::newRow("half rounds away from zero") << 1 << 8 << 13 << 13 << true;
    // 1 of 201 is about 0.4975 percent, which rounds to 0 and misses even a mark of 1.
    QTest::newRow("just under a half rounds down") << 1 << 201 << 1 << 0 << false;
    QTest::newRow("all right") << 4 << 4 << 100 << 100 << true;
    // An exam without questions counts as 0 percent instead of dividing by zero, and so still
    // passes a mark of 0.
    QTest::newRow("no questions") << 0 << 0 << 0 << 0 << true;
}

void TestExamRules::grading()
{
    QFETCH(int, correct);
    QFETCH(int, count);
    QFETCH(int, mark);
    QTEST(ExamRules::percentCorrect(correct, count), "percent");
    QTEST(ExamRules::passes(correct, count, mark), "passes");
}

void TestExamRules::waitForms_data()
{
    // Up to 60 minutes the text stays in minutes, from 61 to 1440 it uses hours, and beyond that
    // days. Hours and days are rounded to the nearest whole, halves upward: 90 / 60 = 1.5 gives 2
    // hours, and 2160 / 1440 = 1.5 gives 2 days.
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 minute") << 1 << QStringLiteral("1 دقیقه");
    QTest::newRow("60 minutes stay minutes") << 60 << QStringLiteral("60 دقیقه");
    QTest::newRow("61 minutes are an hour") << 61 << QStringLiteral("1 ساعت");
    QTest::newRow("90 minutes round to 2 hours") << 90 << QStringLiteral("2 ساعت");
    QTest::newRow("89 minutes round to 1 hour") << 89 << QStringLiteral("1 ساعت");
    QTest::newRow("1440 minutes are 24 hours") << 1440 << QStringLiteral("24 ساعت");
    QTest::newRow("1441 minutes are a day") << 1441 << QStringLiteral("1 روز");
    QTest::newRow("2160 minutes round to 2 days") << 2160 << QStringLiteral("2 روز");
}

void TestExamRules::waitForms()
{
    QFETCH(int, minutes);
    QTEST(ExamRules::waitText(minutes), "text");
}

void TestExamRules::prefixOnTheFirstLine_data()
{
    // When the HTML opens with a block tag, the prefix must go inside it, since text in front of a
    // paragraph would end up on a line of its own. Otherwise the prefix simply goes in front.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("prefixed");
    QTest::newRow("plain text") << "What is 2+2?"
                                << "1. What is 2+2?";
    QTest::newRow("inline markup") << "<b>Which</b> one?"
                                   << "1. <b>Which</b> one?";
    QTest::newRow("paragraph") << "<p>Which one?</p><p>Think.</p>"
                               << "<p>1. Which one?</p><p>Think.</p>";
    // Leading blanks stay where they are, the tag is recognised in either case, and its attributes
    // are passed over up to the closing bracket.
    QTest::newRow("paragraph with attributes") << "  <P dir='rtl' class=\"q\">Which?</P>"
                                               << "  <P dir='rtl' class=\"q\">1. Which?</P>";
    QTest::newRow("division") << "<div>Which?</div>"
                              << "<div>1. Which?</div>";
    QTest::newRow("heading") << "<h3>Which?</h3>"
                             << "<h3>1. Which?</h3>";
    // Matching on "<p" alone would take this for a paragraph, so the whole tag name has to be
    // compared.
    QTest::newRow("a tag that only starts like one") << "<param>x"
                                                     << "1. <param>x";
    // Only the very first tag decides. The later paragraph does not draw the prefix to itself.
    QTest::newRow("picture first") << "<img src='a.png'><p>x</p>"
                                   << "1. <img src='a.png'><p>x</p>";
    QTest::newRow("nothing") << ""
                             << "1. ";
}

// Rendered, the prefix and the first words share one line.
void TestExamRules::prefixOnTheFirstLine()
{
    QFETCH(QString, html);
    const QString prefixed = ExamRules::prefixed(QStringLiteral("1. "), html);
    QTEST(prefixed, "prefixed");
    QTextDocument document;
    document.setHtml(QStringLiteral("<div>") + prefixed + QStringLiteral("</div>"));
    QTextBlock line = document.begin();
    // Empty blocks ahead of the text are passed over, so the check is about the first line that
    // shows anything. If every block were empty, the loop would end on an invalid one, which the
    // next check catches.
    while (line.isValid() && line.text().isEmpty())
        line = line.next();
    QVERIFY(line.isValid());
    QVERIFY2(line.text().startsWith(QStringLiteral("1. ")), qPrintable(line.text()));
}

void TestExamRules::conditionsInTheirOrder()
{
    // The arguments are: passed, required for what follows, minimum percentage, duration in
    // minutes and retake wait in minutes. False or 0 leaves a condition out, so here nothing
    // remains.
    QCOMPARE(ExamRules::conditionsText(false, false, 0, 0, 0), QString());
    const QString all = ExamRules::conditionsText(true, true, 50, 5, 90);
    // The spans are joined by a run of blanks that occurs inside none of them, so splitting on it
    // gives one part per condition.
    const QStringList spans = all.split(QStringLiteral("     "));
    QCOMPARE(spans.size(), 5);
    QCOMPARE(spans.at(0), QStringLiteral("<span style='white-space: nowrap; color: #098;'>") + QChar(0xE004) +
                              QStringLiteral(" گذرانده شده</span>"));
    QCOMPARE(spans.at(1), QStringLiteral("<span style='white-space: nowrap; color: #B05;'>") + QChar(0xE001) +
                              QStringLiteral(" پیش نیاز مطالب بعدی</span>"));
    QCOMPARE(spans.at(2), QStringLiteral("<span style='white-space: nowrap'>") + QChar(0xE002) +
                              QStringLiteral(" حداقل درصد صحیح: 50</span>"));
    QCOMPARE(spans.at(3), QStringLiteral("<span style='white-space: nowrap'>") + QChar(0xE000) +
                              QStringLiteral(" مدت آزمون: 5 دقیقه</span>"));
    // The wait of 90 minutes is worded by the same rounding as in the wait table, hence 2 hours.
    // The duration above stays in minutes.
    QCOMPARE(spans.at(4), QStringLiteral("<span style='white-space: nowrap'>") + QChar(0xE003) +
                              QStringLiteral(" شرکت مجدد: 2 ساعت</span>"));
    // Only what applies, still in order.
    QCOMPARE(ExamRules::conditionsText(false, false, 0, 10, 0),
             QStringLiteral("<span style='white-space: nowrap'>") + QChar(0xE000) +
                 QStringLiteral(" مدت آزمون: 10 دقیقه</span>"));
}

void TestExamRules::resultTexts()
{
    // The verdict is handed in as the third argument, without a mark, and selects both the colour
    // and the closing words.
    QCOMPARE(ExamRules::resultText(1, 3, false),
             QStringLiteral("<div style='color:#B05'>› پاسخ صحیح به 1 از 3 سوال، حداقل نمره کسب نشد.</div>"));
    QCOMPARE(ExamRules::resultText(2, 3, true),
             QStringLiteral("<div style='color:#098'>› پاسخ صحیح به 2 از 3 سوال، حداقل نمره کسب شد.</div>"));
}

void TestExamRules::retakeCountdown_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // 93907 seconds are 86400 + 2 * 3600 + 5 * 60 + 7. Parts are not padded with zeros, and
    // leading parts that are zero are dropped, as the shorter rows show.
    QTest::newRow("a day and more") << qint64(93907) << QStringLiteral("1d/2:5:7");
    QTest::newRow("half an hour") << qint64(1800) << QStringLiteral("30:0");
    QTest::newRow("a minute") << qint64(60) << QStringLiteral("1:0");
    QTest::newRow("under a minute") << qint64(59) << QStringLiteral("59");
    QTest::newRow("an hour") << qint64(3600) << QStringLiteral("1:0:0");
    // Once a larger part is shown, all the smaller ones follow even when they are zero.
    QTest::newRow("a whole day shows every part") << qint64(86400) << QStringLiteral("1d/0:0:0");
    QTest::newRow("100 seconds") << qint64(100) << QStringLiteral("1:40");
    QTest::newRow("last second") << qint64(1) << QStringLiteral("1");
}

void TestExamRules::retakeCountdown()
{
    QFETCH(qint64, seconds);
    QTEST(ExamRules::retakeText(seconds), "text");
}

void TestExamRules::attemptTimer_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // Unlike the retake countdown, the timer always shows three parts, each padded to two digits.
    QTest::newRow("one minute") << qint64(60) << QStringLiteral("00:01:00");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00:00");
    QTest::newRow("90 minutes") << qint64(5400) << QStringLiteral("01:30:00");
    QTest::newRow("just under a day") << qint64(86399) << QStringLiteral("23:59:59");
    // Hours go on counting past 23. A time-of-day format would start again at 00:00:00 here.
    QTest::newRow("a day does not wrap") << qint64(86400) << QStringLiteral("24:00:00");
    QTest::newRow("25 hours") << qint64(90000) << QStringLiteral("25:00:00");
}

void TestExamRules::attemptTimer()
{
    QFETCH(qint64, seconds);
    QTEST(ExamRules::timerText(seconds), "text");
}

void TestExamRules::waitCountedAcrossRestarts_data()
{
    // The remaining time is the wait less the time since its stored start, held between zero and
    // the full wait. Times are in seconds, the wait itself in minutes.
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<qint64>("since");
    QTest::addColumn<qint64>("remaining");
    const qint64 failedAt = 1800000000;
    // A 30-minute wait begun at the failure: all of it at once, 20 minutes after 10, none after 30.
    QTest::newRow("at the failure") << failedAt << 30 << qint64(0) << qint64(1800);
    QTest::newRow("10 minutes later") << failedAt << 30 << qint64(600) << qint64(1200);
    QTest::newRow("at its end") << failedAt << 30 << qint64(1800) << qint64(0);
    QTest::newRow("long after") << failedAt << 30 << qint64(86400) << qint64(0);
    // Without a stored start the wait is long over.
    QTest::newRow("nothing stored") << qint64(0) << 30 << failedAt << qint64(0);
    // A clock set back never makes the wait longer than itself.
    QTest::newRow("clock set back a day") << failedAt << 30 << qint64(-86400) << qint64(1800);
    // Plain subtraction would give 1800 + 60 = 1860 seconds here; the upper limit brings it back
    // to 1800.
    QTest::newRow("clock set back a minute") << failedAt << 30 << qint64(-60) << qint64(1800);
    // With a wait of 0 the upper limit is 0 too, so a clock set back a day cannot bring a wait
    // into being.
    QTest::newRow("no wait, clock set back") << failedAt << 0 << qint64(-86400) << qint64(0);
}

void TestExamRules::waitCountedAcrossRestarts()
{
    QFETCH(qint64, stored);
    QFETCH(int, minutes);
    QFETCH(qint64, since);
    // The column is an offset from the stored start. In the row with nothing stored the start is
    // 0, so the offset is the whole clock time.
    const qint64 now = (stored == 0 ? 0 : stored) + since;
    QTEST(ExamRules::remainingWait(stored, minutes, now), "remaining");
}

void TestExamRules::serverWaitIsStoredAsItsStart()
{
    const qint64 now = 1800000000;
    const qint64 stored = ExamRules::serverWaitStart(now, 30, 100);
    // The server says 100 seconds are left of a 30-minute wait, so 1700 have already passed and
    // the start lies 1700 seconds back. Kept this way, it can go through the same calculation as a
    // wait begun locally.
    QCOMPARE(stored, now - (30 * 60 - 100));
    QCOMPARE(ExamRules::remainingWait(stored, 30, now), qint64(100));
    QCOMPARE(ExamRules::retakeText(ExamRules::remainingWait(stored, 30, now)), QStringLiteral("1:40"));
    // Stored, a server's wait counts no longer than the exam's own: the service is asked again before the
    // next attempt anyway.
    QCOMPARE(ExamRules::remainingWait(ExamRules::serverWaitStart(now, 0, 100), 0, now + 40), qint64(0));
    // The server's 100 seconds would leave 90 after 10 have passed, but the exam's own wait of one
    // minute limits the result to 60.
    QCOMPARE(ExamRules::remainingWait(ExamRules::serverWaitStart(now, 1, 100), 1, now + 10), qint64(60));
}

void TestExamRules::resultRecordLayout()
{
    // Two answered questions, one right; the unanswered ones are not in the record at all.
    const UploadRecords::Built built = UploadRecords::ExamResultPayload(exam, 1, {{first, 0}, {second, 3}});
    QVERIFY(built.Valid());
    // 12 bytes of exam identifier, one byte for the number of right answers, then 13 for each
    // question: 12 of identifier and one for the answer. Two questions make 39 bytes.
    QCOMPARE(built.bytes.size(), 12 + 1 + 2 * 13);
    QCOMPARE(built.bytes, exam + QByteArray(1, 1) + first + QByteArray(1, 0) + second + QByteArray(1, 3));
    // The count keeps its low 8 bits.
    QCOMPARE(UploadRecords::ExamResultPayload(exam, 257, {}).bytes, exam + QByteArray(1, 1));
    // A question without a valid identifier cannot be named to the service.
    QCOMPARE(UploadRecords::ExamResultPayload(exam, 1, {{QByteArray(), 0}, {first, 2}}).bytes,
             exam + QByteArray(1, 1) + first + QByteArray(1, 2));
    // An exam identifier one byte short fails the whole record, while a question with a bad
    // identifier is only left out.
    QCOMPARE(UploadRecords::ExamResultPayload(exam.left(11), 0, {}).problem, UploadRecords::Problem::ItemId);
    // The record fits the upload envelope of kind 111.
    const UploadRecords::Built envelope = UploadRecords::Envelope(-2, lid, cid, built.bytes);
    QVERIFY(envelope.Valid());
    // The kind is the first byte of the envelope, and the record stands unchanged at its end.
    QCOMPARE(quint8(envelope.bytes.at(0)), quint8(111));
    QVERIFY(envelope.bytes.endsWith(built.bytes));
}

void TestExamRules::shuffledPositionsFollowTheDraws()
{
    // The same draws as the rule makes, done by hand.
    QRandomGenerator random(1234), replay(1234);
    for (int round = 0; round < 200; ++round) {
        const std::array<int, 4> positions = ExamRules::shuffledPositions(random);
        std::array<int, 4> expected{0, 1, 2, 3};
        // A Fisher-Yates shuffle from the last position down. It takes three draws for four
        // positions, as position 0 has nothing left to swap with.
        for (int k = 3; k >= 1; --k) {
            const quint64 r = replay.generate();
            // Multiplying and shifting scales a 32-bit draw to 0..k without a modulo. For k = 3 a
            // draw of 2^31 gives 2^33 >> 32 = 2. The product needs 64 bits, or its upper half
            // would be lost.
            std::swap(expected[size_t(k)], expected[size_t((r * quint64(k + 1)) >> 32)]);
        }
        QCOMPARE(positions, expected);
        // Sorting must bring back 0 to 3, which shows that no position is lost or repeated.
        std::array<int, 4> sorted = positions;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, (std::array<int, 4>{0, 1, 2, 3}));
    }
}

namespace {
// Entries 0 and 1 are exams (1 passed as the course showed it), 2 is behind exam 0, 3 behind exam 1, 4 names
// an exam past the end of the contents, 5 opens freely.
CourseContents gatedContents()
{
    CourseContents contents;
    CourseEntry open;
    open.kind = CourseEntry::Exam;
    open.id = exam;
    open.idWritten = QStringLiteral("222222222222222222222222");
    CourseEntry shownPassed;
    shownPassed.kind = CourseEntry::Exam;
    shownPassed.id = first;
    shownPassed.passed = true;
    CourseEntry behindOpen;
    // A gate is the index of an exam in the entries, so the order of the list below must not
    // change without the gates.
    behindOpen.gate = 0;
    CourseEntry behindPassed;
    behindPassed.gate = 1;
    CourseEntry behindNothing;
    // The last index is 5, so this gate points at no entry.
    behindNothing.gate = 7;
    contents.entries = {open, shownPassed, behindOpen, behindPassed, behindNothing, CourseEntry()};
    return contents;
}
} // namespace

void TestExamRules::gateOfAnEntry_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("gateExam");
    QTest::addColumn<bool>("closed");
    const QJsonObject none;
    // Passed exams are listed in the user record as hex identifiers. This one names entry 0, whose
    // own passed flag is not set here.
    const QJsonObject passedSince{{"exams", QJsonArray{"222222222222222222222222"}}};
    QTest::newRow("behind an exam not passed") << 2 << none << true << exam << true;
    QTest::newRow("behind an exam the record passed since") << 2 << passedSince << true << exam << false;
    // The record is empty, so the flag that came with the course is enough to open the gate.
    QTest::newRow("behind an exam shown passed") << 3 << none << true << first << false;
    // A gate that leads to no entry counts as no gate, so the entry stays open instead of being
    // closed with no exam that could open it.
    QTest::newRow("gate past the contents") << 4 << none << false << QByteArray() << false;
    QTest::newRow("no gate") << 5 << passedSince << false << QByteArray() << false;
}

void TestExamRules::gateOfAnEntry()
{
    QFETCH(int, entry);
    QFETCH(QJsonObject, record);
    QFETCH(bool, exists);
    QFETCH(QByteArray, gateExam);
    QFETCH(bool, closed);
    const CourseContents contents = gatedContents();
    const ExamGate::Gate gate = ExamGate::of(contents.entries.at(entry), contents, record);
    QCOMPARE(gate.exists, exists);
    QCOMPARE(gate.exam.id, gateExam);
    QCOMPARE(gate.closed, closed);
}

void TestExamRules::passJoinsTheUserRecordOnce_data()
{
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QJsonObject>("after");
    const QString hex = QStringLiteral("abcdefabcdefabcdefabcdef");
    // The identifier is added in the upper-case form of the document, and unrelated members such
    // as "n" are kept.
    QTest::newRow("first pass, as the document writes it")
        << QJsonObject{{"n", 4}} << QStringLiteral("ABCDEFABCDEFABCDEFABCDEF")
        << QJsonObject{{"n", 4}, {"exams", QJsonArray{"ABCDEFABCDEFABCDEFABCDEF"}}};
    // With no written form to use, the lower-case hex of the identifier bytes is appended after
    // the entries already there.
    QTest::newRow("written malformed: the hex form")
        << QJsonObject{{"exams", QJsonArray{"other"}}} << QString()
        << QJsonObject{{"exams", QJsonArray{"other", hex}}};
    // A repeated pass must not add a second entry.
    QTest::newRow("listed already: unchanged")
        << QJsonObject{{"exams", QJsonArray{hex}}} << hex << QJsonObject{{"exams", QJsonArray{hex}}};
}

void TestExamRules::passJoinsTheUserRecordOnce()
{
    QFETCH(QJsonObject, record);
    QFETCH(QString, written);
    QFETCH(QJsonObject, after);
    CourseEntry passed;
    passed.kind = CourseEntry::Exam;
    // The bytes are the same in every row; only the written form differs.
    passed.id = QByteArray::fromHex("abcdefabcdefabcdefabcdef");
    passed.idWritten = written;
    const QJsonObject updated = ExamGate::withPass(record, passed);
    QCOMPARE(updated, after);
    // What is written must also be recognised when read back. In the first row the record holds
    // upper-case hex, so the lookup has to accept that form too.
    QVERIFY(ExamGate::passed(passed, updated));
}

void TestExamRules::nextLessonIsTheNextOneThatOpens_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("examPassed");
    QTest::addColumn<int>("next"); // -1: none
    // Entry 1 is a reading, which does not count as a lesson, so the search goes on to 2.
    QTest::newRow("a reading between: the lesson after it") << 0 << false << 2;
    // From 2 the search passes the exam at 3, which is no lesson, and entry 4, which is still
    // closed, and ends at 5.
    QTest::newRow("behind an exam not passed: skipped to the free one") << 2 << false << 5;
    QTest::newRow("the exam passed: the lesson behind it") << 2 << true << 4;
    QTest::newRow("the last lesson: none") << 5 << true << -1;
    QTest::newRow("an entry the contents do not hold: none") << 9 << true << -1;
}

void TestExamRules::nextLessonIsTheNextOneThatOpens()
{
    QFETCH(int, from);
    QFETCH(bool, examPassed);
    QFETCH(int, next);
    // 0 lesson, 1 reading, 2 lesson, 3 exam, 4 lesson behind it, 5 lesson.
    CourseContents contents;
    const auto add = [&contents](int kind, int gate) {
        CourseEntry entry;
        entry.kind = kind;
        entry.gate = gate;
        // Eleven equal bytes and the current size make a distinct 12-byte identifier: entry 3 ends
        // in 03. The size is read before the append, so it equals the index of the new entry.
        entry.id = QByteArray(11, '\x01') + char(contents.entries.size());
        contents.entries.append(entry);
    };
    add(CourseEntry::Media, -1);
    add(CourseEntry::Text, -1);
    add(CourseEntry::Media, -1);
    add(CourseEntry::Exam, -1);
    // Gate 3 is the exam added just above. Adding an entry before it would shift the index.
    add(CourseEntry::Media, 3);
    add(CourseEntry::Media, -1);
    const QJsonObject record{
        {"exams", examPassed ? QJsonArray{QString(contents.entries.at(3).id.toHex())} : QJsonArray()}};
    CourseEntry start;
    // The start carries only an identifier, so its place has to be found through that. The
    // fallback of twelve 09 bytes matches no entry, as the others begin with 01.
    start.id = from < contents.entries.size() ? contents.entries.at(from).id : QByteArray(12, '\x09');
    const std::optional<CourseEntry> found = ExamGate::nextLesson(start, contents, record);
    // A mismatch ends the test here, so the lookup below is never reached with an index of -1.
    QCOMPARE(found.has_value(), next >= 0);
    if (found) QCOMPARE(found->id, contents.entries.at(next).id);
}

// Runs the slots without creating an application object. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestExamRules)
#include "tst_examrules.moc"
