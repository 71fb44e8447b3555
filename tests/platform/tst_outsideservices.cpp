/*
 * Tests the app's outside-service clients, which keep their work local: statistics events and
 * shares become JSON lines in files under a storage folder, while share results and device tokens
 * arrive later through the event loop. A single-instance channel hands messages from a second
 * start to the one already running. initTestCase points OutsideServiceSettings at a test home
 * before anything is written, and the clients are shared singletons, so state such as a started
 * statistics client carries from one test into the next. The jsonLines helper and the two recorder
 * delegates turn files and callbacks into values the tests can compare.
 */
#include "platform/OutsideServiceSettings.h"
#include "platform/QQClient.h"
#include "platform/RemoteNotifications.h"
#include "platform/ShareClient.h"
#include "platform/SingleInstance.h"
#include "platform/StatisticsClient.h"
#include "support/SmallDisk.h"
#include "support/TestHome.h"

#ifdef INKFOX_HAVE_DEVSITE
#include <devsite/DevSite.h>
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Reads a JSON-lines file into one object per non-blank line; a missing file gives an empty list,
// and a line that does not parse becomes an empty object rather than being skipped.
QList<QJsonObject> jsonLines(const QString& path)
{
    QList<QJsonObject> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

// Counts each delegate callback so the sign-in test can wait for logins, refusals and offline
// reports separately.
struct QQRecorder : platform::QQClientDelegate {
    int logins = 0;
    int refusals = 0;
    int offline = 0;
    void tencentDidLogin(platform::QQClient*) override { ++logins; }
    void tencentDidNotLogin(platform::QQClient*, bool) override { ++refusals; }
    void tencentDidNotNetWork(platform::QQClient*) override { ++offline; }
};

// Keeps every device token in arrival order so a later registration can be compared with the
// first.
struct TokenRecorder : platform::RemoteNotificationsDelegate {
    QList<QByteArray> tokens;
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& token) override { tokens.append(token); }
};

} // namespace

class TestOutsideServices : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    // The storage folder set in initTestCase; a test that points elsewhere puts it back
    // afterwards.
    QString m_folder;

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<testsupport::TestHome>();
        m_folder = m_home->filePath("services/");
        // Must run before the singletons write anything, so their log, outbox and images land
        // inside the test home.
        platform::OutsideServiceSettings::setStorageFolder(m_folder);
    }

    void statisticsKeepsEventsLocallyWithoutTheKey()
    {
        platform::StatisticsClient& stats = platform::StatisticsClient::shared();
        stats.event("before-start"); // not started: dropped
        // The zero is expected back as reportPolicy and the channel as a field of the start
        // record; the app key must not be written at all.
        stats.startWithAppkey("SECRET-APP-KEY", 0, "devchannel");
        stats.event("open_comic", "101");
        // Exactly two lines, the start record and open_comic, which shows that the event sent
        // before startWithAppkey wrote nothing.
        const QList<QJsonObject> lines = jsonLines(platform::StatisticsClient::logFilePath());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).value("event").toString(), QStringLiteral("start"));
        QCOMPARE(lines.at(0).value("channel").toString(), QStringLiteral("devchannel"));
        QCOMPARE(lines.at(0).value("reportPolicy").toInt(), 0);
        QCOMPARE(lines.at(1).value("event").toString(), QStringLiteral("open_comic"));
        QCOMPARE(lines.at(1).value("label").toString(), QStringLiteral("101"));
        QFile log(platform::StatisticsClient::logFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The raw bytes are scanned as well, because the key could sit in a field that the JSON
        // checks above never read.
        QVERIFY(!log.readAll().contains("SECRET-APP-KEY"));
    }

    // A full disk leaves the statistics log and the share outbox as they
    // were, never ending in a cut record; the next record after room comes
    // back follows whole.
    void fullDiskLeavesNoCutRecords()
    {
        const QString folder = m_home->filePath("small-services/");
        testsupport::SmallDisk disk;
        if (!disk.mount(folder, 64))
            QSKIP("cannot mount a small file system here");
        platform::OutsideServiceSettings::setStorageFolder(folder);
        // Restore resets the storage folder when the test returns, including after a failed check,
        // so later tests write to m_folder again.
        struct Restore {
            QString folder;
            ~Restore() { platform::OutsideServiceSettings::setStorageFolder(folder); }
        } restore { m_folder };
        platform::StatisticsClient& stats = platform::StatisticsClient::shared();
        stats.startWithAppkey("KEY", 0, "devchannel");
        // With the filler taking up the room, the 12000-character label and share text cannot be
        // written, and neither write may leave a partial line behind.
        disk.fill(4096);
        stats.event("open_comic", QString(12000, QLatin1Char('x')));
        QList<int> codes;
        platform::ShareClient::shared().postSNS({ "sina" }, QString(12000, QLatin1Char('y')), QImage(),
            [&codes](int code) { codes.append(code); });
        // The failed outbox write is expected to report 500 to the callback exactly once.
        QTRY_COMPARE(codes, QList<int> { 500 });

        // Removing the filler file gives the room back, so the next event can be written whole.
        QFile::remove(disk.fillerPath());
        stats.event("open_comic", "101");
        // Every non-empty line of both files must parse; a file that cannot be opened means
        // nothing was written, which also passes.
        for (const QString& path : { platform::StatisticsClient::logFilePath(), platform::ShareClient::outboxFilePath() }) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue; // nothing written at all
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (line.isEmpty())
                    continue;
                QJsonParseError error;
                QJsonDocument::fromJson(line, &error);
                QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(path + ": a cut record"));
            }
        }
        const QList<QJsonObject> lines = jsonLines(platform::StatisticsClient::logFilePath());
        QVERIFY(!lines.isEmpty());
        // The last record must be the one written after the room came back.
        QCOMPARE(lines.last().value("label").toString(), QStringLiteral("101"));
    }

    void sharesGoToTheOutboxAndCompleteWith200()
    {
        platform::ShareClient& share = platform::ShareClient::shared();
        // Extra data is keyed by platform name and is expected under extra in the outbox record.
        share.setExtraData("wxtimeline", { { "title", "好漫画" }, { "url", "http://127.0.0.1/c/101" } });
        QImage cover(40, 60, QImage::Format_RGB32);
        cover.fill(Qt::red);
        QList<int> codes;
        share.postSNS({ "wxtimeline", "sina" }, "推荐一部漫画", cover, [&codes](int code) { codes.append(code); });
        QVERIFY(codes.isEmpty()); // never from inside the call
        QTRY_COMPARE(codes, QList<int> { 200 });
        const QList<QJsonObject> posts = jsonLines(platform::ShareClient::outboxFilePath());
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().value("text").toString(), QStringLiteral("推荐一部漫画"));
        // One outbox record covers both platforms, listed together under platforms.
        QCOMPARE(posts.first().value("platforms").toArray().size(), 2);
        QCOMPARE(posts.first().value("extra").toObject().value("wxtimeline").toObject().value("title").toString(),
            QStringLiteral("好漫画"));
        const QString image = posts.first().value("image").toString();
        // The image is stored as a bare file name relative to the storage folder, and the cover
        // saved there must keep its 40 by 60 size.
        QVERIFY(!image.contains('/'));
        QCOMPARE(QImage(QDir(m_folder).filePath(image)).size(), QSize(40, 60));
    }

    void shareClientTakesOnlyItsOwnUrls()
    {
        platform::ShareClient& share = platform::ShareClient::shared();
        // Before any app id is set, a URL with that scheme is not claimed.
        QVERIFY(!share.handleOpenURL(QUrl("wx778899://oauth?code=1")));
        share.setWXAppId("wx778899", "secret", "http://127.0.0.1/");
        share.setQQAppId("100424468", "key", "http://127.0.0.1/");
        // Once both app ids are set, their schemes are claimed; the app's own scheme, http and an
        // empty URL are still refused.
        QVERIFY(share.handleOpenURL(QUrl("wx778899://oauth?code=1")));
        QVERIFY(share.handleOpenURL(QUrl("QQ05fc5b14://response_from_qq?source=qq")));
        QVERIFY(!share.handleOpenURL(QUrl("inkfox://%7B%7D")));
        QVERIFY(!share.handleOpenURL(QUrl("http://127.0.0.1/")));
        QVERIFY(!share.handleOpenURL(QUrl()));
    }

    void deviceTokenComesAfterRegistration()
    {
        TokenRecorder recorder;
        // The 7 is passed through as the type mask and is read back unchanged by registeredTypes.
        platform::RemoteNotifications::shared().registerForRemoteNotificationTypes(7, &recorder);
        QCOMPARE(platform::RemoteNotifications::shared().registeredTypes(), 7);
        // The token must arrive later through the event loop, never from inside the registration
        // call.
        QVERIFY(recorder.tokens.isEmpty());
        QTRY_COMPARE(recorder.tokens.size(), 1);
        QCOMPARE(recorder.tokens.first().size(), 32);
        platform::RemoteNotifications::shared().registerForRemoteNotificationTypes(7, &recorder);
        QTRY_COMPARE(recorder.tokens.size(), 2);
        QCOMPARE(recorder.tokens.at(1), recorder.tokens.at(0)); // one token per install
    }

#ifdef INKFOX_HAVE_DEVSITE
    void qqSignInAsksTheSite()
    {
        QTemporaryDir data;
        devsite::DevSite site;
        QVERIFY(site.start(0, data.path()));
        platform::OutsideServiceSettings::setServiceBaseUrl(site.appBaseUrl());
        QQRecorder recorder;
        platform::QQClient client("100200", &recorder);
        QVERIFY(client.authorize({ "get_user_info" }));
        QVERIFY(!client.authorize({ "get_user_info" })); // one at a time
        QTRY_COMPARE(recorder.logins, 1);
        devsite::OpenIdentity qq;
        for (const devsite::OpenIdentity& id : site.openIdentities()) {
            if (id.siteMark == "qq")
                qq = id;
        }
        // The token and open id held by the client must equal the identity the site recorded for
        // qq.
        QCOMPARE(client.accessToken(), qq.accessToken);
        QCOMPARE(client.openId(), qq.openId);
        QVERIFY(client.expirationDate() > QDateTime::currentDateTimeUtc());

        // The fault makes the authorize endpoint answer HTTP 500, which the delegate sees as a
        // refusal; once the site is stopped, the failure is reported as offline.
        site.setFault("open/qq/authorize", { devsite::Fault::Http500, 0, 1 });
        QVERIFY(client.authorize({}));
        QTRY_COMPARE(recorder.refusals, 1);
        site.stop();
        QVERIFY(client.authorize({}));
        QTRY_COMPARE(recorder.offline, 1);
    }
#endif

    void singleInstanceHandsMessagesToTheRunningOne()
    {
        // The process id keeps the server name unique to this run, so no other instance answers.
        const QString name = QStringLiteral("inkfox-test-%1").arg(QCoreApplication::applicationPid());
        // With nobody listening, the send must fail within the limit given as its last argument.
        QVERIFY(!platform::SingleInstance::sendToRunning(name, { { "url", "x" } }, 300));
        platform::SingleInstance running(name);
        QVERIFY(running.listen());
        platform::SingleInstance second(name);
        QVERIFY(!second.listen()); // a live instance holds the name
        QSignalSpy received(&running, &platform::SingleInstance::messageReceived);
        bool handed = false;
        // Sending from another thread leaves the main thread free to run the event loop that the
        // listening instance needs; QTRY_VERIFY runs that loop until the sender ends.
        QThread* sender = QThread::create([&] {
            handed = platform::SingleInstance::sendToRunning(
                name, { { "url", "inkfox://%7B%7D" }, { "source", "com.example.browser" } });
        });
        sender->start();
        QTRY_VERIFY(sender->isFinished());
        // The thread is deleted only after it has finished, because destroying a running QThread
        // aborts the process.
        delete sender;
        QVERIFY(handed);
        QCOMPARE(received.size(), 1);
        const QJsonObject message = received.first().first().toJsonObject();
        QCOMPARE(message.value("url").toString(), QStringLiteral("inkfox://%7B%7D"));
        QCOMPARE(message.value("source").toString(), QStringLiteral("com.example.browser"));
    }

    void secondStartOfTheAppHandsItsUrlOver()
    {
        // The app binary is looked for beside the test build, and the test is skipped when it is
        // not there.
        const QString app = QCoreApplication::applicationDirPath() + "/../src/inkfox";
        if (!QFileInfo(app).isExecutable())
            QSKIP("the app is not built");
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child gets its own home, a file secret backend, an offscreen display and a local
        // server address, so the run stays on this machine.
        env.insert("INKFOX_HOME", home.path());
        env.insert("INKFOX_SECRET_BACKEND", "file");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("INKFOX_APP_SERVER", "http://127.0.0.1:9/");
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(app);
        QVERIFY(first.waitForStarted());
        // The first start listens on the name of its user and data folder
        // once its window is up.
        const QByteArray ownHome = qgetenv("INKFOX_HOME");
        // defaultServerName depends on INKFOX_HOME, so the variable holds the child's home only
        // while the name is computed and is then restored.
        qputenv("INKFOX_HOME", home.path().toLocal8Bit());
        const QString name = platform::SingleInstance::defaultServerName();
        qputenv("INKFOX_HOME", ownHome);
        QElapsedTimer waited;
        waited.start();
        // Polls every 100 ms until the first start answers, failing if that process ends or if 60
        // seconds pass.
        while (!platform::SingleInstance::sendToRunning(name, { { "activate", true } }, 500)) {
            QVERIFY2(first.state() == QProcess::Running, "the first start ended");
            QVERIFY2(waited.elapsed() < 60000, "the first start never listened");
            QTest::qWait(100);
        }
        // A second start hands its URL over and ends at once.
        QProcess second;
        second.setProcessEnvironment(env);
        // The second start must exit normally with code 0 while the first one keeps running.
        second.start(app, { "--open-url", "inkfox://%7B%7D", "--source", "com.apple.mobilesafari" });
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        // terminate asks the first start to quit, and kill follows if it has not ended within 10
        // seconds.
        QVERIFY(first.waitForFinished(10000) || (first.kill(), first.waitForFinished(5000)));
    }
};

// QTEST_MAIN provides the application object and the event loop that the QTRY checks and the
// queued callbacks rely on.
QTEST_MAIN(TestOutsideServices)
#include "tst_outsideservices.moc"
