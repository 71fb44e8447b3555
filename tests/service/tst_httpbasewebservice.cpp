/*
 * Drives VEXOHttpBaseWebService against a local HTTP server that init creates fresh for each test
 * and that the service reaches through the INKFOX_APP_SERVER variable. ProbeService lets a test
 * pick path, method and parameters and records what its parser receives, while Recorder records
 * delegate callbacks. Tests cover the query's common items and escaping, POST bodies, the
 * common-item snapshot used by blocking runs on a worker thread, reply handling for asynchronous
 * and blocking runs alike, and cancel, restart and release. Sign-in state, device id and transfer
 * timeout are process-wide, so each test sets what it needs and cleanup waits for the shared
 * HttpClient to go idle.
 */
#include "state/VEXOAppGlobalData.h"
#include "platform/HttpClient.h"
#include "service/VEXOHttpBaseWebService.h"
#include "support/LocalHttpServer.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using platform::HttpClient;
using testsupport::LocalHttpServer;
using testsupport::ReceivedRequest;
using Items = QList<QPair<QString, QString>>;

namespace {

// Every message the process logs while the suite runs.
QStringList& loggedLines()
{
    // A function-local static, so the list exists before the handler first runs and lasts through
    // every test.
    static QStringList lines;
    return lines;
}

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    // Installed for the whole suite; each message is kept so cleanupTestCase can scan them all at
    // the end.
    loggedLines().append(message);
}

// A request whose path, method and parameters the test chooses; it keeps
// what its parser was handed.
class ProbeService : public VEXOHttpBaseWebService {
public:
    // Defaults to the route init serves, so a test that sets nothing gets {"ok":1}.
    QString probePath = QStringLiteral("probe");
    int method = GET;
    QVariantMap parameters;

    // Counts parser calls: the replyHandling rows expect 1 for any transfer that completed and 0
    // for a failed one.
    int parseCount = 0;
    QString parsedText;
    // Holds the parse result; empty when the text is not a JSON object, as with the array, HTML
    // and empty-body rows.
    std::optional<QJsonObject> data;

    QString path() const override { return probePath; }
    int inkfoxHttpMethod() const override { return method; }
    QVariantMap parameter() const override { return parameters; }
    // Keeps the text as given, so a test can tell a null text (the invalid UTF-8 row) from an
    // empty one, then hands the object to expectObjectReply; in the rows, hasUsableReply holds
    // only for a 2xx status with an object.
    void parseResponseString(const QString& text) override
    {
        ++parseCount;
        parsedText = text;
        data = jsonObjectFromText(text);
        expectObjectReply(data);
    }
};

// `size` bytes of valid JSON: one object with a long text.
QByteArray jsonOfSize(qsizetype size)
{
    // The wrapper {"p":"…"} takes 8 bytes, so the result is exactly size bytes: with
    // kMaxReplyBytes it sits on the cap and one more byte goes over.
    return "{\"p\":\"" + QByteArray(size - 8, 'x') + "\"}";
}

// Records the callbacks; optionally releases the request inside the call.
class Recorder : public QObject, public VEXOHttpBaseWebServiceDelegate {
public:
    int calls = 0;
    QString error;
    VEXOHttpBaseWebService* service = nullptr;
    // When set, the service it owns is destroyed from inside its own completion callback, to check
    // that a request released during its callback reports exactly once.
    std::unique_ptr<ProbeService> releaseInCallback;

    void requestDidFinishWithService(VEXOHttpBaseWebService* s, const QString& e) override
    {
        ++calls;
        service = s;
        error = e;
        // The pointer check releases only the owned service, never some other request reporting
        // here.
        if (releaseInCallback && releaseInCallback.get() == s)
            releaseInCallback.reset();
    }
};

class TimeoutOverride {
public:
    // Scoped change of HttpClient's shared transfer timeout; the destructor sets 0 again even when
    // a failed QCOMPARE returns early, so a shortened limit does not carry into the next test.
    explicit TimeoutOverride(int ms) { HttpClient::setTransferTimeout(ms); }
    ~TimeoutOverride() { HttpClient::setTransferTimeout(0); }
};

quint16 closedPort()
{
    // Listening on port 0 takes a free port; closing it leaves nothing listening there, so a
    // connection to it is normally refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The query items of a URL text in their order, values decoded.
Items queryItemsOf(const QByteArray& rawQuery)
{
    return testsupport::decodeForm(rawQuery);
}

QStringList keysOf(const Items& items)
{
    QStringList keys;
    for (const auto& item : items)
        keys.append(item.first);
    return keys;
}

QString valueOf(const Items& items, const QString& key)
{
    for (const auto& item : items) {
        if (item.first == key)
            return item.second;
    }
    // A marker distinct from a sent empty value: "sent=" decodes to an empty string, not to this.
    return QStringLiteral("<absent>");
}

// Runs `fn` on a worker thread of its own and waits for it, serving the
// main thread's events (the fixture server lives there) meanwhile.
template <typename Fn>
void onWorker(Fn fn)
{
    // wait() orders the body's writes before the caller reads them or
    // destroys what the body used (through QThread's own lock, unseen by
    // ThreadSanitizer when the thread has already ended: it reports races).
    std::unique_ptr<QThread> thread(QThread::create(std::move(fn)));
    thread->start();
    // QTRY keeps the event loop turning while it waits, which the local server on the main thread
    // needs in order to answer the worker's blocking request; 20 seconds is the limit.
    QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), 20000);
    thread->wait();
}

} // namespace

class TestHttpBaseWebService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Installed before any request runs, so every logged line is captured.
        qInstallMessageHandler(recordMessage);
        // Made now, inside this test's own home.
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setDeviceId(QStringLiteral("dev-1"));
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(nullptr);
        // The sign-in key must never be logged: any line holding "key=", such as a logged request
        // URL, fails the suite.
        for (const QString& line : loggedLines())
            QVERIFY2(!line.contains(QLatin1String("key=")), qPrintable(line));
    }

    void init()
    {
        // A fresh server per test, so lastRequest and countFor see only this test's traffic.
        m_server = std::make_unique<LocalHttpServer>();
        m_server->serveCanned(QStringLiteral("/probe"), R"({"ok":1})");
        useServer(m_server->port());
        // Every test starts signed out; signIn inside a test changes process-wide state that this
        // resets.
        signOut();
    }

    void cleanup()
    {
        // Held requests are answered first, then the wait lets every running or queued transfer of
        // the shared client end before the server is destroyed.
        m_server->releaseAll();
        QTRY_COMPARE(HttpClient::shared().runningCount() + HttpClient::shared().waitingCount(), 0);
        m_server.reset();
        qunsetenv("INKFOX_APP_SERVER");
    }

    // ---- URL shape ----

    void signedOutUrlStartsWithVersion()
    {
        ProbeService service;
        Recorder recorder;
        // The sent time must fall between the seconds read before the start and after the
        // callback.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);
        const qint64 after = QDateTime::currentSecsSinceEpoch();

        const ReceivedRequest request = m_server->lastRequest(QStringLiteral("/probe"));
        QCOMPARE(request.method, QByteArray("GET"));
        // Signed out, the query begins with version, has no key item and ends with '&', because
        // every item, the last included, is followed by one.
        QVERIFY2(request.rawQuery.startsWith("version="), request.rawQuery.constData());
        QVERIFY(request.rawQuery.endsWith('&'));
        const Items items = queryItemsOf(request.rawQuery);
        QCOMPARE(keysOf(items), QStringList({ "version", "android_id", "time" }));
        QCOMPARE(valueOf(items, "android_id"), QStringLiteral("dev-1"));
        QVERIFY(!valueOf(items, "version").isEmpty());
        const qint64 time = valueOf(items, "time").toLongLong();
        QVERIFY(time >= before && time <= after);
    }

    void signedInUrlStartsWithEscapedKey()
    {
        // A key with +, / and = shows it is escaped on the wire as k%2By%2F1%3D%3D and decodes
        // back unchanged; parameters follow the common items.
        signIn(QStringLiteral("k+y/1=="));
        ProbeService service;
        service.parameters = { { "comic_id", "901" } };
        Recorder recorder;
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);

        const ReceivedRequest request = m_server->lastRequest(QStringLiteral("/probe"));
        QVERIFY2(request.rawQuery.startsWith("key=k%2By%2F1%3D%3D&version="), request.rawQuery.constData());
        QVERIFY(request.rawQuery.endsWith("&comic_id=901&"));
        const Items items = queryItemsOf(request.rawQuery);
        QCOMPARE(keysOf(items), QStringList({ "key", "version", "android_id", "time", "comic_id" }));
        QCOMPARE(valueOf(items, "key"), QStringLiteral("k+y/1=="));
    }

    void emptyKeyStillCountsAsSignedIn()
    {
        // An empty key still counts as signed in and sends "key="; only nullopt, as signOut sets,
        // leaves the item off. getRequestUrl builds the URL without sending anything.
        signIn(QString(""));
        ProbeService service;
        QVERIFY(service.getRequestUrl().contains(QLatin1String("?key=&version=")));
    }

    void getValuesAreEscapedOnce_data()
    {
        // Each value is escaped exactly once and never decoded first: "%41" goes out as %2541 and
        // the server decodes it back to "%41".
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("onTheWire");
        QTest::newRow("id") << "5120" << QByteArray("5120");
        QTest::newRow("ampersand and equals") << "1&page=9" << QByteArray("1%26page%3D9");
        QTest::newRow("hash") << "a#b" << QByteArray("a%23b");
        QTest::newRow("plus") << "1+1" << QByteArray("1%2B1");
        QTest::newRow("spaces") << "one piece" << QByteArray("one%20piece");
        QTest::newRow("chinese") << QString::fromUtf8("海贼王") << QByteArray("%E6%B5%B7%E8%B4%BC%E7%8E%8B");
        QTest::newRow("already escaped text") << "%41" << QByteArray("%2541");
        QTest::newRow("json list") << R"(["1","2"])" << QByteArray("%5B%221%22%2C%222%22%5D");
    }
    void getValuesAreEscapedOnce()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, onTheWire);
        ProbeService service;
        // page is an int parameter and goes out as its text "2".
        service.parameters = { { "q", value }, { "page", 2 } };
        Recorder recorder;
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);
        QCOMPARE(recorder.error, QString());

        const ReceivedRequest request = m_server->lastRequest(QStringLiteral("/probe"));
        QVERIFY2(request.rawQuery.contains("&q=" + onTheWire + "&"), request.rawQuery.constData());
        const Items items = queryItemsOf(request.rawQuery);
        // Five items: the three signed-out common items plus q and page.
        QCOMPARE(items.size(), 5);
        QCOMPARE(valueOf(items, "q"), value);
        QCOMPARE(valueOf(items, "page"), QStringLiteral("2"));
    }

    void absentParameterIsNotSent()
    {
        ProbeService service;
        // An empty string is still sent as "sent="; a null QVariant is left out entirely.
        service.parameters = { { "sent", "" }, { "absent", QVariant() } };
        const QString url = service.getRequestUrl();
        QVERIFY(url.endsWith(QLatin1String("&sent=&")));
        QVERIFY(!url.contains(QLatin1String("absent")));
    }

    void postUrlCarriesOnlyCommonItems()
    {
        signIn(QStringLiteral("secret"));
        ProbeService service;
        // With POST the query keeps only the four common items, and the parameters go in a
        // form-encoded body, escaped the same way as GET values.
        service.method = VEXOHttpBaseWebService::POST;
        const QString content = QString::fromUtf8("好看 & 1+1=2");
        service.parameters = { { "content", content }, { "thread_id", "77" } };
        Recorder recorder;
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);

        const ReceivedRequest request = m_server->lastRequest(QStringLiteral("/probe"));
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(keysOf(queryItemsOf(request.rawQuery)), QStringList({ "key", "version", "android_id", "time" }));
        QVERIFY(request.rawQuery.endsWith('&'));
        QVERIFY(request.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        QVERIFY(request.body.contains("content=%E5%A5%BD%E7%9C%8B%20%26%201%2B1%3D2"));
        const Items body = testsupport::decodeForm(request.body);
        QCOMPARE(body.size(), 2);
        QCOMPARE(valueOf(body, "content"), content);
        QCOMPARE(valueOf(body, "thread_id"), QStringLiteral("77"));
    }

    void commonItemsAreTakenAgainAtEveryAsynchronousStart()
    {
        ProbeService service; // made while signed out
        signIn(QStringLiteral("later"));
        Recorder recorder;
        // The asynchronous start reads the sign-in state again, so the key set after construction
        // is the one sent.
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);
        QCOMPARE(valueOf(queryItemsOf(m_server->lastRequest("/probe").rawQuery), "key"), QStringLiteral("later"));
    }

    void blockingRunUsesTheSnapshotItWasGiven()
    {
        // Taken on the main thread when the object is made; a sign-in later
        // does not reach the worker's run.
        ProbeService service;
        signIn(QStringLiteral("too-late"));
        // The snapshot taken at construction had no key, so the worker's blocking run sends none
        // despite the later sign-in.
        onWorker([&service] { service.synchronousRequest(); });

        QCOMPARE(service.error(), QString());
        QCOMPARE(service.parseCount, 1);
        QVERIFY(service.data);
        const Items items = queryItemsOf(m_server->lastRequest("/probe").rawQuery);
        QCOMPARE(keysOf(items), QStringList({ "version", "android_id", "time" }));

        // A snapshot handed over explicitly is used as it is.
        VEXOHttpBaseWebService::CommonItems items2 = service.commonItems();
        items2.key = QStringLiteral("handed");
        items2.deviceId = QStringLiteral("dev-2");
        service.setCommonItems(items2);
        onWorker([&service] { service.synchronousRequest(); });
        const Items second = queryItemsOf(m_server->lastRequest("/probe").rawQuery);
        QCOMPARE(valueOf(second, "key"), QStringLiteral("handed"));
        QCOMPARE(valueOf(second, "android_id"), QStringLiteral("dev-2"));
    }

    void blockingRunOnTheMainThreadIsRefused()
    {
        ProbeService service;
        // On the main thread the blocking run ends with an error before any request leaves and
        // before any parse.
        service.synchronousRequest();
        QVERIFY(!service.error().isEmpty());
        QCOMPARE(service.parseCount, 0);
        QCOMPARE(m_server->countFor("/probe"), 0);
    }

    // ---- Reply handling, asynchronous and blocking alike ----

    void replyHandling_data()
    {
        // failed means the transfer failed: error set, parser not called, status 0. hasObject says
        // the parser found a JSON object, textIsNull that the body did not decode as UTF-8, and
        // usable is hasUsableReply's answer.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("hasObject");
        QTest::addColumn<bool>("textIsNull");
        QTest::addColumn<bool>("usable");

        QTest::newRow("json object") << "object" << 200 << QByteArray("application/json")
                                     << QByteArray(R"({"code":1,"name":"海贼王"})") << false << true << false << true;
        QTest::newRow("json array") << "array" << 200 << QByteArray("application/json")
                                    << QByteArray(R"([{"code":1}])") << false << false << false << false;
        QTest::newRow("html with status 500") << "html500" << 500 << QByteArray("text/html")
                                              << QByteArray("<html>oops</html>") << false << false << false << false;
        QTest::newRow("object with status 404") << "object404" << 404 << QByteArray("application/json")
                                                << QByteArray(R"({"code":0})") << false << true << false << false;
        // The lone high byte makes the body invalid UTF-8, so the text is null; the next row shows
        // the body is read as UTF-8 whatever charset the header names.
        QTest::newRow("invalid utf-8") << "latin" << 200 << QByteArray("application/json; charset=iso-8859-1")
                                       << QByteArray("{\"name\":\"caf\xe9\"}") << false << false << true << false;
        QTest::newRow("utf-8 whatever the charset") << "gbk" << 200 << QByteArray("application/json; charset=gbk")
                                                    << QByteArray(R"({"name":"漫画"})") << false << true << false << true;
        QTest::newRow("empty body") << "empty" << 200 << QByteArray("application/json") << QByteArray()
                                    << false << false << false << false;
        // Status 0 rows serve nothing: refused goes to a closed port, time-out waits on /delay for
        // 5000 ms under a 300 ms limit, and the space in "bad path" gives a URL that cannot be
        // formed, so no request reaches the server.
        QTest::newRow("refused connection") << "refused" << 0 << QByteArray() << QByteArray()
                                            << true << false << false << false;
        QTest::newRow("time-out") << "delay" << 0 << QByteArray() << QByteArray() << true << false << false << false;
        QTest::newRow("url that cannot be formed") << "bad path" << 0 << QByteArray() << QByteArray()
                                                   << true << false << false << false;
        // The cap holds while the reply arrives: a longer one is a failed
        // transfer, never parsed.
        QTest::newRow("reply at the cap") << "atcap" << 200 << QByteArray("application/json")
                                          << jsonOfSize(VEXOHttpBaseWebService::kMaxReplyBytes) << false << true
                                          << false << true;
        QTest::newRow("reply over the cap") << "overcap" << 200 << QByteArray("application/json")
                                            << jsonOfSize(VEXOHttpBaseWebService::kMaxReplyBytes + 1) << true
                                            << false << false << false;
    }
    void replyHandling()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, failed);
        QFETCH(bool, hasObject);
        QFETCH(bool, textIsNull);
        QFETCH(bool, usable);

        if (status != 0)
            m_server->serveCanned("/" + path, body, status, contentType);
        if (path == "refused")
            useServer(closedPort());
        TimeoutOverride timeout(path == "delay" ? 300 : HttpClient::kDefaultTransferTimeoutMs);

        ProbeService asynchronous;
        asynchronous.probePath = path;
        asynchronous.parameters = { { "ms", 5000 }, { "tag", "late" } }; // read by /delay only
        Recorder recorder;
        asynchronous.asynchronousRequestWithDelegate(&recorder);
        QCOMPARE(recorder.calls, 0); // never from inside the start
        QTRY_COMPARE_WITH_TIMEOUT(recorder.calls, 1, 10000);
        QCOMPARE(recorder.service, &asynchronous);

        ProbeService blocking;
        blocking.probePath = path;
        blocking.parameters = asynchronous.parameters;
        // The blocking run takes the asynchronous run's common items, so both send the same
        // request.
        blocking.setCommonItems(asynchronous.commonItems());
        onWorker([&blocking] { blocking.synchronousRequest(); });

        // Both runs must end in the same state whichever way they ran.
        for (ProbeService* service : { &asynchronous, &blocking }) {
            QCOMPARE(!service->error().isEmpty(), failed);
            QCOMPARE(service->parseCount, failed ? 0 : 1);
            QCOMPARE(bool(service->data), hasObject);
            // Only a 2xx reply of the shape the parser reads is an answer a
            // screen may show as a list.
            QCOMPARE(service->hasUsableReply(), usable);
            // A failed transfer reports status 0; otherwise the served status comes back, 404 and
            // 500 included.
            QCOMPARE(service->statusCode(), failed ? 0 : status);
            if (!failed) {
                QCOMPARE(service->responseData(), body);
                QCOMPARE(service->parsedText.isNull(), textIsNull);
            }
        }
        // The delegate receives the same error text the service keeps.
        QCOMPARE(recorder.error, asynchronous.error());
        if (path == "bad path") {
            QCOMPARE(asynchronous.error(), VEXOHttpBaseWebService::unformableUrlError());
            QCOMPARE(m_server->received().size(), 0);
        }
        // A further 100 ms confirms one callback per start, with no late second report.
        QCOMPARE(QTest::qWaitFor([&] { return recorder.calls > 1; }, 100), false);
    }

    void failureKeepsThePreviousResults()
    {
        ProbeService service;
        Recorder recorder;
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);
        QVERIFY(service.data);

        // Pointing the service at a closed port makes the second run fail.
        useServer(closedPort());
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 2);
        QVERIFY(!recorder.error.isEmpty());
        QVERIFY(service.data); // nothing parsed, the old result stays
        QVERIFY(service.responseData().isEmpty()); // cleared at the start
    }

    // ---- Cancel, restart, release ----

    void cancelRequestMeansNoCallback()
    {
        ProbeService service;
        service.probePath = QStringLiteral("hold");
        Recorder recorder;
        service.asynchronousRequestWithDelegate(&recorder);
        // Waiting until the server holds the request makes the cancel hit a transfer in flight.
        QTRY_COMPARE(m_server->heldCount(), 1);
        service.cancelRequest();
        QVERIFY(!service.isRunning());
        // Answering after the cancel must still produce no callback and no parse.
        m_server->releaseAll();
        QTest::qWait(150);
        QCOMPARE(recorder.calls, 0);
        QCOMPARE(service.parseCount, 0);

        // Cancelled before the transfer even left the client's queue.
        service.asynchronousRequestWithDelegate(&recorder);
        service.cancelRequest();
        QTest::qWait(150);
        QCOMPARE(recorder.calls, 0);
    }

    void cancelRequestAlsoSilencesAnUnformableUrl()
    {
        ProbeService service;
        service.probePath = QStringLiteral("bad path");
        Recorder recorder;
        service.asynchronousRequestWithDelegate(&recorder);
        // cancelRequest also drops the deferred failure of a URL that could not be formed; that
        // failure is never reported from inside the start, so it is still pending here.
        service.cancelRequest();
        QTest::qWait(100);
        QCOMPARE(recorder.calls, 0);
    }

    void cancelWithoutDetachReportsTheCancel()
    {
        ProbeService service;
        service.probePath = QStringLiteral("hold");
        Recorder recorder;
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(m_server->heldCount(), 1);
        // cancel, unlike cancelRequest, reports the cancel to the delegate as an error; the held
        // answer released later is ignored.
        service.cancel();
        QTRY_COMPARE(recorder.calls, 1);
        QVERIFY(!recorder.error.isEmpty());
        QCOMPARE(service.error(), recorder.error);
        QCOMPARE(service.parseCount, 0);
        m_server->releaseAll();
        QTest::qWait(100);
        QCOMPARE(recorder.calls, 1);
    }

    void startingAgainDropsTheOlderAnswer()
    {
        ProbeService service;
        service.probePath = QStringLiteral("hold");
        service.parameters = { { "tag", R"({"run":1})" } };
        Recorder recorder;
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(m_server->heldCount(), 1);

        // Starting again on the same object replaces the held run; only the new answer is parsed
        // and reported.
        service.probePath = QStringLiteral("probe");
        service.parameters.clear();
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);
        QCOMPARE(service.parsedText, QStringLiteral(R"({"ok":1})"));

        m_server->releaseAll(); // the first run's answer, if anyone still listened
        QTest::qWait(150);
        QCOMPARE(recorder.calls, 1);
        QCOMPARE(service.parseCount, 1);
    }

    void releaseWhileRunningMeansNoCallback()
    {
        Recorder recorder;
        auto service = std::make_unique<ProbeService>();
        service->probePath = QStringLiteral("hold");
        service->asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(m_server->heldCount(), 1);
        // The service is destroyed while its transfer is held; the later answer must reach no
        // callback, and the client's running count must still drain to zero.
        service.reset();
        m_server->releaseAll();
        QTest::qWait(150);
        QCOMPARE(recorder.calls, 0);
        QTRY_COMPARE(HttpClient::shared().runningCount(), 0);
    }

    void delegateMayReleaseTheRequestInItsCallback()
    {
        Recorder recorder;
        recorder.releaseInCallback = std::make_unique<ProbeService>();
        // The Recorder owns this service and resets it inside the callback.
        recorder.releaseInCallback->asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);
        QVERIFY(!recorder.releaseInCallback);
        QTest::qWait(50);
        QCOMPARE(recorder.calls, 1);
    }

    void destroyedDelegateIsNotCalled()
    {
        ProbeService service;
        service.probePath = QStringLiteral("hold");
        auto recorder = std::make_unique<Recorder>();
        service.asynchronousRequestWithDelegate(recorder.get());
        QTRY_COMPARE(m_server->heldCount(), 1);
        // Recorder is a QObject: once it is destroyed, delegate() reads nullptr, yet the reply is
        // still parsed when it arrives.
        recorder.reset();
        QCOMPARE(service.delegate(), nullptr);
        m_server->releaseAll();
        QTRY_VERIFY(!service.isRunning());
        QCOMPARE(service.parseCount, 1); // the reply is still parsed
    }

    void errorMayBeReadWhileAWorkerRuns()
    {
        // A 200 ms limit against a 2000 ms delay makes each of the three blocking runs fail by
        // time-out, so the worker writes the error while the main thread keeps reading it.
        TimeoutOverride timeout(200);
        ProbeService service;
        service.probePath = QStringLiteral("delay");
        service.parameters = { { "ms", 2000 } };
        std::atomic<bool> done { false };
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (int i = 0; i < 3; ++i)
                service.synchronousRequest();
            done = true;
        }));
        worker->start();
        int reads = 0;
        while (!done) {
            (void)service.error();
            ++reads;
            // Events are processed so the server, which lives on this thread, can take the
            // worker's requests.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QVERIFY(worker->wait(5000));
        QVERIFY(reads > 0);
        // The last run timed out, so an error remains.
        QVERIFY(!service.error().isEmpty());
    }

    void urlParameterEscape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        // The RFC 3986 unreserved characters pass through; each listed reserved character and %
        // become %XX with uppercase hex, and other text is escaped as its UTF-8 bytes.
        QTest::newRow("unreserved stay") << "Az09-._~" << "Az09-._~";
        QTest::newRow("listed characters") << "!*'();:@&=+$,/?%#[]" << "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D";
        QTest::newRow("space and chinese") << QString::fromUtf8("海 贼") << "%E6%B5%B7%20%E8%B4%BC";
    }
    void urlParameterEscape()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(VEXOHttpBaseWebService::urlParameterEscape(text), escaped);
    }

private:
    void useServer(quint16 port)
    {
        // The base ends in a slash and paths such as probe have none; requests arrive at /probe.
        qputenv("INKFOX_APP_SERVER", QByteArray("http://127.0.0.1:") + QByteArray::number(port) + "/");
    }
    // Any string, even an empty one, counts as signed in; signOut's nullopt is the only signed-out
    // state.
    static void signIn(const QString& key)
    {
        VEXOAppGlobalData::shareAppGlobalData().user().setKey(key);
    }
    static void signOut()
    {
        VEXOAppGlobalData::shareAppGlobalData().user().setKey(std::nullopt);
    }

    // Declared before m_server, so it is built before initTestCase writes the device id and
    // destroyed after the server.
    testsupport::TestHome m_home;
    std::unique_ptr<LocalHttpServer> m_server;
};

QTEST_MAIN(TestHttpBaseWebService)
#include "tst_httpbasewebservice.moc"
