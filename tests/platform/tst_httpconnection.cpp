/*
 * Tests HttpConnection against a raw TCP server on localhost that plays back scripted reply bytes.
 * Each test builds a ScriptedServer, opens a connection to its address and sends GETs through
 * exchange() or send() directly. It then checks the result's status, body and error flags, whether
 * the reply was handed back, and how many TCP connections the server accepted. The server answers
 * requests in arrival order across all its connections, so a second scripted reply shows whether
 * the first connection was kept or replaced. The cookie jar shared through HttpClient is cleared
 * after each test, because one test fills it.
 */
#include "platform/HttpClient.h"
#include "platform/HttpConnection.h"
#include "platform/ThreadSafeCookieJar.h"

#include <QElapsedTimer>
#include <QNetworkCookie>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using platform::HttpConnection;
using platform::HttpRequest;
using platform::HttpResult;

// Registers HttpRequest as a metatype so that carriesOnlyWhatItCan_data can declare it as a QTest
// column and QFETCH can read it back.
Q_DECLARE_METATYPE(platform::HttpRequest)

namespace {

// A raw HTTP server that answers the n-th request it receives (over any
// connection) with the n-th of its scripted replies, byte for byte, and
// then closes the connection when the script says so. Records the
// requests and counts the connections it accepted.
class ScriptedServer : public QObject {
public:
    // closeAfter is only acted on when dripMs is 0 or less; the drip path in answer() never
    // disconnects.
    struct Reply {
        QByteArray bytes;
        bool closeAfter = false;
        // Sent one byte every this many ms (0: at once).
        int dripMs = 0;
    };

    // Listening on port 0 lets the system pick a free port, which url() reads back through
    // serverPort().
    explicit ScriptedServer(QList<Reply> script)
        : m_script(std::move(script))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several pending sockets, so the loop drains
            // them all.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                // Each socket gets its own buffer, held by shared pointer so the readyRead lambda
                // keeps it alive for as long as the connection lasts.
                auto in = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, in] {
                    *in += socket->readAll();
                    // Only request heads are split out, at each blank line; the loop handles
                    // several heads that arrive in one read, recording and answering each in turn.
                    for (qsizetype end = in->indexOf("\r\n\r\n"); end >= 0; end = in->indexOf("\r\n\r\n")) {
                        // The recorded head keeps its closing CRLFCRLF, which is why end + 4 is
                        // used both here and in the remove.
                        m_requests << in->left(end + 4);
                        in->remove(0, end + 4);
                        answer(socket);
                    }
                });
                // Deleting the socket also deletes any drip timer parented to it in answer().
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString& path = QStringLiteral("/page.png")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int connections() const { return m_connections; }
    const QList<QByteArray>& requests() const { return m_requests; }

private:
    // m_next counts replies server-wide, so the n-th request over any connection gets the n-th
    // reply. Requests past the end of the script get no answer at all, which the silent server
    // relies on.
    void answer(QTcpSocket* socket)
    {
        if (m_next >= m_script.size())
            return;
        const Reply reply = m_script.at(m_next++);
        // An empty reply sent this way writes nothing, which leaves the client waiting in silence.
        if (reply.dripMs <= 0) {
            socket->write(reply.bytes);
            if (reply.closeAfter)
                socket->disconnectFromHost();
            return;
        }
        // Each tick writes one byte and the timer stops once all bytes are out. For example, the
        // 1041-byte drip reply at 20 ms per byte takes about 20.8 s. The timer is parented to the
        // socket, so it dies with it.
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, reply, sent] {
            if (*sent >= reply.bytes.size()) {
                timer->stop();
                return;
            }
            socket->write(reply.bytes.mid((*sent)++, 1));
        });
        timer->start(reply.dripMs);
    }

    QTcpServer m_server;
    QList<Reply> m_script;
    qsizetype m_next = 0;
    int m_connections = 0;
    QList<QByteArray> m_requests;
};

// calls counts callback invocations, so a test can tell "never called" (0) and "called more than
// once" apart from the expected 1.
struct Outcome {
    int calls = 0;
    HttpResult result;
    bool handedBack = false;
};

// Sends `request` on `connection` and waits for its end.
Outcome exchange(HttpConnection& connection, const QUrl& url, HttpConnection::Limits limits = {},
    QByteArray buffer = {})
{
    // A zero idle time-out is replaced by 5000 ms, so callers passing default limits still get a
    // bounded wait.
    if (limits.timeoutMs == 0)
        limits.timeoutMs = 5000;
    // Outcome is shared with the callback so that it stays valid even if the wait below gives up
    // and the callback runs after exchange() has returned.
    auto outcome = std::make_shared<Outcome>();
    connection.send(HttpRequest::get(url), limits, std::move(buffer), [outcome](HttpResult r, bool handedBack) {
        ++outcome->calls;
        outcome->result = std::move(r);
        outcome->handedBack = handedBack;
    });
    // Never from inside send().
    if (outcome->calls != 0)
        return { -1, {}, false };
    // Processes events for up to 10 s; on expiry the returned calls of 0 fails the caller's
    // checks.
    if (!QTest::qWaitFor([&] { return outcome->calls > 0; }, 10000))
        return { 0, {}, false };
    return *outcome;
}

// The bytes cycle through the 23 letters 'a' to 'w' (index 24 gives 'b'), so a lost, doubled or
// shifted span changes the content the tests compare.
QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

} // namespace

class TestHttpConnection : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this after every test function, so the session cookie stored by
    // requestCarriesHostHeadersAndCookies cannot reach later tests.
    void cleanup() { platform::HttpClient::cookieJar()->clear(); }

    // Every way a reply may frame its body arrives whole, and the
    // connection is kept for the next request unless the reply ends it.
    void replyArrivesWhole_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("kept");
        const QByteArray big = pattern(300000);
        QTest::newRow("length") << "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + big << 200 << big << true;
        QTest::newRow("empty length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n") << 200
                                      << QByteArray() << true;
        // Chunks of 5, 1 and 0xA bytes give "hello", " " and "0123456789", 16 bytes in all. The
        // ";name=value" extension and the X-Sum trailer must not end up in the body.
        QTest::newRow("chunks, extensions and a trailer")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "5;name=value\r\nhello\r\n1\r\n \r\nA\r\n0123456789\r\n0\r\nX-Sum: 1\r\n\r\n")
            << 200 << QByteArray("hello 0123456789") << true;
        // 0x493e0 is 300000 (4·65536 + 9·4096 + 3·256 + 14·16), so this single chunk carries the
        // whole 300000-byte pattern.
        QTest::newRow("large chunk") << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n493e0\r\n" + big
                + "\r\n0\r\n\r\n"
                                     << 200 << big << true;
        // With no length and no chunking, the body runs until the server closes, so this row's
        // connection cannot be kept.
        QTest::newRow("until the server closes")
            << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big.left(1000) << 200 << big.left(1000) << false;
        QTest::newRow("told to close") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
                                       << 200 << QByteArray("ok") << false;
        QTest::newRow("1.0 without keep-alive") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok") << 200
                                                << QByteArray("ok") << false;
        // The 100 Continue head must be skipped, leaving the 200 reply after it as the result.
        QTest::newRow("interim answer first")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") << 200
            << QByteArray("ok") << true;
        QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << 204 << QByteArray() << true;
        QTest::newRow("error status keeps its body")
            << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone") << 404 << QByteArray("gone")
            << true;
        // Heads ending lines with a bare LF instead of CRLF must still parse.
        QTest::newRow("bare line ends") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nok") << 200
                                        << QByteArray("ok") << true;
    }
    void replyArrivesWhole()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, kept);
        // The server must close the socket only where the body is delimited by the close, which
        // here is just the "until the server closes" row. In "told to close" and the HTTP/1.0 row
        // the server stays open, so the client must drop the connection itself, and the count of 2
        // below checks that it did.
        const bool closes = !kept && reply.contains("Connection: close") && !reply.contains("Content-Length");
        ScriptedServer server({ { reply, closes }, { "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext", false } });
        HttpConnection connection(server.url());
        // The third limit, 1,000,000, is above the 300000-byte bodies. The body must still equal
        // the expected bytes exactly, whatever the 400000-byte buffer passed in held.
        const Outcome first = exchange(connection, server.url(), { 5000, 0, 1000000 }, pattern(400000));
        QCOMPARE(first.calls, 1);
        QVERIFY(!first.handedBack);
        QVERIFY2(first.result.hasReply(), qPrintable(first.result.error));
        QCOMPARE(first.result.status, status);
        QCOMPARE(first.result.body, body);
        // A status of 400 or more keeps its body but must still carry a network error, as the 404
        // row shows.
        QCOMPARE(first.result.networkError == QNetworkReply::NoError, status < 400);
        const Outcome second = exchange(connection, server.url());
        QCOMPARE(second.result.body, QByteArray("next"));
        // A kept connection serves both requests over one TCP connection; otherwise the second
        // request opens another.
        QCOMPARE(server.connections(), kept ? 1 : 2);
    }

    // What the server sends is outside input: anything malformed or past
    // the size limit ends the exchange without a reply, and the connection
    // is not used again.
    void badReplyFails_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << false;
        QTest::newRow("status not a number") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << false;
        QTest::newRow("header without a colon") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length 2\r\n\r\nok")
                                                << false;
        QTest::newRow("folded header") << QByteArray("HTTP/1.1 200 OK\r\nX-A: 1\r\n  2\r\nContent-Length: 2\r\n\r\nok")
                                       << false;
        QTest::newRow("two lengths") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok")
                                     << false;
        QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -2\r\n\r\nok") << false;
        QTest::newRow("chunk size not hex")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nok\r\n0\r\n\r\n") << false;
        // Seventeen hex digits, 16^16, exceed what 64 bits can hold.
        QTest::newRow("chunk size too wide")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000\r\nok\r\n") << false;
        // After the 2 bytes "ok", the chunk must end with CRLF; "XX" stands where the CRLF
        // belongs.
        QTest::newRow("chunk without its end")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokXX0\r\n\r\n") << false;
        // Both of these rows send a line with no end in sight; each must fail rather than buffer
        // without bound.
        QTest::newRow("endless chunk-size line")
            << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray(8000, '0') << false;
        QTest::newRow("endless head") << "HTTP/1.1 200 OK\r\nX-A: " + QByteArray(70000, 'a') << false;
        // 101 headers is one more than the count this row expects to be refused.
        QTest::newRow("too many headers") << "HTTP/1.1 200 OK\r\n" + QByteArray("X-A: 1\r\n").repeated(101) + "\r\n"
                                          << false;
        QTest::newRow("protocol switch") << QByteArray("HTTP/1.1 101 Switching Protocols\r\n\r\n") << false;
        QTest::newRow("declared past the limit")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1001\r\n\r\n") << true;
        // Four 0x100 chunks make 1024 bytes, past the 1000-byte limit set in badReplyFails, even
        // though each chunk is small.
        QTest::newRow("chunks past the limit") << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                + QByteArray("100\r\n" + QByteArray(256, 'x') + "\r\n").repeated(4) + "0\r\n\r\n"
                                               << true;
        QTest::newRow("until close past the limit")
            << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(1001, 'x') << true;
    }
    void badReplyFails()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, tooLarge);
        // The server never closes here, so a disconnected connection afterwards shows that the
        // client dropped it after the bad reply.
        ScriptedServer server({ { reply, false }, { "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext", false } });
        HttpConnection connection(server.url());
        const Outcome bad = exchange(connection, server.url(), { 5000, 0, 1000 });
        QCOMPARE(bad.calls, 1);
        QVERIFY(!bad.handedBack);
        QVERIFY(!bad.result.hasReply());
        QVERIFY(bad.result.body.isEmpty());
        QCOMPARE(bad.result.tooLarge, tooLarge);
        QVERIFY(!connection.isConnected());
        // The next request must succeed on a fresh connection and receive the second scripted
        // reply, giving 2 accepted connections.
        const Outcome next = exchange(connection, server.url());
        QCOMPARE(next.result.body, QByteArray("next"));
        QCOMPARE(server.connections(), 2);
    }

    // What only the full client does (follow a redirect, decode a body)
    // is handed back to it, with no result of its own.
    void handsBackWhatItDoesNotDo_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("redirect") << QByteArray("HTTP/1.1 302 Found\r\nLocation: /other\r\nContent-Length: 0\r\n\r\n");
        QTest::newRow("compressed") << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 2\r\n\r\nxx");
        QTest::newRow("other transfer coding")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\nxx\r\n0\r\n\r\n");
    }
    void handsBackWhatItDoesNotDo()
    {
        QFETCH(QByteArray, reply);
        ScriptedServer server({ { reply, false } });
        HttpConnection connection(server.url());
        const Outcome outcome = exchange(connection, server.url());
        QCOMPARE(outcome.calls, 1);
        QVERIFY(outcome.handedBack);
        // A handed-back exchange must leave the connection free for another request.
        QVERIFY(!connection.isBusy());
    }

    // A kept connection the server closed while it stood idle: the next
    // GET goes once more on a new connection and gets its reply.
    void connectionClosedWhileIdleIsReplaced_data()
    {
        QTest::addColumn<bool>("atOnce");
        // The next request written as the reply ends, before the close is
        // seen, or once it has been.
        QTest::newRow("next sent at once") << true;
        QTest::newRow("next sent later") << false;
    }
    void connectionClosedWhileIdleIsReplaced()
    {
        QFETCH(bool, atOnce);
        // The server claims to keep the connection and closes it anyway.
        ScriptedServer server({ { "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none", true },
            { "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\ntwo", false } });
        // The first reply has closeAfter set although it carries a length and no Connection:
        // close, so the client only learns of the close from the socket.
        HttpConnection connection(server.url());
        // Results are held by shared optional so the callbacks can fill them later while
        // QTRY_VERIFY spins the event loop.
        auto second = std::make_shared<std::optional<HttpResult>>();
        const auto sendSecond = [&connection, &server, second] {
            connection.send(HttpRequest::get(server.url()), { 5000, 0, 0 }, {},
                [second](HttpResult r, bool) { *second = std::move(r); });
        };
        auto first = std::make_shared<std::optional<HttpResult>>();
        connection.send(HttpRequest::get(server.url()), { 5000, 0, 0 }, {},
            [first, atOnce, sendSecond](HttpResult r, bool) {
                *first = std::move(r);
                // Sending from inside the first callback writes the second GET before the server's
                // close has been seen on the socket.
                if (atOnce)
                    sendSecond();
            });
        QTRY_VERIFY(first->has_value());
        QCOMPARE((*first)->body, QByteArray("one"));
        if (!atOnce) {
            // Waits until the connection has noticed the close, so the second GET starts from a
            // disconnected state.
            QTRY_VERIFY(!connection.isConnected());
            sendSecond();
        }
        QTRY_VERIFY(second->has_value());
        QVERIFY2((*second)->hasReply(), qPrintable((*second)->error));
        QCOMPARE((*second)->body, QByteArray("two"));
        // Either way the second GET must end up on a new connection, and m_next of 1 gives it
        // "two".
        QCOMPARE(server.connections(), 2);
    }

    // A connection cut in the middle of a reply is a failure, never a
    // short body.
    void cutReplyFails()
    {
        // The reply declares 10 bytes but sends 4 and closes, which must fail with
        // RemoteHostClosedError rather than yield "half".
        ScriptedServer server({ { "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf", true } });
        HttpConnection connection(server.url());
        const Outcome outcome = exchange(connection, server.url());
        QVERIFY(!outcome.result.hasReply());
        QCOMPARE(outcome.result.networkError, QNetworkReply::RemoteHostClosedError);
    }

    // A reply that drips stays within its deadline; one that stops comes to
    // the idle time-out; an abort ends the exchange at once.
    void timeLimitsAndAbort_data()
    {
        QTest::addColumn<int>("dripMs");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<bool>("deadlinePassed");
        // Bytes arrive every 20 ms, so the 2000 ms idle time-out never fires and only the 400 ms
        // deadline can end the exchange.
        QTest::newRow("drip past the deadline") << 20 << 2000 << 400 << true;
        // Nothing is sent, so the 300 ms idle time-out ends it, with timedOut set but not
        // deadlinePassed.
        QTest::newRow("silence past the time-out") << 0 << 300 << 0 << false;
    }
    void timeLimitsAndAbort()
    {
        QFETCH(int, dripMs);
        QFETCH(int, timeoutMs);
        QFETCH(int, deadlineMs);
        QFETCH(bool, deadlinePassed);
        const QByteArray drip = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(1000, 'x');
        ScriptedServer server({ { dripMs > 0 ? drip : QByteArray(), false, dripMs } });
        HttpConnection connection(server.url());
        QElapsedTimer t;
        t.start();
        const Outcome outcome = exchange(connection, server.url(), { timeoutMs, deadlineMs, 0 });
        QVERIFY(!outcome.result.hasReply());
        QVERIFY(outcome.result.timedOut);
        QCOMPARE(outcome.result.deadlinePassed, deadlinePassed);
        // Under 3 s shows that neither row waited out the full drip (about 20.8 s) nor the 5 s
        // default time-out.
        QVERIFY(t.elapsed() < 3000);

        // An empty script records the request but never answers, keeping the exchange in flight
        // for the abort.
        ScriptedServer silent({});
        HttpConnection held(silent.url());
        auto calls = std::make_shared<int>(0);
        auto result = std::make_shared<HttpResult>();
        held.send(HttpRequest::get(silent.url()), { 5000, 0, 0 }, {}, [calls, result](HttpResult r, bool) {
            ++*calls;
            *result = std::move(r);
        });
        // Waiting until the server has the request makes the abort hit an exchange already on the
        // wire.
        QTRY_COMPARE(silent.requests().size(), 1);
        held.abort();
        // Checked straight after abort() with no wait, so the callback must run exactly once
        // inside abort(), with cancelled set.
        QCOMPARE(*calls, 1);
        QVERIFY(result->cancelled);
        QVERIFY(!held.isBusy());
    }

    // The request: the host, the caller's headers, the shared jar's cookies,
    // an unencoded body asked for; cookies the reply sets reach the jar.
    void requestCarriesHostHeadersAndCookies()
    {
        ScriptedServer server(
            { { "HTTP/1.1 200 OK\r\nSet-Cookie: session=abc; Path=/\r\nContent-Length: 2\r\n\r\nok", false } });
        QNetworkCookie cookie("site", "1");
        cookie.setDomain(QStringLiteral("127.0.0.1"));
        cookie.setPath(QStringLiteral("/"));
        platform::HttpClient::cookieJar()->insertCookie(cookie);
        HttpConnection connection(server.url());
        // The query and its %20 escape must appear unchanged in the request line.
        HttpRequest request = HttpRequest::get(server.url(QStringLiteral("/a/b.php?x=1&y=%20")));
        request.headers.append(qMakePair(QByteArray("X-Caller"), QByteArray("yes")));
        auto done = std::make_shared<bool>(false);
        connection.send(request, { 5000, 0, 0 }, {}, [done](HttpResult, bool) { *done = true; });
        QTRY_VERIFY(*done);
        QCOMPARE(server.requests().size(), 1);
        const QByteArray sent = server.requests().first();
        QVERIFY2(sent.startsWith("GET /a/b.php?x=1&y=%20 HTTP/1.1\r\n"), sent.constData());
        // The Host header must carry the server's port along with the address.
        QVERIFY(sent.contains(QStringLiteral("\r\nHost: 127.0.0.1:%1\r\n").arg(server.url().port()).toLatin1()));
        QVERIFY(sent.contains("\r\nX-Caller: yes\r\n"));
        QVERIFY(sent.contains("\r\nCookie: site=1\r\n"));
        QVERIFY(sent.contains("\r\nAccept-Encoding: identity\r\n"));
        bool stored = false;
        // The Set-Cookie from the reply must have been stored in the shared jar for the server's
        // address.
        for (const QNetworkCookie& c : platform::HttpClient::cookieJar()->cookiesForUrl(server.url()))
            stored = stored || (c.name() == "session" && c.value() == "abc");
        QVERIFY(stored);
    }

    // Only plain GETs of http addresses kept in memory, with headers that
    // cannot break the request's lines.
    void carriesOnlyWhatItCan_data()
    {
        QTest::addColumn<HttpRequest>("request");
        QTest::addColumn<bool>("carried");
        // Port 1 is never contacted; canCarry() only inspects the request.
        const QUrl url(QStringLiteral("http://127.0.0.1:1/x"));
        QTest::newRow("plain GET") << HttpRequest::get(url) << true;
        QTest::newRow("https") << HttpRequest::get(QUrl(QStringLiteral("https://127.0.0.1/x"))) << false;
        QTest::newRow("POST") << HttpRequest::postForm(url, {}) << false;
        HttpRequest file = HttpRequest::get(url);
        file.downloadDestinationPath = QStringLiteral("/tmp/x");
        QTest::newRow("file download") << file << false;
        QTest::newRow("user info") << HttpRequest::get(QUrl(QStringLiteral("http://me:pw@127.0.0.1/x"))) << false;
        HttpRequest split = HttpRequest::get(url);
        // A CRLF inside a value would start a new header line, so this request must be refused.
        split.headers.append(qMakePair(QByteArray("X-A"), QByteArray("1\r\nX-B: 2")));
        QTest::newRow("line break in a header") << split << false;
        HttpRequest badName = HttpRequest::get(url);
        badName.headers.append(qMakePair(QByteArray("X A"), QByteArray("1")));
        QTest::newRow("blank in a header name") << badName << false;
    }
    void carriesOnlyWhatItCan()
    {
        QFETCH(HttpRequest, request);
        QFETCH(bool, carried);
        QCOMPARE(HttpConnection::canCarry(request), carried);
    }
};

// Runs the tests under a QCoreApplication. The moc include is needed because TestHttpConnection
// declares Q_OBJECT inside this .cpp.
QTEST_GUILESS_MAIN(TestHttpConnection)
#include "tst_httpconnection.moc"
