// Two promises of the request layer, checked against the stand-in site: a
// POST reaches the server at most once, even when the connection breaks
// after it went out; and nothing the layer logs carries the login key.

#include "state/VEXOAppGlobalData.h"
#include "platform/HttpClient.h"
#include "service/NetworkReachability.h"
#include "service/NoxHTTPRequestQueue.h"
#include "service/VEXOAddComicCommentSerVice.h"
#include "service/VEXOGetComicBasicInfoService.h"
#include "service/VEXOGetTucaoService.h"
#include "service/VEXOUploadReadLogSerVice.h"
#include "support/ServiceRecorder.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <memory>

using platform::HttpClient;

namespace {

using Recorder = testsupport::ServiceRecorder;

// Runs the request to its end, asynchronously on the main thread or blocking
// on a worker thread of its own; answers its error (empty after a reply).
// `before` runs first in the same way, on the same thread (so a blocking run
// reuses the worker's connection).
QString run(VEXOHttpBaseWebService& service, bool blocking, VEXOHttpBaseWebService* before = nullptr)
{
    if (blocking) {
        // wait() orders the worker's use of `service` before the caller's
        // (and before the next worker's); ThreadSanitizer does not see
        // QThread's own lock when the thread has already ended and reports
        // those uses as racing.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            if (before)
                before->synchronousRequest();
            service.synchronousRequest();
        }));
        worker->start();
        if (!QTest::qWaitFor([&] { return worker->isFinished(); }, 20000))
            return QStringLiteral("worker did not end");
        worker->wait();
        return service.error();
    }
    Recorder recorder;
    if (before) {
        before->asynchronousRequestWithDelegate(&recorder);
        if (!QTest::qWaitFor([&] { return recorder.calls == 1; }, 10000))
            return QStringLiteral("no answer");
    }
    service.asynchronousRequestWithDelegate(&recorder);
    if (!QTest::qWaitFor([&] { return recorder.calls == (before ? 2 : 1); }, 10000))
        return QStringLiteral("no answer");
    return recorder.error;
}

class TimeoutOverride {
public:
    explicit TimeoutOverride(int ms) { HttpClient::setTransferTimeout(ms); }
    ~TimeoutOverride() { HttpClient::setTransferTimeout(0); }
};

// Every message of the process while it is installed, with its category.
struct CapturedLog {
    QMutex mutex;
    QStringList lines;
};
CapturedLog& captured()
{
    static CapturedLog log;
    return log;
}
void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    QMutexLocker lock(&captured().mutex);
    captured().lines.append(QString::fromLatin1(context.category ? context.category : "") + QLatin1String(": ")
        + message);
}

} // namespace

class TestRequestSafety : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
#ifndef INKFOX_HAVE_DEVSITE
        QSKIP("the stand-in site is not part of this build");
#else
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
        m_key = m_site->loginKey(QStringLiteral("reader"));
        QVERIFY(m_key.size() >= 8);
        VEXOAppGlobalData::shareAppGlobalData().user().setKey(m_key);
        m_comicId = m_site->comicIdsOfKind(0).value(0);
        m_threadId = m_site->comic(m_comicId)->threadId;
        QVERIFY(!m_threadId.isEmpty());
#endif
    }

    void cleanupTestCase()
    {
#ifdef INKFOX_HAVE_DEVSITE
        m_site.reset();
#endif
    }

#ifdef INKFOX_HAVE_DEVSITE
    void init()
    {
        m_site->clearFaults();
        m_site->clearRequestLog();
    }

    // The site resets the connection after the request has arrived, over a
    // connection kept alive from an earlier answer. The network stack sends
    // a GET again by itself; a POST (which may buy or publish) reaches the
    // site once and the caller hears of a failure.
    void postReachesTheSiteAtMostOnce_data()
    {
        QTest::addColumn<bool>("post");
        QTest::addColumn<bool>("blocking");
        QTest::newRow("POST, asynchronous") << true << false;
        QTest::newRow("POST, blocking on a worker") << true << true;
        QTest::newRow("GET, asynchronous: sent again") << false << false;
        QTest::newRow("GET, blocking: sent again") << false << true;
    }
    void postReachesTheSiteAtMostOnce()
    {
        QFETCH(bool, post);
        QFETCH(bool, blocking);

        VEXOAddComicCommentSerVice comment;
        comment.setThread_id(m_threadId);
        comment.setContent(QStringLiteral("只发一次"));
        VEXOGetComicBasicInfoService comic;
        comic.setComicId(m_comicId);
        VEXOHttpBaseWebService& service = post ? static_cast<VEXOHttpBaseWebService&>(comment) : comic;
        const QString path = service.path();

        // A first answer leaves a kept-alive connection; the faulty run reuses it.
        VEXOGetTucaoService warmUp;
        warmUp.setPageId(QStringLiteral("1"));
        warmUp.setLastId(QStringLiteral("100000000"));
        devsite::FaultRule reset;
        reset.mode = devsite::Fault::Reset;
        reset.count = 1;
        m_site->setFault(path, reset);

        const QString error = run(service, blocking, &warmUp);
        QCOMPARE(countOf(warmUp.path()), 1);
        if (post) {
            QCOMPARE(countOf(path), 1);
            QVERIFY2(!error.isEmpty(), "a broken POST must be reported as a failure");
            QVERIFY(!comment.data());
        } else {
            QCOMPARE(countOf(path), 2);
            QCOMPARE(error, QString());
            QVERIFY(comic.data());
        }

        // The same object sends again when asked to, and is answered.
        QCOMPARE(run(service, blocking), QString());
        QCOMPARE(countOf(path), post ? 2 : 3);
        if (post)
            QVERIFY(comment.data());
    }

    // Requests of every kind while a user is signed in: plain answers, error
    // pages, broken connections, time-outs, cancels, refused connections, the
    // request queue with its restart, blocking runs and the reachability
    // rules, with every logging category of the app switched on. No message
    // of the process may carry "key=" or the key itself.
    void nothingLoggedCarriesTheKey()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("inkfox.*.debug=true"));
        {
            QMutexLocker lock(&captured().mutex);
            captured().lines.clear();
        }
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        exerciseEveryPath();
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        if (QTest::currentTestFailed())
            return;

        QMutexLocker lock(&captured().mutex);
        const QStringList lines = captured().lines;
        // The capture saw the app's own lines (the queue names its
        // identifiers, the reachability rule its flags).
        QVERIFY2(lines.filter(QStringLiteral("inkfox.requestqueue")).size() >= 3, qPrintable(lines.join('\n')));
        QVERIFY2(!lines.filter(QStringLiteral("Reachability Flag Status")).isEmpty(), qPrintable(lines.join('\n')));
        for (const QString& line : lines) {
            QVERIFY2(!line.contains(QLatin1String("key=")), qPrintable(line));
            QVERIFY2(!line.contains(m_key), qPrintable(line));
            QVERIFY2(!line.contains(QString::fromLatin1(QUrl::toPercentEncoding(m_key))), qPrintable(line));
        }
    }

private:
    void exerciseEveryPath()
    {
        VEXOGetComicBasicInfoService comic;
        comic.setComicId(m_comicId);
        VEXOAddComicCommentSerVice comment;
        comment.setThread_id(m_threadId);
        comment.setContent(QStringLiteral("key=这条不该出现在日志里"));
        VEXOUploadReadLogSerVice readLog;
        readLog.setImage_ids(QStringLiteral(R"({"count":"0"})"));

        for (const bool blocking : { false, true }) {
            QCOMPARE(run(comic, blocking), QString());
            QCOMPARE(run(comment, blocking), QString());
            for (const devsite::Fault mode : { devsite::Fault::Http500, devsite::Fault::NotJson,
                     devsite::Fault::InvalidUtf8, devsite::Fault::Reset }) {
                devsite::FaultRule rule;
                rule.mode = mode;
                rule.count = 2;
                m_site->setFault(comic.path(), rule);
                m_site->setFault(readLog.path(), rule);
                run(comic, blocking);
                run(readLog, blocking);
            }
            TimeoutOverride timeout(200);
            devsite::FaultRule slow;
            slow.mode = devsite::Fault::Delay;
            slow.delayMs = 1500;
            slow.count = 1;
            m_site->setFault(comment.path(), slow);
            QVERIFY(!run(comment, blocking).isEmpty());
        }

        // Cancelled with and without detaching.
        Recorder recorder;
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = 500;
        m_site->setFault(comic.path(), slow);
        comic.asynchronousRequestWithDelegate(&recorder);
        comic.cancel();
        QTRY_COMPARE(recorder.calls, 1);
        comic.asynchronousRequestWithDelegate(&recorder);
        comic.cancelRequest();
        m_site->clearFaults();

        // A refused connection.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 closedPort = closed.serverPort();
        closed.close();
        VEXOHttpBaseWebService::CommonItems refused = comic.commonItems();
        refused.webServiceUrlBase = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort);
        comic.setCommonItems(refused);
        QVERIFY(!run(comic, true).isEmpty());

        // The request queue with URLs that carry the key: a finished run, a
        // paused and restarted run, a failed and restarted run.
        NoxHTTPRequestQueue queue;
        VEXOGetComicBasicInfoService queued;
        queued.setComicId(m_comicId);
        const std::optional<platform::HttpRequest> request = queued.getRequest();
        QVERIFY(request && request->url.query().contains(m_key));
        QVERIFY(queue.addRequest(*request, QStringLiteral("comic")));
        QTRY_COMPARE(queue.requestStateWithIdentifier(QStringLiteral("comic")), int(NoxHTTPRequestQueue::Finished));
        QVERIFY(!queue.addRequest(*request, QStringLiteral("comic")));

        m_site->setFault(queued.path(), slow);
        QVERIFY(queue.addRequest(*request, QStringLiteral("paused")));
        QTRY_COMPARE(queue.requestStateWithIdentifier(QStringLiteral("paused")), int(NoxHTTPRequestQueue::Running));
        QVERIFY(queue.pauseRequestWithIdentifier(QStringLiteral("paused")));
        qint64 partial = -1;
        QVERIFY(queue.restartRequestWithIdentifier(QStringLiteral("paused"), &partial));
        QTRY_COMPARE_WITH_TIMEOUT(queue.requestStateWithIdentifier(QStringLiteral("paused")),
            int(NoxHTTPRequestQueue::Finished), 10000);

        platform::HttpRequest broken = *request;
        broken.url.setPort(closedPort);
        QVERIFY(queue.addRequest(broken, QStringLiteral("refused")));
        QTRY_COMPARE(queue.requestStateWithIdentifier(QStringLiteral("refused")), int(NoxHTTPRequestQueue::Failed));
        QVERIFY(queue.restartRequestWithIdentifier(QStringLiteral("refused"), &partial));
        QTRY_COMPARE(queue.requestStateWithIdentifier(QStringLiteral("refused")), int(NoxHTTPRequestQueue::Failed));
        m_site->clearFaults();

        // The reachability rules write their flags.
        auto reachability = NetworkReachability::reachabilityForInternetConnection();
        QVERIFY(reachability);
        // Destroyed after wait(): not a race, whatever ThreadSanitizer says
        // (see run()).
        std::unique_ptr<QThread> worker(QThread::create([&] { (void)reachability->currentReachabilityStatus(); }));
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 10000);
        worker->wait();
    }

    int countOf(const QString& path) const
    {
        int n = 0;
        for (const devsite::RequestRecord& record : m_site->requestLog())
            n += record.path == path ? 1 : 0;
        return n;
    }

    std::unique_ptr<testsupport::StandInSite> m_site;
    QString m_key;
    QString m_comicId;
    QString m_threadId;
#endif

    testsupport::TestHome m_home;
};

QTEST_MAIN(TestRequestSafety)
#include "tst_requestsafety.moc"
