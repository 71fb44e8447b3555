/*
 * Exercises CurlTransfers against a ScriptedServer that plays canned raw replies and records each
 * request and each connection. Most tests start a transfer through exchange(), which wraps start()
 * with a completion counter, checks the callback was not called synchronously, and spins the event
 * loop until it arrives. Assertions then examine the HttpResult fields, the server's request log
 * and connection count, and the cookie jar held by HttpClient, which cleanup empties after each
 * test. The data-driven rows cover body framing, malformed and oversized replies, redirects,
 * reused and broken connections, time limits and abort, and which requests canCarry accepts.
 */
#include "platform/CurlTransfers.h"
#include "platform/HttpClient.h"
#include "platform/ThreadSafeCookieJar.h"
#include "support/ScriptedServer.h"
#include "support/TestWaits.h"

#include <QElapsedTimer>
#include <QNetworkCookie>
#include <QTest>

#include <memory>
#include <optional>

using platform::CurlTransfers;
using platform::HttpRequest;
using platform::HttpResult;
using testsupport::ScriptedServer;

// Lets HttpRequest be a QTest data column, as carriesOnlyWhatItCan_data uses it.
Q_DECLARE_METATYPE(platform::HttpRequest)

namespace {

// Result of one exchange. exchange() returns calls as -1 when the callback ran inside start(), and
// as 0 when the wait expired.
struct Outcome {
    int calls = 0;
    HttpResult result;
};

// Runs `request` on `transfers` and waits for its end.
Outcome exchange(CurlTransfers& transfers, const HttpRequest& request, CurlTransfers::Limits limits = {},
    QByteArray buffer = {})
{
    // A zero timeoutMs becomes 5000 ms passed through waitMs, so callers that leave limits at
    // their default still end if the server goes quiet.
    if (limits.timeoutMs == 0)
        limits.timeoutMs = testsupport::waitMs(5000);
    // The outcome is shared with the callback, so it stays valid even if the callback runs after
    // this function has returned from a failed wait.
    auto outcome = std::make_shared<Outcome>();
    transfers.start(request, limits, std::move(buffer), [outcome](HttpResult r) {
        ++outcome->calls;
        outcome->result = std::move(r);
    });
    // Never from inside start().
    if (outcome->calls != 0)
        return { -1, {} };
    // The 20 s outer wait exceeds the default 5 s transfer time-out. With default limits, a silent
    // server therefore ends as a timed-out result rather than as calls == 0.
    if (!QTest::qWaitFor([&] { return outcome->calls > 0; }, testsupport::waitMs(20000)))
        return { 0, {} };
    return *outcome;
}

Outcome exchange(CurlTransfers& transfers, const QUrl& url, CurlTransfers::Limits limits = {}, QByteArray buffer = {})
{
    return exchange(transfers, HttpRequest::get(url), limits, std::move(buffer));
}

QByteArray pattern(int size)
{
    // Uninitialized skips zero-filling because every byte is written below. The 23-letter cycle
    // does not line up with power-of-two block sizes, so a misplaced or repeated block changes the
    // compared bytes.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

// A reply whose body is `body` deflated (zlib's format).
QByteArray deflated(const QByteArray& body)
{
    // qCompress prefixes its zlib stream with a 4-byte length of the uncompressed data. Dropping
    // those bytes leaves the plain zlib stream that the deflate content coding carries.
    const QByteArray zlib = qCompress(body).mid(4);
    return "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: " + QByteArray::number(zlib.size())
        + "\r\n\r\n" + zlib;
}

bool jarHolds(const QUrl& url, const QByteArray& name, const QByteArray& value)
{
    // Reads HttpClient's jar, which these tests expect CurlTransfers to fill as well.
    for (const QNetworkCookie& c : platform::HttpClient::cookieJar()->cookiesForUrl(url)) {
        if (c.name() == name && c.value() == value)
            return true;
    }
    return false;
}

} // namespace

class TestCurlTransfers : public QObject {
    Q_OBJECT

private slots:
    // The jar is process-wide, so cookies set in one test would otherwise be sent in the next.
    void cleanup() { platform::HttpClient::cookieJar()->clear(); }

    // Every way a reply may frame or encode its body arrives whole, and the
    // connection is kept for the next request unless the reply ends it.
    void replyArrivesWhole_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("kept");
        // A 300000-byte body is far larger than one read, so it arrives in many pieces.
        const QByteArray big = pattern(300000);
        QTest::newRow("length") << "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + big << 200 << big << true;
        QTest::newRow("empty length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n") << 200
                                      << QByteArray() << true;
        // Chunks of 5, 1 and 0xA bytes give "hello", " " and "0123456789". The ;name=value
        // extension and the X-Sum trailer must be skipped, not added to the body.
        QTest::newRow("chunks, extensions and a trailer")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "5;name=value\r\nhello\r\n1\r\n \r\nA\r\n0123456789\r\n0\r\nX-Sum: 1\r\n\r\n")
            << 200 << QByteArray("hello 0123456789") << true;
        // 0x493e0 is 300000, so the whole big body is sent as one chunk.
        QTest::newRow("large chunk") << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n493e0\r\n" + big
                + "\r\n0\r\n\r\n"
                                     << 200 << big << true;
        QTest::newRow("compressed") << deflated(big) << 200 << big << true;
        // With no length and no chunking, the body ends only when the server closes, so the
        // connection cannot be kept.
        QTest::newRow("until the server closes")
            << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big.left(1000) << 200 << big.left(1000) << false;
        QTest::newRow("told to close") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
                                       << 200 << QByteArray("ok") << false;
        // HTTP/1.0 closes after each reply unless keep-alive is asked for, so this connection is
        // not kept.
        QTest::newRow("1.0 without keep-alive") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok") << 200
                                                << QByteArray("ok") << false;
        // The 100 Continue head is an interim answer that gets skipped; the status comes from the
        // final 200.
        QTest::newRow("interim answer first")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") << 200
            << QByteArray("ok") << true;
        QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << 204 << QByteArray() << true;
        QTest::newRow("error status keeps its body")
            << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone") << 404 << QByteArray("gone")
            << true;
        QTest::newRow("bare line ends") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nok") << 200
                                        << QByteArray("ok") << true;
    }
    void replyArrivesWhole()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, kept);
        // The server itself closes only where the close frames the body. Only "until the server
        // closes" is not kept, says Connection: close and has no Content-Length. In the other
        // not-kept rows, the client has to drop the connection on its own.
        const bool closes = !kept && reply.contains("Connection: close") && !reply.contains("Content-Length");
        ScriptedServer server({ { reply, closes }, { "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext", false } });
        CurlTransfers transfers(2);
        // Limits {0, 0, 1000000} mean the default time-out, a zero deadline, and a third limit of
        // one million bytes, above the 300000-byte bodies. A 400000-byte buffer, larger than any
        // body, is also passed to start().
        const Outcome first = exchange(transfers, server.url(), { 0, 0, 1000000 }, pattern(400000));
        QCOMPARE(first.calls, 1);
        QVERIFY2(first.result.hasReply(), qPrintable(first.result.error));
        QCOMPARE(first.result.status, status);
        QCOMPARE(first.result.body, body);
        // An error status such as 404 still has its body returned, but its networkError is not
        // NoError.
        QCOMPARE(first.result.networkError == QNetworkReply::NoError, status < 400);
        const Outcome second = exchange(transfers, server.url());
        QCOMPARE(second.result.body, QByteArray("next"));
        // On a kept connection both requests share one connection; otherwise the second request
        // needs a new one.
        QCOMPARE(server.connections(), kept ? 1 : 2);
        // Both transfers have ended, so none may still count as running.
        QCOMPARE(transfers.runningCount(), 0);
    }

    // What the server sends is outside input: a reply the library cannot
    // take, or one past our limits, ends the transfer without a reply, and
    // its connection is not used again.
    void badReplyFails_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << false;
        QTest::newRow("status not a number") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << false;
        QTest::newRow("chunk size not hex")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nok\r\n0\r\n\r\n") << false;
        // A 1 followed by sixteen hex zeros is 2^64, one past the largest 64-bit size. It must be
        // rejected rather than wrap around.
        QTest::newRow("chunk size too wide")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000\r\nok\r\n") << false;
        // The 2-byte chunk must be followed by CRLF; "XX" in that place is malformed.
        QTest::newRow("chunk without its end")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokXX0\r\n\r\n") << false;
        QTest::newRow("endless chunk-size line")
            << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray(8000, '0') << false;
        QTest::newRow("endless header line") << "HTTP/1.1 200 OK\r\nX-A: " + QByteArray(200000, 'a') << false;
        // Seventy lines of about 1 KB make a head near 70 KB, which is expected to fail as too
        // long without being a single endless line.
        QTest::newRow("long head") << "HTTP/1.1 200 OK\r\n" + QByteArray("X-A: " + QByteArray(1000, 'a') + "\r\n").repeated(70)
                + "\r\n"
                                   << false;
        // 101 short header lines make a small head that is expected to fail by the header count
        // alone.
        QTest::newRow("too many headers") << "HTTP/1.1 200 OK\r\n" + QByteArray("X-A: 1\r\n").repeated(101) + "\r\n"
                                          << false;
        QTest::newRow("compressed body not compressed")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 8\r\n\r\nnot gzip") << false;
        // The declared 1001 bytes exceed the 1000-byte limit that badReplyFails sets, so this row
        // fails on the header alone.
        QTest::newRow("declared past the limit")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1001\r\n\r\n") << true;
        // Four 256-byte chunks add up to 1024 bytes, past the 1000-byte limit, although no single
        // chunk passes it.
        QTest::newRow("chunks past the limit") << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                + QByteArray("100\r\n" + QByteArray(256, 'x') + "\r\n").repeated(4) + "0\r\n\r\n"
                                               << true;
        QTest::newRow("until close past the limit")
            << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(1001, 'x') << true;
        // The compressed body is small but inflates to 100000 bytes, so the limit has to hold for
        // the decoded size.
        QTest::newRow("decoded past the limit") << deflated(QByteArray(100000, 'x')) << true;
    }
    void badReplyFails()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, tooLarge);
        ScriptedServer server({ { reply, false }, { "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext", false } });
        CurlTransfers transfers(2);
        // The third limit of 1000 bytes is the cap that the tooLarge rows are built against.
        const Outcome bad = exchange(transfers, server.url(), { 0, 0, 1000 });
        QCOMPARE(bad.calls, 1);
        QVERIFY(!bad.result.hasReply());
        QVERIFY(bad.result.body.isEmpty());
        QCOMPARE(bad.result.tooLarge, tooLarge);
        // Failed by the reply, not by waiting for more of it.
        QVERIFY(!bad.result.timedOut);
        const Outcome next = exchange(transfers, server.url());
        QCOMPARE(next.result.body, QByteArray("next"));
        // Two connections means the failed one was not reused, and "next" came over a fresh
        // connection.
        QCOMPARE(server.connections(), 2);
    }

    // Redirects are followed on the kept connection, within their cap and
    // to http and https only; cookies set on the way reach the jar.
    void redirects_data()
    {
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArray>("body");
        // The 302 carries its own body, "moved", which must not reach the result.
        const QByteArray found = "HTTP/1.1 302 Found\r\nLocation: /other\r\nContent-Length: 5\r\n\r\nmoved";
        const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nhere";
        QTest::newRow("followed") << QList<QByteArray> { found, ok } << int(QNetworkReply::NoError)
                                  << QByteArray("here");
        QList<QByteArray> loop;
        // kMaxRedirects 302s followed by a 200 stay within the cap; the row below adds one more
        // 302 to pass it.
        for (int i = 0; i < platform::kMaxRedirects; ++i)
            loop << found;
        QTest::newRow("up to the cap") << (loop + QList<QByteArray> { ok }) << int(QNetworkReply::NoError)
                                       << QByteArray("here");
        loop << found;
        QTest::newRow("past the cap") << loop << int(QNetworkReply::TooManyRedirectsError) << QByteArray();
        // A Location using the file scheme must not be followed and ends with
        // ProtocolUnknownError.
        QTest::newRow("to another protocol")
            << QList<QByteArray> { "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n" }
            << int(QNetworkReply::ProtocolUnknownError) << QByteArray();
    }
    void redirects()
    {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(int, error);
        QFETCH(QByteArray, body);
        QList<ScriptedServer::Reply> script;
        for (QByteArray reply : replies)
            script.append({ reply.replace("302 Found\r\n", "302 Found\r\nSet-Cookie: hop=1; Path=/\r\n"), false });
        ScriptedServer server(script);
        CurlTransfers transfers(2);
        const Outcome outcome = exchange(transfers, server.url());
        QCOMPARE(int(outcome.result.networkError), error);
        QCOMPARE(outcome.result.body, body);
        QCOMPARE(outcome.result.hasReply(), error == QNetworkReply::NoError);
        // Whatever the script holds, at most the first request plus kMaxRedirects follow-ups may
        // reach the server.
        QVERIFY(server.requests().size() <= platform::kMaxRedirects + 1);
        if (error == QNetworkReply::NoError) {
            QCOMPARE(server.requests().size(), replies.size());
            QVERIFY(server.requests().last().startsWith("GET /other HTTP/1.1\r\n"));
            // Every hop went over one kept connection.
            QCOMPARE(server.connections(), 1);
            QVERIFY(jarHolds(server.url(), "hop", "1"));
        }
    }

    // A kept connection the server closed while it stood idle: the next
    // GET goes on a new connection and gets its reply.
    void connectionClosedWhileIdleIsReplaced_data()
    {
        QTest::addColumn<bool>("atOnce");
        // The next request started as the reply ends, before the close is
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
        CurlTransfers transfers(2);
        auto second = std::make_shared<std::optional<HttpResult>>();
        // The shared optional is captured by value, so the result outlives the lambda. transfers
        // and server are captured by reference and live for the whole test body.
        const auto sendSecond = [&transfers, &server, second] {
            transfers.start(HttpRequest::get(server.url()), { testsupport::waitMs(5000), 0, 0 }, {},
                [second](HttpResult r) { *second = std::move(r); });
        };
        auto first = std::make_shared<std::optional<HttpResult>>();
        transfers.start(HttpRequest::get(server.url()), { testsupport::waitMs(5000), 0, 0 }, {},
            [first, atOnce, sendSecond](HttpResult r) {
                *first = std::move(r);
                // Starting the second request inside the first completion lets it reach for the
                // kept connection before the server's close has been read.
                if (atOnce)
                    sendSecond();
            });
        QTRY_VERIFY(first->has_value());
        QCOMPARE((*first)->body, QByteArray("one"));
        if (!atOnce) {
            // The 200 ms pause gives the close on the idle connection time to be seen before the
            // next request.
            QTest::qWait(200);
            sendSecond();
        }
        QTRY_VERIFY(second->has_value());
        QVERIFY2((*second)->hasReply(), qPrintable((*second)->error));
        QCOMPARE((*second)->body, QByteArray("two"));
        // The first connection was closed, so the second reply must have come over a new one.
        QCOMPARE(server.connections(), 2);
    }

    // A connection cut in the middle of a reply is a failure, never a
    // short body.
    void cutReplyFails()
    {
        // Content-Length promises 10 bytes, but only 4 arrive before the server closes.
        ScriptedServer server({ { "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf", true } });
        CurlTransfers transfers(2);
        const Outcome outcome = exchange(transfers, server.url());
        QVERIFY(!outcome.result.hasReply());
        QVERIFY(outcome.result.body.isEmpty());
        QCOMPARE(outcome.result.networkError, QNetworkReply::RemoteHostClosedError);
    }

    // A reply that drips stays within its deadline; one that stops comes to
    // the idle time-out; an abort ends the transfer at once.
    void timeLimitsAndAbort_data()
    {
        QTest::addColumn<int>("dripMs");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<bool>("deadlinePassed");
        // The drip row keeps bytes arriving, so the 2 s idle time-out does not fire and only the
        // 400 ms deadline can end it. The silent row sends nothing and sets no deadline, so the
        // 300 ms idle time-out ends it with deadlinePassed false.
        QTest::newRow("drip past the deadline") << 20 << 2000 << 400 << true;
        QTest::newRow("silence past the time-out") << 0 << 300 << 0 << false;
    }
    void timeLimitsAndAbort()
    {
        QFETCH(int, dripMs);
        QFETCH(int, timeoutMs);
        QFETCH(int, deadlineMs);
        QFETCH(bool, deadlinePassed);
        const QByteArray drip = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(1000, 'x');
        // In the silent row, an empty reply with a zero drip interval means the server answers
        // nothing.
        ScriptedServer server({ { dripMs > 0 ? drip : QByteArray(), false, dripMs } });
        CurlTransfers transfers(2);
        QElapsedTimer t;
        t.start();
        const Outcome outcome = exchange(transfers, server.url(), { timeoutMs, deadlineMs, 0 });
        QVERIFY(!outcome.result.hasReply());
        QVERIFY(outcome.result.timedOut);
        QCOMPARE(outcome.result.deadlinePassed, deadlinePassed);
        // Cut by the limit, long before the reply would have ended.
        QVERIFY(t.elapsed() < testsupport::waitMs(3000));

        // With an empty script the server takes the request but never answers, so the transfer
        // stays running until it is aborted.
        ScriptedServer silent({});
        auto calls = std::make_shared<int>(0);
        auto result = std::make_shared<HttpResult>();
        const CurlTransfers::Id id = transfers.start(HttpRequest::get(silent.url()),
            { testsupport::waitMs(5000), 0, 0 }, {}, [calls, result](HttpResult r) {
                ++*calls;
                *result = std::move(r);
            });
        // Aborting only after the request has reached the server makes the abort hit a transfer in
        // flight.
        QTRY_COMPARE(silent.requests().size(), 1);
        transfers.abort(id);
        // No wait comes before this check, so abort() must have run the completion synchronously,
        // exactly once, with cancelled set.
        QCOMPARE(*calls, 1);
        QVERIFY(result->cancelled);
        QCOMPARE(transfers.runningCount(), 0);
    }

    // The request: the host, the caller's headers, the shared jar's cookies,
    // compressed bodies asked for; cookies the reply sets reach the jar.
    void requestCarriesHostHeadersAndCookies()
    {
        ScriptedServer server(
            { { "HTTP/1.1 200 OK\r\nSet-Cookie: session=abc; Path=/\r\nContent-Length: 2\r\n\r\nok", false } });
        QNetworkCookie cookie("site", "1");
        cookie.setDomain(QStringLiteral("127.0.0.1"));
        cookie.setPath(QStringLiteral("/"));
        platform::HttpClient::cookieJar()->insertCookie(cookie);
        CurlTransfers transfers(2);
        // The query with %20 checks that the path and query go out exactly as given, neither
        // decoded nor re-encoded.
        HttpRequest request = HttpRequest::get(server.url(QStringLiteral("/a/b.php?x=1&y=%20")));
        request.headers.append(qMakePair(QByteArray("X-Caller"), QByteArray("yes")));
        const Outcome outcome = exchange(transfers, request);
        QCOMPARE(outcome.result.body, QByteArray("ok"));
        QCOMPARE(server.requests().size(), 1);
        const QByteArray sent = server.requests().first();
        QVERIFY2(sent.startsWith("GET /a/b.php?x=1&y=%20 HTTP/1.1\r\n"), sent.constData());
        QVERIFY(sent.contains(QStringLiteral("\r\nHost: 127.0.0.1:%1\r\n").arg(server.url().port()).toLatin1()));
        QVERIFY(sent.contains("\r\nX-Caller: yes\r\n"));
        QVERIFY(sent.contains("\r\nCookie: site=1\r\n"));
        // Only that gzip is among the offered encodings is checked, not the full list.
        QVERIFY(sent.contains("\r\nAccept-Encoding: ") && sent.contains("gzip"));
        QVERIFY(jarHolds(server.url(), "session", "abc"));
        // Looking up "set-cookie" against a "Set-Cookie" header shows that header names match
        // regardless of case. The raw header also stays readable on the result.
        QCOMPARE(outcome.result.header("set-cookie"), QByteArray("session=abc; Path=/"));
    }

    // One jar for the request client and the transfers: a cookie either
    // one's reply sets goes with the other's next request.
    void cookiesSharedWithTheRequestClient()
    {
        // The client's first reply sets client=1 and closes. The transfers' reply sets curl=2 and
        // keeps its connection, and the client's second reply closes again.
        ScriptedServer server(
            { { "HTTP/1.1 200 OK\r\nSet-Cookie: client=1; Path=/\r\nContent-Length: 1\r\nConnection: close\r\n\r\na", true },
                { "HTTP/1.1 200 OK\r\nSet-Cookie: curl=2; Path=/\r\nContent-Length: 1\r\n\r\nb", false },
                { "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\nc", true } });
        const auto askClient = [&server] {
            auto result = std::make_shared<std::optional<HttpResult>>();
            platform::HttpClient::shared().start(HttpRequest::get(server.url(QStringLiteral("/client"))), &server,
                [result](const HttpResult& r) { *result = r; });
            // Returns false when no result arrives within 20 s or when the result has no reply.
            return QTest::qWaitFor([result] { return result->has_value(); }, testsupport::waitMs(20000))
                && (*result)->hasReply();
        };
        QVERIFY(askClient());
        CurlTransfers transfers(2);
        QCOMPARE(exchange(transfers, server.url()).result.body, QByteArray("b"));
        QVERIFY(askClient());
        QCOMPARE(server.requests().size(), 3);
        // The transfers' request carries the cookie that the client's reply set.
        QVERIFY(server.requests().at(1).contains("\r\nCookie: client=1\r\n"));
        const QByteArray third = server.requests().at(2);
        // The client's second request carries both cookies, including the one set through the
        // transfers.
        QVERIFY2(third.contains("client=1") && third.contains("curl=2"), third.constData());
    }

    // A POST goes with its body, once: when its kept connection breaks
    // after it went out, it fails instead of being sent again.
    void postIsSentOnce()
    {
        // The script gives an answer, then an empty reply that closes the kept connection, then
        // "ok" on a new connection.
        ScriptedServer server({ { "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\none", false }, { QByteArray(), true },
            { "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false } });
        CurlTransfers transfers(2);
        QCOMPARE(exchange(transfers, server.url()).result.body, QByteArray("one"));
        const HttpRequest post = HttpRequest::postForm(server.url(QStringLiteral("/buy")), { { "id", "7 8" } });
        const Outcome lost = exchange(transfers, post);
        QVERIFY(!lost.result.hasReply());
        // The POST had already gone out when the connection broke, so it is not retried and fails
        // with ContentReSendError.
        QCOMPARE(lost.result.networkError, QNetworkReply::ContentReSendError);
        // Sending again is left to the caller; this second attempt goes over a new connection.
        const Outcome sent = exchange(transfers, post);
        QCOMPARE(sent.result.body, QByteArray("ok"));
        QCOMPARE(server.requests().size(), 3);
        QVERIFY(server.requests().at(1).startsWith("POST /buy HTTP/1.1\r\n"));
        // The form value "7 8" is sent URL-encoded as the body, with %20 for the space.
        QVERIFY(server.requests().at(2).endsWith("\r\n\r\nid=7%208"));
        QVERIFY(server.requests().at(2).contains("\r\nContent-Type: application/x-www-form-urlencoded"));
    }

    // Only http and https addresses kept in memory, with headers that
    // cannot break the request's lines; anything else ends, unsent, as an
    // unsupported address.
    void carriesOnlyWhatItCan_data()
    {
        QTest::addColumn<HttpRequest>("request");
        QTest::addColumn<bool>("carried");
        // Port 1 is never contacted for carried rows, because they only check canCarry and return.
        const QUrl url(QStringLiteral("http://127.0.0.1:1/x"));
        QTest::newRow("GET") << HttpRequest::get(url) << true;
        QTest::newRow("https") << HttpRequest::get(QUrl(QStringLiteral("https://127.0.0.1:1/x"))) << true;
        QTest::newRow("POST") << HttpRequest::postForm(url, {}) << true;
        QTest::newRow("ftp") << HttpRequest::get(QUrl(QStringLiteral("ftp://127.0.0.1:1/x"))) << false;
        HttpRequest file = HttpRequest::get(url);
        // A request that downloads straight to a file path is refused; only replies kept in memory
        // are carried.
        file.downloadDestinationPath = QStringLiteral("/tmp/x");
        QTest::newRow("file download") << file << false;
        QTest::newRow("user info") << HttpRequest::get(QUrl(QStringLiteral("http://me:pw@127.0.0.1:1/x"))) << false;
        HttpRequest split = HttpRequest::get(url);
        // A CRLF inside a value would add a separate X-B header line to the request.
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
        // canCarry is checked on its own first; only refused requests are then started, to see how
        // they end.
        QCOMPARE(CurlTransfers::canCarry(request), carried);
        if (carried)
            return;
        CurlTransfers transfers(2);
        const Outcome outcome = exchange(transfers, request);
        QCOMPARE(outcome.calls, 1);
        // Refused requests still complete exactly once, not from inside start(), with
        // ProtocolUnknownError.
        QCOMPARE(outcome.result.networkError, QNetworkReply::ProtocolUnknownError);
    }
};

QTEST_GUILESS_MAIN(TestCurlTransfers)
#include "tst_curltransfers.moc"
