/*
 * Tests Reachability and NetworkReachability in three areas: the rules that turn flag bits into a
 * network status and a local Wi-Fi status, the static observer registry with its several
 * registration forms, and live probing. The observer table shows the status values: 0 means none,
 * 1 means wifi and 2 means WWAN. Live probing runs against a local QTcpServer, whose listening or
 * closed port makes the probed host appear up or down. The registry and the default monitor are
 * process-wide, so cleanup destroys the shared instance after every slot, and slots that set the
 * default monitor URL clear it again before they return.
 */
#include "platform/NotificationCenter.h"
#include "platform/ReachabilityProbe.h"
#include "service/Reachability.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace Flag = platform::ReachabilityFlag;

namespace {

// One-letter aliases for the flag bits keep the table rows short; upper and lower case stand for
// different flags.
constexpr quint32 R = Flag::Reachable;
constexpr quint32 W = Flag::IsWWAN;
constexpr quint32 t = Flag::TransientConnection;
constexpr quint32 c = Flag::ConnectionRequired;
constexpr quint32 C = Flag::ConnectionOnTraffic;
constexpr quint32 i = Flag::InterventionRequired;
constexpr quint32 D = Flag::ConnectionOnDemand;
constexpr quint32 l = Flag::IsLocalAddress;
constexpr quint32 d = Flag::IsDirect;

} // namespace

class TestReachability : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Turns off debug output for the reachability category for the whole run.
        QLoggingCategory::setFilterRules("inkfox.reachability.debug=false");
        // Before any monitor has run, the shared status is 0.
        QCOMPARE(Reachability::currentNetworkStatus(), 0);
    }
    // The registry is static, so each slot starts without the observers or monitors of the
    // previous one.
    void cleanup() { Reachability::destroyShareInstance(); }

    void networkStatusRule_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<int>("status");
        QTest::newRow("nothing") << 0u << 0;
        QTest::newRow("reachable") << R << 1;
        // The local, direct and transient bits don't change a plain reachable result.
        QTest::newRow("reachable, local, direct") << (R | l | d | t) << 1;
        QTest::newRow("reachable over WWAN") << (R | W) << 2;
        // A required connection turns reachable into 0, unless the connection can be made on
        // demand or on traffic without intervention.
        QTest::newRow("connection required") << (R | c) << 0;
        QTest::newRow("required, on demand") << (R | c | D) << 1;
        QTest::newRow("required, on traffic") << (R | c | C) << 1;
        QTest::newRow("on demand needs intervention") << (R | c | D | i) << 0;
        QTest::newRow("on traffic needs intervention") << (R | c | C | i) << 0;
        // The WWAN bit gives 2 even when a connection is required.
        QTest::newRow("WWAN wins over required") << (R | c | W) << 2;
        // Without the Reachable bit, no combination of the other flags yields a status.
        QTest::newRow("everything but reachable") << (W | t | c | C | i | D | l | d) << 0;
    }
    void networkStatusRule()
    {
        QFETCH(quint32, flags);
        QFETCH(int, status);
        QCOMPARE(NetworkReachability::networkStatusForFlags(flags), status);
    }

    void localWiFiRule_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<int>("status");
        // Local Wi-Fi needs both Reachable and IsDirect; the WWAN bit makes no difference here.
        QTest::newRow("reachable and direct") << (R | d) << 1;
        QTest::newRow("direct over WWAN") << (R | d | W) << 1;
        QTest::newRow("reachable only") << R << 0;
        QTest::newRow("direct only") << d << 0;
        QTest::newRow("nothing") << 0u << 0;
    }
    void localWiFiRule()
    {
        QFETCH(quint32, flags);
        QFETCH(int, status);
        QCOMPARE(NetworkReachability::localWiFiStatusForFlags(flags), status);
    }

    void observerHearsByItsRegistration_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("heard"); // for status 0, 1, 2
        // Each row names a registration form and the single log entry expected for statuses 0, 1
        // and 2. For example, opsIgnore logs none for status 2 because its ignore flag is true,
        // while opsHave passes 2 to the have callback.
        QTest::newRow("three operations") << "ops3" << QStringList { "none", "wifi", "wwan" };
        QTest::newRow("have, ignore WWAN") << "opsIgnore" << QStringList { "none", "have1", "none" };
        QTest::newRow("have, WWAN counts") << "opsHave" << QStringList { "none", "have1", "have2" };
        QTest::newRow("three functions") << "blocks3" << QStringList { "none", "wifi", "wwan" };
        QTest::newRow("have functions, ignore WWAN") << "blocksIgnore" << QStringList { "none", "have1", "none" };
        QTest::newRow("have functions, WWAN counts") << "blocksHave" << QStringList { "none", "have1", "have2" };
        QTest::newRow("status callback") << "callback" << QStringList { "all0", "all1", "all2" };
        QTest::newRow("status function") << "callbackBlock" << QStringList { "all0", "all1", "all2" };
    }
    void observerHearsByItsRegistration()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, heard);
        QObject observer;
        QStringList log;
        auto none = [&] { log << "none"; };
        auto wifi = [&] { log << "wifi"; };
        auto wwan = [&] { log << "wwan"; };
        auto have = [&](int s) { log << QStringLiteral("have%1").arg(s); };
        auto all = [&](int s) { log << QStringLiteral("all%1").arg(s); };

        // Covers both the owner-based (QObject) forms and the ownerless function forms; the bool
        // chooses whether WWAN counts as having a network.
        if (kind == "ops3")
            Reachability::addObserver(&observer, none, wifi, wwan);
        else if (kind == "opsIgnore")
            Reachability::addObserver(&observer, none, have, true);
        else if (kind == "opsHave")
            Reachability::addObserver(&observer, none, have, false);
        else if (kind == "blocks3")
            Reachability::addObserver(none, wifi, wwan);
        else if (kind == "blocksIgnore")
            Reachability::addObserver(none, have, true);
        else if (kind == "blocksHave")
            Reachability::addObserver(none, have, false);
        else if (kind == "callback")
            Reachability::addObserver(&observer, all);
        else
            Reachability::addObserver(all);

        for (int status = 0; status <= 2; ++status) {
            log.clear();
            // Exactly one callback must fire for each status, so the log holds a single entry.
            Reachability::sendMsgToObservers(status);
            QCOMPARE(log, QStringList { heard[status] });
        }
    }

    void statusCallbackSilencesEverythingElse()
    {
        QObject observer;
        QStringList log;
        // An entry with every callback set, driven directly, shows which callbacks fire when a
        // status callback is present.
        ReachabilityObserverEntity entry;
        entry.obserser = &observer;
        entry.callback = [&](int s) { log << QStringLiteral("op%1").arg(s); };
        entry.noNetworkCallback = [&] { log << "none"; };
        entry.wifiCallback = [&] { log << "wifi"; };
        entry.haveNetworkCallback = [&](int) { log << "have"; };
        entry.callbackBlock = [&](int s) { log << QStringLiteral("fn%1").arg(s); };
        entry.wifiCallbackBlock = [&] { log << "wifiFn"; };
        entry.sendMsgToObserver(1);
        entry.sendMsgToObserver(0);
        // Only the status callback and the status function run, in that order; the none, wifi and
        // have callbacks set alongside them stay silent.
        QCOMPARE(log, (QStringList { "op1", "fn1", "op0", "fn0" }));
    }

    void goneObserverHearsNothing()
    {
        auto observer = std::make_unique<QObject>();
        int operations = 0, functions = 0;
        Reachability::addObserver(observer.get(), [&](int) { ++operations; });
        Reachability::addObserver([&](int) { ++functions; });
        // Destroying the owner silences its callback, while the function registered without an
        // owner keeps working.
        observer.reset();
        Reachability::sendMsgToObservers(1);
        QCOMPARE(operations, 0);
        QCOMPARE(functions, 1);
    }

    void removalDuringAWalk()
    {
        QObject a, b, c;
        QStringList log;
        Reachability::Handle late;
        // Adds a new observer from inside the walk, once only, since late is set the first time.
        Reachability::addObserver(&a, [&](int) {
            log << "a";
            if (!late)
                late = Reachability::addObserver([&](int) { log << "late"; });
        });
        Reachability::addObserver(&b, [&](int) {
            log << "b";
            // Removes its own registration while it is being called.
            Reachability::removeObserver(&b);
        });
        const auto handle = Reachability::addObserver([&](int) { log << "fn"; });
        Reachability::addObserver(&c, [&](int) { log << "c"; });

        Reachability::sendMsgToObservers(1);
        QCOMPARE(log, (QStringList { "a", "b", "fn", "c" })); // "late" joins after this walk
        log.clear();
        Reachability::removeBlockObserver(handle);
        Reachability::sendMsgToObservers(0);
        // Second walk: b stays removed, the function is gone through its handle, and late now runs
        // after c because it was added last.
        QCOMPARE(log, (QStringList { "a", "c", "late" }));
        // a, c and late remain.
        QCOMPARE(Reachability::observerCount(), 3);
        Reachability::removeAllObserver();
        QCOMPARE(Reachability::observerCount(), 0);
    }

    void notifierReportsUpAndDown()
    {
        // A listening server makes the probe see the host as up; resetting the pointer later
        // closes it so the next probe sees the host as down.
        auto server = std::make_unique<QTcpServer>();
        QVERIFY(server->listen(QHostAddress::LocalHost, 0));
        const quint16 port = server->serverPort();

        QObject observer;
        QList<int> heard;
        Reachability::addObserver(&observer, [&](int s) { heard << s; });
        QList<platform::Notification> posted;
        platform::NotificationCenter::defaultCenter().addObserver(&observer,
            "kNetworkReachabilityChangedNotification",
            [&](const platform::Notification& n) { posted << n; });

        auto object = Reachability::reachabilityWithHostName("127.0.0.1", port);
        QVERIFY(object);
        // Another object for the same host leaves the registry alone.
        auto other = Reachability::reachabilityWithHostName("127.0.0.1", port);
        // An hour between probes, so only the start and the explicit probeNow calls below run a
        // probe.
        object->setProbeInterval(3600000);
        QVERIFY(object->startNotifier());

        // The first probe at start reports 1 to observers once.
        QTRY_COMPARE(heard, QList<int> { 1 });
        QCOMPARE(Reachability::currentNetworkStatus(), 1);
        QCOMPARE(object->currentReachabilityStatus(), 1);
        QCOMPARE(other->currentReachabilityStatus(), 1); // answers from the last probe
        QCOMPARE(posted.size(), 1);
        // The notification carries the probing object and an empty userInfo.
        QCOMPARE(posted.first().object.data(), object.get());
        QVERIFY(posted.first().userInfo.isEmpty());

        object->probeNow(); // same answer: no change reported
        QTest::qWait(100);
        QCOMPARE(heard.size(), 1);

        // With the server closed, the next probe cannot connect and reports 0.
        server.reset();
        object->probeNow();
        QTRY_COMPARE(heard, (QList<int> { 1, 0 }));
        QCOMPARE(Reachability::currentNetworkStatus(), 0);
        // Each change posts one notification, two in all.
        QCOMPARE(posted.size(), 2);

        object->stopNotifier();
        QVERIFY(!object->isNotifierRunning());
    }

    void lastKnownStatusNeverWaits()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        NetworkReachability::setDefaultMonitorUrl(
            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())));

        // known starts as true, so the test shows that the call sets it to false.
        bool known = true;
        // With no result yet, the call returns 0 at once instead of waiting for a probe.
        QCOMPARE(Reachability::lastKnownStatus(&known), 0);
        QVERIFY(!known);
        // The call started the default monitor in the background.
        QTRY_VERIFY(Reachability::defaultMonitor() != nullptr);
        // Once the background probe reaches the listening server, the status becomes 1 and known
        // becomes true.
        QTRY_COMPARE(Reachability::lastKnownStatus(&known), 1);
        QVERIFY(known);
        QCOMPARE(Reachability::currentNetworkStatus(), 1);
        // Clearing the URL keeps this setting from reaching later slots.
        NetworkReachability::setDefaultMonitorUrl(QUrl());
    }

    // The default monitor follows the server's address: one made for an
    // earlier address is replaced, so the new address gets its answer.
    void defaultMonitorFollowsTheServerAddress()
    {
        QTcpServer up;
        QVERIFY(up.listen(QHostAddress::LocalHost, 0));
        NetworkReachability::setDefaultMonitorUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(up.serverPort())));
        bool known = false;
        // The comma expression calls lastKnownStatus for its effect on known and then tests known,
        // so QTRY polls until a result exists.
        QTRY_VERIFY((Reachability::lastKnownStatus(&known), known));
        QCOMPARE(Reachability::lastKnownStatus(), 1);
        QVERIFY(Reachability::defaultMonitor());
        QCOMPARE(Reachability::defaultMonitor()->port(), up.serverPort());

        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        // Reserves a port and closes it so nothing listens there; a monitor for that port must
        // answer 0.
        const quint16 gone = closed.serverPort();
        closed.close();
        NetworkReachability::setDefaultMonitorUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(gone)));
        // Polls until the replacement monitor for the new port has an answer.
        QTRY_VERIFY((Reachability::lastKnownStatus(&known), known));
        QCOMPARE(Reachability::lastKnownStatus(), 0);
        QCOMPARE(Reachability::defaultMonitor()->port(), gone);

        // Starting again for the same address keeps the monitor.
        Reachability* second = Reachability::defaultMonitor();
        Reachability::startDefaultMonitor();
        QCOMPARE(Reachability::defaultMonitor(), second);
        NetworkReachability::setDefaultMonitorUrl(QUrl());
    }

    // Nobody hears what the default monitor finds while no observer waits
    // for a change: it opens no connection to the server by itself then,
    // only when asked for the status.
    void defaultMonitorLooksByItselfOnlyForObservers()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        // Counts each accepted connection and discards its socket, so connections measures how
        // often the monitor looked.
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                socket->deleteLater();
            }
        });
        NetworkReachability::setDefaultMonitorUrl(
            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())));
        Reachability::startDefaultMonitor();
        Reachability* monitor = Reachability::defaultMonitor();
        QVERIFY(monitor);
        // At a 20 ms interval, the monitor would make many connections within 300 ms if it probed
        // on its own.
        monitor->setProbeInterval(20);
        QTRY_COMPARE(connections, 1); // its first look, as it starts
        QTest::qWait(300);
        QCOMPARE(connections, 1);

        QObject observer;
        Reachability::addObserver(&observer, [](int) {});
        // With an observer registered, it probes on its interval, so several connections arrive
        // quickly.
        QTRY_VERIFY(connections >= 4);
        Reachability::removeObserver(&observer);
        QTest::qWait(100); // a look under way ends
        const int after = connections;
        QTest::qWait(300);
        // After the observer is removed, the count stays where it was.
        QCOMPARE(connections, after);

        // Asking for the status causes exactly one more connection.
        Reachability::lastKnownStatus();
        QTRY_COMPARE(connections, after + 1);
        NetworkReachability::setDefaultMonitorUrl(QUrl());
    }

    void badHostMakesNoObject()
    {
        // An empty host, an unresolvable .invalid host with port 0, and a null address each give
        // no object.
        QVERIFY(!Reachability::reachabilityWithHostName(QString()));
        QVERIFY(!Reachability::reachabilityWithHostName("example.invalid", 0));
        QVERIFY(!NetworkReachability::reachabilityWithAddress(QHostAddress(), 80));
        // The local Wi-Fi object is created and reports a local Wi-Fi reference.
        QVERIFY(NetworkReachability::reachabilityForLocalWiFi()->localWiFiRef());
    }
};

// Generates main, which runs every private slot with cleanup after each one.
QTEST_MAIN(TestReachability)
#include "tst_reachability.moc"
