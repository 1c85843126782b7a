#include "support/StandIn.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Limits one wait, not a whole test: the socket loops below start it afresh on every pass.
constexpr int answerTimeoutMs = 10000;
// Already contains a query, so a test can append further pairs with "&". logRecordsRequest spells
// out the same values and has to change with it.
const QString versionQuery = QStringLiteral("/player/?p=1&v=33&u=6a1f0c93e2b84d57a0c4e91f");

struct Answer
{
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    int status = 0; // 0: no HTTP answer
    QByteArray body;
    bool finished = false;
};

// Blocks the test while QSignalSpy::wait runs the event loop. On a timeout it still returns, with
// finished false and whatever the reply held at that moment.
Answer send(QNetworkAccessManager& network, const QUrl& url, const QByteArray& verb = "GET",
            const QByteArray& body = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {})
{
    QNetworkRequest request(url);
    for (const auto& header : headers)
        request.setRawHeader(header.first, header.second);
    QNetworkReply* reply = network.sendCustomRequest(request, verb, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Answer answer;
    // A reply that is already finished won't emit the signal again, so waiting for it would use up
    // the whole timeout and report failure.
    answer.finished = reply->isFinished() || finished.wait(answerTimeoutMs);
    answer.error = reply->error();
    // Without an HTTP answer the attribute is an invalid QVariant, which toInt() turns into 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    // Ends a transfer that timed out. It comes after error() is read, since aborting a running
    // reply would replace its error with a cancellation.
    reply->abort();
    reply->deleteLater();
    return answer;
}

// Returns an empty object for no entry and for several, so the caller's field comparisons fail
// instead of passing on the wrong entry.
QJsonObject onlyRequest(const QJsonArray& requests)
{
    return requests.size() == 1 ? requests.first().toObject() : QJsonObject();
}
} // namespace

class TestStandIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void versionAnswer_data();
    void versionAnswer();
    void droppedVersionIsNetworkError();
    void logRecordsRequest();
    void absoluteFormRoutesByUrlHost_data();
    void absoluteFormRoutesByUrlHost();
    void resetClearsSettingsAndLog();
    void keepAliveAnswersEveryRequest();
    void malformedRequestLeavesServerServing_data();
    void malformedRequestLeavesServerServing();
    void logFileHoldsOneJsonLinePerRequest();

private:
    StandIn standIn_;
    // Has its own NoProxy setting, so it reaches the server directly whatever proxy the
    // application uses.
    QNetworkAccessManager direct_;
};

void TestStandIn::initTestCase()
{
    StandIn::clearProxy();
    direct_.setProxy(QNetworkProxy::NoProxy);
    QVERIFY(standIn_.start());
    QVERIFY(standIn_.port() != 0);
}

// Qt Test calls this before every data row as well as every plain test, so each row starts from
// default settings and an empty log.
void TestStandIn::init()
{
    QVERIFY(standIn_.reset());
}

// Also runs after a failed check, so a proxy set by absoluteFormRoutesByUrlHost cannot outlive its
// row.
void TestStandIn::cleanup()
{
    StandIn::clearProxy();
}

void TestStandIn::versionAnswer_data()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("networkError");

    QTest::newRow("default") << QJsonObject() << 200 << QByteArray("33-33") << false;
    QTest::newRow("configured") << QJsonObject{{"version", "30-34"}} << 200 << QByteArray("30-34") << false;
    // Changes the status alone, so the body stays at the default 33-33. Qt reports a 500 as a
    // network error even though the body arrives.
    QTest::newRow("server error") << QJsonObject{{"version_status", 500}} << 500 << QByteArray("33-33")
                                  << true;
    // Qt reports a 3xx as no network error; the body still arrives, which clients must not trust.
    QTest::newRow("redirect keeps body")
        << QJsonObject{{"version", "34-40"}, {"version_status", 302}} << 302 << QByteArray("34-40") << false;
}

void TestStandIn::versionAnswer()
{
    QFETCH(QJsonObject, settings);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, networkError);

    QVERIFY(standIn_.configure(settings));
    const Answer answer = send(direct_, QUrl(standIn_.url() + versionQuery));
    QVERIFY(answer.finished);
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.body, body);
    QCOMPARE(answer.error != QNetworkReply::NoError, networkError);
}

// A 500 is a network error too; status 0 is what shows that no HTTP answer came at all.
void TestStandIn::droppedVersionIsNetworkError()
{
    QVERIFY(standIn_.configure({{"version_drop", true}}));
    const Answer answer = send(direct_, QUrl(standIn_.url() + versionQuery));
    QVERIFY(answer.finished);
    QVERIFY(answer.error != QNetworkReply::NoError);
    QCOMPARE(answer.status, 0);
    // The exact count is left open, because Qt may send a GET again when the connection closes
    // under it.
    QVERIFY(!standIn_.requests(QStringLiteral("/player/")).isEmpty());

    // Dropping is a setting, not a broken server: removing it brings the answer back.
    QVERIFY(standIn_.configure({{"version_drop", QJsonValue::Null}}));
    const Answer again = send(direct_, QUrl(standIn_.url() + versionQuery));
    QCOMPARE(again.status, 200);
    QCOMPARE(again.body, QByteArray("33-33"));
}

void TestStandIn::logRecordsRequest()
{
    const Answer version = send(direct_, QUrl(standIn_.url() + versionQuery + QStringLiteral("&e=&m=a&m=b")),
                                "GET", {}, {{"X-Probe", "42"}});
    QCOMPARE(version.status, 200);
    // The explicit length keeps the leading zero byte from ending the data. The 12 bytes are four
    // raw ones, the seven of " record" and the literal's own terminating zero.
    const QByteArray payload("\x00\x01\xfe\xff record", 12);
    const Answer post = send(direct_, QUrl(standIn_.url() + QStringLiteral("/nowhere?k=1")), "POST", payload,
                             {{"Content-Type", "application/octet-stream"}});
    QCOMPARE(post.status, 404);

    const QJsonArray all = standIn_.requests();
    QCOMPARE(all.size(), 2);

    const QJsonObject get = onlyRequest(standIn_.requests(QStringLiteral("/player/")));
    QCOMPARE(get.value("method").toString(), QStringLiteral("GET"));
    // The logged host carries no port, although the request went to one.
    QCOMPARE(get.value("host").toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(get.value("path").toString(), QStringLiteral("/player/"));
    QCOMPARE(get.value("query_string").toString(),
             QStringLiteral("p=1&v=33&u=6a1f0c93e2b84d57a0c4e91f&e=&m=a&m=b"));
    // Each key maps to an array because it may repeat: m=a&m=b gives ["a", "b"], and the empty e=
    // is kept as [""] instead of being dropped.
    const QJsonObject query = get.value("query").toObject();
    QCOMPARE(query.value("p").toArray(), QJsonArray{"1"});
    QCOMPARE(query.value("v").toArray(), QJsonArray{"33"});
    QCOMPARE(query.value("u").toArray(), QJsonArray{"6a1f0c93e2b84d57a0c4e91f"});
    QCOMPARE(query.value("e").toArray(), QJsonArray{""});
    // The extra parentheses keep the QCOMPARE macro from splitting its arguments at the comma
    // inside the braces.
    QCOMPARE(query.value("m").toArray(), (QJsonArray{"a", "b"}));
    // Header names are logged in lower case, so X-Probe is looked up as x-probe.
    QCOMPARE(get.value("headers").toObject().value("x-probe").toString(), QStringLiteral("42"));
    QVERIFY(get.value("time").toDouble() > 0);

    const QJsonObject posted = onlyRequest(standIn_.requests(QStringLiteral("/nowhere")));
    QCOMPARE(posted.value("method").toString(), QStringLiteral("POST"));
    // The body is logged as Base64, as a JSON string cannot carry arbitrary bytes.
    QCOMPARE(QByteArray::fromBase64(posted.value("body").toString().toLatin1()), payload);
    QCOMPARE(posted.value("headers").toObject().value("content-type").toString(),
             QStringLiteral("application/octet-stream"));
}

void TestStandIn::absoluteFormRoutesByUrlHost_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("status");

    // The version check belongs to the service host; a download host has no such route.
    QTest::newRow("download host") << "http://dl3.example.test/player/?p=1"
                                   << "dl3.example.test" << 404;
    QTest::newRow("service host") << "http://app.example.test/player/?p=1"
                                  << "app.example.test" << 200;
    // The port must be left out of the logged host and must not affect the routing.
    QTest::newRow("host with port") << "http://dl12.example.test:8080/player/?p=1"
                                    << "dl12.example.test" << 404;
}

// A client that talks to an HTTP proxy puts the full URL in the request line. The example hosts
// therefore need not resolve, and the server has to take host and path from that URL.
void TestStandIn::absoluteFormRoutesByUrlHost()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QFETCH(int, status);

    standIn_.useAsProxy();
    // Given no proxy of its own, unlike direct_, so it follows the one set just before.
    QNetworkAccessManager throughProxy;
    const Answer answer = send(throughProxy, QUrl(url));
    QVERIFY(answer.finished);
    QCOMPARE(answer.status, status);

    const QJsonObject logged = onlyRequest(standIn_.requests());
    QCOMPARE(logged.value("host").toString(), host);
    QCOMPARE(logged.value("path").toString(), QStringLiteral("/player/"));
    QCOMPARE(logged.value("query").toObject().value("p").toArray(), QJsonArray{"1"});
    // Proves that the request really arrived in absolute form.
    QVERIFY(logged.value("target").toString().startsWith(QStringLiteral("http://")));
}

// Sets a version other than the default and logs one request first, so that reset() has both a
// setting and an entry to clear.
void TestStandIn::resetClearsSettingsAndLog()
{
    QVERIFY(standIn_.configure({{"version", "31-35"}}));
    QVERIFY(standIn_.requests().isEmpty()); // control calls are not logged
    QCOMPARE(send(direct_, QUrl(standIn_.url() + versionQuery)).body, QByteArray("31-35"));
    QCOMPARE(standIn_.requests().size(), 1);

    QVERIFY(standIn_.reset());
    QVERIFY(standIn_.requests().isEmpty());
    QCOMPARE(send(direct_, QUrl(standIn_.url() + versionQuery)).body, QByteArray("33-33"));
}

void TestStandIn::keepAliveAnswersEveryRequest()
{
    // Both answers must be framed by Content-Length, or the second one never arrives on this connection.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), standIn_.port());
    QVERIFY(socket.waitForConnected(answerTimeoutMs));
    const QByteArray request = "GET /player/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Both requests go out together, so the second may already be waiting while the server answers
    // the first.
    socket.write(request + request);

    QByteArray received;
    // TCP may split the answers anywhere, so the text is collected until two header ends followed
    // by a body are seen. The body 33-33 has 5 bytes, hence the Content-Length below.
    while (received.count("\r\n\r\n33-33") < 2 && socket.waitForReadyRead(answerTimeoutMs))
        received += socket.readAll();
    QCOMPARE(received.count("HTTP/1.1 200"), 2);
    QCOMPARE(received.count("Content-Length: 5\r\n"), 2);
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
}

void TestStandIn::malformedRequestLeavesServerServing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("answered"); // false: the request is cut off and the client goes away
    // Left empty where the row checks just that the connection closes, not what was answered.
    QTest::addColumn<QByteArray>("statusLine");

    QTest::newRow("one word") << QByteArray("GARBAGE\r\n\r\n") << true << QByteArray();
    static const char binary[] = "\x00\xff\xfe\x80 \x01 \x02\r\n\r\n";
    // sizeof counts 13 bytes with the terminator; taking one off leaves the 12 to send, including
    // the leading zero.
    QTest::newRow("binary") << QByteArray(binary, sizeof binary - 1) << true << QByteArray();
    QTest::newRow("bad version") << QByteArray("GET /player/ HTTP/x.y\r\n\r\n") << true << QByteArray();
    QTest::newRow("unsupported version")
        << QByteArray("GET /player/ HTTP/9.9\r\n\r\n") << true << QByteArray();
    QTest::newRow("target without slash")
        << QByteArray("GET player HTTP/1.1\r\nHost: a\r\n\r\n") << true << QByteArray("HTTP/1.1 400");
    QTest::newRow("absolute without host")
        << QByteArray("GET http:///x HTTP/1.1\r\n\r\n") << true << QByteArray("HTTP/1.1 400");
    QTest::newRow("bad length") << QByteArray("POST /x HTTP/1.1\r\nContent-Length: abc\r\n\r\n") << true
                                << QByteArray("HTTP/1.1 400");
    QTest::newRow("chunked body") << QByteArray("POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                                  << true << QByteArray("HTTP/1.1 411");
    // The length matches the three bytes of "{x:", so the JSON is what gets refused. The framing
    // is valid, so the row asks for the close that the test waits for.
    QTest::newRow("bad control JSON") << QByteArray("POST /__control/config HTTP/1.1\r\nContent-Length: 3\r\n"
                                                    "Connection: close\r\n\r\n{x:")
                                      << true << QByteArray("HTTP/1.1 400");
    QTest::newRow("control not an object")
        << QByteArray("POST /__control/config HTTP/1.1\r\nContent-Length: 2\r\n"
                      "Connection: close\r\n\r\n[]")
        << true << QByteArray("HTTP/1.1 400");
    // Promises 100 bytes and sends three before the client leaves.
    QTest::newRow("body cut short") << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc")
                                    << false << QByteArray();
    // The server takes the end of the stream as the end of the headers, so this one is logged under its path.
    QTest::newRow("headers cut short")
        << QByteArray("GET /cut HTTP/1.1\r\nHost: a\r\n") << false << QByteArray();
}

void TestStandIn::malformedRequestLeavesServerServing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, answered);
    QFETCH(QByteArray, statusLine);

    {
        // The inner scope destroys the socket before the follow-up request. For the rows with
        // answered false, this is the moment the client goes away.
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), standIn_.port());
        QVERIFY(socket.waitForConnected(answerTimeoutMs));
        socket.write(bytes);
        QVERIFY(socket.waitForBytesWritten(answerTimeoutMs));
        if (answered) {
            // The server closes a connection it cannot make sense of.
            QByteArray received;
            while (socket.state() == QAbstractSocket::ConnectedState &&
                   socket.waitForReadyRead(answerTimeoutMs))
                received += socket.readAll();
            // Picks up bytes that were buffered when the connection closed and ended the loop.
            received += socket.readAll();
            // A socket that is still connected here means the wait timed out without the server
            // closing.
            QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
            if (!statusLine.isEmpty())
                QVERIFY2(received.startsWith(statusLine), received.left(80).constData());
        }
    }

    const Answer answer = send(direct_, QUrl(standIn_.url() + versionQuery));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body, QByteArray("33-33"));
    // Filtered by path because a malformed request may be logged too, as "headers cut short" is
    // under /cut. The rows asking for /player/ with a bad HTTP version must add no entry, or the
    // count would be 2.
    QCOMPARE(standIn_.requests(QStringLiteral("/player/")).size(), 1);
}

void TestStandIn::logFileHoldsOneJsonLinePerRequest()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logPath = dir.filePath(QStringLiteral("requests.jsonl"));
    // Declared after dir, so it is destroyed first and the directory outlives the server that
    // writes into it.
    StandIn logged;
    QVERIFY(logged.start(dir.path(), logPath));
    QCOMPARE(send(direct_, QUrl(logged.url() + versionQuery)).status, 200);
    QCOMPARE(send(direct_, QUrl(logged.url() + QStringLiteral("/img/a.png"))).status, 404);
    logged.stop();
    QCOMPARE(logged.port(), quint16(0));

    QFile file(logPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // trimmed() removes the final newline, which would otherwise make split() return an extra
    // empty line.
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QStringList paths;
    for (const QByteArray& line : lines) {
        const QJsonDocument document = QJsonDocument::fromJson(line);
        QVERIFY(document.isObject());
        paths << document.object().value("path").toString();
    }
    // Entries must keep the order of the requests, and the one answered with 404 is logged as
    // well.
    QCOMPARE(paths, (QStringList{"/player/", "/img/a.png"}));
}

// Creates a QCoreApplication, which provides the event loop that send() needs without requiring a
// display.
QTEST_GUILESS_MAIN(TestStandIn)
#include "tst_standin.moc"
