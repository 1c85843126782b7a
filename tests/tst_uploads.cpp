#include "BuildProfile.h"
#include "app/Access.h"
#include "app/UploadQueue.h"
#include "app/UploadRecords.h"
#include "app/VersionCheck.h"
#include "store/StoreErrors.h"
#include "store/UploadStore.h"
#include "support/StandIn.h"
#include "support/TestData.h"

#include <QAbstractEventDispatcher>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <QUrlQuery>
#include <QtTest>

#include <cmath>
#include <limits>

using UploadRecords::Problem;
using UploadRecords::Span;

// Qt Test stores table columns as QVariant, so these types must be declared before addColumn and
// QFETCH can carry them.
Q_DECLARE_METATYPE(UploadRecords::Problem)
Q_DECLARE_METATYPE(QVector<UploadRecords::Span>)

namespace {
// Answers from the stand-in on loopback come at once; the margin is for a loaded build machine.
constexpr int answerTimeoutMs = 20000;

// Every identifier is twelve bytes, and each value differs from the others, so a field written at
// the wrong offset or swapped with its neighbour shows up in a byte comparison.
const QByteArray lid = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray cid = QByteArray::fromHex("89abcdef0123456789abcdef");
const QByteArray lesson = QByteArray::fromHex("111111111111111111111111");
const QByteArray otherLesson = QByteArray::fromHex("444444444444444444444444");
const QByteArray exam = QByteArray::fromHex("222222222222222222222222");
const QByteArray question = QByteArray::fromHex("333333333333333333333333");

// Keeps only the bytes and drops the reported problem, so callers must pass a whole identifier and
// finite boundaries; refused input would come out as an empty payload.
QByteArray viewing(const QByteArray& entry, const QVector<Span>& spans)
{
    return UploadRecords::ViewingPayload(entry, spans).bytes;
}

// Played from 0 to 62 s, jumped to 300 s and stopped at 331 s.
QByteArray report(const QByteArray& entry = lesson)
{
    // Boundaries travel in units of five seconds: 62 / 5 = 12.4 becomes 12, 300 / 5 is 60 and 331
    // / 5 = 66.2 becomes 66. The payload is 12 bytes of identifier plus 4 per span, 20 in all.
    return viewing(entry, {{0, 62}, {300, 331}});
}

// Two answered questions, one of them right.
QByteArray examResult()
{
    // The layout is the exam's identifier, one byte with the number of right answers, then 13
    // bytes per answer: the question's identifier and the chosen option. Here that makes 12 + 1 +
    // 2 * 13 = 39 bytes; the lesson identifier merely serves as a second question.
    return exam + QByteArray(1, 1) + question + QByteArray(1, 2) + lesson + QByteArray(1, 0);
}

// Lower-case digits without separators, the same form in which the service's log gives
// identifiers, so the two can be compared as strings.
QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// One row of the uploads table: the id that Upload returns and Answered repeats, and the exact
// bytes that are posted.
struct StoredRow
{
    qint64 id;
    QByteArray body;
};

// The table as the database holds it, read apart from the store's own reading.
QVector<StoredRow> storedRows()
{
    QVector<StoredRow> rows;
    // The constructor runs the query at once on the default connection. Ordering by id puts the
    // oldest record first, which the tests rely on when they pick rows by index.
    QSqlQuery query(QStringLiteral("SELECT id, body FROM uploads ORDER BY id"));
    while (query.next())
        rows.append({query.value(0).toLongLong(), query.value(1).toByteArray()});
    return rows;
}

// The log is JSON, which cannot hold raw bytes, so the body is in base64. Decoding it gives the
// bytes as they arrived, independent of how the service interpreted them.
QByteArray bodyOf(const QJsonValue& logged)
{
    return QByteArray::fromBase64(logged.toObject().value(QLatin1String("body")).toString().toLatin1());
}

// The service's own decoding of the body, field by field. Comparing it as well as the raw bytes
// checks the layout with a reader that doesn't share the program's building code.
QJsonObject recordOf(const QJsonValue& logged)
{
    return logged.toObject().value(QLatin1String("record")).toObject();
}

// A loopback port nothing listens on: a proxy there refuses every connection, as an offline machine does.
quint16 deadPort()
{
    // Listening without naming a port lets the system choose a free one; the server's destructor
    // closes it on return, which leaves the number with no listener. If listening fails the result
    // is 0, which the caller must check before using it.
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
}
} // namespace

// Qt Test runs the private slots in the order of declaration and feeds a test from the slot of the
// same name ending in _data. init() and cleanup() surround each row of such a table, not just each
// function, so no row sees records left by the one before.
class TestUploads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Pure rules
    void envelopeLayout_data();
    void envelopeLayout();
    void badRecordsAreRefused_data();
    void badRecordsAreRefused();
    void boundariesRoundHalfAwayFromZeroAndClamp_data();
    void boundariesRoundHalfAwayFromZeroAndClamp();
    void viewingPayloadLayout_data();
    void viewingPayloadLayout();
    void viewingPayloadRefusesBadInput();
    void startBodyLayout();
    void waitHeaderReading_data();
    void waitHeaderReading();
    void onlyA2xxWithoutErrorAccepts_data();
    void onlyA2xxWithoutErrorAccepts();

    // The stored queue
    void queuedResultsOfAPackageArePickedAsTheyAreRead_data();
    void queuedResultsOfAPackageArePickedAsTheyAreRead();

    // Against the stand-in service and a real database
    void offlineRecordIsStoredAndSentAndDeletedAtTheNextStart();
    void quittingStoresTheReportWithoutSendingIt();
    void repliesEndingInReverseOrderEachSettleTheirOwnRow_data();
    void repliesEndingInReverseOrderEachSettleTheirOwnRow();
    void onlyA2xxAnswerDeletesTheRow_data();
    void onlyA2xxAnswerDeletesTheRow();
    void aRowStillOutIsNotSentTwice();
    void aQueueLongerThanManyPagesArrivesWholeOnceAndOldestFirst();
    void refusedRowsMidwayWaitForTheNextResendAndNoneGoesTwice_data();
    void refusedRowsMidwayWaitForTheNextResendAndNoneGoesTwice();
    void recordsMadeDuringADrainGoOnceEach();
    void resendDuringADrainSendsNoRowTwice();
    void tricklingAnswerEndsAtItsDeadlineAndKeepsTheRow();
    void answeredRequestsLeaveNoTimerBehind();
    void refusedRecordLeavesTheQueueAsItWas_data();
    void refusedRecordLeavesTheQueueAsItWas();
    void failedInsertIsReportedAndAnUnsentRecordStoredLater_data();
    void failedInsertIsReportedAndAnUnsentRecordStoredLater();
    void startRequestGivesErrorAndWait_data();
    void startRequestGivesErrorAndWait();
    void refusedStartRequestAnswersLaterWithAnError();
    void startAnswerAfterItsAskerIsGoneRunsNothing();
    void versionAnswerGivesItsNotice_data();
    void versionAnswerGivesItsNotice();

private:
    // The program's next start: a new network manager and queue over the reopened database.
    void restart();
    // Waits until the queue has had n answers.
    void waitForAnswers(QSignalSpy& answers, int n);
    // The requests that reached the stand-in's POST / route (the records and the exam start).
    QJsonArray posts();
    // Stores n viewing reports of lessons of their own (numbered from first), as a session that closes them
    // while offline does; returns their bodies, oldest first.
    QVector<QByteArray> storeReports(int n, int first = 0);
    // How many times each of bodies reached the service, in the order of bodies; the order of arrival goes
    // to arrival as indexes into bodies (-1 for a body that is none of them).
    QVector<int> arrivals(const QVector<QByteArray>& bodies, QVector<int>* arrival = nullptr);

    // Made in init() and kept across restart(), so that the reopened database still holds the rows
    // of the session before.
    TestData* data = nullptr;
    StandIn* service = nullptr;
    // The queue is built on a reference to this manager, so the manager must be created before the
    // queue and deleted after it. Replies are its children, which is how the tests count requests
    // under way.
    QNetworkAccessManager* network = nullptr;
    UploadQueue* queue = nullptr;
};

// The registrations let QSignalSpy record arguments of these types. Plain http matters because a
// proxy then receives the entire request, with its host and body; https would reach it as a tunnel
// it could not read. A failure here keeps the tests from running.
void TestUploads::initTestCase()
{
    qRegisterMetaType<Problem>();
    qRegisterMetaType<QNetworkReply*>();
    QVERIFY2(QString::fromLatin1(Profile::ServiceUrl).startsWith(QLatin1String("http://")),
             "the upload tests need the loopback build profile (tools/build.sh)");
    // One server for the whole run; each test starts from its settings and log cleared.
    service = new StandIn;
    QVERIFY(service->start());
}

void TestUploads::cleanupTestCase()
{
    // Deleting a null pointer does nothing, so this also holds when initTestCase() stopped before
    // creating the service.
    delete service;
    service = nullptr;
}

// The database is opened and the service reset before the queue exists, so the queue starts with
// an open store and an empty request log. Every later step depends on the one before it, hence the
// checks that end the set-up early.
void TestUploads::init()
{
    data = new TestData;
    QVERIFY(data->openDatabase());
    QVERIFY(service->reset());
    service->useAsProxy();
    network = new QNetworkAccessManager;
    queue = new UploadQueue(*network);
}

// The queue goes before the manager it refers to. Each pointer is cleared after its delete, so if
// a following init() ends early, nothing here is left pointing at an object already gone.
void TestUploads::cleanup()
{
    delete queue;
    queue = nullptr;
    delete network;
    network = nullptr;
    StandIn::clearProxy();
    delete data;
    data = nullptr;
}

// Requests still out end with the old manager, and closing the database before opening it again
// makes the new queue depend on what was really stored. Nothing about rows in flight is carried
// over in memory, just as after a real exit.
void TestUploads::restart()
{
    delete queue;
    delete network;
    TestData::closeDatabase();
    QVERIFY(data->openDatabase());
    network = new QNetworkAccessManager;
    queue = new UploadQueue(*network);
}

// Runs the event loop while it waits, which is what lets requests go out and answers come in. The
// count is the spy's total since its creation, not the number of further answers: after waiting
// for 2, one more answer is awaited with 3.
void TestUploads::waitForAnswers(QSignalSpy& answers, int n)
{
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), n, answerTimeoutMs);
}

// Keeps the log's order, which is the order of arrival, so the first element is the record the
// service received first.
QJsonArray TestUploads::posts()
{
    QJsonArray found;
    for (const QJsonValue& request : service->requests())
        if (request.toObject().value(QLatin1String("method")).toString() == QLatin1String("POST"))
            found.append(request);
    return found;
}

QVector<QByteArray> TestUploads::storeReports(int n, int first)
{
    // The last two bytes of the lesson identifier carry the number, high byte first: 5 gives 00 05
    // and 258 gives 01 02. Bodies thus stay distinct for numbers up to 65535, which arrivals()
    // needs to tell them apart.
    QVector<QByteArray> bodies;
    for (int i = first; i < first + n; ++i) {
        QByteArray entry = lesson;
        entry[10] = char(i >> 8);
        entry[11] = char(i);
        // The third argument true stores the record without sending it. The expected body is built
        // separately with the same arguments, since the row holds the whole envelope and not just
        // the payload.
        queue->Upload(-1, report(entry), true, lid, cid);
        bodies.append(UploadRecords::Envelope(-1, lid, cid, report(entry)).bytes);
    }
    return bodies;
}

// For bodies A, B, C and requests B, A, B the result is 1, 2, 0 and arrival receives 1, 0, 1.
// Bodies must be distinct, because indexOf would credit a duplicate to its first place. Arrival is
// appended to, not cleared.
QVector<int> TestUploads::arrivals(const QVector<QByteArray>& bodies, QVector<int>* arrival)
{
    QVector<int> times(bodies.size(), 0);
    for (const QJsonValue& request : posts()) {
        const int index = bodies.indexOf(bodyOf(request));
        if (arrival) arrival->append(index);
        if (index >= 0) ++times[index];
    }
    return times;
}

// ---- Pure rules ----

void TestUploads::envelopeLayout_data()
{
    // k selects the kind byte: -1 gives 110 for a viewing report and -2 gives 111 for an exam
    // result. Each kind also appears with its shortest valid payload, 12 bytes for a report
    // without spans and 13 for a result without answers.
    QTest::addColumn<int>("k");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<char>("kind");
    QTest::newRow("viewing report") << -1 << report() << char(110);
    QTest::newRow("viewing report without spans") << -1 << lesson << char(110);
    QTest::newRow("exam result") << -2 << examResult() << char(111);
    QTest::newRow("exam result without answers") << -2 << exam + QByteArray(1, 0) << char(111);
}

// Two header bytes and three fields of twelve put the payload at 2 + 3 * 12 = 38. Each field is
// checked at its absolute offset, so an extra or lost byte anywhere shifts all that follows and
// fails. With report() the body is 38 + 20 = 58 bytes.
void TestUploads::envelopeLayout()
{
    QFETCH(int, k);
    QFETCH(QByteArray, payload);
    QFETCH(char, kind);
    const UploadRecords::Built built = UploadRecords::Envelope(k, lid, cid, payload);
    QVERIFY(built.Valid());
    const QByteArray& body = built.bytes;
    QCOMPARE(body.at(0), kind);
    QCOMPARE(body.at(1), char(1));
    QCOMPARE(body.mid(2, 12), Access::BodyField());
    QCOMPARE(body.mid(14, 12), lid);
    QCOMPARE(body.mid(26, 12), cid);
    // The payload runs to the end: no tail follows it.
    QCOMPARE(body.mid(38), payload);
}

void TestUploads::badRecordsAreRefused_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QByteArray>("lidBytes");
    QTest::addColumn<QByteArray>("cidBytes");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<Problem>("problem");
    QTest::newRow("k -3 has no kind") << -3 << lid << cid << report() << Problem::Kind;
    QTest::newRow("k 0 is a row, not a kind") << 0 << lid << cid << report() << Problem::Kind;
    // Both identifiers are empty here, yet the package is the one reported: it is checked before
    // the course.
    QTest::newRow("no course open") << -1 << QByteArray() << QByteArray() << report() << Problem::PackageId;
    // Lengths must match exactly, so the rows go one byte under and one byte over twelve.
    QTest::newRow("short package id") << -1 << lid.left(11) << cid << report() << Problem::PackageId;
    QTest::newRow("long course id") << -2 << lid << cid + "x" << examResult() << Problem::CourseId;
    // Cutting two bytes from the 20 leaves 6 after the identifier, which is not a multiple of the
    // 4 bytes a span takes.
    QTest::newRow("report with half a span") << -1 << lid << cid << report().chopped(2) << Problem::Payload;
    QTest::newRow("report without a whole id") << -1 << lid << cid << lesson.left(11) << Problem::Payload;
    // An identifier alone is a valid report but not a valid result, which needs at least the count
    // byte after it. The next row leaves 25 bytes after the count, one short of two answers of 13.
    QTest::newRow("result without its count") << -2 << lid << cid << exam << Problem::Payload;
    QTest::newRow("answer without its option")
        << -2 << lid << cid << examResult().chopped(1) << Problem::Payload;
}

// A refused record must come back without bytes, so that no caller can store or send half an
// envelope by overlooking the problem. Each problem also needs a text that can be shown.
void TestUploads::badRecordsAreRefused()
{
    QFETCH(int, k);
    QFETCH(QByteArray, lidBytes);
    QFETCH(QByteArray, cidBytes);
    QFETCH(QByteArray, payload);
    QFETCH(Problem, problem);
    const UploadRecords::Built built = UploadRecords::Envelope(k, lidBytes, cidBytes, payload);
    QCOMPARE(built.problem, problem);
    QVERIFY(built.bytes.isEmpty());
    QVERIFY(!UploadRecords::ProblemText(problem).isEmpty());
}

void TestUploads::boundariesRoundHalfAwayFromZeroAndClamp_data()
{
    // The unit is five seconds and the result must fit a signed 16-bit field, -32768 to 32767.
    // 163835 / 5 is exactly 32767, while 163837.5 / 5 = 32767.5 would round to 32768 and wrap to a
    // negative number if it were not clamped. On the low side, -163840 / 5 is exactly -32768.
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("units");
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("12 s: 2.4 rounds down") << 12.0 << 2;
    QTest::newRow("13 s: 2.6 rounds up") << 13.0 << 3;
    QTest::newRow("62 s") << 62.0 << 12;
    QTest::newRow("331 s") << 331.0 << 66;
    QTest::newRow("2.5 s: half rounds up") << 2.5 << 1;
    QTest::newRow("12.5 s: half rounds up") << 12.5 << 3;
    // 2.4999 / 5 = 0.49998 stays below the half, so it guards against rounding twice or comparing
    // too loosely.
    QTest::newRow("just under a half") << 2.4999 << 0;
    QTest::newRow("-2.5 s: half rounds away from zero") << -2.5 << -1;
    QTest::newRow("-12.5 s") << -12.5 << -3;
    QTest::newRow("-12 s") << -12.0 << -2;
    QTest::newRow("largest that fits") << 163835.0 << 32767;
    QTest::newRow("half past the largest clamps") << 163837.5 << 32767;
    QTest::newRow("far past clamps, not wraps") << 1e9 << 32767;
    QTest::newRow("smallest that fits") << -163840.0 << -32768;
    QTest::newRow("far below clamps") << -1e12 << -32768;
    QTest::newRow("infinity clamps") << infinity << 32767;
    QTest::newRow("minus infinity clamps") << -infinity << -32768;
}

void TestUploads::boundariesRoundHalfAwayFromZeroAndClamp()
{
    QFETCH(double, seconds);
    QFETCH(int, units);
    // The conversion to int gives both sides of QCOMPARE the same type, which its template
    // requires.
    QCOMPARE(int(UploadRecords::roundedHalfAway(seconds)), units);
}

void TestUploads::viewingPayloadLayout_data()
{
    // Each span becomes two 16-bit numbers, start then end, high byte first. 100 s and 130 s give
    // 20 and 26, that is 0014 and 001a. In the negative row -12.5 / 5 = -2.5 becomes -3, written
    // fffd, and 7.5 / 5 = 1.5 becomes 2.
    QTest::addColumn<QVector<Span>>("spans");
    QTest::addColumn<QByteArray>("pairs");
    QTest::newRow("play 0-62, jump to 300, stop at 331") << QVector<Span>{{0, 62}, {300, 331}}
                                                         << QByteArray::fromHex("0000000c"
                                                                                "003c0042");
    QTest::newRow("seek at 12 to 100, stop at 130") << QVector<Span>{{0, 12}, {100, 130}}
                                                    << QByteArray::fromHex("00000002"
                                                                           "0014001a");
    QTest::newRow("negative boundary in two's complement")
        << QVector<Span>{{-12.5, 7.5}} << QByteArray::fromHex("fffd0002");
    QTest::newRow("a day-long lesson clamps its end")
        << QVector<Span>{{100, 1e6}} << QByteArray::fromHex("00147fff");
    // A lesson opened but not played is still a valid report: the identifier alone.
    QTest::newRow("no spans") << QVector<Span>{} << QByteArray();
}

void TestUploads::viewingPayloadLayout()
{
    QFETCH(QVector<Span>, spans);
    QFETCH(QByteArray, pairs);
    const UploadRecords::Built built = UploadRecords::ViewingPayload(lesson, spans);
    QVERIFY(built.Valid());
    QCOMPARE(built.bytes, lesson + pairs);
}

// NaN has no place in the range and cannot be clamped, unlike the infinities. One such boundary
// refuses the whole payload even though the span before it is good, rather than sending a report
// with a span silently left out.
void TestUploads::viewingPayloadRefusesBadInput()
{
    QCOMPARE(UploadRecords::ViewingPayload(lesson.left(11), {{0, 10}}).problem, Problem::ItemId);
    QCOMPARE(UploadRecords::ViewingPayload(QByteArray(), {{0, 10}}).problem, Problem::ItemId);
    const UploadRecords::Built notANumber =
        UploadRecords::ViewingPayload(lesson, {{0, 10}, {std::nan(""), 20}});
    QCOMPARE(notANumber.problem, Problem::Span);
    QVERIFY(notANumber.bytes.isEmpty());
}

void TestUploads::startBodyLayout()
{
    const UploadRecords::Built built = UploadRecords::StartBody(lid, exam);
    QVERIFY(built.Valid());
    // Kind 50, version 1, package and exam: the access parameters travel in the address only.
    QCOMPARE(built.bytes, QByteArray::fromHex("3201") + lid + exam);
    // One byte short and one byte long, each in a different field, show that both lengths are
    // checked and that the problem names the field at fault.
    QCOMPARE(UploadRecords::StartBody(lid.left(11), exam).problem, Problem::PackageId);
    QCOMPARE(UploadRecords::StartBody(lid, exam + "x").problem, Problem::ItemId);
}

void TestUploads::waitHeaderReading_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("wait");
    // A header that is not wholly a decimal integer counts as no wait, so "12s" gives 0 and not
    // 12. Negative values also give 0, and values above the int range stay at its top instead of
    // overflowing, so a caller receives a number from 0 to 2147483647.
    const int largest = std::numeric_limits<int>::max();
    QTest::newRow("120") << QByteArray("120") << 120;
    QTest::newRow("absent") << QByteArray() << 0;
    QTest::newRow("0") << QByteArray("0") << 0;
    QTest::newRow("surrounding blanks") << QByteArray(" 45 ") << 45;
    QTest::newRow("plus sign") << QByteArray("+7") << 7;
    QTest::newRow("not a number") << QByteArray("soon") << 0;
    QTest::newRow("trailing letters") << QByteArray("12s") << 0;
    QTest::newRow("fraction") << QByteArray("1.5") << 0;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << 0;
    QTest::newRow("a lone sign") << QByteArray("-") << 0;
    QTest::newRow("negative: no time left") << QByteArray("-5") << 0;
    QTest::newRow("largest int") << QByteArray("2147483647") << largest;
    QTest::newRow("past int clamps") << QByteArray("2147483648") << largest;
    QTest::newRow("far past int clamps") << QByteArray("99999999999999999999999") << largest;
}

void TestUploads::waitHeaderReading()
{
    QFETCH(QByteArray, header);
    QFETCH(int, wait);
    QCOMPARE(UploadRecords::Wait(header), wait);
}

void TestUploads::onlyA2xxWithoutErrorAccepts_data()
{
    // The error column holds a QNetworkReply error number, where 0 means none. Both conditions are
    // needed: a redirect that isn't followed ends without an error, and an aborted reply can have
    // an error although a 200 status had already come in. Accepting either would delete a row the
    // service may not have taken.
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("200") << 0 << 200 << true;
    QTest::newRow("204") << 0 << 204 << true;
    QTest::newRow("299") << 0 << 299 << true;
    QTest::newRow("302 comes without an error") << 0 << 302 << false;
    QTest::newRow("199") << 0 << 199 << false;
    QTest::newRow("no status") << 0 << 0 << false;
    QTest::newRow("500") << int(QNetworkReply::InternalServerError) << 500 << false;
    QTest::newRow("dropped") << int(QNetworkReply::RemoteHostClosedError) << 0 << false;
    QTest::newRow("error despite 200") << int(QNetworkReply::OperationCanceledError) << 200 << false;
}

void TestUploads::onlyA2xxWithoutErrorAccepts()
{
    QFETCH(int, error);
    QFETCH(int, status);
    QFETCH(bool, accepted);
    QCOMPARE(UploadRecords::Accepted(error, status), accepted);
}

// ---- The stored queue ----

void TestUploads::queuedResultsOfAPackageArePickedAsTheyAreRead_data()
{
    QTest::addColumn<QVector<QByteArray>>("bodies");
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<QStringList>("exams");
    const QByteArray otherLid = QByteArray::fromHex("fedcba9876543210fedcba98");
    const QByteArray otherExam = QByteArray::fromHex("555555555555555555555555");
    // Builds the shortest complete result: the exam and a count, with no answers, 51 bytes in all.
    // Cutting only its last byte is therefore enough to make it no result.
    const auto result = [](const QByteArray& package, const QByteArray& examId) {
        return UploadRecords::Envelope(-2, package, cid, examId + QByteArray(1, 1)).bytes;
    };
    const QByteArray ours = result(lid, exam);
    // Kind, version, access, package, course: the exam's identifier follows.
    const int examAt = 2 + Access::BodyField().size() + 2 * UploadRecords::idLength;
    QTest::newRow("an exam result of the package")
        << QVector<QByteArray>{ours} << lid << QStringList{hex(exam)};
    QTest::newRow("one of another package")
        << QVector<QByteArray>{result(otherLid, exam)} << lid << QStringList();
    // A viewing report's lesson stands where a result's exam does.
    QTest::newRow("a viewing report of the package")
        << QVector<QByteArray>{UploadRecords::Envelope(-1, lid, cid, report(exam)).bytes} << lid
        << QStringList();
    // Keeps 50 bytes: the exam's identifier is whole, but the count after it is gone, so the
    // record must not be taken for a result.
    QTest::newRow("a result cut before its count")
        << QVector<QByteArray>{ours.left(examAt + UploadRecords::idLength)} << lid << QStringList();
    QTest::newRow("an empty body") << QVector<QByteArray>{QByteArray("")} << lid << QStringList();
    // Neither the version nor the access field tells a result apart.
    QByteArray otherVersion = ours;
    // Only the kind and the package decide whether a record is a result of this package, so
    // changing the version byte and overwriting the access field must leave the exam found.
    otherVersion[1] = 2;
    otherVersion.replace(2, Access::BodyField().size(), QByteArray(Access::BodyField().size(), '\0'));
    QTest::newRow("a result of another version and access")
        << QVector<QByteArray>{otherVersion} << lid << QStringList{hex(exam)};
    // The first and last bodies name the same exam and the third belongs to another package, so
    // four records yield two exams. Sets are compared, which makes repeats count once.
    QTest::newRow("results of two exams, one of them twice")
        << QVector<QByteArray>{ours, result(lid, otherExam), result(otherLid, question),
                               UploadRecords::Envelope(-2, lid, cid, examResult()).bytes}
        << lid << QStringList{hex(exam), hex(otherExam)};
    QTest::newRow("a package identifier one byte short")
        << QVector<QByteArray>{ours} << lid.left(UploadRecords::idLength - 1) << QStringList();
    QTest::newRow("no records") << QVector<QByteArray>{} << lid << QStringList();
}

// Two readers must agree on each table row: ResultExam, which looks at one body in memory, and
// UploadStore::Present, which searches the stored table by the marks and offsets of
// ResultExamPick. A change to the record layout has to reach both.
void TestUploads::queuedResultsOfAPackageArePickedAsTheyAreRead()
{
    QFETCH(QVector<QByteArray>, bodies);
    QFETCH(QByteArray, package);
    QFETCH(QStringList, exams);
    QSet<QByteArray> expected;
    for (const QString& id : exams)
        expected.insert(QByteArray::fromHex(id.toLatin1()));
    // Stored as they are, past the envelope's checks, as an older build or a damaged file may have left them.
    QSet<QByteArray> read;
    for (const QByteArray& body : bodies) {
        QVERIFY(UploadStore::Insert(body) > 0);
        const QByteArray examId = UploadRecords::ResultExam(body, package);
        if (!examId.isEmpty()) read.insert(examId);
    }
    QCOMPARE(read, expected);

    // The store finds the same among every identifier of the table, and among those asked about only them.
    const UploadRecords::ResultPick pick = UploadRecords::ResultExamPick(package);
    const auto present = [&pick](const QSet<QByteArray>& candidates, QSet<QByteArray>& found) {
        return UploadStore::Present(pick.marks, pick.minimumLength, pick.examAt, UploadRecords::idLength,
                                    candidates, found);
    };
    const QByteArray absent = QByteArray::fromHex("666666666666666666666666");
    // Takes every run of twelve bytes in every body, 40 of them for a body of 51 bytes, plus one
    // that occurs nowhere. A search that matched an identifier at any offset other than the exam's
    // would find too much here.
    QSet<QByteArray> everyId{absent};
    for (const QByteArray& body : bodies)
        for (int at = 0; at + UploadRecords::idLength <= body.size(); ++at)
            everyId.insert(body.mid(at, UploadRecords::idLength));
    QSet<QByteArray> found;
    QVERIFY(present(everyId, found));
    QCOMPARE(found, expected);
    // Asking about a single exam must not bring back the others in the table. The result set is
    // emptied each time so that an earlier find cannot make a later check pass.
    for (const QByteArray& one : expected) {
        found.clear();
        QVERIFY(present({one, absent}, found));
        QCOMPARE(found, QSet<QByteArray>{one});
    }
    found.clear();
    // Being asked about nothing is a success with no finds, as long as the table can be read.
    QVERIFY(present({}, found));
    QVERIFY(found.isEmpty());

    // A table that cannot be read says so, whether asked about anything or not.
    QSqlQuery away;
    QVERIFY(away.exec(QStringLiteral("ALTER TABLE uploads RENAME TO uploads_elsewhere")));
    QVERIFY(!present(everyId, found));
    QVERIFY(!present({}, found));
    QVERIFY(found.isEmpty());
}

// ---- Against the stand-in service ----

void TestUploads::offlineRecordIsStoredAndSentAndDeletedAtTheNextStart()
{
    // The manager has no proxy of its own and so follows the application's proxy, which is why
    // replacing that one here affects a queue that init() has already built.
    const quint16 port = deadPort();
    QVERIFY(port != 0);
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
    QSignalSpy offline(queue, &UploadQueue::Answered);
    // The row exists before any answer does: Upload returns its id at once, and the later failure
    // only reports that this row stays.
    const UploadQueue::Result result = queue->Upload(-1, report(), false, lid, cid);
    QVERIFY(result.id > 0);
    QCOMPARE(result.problem, Problem::None);
    waitForAnswers(offline, 1);
    QCOMPARE(offline.at(0), (QVariantList{result.id, false}));
    const QVector<StoredRow> kept = storedRows();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].id, result.id);
    QCOMPARE(kept[0].body, UploadRecords::Envelope(-1, lid, cid, report()).bytes);

    // The old spy watched a queue that is now deleted, so a new one is made before Resend. The id
    // in the answer is still the one from the first session, as it comes from the table.
    restart();
    service->useAsProxy();
    QSignalSpy answers(queue, &UploadQueue::Answered);
    queue->Resend();
    waitForAnswers(answers, 1);
    QCOMPARE(answers.at(0), (QVariantList{result.id, true}));
    QVERIFY(storedRows().isEmpty());

    const QJsonArray sent = posts();
    QCOMPARE(sent.size(), 1);
    const QJsonObject request = sent[0].toObject();
    QCOMPARE(request.value("host").toString(), QStringLiteral("app.velmora.test"));
    QCOMPARE(request.value("path").toString(), QStringLiteral("/"));
    QCOMPARE(request.value("headers").toObject().value("content-type").toString(),
             QStringLiteral("application/octet-stream"));
    // The access parameters of the address come in this fixed order; the body carries its own
    // access field besides, which the decoded record below shows.
    QCOMPARE(request.value("query_string").toString(),
             QStringLiteral("p=1&v=33&u=") + QString::fromLatin1(Profile::BuildId));
    // A resend transmits exactly the bytes stored at the first attempt.
    QCOMPARE(bodyOf(request), kept[0].body);
    // The spans arrive in units of five seconds, so 0 to 62 s and 300 to 331 s read as 0 to 12 and
    // 60 to 66.
    QCOMPARE(recordOf(request), (QJsonObject{{"kind", 110},
                                             {"version", 1},
                                             {"access", hex(Access::BodyField())},
                                             {"lid", hex(lid)},
                                             {"cid", hex(cid)},
                                             {"entry", hex(lesson)},
                                             {"spans", QJsonArray{QJsonArray{0, 12}, QJsonArray{60, 66}}}}));
}

void TestUploads::quittingStoresTheReportWithoutSendingIt()
{
    const UploadQueue::Result quitting = queue->Upload(-1, report(), true, lid, cid);
    QVERIFY(quitting.id > 0);
    // A request would have created a reply as a child of the manager at once, so an empty list
    // shows that nothing was even begun.
    QVERIFY(network->findChildren<QNetworkReply*>().isEmpty());

    // A record sent afterwards is the only one the service sees.
    QSignalSpy answers(queue, &UploadQueue::Answered);
    // Sending a new record does not take older rows along; those wait for Resend. This is why the
    // stored report is still alone in the table at the end.
    const UploadQueue::Result result = queue->Upload(-2, examResult(), false, lid, cid);
    waitForAnswers(answers, 1);
    QCOMPARE(answers.at(0), (QVariantList{result.id, true}));
    const QJsonArray sent = posts();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(recordOf(sent[0]).value("kind").toInt(), 111);
    QCOMPARE(recordOf(sent[0]).value("correct").toInt(), 1);
    QCOMPARE(recordOf(sent[0]).value("answers").toArray(),
             (QJsonArray{QJsonArray{hex(question), 2}, QJsonArray{hex(lesson), 0}}));

    const QVector<StoredRow> rows = storedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].id, quitting.id);
    QCOMPARE(rows[0].body, UploadRecords::Envelope(-1, lid, cid, report()).bytes);
}

void TestUploads::repliesEndingInReverseOrderEachSettleTheirOwnRow_data()
{
    QTest::addColumn<int>("laterStatus");
    QTest::addColumn<bool>("laterDeleted");
    QTest::newRow("both accepted") << 200 << true;
    QTest::newRow("the later one refused") << 500 << false;
}

void TestUploads::repliesEndingInReverseOrderEachSettleTheirOwnRow()
{
    QFETCH(int, laterStatus);
    QFETCH(bool, laterDeleted);
    // Both records are stored first and sent by one Resend, so that they are out together and
    // their answers can overlap.
    const qint64 first = queue->Upload(-1, report(lesson), true, lid, cid).id;
    const qint64 second = queue->Upload(-1, report(otherLesson), true, lid, cid).id;
    QVERIFY(first > 0 && second > first);
    const QByteArray firstBody = storedRows()[0].body;

    restart();
    // The record that reaches the service first gets its answer only after the other's.
    QVERIFY(service->configure({{"upload_hold", 1}}));
    QSignalSpy answers(queue, &UploadQueue::Answered);
    queue->Resend();
    waitForAnswers(answers, 1);
    const QJsonArray sent = posts();
    QCOMPARE(sent.size(), 2);
    // Two connections may deliver the records in either order, so the held one is identified by
    // its bytes and not assumed to be the older.
    const QByteArray heldBody = bodyOf(sent[0]);
    const qint64 held = heldBody == firstBody ? first : second;
    const qint64 passed = held == first ? second : first;
    // The answer must carry the id of the record that was let through. A queue that matched
    // answers to rows by order of sending would delete the held row here.
    QCOMPARE(answers.at(0), (QVariantList{passed, true}));
    QCOMPARE(storedRows().size(), 1);
    QCOMPARE(storedRows()[0].id, held);

    // The status is set together with the release, so it applies to the held record alone; the
    // other has been accepted and deleted by now. In the refused case the held row must remain
    // with its bytes unchanged.
    QVERIFY(service->configure({{"upload_release", true}, {"upload_status", laterStatus}}));
    waitForAnswers(answers, 2);
    QCOMPARE(answers.at(1), (QVariantList{held, laterDeleted}));
    const QVector<StoredRow> after = storedRows();
    if (laterDeleted) {
        QVERIFY(after.isEmpty());
    } else {
        QCOMPARE(after.size(), 1);
        QCOMPARE(after[0].id, held);
        QCOMPARE(after[0].body, heldBody);
    }
}

void TestUploads::onlyA2xxAnswerDeletesTheRow_data()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<bool>("deleted");
    // Empty settings leave the service as init() reset it, in which state it accepts records with
    // 200.
    QTest::newRow("200") << QJsonObject{} << true;
    QTest::newRow("204") << QJsonObject{{"upload_status", 204}} << true;
    QTest::newRow("302, not followed") << QJsonObject{{"upload_status", 302}} << false;
    QTest::newRow("404") << QJsonObject{{"upload_status", 404}} << false;
    QTest::newRow("500") << QJsonObject{{"upload_status", 500}} << false;
    QTest::newRow("dropped connection") << QJsonObject{{"upload_drop", true}} << false;
}

void TestUploads::onlyA2xxAnswerDeletesTheRow()
{
    QFETCH(QJsonObject, settings);
    QFETCH(bool, deleted);
    if (!settings.isEmpty()) QVERIFY(service->configure(settings));
    QSignalSpy answers(queue, &UploadQueue::Answered);
    const UploadQueue::Result result = queue->Upload(-1, report(), false, lid, cid);
    QVERIFY(result.id > 0);
    waitForAnswers(answers, 1);
    QCOMPARE(answers.at(0), (QVariantList{result.id, deleted}));
    // Qt itself sends a request again on a connection that closed without an answer, always the same bytes.
    const QJsonArray sent = posts();
    QVERIFY(!sent.isEmpty());
    // Only the dropped connection may produce repeats, so every other case must show exactly one
    // request. The number of answers is one either way: a repeat inside Qt is not a second answer.
    if (!settings.contains(QLatin1String("upload_drop"))) QCOMPARE(sent.size(), 1);
    for (const QJsonValue& request : sent)
        QCOMPARE(bodyOf(request), UploadRecords::Envelope(-1, lid, cid, report()).bytes);
    QCOMPARE(storedRows().isEmpty(), deleted);
    if (!deleted) QCOMPARE(storedRows()[0].id, result.id);
}

void TestUploads::aRowStillOutIsNotSentTwice()
{
    queue->Upload(-1, report(lesson), true, lid, cid);
    queue->Upload(-1, report(otherLesson), true, lid, cid);
    QSignalSpy answers(queue, &UploadQueue::Answered);
    // The second call finds both rows still in the table, because rows are deleted only on an
    // accepted answer. Without a record of what is already taken up, it would post each of them
    // again.
    queue->Resend();
    queue->Resend();
    waitForAnswers(answers, 2);
    QCOMPARE(posts().size(), 2);
    QVERIFY(storedRows().isEmpty());
    // Once answered, a row may be sent again.
    queue->Upload(-1, report(), true, lid, cid);
    queue->Resend();
    waitForAnswers(answers, 3);
    QCOMPARE(posts().size(), 3);
}

void TestUploads::aQueueLongerThanManyPagesArrivesWholeOnceAndOldestFirst()
{
    // The three extra records leave the last round only partly filled, which tests that a drain
    // also ends properly when fewer rows remain than it could send.
    const int n = 5 * UploadQueue::inFlightLimit + 3;
    const QVector<QByteArray> bodies = storeReports(n);
    restart();
    QSignalSpy answers(queue, &UploadQueue::Answered);
    // Replies not yet ended whenever one ends: the drain never has more out than its bound.
    int mostOut = 0;
    // When Answered is emitted, the reply concerned is already finished and so is not counted; the
    // one added stands for it, since its place was taken until this moment. The maximum over all
    // answers is then compared with the limit.
    connect(queue, &UploadQueue::Answered, this, [this, &mostOut] {
        int out = 0;
        for (QNetworkReply* reply : network->findChildren<QNetworkReply*>())
            out += !reply->isFinished();
        mostOut = std::max(mostOut, out + 1);
    });
    queue->Resend();
    // Nothing goes before the start that called Resend is back in the event loop.
    QVERIFY(network->findChildren<QNetworkReply*>().isEmpty());
    waitForAnswers(answers, n);
    for (const QList<QVariant>& answer : answers)
        QVERIFY(answer.at(1).toBool());
    QVERIFY(storedRows().isEmpty());
    QVERIFY(mostOut <= UploadQueue::inFlightLimit);
    QVector<int> arrival;
    // Exactly one arrival for each body rules out both losses and repeats, which a mere total of n
    // could hide if one of each occurred.
    QCOMPARE(arrivals(bodies, &arrival), QVector<int>(n, 1));
    // Sent oldest first; the connections to the service may swap records that are out together, never more.
    for (int at = 0; at < arrival.size(); ++at)
        QVERIFY2(std::abs(arrival[at] - at) < UploadQueue::inFlightLimit,
                 qPrintable(QStringLiteral("record %1 arrived as %2").arg(arrival[at]).arg(at)));
}

void TestUploads::refusedRowsMidwayWaitForTheNextResendAndNoneGoesTwice_data()
{
    // In the first row only the malformed record is refused; in the second everything is. Both
    // must end the drain after one attempt per row, since trying a refused row again at once would
    // never finish.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("othersAccepted");
    QTest::newRow("one record the service cannot read") << 200 << true;
    QTest::newRow("the service refusing every record") << 503 << false;
}

void TestUploads::refusedRowsMidwayWaitForTheNextResendAndNoneGoesTwice()
{
    QFETCH(int, status);
    QFETCH(bool, othersAccepted);
    const int n = 3 * UploadQueue::inFlightLimit;
    // Half of the reports are stored before the unreadable record and half after, so rows still
    // have to be sent once the refusal has come. Sizes are later taken from bodies, because two
    // halves of an odd n plus one make n and not n + 1.
    QVector<QByteArray> bodies = storeReports(n / 2);
    // Stored as it is, past the envelope's checks: a body of the wrong shape that the service answers 400.
    const QByteArray unreadable = UploadRecords::Envelope(-1, lid, cid, report()).bytes.chopped(2);
    const qint64 unreadableRow = UploadStore::Insert(unreadable);
    QVERIFY(unreadableRow > 0);
    bodies.append(unreadable);
    // Numbering goes on where the first half stopped, which keeps all bodies distinct for
    // arrivals().
    bodies += storeReports(n / 2, n / 2);
    restart();
    QVERIFY(service->configure({{"upload_status", status}}));
    QSignalSpy answers(queue, &UploadQueue::Answered);
    queue->Resend();
    waitForAnswers(answers, bodies.size());
    QCOMPARE(arrivals(bodies), QVector<int>(bodies.size(), 1));
    const QVector<StoredRow> kept = storedRows();
    QCOMPARE(kept.size(), othersAccepted ? 1 : bodies.size());
    // The middle index fits both cases: with a single row it is 0, and with, say, 4 + 1 + 4 = 9
    // rows it is 4, where the unreadable record was inserted.
    QCOMPARE(kept[kept.size() / 2].body, unreadable);

    // The next Resend sends what stayed, once each, and the service takes what it can read.
    QVERIFY(service->reset());
    restart();
    QSignalSpy again(queue, &UploadQueue::Answered);
    queue->Resend();
    waitForAnswers(again, kept.size());
    // Rows accepted in the first round must not appear again, hence 0 for them, while the
    // unreadable one is tried once more in both cases. It is refused again and so is the one row
    // left.
    QVector<int> once(bodies.size(), othersAccepted ? 0 : 1);
    once[bodies.indexOf(unreadable)] = 1;
    QCOMPARE(arrivals(bodies), once);
    QCOMPARE(storedRows().size(), 1);
    QCOMPARE(storedRows()[0].id, unreadableRow);
}

void TestUploads::recordsMadeDuringADrainGoOnceEach()
{
    const int n = 2 * UploadQueue::inFlightLimit;
    QVector<QByteArray> bodies = storeReports(n);
    restart();
    QSignalSpy answers(queue, &UploadQueue::Answered);
    // A lesson closed while the drain is under way, and one more closed as the program quits.
    const QByteArray sentNow = UploadRecords::Envelope(-2, lid, cid, examResult()).bytes;
    const QByteArray keptForLater = UploadRecords::Envelope(-1, lid, cid, report(otherLesson)).bytes;
    qint64 keptRow = 0;
    // Runs inside the drain's own signal, which is the hardest moment for new records to appear.
    // The check of keptRow limits it to the first answer; without it each answer would create more
    // records and the total would never settle.
    connect(queue, &UploadQueue::Answered, this, [&] {
        if (keptRow != 0) return;
        QVERIFY(queue->Upload(-2, examResult(), false, lid, cid).id > 0);
        keptRow = queue->Upload(-1, report(otherLesson), true, lid, cid).id;
    });
    queue->Resend();
    // The n stored reports and the exam result are answered; the record made with queue only true
    // is not. A drain therefore doesn't pick up rows stored after it began.
    waitForAnswers(answers, n + 1);
    bodies << sentNow << keptForLater;
    QVector<int> once(bodies.size(), 1);
    once.last() = 0;
    QCOMPARE(arrivals(bodies), once);
    QVERIFY(keptRow > 0);
    QCOMPARE(storedRows().size(), 1);
    QCOMPARE(storedRows()[0].id, keptRow);

    // It waits for the next Resend, which sends it alone.
    queue->Resend();
    waitForAnswers(answers, n + 2);
    // The log has not been reset, so the counts span both rounds: each body, the late one
    // included, has now arrived once.
    once.last() = 1;
    QCOMPARE(arrivals(bodies), once);
    QVERIFY(storedRows().isEmpty());
}

void TestUploads::resendDuringADrainSendsNoRowTwice()
{
    const int n = 3 * UploadQueue::inFlightLimit;
    const QVector<QByteArray> bodies = storeReports(n);
    restart();
    QSignalSpy answers(queue, &UploadQueue::Answered);
    int resent = 0;
    connect(queue, &UploadQueue::Answered, this, [&] {
        // The spy was connected first, so its size already includes the current answer. With a
        // limit of 8, for instance, Resend is called at answers 1, 9 and 17 of 24, each time while
        // other records are still out or waiting.
        if (answers.size() % UploadQueue::inFlightLimit == 1) {
            ++resent;
            queue->Resend();
        }
    });
    queue->Resend();
    waitForAnswers(answers, n);
    // Makes sure the overlapping calls really took place; otherwise the check for single arrivals
    // would prove nothing.
    QVERIFY(resent >= 2);
    QCOMPARE(arrivals(bodies), QVector<int>(n, 1));
    QVERIFY(storedRows().isEmpty());
}

void TestUploads::tricklingAnswerEndsAtItsDeadlineAndKeepsTheRow()
{
    // Two bytes a second never pause long enough for the transfer time-out; the answer would take twenty
    // minutes.
    QVERIFY(service->configure({{"upload_pad", 2400}, {"upload_drip", 2}}));
    // The deadline is fixed when a queue is constructed, so the one from init() has to be
    // replaced. The manager stays the same.
    delete queue;
    // The window's deadline is minutes long; this one is short enough for a test.
    queue = new UploadQueue(*network, nullptr, 1500);
    QSignalSpy answers(queue, &UploadQueue::Answered);
    const UploadQueue::Result result = queue->Upload(-1, report(), false, lid, cid);
    QVERIFY(result.id > 0);
    waitForAnswers(answers, 1);
    // Running out of time counts as not accepted, even though the service had received the record,
    // so the row is kept and may be delivered a second time later. Losing it would be worse than
    // repeating it.
    QCOMPARE(answers.at(0), (QVariantList{result.id, false}));
    const QVector<StoredRow> kept = storedRows();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].body, UploadRecords::Envelope(-1, lid, cid, report()).bytes);

    // The next start sends it again to a service that answers, and the row goes.
    QVERIFY(service->configure({{"upload_pad", QJsonValue::Null}, {"upload_drip", QJsonValue::Null}}));
    // The queue that restart() builds has the default deadline again, so the short one cannot end
    // this second attempt.
    restart();
    QSignalSpy again(queue, &UploadQueue::Answered);
    queue->Resend();
    waitForAnswers(again, 1);
    QCOMPARE(again.at(0), (QVariantList{result.id, true}));
    QVERIFY(storedRows().isEmpty());
}

void TestUploads::answeredRequestsLeaveNoTimerBehind()
{
    // Each answer has a deadline of minutes; a timer that outlived its answer would stay that long in the
    // event dispatcher, one per record, and a long drain would gather them by the ten thousand.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Taken before the first request, so the difference at the end covers everything the uploads
    // and the exam start add.
    const int before = dispatcher->children().size();
    const int n = 3 * UploadQueue::inFlightLimit;
    storeReports(n);
    QSignalSpy answers(queue, &UploadQueue::Answered);
    queue->Resend();
    waitForAnswers(answers, n);
    int started = 0;
    // Exam starts go through the same manager with a deadline of their own, so one of them is
    // included in the count.
    queue->Request(lid, exam, [&started](int, int) { ++started; });
    QTRY_COMPARE_WITH_TIMEOUT(started, 1, answerTimeoutMs);
    // Finished replies are deleted from the event loop some time after their answer, so the count
    // must wait until they are gone.
    QTRY_VERIFY(network->findChildren<QNetworkReply*>().isEmpty());
    QVERIFY(storedRows().isEmpty());
    // The replies went, and their timers with them; a few of Qt's own may come and go meanwhile.
    const int left = dispatcher->children().size() - before;
    // Leftover timers would number at least n, one per record, while the tolerance is a quarter of
    // that: with a limit of 8 there would be 24 against a bound of 6.
    QVERIFY2(left < n / 4, qPrintable(QStringLiteral("%1 objects more in the event dispatcher").arg(left)));
}

void TestUploads::refusedRecordLeavesTheQueueAsItWas_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QByteArray>("lidBytes");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<Problem>("problem");
    QTest::newRow("unknown kind") << -3 << lid << report() << Problem::Kind;
    QTest::newRow("no course open") << -1 << QByteArray() << report() << Problem::PackageId;
    // One byte less leaves 7 after the identifier, which is no whole number of spans.
    QTest::newRow("malformed report") << -1 << lid << report().chopped(1) << Problem::Payload;
}

void TestUploads::refusedRecordLeavesTheQueueAsItWas()
{
    QFETCH(int, k);
    QFETCH(QByteArray, lidBytes);
    QFETCH(QByteArray, payload);
    QFETCH(Problem, problem);
    // A record already waiting gives the refusals something they could damage; an empty table
    // would not show whether other rows are touched.
    const qint64 waiting = queue->Upload(-2, examResult(), true, lid, cid).id;
    QVERIFY(waiting > 0);
    const QVector<StoredRow> before = storedRows();

    // Refusal comes before both storing and sending, so it must look the same whether the record
    // was only to be queued or to be sent at once: a named problem and id 0.
    for (const bool queueOnly : {false, true}) {
        const UploadQueue::Result result = queue->Upload(k, payload, queueOnly, lidBytes, cid);
        QCOMPARE(result.problem, problem);
        QCOMPARE(result.id, qint64(0));
    }
    QVERIFY(network->findChildren<QNetworkReply*>().isEmpty());
    const QVector<StoredRow> after = storedRows();
    QCOMPARE(after.size(), 1);
    QCOMPARE(after[0].id, before[0].id);
    QCOMPARE(after[0].body, before[0].body);
}

void TestUploads::failedInsertIsReportedAndAnUnsentRecordStoredLater_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("storedAfterwards");
    QTest::newRow("accepted: nothing to keep") << 200 << false;
    QTest::newRow("refused: stored once the store takes it") << 500 << true;
}

void TestUploads::failedInsertIsReportedAndAnUnsentRecordStoredLater()
{
    QFETCH(int, status);
    QFETCH(bool, storedAfterwards);
    const qint64 earlier = queue->Upload(-2, examResult(), true, lid, cid).id;
    QVERIFY(earlier > 0);
    // The trigger aborts each insert with a recognisable text while leaving existing rows
    // readable, which imitates a store that cannot grow.
    QSqlQuery refuse;
    QVERIFY(refuse.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON uploads "
                                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    QVERIFY(service->configure({{"upload_status", status}}));
    // The failure is reported during Upload itself, so this spy has to exist before the call.
    QSignalSpy reported(&StoreErrors::instance(), &StoreErrors::Failed);
    QSignalSpy answers(queue, &UploadQueue::Answered);

    const UploadQueue::Result result = queue->Upload(-1, report(), false, lid, cid);
    // Id 0 with no problem means a well-formed record that could not be stored. It differs from a
    // refused one in that it is still sent, since the service may be its only chance to survive.
    QCOMPARE(result.id, qint64(0));
    QCOMPARE(result.problem, Problem::None);
    QCOMPARE(reported.count(), 1);
    QVERIFY(reported.at(0).at(0).value<QSqlError>().text().contains(QLatin1String("disk full")));
    // The store recovers while the record is out.
    QVERIFY(refuse.exec(QStringLiteral("DROP TRIGGER refuse")));

    waitForAnswers(answers, 1);
    // Without a row, the answer carries id 0. If the record was accepted nothing more is stored;
    // if it was refused, the queue inserts the body it kept in memory, which becomes the second
    // row after the earlier one.
    QCOMPARE(answers.at(0), (QVariantList{qint64(0), !storedAfterwards}));
    const QJsonArray sent = posts();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(bodyOf(sent[0]), UploadRecords::Envelope(-1, lid, cid, report()).bytes);
    const QVector<StoredRow> rows = storedRows();
    QCOMPARE(rows.size(), storedAfterwards ? 2 : 1);
    QCOMPARE(rows[0].id, earlier);
    if (storedAfterwards) QCOMPARE(rows[1].body, bodyOf(sent[0]));
}

void TestUploads::startRequestGivesErrorAndWait_data()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("wait");
    // The wait counts only when the request succeeded; with an error it is 0. A header that is
    // absent or unreadable is not an error and also gives 0.
    QTest::newRow("x-wait 120") << QJsonObject{{"start_wait", "120"}} << 0 << 120;
    QTest::newRow("no x-wait") << QJsonObject{} << 0 << 0;
    QTest::newRow("x-wait not a number") << QJsonObject{{"start_wait", "soon"}} << 0 << 0;
    QTest::newRow("500") << QJsonObject{{"start_status", 500}} << int(QNetworkReply::InternalServerError)
                         << 0;
    QTest::newRow("dropped") << QJsonObject{{"start_drop", true}} << int(QNetworkReply::RemoteHostClosedError)
                             << 0;
    // Qt reports no error for a redirect that isn't followed, so the queue supplies one. Otherwise
    // an asker would see error 0 and wait 0 and take the exam as free to start.
    QTest::newRow("302 is no answer") << QJsonObject{{"start_status", 302}, {"start_wait", "0"}}
                                      << int(QNetworkReply::UnknownContentError) << 0;
}

void TestUploads::startRequestGivesErrorAndWait()
{
    QFETCH(QJsonObject, settings);
    QFETCH(int, error);
    QFETCH(int, wait);
    if (!settings.isEmpty()) QVERIFY(service->configure(settings));
    // Collecting the calls in a list, rather than keeping the last one, makes a callback that ran
    // twice visible in the size.
    QVector<QPair<int, int>> calls;
    const Problem problem = queue->Request(lid, exam, [&calls](int e, int w) { calls.append({e, w}); });
    QCOMPARE(problem, Problem::None);
    QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 1, answerTimeoutMs);
    QCOMPARE(calls[0].first, error);
    QCOMPARE(calls[0].second, wait);

    // Qt sends a request again on a connection that closed without an answer.
    const QJsonArray sent = posts();
    QVERIFY(!sent.isEmpty());
    if (!settings.contains(QLatin1String("start_drop"))) QCOMPARE(sent.size(), 1);
    QCOMPARE(bodyOf(sent[0]), QByteArray::fromHex("3201") + lid + exam);
    // The decoded record has no access field, unlike that of an upload.
    QCOMPARE(recordOf(sent[0]),
             (QJsonObject{{"kind", 50}, {"version", 1}, {"lid", hex(lid)}, {"exam", hex(exam)}}));
    // An exam start is a question for this moment, so it is not queued for a later session
    // whatever its outcome.
    QVERIFY(storedRows().isEmpty());
}

// A malformed request is reported twice: at once through the returned problem, and later through
// the callback with an error and wait 0. An asker that relies only on its callback is thus not
// left waiting.
void TestUploads::refusedStartRequestAnswersLaterWithAnError()
{
    QVector<QPair<int, int>> calls;
    const Problem problem = queue->Request(lid.left(11), exam, [&calls](int e, int w) {
        calls.append({e, w});
    });
    QCOMPARE(problem, Problem::PackageId);
    // Never from inside the call, so a caller can finish setting itself up first.
    QVERIFY(calls.isEmpty());
    QVERIFY(network->findChildren<QNetworkReply*>().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 1, answerTimeoutMs);
    QCOMPARE(calls[0], qMakePair(int(QNetworkReply::ProtocolInvalidOperationError), 0));
    QVERIFY(posts().isEmpty());
}

void TestUploads::startAnswerAfterItsAskerIsGoneRunsNothing()
{
    QVERIFY(service->configure({{"start_wait", "120"}}));
    auto* asker = new QObject;
    bool called = false;
    // The fourth argument ties the callback to an object's lifetime, so a callback that captures a
    // destroyed asker's members is not run.
    queue->Request(
        lid, exam, [&called](int, int) { called = true; }, asker);
    // The spy may be connected after the request because the reply can only finish once the event
    // loop runs. The asker is deleted before that too, so it is gone when the answer arrives.
    QSignalSpy finished(network, &QNetworkAccessManager::finished);
    delete asker;
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, answerTimeoutMs);
    // One more pass delivers calls still queued at the moment the reply finished, so that a late
    // callback would be noticed here.
    QCoreApplication::processEvents();
    QVERIFY(!called);
    // The reply does not outlive its answer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(network->findChildren<QNetworkReply*>().isEmpty());
}

void TestUploads::versionAnswerGivesItsNotice_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<int>("notice");
    // The answer is a pair of versions compared with the program's own 33. In "30-34" it is at
    // least the first but below the second, giving 1; in "34-40" it is below the first, giving
    // 550; "33-33" gives 0.
    QTest::newRow("a newer version") << QJsonObject{{"version", "30-34"}} << 1;
    QTest::newRow("no longer supported") << QJsonObject{{"version", "34-40"}} << 550;
    QTest::newRow("up to date") << QJsonObject{{"version", "33-33"}} << 0;
    // Read on its own, "34-34" would mean the program is too old, so a notice of 0 shows that the
    // status is checked before the text is believed.
    QTest::newRow("refused") << QJsonObject{{"version", "34-34"}, {"version_status", 500}} << 0;
    QTest::newRow("dropped") << QJsonObject{{"version_drop", true}} << 0;
    // Read whole it would say "a newer version"; an answer this long is no answer of the service.
    QTest::newRow("past the length of an answer")
        << QJsonObject{{"version", QStringLiteral("30-34") + QString(5000, QLatin1Char(' '))}} << 0;
}

void TestUploads::versionAnswerGivesItsNotice()
{
    QFETCH(QJsonObject, answer);
    QFETCH(int, notice);
    QVERIFY(service->configure(answer));
    // With this set, Qt schedules each reply for deletion after its finished signal, so the check
    // must have taken what it needs from the reply by then.
    network->setAutoDeleteReplies(true);
    // A local object, so it is destroyed before cleanup() deletes the manager it refers to.
    VersionCheck check(*network);
    QSignalSpy said(&check, &VersionCheck::Notice);
    check.Start();
    // wait() counts only signals emitted while it runs, so the notice must come from the event
    // loop and not from inside Start(). It is expected for failures and for "up to date" as well,
    // with the value 0.
    QVERIFY(said.wait(20000));
    QCOMPARE(said.size(), 1);
    QCOMPARE(said.first().first().toInt(), notice);
    // Shows that the service was really asked; a check that gave up without a request would also
    // say 0.
    QVERIFY(!service->requests(QStringLiteral("/player/")).isEmpty());
}

// Creates a QCoreApplication, which supplies the event loop that networking and timers need
// without requiring a display.
QTEST_GUILESS_MAIN(TestUploads)
#include "tst_uploads.moc"
