#include "library/VEXODownloadNetwork.h"
#include "support/ScriptedServer.h"
#include "support/TestHome.h"
#include "support/TestWaits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

const char* const kStopRun = "--stop-run";

// A stop while a transfer runs, in a process of its own (the application
// object of a test cannot go away while the test runs): a worker waits for
// a request the silent server never answers; the application object goes
// first when `withoutApplication`, as at the end of every program whose
// engine is shut down by its parent the application. Prints what the
// stop did; exits 0 when it ended the thread at once and the worker heard
// its transfer cancelled.
int stopRun(int argc, char** argv, bool withoutApplication)
{
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 3;
    VEXODownloadNetwork network(1);
    platform::HttpRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/silent").arg(server.serverPort()));
    platform::HttpResult result;
    std::thread worker([&] { result = network.transfer(1, 0, request, {}, {}); });
    // The transfer is running once its connection is in.
    const bool connected = server.waitForNewConnection(testsupport::waitMs(10000));
    if (withoutApplication)
        app.reset();
    QElapsedTimer elapsed;
    elapsed.start();
    // Both the stop's own limit and what counts as prompt grow with the
    // sanitizer: a stop that waits out its limit fails either way.
    const bool ended = network.stop(testsupport::waitMs(2000));
    const qint64 stopMs = elapsed.elapsed();
    worker.join();
    std::printf("connected %d ended %d stopMs %lld error %d cancelled %d\n", int(connected), int(ended),
        qlonglong(stopMs), int(result.networkError), int(result.cancelled));
    std::fflush(stdout);
    const bool promptly = ended && stopMs < testsupport::waitMs(1000);
    return connected && promptly && result.networkError == QNetworkReply::OperationCanceledError ? 0 : 1;
}

} // namespace

class TestDownloadNetwork : public QObject {
    Q_OBJECT

private slots:
    void stopEndsTheThreadWhileATransferRuns_data();
    void stopEndsTheThreadWhileATransferRuns();
    void stopReturnsOnceTheThreadsOwnDataIsGone();
    void redirectsAndCompressedBodiesStayOnTheKeptConnection();
};

void TestDownloadNetwork::stopEndsTheThreadWhileATransferRuns_data()
{
    QTest::addColumn<QString>("application");
    QTest::newRow("with the application") << QStringLiteral("with");
    QTest::newRow("after the application went") << QStringLiteral("without");
}

void TestDownloadNetwork::stopEndsTheThreadWhileATransferRuns()
{
    QFETCH(QString, application);
    testsupport::TestHome home;
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(kStopRun), application });
    QVERIFY(run.waitForFinished(testsupport::waitMs(30000)));
    const QByteArray output = run.readAll();
    QVERIFY2(!output.contains("did not end"), output.constData());
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output.constData());
}

// What the network thread keeps for itself (a library's per-thread state,
// such as the error state of libcurl's TLS library) is freed by the
// thread's own end, after its function returned: stop() returns only once
// that is done, so an exit right after it never races it (the exit takes
// such a library's keys away first, and the state was never freed).
void TestDownloadNetwork::stopReturnsOnceTheThreadsOwnDataIsGone()
{
    static std::atomic<bool> networkThreadsDataFreed { false };
    struct PerThread {
        const bool onNetworkThread
            = QThread::currentThread()->objectName() == QLatin1String("download-network");
        ~PerThread()
        {
            // Long enough that a stop not waiting for it returns first.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (onNetworkThread)
                networkThreadsDataFreed = true;
        }
    };
    VEXODownloadNetwork network(1);
    bool networkThreadAsked = false;
    // Asked on the network thread as the request's turn comes; no longer
    // wanted, the request never goes out.
    const platform::HttpResult result
        = network.transfer(1, 0, platform::HttpRequest::get(QUrl(QStringLiteral("http://127.0.0.1:9/never"))),
            [&networkThreadAsked] {
                thread_local PerThread perThread;
                networkThreadAsked = perThread.onNetworkThread;
                return false;
            },
            {});
    QVERIFY(networkThreadAsked);
    QCOMPARE(result.networkError, QNetworkReply::OperationCanceledError);
    QVERIFY(network.stop(testsupport::waitMs(5000)));
    QVERIFY2(networkThreadsDataFreed, "stop() returned before the thread's own data was freed");
}

// A redirect and a compressed body are the network's own to take: each
// arrives whole on the one connection it keeps, as a plain reply does,
// not on another client's connections.
void TestDownloadNetwork::redirectsAndCompressedBodiesStayOnTheKeptConnection()
{
    QByteArray page(200000, Qt::Uninitialized);
    for (qsizetype i = 0; i < page.size(); ++i)
        page[i] = char('a' + i % 19);
    const QByteArray zlib = qCompress(page).mid(4);
    testsupport::ScriptedServer server({ { "HTTP/1.1 302 Found\r\nLocation: /moved.png\r\nContent-Length: 0\r\n\r\n" },
        { "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nmoved" },
        { "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: " + QByteArray::number(zlib.size())
            + "\r\n\r\n" + zlib } });
    VEXODownloadNetwork network(1);
    std::vector<platform::HttpResult> results;
    std::atomic<bool> done { false };
    // The worker waits in transfer(); this thread serves the replies.
    std::thread worker([&] {
        results.push_back(network.transfer(1, 0, platform::HttpRequest::get(server.url()), {}, {}));
        results.push_back(
            network.transfer(2, 0, platform::HttpRequest::get(server.url(QStringLiteral("/next.png"))), {}, {}));
        done = true;
    });
    const bool ended = QTest::qWaitFor([&] { return done.load(); }, testsupport::waitMs(20000));
    network.stop();
    worker.join();
    QVERIFY(ended);
    QCOMPARE(results.size(), size_t(2));
    QVERIFY2(results[0].hasReply(), qPrintable(results[0].error));
    QCOMPARE(results[0].body, QByteArray("moved"));
    QVERIFY2(results[1].hasReply(), qPrintable(results[1].error));
    QCOMPARE(results[1].body, page);
    QCOMPARE(server.requests().size(), 3);
    QVERIFY(server.requests().at(1).startsWith("GET /moved.png HTTP/1.1\r\n"));
    QCOMPARE(server.connections(), 1);
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kStopRun) == 0)
        return stopRun(argc, argv, std::strcmp(argv[2], "without") == 0);
    QCoreApplication app(argc, argv);
    TestDownloadNetwork test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloadnetwork.moc"
