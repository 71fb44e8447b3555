#include "app/VEXOAppDelegate.h"
#include "state/VEXOAppGlobalData.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "catalogue/VEXORecommentView.h"
#include "catalogue/VEXOSearchView.h"
#include "common/VEXONetWorkNoLinking.h"
#include "common/VEXOUtility.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/DiskWriter.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOScreenMakers.h"
#include "platform/FeedbackClient.h"
#include "platform/ImageLibrary.h"
#include "platform/ImageButton.h"
#include "platform/NotificationCenter.h"
#include "platform/OutsideServiceSettings.h"
#include "platform/ProgressHUD.h"
#include "platform/RemoteImageLoader.h"
#include "platform/RemoteNotifications.h"
#include "platform/ShareClient.h"
#include "platform/TabletWindow.h"
#include "platform/ThreadHandOff.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "platform/WeiboClient.h"
#include "service/NetworkReachability.h"
#include "service/VEXOAutoLoginService.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXOPersistenceManager.h"
#include "library/VEXOBookshelfView.h"
#include "library/VEXOBoolshelf.h"
#include "platform/QQClient.h"
#include "support/MainThreadSyncs.h"
#include "support/Person.h"
#include "support/LocalHttpServer.h"
#include "support/QueuedInput.h"
#include "support/StandInWindowSystem.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"
#include "support/TestWaits.h"
#include "support/UrlRecorder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <optional>


namespace {

// Counts the posts of one notification name while it lives.
class Listener : public QObject {
public:
    explicit Listener(const QString& name)
    {
        platform::NotificationCenter::defaultCenter().addObserver(this, name, [this](const platform::Notification& n) {
            posts.append(n.userInfo);
        });
    }
    QList<QVariantMap> posts;
};

// Keeps every window's exposure from it while it lives: a display that
// is slow to show the app's first frame.
class LateFirstFrame : public QObject {
public:
    LateFirstFrame() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every event the main thread delivers passes here, the calls other
        // threads queued too: its type is read as the sanitizer is told.
        return platform::deliveredEventType(event) == QEvent::Expose && watched->isWindowType();
    }
};

// Records the addresses the app asks the system to open.
QList<platform::AlertView*> alertsTitled(const QString& title)
{
    QList<platform::AlertView*> found;
    for (platform::AlertView* alert : platform::AlertView::visibleAlerts()) {
        if (alert->title() == title)
            found.append(alert);
    }
    return found;
}

void closeAlerts()
{
    qDeleteAll(platform::AlertView::visibleAlerts());
}

} // namespace

class TestAppDelegate : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
#ifdef INKFOX_HAVE_DEVSITE
    std::unique_ptr<testsupport::StandInSite> m_site;
#endif
    std::unique_ptr<VEXOAppDelegate> m_delegate;
    testsupport::UrlRecorder m_urls;

    // A start of the app against the stand-in site; waits until the start-up
    // probe has answered.
    bool start(bool* reachable = nullptr)
    {
        m_delegate.reset();
        closeAlerts();
        m_delegate = std::make_unique<VEXOAppDelegate>();
        QSignalSpy checked(m_delegate.get(), &VEXOAppDelegate::startupNetworkChecked);
        m_delegate->didFinishLaunching();
        if (!checked.wait(testsupport::waitMs(10000)))
            return false;
        if (reachable)
            *reachable = checked.first().first().toBool();
        return true;
    }

#ifdef INKFOX_HAVE_DEVSITE
    int requestsTo(const QString& path) const
    {
        int n = 0;
        for (const devsite::RequestRecord& r : m_site->requestLog())
            n += r.path == path;
        return n;
    }

    // A start while the site is away, which the app's watch on it (it lives
    // as long as the process) has seen go, as a device that was online
    // before has. True when the start-up probe found it away and the window
    // is shown.
    bool startWithoutTheSite()
    {
        m_site->stop();
        if (!QTest::qWaitFor([] { return !VEXOUtility::isExistenceNetwork(); }, 10000))
            return false;
        bool reachable = true;
        return start(&reachable) && !reachable && QTest::qWaitForWindowExposed(m_delegate->window());
    }

    // The site goes and comes back once more, and the app has seen both.
    bool siteAwayAndBackAgain()
    {
        m_site->stop();
        if (!QTest::qWaitFor([] { return !VEXOUtility::isExistenceNetwork(); }, 10000) || !m_site->startAgain()
            || !QTest::qWaitFor([] { return VEXOUtility::isExistenceNetwork(); }, 10000))
            return false;
        QTest::qWait(300);
        return true;
    }

    // The user record the site hands out for a login key.
    QJsonObject siteUser(const QString& key)
    {
        QNetworkAccessManager manager;
        QUrl url = m_site->appBaseUrl().resolved(QUrl("v3/app/ios/pad/member/autologin"));
        url.setQuery("key=" + QUrl::toPercentEncoding(key));
        QNetworkReply* reply = manager.get(QNetworkRequest(url));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject root = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return root.value("data").toObject().value("returnData").toObject().value("user").toObject();
    }
#endif

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        platform::UserDefaults::standard().setValue("BackgroundTaskSeconds", 0);
        QDesktopServices::setUrlHandler("http", &m_urls, "open");
#ifdef INKFOX_HAVE_DEVSITE
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY(m_site->start(1, true));
#endif
    }

    void cleanup()
    {
        m_delegate.reset();
        closeAlerts();
#ifdef INKFOX_HAVE_DEVSITE
        if (!m_site->isRunning())
            QVERIFY(m_site->startAgain());
#endif
        if (auto* feedback = platform::FeedbackClient::current())
            delete feedback;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::DeviceScreen::mainScreen().setOrientation(platform::Orientation::LandscapeRight);
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler("http");
    }

    // Runs first: the home is fresh.
    void firstStartUnderAFreshHome()
    {
#ifndef INKFOX_HAVE_DEVSITE
        QSKIP("needs the stand-in site");
#else
        QVERIFY(!QFileInfo::exists(VEXOPersistenceManager::appStatusFile()));
        bool reachable = false;
        QVERIFY(start(&reachable));
        QVERIFY(reachable);
        for (const QString& folder : { VEXOUtility::getUserDataDirectory(), VEXOUtility::getSupportDataDirectory(),
                 VEXOUtility::comicBookDirectory() })
            QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        QVERIFY(QFileInfo::exists(VEXOPersistenceManager::dbFile()));
        QCOMPARE(VEXOAppGlobalData::loadAppStatus()->appOpenCount(), 1);
        // The object store opens once the root screen is shown (nothing of
        // its first frame reads it), before the shelf and the download
        // engine, which read it.
        QCOMPARE(m_delegate->launchSteps().mid(0, 7),
            (QStringList { "outside services", "folders", "global data", "root screen", "object store", "bookshelf",
                "download manager" }));

        // The window is the tablet screen with the root screen and, at the
        // first start, the welcome pager; no rating prompt.
        platform::TabletWindow* window = m_delegate->window();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Inkfox"));
        QCOMPARE(window->size(), QSize(1024, 768));
        QCOMPARE(window->rootView(), m_delegate->rootViewController());
        QVERIFY(m_delegate->rootViewController()->welcomeView());
        QVERIFY(alertsTitled("温馨提醒").isEmpty());
        QCOMPARE(m_delegate.get(), VEXOAppDelegate::sharedDelegate());
        QVERIFY(!m_delegate->isTucao());
        QVERIFY(!m_delegate->isWeiboLogin());
        QVERIFY(m_delegate->weiboLoginArr().isEmpty());

        // Both start-up requests went out side by side.
        QTRY_COMPARE(requestsTo("v3/app/ios/pad/member/autologin"), 1);
        QTRY_COMPARE(requestsTo("v3/app/ios/pad/version/newVersion"), 1);

        // Ctrl+R turns the screen.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        person::key(window, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(window->size(), QSize(768, 1024));

        // A second start (its own process, the same home) counts 2 and shows
        // no welcome pager. The first run ends first, and a run's end writes
        // what it still holds (the version check's answer may have asked for
        // a save of the app status just now): a write of the first run
        // landing after the second start's would put its count back.
        m_delegate.reset();
        QVERIFY(platform::DiskWriter::shared().flush());
        QProcess second;
        second.start(QCoreApplication::applicationFilePath(), { "--second-start" });
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(second.readAllStandardOutput()).trimmed(), QStringLiteral("count=2 welcome=0"));
        QCOMPARE(VEXOAppGlobalData::loadAppStatus()->appOpenCount(), 2);
#endif
    }

    void ratingPromptOnExactlyTheTwentiethStart_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("prompt");
        QTest::newRow("19th") << 18 << false;
        QTest::newRow("20th") << 19 << true;
        QTest::newRow("21st") << 20 << false;
    }

    void ratingPromptOnExactlyTheTwentiethStart()
    {
        QFETCH(int, before);
        QFETCH(bool, prompt);
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(before);
        QVERIFY(start());
        const QList<platform::AlertView*> alerts = alertsTitled("温馨提醒");
        QCOMPARE(alerts.size(), prompt ? 1 : 0);
        QCOMPARE(m_delegate->alertType(), prompt ? int(VEXOAppDelegate::RatingAlert) : -1);
        if (!prompt)
            return;
        // Shown over the visible window.
        QCOMPARE(alerts.first()->window(), m_delegate->window());
        QCOMPARE(alerts.first()->message(), QStringLiteral("你喜欢这个应用吗？"));
        QCOMPARE(alerts.first()->buttonTitles(), (QStringList { "喜欢", "不喜欢" }));
    }

    void ratingAnswers()
    {
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(19);
        QVERIFY(start());
        m_urls.opened.clear();
        PERSON_TAP(alertsTitled("温馨提醒").first()->button(0));
        QCOMPARE(m_urls.opened.size(), 1);
        QVERIFY(m_urls.opened.first().toString().endsWith("z/app/mobile/ipad.html"));

        // "不喜欢" opens the feedback screen; its text goes to the site.
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(19);
        QVERIFY(start());
        PERSON_TAP(alertsTitled("温馨提醒").first()->button(1));
        platform::FeedbackClient* feedback = platform::FeedbackClient::current();
        QVERIFY(feedback);
        QVERIFY(feedback->isVisible());
        QSignalSpy sent(feedback, &platform::FeedbackClient::sent);
        PERSON_TAP(feedback->sendButton());
        QCOMPARE(feedback->statusText(), QStringLiteral("请输入反馈内容"));
        PERSON_TAP(feedback->textView());
        person::type(feedback->textView(), QStringLiteral("more comics please"));
        PERSON_TAP(feedback->sendButton());
#ifdef INKFOX_HAVE_DEVSITE
        QVERIFY(sent.wait(testsupport::waitMs(10000)));
        QTRY_VERIFY(!platform::FeedbackClient::current());
        QCOMPARE(requestsTo("outside/feedback"), 1);
#endif
    }

    // A tap made 100 ms after the twentieth start's window came up, before
    // the rating prompt was drawn, and read by the app after the prompt
    // was on screen (a loaded machine): it does not answer the prompt, which
    // stays for the person to read, and goes where the finger was. On the
    // dock's 书架 the shelf opens behind the prompt; where 喜欢 later came
    // there is nothing, and nothing opens. A tap after the person has read
    // the prompt answers it.
    void anEarlyTapOnTheTwentiethStart_data()
    {
        QTest::addColumn<bool>("onTheDock");
        QTest::newRow("where 喜欢 comes") << false;
        QTest::newRow("on the dock's 书架") << true;
    }
    void anEarlyTapOnTheTwentiethStart()
    {
        QFETCH(bool, onTheDock);
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(19);
        m_delegate.reset();
        closeAlerts();
        // A window system whose clock the app has not seen before.
        StandInWindowSystem windowSystem(qint64(QTest::lastMouseTimestamp) + 10'000'000);
        m_delegate = std::make_unique<VEXOAppDelegate>();
        m_delegate->didFinishLaunching();
        const qint64 mapped = windowSystem.now();
        std::optional<QueuedInput> tap;
        QWidget* shelfEntry = platform::viewWithTag(m_delegate->rootViewController(), 105);
        QVERIFY(shelfEntry);
        if (onTheDock) {
            // Aimed at the dock as it is before anything lies over it.
            tap.emplace(shelfEntry, mapped);
            QVERIFY(tap->tap(shelfEntry, shelfEntry->rect().center(), 100, 60));
        }
        QTRY_COMPARE(alertsTitled("温馨提醒").size(), 1);
        const QPointer<platform::AlertView> prompt = alertsTitled("温馨提醒").first();
        // The app reads the tap once the prompt has long been drawn.
        QVERIFY(QTest::qWaitForWindowExposed(prompt->window()));
        QTest::qWait(300);
        if (!onTheDock) {
            tap.emplace(prompt->button(0), mapped);
            QVERIFY(tap->tap(prompt->button(0), prompt->button(0)->rect().center(), 100, 60));
        }
        m_urls.opened.clear();
        tap->deliverAfterStall(0);
        QTest::qWait(200);
        QVERIFY(prompt);
        QCOMPARE(platform::AlertView::visibleAlerts(), QList<platform::AlertView*> { prompt.data() });
        QVERIFY2(m_urls.opened.isEmpty(), "the early tap answered the prompt");
        QVERIFY(!platform::FeedbackClient::current());
        VEXORootViewController* root = m_delegate->rootViewController();
        QCOMPARE(root->buttonCount(), onTheDock ? 106 : 101);
        QCOMPARE(root->bookshelfView() && root->bookshelfView()->isVisible(), onTheDock);

        // A person who has read the prompt.
        QTest::qWait(300);
        PERSON_TAP(prompt->button(0)); // 喜欢
        QCOMPARE(m_urls.opened.size(), 1);
        QVERIFY(!prompt || !prompt->isVisible());
    }

#ifdef INKFOX_HAVE_DEVSITE
    // A start (its own process) shows its first frame before it reads the
    // stored login key, which may have to wait for the system keychain;
    // then the key is read and the auto-login goes out.
    void loginKeyWaitsForTheFirstFrame()
    {
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        const QString key = m_site->loginKey("member");
        global.user().setKey(key);
        global.user().setUserType(2);
        QVERIFY(global.saveUser());
        m_site->clearRequestLog();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { "--first-frame" });
        // The stand-in site answers the child from this thread's loop.
        QTRY_COMPARE_WITH_TIMEOUT(child.state(), QProcess::NotRunning, 30000);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).split('\n').value(0),
            QStringLiteral("key at the first frame=0 key after it=1"));
        QTRY_COMPARE(requestsTo("v3/app/ios/pad/member/autologin"), 1);
    }

    // A start of a home that has started before waits for the disk on its
    // main thread only after its first frame: the start is counted on disk
    // then.
    void noDiskSyncBeforeTheFirstFrame()
    {
#if !INKFOX_COUNTS_SYNCS
        QSKIP("the sanitizers take the calls this case counts");
#endif
        const auto startOnce = [] {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), { "--first-frame" });
            // The stand-in site answers the child from this thread's loop.
            [&] { QTRY_COMPARE_WITH_TIMEOUT(child.state(), QProcess::NotRunning, 30000); }();
            return QString::fromLatin1(child.readAllStandardOutput()).split('\n').value(1);
        };
        startOnce(); // the home has started before
        const int before = VEXOAppGlobalData::loadAppStatus()->appOpenCount();
        QCOMPARE(startOnce(),
            QStringLiteral("main-thread syncs before the first frame=0 starts stored=%1").arg(before + 1));
    }

    // The object store is opened only once the first frame is out: nothing
    // the first frame shows reads it.
    void storeOpensAfterTheFirstFrame()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { "--first-frame" });
        // The stand-in site answers the child from this thread's loop.
        QTRY_COMPARE_WITH_TIMEOUT(child.state(), QProcess::NotRunning, 30000);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).split('\n').value(2),
            QStringLiteral("store open at the first frame=0 after it=1"));
    }

    // Every picture of the first frame was made when the app was built:
    // none is decoded (and converted into fresh memory, on a worker that
    // competes with the main thread for the cores, or on the main thread
    // itself) before that frame.
    void noPictureDecodedBeforeTheFirstFrame()
    {
        const auto startOnce = [] {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), { "--first-frame" });
            // The stand-in site answers the child from this thread's loop.
            [&] { QTRY_COMPARE_WITH_TIMEOUT(child.state(), QProcess::NotRunning, 30000); }();
            return QString::fromLatin1(child.readAllStandardOutput()).split('\n').value(3);
        };
        // A home that has started before (the first start's welcome pages
        // are another matter).
        const std::optional<VEXOAppStatus> status = VEXOAppGlobalData::loadAppStatus();
        if (!status || status->appOpenCount() == 0)
            startOnce();
        QCOMPARE(startOnce(), QStringLiteral("pictures decoded before the first frame: none"));
    }

    // A person who taps the shelf entry before the (late) first frame has
    // left the start's store work behind finds the shelf with its comics.
    void shelfTappedAtOnceIsShown()
    {
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        if (!global.hasBookShelfManager())
            VEXOBookShelfManager::installInto(global, VEXOPersistenceManager::getPersistenceManager());
        for (const char* id : { "101", "102" }) {
            if (global.bookShelfManager().getBookshelfWithComicId(id))
                continue;
            VEXOBookShelf entry;
            entry.setComicId(id);
            entry.setComicName(QStringLiteral("书架上的漫画 %1").arg(id));
            QVERIFY(global.bookShelfManager().addBookshelf(entry));
        }
        const qsizetype stored = global.bookShelfManager().getAllBookshelf().size();
        QVERIFY(stored >= 2);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { "--shelf-tapped-at-once" });
        QTRY_COMPARE_WITH_TIMEOUT(child.state(), QProcess::NotRunning, 30000);
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).trimmed(),
            QStringLiteral("shelf lists=%1").arg(stored));
    }

    // A home that has started before, with a late first frame (a display
    // slow to show it): the network probe that comes before the home's list,
    // the list, and its pictures (covers, banner slides: read, decoded and
    // fetched) all wait for that frame, so that none of it competes with
    // the frame; then they come.
    void homeNetworkWaitsForTheFirstFrame()
    {
        QVERIFY(VEXOAppGlobalData::loadAppStatus()->appOpenCount() > 0);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { "--late-first-frame" });
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).trimmed(),
            QStringLiteral("home list asked before the first frame=0 after it=1 pictures asked before it=0 after it=1"));
    }

    void autoLoginAnswers_data()
    {
        QTest::addColumn<QString>("role"); // empty: a key the site does not know
        QTest::addColumn<bool>("transferError");
        QTest::newRow("QQ account") << "qq" << false;
        QTest::newRow("member") << "member" << false;
        QTest::newRow("refused") << "" << false;
        QTest::newRow("transfer error") << "reader" << true;
    }

    void autoLoginAnswers()
    {
        QFETCH(QString, role);
        QFETCH(bool, transferError);
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        const QString key = role.isEmpty() ? QStringLiteral("not-a-session") : m_site->loginKey(role);
        VEXOUser stored;
        stored.setKey(key);
        stored.setNickName("stored name");
        stored.setUserId("stored id");
        stored.setFaceImage("http://127.0.0.1:1/stored.png");
        stored.setUserType(2);
        stored.setUserCoin(77);
        stored.setLevel(9);
        global.user() = stored;
        QVERIFY(global.saveUser());
        platform::UserDefaults::standard().setValue("QQLoginData", QVariantMap { { "QQLoginnickName", "QQ里的昵称" } });
        if (transferError)
            m_site->setFault("v3/app/ios/pad/member/autologin", { devsite::Fault::Reset, 0, 4 });
        m_site->clearRequestLog();

        Listener userNotices("UserViewPostInfo");
        QVERIFY(start());
        QTRY_COMPARE(userNotices.posts.size(), 1);
        const VEXOUser& user = global.user();
        const std::optional<VEXOUser> saved = VEXOAppGlobalData::loadUser();
        QVERIFY(saved);

        if (transferError) {
            QCOMPARE(user.key(), std::optional<QString>(key));
            QCOMPARE(user.nickName(), QStringLiteral("stored name"));
            QCOMPARE(user.userId(), QStringLiteral("stored id"));
            QCOMPARE(user.userType(), 2);
        } else if (role.isEmpty()) {
            // Refused: a guest; the other fields stay.
            QVERIFY(!user.isLogin());
            QVERIFY(user.nickName().isNull());
            QVERIFY(user.faceImage().isNull());
            QVERIFY(user.userId().isNull());
            QCOMPARE(user.userType(), 1);
            QCOMPARE(user.userCoin(), 77);
            QCOMPARE(user.level(), 9);
            QVERIFY(!saved->isLogin());
            QCOMPARE(saved->userType(), 1);
        } else {
            const QJsonObject record = siteUser(key);
            QVERIFY(!record.isEmpty());
            QCOMPARE(user.key(), std::optional<QString>(key));
            QCOMPARE(user.siteName(), record.value("site").toString());
            QCOMPARE(user.nickName(), role == "qq" ? QStringLiteral("QQ里的昵称") : record.value("nickname").toString());
            QCOMPARE(user.userId(), record.value("user_id").toString());
            QCOMPARE(user.userName(), record.value("username").toString());
            QCOMPARE(user.vipUser(), record.value("group_user").toString());
            QCOMPARE(user.faceImage(), record.value("face").toString());
            const QString levelField = user.vipUser() == "0" ? "level" : "vip_level";
            QCOMPARE(user.level(), record.value(levelField).toInt());
            QCOMPARE(user.ticket(), record.value("ticket").toInt());
            // The balance comes from the site (a damaged user record loses
            // the stored one).
            QVERIFY(record.value("coin").isDouble());
            QVERIFY(record.value("coin").toInt() != 77);
            QCOMPARE(user.userCoin(), record.value("coin").toInt());
            QCOMPARE(saved->userCoin(), user.userCoin());
            QCOMPARE(user.userType(), 2);
            QCOMPARE(saved->nickName(), user.nickName());
            QCOMPARE(saved->userId(), user.userId());
            if (role == "qq")
                QCOMPARE(user.vipUser(), QStringLiteral("0"));
            else
                QCOMPARE(user.vipUser(), QStringLiteral("1"));
        }

        // The push registration follows the answer; the token goes out only
        // for a user with an id.
        if (role.isEmpty()) {
            QTest::qWait(300);
            QCOMPARE(requestsTo("ios/pad/token.php"), 0);
        } else {
            QTRY_COMPARE(requestsTo("ios/pad/token.php"), 1);
            for (const devsite::RequestRecord& r : m_site->requestLog()) {
                if (r.path != "ios/pad/token.php")
                    continue;
                QCOMPARE(r.query.value("user_id"), user.userId());
                QCOMPARE(r.query.value("token"), QStringLiteral("<redacted>"));
            }
        }
        m_site->clearFaults();
        platform::UserDefaults::standard().remove("QQLoginData");
    }

    // A reply that says yes but hands out no key signs nobody in: the user
    // becomes a guest, as on a refusal.
    void autoLoginAnswerWithoutAKeySignsNobodyIn_data()
    {
        QTest::addColumn<QByteArray>("returnData");
        QTest::newRow("no key") << QByteArray(R"({"user":{"site":"inkfox","nickname":"x","user_id":"9"}})");
        QTest::newRow("empty key") << QByteArray(R"({"key":"","user":{"site":"inkfox","nickname":"x","user_id":"9"}})");
        QTest::newRow("key not a text") << QByteArray(R"({"key":42,"user":{"nickname":"x"}})");
    }

    void autoLoginAnswerWithoutAKeySignsNobodyIn()
    {
        QFETCH(QByteArray, returnData);
        testsupport::LocalHttpServer server;
        server.serveCanned("/v3/app/ios/pad/member/autologin",
            R"({"code":1,"data":{"stateCode":1,"message":"ok","returnData":)" + returnData + "}}");
        server.serveCanned("/v3/app/ios/pad/version/newVersion", R"({"code":0})");
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        VEXOUser stored;
        stored.setKey(QStringLiteral("K-STORED"));
        stored.setNickName("stored name");
        stored.setUserType(2);
        global.user() = stored;
        QVERIFY(global.saveUser());

        const QByteArray previous = qgetenv("INKFOX_APP_SERVER");
        qputenv("INKFOX_APP_SERVER", server.url("/").toString().toUtf8());
        Listener userNotices("UserViewPostInfo");
        const bool started = start();
        const bool answered = QTest::qWaitFor([&] { return userNotices.posts.size() == 1; }, 10000);
        qputenv("INKFOX_APP_SERVER", previous);
        QVERIFY(started);
        QVERIFY(answered);
        QCOMPARE(server.countFor("/v3/app/ios/pad/member/autologin"), 1);
        QVERIFY(!global.user().isLogin());
        QVERIFY(global.user().nickName().isNull());
        QCOMPARE(global.user().userType(), 1);
        const std::optional<VEXOUser> saved = VEXOAppGlobalData::loadUser();
        QVERIFY(saved);
        QVERIFY(!saved->isLogin());
    }

    void versionAnswer_data()
    {
        QTest::addColumn<bool>("purchasesOff");
        QTest::addColumn<QString>("newest");
        QTest::addColumn<int>("autoUpdate");
        QTest::addColumn<bool>("offered");
        QTest::newRow("newer, purchases on") << false << "9.0" << 1 << true;
        QTest::newRow("newer by number") << false << "1.10.0" << 1 << true;
        QTest::newRow("same version") << true << QString(INKFOX_VERSION) << 1 << false;
        QTest::newRow("older") << false << "1.1.9" << 1 << false;
        QTest::newRow("no auto update") << true << "9.0" << 0 << false;
    }

    void versionAnswer()
    {
        QFETCH(bool, purchasesOff);
        QFETCH(QString, newest);
        QFETCH(int, autoUpdate);
        QFETCH(bool, offered);
        m_site->setPurchasesOff(purchasesOff);
        m_site->setNewestVersion(newest, "更快更好", autoUpdate);
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(purchasesOff ? 0 : 1);
        QVERIFY(start());
        QTRY_VERIFY(!m_delegate->checkVersionService()); // released after its answer
        const VEXOAppStatus& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
        QCOMPARE(status.fromAppStore(), purchasesOff ? 1 : 0);
        QCOMPARE(status.autoUpdate(), autoUpdate);
        QCOMPARE(VEXOAppGlobalData::loadAppStatus()->fromAppStore(), purchasesOff ? 1 : 0);
        const QList<platform::AlertView*> alerts = alertsTitled("更新提示");
        QCOMPARE(alerts.size(), offered ? 1 : 0);
        if (offered) {
            QCOMPARE(alerts.first()->message(), QStringLiteral("更快更好"));
            QCOMPARE(alerts.first()->buttonTitles(), (QStringList { "立即更新", "稍后更新" }));
            QCOMPARE(m_delegate->alertType(), int(VEXOAppDelegate::UpdateAlert));
            m_urls.opened.clear();
            PERSON_TAP(alerts.first()->button(1)); // later: nothing
            QVERIFY(m_urls.opened.isEmpty());
        }
        m_site->setPurchasesOff(false);
        m_site->setNewestVersion(INKFOX_VERSION, QString(), 0);
    }
#endif

#ifdef INKFOX_HAVE_DEVSITE
    // The 20th start with an update offered shows both alerts; each answer
    // does what its own alert offers, whichever was shown last.
    void bothStartUpAlertsAnswerForThemselves()
    {
        m_site->setNewestVersion("9.0", "更快更好", 1);
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(19);
        QVERIFY(start());
        QTRY_VERIFY(!m_delegate->checkVersionService());
        QCOMPARE(alertsTitled("更新提示").size(), 1);
        QCOMPARE(alertsTitled("温馨提醒").size(), 1);
        m_urls.opened.clear();
        // The update alert came last and lies on top: a finger answers it
        // first.
        PERSON_TAP(alertsTitled("更新提示").first()->button(0)); // 立即更新
        QCOMPARE(m_urls.opened.size(), 1);
        QVERIFY(!platform::FeedbackClient::current());
        PERSON_TAP(alertsTitled("温馨提醒").first()->button(1)); // 不喜欢
        QVERIFY(platform::FeedbackClient::current());
        QCOMPARE(m_urls.opened.size(), 1);
        m_site->setNewestVersion(INKFOX_VERSION, QString(), 0);
    }
#endif

    void offlineStartSendsNothing()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QByteArray address = "http://127.0.0.1:" + QByteArray::number(closed.serverPort()) + "/";
        closed.close();
        const QByteArray previous = qgetenv("INKFOX_APP_SERVER");
        qputenv("INKFOX_APP_SERVER", address);
        Listener userNotices("UserViewPostInfo");
        bool reachable = true;
        QVERIFY(start(&reachable));
        qputenv("INKFOX_APP_SERVER", previous);
        QVERIFY(!reachable);
        QCOMPARE(userNotices.posts.size(), 1);
        QVERIFY(!m_delegate->autoLoginService());
        QVERIFY(!m_delegate->checkVersionService());
        // The two-second notice over the window.
        bool notice = false;
        for (auto* hud : m_delegate->window()->findChildren<platform::ProgressHUD*>())
            notice = notice || (hud->labelText() == QStringLiteral("网络断开，检查网络设置")
                                   && hud->mode() == platform::ProgressHUD::Mode::Text
                                   && hud->pendingHideMilliseconds() > 0);
        QVERIFY(notice);
        QTest::qWait(200);
        QCOMPARE(userNotices.posts.size(), 1);
    }

#ifdef INKFOX_HAVE_DEVSITE
    // A start while the site is away cannot learn whether purchases are on;
    // once the site is back and the home loads, the dock shows search and
    // the boys' love list, and the start's version check has gone out once.
    void theDockAfterAStartWithoutTheSite()
    {
        const QString versionPath = QStringLiteral("v3/app/ios/pad/version/newVersion");
        m_site->setPurchasesOff(false);
        VEXOAppStatus& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
        status.setFromAppStore(1); // as a first start has it
        status.setAppOpenCount(3); // no welcome pager over the dock
        QVERIFY(startWithoutTheSite());
        platform::TabletWindow* window = m_delegate->window();
        VEXODockView* dock = m_delegate->rootViewController()->dockView();
        QVERIFY(!dock->button(107)->isVisibleTo(window));
        QVERIFY(!dock->button(103)->isVisibleTo(window));
        QTRY_VERIFY_WITH_TIMEOUT(m_delegate->rootViewController()->recommentView()
                && m_delegate->rootViewController()->recommentView()->placeholder(),
            10000);
        closeAlerts();

        QVERIFY(m_site->startAgain()); // with a log of its own
        // The home loads again: by itself once the app finds the site, or
        // at once when the person taps its placeholder, once the notice of
        // the start has gone.
        QTRY_VERIFY_WITH_TIMEOUT(!platform::ProgressHUD::HUDForView(window), 10000);
        VEXORecommentView* home = m_delegate->rootViewController()->recommentView();
        if (home->placeholder() && home->placeholder()->isVisibleTo(window))
            PERSON_TAP(home->placeholder());
        QTRY_VERIFY_WITH_TIMEOUT(!home->list().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(dock->button(107)->isVisibleTo(window), 10000);
        QVERIFY(dock->button(103)->isVisibleTo(window));
        QCOMPARE(status.fromAppStore(), 0);
        PERSON_TAP(dock->button(107));
        QTRY_VERIFY(m_delegate->rootViewController()->searchView()
            && m_delegate->rootViewController()->searchView()->isVisibleTo(window));
        QCOMPARE(requestsTo(versionPath), 1);

        // The site goes and comes back once more: the check is not sent again.
        QVERIFY(siteAwayAndBackAgain());
        QCOMPARE(requestsTo(versionPath), 0);
    }
#endif

#ifdef INKFOX_HAVE_DEVSITE
    // A start while the site is away cannot sign the stored user in again.
    // The first time the site is seen afterwards the start's automatic
    // sign-in goes out once, with the kept key, and its answer is taken as
    // at a start: the site's coins, level and VIP state, or a guest for a
    // key the site refuses. A sign-in made while it was out stays.
    void theStartsSignInGoesOutWhenTheSiteReturns_data()
    {
        QTest::addColumn<QString>("role"); // empty: a key the site does not know
        QTest::addColumn<bool>("signInMeanwhile");
        QTest::newRow("member") << "member" << false;
        QTest::newRow("refused key") << "" << false;
        QTest::newRow("signed in while it was out") << "" << true;
    }

    void theStartsSignInGoesOutWhenTheSiteReturns()
    {
        QFETCH(QString, role);
        QFETCH(bool, signInMeanwhile);
        const QString autoLoginPath = QStringLiteral("v3/app/ios/pad/member/autologin");
        const QString versionPath = QStringLiteral("v3/app/ios/pad/version/newVersion");
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        const QString key = role.isEmpty() ? QStringLiteral("not-a-session") : m_site->loginKey(role);
        VEXOUser stored;
        stored.setKey(key);
        stored.setNickName(QStringLiteral("stored name"));
        stored.setUserId(QStringLiteral("stored id"));
        stored.setUserType(2);
        stored.setVipUser(QStringLiteral("0"));
        stored.setUserCoin(77);
        stored.setLevel(9);
        global.user() = stored;
        QVERIFY(global.saveUser());
        global.appStatus().setAppOpenCount(3); // no welcome pager over the dock

        QVERIFY(startWithoutTheSite());
        platform::TabletWindow* window = m_delegate->window();
        VEXORecommentView* home = m_delegate->rootViewController()->recommentView();
        QTRY_VERIFY_WITH_TIMEOUT(home && home->placeholder(), 10000);
        QVERIFY(!m_delegate->autoLoginService());
        QCOMPARE(global.user().key(), std::optional<QString>(key));
        closeAlerts();
        QTRY_VERIFY_WITH_TIMEOUT(!platform::ProgressHUD::HUDForView(window), 10000);

        Listener userNotices("UserViewPostInfo");
        QVERIFY(m_site->startAgain()); // with a log of its own
        if (signInMeanwhile)
            m_site->setFault(autoLoginPath, { devsite::Fault::Delay, 1500, 1 });
        // The person loads the home again: the app sees the site back (its
        // watch may have seen it first).
        PERSON_TAP(home->placeholder());
        QTRY_VERIFY_WITH_TIMEOUT(m_delegate->autoLoginService(), 10000);
        const QString otherKey = m_site->loginKey(QStringLiteral("reader"));
        if (signInMeanwhile) {
            // The person signs in as the site comes back, before the answer.
            QVERIFY(m_delegate->autoLoginService()->isRunning());
            global.user().setKey(otherKey);
            global.user().setUserId(m_site->account(QStringLiteral("reader")).userId);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_delegate->autoLoginService()->isRunning(), 10000);
        QTRY_VERIFY(!userNotices.posts.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!home->list().isEmpty(), 10000);
        QCOMPARE(requestsTo(autoLoginPath), 1);
        QTRY_COMPARE(requestsTo(versionPath), 1);
        for (const devsite::RequestRecord& r : m_site->requestLog()) {
            if (r.path == autoLoginPath) // the kept key went out
                QVERIFY(r.keyPresent);
        }

        const VEXOUser& user = global.user();
        const std::optional<VEXOUser> saved = VEXOAppGlobalData::loadUser();
        QVERIFY(saved);
        if (signInMeanwhile) {
            QCOMPARE(user.key(), std::optional<QString>(otherKey));
            QCOMPARE(user.userId(), m_site->account(QStringLiteral("reader")).userId);
        } else if (role.isEmpty()) {
            // Refused, as at a start: a guest, on disk too.
            QVERIFY(!user.isLogin());
            QVERIFY(user.userId().isNull());
            QCOMPARE(user.userType(), 1);
            QVERIFY(!saved->isLogin());
        } else {
            // The site's record replaces the last run's.
            QCOMPARE(user.key(), std::optional<QString>(key));
            QCOMPARE(saved->userCoin(), user.userCoin());
            QCOMPARE(saved->level(), user.level());
            const QJsonObject record = siteUser(key);
            QCOMPARE(user.userId(), record.value("user_id").toString());
            QCOMPARE(user.vipUser(), record.value("group_user").toString());
            QCOMPARE(user.userCoin(), record.value("coin").toInt());
            QVERIFY(user.userCoin() != 77);
            QCOMPARE(user.level(), record.value(user.vipUser() == "0" ? "level" : "vip_level").toInt());
        }
        m_site->clearFaults();

        // The site goes and comes back once more: nothing is sent again.
        QVERIFY(siteAwayAndBackAgain());
        QCOMPARE(requestsTo(autoLoginPath), 0);
        QCOMPARE(requestsTo(versionPath), 0);
        global.user() = VEXOUser();
        QVERIFY(global.saveUser());
    }
#endif

#ifdef INKFOX_HAVE_DEVSITE
    // A base URL set in the user defaults is the one the start-up probe and
    // the reachability monitor watch.
    void baseUrlFromUserDefaultsIsTheOneWatched()
    {
        const QByteArray site = qgetenv("INKFOX_APP_SERVER");
        qunsetenv("INKFOX_APP_SERVER");
        platform::UserDefaults::standard().setValue("AppServerUrl", QString::fromUtf8(site));
        NetworkReachability::setDefaultMonitorUrl(QUrl("http://127.0.0.1:9/"));
        m_site->clearRequestLog();
        bool reachable = false;
        const bool started = start(&reachable);
        qputenv("INKFOX_APP_SERVER", site);
        platform::UserDefaults::standard().remove("AppServerUrl");
        QVERIFY(started);
        QCOMPARE(NetworkReachability::defaultMonitorUrl(), QUrl(QString::fromUtf8(site)));
        QVERIFY(reachable);
        QTRY_COMPARE(requestsTo("v3/app/ios/pad/member/autologin"), 1);
    }
#endif

    void busyIndicatorIsShownOnce()
    {
        QVERIFY(start());
        platform::TabletWindow* window = m_delegate->window();
        auto busy = [window] {
            int n = 0;
            for (auto* hud : window->findChildren<platform::ProgressHUD*>())
                n += platform::tag(hud) == VEXOAppDelegate::kBusyIndicatorTag;
            return n;
        };
        m_delegate->showOrvoProgressHUD("加载中");
        m_delegate->showOrvoProgressHUD("请稍候");
        QCOMPARE(busy(), 1);
        auto* hud = qobject_cast<platform::ProgressHUD*>(platform::viewWithTag(window, VEXOAppDelegate::kBusyIndicatorTag));
        QCOMPARE(hud->labelText(), QStringLiteral("请稍候"));
        m_delegate->openOrvoProgressHUDView("已保存", 3);
        m_delegate->closeOrvoProgressHUD();
        QCOMPARE(busy(), 0);
        m_delegate->closeOrvoProgressHUD(); // none: nothing
        // The timed notice is not the busy indicator and stays.
        bool notice = false;
        for (auto* h : window->findChildren<platform::ProgressHUD*>())
            notice = notice || h->labelText() == QStringLiteral("已保存");
        QVERIFY(notice);
    }

    void openingUrls()
    {
        QVERIFY(start());
        Listener safari("safariSuccess");
        bool pending = true;
        VEXOApplicationShell::setPaymentOrderPending([&pending] { return pending; });
        QVERIFY(m_delegate->openURL("inkfox://%7B%22code%22%3A1%2C%22msg%22%3A%22%E6%88%90%E5%8A%9F%22%7D",
            VEXOAppDelegate::kBrowserSourceApplication));
        QCOMPARE(safari.posts.size(), 1);
        QCOMPARE(safari.posts.last().value("object").toString(), QStringLiteral("{\"code\":1,\"msg\":\"成功\"}"));
        // The scheme alone leaves nothing.
        QVERIFY(m_delegate->openURL("inkfox://", VEXOAppDelegate::kBrowserSourceApplication));
        QCOMPARE(safari.posts.last().value("object").toString(), QString());
        // The scheme decides, whatever application hands the URL over, and
        // the answer is read after the scheme, whatever its length.
        QVERIFY(m_delegate->openURL("inkfox://%7B%7D", "org.example.browser"));
        QCOMPARE(safari.posts.last().value("object").toString(), QStringLiteral("{}"));
        m_delegate->setPaymentReturnScheme("inkfoxpay");
        QVERIFY(m_delegate->openURL("inkfoxpay://%7B%7D", "org.example.browser"));
        QCOMPARE(safari.posts.last().value("object").toString(), QStringLiteral("{}"));
        QCOMPARE(safari.posts.size(), 4);
        // Another scheme is no payment return, even from the browser.
        QVERIFY(!m_delegate->openURL("evil://%7B%22code%22%3A1%7D", VEXOAppDelegate::kBrowserSourceApplication));
        QCOMPARE(safari.posts.size(), 4);
        // No payment waiting: the return is taken and dropped.
        pending = false;
        QVERIFY(m_delegate->openURL("inkfoxpay://%7B%22code%22%3A1%7D", VEXOAppDelegate::kBrowserSourceApplication));
        QCOMPARE(safari.posts.size(), 4);
        VEXOApplicationShell::setPaymentOrderPending({});
        m_delegate->setPaymentReturnScheme("inkfox");

        // Other URLs go to the sharing, QQ and Weibo clients in turn.
        platform::ShareClient::shared().setWXAppId("wx5566", "", "");
        platform::OutsideServiceSettings::setValue("QQAppId", "100200");
        platform::WeiboClient::shared().registerApp("3344");
        QVERIFY(m_delegate->handleOpenURL("wx5566://oauth?code=1"));
        QVERIFY(!m_delegate->handleOpenURL("tencent100200://qzapp"));
        QVERIFY(m_delegate->openURL("wx5566://oauth?code=1", "com.tencent.xin"));
        QVERIFY(m_delegate->openURL("tencent100200://qzapp/mqzone/0", "com.tencent.mqq"));
        Listener signIn("WeiBoSignInSucess");
        QVERIFY(m_delegate->openURL("wb3344://authorize?status=0&access_token=T0K&uid=42", "com.sina.weibo"));
        QCOMPARE(signIn.posts.size(), 1);
        QCOMPARE(signIn.posts.first().value("accessToken").toString(), QStringLiteral("T0K"));
        QCOMPARE(signIn.posts.first().value("userID").toString(), QStringLiteral("42"));
        QVERIFY(m_delegate->openURL("wb3344://authorize?status=-1", "com.sina.weibo"));
        QCOMPARE(signIn.posts.size(), 1);
        QVERIFY(!m_delegate->openURL("other://x", "com.example"));
        QCOMPARE(safari.posts.size(), 4);
        // Without an app id in the settings the QQ client answers to the
        // stand-in service's own.
        platform::OutsideServiceSettings::setValue("QQAppId", QString());
        QVERIFY(!m_delegate->openURL("tencent100200://qzapp/mqzone/0", "com.tencent.mqq"));
        QVERIFY(m_delegate->openURL(QStringLiteral("tencent%1://qzapp/mqzone/0").arg(platform::QQClient::kStandInAppId),
            "com.tencent.mqq"));
    }

    void weiboReturnReopensTheReader()
    {
        QVERIFY(start());
        platform::WeiboClient::shared().registerApp("3344");
        QList<QStringList> made;
        VEXOScreenMakers::setReadHomePageMaker([&made](const QString& c, const QString& ch, const QString& p) {
            made.append({ c, ch, p });
            return new QWidget;
        });
        // Fewer than three ids: nothing.
        m_delegate->setIsWeiboLogin(true);
        m_delegate->weiboLoginArr() = QStringList { "101", "5001" };
        QVERIFY(m_delegate->openURL("wb3344://response?status=0", "com.sina.weibo"));
        QVERIFY(made.isEmpty());
        QVERIFY(m_delegate->isWeiboLogin());

        m_delegate->weiboLoginArr() = QStringList { "101", "5001", "500103" };
        QVERIFY(m_delegate->openURL("wb3344://response?status=0", "com.sina.weibo"));
        QCOMPARE(made, (QList<QStringList> { { "101", "5001", "500103" } }));
        QVERIFY(!m_delegate->isWeiboLogin());
        VEXOScreenMakers::setReadHomePageMaker({});
    }

#ifdef INKFOX_HAVE_DEVSITE
    void weiboSignInAsksTheSite()
    {
        QVERIFY(start());
        Listener signIn("WeiBoSignInSucess");
        platform::WeiboClient::shared().sendAuthorizeRequest("https://example.invalid/cb", "all");
        QTRY_COMPARE(signIn.posts.size(), 1);
        devsite::OpenIdentity sina;
        for (const devsite::OpenIdentity& id : m_site->openIdentities()) {
            if (id.siteMark == "sina")
                sina = id;
        }
        QCOMPARE(signIn.posts.first().value("accessToken").toString(), sina.accessToken);
        QCOMPARE(signIn.posts.first().value("userID").toString(), sina.openId);
    }
#endif

    void deviceTokenText()
    {
        const QByteArray token = QByteArray::fromHex("a1b2c3d4e5f60718293a4b5c6d7e8f90");
        QCOMPARE(VEXOAppDelegate::deviceTokenText(token), QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90"));
        QCOMPARE(VEXOAppDelegate::deviceTokenText(QByteArray()), QString());
        // The install keeps one token.
        const QByteArray first = platform::RemoteNotifications::deviceToken();
        QCOMPARE(first.size(), 32);
        QCOMPARE(platform::RemoteNotifications::deviceToken(), first);
    }

    void enteringTheBackground()
    {
        QVERIFY(start());
        Listener exits("ApplicationExitNotification");
        platform::RemoteNotifications::shared().setApplicationIconBadgeNumber(3);
        m_delegate->applicationDidEnterBackground();
        QCOMPARE(exits.posts.size(), 1);
        QCOMPARE(platform::RemoteNotifications::shared().applicationIconBadgeNumber(), 0);
        QVERIFY(m_delegate->bgTask() != 0);
        QVERIFY(m_delegate->isInBackground());
        // The granted time (0 s here) ends the task and cancels the
        // downloads, which the engine announces with its count.
        Listener counts("DownloadCountChangeNotification");
        QTRY_COMPARE(m_delegate->bgTask(), 0);
        QTRY_COMPARE(counts.posts.size(), 1);
        QCOMPARE(counts.posts.first().value("DownloadCount").toString(), QStringLiteral("0"));

        // Back in the foreground before the deadline: the task ends without
        // touching the downloads.
        platform::UserDefaults::standard().setValue("BackgroundTaskSeconds", 1);
        m_delegate->applicationDidEnterBackground();
        m_delegate->applicationWillEnterForeground();
        QVERIFY(m_delegate->bgTask() != 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_delegate->bgTask(), 0, 3000);
        QTest::qWait(100);
        QCOMPARE(counts.posts.size(), 1);
        platform::UserDefaults::standard().setValue("BackgroundTaskSeconds", 0);
    }
};

// A second start of the app in its own process: prints what a test checks.
static int secondStart(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::setAnimationTimeScale(0);
    VEXOAppDelegate delegate;
    QSignalSpy shown(&delegate, &VEXOAppDelegate::firstFrameShown);
    delegate.didFinishLaunching();
    // The start is written once the first frame is out.
    if (shown.isEmpty() && !shown.wait(testsupport::waitMs(10000)))
        return 1;
    std::printf("count=%d welcome=%d\n", VEXOAppGlobalData::loadAppStatus()->appOpenCount(),
        delegate.rootViewController()->welcomeView() ? 1 : 0);
    return 0;
}

// The disk syncs the main thread makes until the first frame, in the child
// start below (MainThreadSyncs).

// Whether the current user holds a login key when the first window is
// first exposed (its first frame is drawn right then), and how many disk
// syncs the main thread made before it.
class FirstFrameWatch : public QObject {
public:
    bool exposed = false;
    bool keyAtFirstFrame = false;
    bool storeOpenAtFirstFrame = false;
    int syncsBeforeFirstFrame = -1;
    QStringList decodedBeforeFirstFrame;

    FirstFrameWatch()
    {
        // Decodes run on workers as well as on the main thread.
        platform::ImageLibrary::setDecodeHookForTests([this](const QString& name) {
            QMutexLocker lock(&m_decodedMutex);
            m_decoded << name;
        });
    }
    ~FirstFrameWatch() override { platform::ImageLibrary::setDecodeHookForTests({}); }

    // Whether this process holds the object store's file open.
    static bool storeIsOpen()
    {
        const QString store = QFileInfo(VEXOPersistenceManager::dbFile()).canonicalFilePath();
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
            if (!store.isEmpty() && QFileInfo(fds.filePath(fd)).symLinkTarget() == store)
                return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!exposed && platform::deliveredEventType(event) == QEvent::Expose && watched->isWindowType()
            && static_cast<QWindow*>(watched)->isExposed()) {
            exposed = true;
            keyAtFirstFrame = VEXOAppGlobalData::shareAppGlobalData().user().key().has_value();
            storeOpenAtFirstFrame = storeIsOpen();
            testsupport::MainThreadSyncs::stop();
            syncsBeforeFirstFrame = int(testsupport::MainThreadSyncs::take().size());
            QMutexLocker lock(&m_decodedMutex);
            decodedBeforeFirstFrame = m_decoded;
        }
        return false;
    }

private:
    QMutex m_decodedMutex;
    QStringList m_decoded;
};

// A start of the app in its own process that tells whether the login key
// was read before the first frame, and whether it was read after it; then
// how many disk syncs its main thread made before that frame, and the starts
// counted on disk after it.
static int firstFrameStart(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::setAnimationTimeScale(0);
    FirstFrameWatch watch;
    // As the app's own start does once its application object is made.
    VEXOAppDelegate::prefetchFirstFramePictures();
    app.installEventFilter(&watch);
    testsupport::MainThreadSyncs::start();
    VEXOAppDelegate delegate;
    // The auto-login's answer (the user is posted anew once it came, signed
    // in or not) tells that its request reached the site; the user posted
    // before the start-up requests went out is the stored one.
    bool requestsSent = false;
    bool autoLoginAnswered = false;
    QObject::connect(&delegate, &VEXOAppDelegate::startupNetworkChecked, &delegate,
        [&requestsSent](bool reachable) { requestsSent = reachable; });
    QObject answerWatch;
    platform::NotificationCenter::defaultCenter().addObserver(&answerWatch, QStringLiteral("UserViewPostInfo"),
        [&](const platform::Notification&) { autoLoginAnswered = autoLoginAnswered || requestsSent; });
    delegate.didFinishLaunching();
    QElapsedTimer waited;
    waited.start();
    while ((!watch.exposed || !VEXOAppGlobalData::shareAppGlobalData().user().key()) && waited.elapsed() < testsupport::waitMs(10000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    waited.restart();
    while (!autoLoginAnswered && waited.elapsed() < testsupport::waitMs(10000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::printf("key at the first frame=%d key after it=%d\n", watch.keyAtFirstFrame ? 1 : 0,
        VEXOAppGlobalData::shareAppGlobalData().user().key() ? 1 : 0);
    const std::optional<VEXOAppStatus> stored = VEXOAppGlobalData::loadAppStatus();
    std::printf("main-thread syncs before the first frame=%d starts stored=%d\n", watch.syncsBeforeFirstFrame,
        stored ? stored->appOpenCount() : -1);
    std::printf("store open at the first frame=%d after it=%d\n", watch.storeOpenAtFirstFrame ? 1 : 0,
        FirstFrameWatch::storeIsOpen() ? 1 : 0);
    std::printf("pictures decoded before the first frame: %s\n",
        watch.decodedBeforeFirstFrame.isEmpty() ? "none" : qPrintable(watch.decodedBeforeFirstFrame.join(' ')));
    return 0;
}

// A start in its own process whose window is slow to show its first frame,
// where a person taps the dock's shelf entry at once: prints how many comics
// the shelf then lists.
static int shelfTappedAtOnceStart(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::setAnimationTimeScale(0);
    LateFirstFrame late;
    VEXOAppDelegate delegate;
    delegate.didFinishLaunching();
    if (!person::tap(platform::viewWithTag(delegate.rootViewController(), 105)))
        return 1;
    const VEXOBoolshelf* shelf = nullptr;
    QElapsedTimer waited;
    waited.start();
    while (!(shelf = delegate.rootViewController()->findChild<VEXOBoolshelf*>()) && waited.elapsed() < testsupport::waitMs(5000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::printf("shelf lists=%d\n", shelf ? int(shelf->bookshelfArray().size()) : -1);
    return 0;
}

#ifdef INKFOX_HAVE_DEVSITE
// A start in its own process, with its own stand-in site, whose window is
// slow to show the first frame (no exposure reaches it: the start-up's
// fallback takes the frame as shown). Prints whether the site was asked for
// the home's list and for pictures before and after that frame.
static int lateFirstFrameStart(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::setAnimationTimeScale(0);
    testsupport::StandInSite site;
    if (!site.start(1, true))
        return 1;
    // No picture at hand on disk: every one is asked of the site.
    QDir(QFileInfo(platform::RemoteImageLoader::shared()->diskPathFor(QUrl("http://127.0.0.1/"))).absolutePath())
        .removeRecursively();
    LateFirstFrame late;
    VEXOAppDelegate delegate;
    qint64 firstFrameAt = 0;
    QObject::connect(&delegate, &VEXOAppDelegate::firstFrameShown, &delegate,
        [&] { firstFrameAt = QDateTime::currentMSecsSinceEpoch(); });
    delegate.didFinishLaunching();
    const auto asked = [&site, &firstFrameAt](const QString& path, bool beforeTheFrame) {
        int n = 0;
        for (const devsite::RequestRecord& r : site.requestLog())
            n += r.path.startsWith(path) && (firstFrameAt == 0 || r.timeMs < firstFrameAt) == beforeTheFrame;
        return n;
    };
    const auto picturesAsked = [&asked](bool beforeTheFrame) { return asked(QStringLiteral("img/"), beforeTheFrame); };
    QElapsedTimer waited;
    waited.start();
    while (firstFrameAt == 0 && waited.elapsed() < testsupport::waitMs(10000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    waited.restart();
    while (picturesAsked(false) == 0 && waited.elapsed() < testsupport::waitMs(10000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QString list = QStringLiteral("ios/pad/list.php");
    std::printf("home list asked before the first frame=%d after it=%d pictures asked before it=%d after it=%d\n",
        asked(list, true), asked(list, false) > 0 ? 1 : 0, picturesAsked(true), picturesAsked(false) > 0 ? 1 : 0);
    return 0;
}
#endif

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--second-start") == 0)
        return secondStart(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--first-frame") == 0)
        return firstFrameStart(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--shelf-tapped-at-once") == 0)
        return shelfTappedAtOnceStart(argc, argv);
#ifdef INKFOX_HAVE_DEVSITE
    if (argc > 1 && qstrcmp(argv[1], "--late-first-frame") == 0)
        return lateFirstFrameStart(argc, argv);
#endif
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestAppDelegate test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appdelegate.moc"
