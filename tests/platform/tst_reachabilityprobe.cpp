/*
 * Tests ReachabilityProbe against loopback ports: one listening, one just closed, an unroutable
 * address with a short time-out, a timer-driven probe whose server goes away, and blocking probes
 * on the main thread and on a worker. Results arrive asynchronously through the probed and
 * flagsChanged signals and are then read from flags(). The static lastKnownFlags is keyed by host
 * and port, so results recorded by one probe can be read without a probe object. On the main
 * thread, probeBlocking returns 0 at first, and afterwards returns what a worker's blocking probe
 * found.
 */
#include "platform/ReachabilityProbe.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using platform::ReachabilityProbe;
namespace Flag = platform::ReachabilityFlag;

namespace {

// Listening on port 0 lets the system pick a free port; closing the server leaves a port number on
// which nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class TestReachabilityProbe : public QObject {
    Q_OBJECT
private slots:
    void listeningPortIsReachableAndLocal()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        ReachabilityProbe probe("127.0.0.1", server.serverPort());
        QSignalSpy probed(&probe, &ReachabilityProbe::probed);
        probe.probeNow();
        // probeNow only starts the probe: it is still running here, and the result comes later
        // with the probed signal.
        QVERIFY(probe.isProbing());
        QTRY_COMPARE(probed.size(), 1);
        const quint32 flags = probe.flags();
        QVERIFY(flags & Flag::Reachable);
        QVERIFY(flags & Flag::IsLocalAddress);
        QVERIFY(flags & Flag::IsDirect);
        QVERIFY(!(flags & Flag::IsWWAN));
        QCOMPARE(ReachabilityProbe::lastKnownFlags("127.0.0.1", server.serverPort()), flags);
    }

    void closedPortIsUnreachable()
    {
        const quint16 port = closedPort();
        ReachabilityProbe probe("127.0.0.1", port);
        QSignalSpy probed(&probe, &ReachabilityProbe::probed);
        probe.probeNow();
        QTRY_COMPARE(probed.size(), 1);
        // A refused connect sets no flag, but hasResult still tells this answer apart from having
        // no answer yet.
        QCOMPARE(probe.flags(), 0u);
        QVERIFY(probe.hasResult());
        QCOMPARE(ReachabilityProbe::lastKnownFlags("127.0.0.1", port), 0u);
    }

    void probeEndsWithinItsTimeOut()
    {
        // A documentation address: the connect either fails at once or
        // hangs; the probe must answer "down" within its time-out either way.
        ReachabilityProbe probe("192.0.2.1", 9);
        probe.setTimeout(300);
        QSignalSpy probed(&probe, &ReachabilityProbe::probed);
        QElapsedTimer clock;
        clock.start();
        probe.probeNow();
        QTRY_COMPARE_WITH_TIMEOUT(probed.size(), 1, 3000);
        QCOMPARE(probe.flags(), 0u);
        // The 2000 ms bound leaves room for a loaded machine while still failing a probe that
        // ignores its 300 ms time-out.
        QVERIFY(clock.elapsed() < 2000);
    }

    void timerReportsOnlyChanges()
    {
        auto server = std::make_unique<QTcpServer>();
        QVERIFY(server->listen(QHostAddress::LocalHost, 0));
        const quint16 port = server->serverPort();
        ReachabilityProbe probe("127.0.0.1", port);
        probe.setInterval(40);
        QSignalSpy probed(&probe, &ReachabilityProbe::probed);
        QSignalSpy changed(&probe, &ReachabilityProbe::flagsChanged);
        probe.start();
        QTRY_VERIFY(probed.size() >= 3);
        // Several probes at 40 ms intervals but one change: flagsChanged fires only when the flags
        // differ from those of the previous probe.
        QCOMPARE(changed.size(), 1);
        QVERIFY(changed.first().first().toUInt() & Flag::Reachable);

        server.reset(); // the port closes: the next probe reports the loss
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(changed.last().first().toUInt(), 0u);
        probe.stop();
        QVERIFY(!probe.isRunning());
    }

    void blockingProbeOnlyOnWorkerThreads()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const quint16 port = server.serverPort();

        // Main thread: nothing known yet, and no waiting.
        QCOMPARE(ReachabilityProbe::probeBlocking("127.0.0.1", port), 0u);
        // No value at all, not merely 0: nothing has been recorded for this port yet.
        QVERIFY(!ReachabilityProbe::lastKnownFlags("127.0.0.1", port).has_value());

        std::atomic<quint32> flags { 0 };
        std::unique_ptr<QThread> worker(QThread::create(
            [&] { flags = ReachabilityProbe::probeBlocking("127.0.0.1", port, 2000); }));
        worker->start();
        QTRY_VERIFY(worker->isFinished());
        QVERIFY(flags.load() & Flag::Reachable);
        // The main thread now gets the worker's result from the record, without connecting itself.
        QCOMPARE(ReachabilityProbe::probeBlocking("127.0.0.1", port), flags.load());
    }
};

QTEST_MAIN(TestReachabilityProbe)
#include "tst_reachabilityprobe.moc"
