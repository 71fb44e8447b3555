/*
 * Runs NoxHTTPRequestQueue against a LocalHttpServer in the same process to check running limits,
 * request states, pausing, restarting, removal and delegate callbacks. Each test slot builds its
 * own queue, adds GET or POST requests under string identifiers, and then drives the server by
 * holding replies, releasing them or stalling a body. The Listener records each delegate callback
 * as a short text event, so a test can compare the whole sequence at once. Qt Test calls init
 * before each slot to make a fresh server. It calls cleanup after each slot to release held
 * replies and wait until the shared HttpClient has no running or waiting transfers, so nothing
 * carries over into the next slot.
 */
#include "platform/HttpClient.h"
#include "service/NoxHTTPRequestQueue.h"
#include "support/LocalHttpServer.h"

#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResult;
using testsupport::LocalHttpServer;

namespace {

// A listener that records what it hears.
class Listener : public QObject, public NoxHTTPRequestQueueDelegate {
public:
    // One entry per callback, in call order, except that consecutive data pieces collapse into a
    // single "data" entry, so the number of pieces never affects a comparison.
    QStringList events;
    // -1 marks that setProgress was never called; tests compare it with 1.0 after a finish.
    double lastFraction = -1;
    // Running sums of the byte counts the queue reports, not the last value reported.
    qint64 bytesReceived = 0;
    qint64 downloadSize = 0;
    // Last result passed to requestFinished or requestFailed; each later call overwrites it.
    HttpResult result;
    // Concatenation of every piece from requestDidReceiveData, compared with the full expected
    // body.
    QByteArray data;

    void requestStarted(const HttpRequest& r) override { events << "started:" + r.requestIdentifier; }
    void requestDidReceiveResponseHeaders(const HttpRequest&, int status, const platform::HttpHeaderList&) override
    {
        events << QStringLiteral("headers:%1").arg(status);
    }
    void requestFinished(const HttpRequest& r, const HttpResult& res) override
    {
        // Records whatever the queue stored under kStateKey in the request's userInfo when it made
        // the call, so the expected strings below carry that stored value.
        events << "finished:" + r.userInfo.value(NoxHTTPRequestQueue::kStateKey).toString();
        result = res;
    }
    void requestFailed(const HttpRequest& r, const HttpResult& res) override
    {
        events << "failed:" + r.userInfo.value(NoxHTTPRequestQueue::kStateKey).toString();
        result = res;
    }
    void requestWillRedirectToURL(const HttpRequest&, const QUrl& url) override
    {
        events << "redirecting:" + url.path() + "?" + url.query();
    }
    void requestRedirected(const HttpRequest&) override { events << "redirected"; }
    void requestDidReceiveData(const HttpRequest&, const QByteArray& piece) override
    {
        // Only the first piece in a run adds an event, so three pieces in a row still give a
        // single "data".
        if (events.isEmpty() || events.last() != "data")
            events << "data";
        data += piece;
    }
    void setProgress(const HttpRequest&, double fraction) override { lastFraction = fraction; }
    void requestDidReceiveBytes(const HttpRequest&, qint64 bytes) override { bytesReceived += bytes; }
    void requestIncrementDownloadSizeBy(const HttpRequest&, qint64 bytes) override { downloadSize += bytes; }
};

// Returns a localhost port with nothing listening on it. Listening on port 0 lets the system pick
// a free port, and closing the probe leaves that port unbound, so a connection attempt to it is
// refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Takes a copy, so the caller's list keeps its order; used where the running set is compared
// without depending on start order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestNoxHTTPRequestQueue : public QObject {
    Q_OBJECT
private slots:
    // A fresh server for each slot, so arrivals, held replies and per-path counts start empty.
    void init() { m_server = std::make_unique<LocalHttpServer>(); }
    void cleanup()
    {
        // Releasing held replies first lets transfers stuck on the server end; otherwise the wait
        // below would time out on a held request.
        m_server->releaseAll();
        // Polls until the shared client holds no transfers at all, so none from this slot is still
        // active when the server goes away or the next slot starts.
        QTRY_COMPARE(HttpClient::shared().runningCount() + HttpClient::shared().waitingCount(), 0);
        m_server.reset();
    }

    void threeRunAndTheRestFollowInOrder()
    {
        NoxHTTPRequestQueue queue;
        // The default limit is three simultaneous requests.
        QCOMPARE(queue.maxConcurrentOperationCount(), 3);
        for (int i = 0; i < 5; ++i) {
            QVERIFY(queue.addRequest(HttpRequest::get(m_server->url(QStringLiteral("/hold?tag=%1").arg(i))),
                QString::number(i)));
        }
        // allRequestArr keeps insertion order whatever each request's state is.
        QCOMPARE(queue.allRequestArr(), (QStringList { "0", "1", "2", "3", "4" }));
        // The order of the running set depends on start order, so it is sorted before the
        // comparison.
        QCOMPARE(sorted(queue.currentRequestingArr()), (QStringList { "0", "1", "2" }));
        QCOMPARE(queue.requestStateWithIdentifier("2"), int(NoxHTTPRequestQueue::Running));
        QCOMPARE(queue.requestStateWithIdentifier("3"), int(NoxHTTPRequestQueue::Waiting));
        QCOMPARE(queue.requestStateWithIdentifier("never"), int(NoxHTTPRequestQueue::NotQueued));
        QTRY_COMPARE(m_server->heldCount(), 3);
        // A short wait checks that no fourth request slips through: with three held, the count
        // must stay at three.
        QTest::qWait(50);
        QCOMPARE(m_server->heldCount(), 3);

        // Freeing one running slot must start the oldest waiting request, "3", and not "4".
        m_server->releaseOldest();
        QTRY_COMPARE(queue.requestStateWithIdentifier("3"), int(NoxHTTPRequestQueue::Running));
        QCOMPARE(queue.requestStateWithIdentifier("4"), int(NoxHTTPRequestQueue::Waiting));
        QTRY_COMPARE(m_server->arrivals().size(), 4);
        QCOMPARE(m_server->arrivals().last(), QString("3"));

        m_server->releaseAll();
        // Releasing everything lets 0 to 3 finish; "4" only reaches the server afterwards and is
        // then held, so a second release is needed below.
        QTRY_COMPARE(queue.didSuccessFinishedArr().size(), 4);
        QTRY_COMPARE(m_server->arrivals().size(), 5);
        QCOMPARE(m_server->arrivals().last(), QString("4"));
        m_server->releaseAll();
        QTRY_COMPARE(queue.requestStateWithIdentifier("4"), int(NoxHTTPRequestQueue::Finished));
        QVERIFY(queue.currentRequestingArr().isEmpty());
        QCOMPARE(queue.allRequestArr().size(), 5); // finished entries stay until removed
    }

    void identifierIsTakenUntilRemoved()
    {
        NoxHTTPRequestQueue queue;
        QVERIFY(queue.addRequest(HttpRequest::get(m_server->url("/echo")), "a"));
        // The queue logs a debug message for a duplicate identifier; ignoreMessage hides it and
        // fails the test if the message is not emitted.
        QTest::ignoreMessage(QtDebugMsg, "已经存在在队列中");
        QVERIFY(!queue.addRequest(HttpRequest::get(m_server->url("/echo")), "a"));
        QTRY_COMPARE(queue.requestStateWithIdentifier("a"), int(NoxHTTPRequestQueue::Finished));
        QTest::ignoreMessage(QtDebugMsg, "已经存在在队列中");
        // A finished request still holds its identifier, so adding the same identifier again
        // fails.
        QVERIFY(!queue.addRequest(HttpRequest::get(m_server->url("/echo")), "a"));
        // An empty identifier is refused, and without the duplicate message.
        QVERIFY(!queue.addRequest(HttpRequest::get(m_server->url("/echo")), QString()));

        // Removal frees the identifier and drops it from the success list; a second removal of the
        // same identifier fails.
        QVERIFY(queue.removeRequestWithIdentifier("a"));
        QVERIFY(!queue.removeRequestWithIdentifier("a"));
        QVERIFY(queue.didSuccessFinishedArr().isEmpty());
        QVERIFY(queue.addRequest(HttpRequest::get(m_server->url("/echo")), "a"));
        // Exactly two requests reach the server, the first "a" and the one added after removal;
        // the refused adds send nothing.
        QTRY_COMPARE(m_server->countFor("/echo"), 2);
    }

    void pauseOnlyARunningRequest()
    {
        NoxHTTPRequestQueue queue;
        // With one slot, "second" waits until "first" leaves the running set.
        queue.setMaxConcurrentOperationCount(1);
        Listener listener;
        QVERIFY(queue.addRequest(HttpRequest::get(m_server->url("/hold?tag=first")), "first", &listener));
        QVERIFY(queue.addRequest(HttpRequest::get(m_server->url("/hold?tag=second")), "second"));
        QTRY_COMPARE(m_server->heldCount(), 1);

        QVERIFY(!queue.pauseRequestWithIdentifier("second")); // waiting
        QVERIFY(!queue.pauseRequestWithIdentifier("unknown"));
        // Pausing the running request succeeds once; pausing an already paused request fails.
        QVERIFY(queue.pauseRequestWithIdentifier("first"));
        QCOMPARE(queue.requestStateWithIdentifier("first"), int(NoxHTTPRequestQueue::Paused));
        QVERIFY(!queue.pauseRequestWithIdentifier("first"));
        // Its place goes to the waiting request; its connection is dropped.
        QTRY_COMPARE(queue.requestStateWithIdentifier("second"), int(NoxHTTPRequestQueue::Running));
        QTRY_COMPARE(m_server->arrivals(), (QStringList { "first", "second" }));
        // The held count is back to one because the paused connection was dropped and "second" is
        // now the one held.
        QTRY_COMPARE(m_server->heldCount(), 1);

        m_server->releaseAll();
        QTRY_COMPARE(queue.requestStateWithIdentifier("second"), int(NoxHTTPRequestQueue::Finished));
        QCOMPARE(queue.requestStateWithIdentifier("first"), int(NoxHTTPRequestQueue::Paused));
        QCOMPARE(listener.events, QStringList { "started:first" }); // nothing after the pause
    }

    void removingARunningRequestFreesItsPlace()
    {
        NoxHTTPRequestQueue queue;
        queue.setMaxConcurrentOperationCount(1);
        Listener listener;
        QVERIFY(queue.addRequest(HttpRequest::get(m_server->url("/hold?tag=a")), "a", &listener));
        QVERIFY(queue.addRequest(HttpRequest::get(m_server->url("/hold?tag=b")), "b"));
        QTRY_COMPARE(m_server->heldCount(), 1);
        // Removing a running request makes its state NotQueued at once and hands its slot to "b".
        QVERIFY(queue.removeRequestWithIdentifier("a"));
        QCOMPARE(queue.requestStateWithIdentifier("a"), int(NoxHTTPRequestQueue::NotQueued));
        QTRY_COMPARE(m_server->arrivals(), (QStringList { "a", "b" }));
        m_server->releaseAll();
        QTRY_COMPARE(queue.requestStateWithIdentifier("b"), int(NoxHTTPRequestQueue::Finished));
        // The removed request's listener hears nothing after the start, not even a failure.
        QCOMPARE(listener.events, QStringList { "started:a" });
        // Only the finished "b" is left in the queue.
        QCOMPARE(queue.allRequestArr(), QStringList { "b" });
    }

    void pausedDownloadResumesWhereItStopped()
    {
        // Chosen so that half, 100000 bytes, is what the first run leaves on disk and where the
        // resumed request starts.
        constexpr qint64 size = 200000;
        QTemporaryDir dir;
        NoxHTTPRequestQueue queue;
        HttpRequest request = HttpRequest::get(
            m_server->url(QStringLiteral("/bytes?size=%1&stall=1").arg(size)));
        // A nested path inside the temporary directory; the file must exist at this path after the
        // finish.
        request.downloadDestinationPath = dir.filePath("comic/7/page.png");
        // Resume lets a restart continue from the temporary file instead of downloading from zero.
        request.allowResumeForFileDownloads = true;
        // A custom header that checks whether the restarted request keeps the original headers.
        request.headers = { { "X-Kept", "yes" } };

        Listener listener;
        QList<double> fractions;
        const auto process = makeNoxHTTPRequestProcessBlock(
            [&](const HttpRequest&, double f) { fractions << f; });
        QVERIFY(queue.addRequest(request, "page", &listener));
        QVERIFY(queue.appendProcessBlockWithIdentifier("page", process));
        // The same process block cannot be appended twice for one identifier.
        QVERIFY(!queue.appendProcessBlockWithIdentifier("page", process));

        // The stalled first run delivers half of the file, then nothing.
        const QString temp = request.effectiveTemporaryPath();
        QTRY_COMPARE(QFileInfo(temp).size(), size / 2);
        QVERIFY(queue.pauseRequestWithIdentifier("page"));

        qint64 partial = -1;
        // Restart reports through partial how many bytes were already on disk, here 100000.
        QVERIFY(queue.restartRequestWithIdentifier("page", &partial));
        QCOMPARE(partial, size / 2);
        QTRY_COMPARE(queue.requestStateWithIdentifier("page"), int(NoxHTTPRequestQueue::Finished));

        QCOMPARE(m_server->countFor("/bytes"), 2);
        const auto second = m_server->lastRequest("/bytes");
        // The resumed request asks for the rest starting at byte 100000 (size / 2), and the server
        // answers 206.
        QCOMPARE(second.header("Range"), QByteArray("bytes=100000-"));
        QCOMPARE(second.header("X-Kept"), QByteArray("yes"));
        QFile file(request.downloadDestinationPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The joined file must equal the full pattern, which shows the two halves were stitched
        // without a gap or an overlap.
        QCOMPARE(file.readAll(), testsupport::patternBytes(size));
        // The temporary file is gone once the download has been moved to its destination.
        QVERIFY(!QFile::exists(temp));

        QCOMPARE(listener.events.last(), QString("finished:4"));
        QVERIFY(listener.events.contains("headers:206"));
        QCOMPARE(listener.lastFraction, 1.0);
        QVERIFY(!fractions.isEmpty());
        QCOMPARE(fractions.last(), 1.0);
        QVERIFY(fractions.first() >= 0.5); // the second run counts what was resumed

        // A finished or unknown request cannot be restarted, and no listener can be attached to a
        // finished one.
        QVERIFY(!queue.restartRequestWithIdentifier("page", &partial)); // finished
        QVERIFY(!queue.restartRequestWithIdentifier("unknown", &partial));
        QVERIFY(!queue.appendDelegateToSpecialRequestWithIdentifier("page", &listener));
    }

    void restartKeepsMethodAndBody()
    {
        NoxHTTPRequestQueue queue;
        // The value contains '&', '+', a space and non-ASCII text, all of which form encoding must
        // escape and decoding must restore.
        const platform::HttpFormFields fields { { "content", QString::fromUtf8("a&b +吐槽") } };
        QVERIFY(queue.addRequest(HttpRequest::postForm(m_server->url("/hold?tag=post"), fields), "post"));
        QTRY_COMPARE(m_server->heldCount(), 1);
        QVERIFY(queue.pauseRequestWithIdentifier("post"));
        // nullptr is accepted for the partial-size output.
        QVERIFY(queue.restartRequestWithIdentifier("post", nullptr));
        QTRY_COMPARE(m_server->arrivals().size(), 2);
        m_server->releaseAll();
        QTRY_COMPARE(queue.requestStateWithIdentifier("post"), int(NoxHTTPRequestQueue::Finished));

        const auto received = m_server->received();
        QCOMPARE(received.size(), 2);
        // Both the first attempt and the restart must be POSTs with the same decoded form.
        for (const auto& r : received) {
            QCOMPARE(r.method, QByteArray("POST"));
            QCOMPARE(testsupport::decodeForm(r.body), fields);
        }
    }

    void failedRequestWaitsForRestart()
    {
        NoxHTTPRequestQueue queue;
        Listener listener;
        int fails = 0, finishes = 0;
        const auto failBlock = makeNoxHTTPRequestBlock([&](const HttpRequest&, const HttpResult&) { ++fails; });
        const auto finishBlock = makeNoxHTTPRequestBlock([&](const HttpRequest&, const HttpResult&) { ++finishes; });
        // A port with no listener, so the connection is refused straight away.
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()));
        // The fail and finish blocks are given directly, and a null delegate is accepted.
        QVERIFY(queue.addRequest(HttpRequest::get(url), "down", failBlock, finishBlock, nullptr));
        QVERIFY(queue.appendDelegateToSpecialRequestWithIdentifier("down", &listener));
        // Adding the same listener a second time fails.
        QVERIFY(!queue.appendDelegateToSpecialRequestWithIdentifier("down", &listener));

        QTRY_COMPARE(queue.requestStateWithIdentifier("down"), int(NoxHTTPRequestQueue::Failed));
        QCOMPARE(queue.didFailedArr(), QStringList { "down" });
        QCOMPARE(fails, 1);
        QCOMPARE(finishes, 0);
        // The listener attached after addRequest still hears the failure.
        QCOMPARE(listener.events.last(), QString("failed:3"));
        QCOMPARE(listener.result.networkError, QNetworkReply::ConnectionRefusedError);
        // A failed request is not running, so it cannot be paused, and the fail block already
        // attached cannot be appended again.
        QVERIFY(!queue.pauseRequestWithIdentifier("down"));
        QVERIFY(!queue.appendFailBlockWithIdentifier("down", failBlock));

        qint64 partial = -1;
        // A failed request can be restarted; with no partial file its size is 0, and it leaves the
        // failed list until it fails again.
        QVERIFY(queue.restartRequestWithIdentifier("down", &partial));
        QCOMPARE(partial, 0);
        QVERIFY(queue.didFailedArr().isEmpty());
        QTRY_COMPARE(fails, 2);
        // The restart is refused the same way, which calls the fail block a second time and ends
        // in Failed again.
        QCOMPARE(queue.requestStateWithIdentifier("down"), int(NoxHTTPRequestQueue::Failed));
    }

    void listenersComeAndGo()
    {
        NoxHTTPRequestQueue queue;
        auto gone = std::make_unique<Listener>();
        Listener stays;
        QVERIFY(queue.addRequest(HttpRequest::get(m_server->url("/hold?tag=x")), "x", gone.get()));
        QVERIFY(queue.appendDelegateToSpecialRequestWithIdentifier("x", &stays));
        QVERIFY(!queue.appendDelegateToSpecialRequestWithIdentifier("nope", &stays));
        const auto finish = makeNoxHTTPRequestBlock([](const HttpRequest&, const HttpResult&) {});
        // A finished block can be appended and removed; removing it a second time fails because it
        // is no longer registered.
        QVERIFY(queue.appendFinishedBlockWithIdentifier("x", finish));
        QVERIFY(queue.removeFinishedBlockWithIdentifier("x", finish));
        QVERIFY(!queue.removeFinishedBlockWithIdentifier("x", finish));
        QTRY_COMPARE(m_server->heldCount(), 1);

        gone.reset(); // a destroyed QObject listener is skipped
        m_server->releaseAll();
        QTRY_COMPARE(queue.requestStateWithIdentifier("x"), int(NoxHTTPRequestQueue::Finished));
        QCOMPARE(stays.events.last(), QString("finished:4"));
        // The reply body for tag x is "x", so the remaining listener received the full result.
        QCOMPARE(stays.result.body, QByteArray("x"));
        QVERIFY(stays.bytesReceived > 0);
        // Removal still works after the finish; a second removal fails.
        QVERIFY(queue.removeDelegateFromSpecialRequestWithIdentifier("x", &stays));
        QVERIFY(!queue.removeDelegateFromSpecialRequestWithIdentifier("x", &stays));
    }

    // A listener hears a followed redirect and the body piece by piece, in
    // the order they happen.
    void listenerHearsRedirectAndData()
    {
        NoxHTTPRequestQueue queue;
        Listener listener;
        // The redirect target is percent-encoded in the query and decodes to /bytes?size=300000,
        // which the listener records.
        QVERIFY(queue.addRequest(HttpRequest::get(m_server->url("/redirect?to=%2Fbytes%3Fsize%3D300000")),
            "moved", &listener));
        QTRY_COMPARE(queue.requestStateWithIdentifier("moved"), int(NoxHTTPRequestQueue::Finished));
        // Fixed order: the start, the redirect notice and its completion, then the headers and
        // data of the final 200 response, and the finish.
        QCOMPARE(listener.events,
            (QStringList { "started:moved", "redirecting:/bytes?size=300000", "redirected", "headers:200", "data",
                "finished:4" }));
        QCOMPARE(listener.data, testsupport::patternBytes(300000));
        QCOMPARE(listener.result.body, listener.data);
    }

    void endingTheQueueDetachesItsTransfers()
    {
        Listener listener;
        {
            // The queue lives only inside this block; its destructor must drop the held connection
            // without calling the listener.
            NoxHTTPRequestQueue queue;
            QVERIFY(queue.addRequest(HttpRequest::get(m_server->url("/hold?tag=end")), "end", &listener));
            QTRY_COMPARE(m_server->heldCount(), 1);
        }
        // The server sees the held connection go away.
        QTRY_COMPARE(m_server->heldCount(), 0);
        QCOMPARE(HttpClient::shared().runningCount(), 0);
        // Destroying the queue sends no finished or failed event.
        QCOMPARE(listener.events, QStringList { "started:end" });
    }

private:
    std::unique_ptr<LocalHttpServer> m_server;
};

// Generates main, which runs every private slot with init and cleanup around each one.
QTEST_MAIN(TestNoxHTTPRequestQueue)
#include "tst_noxhttprequestqueue.moc"
