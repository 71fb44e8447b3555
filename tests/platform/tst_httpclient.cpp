/*
 * Exercises the shared HTTP client against local servers: form encoding, the cap on transfers
 * running at once, the order in which waiting transfers start, idle time-outs and whole-transfer
 * deadlines, cancellation, size limits, redirects, decompression, progress, and file downloads
 * with resume. Each test gets a fresh LocalHttpServer from init(). cleanup() releases every held
 * request and waits until the client has nothing running or waiting before dropping that server,
 * so no transfer carries over into the next test. RawReplyServer and DripServer are raw TCP
 * servers for replies QHttpServer cannot give, and they answer once a request head is complete.
 * Outcome records asynchronous callbacks, and runOnce() drives either the blocking call on a
 * worker thread or the asynchronous call on this thread.
 */
#include "platform/HttpClient.h"
#include "platform/ThreadSafeCookieJar.h"
#include "support/LocalHttpServer.h"
#include "support/SmallDisk.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResult;
using testsupport::LocalHttpServer;

namespace {

// Collects the callbacks of one asynchronous transfer.
struct Outcome {
    // Tests compare this to 1 to catch a transfer that reports twice, or, after a detach or a lost
    // receiver, to 0 to show it was never told.
    int calls = 0;
    HttpResult result;
    // The lambda captures this, so the Outcome must still exist whenever the client may call back.
    // The tests keep it in scope until the wait on calls is over.
    HttpClient::FinishedCallback callback()
    {
        return [this](const HttpResult& r) {
            ++calls;
            // Each call overwrites the stored result, so after more than one call only the last
            // survives; calls shows whether that happened.
            result = r;
        };
    }
};

// Sets the client-wide transfer time-out for one scope. The destructor sets it back to 0, so a
// shortened time-out does not leak into later tests.
class TimeoutOverride {
public:
    explicit TimeoutOverride(int ms) { HttpClient::setTransferTimeout(ms); }
    ~TimeoutOverride() { HttpClient::setTransferTimeout(0); }
};

// Listening on port 0 lets the system choose a free loopback port. Closing the probe leaves
// nothing listening on that port, so a connection to it is normally refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A raw HTTP server for replies QHttpServer does not send: each request
// gets `head` (status line and headers), then `body`, and the connection is
// left open, so a client that waits for more only ends by its time-out.
// Records whether the client closed the connection.
class RawReplyServer : public QObject {
public:
    RawReplyServer(QByteArray head, QByteArray body)
        : m_head(std::move(head))
        , m_body(std::move(body))
    {
        // Port 0 picks any free port; url() reads the chosen one back.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several queued connections, so the loop
            // drains them all.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The socket is the context object, so the handler is dropped along with its
                // socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    // Requests may arrive in pieces, so the server waits for the blank line that
                    // ends the head. m_request and m_answered are shared by every connection, so
                    // only the first complete request gets an answer.
                    if (m_answered || !m_request.contains("\r\n\r\n"))
                        return;
                    m_answered = true;
                    // The heads passed in end with a header's CRLF, so the extra CRLF closes the
                    // header block. For example "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n" plus
                    // "\r\n" is followed by the body. The socket is never closed here.
                    socket->write(m_head + "\r\n" + m_body);
                });
                // Set by the client's disconnect, so tests can poll it to see that the client
                // dropped the connection after giving up.
                connect(socket, &QTcpSocket::disconnected, this, [this] { m_clientClosed = true; });
            }
        });
    }
    // The server ignores the path, so any path would do.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/page.jpg").arg(m_server.serverPort())); }
    bool clientClosed() const { return m_clientClosed; }

private:
    QTcpServer m_server;
    QByteArray m_head;
    QByteArray m_body;
    QByteArray m_request;
    // Guards against answering a second time when later bytes of the same request, or a retried
    // request, arrive.
    bool m_answered = false;
    bool m_clientClosed = false;
};

// A server that answers every request with `head` and then drips `body`
// one byte every `everyMs`: each byte comes well inside the idle time-out,
// so only a limit on the whole transfer ends it early.
class DripServer : public QObject {
public:
    DripServer(QByteArray head, QByteArray body, int everyMs)
        : m_head(std::move(head))
        , m_body(std::move(body))
        , m_everyMs(everyMs)
    {
        // Listens the same way as RawReplyServer: any free loopback port, and one answer for all
        // connections.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (m_answered || !m_request.contains("\r\n\r\n"))
                        return;
                    m_answered = true;
                    // The head and its closing blank line go out at once, and only the body is
                    // dripped.
                    socket->write(m_head + "\r\n");
                    // Parented to the socket, so the timer dies with the connection and stops
                    // writing once the client has gone.
                    auto* timer = new QTimer(socket);
                    connect(timer, &QTimer::timeout, socket, [this, socket, timer] {
                        // m_sent counts the body bytes written so far. Once it reaches the body's
                        // size the timer stops, and the connection stays open.
                        if (m_sent >= m_body.size()) {
                            timer->stop();
                            return;
                        }
                        // Writes one byte and advances the count. With 200 bytes every 40 ms, the
                        // whole body takes eight seconds.
                        socket->write(m_body.mid(m_sent++, 1));
                    });
                    timer->start(m_everyMs);
                });
                connect(socket, &QTcpSocket::disconnected, this, [this] { m_clientClosed = true; });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/list").arg(m_server.serverPort())); }
    bool clientClosed() const { return m_clientClosed; }
    // Lets a test show the transfer was cut mid-body: more than zero bytes sent, but fewer than
    // the body holds.
    qsizetype sent() const { return m_sent; }

private:
    QTcpServer m_server;
    QByteArray m_head;
    QByteArray m_body;
    int m_everyMs;
    QByteArray m_request;
    qsizetype m_sent = 0;
    bool m_answered = false;
    bool m_clientClosed = false;
};

// Same scoped pattern as TimeoutOverride, for the client-wide deadline on a whole transfer.
class DeadlineOverride {
public:
    explicit DeadlineOverride(int ms) { HttpClient::setTransferDeadline(ms); }
    ~DeadlineOverride() { HttpClient::setTransferDeadline(0); }
};

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    // A new server for every test, so the received requests and held requests start empty.
    void init() { m_server = std::make_unique<LocalHttpServer>(); }
    void cleanup()
    {
        m_server->releaseAll();
        // Held requests are released first; otherwise running transfers would keep the count above
        // zero until their time-outs. Destroying the server while the client still talks to it
        // would let failures spill into the next test.
        QTRY_COMPARE(HttpClient::shared().runningCount() + HttpClient::shared().waitingCount(), 0);
        m_server.reset();
    }

    // Only A–Z, a–z, 0–9 and "-._~" pass through. A space becomes %20 rather than "+", "%" itself
    // becomes %25, and non-ASCII text is encoded as its UTF-8 bytes, for example the two Chinese
    // characters as six escapes.
    void formEncodingKeepsOnlyUnreserved_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("plain") << "abc123" << QByteArray("abc123");
        QTest::newRow("unreserved") << "a-b.c_d~e" << QByteArray("a-b.c_d~e");
        QTest::newRow("ampersand") << "a&b" << QByteArray("a%26b");
        QTest::newRow("plus") << "1+1" << QByteArray("1%2B1");
        QTest::newRow("space") << "a b" << QByteArray("a%20b");
        QTest::newRow("equals") << "x=y" << QByteArray("x%3Dy");
        QTest::newRow("reserved") << "/?#[]@!$'()*,;:%" << QByteArray("%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A%25");
        QTest::newRow("chinese") << QString::fromUtf8("吐槽") << QByteArray("%E5%90%90%E6%A7%BD");
    }
    void formEncodingKeepsOnlyUnreserved()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, encoded);
        // Keys go through the same encoding as values, and pairs are joined as key=value with "&"
        // between them.
        QCOMPARE(platform::percentEncode(value), encoded);
        QCOMPARE(platform::formEncode({ { value, value } }), encoded + '=' + encoded);
        QCOMPARE(platform::formEncode({ { "a", "1" }, { "b", value } }), "a=1&b=" + encoded);
    }

    void getAndPostArriveIntact_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("ampersand") << "a&b=c";
        QTest::newRow("plus") << "1+1 = 2";
        QTest::newRow("spaces") << "  two  spaces ";
        QTest::newRow("chinese") << QString::fromUtf8("网络死掉了，请揉捏客户端");
        QTest::newRow("empty") << "";
    }
    void getAndPostArriveIntact()
    {
        QFETCH(QString, value);
        // The third key holds a space, "&" and "=", so key encoding is checked on the server side
        // too. The empty row checks that an empty value still arrives as a field.
        const QList<QPair<QString, QString>> fields { { "content", value }, { "comic_id", "42" },
            { QString::fromUtf8("键 &="), value } };

        Outcome get;
        QUrl getUrl = m_server->url("/echo");
        // The query is the client's own form encoding, so the GET and the POST carry the same
        // encoded fields.
        getUrl.setQuery(QString::fromLatin1(platform::formEncode(fields)), QUrl::StrictMode);
        HttpClient::shared().start(HttpRequest::get(getUrl), this, get.callback());

        Outcome post;
        HttpClient::shared().start(HttpRequest::postForm(m_server->url("/echo"), fields), this,
            post.callback());

        // Both callbacks are awaited together because their order is not fixed.
        QTRY_COMPARE(get.calls + post.calls, 2);
        QVERIFY(get.result.hasReply());
        QVERIFY(post.result.hasReply());
        QCOMPARE(post.result.status, 200);
        QCOMPARE(post.result.body, QByteArray("ok"));

        bool sawGet = false, sawPost = false;
        for (const auto& r : m_server->received()) {
            // The server records both requests; each is checked by its method.
            if (r.method == "GET") {
                sawGet = true;
                QCOMPARE(r.queryItems(), fields);
                QVERIFY(r.body.isEmpty());
            } else if (r.method == "POST") {
                sawPost = true;
                // A "+" or a raw space in the body would mean a space was not sent as %20.
                QVERIFY(!r.body.contains('+'));
                QVERIFY(!r.body.contains(' '));
                QCOMPARE(testsupport::decodeForm(r.body), fields);
                QCOMPARE(r.header("Content-Type"),
                    QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
                // A POST carries its fields only in the body, never in the URL.
                QVERIFY(r.rawQuery.isEmpty());
            }
        }
        QVERIFY(sawGet && sawPost);
    }

    // Ten held transfers against the client's limit: the first batch fills every slot, and the
    // rest must wait.
    void atMostFourTransfersAtOnce()
    {
        constexpr int total = 10;
        std::vector<Outcome> outcomes(total);
        for (int i = 0; i < total; ++i) {
            HttpClient::shared().start(
                HttpRequest::get(m_server->url(QStringLiteral("/hold?tag=%1").arg(i))), this,
                outcomes[i].callback());
        }
        // The server holds each /hold request, so the held count equals the transfers running at
        // once.
        QTRY_COMPARE(m_server->heldCount(), HttpClient::kMaxConcurrentTransfers);
        // Waiting and then checking again shows no extra transfer starts late.
        QTest::qWait(100);
        QCOMPARE(m_server->heldCount(), HttpClient::kMaxConcurrentTransfers);
        QCOMPARE(HttpClient::shared().runningCount(), HttpClient::kMaxConcurrentTransfers);
        // With ten started, the client's waiting queue holds ten minus the limit.
        QCOMPARE(HttpClient::shared().waitingCount(), total - HttpClient::kMaxConcurrentTransfers);

        // Every poll releases whatever is held. Each release frees slots that waiting transfers
        // take and are then held in turn, so the loop repeats until all ten callbacks have run.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
            m_server->releaseAll();
            int done = 0;
            for (const auto& o : outcomes)
                done += o.calls;
            return done == total;
        }()),
            10000);
        // The server's highest count of requests in flight never went past the limit.
        QCOMPARE(m_server->maxInFlight(), HttpClient::kMaxConcurrentTransfers);
        for (int i = 0; i < total; ++i) {
            QCOMPARE(outcomes[i].calls, 1);
            // /hold answers with its tag, so each callback got its own transfer's reply.
            QCOMPARE(outcomes[i].result.body, QByteArray::number(i));
        }
    }

    void waitingTransfersStartInOrder()
    {
        constexpr int total = 7;
        std::vector<Outcome> outcomes(total);
        for (int i = 0; i < total; ++i) {
            HttpClient::shared().start(
                HttpRequest::get(m_server->url(QStringLiteral("/hold?tag=%1").arg(i))), this,
                outcomes[i].callback());
        }
        // Four is the concurrency limit this test assumes.
        QTRY_COMPARE(m_server->heldCount(), 4);
        QTest::qWait(100);
        QCOMPARE(m_server->heldCount(), 4);
        // The first four start together and may arrive in any order, so they are sorted before
        // comparing.
        QStringList firstFour = m_server->arrivals();
        firstFour.sort();
        QCOMPARE(firstFour, QStringList({ "0", "1", "2", "3" }));

        // Each freed slot goes to the oldest waiting transfer.
        for (int next = 4; next < total; ++next) {
            // Releasing the oldest held request frees exactly one slot. The next arrival must be
            // the next waiting tag: 4, then 5, then 6.
            m_server->releaseOldest();
            QTRY_COMPARE(m_server->arrivals().size(), next + 1);
            QCOMPARE(m_server->arrivals().last(), QString::number(next));
        }
        m_server->releaseAll();
        QTRY_COMPARE(outcomes[total - 1].calls, 1);
    }

    void timeOutEndsTransfer()
    {
        // A 300 ms time-out against a 3000 ms reply. The 2500 ms bound shows the time-out ended
        // the transfer, not the server.
        TimeoutOverride timeout(300);
        Outcome outcome;
        HttpClient::shared().start(HttpRequest::get(m_server->url("/delay?ms=3000&tag=late")), this,
            outcome.callback());
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, 2500);
        QVERIFY(outcome.result.timedOut);
        QVERIFY(!outcome.result.hasReply());
        QCOMPARE(outcome.result.networkError, QNetworkReply::TimeoutError);
        QVERIFY(outcome.result.body.isEmpty());
    }

    void refusedConnectionFails()
    {
        Outcome outcome;
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/echo").arg(closedPort()));
        HttpClient::shared().start(HttpRequest::get(url), this, outcome.callback());
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(!outcome.result.hasReply());
        QCOMPARE(outcome.result.networkError, QNetworkReply::ConnectionRefusedError);
        // The error text given to the caller must not contain the host address.
        QVERIFY(!outcome.result.error.contains("127.0.0.1"));
        QVERIFY(!outcome.result.timedOut);
    }

    // No URL, a local file and FTP: none is an HTTP address. Each still gets exactly one callback,
    // with no reply and an empty body.
    void unusableAddressFailsWithoutSending_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("empty") << QUrl();
        QTest::newRow("file") << QUrl("file:///etc/passwd");
        QTest::newRow("ftp") << QUrl("ftp://127.0.0.1/x");
    }
    void unusableAddressFailsWithoutSending()
    {
        QFETCH(QUrl, url);
        Outcome outcome;
        HttpClient::shared().start(HttpRequest::get(url), this, outcome.callback());
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(!outcome.result.hasReply());
        QVERIFY(outcome.result.body.isEmpty());
    }

    void anyHttpStatusIsAReply_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("200") << 200;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    // A 404 or 500 still counts as a reply, with its status, body and headers; only transport
    // failures have no reply.
    void anyHttpStatusIsAReply()
    {
        QFETCH(int, code);
        Outcome outcome;
        HttpClient::shared().start(
            HttpRequest::get(m_server->url(QStringLiteral("/status?code=%1").arg(code))), this,
            outcome.callback());
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(outcome.result.hasReply());
        QCOMPARE(outcome.result.status, code);
        QCOMPARE(outcome.result.body,
            "<html><body>status " + QByteArray::number(code) + "</body></html>");
        QCOMPARE(outcome.result.header("content-type"), QByteArray("text/html"));
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("detach");
        QTest::newRow("running, told") << false << false;
        QTest::newRow("running, detached") << false << true;
        QTest::newRow("waiting, told") << true << false;
        QTest::newRow("waiting, detached") << true << true;
    }
    // Each row cancels either a running transfer or the waiting one, and either asks to be told or
    // detaches.
    void cancel()
    {
        QFETCH(bool, waiting);
        QFETCH(bool, detach);
        auto& client = HttpClient::shared();

        // Four held transfers fill every slot; the fifth waits.
        std::vector<Outcome> fillers(4);
        std::vector<HttpClient::RequestId> fillerIds;
        for (int i = 0; i < 4; ++i) {
            fillerIds.push_back(client.start(
                HttpRequest::get(m_server->url(QStringLiteral("/hold?tag=f%1").arg(i))), this,
                fillers[i].callback()));
        }
        Outcome target;
        const auto targetId = client.start(HttpRequest::get(m_server->url("/hold?tag=target")),
            this, target.callback());
        QTRY_COMPARE(m_server->heldCount(), 4);
        QCOMPARE(client.waitingCount(), 1);

        const auto victim = waiting ? targetId : fillerIds[0];
        Outcome& victimOutcome = waiting ? target : fillers[0];
        client.cancel(victim, detach);
        // Cancel never calls back from inside itself, even when the caller asked to be told; any
        // callback comes later from the event loop.
        QCOMPARE(victimOutcome.calls, 0); // never from inside cancel()
        QVERIFY(!client.isActive(victim));

        // Cancelling a running filler frees its slot, the target starts, and the held count goes
        // back to four.
        if (!waiting) {
            // The freed slot goes to the waiting transfer.
            QTRY_VERIFY(m_server->arrivals().contains("target"));
            QTRY_COMPARE(m_server->heldCount(), 4);
        }
        m_server->releaseAll();
        QTRY_COMPARE(client.runningCount() + client.waitingCount(), 0);
        // Gives a late callback time to show up before counts are checked.
        QTest::qWait(50);

        // A detached transfer is never told. Otherwise it reports once, marked cancelled, with
        // OperationCanceledError.
        if (detach) {
            QCOMPARE(victimOutcome.calls, 0);
        } else {
            QCOMPARE(victimOutcome.calls, 1);
            QVERIFY(victimOutcome.result.cancelled);
            QCOMPARE(victimOutcome.result.networkError, QNetworkReply::OperationCanceledError);
        }
        // A transfer cancelled while waiting never reaches the server.
        if (waiting)
            QVERIFY(!m_server->arrivals().contains("target"));
        for (const auto& f : fillers) {
            if (&f != &victimOutcome)
                QCOMPARE(f.calls, 1);
        }
    }

    // Destroying the receiver must stop the transfer: its slot frees, the server sees the
    // connection drop, and the callback never runs.
    void goneReceiverHearsNothingAndFreesItsSlot()
    {
        auto receiver = std::make_unique<QObject>();
        Outcome outcome;
        HttpClient::shared().start(HttpRequest::get(m_server->url("/hold?tag=orphan")),
            receiver.get(), outcome.callback());
        QTRY_COMPARE(m_server->heldCount(), 1);
        receiver.reset();
        QTRY_COMPARE(HttpClient::shared().runningCount(), 0);
        QTRY_COMPARE(m_server->heldCount(), 0); // the connection was dropped
        QTest::qWait(50);
        QCOMPARE(outcome.calls, 0);
    }

    // The cookie jar is shared between the main thread's asynchronous transfers and blocking runs
    // on other threads.
    void blockingRunsShareCookiesWithMainThread()
    {
        HttpClient::cookieJar()->clear();
        Outcome main;
        HttpClient::shared().start(
            HttpRequest::get(m_server->url("/set-cookie?name=main&value=m1")), this,
            main.callback());
        QTRY_COMPARE(main.calls, 1);

        // Two workers at once, each sets its own cookie and reads all back.
        std::atomic<int> finished { 0 };
        // Each worker writes only its own entry, and the main thread reads them after both threads
        // have finished.
        QByteArray seen[2];
        std::unique_ptr<QThread> workers[2];
        for (int w = 0; w < 2; ++w) {
            workers[w].reset(QThread::create([&, w] {
                const auto set = HttpClient::runBlocking(HttpRequest::get(
                    m_server->url(QStringLiteral("/set-cookie?name=worker%1&value=w%1").arg(w))));
                // The cookie list is fetched only if setting the cookie got a reply; otherwise
                // seen stays empty and the checks below fail.
                if (set.hasReply())
                    seen[w] = HttpClient::runBlocking(HttpRequest::get(m_server->url("/cookies"))).body;
                ++finished;
            }));
            workers[w]->start();
        }
        // The atomic counter is polled while the event loop runs; the threads are then joined
        // before their results are read.
        QTRY_COMPARE_WITH_TIMEOUT(finished.load(), 2, 10000);
        for (auto& worker : workers)
            QVERIFY(worker->wait(5000));

        for (int w = 0; w < 2; ++w) {
            QVERIFY2(seen[w].contains("main=m1"), seen[w].constData());
            QVERIFY2(seen[w].contains("worker" + QByteArray::number(w) + "=w" + QByteArray::number(w)),
                seen[w].constData());
        }
        Outcome back;
        HttpClient::shared().start(HttpRequest::get(m_server->url("/cookies")), this,
            back.callback());
        QTRY_COMPARE(back.calls, 1);
        // Cookies set by the workers are visible to the main thread's next asynchronous request.
        QVERIFY(back.result.body.contains("worker0=w0"));
        QVERIFY(back.result.body.contains("worker1=w1"));
        HttpClient::cookieJar()->clear();
    }

    void blockingRunOnMainThreadIsRefused()
    {
        // ignoreMessage also makes the test fail if this critical message is not logged.
        QTest::ignoreMessage(QtCriticalMsg, "HttpClient: a blocking run on the main thread is refused");
        const HttpResult r = HttpClient::runBlocking(HttpRequest::get(m_server->url("/echo")));
        QVERIFY(!r.hasReply());
        QTest::qWait(50);
        // A refused blocking run sends nothing: the server saw no request.
        QCOMPARE(m_server->countFor("/echo"), 0);
    }

    void blockingRunTimesOut()
    {
        TimeoutOverride timeout(300);
        HttpResult result;
        std::atomic<bool> done { false };
        // The blocking call must run off the main thread, which refuses it; the flag is atomic
        // because the main thread polls it.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            result = HttpClient::runBlocking(HttpRequest::get(m_server->url("/delay?ms=3000&tag=x")));
            done = true;
        }));
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 2500);
        worker->wait();
        QVERIFY(result.timedOut);
        QCOMPARE(result.networkError, QNetworkReply::TimeoutError);
    }

    // A size limit holds while the reply arrives: a longer declared length
    // is refused before the body, a body without a length is cut off once it
    // passes the limit; neither waits for the time-out nor holds the body.
    void sizeLimitHoldsWhileReceiving_data()
    {
        // The heads lack the final blank line, which RawReplyServer adds. A negative body size
        // means a chunked body of that many bytes.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<bool>("tooLarge");
        const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n";
        for (const char* run : { "blocking", "asynchronous" }) {
            QTest::addRow("%s: declared length over the limit, no body sent", run)
                << ok + "Content-Length: 100000\r\n" << 0 << true;
            QTest::addRow("%s: declared length over the limit, body on its way", run)
                << ok + "Content-Length: 100000\r\n" << 3000 << true;
            QTest::addRow("%s: body without length grows past the limit", run)
                << ok + "Connection: close\r\n" << 64 * 1024 << true;
            QTest::addRow("%s: chunked body grows past the limit", run)
                << ok + "Transfer-Encoding: chunked\r\n" << -64 * 1024 << true;
            // A body of exactly the limit, 4096 bytes, is accepted.
            QTest::addRow("%s: body at the limit", run) << ok + "Content-Length: 4096\r\n" << 4096 << false;
        }
    }
    void sizeLimitHoldsWhileReceiving()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, bodyBytes);
        QFETCH(bool, tooLarge);
        // The data tags begin with "blocking" or "asynchronous", so the run mode is read from the
        // tag.
        const bool blocking = QByteArray(QTest::currentDataTag()).startsWith("blocking");
        constexpr qint64 limit = 4096;
        QByteArray body = testsupport::patternBytes(qAbs(bodyBytes));
        // For 65536 bytes this gives "10000\r\n", then the bytes, then "\r\n". No zero-length
        // chunk follows, so only the size limit can end the transfer.
        if (bodyBytes < 0) {
            // One chunk, never ended.
            body = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n";
        }
        RawReplyServer server(head, body);
        // The time-out is far longer than the limit needs, so a result after it shows the limit
        // did not act.
        TimeoutOverride timeout(5000);
        HttpRequest request = HttpRequest::get(server.url());
        request.maxBodyBytes = limit;
        HttpResult result;
        QVERIFY2(runOnce(request, blocking, &result), "no result within ten seconds");
        QVERIFY2(!result.timedOut, "the transfer waited for its time-out");
        QCOMPARE(result.tooLarge, tooLarge);
        if (tooLarge) {
            QVERIFY(!result.hasReply());
            QVERIFY(result.body.isEmpty());
            // After a refusal the client must drop the connection, since the server leaves it
            // open.
            QTRY_VERIFY(server.clientClosed());
        } else {
            QCOMPARE(result.status, 200);
            // A body at the limit arrives whole.
            QCOMPARE(result.body, testsupport::patternBytes(limit));
        }
    }

    // A reply that drips a byte at a time never reaches the idle time-out;
    // the deadline on the whole transfer ends it, whether the request names
    // its own or takes the client's.
    void dripIsCutAtTheDeadline_data()
    {
        QTest::addColumn<bool>("blocking");
        QTest::addColumn<bool>("ownDeadline");
        QTest::newRow("asynchronous, client's deadline") << false << false;
        QTest::newRow("asynchronous, request's deadline") << false << true;
        QTest::newRow("blocking, client's deadline") << true << false;
        QTest::newRow("blocking, request's deadline") << true << true;
    }
    void dripIsCutAtTheDeadline()
    {
        QFETCH(bool, blocking);
        QFETCH(bool, ownDeadline);
        // 200 bytes at 40 ms: eight seconds if nothing cuts it.
        const QByteArray body = testsupport::patternBytes(200);
        // 200 bytes at 40 ms each would take eight seconds. The 2000 ms idle time-out is never
        // reached, because a byte comes every 40 ms.
        DripServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 200\r\n", body, 40);
        TimeoutOverride timeout(2000);
        // When the request names its own deadline, the client's is set to a minute, so only the
        // request's 500 ms can cut the transfer.
        DeadlineOverride deadline(ownDeadline ? 60000 : 500);
        HttpRequest request = HttpRequest::get(server.url());
        if (ownDeadline)
            request.deadlineMs = 500;
        QElapsedTimer clock;
        clock.start();
        HttpResult result;
        QVERIFY2(runOnce(request, blocking, &result), "no result within ten seconds");
        // Well under eight seconds, so the deadline cut the transfer and not the end of the body.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!result.hasReply());
        QVERIFY(result.timedOut);
        QVERIFY(result.deadlinePassed);
        QCOMPARE(result.networkError, QNetworkReply::TimeoutError);
        QVERIFY(result.body.isEmpty());
        // Some bytes were sent but not all of them: the transfer was cut mid-body.
        QVERIFY(server.sent() > 0 && server.sent() < body.size());
        QTRY_VERIFY(server.clientClosed());
    }

    // The deadline is the caller's whole wait: a transfer that waited behind
    // four others holding their connections ends as soon as a slot frees
    // once its deadline from start() has passed, and is never sent then (a
    // POST given up is not one the server may act on).
    void deadlineCountsTheWaitBehindOthers()
    {
        // The idle time-out is far beyond every deadline here, so only deadlines end transfers.
        TimeoutOverride timeout(20000);
        QObject receiver;
        QElapsedTimer clock;
        clock.start();
        int held = 0;
        for (int i = 0; i < HttpClient::kMaxConcurrentTransfers; ++i) {
            HttpRequest hold = HttpRequest::get(m_server->url(QStringLiteral("/hold?tag=%1").arg(i)));
            // The held transfers end at their 2000 ms deadline, which frees the slots the queued
            // POST waits for.
            hold.deadlineMs = 2000;
            HttpClient::shared().start(hold, &receiver, [&](const HttpResult&) { ++held; });
        }
        HttpRequest post = HttpRequest::postForm(m_server->url("/echo"), { { "order", "1" } });
        // The POST's 1500 ms deadline passes while it is still queued, so when a slot frees at
        // about 2000 ms it must end rather than start.
        post.deadlineMs = 1500;
        qint64 endedAt = -1;
        HttpResult last;
        HttpClient::shared().start(post, &receiver, [&](const HttpResult& r) {
            endedAt = clock.elapsed();
            last = r;
        });
        // The fifth transfer is queued as soon as start() returns.
        QCOMPARE(HttpClient::shared().waitingCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(endedAt >= 0, 10000);
        QTRY_COMPARE(held, HttpClient::kMaxConcurrentTransfers);
        QVERIFY(last.timedOut);
        QVERIFY(last.deadlinePassed);
        QVERIFY(!last.hasReply());
        // Ended when the slot freed, not a whole deadline after it.
        QVERIFY2(endedAt < 3000, qPrintable(QString::number(endedAt)));
        // The expired POST never reached the server.
        QCOMPARE(m_server->countFor("/echo"), 0);
    }

    // A file download on a full disk is never moved into place cut short:
    // the last bytes fail only as they leave the file's buffer, and the
    // download fails instead of handing over a cut or empty page.
    void fullDiskFileDownloadIsNotCut()
    {
        QTemporaryDir dir;
        testsupport::SmallDisk disk;
        if (!disk.mount(dir.path(), 64))
            QSKIP("cannot mount a small file system here");
        // Filling the small file system leaves too little room for the 12000-byte download.
        disk.fill(4096);
        HttpRequest request = HttpRequest::get(m_server->url("/bytes?size=12000"));
        request.downloadDestinationPath = dir.filePath("page.png");
        Outcome outcome;
        HttpClient::shared().start(request, this, outcome.callback());
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, 5000);
        QVERIFY(!outcome.result.hasReply());
        // A failed download leaves no file at its destination.
        QVERIFY(!QFile::exists(request.downloadDestinationPath));

        // With room again the same download completes whole.
        QFile::remove(disk.fillerPath());
        Outcome again;
        HttpClient::shared().start(request, this, again.callback());
        QTRY_COMPARE_WITH_TIMEOUT(again.calls, 1, 5000);
        QVERIFY2(again.result.hasReply(), qPrintable(again.result.error));
        QFile file(request.downloadDestinationPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), testsupport::patternBytes(12000));
    }

    // A reply kept in memory is capped even when the caller names no cap;
    // a caller may still lift it.
    void inMemoryReplyIsCappedByDefault()
    {
        // The declared length is one byte over the default cap, and no body is sent, so the client
        // must refuse on the header alone.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(HttpRequest::kDefaultMaxBodyBytes + 1) + "\r\n";
        RawReplyServer server(head, QByteArray());
        Outcome outcome;
        HttpClient::shared().start(HttpRequest::get(server.url()), this, outcome.callback());
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, 5000);
        QVERIFY(outcome.result.tooLarge);
        QVERIFY(!outcome.result.hasReply());
        QTRY_VERIFY(server.clientClosed());

        HttpRequest lifted = HttpRequest::get(server.url());
        lifted.maxBodyBytes = -1;
        // -1 lifts the cap, which the request reports as 0. A file download also reports 0,
        // because its body goes to disk.
        QCOMPARE(lifted.effectiveMaxBodyBytes(), 0);
        HttpRequest file = HttpRequest::get(server.url());
        file.downloadDestinationPath = QStringLiteral("/nonexistent/x.png");
        QCOMPARE(file.effectiveMaxBodyBytes(), 0);
    }

    // A compressed reply that cannot be inflated whole (the network stack
    // gives up on a body that inflates far beyond its size) is a failed
    // transfer, never a finished reply with part of its body.
    void replyThatCannotBeInflatedFails()
    {
        // 48 MiB of one repeated byte compresses to a tiny body. qCompress puts a 4-byte length
        // before the zlib stream, and mid(4) strips it, leaving a stream that a deflate
        // Content-Encoding accepts.
        const QByteArray inflated(48 * 1024 * 1024, '[');
        const QByteArray deflated = qCompress(inflated, 9).mid(4);
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: deflate\r\n"
                                "Content-Length: "
            + QByteArray::number(deflated.size()) + "\r\n";
        RawReplyServer server(head, deflated);
        HttpRequest request = HttpRequest::get(server.url());
        request.maxBodyBytes = -1; // only the network stack's own limit
        Outcome outcome;
        HttpClient::shared().start(request, this, outcome.callback());
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, 10000);
        // Passes either with no reply or with the whole inflated body; only a partial body counts
        // as a failure.
        QVERIFY2(!outcome.result.hasReply() || outcome.result.body == inflated,
            qPrintable(QStringLiteral("a reply of %1 bytes, error %2")
                           .arg(outcome.result.body.size())
                           .arg(int(outcome.result.networkError))));
    }

    void redirectIsFollowed()
    {
        Outcome outcome;
        // The target is the percent-encoded form of "/echo?after=1".
        HttpClient::shared().start(HttpRequest::get(m_server->url("/redirect?to=%2Fecho%3Fafter%3D1")),
            this, outcome.callback());
        QTRY_COMPARE(outcome.calls, 1);
        QCOMPARE(outcome.result.status, 200);
        QCOMPARE(outcome.result.body, QByteArray("ok"));
        QCOMPARE(m_server->lastRequest("/echo").rawQuery, QByteArray("after=1"));
    }

    // Ten redirects are followed; a server that sends the request round
    // more often than that is left, with no reply, both in the asynchronous
    // and in the blocking runs.
    void redirectsEndAfterTen_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("blocking");
        QTest::newRow("10 hops") << 10 << false;
        QTest::newRow("11 hops") << 11 << false;
        QTest::newRow("endless") << 1000 << false;
        QTest::newRow("endless, blocking run") << 1000 << true;
    }
    void redirectsEndAfterTen()
    {
        QFETCH(int, hops);
        QFETCH(bool, blocking);
        // The addresses reached: Qt sends a GET once more when the server
        // drops a kept-alive connection, which is the same hop, not another.
        QSet<int> reached;
        // Each hop redirects to the one numbered one lower, and hop 0 answers "arrived".
        m_server->server().route("/hops/<arg>", [&reached](int left) {
            reached.insert(left);
            if (left == 0)
                return QHttpServerResponse("text/plain", QByteArray("arrived"));
            QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
            response.setHeader("Location", QStringLiteral("/hops/%1").arg(left - 1).toLatin1());
            return response;
        });
        const HttpRequest request = HttpRequest::get(m_server->url(QStringLiteral("/hops/%1").arg(hops)));
        HttpResult result;
        if (blocking) {
            std::atomic<bool> done { false };
            std::unique_ptr<QThread> worker(QThread::create([&] {
                result = HttpClient::runBlocking(request);
                done = true;
            }));
            worker->start();
            QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
            worker->wait();
        } else {
            Outcome outcome;
            HttpClient::shared().start(request, this, outcome.callback());
            QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, 10000);
            result = outcome.result;
        }
        if (hops <= platform::kMaxRedirects) {
            QCOMPARE(result.status, 200);
            QCOMPARE(result.body, QByteArray("arrived"));
        } else {
            QVERIFY(!result.hasReply());
            QCOMPARE(result.networkError, QNetworkReply::TooManyRedirectsError);
        }
        // With a limit of ten, 11 hops reaches 11 down to 1, which is eleven addresses. 10 hops
        // reaches 10 down to 0, also eleven, ending at the reply.
        QCOMPARE(int(reached.size()), 1 + std::min(hops, platform::kMaxRedirects));
    }

    void compressedReplyIsDecoded()
    {
        Outcome outcome;
        HttpClient::shared().start(HttpRequest::get(m_server->url("/gzip")), this,
            outcome.callback());
        QTRY_COMPARE(outcome.calls, 1);
        // The client asked for gzip and handed back the decoded text.
        QVERIFY(m_server->lastRequest("/gzip").header("Accept-Encoding").contains("gzip"));
        QCOMPARE(outcome.result.body, LocalHttpServer::gzipPlainText());
    }

    void downloadProgressReachesTotal()
    {
        constexpr qint64 size = 300000;
        Outcome outcome;
        qint64 lastReceived = -1, lastTotal = -1;
        int reports = 0;
        HttpClient::shared().start(
            HttpRequest::get(m_server->url(QStringLiteral("/bytes?size=%1").arg(size))), this,
            outcome.callback(), [&](qint64 received, qint64 total) {
                QVERIFY(received >= lastReceived);
                lastReceived = received;
                lastTotal = total;
                ++reports;
            });
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(reports >= 1);
        QCOMPARE(lastReceived, size);
        QCOMPARE(lastTotal, size);
        QCOMPARE(outcome.result.body, testsupport::patternBytes(size));
    }

    void fileDownloadResumesPartialFile_data()
    {
        QTest::addColumn<bool>("serverHonoursRange");
        QTest::newRow("206 appends") << true;
        QTest::newRow("200 rewrites") << false;
    }
    void fileDownloadResumesPartialFile()
    {
        QFETCH(bool, serverHonoursRange);
        constexpr qint64 size = 100000;
        QTemporaryDir dir;
        HttpRequest request = HttpRequest::get(m_server->url(
            QStringLiteral("/bytes?size=%1%2").arg(size).arg(serverHonoursRange ? "" : "&norange=1")));
        request.downloadDestinationPath = dir.filePath("pages/1.png");
        request.allowResumeForFileDownloads = true;

        const QByteArray content = testsupport::patternBytes(size);
        QDir().mkpath(dir.filePath("pages"));
        // A 30000-byte partial file is placed where the client keeps unfinished downloads, so the
        // client resumes from it.
        QFile partial(request.effectiveTemporaryPath());
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write(content.left(30000));
        partial.close();
        QCOMPARE(request.partialDownloadSize(), 30000);

        Outcome outcome;
        HttpClient::shared().start(request, this, outcome.callback());
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(outcome.result.hasReply());
        QCOMPARE(outcome.result.status, serverHonoursRange ? 206 : 200);
        // The client asks for the rest either way. With 206 it appends to the partial file; with
        // 200 it starts over, and the file must still end up whole.
        QCOMPARE(m_server->lastRequest("/bytes").header("Range"), QByteArray("bytes=30000-"));
        // A file download's body goes to disk, not into the result.
        QVERIFY(outcome.result.body.isEmpty());
        QFile done(request.downloadDestinationPath);
        QVERIFY(done.open(QIODevice::ReadOnly));
        QCOMPARE(done.readAll(), content);
        // Once the download is moved into place, the temporary file is gone.
        QVERIFY(!QFile::exists(request.effectiveTemporaryPath()));
    }

    void fileDownloadKeepsErrorPageOutOfFile()
    {
        QTemporaryDir dir;
        HttpRequest request = HttpRequest::get(m_server->url("/status?code=404"));
        request.downloadDestinationPath = dir.filePath("x.png");
        Outcome outcome;
        HttpClient::shared().start(request, this, outcome.callback());
        QTRY_COMPARE(outcome.calls, 1);
        QCOMPARE(outcome.result.status, 404);
        // An error page is kept in the result and never written to the destination file.
        QVERIFY(outcome.result.body.contains("status 404"));
        QVERIFY(!QFile::exists(request.downloadDestinationPath));
    }

private:
    // Runs the request on a worker with the blocking call, or on this thread
    // with the asynchronous one; false when no result came within ten
    // seconds.
    bool runOnce(const HttpRequest& request, bool blocking, HttpResult* result)
    {
        // The blocking call runs on a worker because it is refused on the main thread.
        if (blocking) {
            std::atomic<bool> done { false };
            std::unique_ptr<QThread> worker(QThread::create([&] {
                *result = HttpClient::runBlocking(request);
                done = true;
            }));
            worker->start();
            // qWaitFor keeps this thread's event loop running, so the local servers living here
            // can answer while the worker blocks.
            const bool finished = QTest::qWaitFor([&] { return done.load(); }, 10000);
            // The worker is joined even after a ten-second miss, because destroying a QThread that
            // is still running aborts the program.
            worker->wait();
            return finished;
        }
        Outcome outcome;
        HttpClient::shared().start(request, this, outcome.callback());
        if (!QTest::qWaitFor([&] { return outcome.calls == 1; }, 10000))
            return false;
        *result = outcome.result;
        return true;
    }

    // Replaced by init() and dropped by cleanup() around each test.
    std::unique_ptr<LocalHttpServer> m_server;
};

QTEST_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
