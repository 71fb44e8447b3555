// The login screen against the stand-in site: the own-account sign-in with
// its failures, the login user fill, what follows a sign-in, QQ and Sina
// Weibo through the stand-in clients, and the reader's Weibo detour.

#include "account/AccountTestSupport.h"

#include "account/VEXOSignInAnswer.h"
#include "account/VEXOUserDetailViewController.h"
#include "account/VEXOUserViewController.h"
#include "common/VEXOUserTopUser.h"
#include "common/VEXOViewTags.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/OutsideServiceSettings.h"
#include "platform/QQClient.h"
#include "platform/UserDefaults.h"
#include "platform/StatusBarNotice.h"
#include "platform/ViewTag.h"
#include "platform/WeiboClient.h"
#include "state/VEXOQQLoginRecord.h"
#include "support/LocalHttpServer.h"
#include "support/Person.h"
#include "support/SignIn.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace accounttest;

namespace {

// What the application delegate does with a Weibo authorisation.
class WeiboAnswers : public platform::WeiboClientDelegate {
public:
    // Only an authorisation that succeeded (kind Authorize and status code 0) becomes the
    // "WeiBoSignInSucess" notification, carrying the access token and user id as the application
    // delegate would send them; any other response posts nothing, so a refused or cancelled
    // authorisation never reaches the screen's success path.
    void didReceiveWeiboResponse(const platform::WeiboResponse& response) override
    {
        if (response.kind == platform::WeiboResponse::Kind::Authorize && response.statusCode == 0)
            platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("WeiBoSignInSucess"), nullptr,
                { { QStringLiteral("accessToken"), response.accessToken },
                    { QStringLiteral("userID"), response.userID } });
    }
};

} // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
    // Started once in initTestCase; its request log and faults are reset in init, after the panel
    // has opened.
    std::unique_ptr<testsupport::StandInSite> m_site;
    // Hosts the panel; its closes counter records each time the panel closed itself, and init sets
    // it back to 0.
    std::unique_ptr<PanelOwner> m_owner;
    // Handed to the Weibo client as its response delegate in initTestCase; as a member it lives
    // exactly as long as the test object that installs it.
    WeiboAnswers m_weiboAnswers;

    // The shared global user, the same object the sign-in code fills, so the checks read what the
    // screen stored.
    VEXOUser& user() { return VEXOAppGlobalData::shareAppGlobalData().user(); }

    // Looked up afresh on each call, because cleanup deletes the panel and the next test opens a
    // new one with a new login screen.
    VEXOUserViewController* loginScreen() { return testsupport::loginScreenOf(m_owner->panel); }

private slots:
    // The secret backend variable is set before the test home or any store exists, so everything
    // created after it sees the choice.
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        // A time scale of 0 ends every transition at once, so the QTRY checks below wait only on
        // the network, not on animations.
        platform::setAnimationTimeScale(0);
        m_site = std::make_unique<testsupport::StandInSite>();
        // Without the site no test can run; a failed start fails the whole case with the site's
        // own error text.
        QVERIFY2(m_site->start(1, true), qPrintable(m_site->errorString()));
        platform::OutsideServiceSettings::setServiceBaseUrl(m_site->appBaseUrl());
        // QQ works with the settings of a fresh install: no app id set.
        platform::OutsideServiceSettings::setValue(QStringLiteral("QQAppId"), QString());
        platform::WeiboClient::shared().setResponseDelegate(&m_weiboAnswers);
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setFromAppStore(0);
        m_owner = std::make_unique<PanelOwner>();
        m_owner->show();
        // Taps need a window that is really on screen, with its geometry laid out.
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    }

    // Both application marks are cleared, so only the tests that set them take the comment-button
    // or Weibo-detour paths. The log and faults are cleared after openPanel, so nothing the panel
    // requests while opening is counted.
    void init()
    {
        becomeGuest();
        VEXOApplicationShell::shared().setIsTucao(false);
        VEXOApplicationShell::shared().setIsWeiboLogin(false);
        m_owner->closes = 0;
        m_owner->openPanel();
        // A test cannot go on without a login screen on top.
        QVERIFY(loginScreen());
        m_site->clearRequestLog();
        m_site->clearFaults();
    }

    // Alerts go first so none is carried into the next test. The panel is reached through a
    // guarded pointer: if the panel is already gone, data() is null and the delete does nothing.
    void cleanup()
    {
        dismissAlerts();
        delete m_owner->panel.data();
    }

    void ownAccount_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("canned"); // a fixed reply instead of the site's
        QTest::addColumn<bool>("notJson");
        QTest::addColumn<QString>("alert");
        QTest::newRow("good") << "reader123" << QByteArray() << false << QString();
        QTest::newRow("bad password") << "wrong" << QByteArray() << false << QStringLiteral("用户名或密码错误");
        QTest::newRow("not json") << "reader123" << QByteArray() << true
                                  << QStringLiteral("请求服务器失败，网络信号不是太好哟~");
        QTest::newRow("no key") << "reader123" << QByteArray(R"({"code":1,"message":"登录异常，请重试","user":{}})")
                                << false << QStringLiteral("登录异常，请重试");
        QTest::newRow("empty key") << "reader123"
                                   << QByteArray(R"({"code":1,"message":"","key":"","user":{"nickname":"x"}})")
                                   << false << QStringLiteral("请求服务器失败，网络信号不是太好哟~");
        QTest::newRow("silent code") << "reader123" << QByteArray(R"({"code":3,"message":"系统维护中"})") << false
                                     << QStringLiteral("系统维护中");
    }

    // A good sign-in fills the user and shows the user centre, announced
    // once; every failure says why and leaves the guest and the screen.
    void ownAccount()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, canned);
        QFETCH(bool, notJson);
        QFETCH(QString, alert);
        // The canned server, when one is made, lives until the end of the test, long enough for
        // the login request to reach it.
        std::unique_ptr<testsupport::LocalHttpServer> fixed;
        // Kept so the app server address can be put back at the end of the test for the rows that
        // follow.
        const QByteArray siteUrl = qgetenv("INKFOX_APP_SERVER");
        if (!canned.isEmpty()) {
            fixed = std::make_unique<testsupport::LocalHttpServer>();
            fixed->serveCanned(QStringLiteral("/ios/pad/login.php"), canned);
            // The login request goes to the address in this variable, so the canned reply replaces
            // the site's reply for this row only.
            qputenv("INKFOX_APP_SERVER", fixed->url(QStringLiteral("/")).toEncoded());
        }
        if (notJson)
            m_site->setFault(QStringLiteral("ios/pad/login.php"), { devsite::Fault::NotJson });
        // Counts "UserViewPostInfo" posts from here on: one after a good sign-in, none after any
        // failure.
        PostCounter posts(QStringLiteral("UserViewPostInfo"));

        // The sign-in is asynchronous; every check after it either polls with QTRY or follows one
        // that has already polled.
        testsupport::signInWith(loginScreen(), QStringLiteral("reader"), password);
        if (alert.isEmpty()) {
            QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
            QVERIFY(user().isLogin());
            QVERIFY(!user().key()->isEmpty());
            // An own-account sign-in stores user type 2.
            QCOMPARE(user().userType(), 2);
            QCOMPARE(user().userName(), QStringLiteral("reader"));
            QCOMPARE(user().userId(), m_site->account("reader").userId);
            QCOMPARE(posts.count, 1);
            // The password went in the form body only.
            const devsite::RequestRecord sent = lastRequestTo(*m_site, QStringLiteral("ios/pad/login.php"));
            QCOMPARE(sent.method, QStringLiteral("POST"));
            QVERIFY(sent.form.contains("password"));
            QVERIFY(!sent.query.contains("password"));
        } else {
            // Exactly the one expected alert: a second alert or a generic message would fail the
            // row.
            QTRY_COMPARE(alertMessages(), QStringList { alert });
            QVERIFY(!user().isLogin());
            QCOMPARE(posts.count, 0);
            QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
            QCOMPARE(loginScreen()->passwordField()->text(), password); // the fields keep their text
        }
        // The busy overlay is gone.
        QWidget* busy = platform::viewWithTag(m_owner.get(), VEXOViewTag::kBusyIndicator);
        QVERIFY(!busy || !busy->isVisible());
        // Puts back the address saved at the start of the test.
        qputenv("INKFOX_APP_SERVER", siteUrl);
    }

    void emptyFieldsSendNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("alert");
        QTest::newRow("no name") << "" << "x" << "请输入您的账号";
        QTest::newRow("no password") << "reader" << "" << "请输入您的密码";
    }

    // The checks follow the tap with no polling, so the alert with its title must already be up
    // when signInWith returns.
    void emptyFieldsSendNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, alert);
        testsupport::signInWith(loginScreen(), name, password);
        QCOMPARE(alertMessages(), QStringList { alert });
        QCOMPARE(platform::AlertView::visibleAlerts().constFirst()->title(), QStringLiteral("温馨提醒"));
        // Any request sent despite the empty field would have reached the site within this wait;
        // the log must still hold none.
        QTest::qWait(50);
        QCOMPARE(m_site->requestLog().size(), 0);
    }

    // Typed as a reader types: Return in the name field moves on to the
    // password, Return there signs in.
    void keyboardSignIn()
    {
        // Key events reach the fields only in an active window, so the window is activated and the
        // test waits for it.
        m_owner->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_owner.get()));
        VEXOUserViewController* login = loginScreen();
        PERSON_TAP(login->nameField());
        QTRY_VERIFY(login->nameField()->hasFocus());
        person::type(m_owner.get(), QStringLiteral("reader"));
        person::key(m_owner.get(), Qt::Key_Return);
        QTRY_VERIFY(login->passwordField()->hasFocus());
        person::type(m_owner.get(), QStringLiteral("reader123"));
        // Typing the password alone sends nothing; only Return in the password field does.
        QCOMPARE(requestsTo(*m_site, QStringLiteral("ios/pad/login.php")), 0);
        person::key(m_owner.get(), Qt::Key_Return);
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        QCOMPARE(user().userName(), QStringLiteral("reader"));
        // One Return sent exactly one login request, never a repeat.
        QCOMPARE(requestsTo(*m_site, QStringLiteral("ios/pad/login.php")), 1);
    }

    // The level column follows group_user. With the string "0" the reply's level (3) is kept; with
    // "1", "2", no field, null or the number 0, vip_level "7" gives 7. The number 0 is not the
    // string "0" and so takes vip_level. The user type is passed in and comes back unchanged.
    void userFill_data()
    {
        QTest::addColumn<QJsonValue>("groupUser");
        QTest::addColumn<int>("userType");
        QTest::addColumn<int>("level");
        QTest::newRow("ordinary member: level") << QJsonValue("0") << 2 << 3;
        QTest::newRow("member: vip_level") << QJsonValue("1") << 2 << 7;
        QTest::newRow("lapsed: vip_level") << QJsonValue("2") << 3 << 7;
        QTest::newRow("missing: vip_level") << QJsonValue(QJsonValue::Undefined) << 2 << 7;
        QTest::newRow("null: vip_level") << QJsonValue(QJsonValue::Null) << 2 << 7;
        QTest::newRow("number 0: vip_level") << QJsonValue(0) << 3 << 7;
    }

    // fillUser is called directly with a reply built in the test, so no site is involved. The
    // reply mixes types on purpose: coin arrives as the string "12" and must read as 12, and
    // ticket as the number 2.
    void userFill()
    {
        QFETCH(QJsonValue, groupUser);
        QFETCH(int, userType);
        QJsonObject reply { { "nickname", "狐" }, { "user_id", "9" }, { "username", "fox" }, { "face", "http://x/f.png" },
            { "site", "sina" }, { "coin", "12" }, { "level", 3 }, { "vip_level", "7" }, { "ticket", 2 } };
        // Leaving the field out is what the "missing" row tests; Undefined cannot be stored in the
        // object anyway.
        if (!groupUser.isUndefined())
            reply.insert("group_user", groupUser);
        VEXOUser filled;
        VEXOSignInAnswer::fillUser(filled, reply, QStringLiteral("KEY"), userType);
        QTEST(filled.level(), "level");
        QCOMPARE(filled.userType(), userType);
        // vipUser copies group_user only when it is a string; null, a number or a missing field
        // all give an empty string.
        QCOMPARE(filled.vipUser(), groupUser.isString() ? groupUser.toString() : QString(""));
        QCOMPARE(filled.nickName(), QStringLiteral("狐"));
        QCOMPARE(filled.userId(), QStringLiteral("9"));
        QCOMPARE(filled.userName(), QStringLiteral("fox"));
        QCOMPARE(filled.faceImage(), QStringLiteral("http://x/f.png"));
        QCOMPARE(filled.siteName(), QStringLiteral("sina"));
        QCOMPARE(filled.userCoin(), 12);
        QCOMPARE(filled.ticket(), 2);
        // The key passed to fillUser is stored wrapped in an optional.
        QCOMPARE(filled.key(), std::optional<QString>(QStringLiteral("KEY")));
    }

    // A sign-in begun from the reader's comment button is announced like
    // any other, and the button's mark is cleared.
    void commentInputSignInIsAnnounced()
    {
        // The mark set by the reader's comment button; the sign-in must clear it and still post
        // the notice.
        VEXOApplicationShell::shared().setIsTucao(true);
        PostCounter posts(QStringLiteral("UserViewPostInfo"));
        testsupport::signInWith(loginScreen(), QStringLiteral("reader"), QStringLiteral("reader123"));
        QTRY_VERIFY(user().isLogin());
        QCOMPARE(posts.count, 1);
        QVERIFY(!VEXOApplicationShell::shared().isTucao());

        // The second sign-in runs without the mark and uses the same counter, so the count becomes
        // 2.
        becomeGuest();
        m_owner->openPanel();
        testsupport::signInWith(loginScreen(), QStringLiteral("reader"), QStringLiteral("reader123"));
        QTRY_VERIFY(user().isLogin());
        QCOMPARE(posts.count, 2);
    }

    // Opened to sign in for an action elsewhere, the panel closes; pushed by
    // a user centre after a log-out, the screen returns to it.
    void whereTheSignInLeads()
    {
        // Opened with 1, the panel closes itself after a good sign-in instead of showing the user
        // centre.
        m_owner->openPanel(1);
        testsupport::signInWith(loginScreen(), QStringLiteral("reader"), QStringLiteral("reader123"));
        QTRY_COMPARE(m_owner->closes, 1);

        // The user is now signed in, so opening with 0 starts on the user centre; it is kept to
        // compare after the log-out.
        m_owner->openPanel(0);
        QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        auto* centre = qobject_cast<VEXOUserDetailViewController*>(m_owner->panel->nav()->topViewController());
        PERSON_TAP(centre->topUser()->cancelButton()); // "注销"
        // The first button of the log-out confirmation.
        PERSON_TAP(platform::AlertView::visibleAlerts().constFirst()->button(0)); // "确定"
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
        QCOMPARE(loginScreen()->userloginControllerState(), 0);
        testsupport::signInWith(loginScreen(), QStringLiteral("member"), QStringLiteral("member123"));
        // The second sign-in pops back to the centre that pushed the login screen, leaving one
        // screen on the stack.
        QTRY_COMPARE(m_owner->panel->nav()->viewControllers().size(), 1);
        QCOMPARE(m_owner->panel->nav()->topViewController(), centre);
        QCOMPARE(user().userName(), QStringLiteral("member"));
        // The count is still 1 from the first half, so this sign-in did not close the panel.
        QCOMPARE(m_owner->closes, 1);
    }

    // QQ: authorisation, the user information, the record (its token in the
    // secret store, not the user defaults), then the site sign-in.
    void qqSignIn()
    {
        // The button must exist with the settings of a fresh install.
        VEXOUserViewController* login = loginScreen();
        QVERIFY(login->qqButton());
        PERSON_TAP(login->qqButton());
        // Set by the tap itself, before any reply comes.
        QCOMPARE(VEXOApplicationShell::shared().comicShareType(), 2);
        QTRY_COMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::UserCentre);
        QCOMPARE(user().siteName(), QStringLiteral("qq"));
        QCOMPARE(user().userType(), 2);
        // The identity the site handed out for the authorisation, used to check what was stored.
        const devsite::OpenIdentity qq = m_site->openIdentities().constFirst();
        const std::optional<VEXOQQLoginRecord> record = VEXOQQLoginRecord::load();
        QVERIFY(record);
        QCOMPARE(record->openId, qq.openId);
        QCOMPARE(record->nickName, qq.nickname);
        QCOMPARE(record->accessToken, qq.accessToken);
        QVERIFY(record->expirationDate > QDateTime::currentDateTimeUtc());
        // The defaults are written to disk first, so the file read below shows everything the
        // sign-in stored.
        QVERIFY(platform::UserDefaults::standard().flush());
        QFile defaults(platform::UserDefaults::filePath());
        QVERIFY(defaults.open(QIODevice::ReadOnly));
        // The QQ access token is nowhere in the defaults file.
        QVERIFY(!defaults.readAll().contains(qq.accessToken.toUtf8()));
        // After the QQ steps, exactly one site sign-in followed.
        QCOMPARE(requestsTo(*m_site, "v3/app/ios/pad/member/openLogin"), 1);
    }

    // A stored, valid QQ session signs in at once, without authorising again.
    void qqStoredSession()
    {
        // A record that runs for one more day counts as a valid session.
        const devsite::OpenIdentity qq = m_site->openIdentities().constFirst();
        VEXOQQLoginRecord { qq.openId, qq.nickname, qq.accessToken, QDateTime::currentDateTimeUtc().addDays(1) }.save();
        m_owner->openPanel();
        PERSON_TAP(loginScreen()->qqButton());
        QTRY_VERIFY(user().isLogin());
        // No authorisation and no user information request: the stored record replaced both.
        QCOMPARE(requestsTo(*m_site, "open/qq/authorize"), 0);
        QCOMPARE(requestsTo(*m_site, "open/qq/user_info"), 0);
        QCOMPARE(requestsTo(*m_site, "v3/app/ios/pad/member/openLogin"), 1);
    }

    // A QQ sign-in that fails or is cancelled says so with the failure mark,
    // never with the check mark of a success, and signs nobody in.
    void qqFailureIsNoSuccess()
    {
        // A notice left by an earlier test is dismissed first, so the notice checked below is the
        // one this tap raises.
        if (platform::StatusBarNotice* earlier = platform::StatusBarNotice::current(m_owner.get()))
            earlier->dismiss(false);
        // The authorisation answers 404, so the sign-in stops at its first step.
        m_site->setFault(QStringLiteral("open/qq/authorize"), { devsite::Fault::Http404 });
        PERSON_TAP(loginScreen()->qqButton());
        QTRY_VERIFY(platform::StatusBarNotice::current(m_owner.get()));
        const platform::StatusBarNotice* notice = platform::StatusBarNotice::current(m_owner.get());
        QCOMPARE(notice->text(), QStringLiteral("登陆失败"));
        // Neither a finish message nor a check mark.
        QVERIFY(!notice->isFinishMessage());
        QCOMPARE(notice->mark(), platform::StatusBarNotice::Mark::Failed);
        QVERIFY(!user().isLogin());
        // The failed authorisation never reached the site sign-in.
        QCOMPARE(requestsTo(*m_site, "v3/app/ios/pad/member/openLogin"), 0);
        QCOMPARE(m_owner->panel->topScreen(), VEXOUserRootView::Screen::Login);
    }

    // Sina Weibo from the dock's panel: however often the button is tapped,
    // one site sign-in; then the panel closes.
    void weiboSignIn()
    {
        VEXOUserViewController* login = loginScreen();
        // The button is tapped twice in a row, before any reply.
        PERSON_TAP(login->weiboButton());
        PERSON_TAP(login->weiboButton());
        QTRY_VERIFY(user().isLogin());
        QTRY_COMPARE(m_owner->closes, 1);
        QCOMPARE(user().siteName(), QStringLiteral("sina"));
        // A late second site sign-in would show in the count within this wait.
        QTest::qWait(100);
        // Both taps asked for an authorisation, yet only one site sign-in followed.
        QCOMPARE(requestsTo(*m_site, "open/sina/authorize"), 2);
        QCOMPARE(requestsTo(*m_site, "v3/app/ios/pad/member/openLogin"), 1);
    }

    // Inside the reader without the Weibo app: the reader closes itself with
    // its panel for the authorisation; the sign-in still ends, and the reader
    // opens again at the same page.
    void weiboDetourThroughTheReader()
    {
        // A separate top window with a recording root stands for the app's root, so the reopened
        // reader can be seen being presented.
        QWidget window;
        window.resize(1024, 768);
        RecordingRoot root(&window);
        QStringList made;
        // The reader maker is replaced: it records the three arguments the reader is reopened with
        // and returns a plain widget.
        VEXOScreenMakers::setReadHomePageMaker([&](const QString& c, const QString& ch, const QString& p) {
            made = { c, ch, p };
            return new QWidget;
        });
        // The reader owns its own panel; it is not parented, and the observer below deletes it.
        auto* reader = new PanelOwner;
        reader->show();
        reader->openPanel(1);
        VEXOApplicationShell& shell = VEXOApplicationShell::shared();
        // The mark for a sign-in from inside the reader without the Weibo app.
        shell.setIsWeiboLogin(true);
        // The reader's part of the detour.
        QObject readerSide;
        int detours = 0;
        platform::NotificationCenter::defaultCenter().addObserver(&readerSide, QStringLiteral("weiboLogin"),
            [&](const platform::Notification&) {
                ++detours;
                // The place in the reader to reopen at; the same three strings must come back as
                // the maker's arguments.
                shell.weiboLoginArr() = { QStringLiteral("101"), QStringLiteral("5001"), QStringLiteral("500103") };
                reader->deleteLater();
                // Authorisation starts only after the reader has been scheduled for deletion, as
                // the detour works.
                platform::WeiboClient::shared().sendAuthorizeRequest(QString(), QStringLiteral("all"));
            });
        QPointer<QWidget> gone = reader;
        // The login screen of the reader's panel, not of the owner used by the other tests.
        auto* login = qobject_cast<VEXOUserViewController*>(reader->panel->nav()->topViewController());
        PERSON_TAP(login->weiboButton());
        // The notice is posted during the tap itself, so the count is already 1 here.
        QCOMPARE(detours, 1);
        // The guarded pointer becomes null once deleteLater has run.
        QTRY_VERIFY(!gone);
        QTRY_VERIFY(user().isLogin());
        QCOMPARE(user().siteName(), QStringLiteral("sina"));
        QTRY_COMPARE(made, QStringList({ "101", "5001", "500103" }));
        // One screen presented on the root: the reopened reader.
        QCOMPARE(root.presented.size(), 1);
        QVERIFY(!shell.isWeiboLogin());
        // The maker is set back to empty so later code does not use this test's lambda.
        VEXOScreenMakers::setReadHomePageMaker({});
    }
};

// Expands to a main function that creates the application object and runs every private slot as a
// test.
QTEST_MAIN(TestLoginScreen)
#include "tst_loginscreen.moc"
