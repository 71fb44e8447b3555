// A VIP or coin purchase through the running app and the stand-in site, the
// way a reader makes it: the purchase screen opened from the root screen's
// entries or the user centre, the order, the payment page the browser is
// sent to, its confirm step, the browser's return handed over by a second
// start of the built app (`inkfox --open-url`) wherever the buyer is by
// then, the status check, and the refreshed user. An order still waiting is
// asked for again at the next start. Forged returns change nothing.

#include "account/VEXONewPayViewController.h"
#include "account/VEXOPaymentBrowser.h"
#include "account/VEXOPaymentOrders.h"
#include "account/VEXOUserDetailViewController.h"
#include "account/VEXOUserRootView.h"
#include "app/VEXOAppDelegate.h"
#include "app/VEXODockView.h"
#include "app/VEXORootViewController.h"
#include "app/VEXOUserView.h"
#include "common/VEXOUserTopUser.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/SingleInstance.h"
#include "platform/TabletWindow.h"
#include "platform/UserDefaults.h"
#include "platform/ViewTag.h"
#include "state/VEXOAppGlobalData.h"
#include "support/Person.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// Counts the posts of one notification name while it lives.
class Counter : public QObject {
public:
    explicit Counter(const QString& name)
    {
        platform::NotificationCenter::defaultCenter().addObserver(this, name,
            [this](const platform::Notification&) { ++count; });
    }
    int count = 0;
};

platform::AlertView* alertWithTag(int tag)
{
    for (platform::AlertView* alert : platform::AlertView::visibleAlerts()) {
        if (alert->tag() == tag)
            return alert;
    }
    return nullptr;
}

QStringList alertMessages()
{
    QStringList out;
    for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
        out << alert->message();
    return out;
}

void dismissAlerts()
{
    for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
        alert->clickButton(0);
    QCoreApplication::processEvents();
}

// What of the purchase screen's choice (its options and its price) lies
// under `alert` on the window; empty when all of it is in sight.
QString choiceUnder(VEXONewPayViewController* screen, platform::AlertView* alert)
{
    if (!alert)
        return QStringLiteral("no alert");
    QWidget* window = screen->window();
    const QRect box(alert->mapTo(window, QPoint(0, 0)), alert->size());
    const auto under = [&](QWidget* part) { return QRect(part->mapTo(window, QPoint(0, 0)), part->size()).intersects(box); };
    QStringList covered;
    for (int i = 0; i < 4; ++i) {
        if (under(screen->optionButton(i)))
            covered << QStringLiteral("option %1").arg(i);
    }
    if (under(screen->labelPrice()))
        covered << QStringLiteral("price");
    return covered.join(QLatin1Char(','));
}

// Taps the first button of the alert with `tag`, as the buyer does.
bool tapAlert(int tag, int button = 0)
{
    platform::AlertView* alert = alertWithTag(tag);
    if (!alert) {
        QTest::qFail("no such alert on screen", __FILE__, __LINE__);
        return false;
    }
    return person::tap(alert->button(button));
}

// Taps the button of the alert that says `message`.
bool tapAlertSaying(const QString& message)
{
    for (platform::AlertView* alert : platform::AlertView::visibleAlerts()) {
        if (alert->message() == message)
            return person::tap(alert->button(0));
    }
    QTest::qFail(qPrintable(QStringLiteral("no alert says %1").arg(message)), __FILE__, __LINE__);
    return false;
}

} // namespace

class TestPayments : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
#ifdef INKFOX_HAVE_DEVSITE
    std::unique_ptr<testsupport::StandInSite> m_site;
#endif
    std::unique_ptr<VEXOAppDelegate> m_delegate;
    std::unique_ptr<platform::SingleInstance> m_instance;
    QNetworkAccessManager m_net;
    QList<QUrl> m_opened;

    VEXORootViewController* root() const { return m_delegate->rootViewController(); }

    struct Page {
        int status = 0;
        QByteArray body;
        QByteArray location;
    };

    // One plain HTTP exchange of the browser's, redirects not followed.
    Page fetch(const QUrl& url, const QByteArray& form = {})
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = nullptr;
        if (form.isNull()) {
            reply = m_net.get(request);
        } else {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            reply = m_net.post(request, form);
        }
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(10000);
        Page page;
        page.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        page.body = reply->readAll();
        page.location = reply->rawHeader("Location");
        reply->deleteLater();
        return page;
    }

#ifdef INKFOX_HAVE_DEVSITE
    // The account of `role` as the site knows it now (its sign-in reply).
    QJsonObject siteUser(const QString& role)
    {
        const devsite::DemoAccount account = m_site->account(role);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("username"), account.username);
        query.addQueryItem(QStringLiteral("password"), account.password);
        QUrl url(m_site->appBaseUrl().toString() + QStringLiteral("ios/pad/login.php"));
        url.setQuery(query);
        const QJsonObject reply = QJsonDocument::fromJson(fetch(url).body).object();
        return reply.value(QStringLiteral("user")).toObject();
    }

    void signIn(const QString& role)
    {
        const devsite::DemoAccount account = m_site->account(role);
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        VEXOUser& user = global.user();
        user.setKey(m_site->loginKey(role));
        user.setUserId(account.userId);
        user.setUserName(account.username);
        user.setNickName(account.nickname);
        user.setSiteName(account.site);
        user.setVipUser(m_site->memberMark(account.userId));
        user.setUserCoin(m_site->coins(account.userId));
        user.setTicket(m_site->tickets(account.userId));
        user.setUserType(2);
        QVERIFY(global.saveUser());
    }
#endif

    // The purchase screen of `kind`, opened as the comic page opens it:
    // through the root screen's entry 111 or 112. The VIP price rules are
    // in when it returns.
    VEXONewPayViewController* openPurchase(int kind)
    {
        root()->btnSwitchView(kind == 1 ? 111 : 112);
        VEXOUserRootView* panel = root()->userRootView();
        if (!panel)
            return nullptr;
        auto* screen = qobject_cast<VEXONewPayViewController*>(panel->nav()->topViewController());
        waitUntilIdle();
        return screen;
    }

    // Until no busy overlay covers the window.
    void waitUntilIdle()
    {
        QTRY_VERIFY(!platform::viewWithTag(m_delegate->window(), VEXOAppDelegate::kBusyIndicatorTag));
    }

    VEXOUserDetailViewController* userCentre() const
    {
        VEXOUserRootView* panel = root()->userRootView();
        return panel ? qobject_cast<VEXOUserDetailViewController*>(panel->nav()->topViewController()) : nullptr;
    }

    void closePanel()
    {
        QPointer<VEXOUserRootView> panel = root()->userRootView();
        if (panel)
            panel->backRootView();
        QTRY_VERIFY(!panel);
    }

    // A second start of the built app hands `url` to this one, the running
    // instance, as the browser's redirect to the scheme does.
    void handOverFromSecondStart(const QString& url)
    {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(INKFOX_APP_BINARY), { QStringLiteral("--open-url"), url });
        QVERIFY(second.waitForStarted(10000));
        // This process answers the hand-over from its event loop: wait
        // without blocking it.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
#ifndef INKFOX_HAVE_DEVSITE
        QSKIP("the stand-in site is not built");
#else
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(), qPrintable(m_site->errorString()));
        // Not the first start: no welcome pager over the dock.
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(1);
        m_delegate = std::make_unique<VEXOAppDelegate>();
        QSignalSpy checked(m_delegate.get(), &VEXOAppDelegate::startupNetworkChecked);
        // The start-up's automatic sign-in answers (and announces the user)
        // before a test signs in.
        Counter started(QStringLiteral("UserViewPostInfo"));
        m_delegate->didFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(m_delegate->window()));
        QVERIFY(!checked.isEmpty() || checked.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(started.count >= 1, 20000);
        dismissAlerts();
        // This process is the running app: later starts hand over to it, as
        // main() wires it.
        m_instance = std::make_unique<platform::SingleInstance>(platform::SingleInstance::defaultServerName());
        QVERIFY(m_instance->listen());
        connect(m_instance.get(), &platform::SingleInstance::messageReceived, m_delegate.get(),
            &VEXOAppDelegate::handOver);
        VEXOPaymentBrowser::setOpener([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
#endif
    }

    void cleanupTestCase()
    {
        VEXOPaymentBrowser::setOpener({});
        m_instance.reset();
        m_delegate.reset();
    }

    void init()
    {
        m_opened.clear();
        platform::UserDefaults::standard().remove(VEXOPaymentOrders::storageKey());
    }

    void cleanup()
    {
        dismissAlerts();
#ifdef INKFOX_HAVE_DEVSITE
        m_site->clearFaults();
#endif
        if (root()->userRootView())
            closePanel();
    }

#ifdef INKFOX_HAVE_DEVSITE
    void purchaseThroughTheBrowser_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("priceLine");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("98 yuan of coins") << 2 << 2 << QStringLiteral(" 购买9800个墨狐币   ") << qint64(9800);
        QTest::newRow("three months of VIP") << 1 << 1 << QStringLiteral(" 40.50元(90%折扣)   ") << qint64(4050);
    }

    void purchaseThroughTheBrowser()
    {
        QFETCH(int, kind);
        QFETCH(int, option);
        QFETCH(QString, priceLine);
        QFETCH(qint64, cents);
        signIn(QStringLiteral("reader"));
        const devsite::DemoAccount account = m_site->account(QStringLiteral("reader"));
        const int coinsBefore = m_site->coins(account.userId);
        const QJsonObject before = siteUser(QStringLiteral("reader"));
        Counter userPosts(QStringLiteral("UserViewPostInfo"));
        Counter boughtPosts(QStringLiteral("BuyVIPorCoinSuccess"));

        VEXONewPayViewController* screen = openPurchase(kind);
        QVERIFY(screen);
        if (kind == 1)
            QVERIFY(!screen->rules().isEmpty());
        PERSON_TAP(screen->optionButton(option));
        QCOMPARE(screen->labelPrice()->text(), priceLine);
        PERSON_TAP(screen->payButton());

        // The browser is sent to the site's payment page for this order.
        QTRY_COMPARE(m_opened.size(), 1);
        const QUrl page = m_opened.first();
        QCOMPARE(page.host(), m_site->payBaseUrl().host());
        QCOMPARE(page.path(), QStringLiteral("/pay/checkout"));
        const QString orderId = QUrlQuery(page).queryItemValue(QStringLiteral("order_id"));
        QCOMPARE(orderId, screen->orderId());
        QVERIFY(screen->isOrderPending());
        // The price on show is the price the site charges.
        QCOMPARE(m_site->orderPriceCents(orderId), cents);
        const Page checkout = fetch(page);
        QCOMPARE(checkout.status, 200);
        QVERIFY(checkout.body.contains(QString::number(cents / 100.0, 'f', 2).toUtf8()));

        // Paying there sends the browser to the app's own address.
        const Page confirmed = fetch(page.resolved(QUrl(QStringLiteral("checkout/confirm"))),
            "order_id=" + orderId.toLatin1() + "&result=paid");
        QVERIFY2(confirmed.status / 100 == 3, qPrintable(QString::number(confirmed.status)));
        const QString returnUrl = QString::fromLatin1(confirmed.location);
        QVERIFY(returnUrl.startsWith(QStringLiteral("inkfox://")));
        handOverFromSecondStart(returnUrl);

        // The return proves nothing yet: the user is untouched until the
        // site says the order is paid.
        QTRY_VERIFY(alertWithTag(VEXOPaymentOrders::kReturnedAlertTag));
        // What the buyer chose stays in sight while he is asked to confirm:
        // the alert lies over neither the options nor the price.
        QVERIFY(screen->optionButton(option)->isSelected());
        QCOMPARE(screen->labelPrice()->text(), priceLine);
        QCOMPARE(choiceUnder(screen, alertWithTag(VEXOPaymentOrders::kReturnedAlertTag)), QString());
        // And so after each turn of the device, with the panel sliding to
        // its new place as it does on screen.
        platform::setAnimationTimeScale(1);
        const auto instant = qScopeGuard([] { platform::setAnimationTimeScale(0); });
        for (int turn = 0; turn < 2; ++turn) {
            const QSize before = m_delegate->window()->size();
            person::key(m_delegate->window(), Qt::Key_R, Qt::ControlModifier);
            QTRY_COMPARE(m_delegate->window()->size(), before.transposed());
            // Until the panel has come to rest.
            QPoint place(-1, -1);
            for (int still = 0; still < 3;) {
                QTest::qWait(100);
                const QPoint now = screen->mapTo(m_delegate->window(), QPoint(0, 0));
                still = now == place ? still + 1 : 0;
                place = now;
            }
            QCOMPARE(choiceUnder(screen, alertWithTag(VEXOPaymentOrders::kReturnedAlertTag)), QString());
            QVERIFY(screen->rect().contains(screen->mapFrom(m_delegate->window(),
                alertWithTag(VEXOPaymentOrders::kReturnedAlertTag)->geometry().center())));
        }
        platform::setAnimationTimeScale(0);
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().user().userCoin(), coinsBefore);
        QCOMPARE(boughtPosts.count, 0);
        if (!tapAlert(VEXOPaymentOrders::kReturnedAlertTag))
            return;
        QTRY_VERIFY(alertMessages().contains(QStringLiteral("购买成功")));
        QCOMPARE(userPosts.count, 1);
        QCOMPARE(boughtPosts.count, 1);
        QVERIFY(!screen->isOrderPending());

        // The user in memory and in "User.txt" as the site has it now.
        const QJsonObject after = siteUser(QStringLiteral("reader"));
        const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        const std::optional<VEXOUser> stored = VEXOAppGlobalData::loadUser();
        QVERIFY(stored);
        QVERIFY(user.isLogin());
        if (kind == 2) {
            QCOMPARE(user.userCoin(), coinsBefore + 9800);
            QCOMPARE(stored->userCoin(), coinsBefore + 9800);
        } else {
            QCOMPARE(user.vipUser(), QStringLiteral("1"));
            QCOMPARE(stored->vipUser(), QStringLiteral("1"));
            QCOMPARE(user.ticket(), before.value(QStringLiteral("ticket")).toInt() + 9);
            // A member's level is the membership level, as at sign-in.
            QCOMPARE(user.level(), after.value(QStringLiteral("vip_level")).toInt());
            QCOMPARE(stored->level(), user.level());
        }
        QCOMPARE(user.userCoin(), after.value(QStringLiteral("coin")).toInt());
        // Until the buyer answers it, the alert takes every touch: "返回"
        // under it is out of reach, and a tap where it lies neither closes
        // the purchase screen nor puts the alert away.
        QWidget* back = screen->topUser()->backButton();
        QWidget* window = m_delegate->window();
        QVERIFY(!person::whyNotReachable(back).isEmpty());
        PERSON_TAP_AT(window, back->mapTo(window, back->rect().center()));
        QTest::qWait(50);
        QVERIFY(root()->userRootView());
        QCOMPARE(root()->userRootView()->nav()->topViewController(), screen);
        QVERIFY(alertMessages().contains(QStringLiteral("购买成功")));
        if (!tapAlertSaying(QStringLiteral("购买成功")))
            return;

        // The same return once more: no order waits, nothing happens.
        handOverFromSecondStart(returnUrl);
        QTest::qWait(100);
        QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
        QCOMPARE(boughtPosts.count, 1);
        QCOMPARE(m_site->coins(account.userId), after.value(QStringLiteral("coin")).toInt());
        closePanel();
    }

    // Closing the panel while the order runs takes the busy overlay with it
    // (its answer never comes), and no order is left waiting.
    void closingWhileBusy()
    {
        signIn(QStringLiteral("reader"));
        VEXONewPayViewController* screen = openPurchase(2);
        QVERIFY(screen);
        PERSON_TAP(screen->optionButton(0));
        m_site->setFault(QStringLiteral("v3/app/ios/pad/pay/alipay"), { devsite::Fault::Delay, 500 });
        PERSON_TAP(screen->payButton());
        const auto busyShown = [this] {
            QWidget* hud = platform::viewWithTag(m_delegate->window(), VEXOAppDelegate::kBusyIndicatorTag);
            return hud && hud->isVisible();
        };
        QVERIFY(busyShown());
        closePanel();
        QTRY_VERIFY(!busyShown());
        QTest::qWait(700);
        m_site->clearFaults();
        QVERIFY(!busyShown());
        QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!VEXOPaymentOrders::shared().hasPending());
    }

    // Returns that no payment made: without an order nothing happens; with
    // an order waiting the site is asked and says unpaid, and the user and
    // "User.txt" stay as they were. The real return still completes later.
    void forgedReturns()
    {
        signIn(QStringLiteral("poor"));
        const devsite::DemoAccount account = m_site->account(QStringLiteral("poor"));
        const int coins = m_site->coins(account.userId);
        Counter boughtPosts(QStringLiteral("BuyVIPorCoinSuccess"));
        Counter userPosts(QStringLiteral("UserViewPostInfo"));
        const QString forged = m_site->returnUrl(1);

        VEXONewPayViewController* screen = openPurchase(2);
        QVERIFY(screen);
        m_site->clearRequestLog();
        QVERIFY(m_delegate->openURL(forged, VEXOAppDelegate::kBrowserSourceApplication));
        QTest::qWait(50);
        QVERIFY(platform::AlertView::visibleAlerts().isEmpty());

        PERSON_TAP(screen->optionButton(0));
        PERSON_TAP(screen->payButton());
        QTRY_COMPARE(m_opened.size(), 1);
        const QString orderId = screen->orderId();

        // A failure return sends no status question.
        m_delegate->handOver({ { QStringLiteral("url"), m_site->returnUrl(0) } });
        QTRY_VERIFY(alertMessages().contains(QStringLiteral("支付宝购买失败!")));
        if (!tapAlert(VEXOPaymentOrders::kPageFailedAlertTag))
            return;
        // A success return for an order not paid.
        m_delegate->handOver({ { QStringLiteral("url"), forged } });
        QTRY_VERIFY(alertWithTag(VEXOPaymentOrders::kReturnedAlertTag));
        if (!tapAlert(VEXOPaymentOrders::kReturnedAlertTag))
            return;
        QTRY_VERIFY(alertMessages().contains(QStringLiteral("购买失败")));
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().user().userCoin(), coins);
        QCOMPARE(VEXOAppGlobalData::loadUser()->userCoin(), coins);
        QCOMPARE(boughtPosts.count, 0);
        QCOMPARE(userPosts.count, 0);
        int statusQuestions = 0;
        for (const devsite::RequestRecord& r : m_site->requestLog())
            statusQuestions += r.path == QStringLiteral("v3/app/ios/pad/pay/alipayStatus") ? 1 : 0;
        QCOMPARE(statusQuestions, 1);
        if (!tapAlertSaying(QStringLiteral("购买失败")))
            return;

        // The order still waits: the real payment's return completes it.
        QVERIFY(m_site->payOrder(orderId));
        m_delegate->handOver({ { QStringLiteral("url"), forged } });
        QTRY_VERIFY(alertWithTag(VEXOPaymentOrders::kReturnedAlertTag));
        if (!tapAlert(VEXOPaymentOrders::kReturnedAlertTag))
            return;
        QTRY_VERIFY(alertMessages().contains(QStringLiteral("购买成功")));
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().user().userCoin(), coins + 1200);
        QCOMPARE(boughtPosts.count, 1);
        closePanel();
    }

    // The buyer leaves the purchase screen (back to the user centre, or the
    // panel closed) before the browser hands the payment back: the return
    // still counts, the site is asked, and the user is a member wherever he
    // is; the user centre on show shows the member's badge. The same return
    // handed over again while the first waits adds nothing.
    void returnAfterLeavingThePurchaseScreen_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("panelClosed");
        QTest::newRow("back in the user centre") << QStringLiteral("poor") << false;
        QTest::newRow("panel closed") << QStringLiteral("lapsed") << true;
    }

    void returnAfterLeavingThePurchaseScreen()
    {
        QFETCH(QString, role);
        QFETCH(bool, panelClosed);
        signIn(role);
        const QJsonObject before = siteUser(role);
        QVERIFY(before.value(QStringLiteral("group_user")).toString() != QLatin1String("1"));
        Counter boughtPosts(QStringLiteral("BuyVIPorCoinSuccess"));

        // The dock's face opens the user panel on the user centre.
        PERSON_TAP(root()->dockView()->userView()->headImageView());
        QTRY_VERIFY(userCentre());
        QPointer<VEXOUserDetailViewController> centre = userCentre();
        waitUntilIdle();
        QVERIFY(!platform::viewWithTag(centre, VEXOUserDetailViewController::kBadgeTag)->isVisible()
            || before.value(QStringLiteral("group_user")).toString() != QLatin1String("0"));
        PERSON_TAP(centre->vipButton());
        QTRY_COMPARE(root()->userRootView()->topScreen(), VEXOUserRootView::Screen::VipPurchase);
        auto* screen = qobject_cast<VEXONewPayViewController*>(root()->userRootView()->nav()->topViewController());
        waitUntilIdle();
        PERSON_TAP(screen->optionButton(0));
        PERSON_TAP(screen->payButton());
        QTRY_COMPARE(m_opened.size(), 1);
        const QString orderId = QUrlQuery(m_opened.first()).queryItemValue(QStringLiteral("order_id"));
        QVERIFY(!orderId.isEmpty());

        // Back to the user centre, and perhaps out of the panel.
        PERSON_TAP(screen->topUser()->backButton());
        QTRY_COMPARE(root()->userRootView()->topScreen(), VEXOUserRootView::Screen::UserCentre);
        if (panelClosed) {
            PERSON_TAP(centre->topUser()->backButton());
            QTRY_VERIFY(!root()->userRootView());
        }

        // Paid in the browser; its return comes to the running app.
        const Page confirmed = fetch(m_opened.first().resolved(QUrl(QStringLiteral("checkout/confirm"))),
            "order_id=" + orderId.toLatin1() + "&result=paid");
        const QString returnUrl = QString::fromLatin1(confirmed.location);
        QVERIFY(returnUrl.startsWith(QStringLiteral("inkfox://")));
        handOverFromSecondStart(returnUrl);
        QTRY_VERIFY(alertWithTag(VEXOPaymentOrders::kReturnedAlertTag));
        m_delegate->handOver({ { QStringLiteral("url"), returnUrl } });
        QTest::qWait(50);
        int returnAlerts = 0;
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
            returnAlerts += alert->tag() == VEXOPaymentOrders::kReturnedAlertTag ? 1 : 0;
        QCOMPARE(returnAlerts, 1);
        if (!tapAlert(VEXOPaymentOrders::kReturnedAlertTag))
            return;
        QTRY_VERIFY(alertMessages().contains(QStringLiteral("购买成功")));
        QCOMPARE(boughtPosts.count, 1);

        const QJsonObject after = siteUser(role);
        const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        QVERIFY(user.isLogin());
        QCOMPARE(user.vipUser(), QStringLiteral("1"));
        QCOMPARE(user.ticket(), after.value(QStringLiteral("ticket")).toInt());
        QCOMPARE(VEXOAppGlobalData::loadUser()->vipUser(), QStringLiteral("1"));
        QVERIFY(!VEXOPaymentOrders::shared().hasPending());
        if (!panelClosed) {
            // The centre on show is the member's now.
            QVERIFY(centre);
            QWidget* badge = platform::viewWithTag(centre, VEXOUserDetailViewController::kBadgeTag);
            QVERIFY(badge->isVisible());
            auto* nick = qobject_cast<platform::Label*>(platform::viewWithTag(centre, VEXOUserDetailViewController::kNickNameTag));
            QVERIFY(nick && !nick->text().contains(QStringLiteral("[普通会员]")));
            QCOMPARE(badge->geometry().left(), nick->geometry().right() + 1);
            QCOMPARE(centre->cellDataArray().at(0), QString::number(after.value(QStringLiteral("ticket")).toInt()));
        }
        if (!tapAlertSaying(QStringLiteral("购买成功")))
            return;
    }

    // A paid status answer without a key refreshes the user and leaves the
    // sign-in as it was.
    void paidStatusWithoutKey()
    {
        signIn(QStringLiteral("member"));
        const std::optional<QString> key = VEXOAppGlobalData::shareAppGlobalData().user().key();
        QVERIFY(key);
        const int coins = m_site->coins(m_site->account(QStringLiteral("member")).userId);
        devsite::FaultRule noKey;
        noKey.mode = devsite::Fault::DropField;
        noKey.pattern = QStringLiteral("key");
        m_site->setFault(QStringLiteral("v3/app/ios/pad/pay/alipayStatus"), noKey);

        VEXONewPayViewController* screen = openPurchase(2);
        QVERIFY(screen);
        PERSON_TAP(screen->optionButton(0));
        PERSON_TAP(screen->payButton());
        QTRY_COMPARE(m_opened.size(), 1);
        QVERIFY(m_site->payOrder(screen->orderId()));
        m_delegate->handOver({ { QStringLiteral("url"), m_site->returnUrl(1) } });
        QTRY_VERIFY(alertWithTag(VEXOPaymentOrders::kReturnedAlertTag));
        if (!tapAlert(VEXOPaymentOrders::kReturnedAlertTag))
            return;
        QTRY_VERIFY(alertMessages().contains(QStringLiteral("购买成功")));
        const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
        QVERIFY(user.isLogin());
        QCOMPARE(user.key(), key);
        QCOMPARE(user.userCoin(), coins + 1200);
        QVERIFY(VEXOAppGlobalData::loadUser()->isLogin());
        QCOMPARE(screen->accountNumberLabel()->text(), m_site->account(QStringLiteral("member")).username);
    }

    // An order that is still waiting when the app stops is kept (in the user
    // defaults, not a secret) and asked for at the next start once the user
    // is signed in again: paid, the user hears "购买成功" with no return at
    // all; unpaid and recent, it waits on without a word; unpaid and placed
    // more than a day ago, it is given up.
    void orderWaitingAtTheNextStart()
    {
        signIn(QStringLiteral("member"));
        const int coins = m_site->coins(m_site->account(QStringLiteral("member")).userId);
        QStringList orderIds;
        for (int i = 0; i < 3; ++i) {
            VEXONewPayViewController* screen = openPurchase(2);
            QVERIFY(screen);
            PERSON_TAP(screen->optionButton(i));
            PERSON_TAP(screen->payButton());
            QTRY_COMPARE(m_opened.size(), i + 1);
            orderIds << screen->orderId();
            closePanel();
        }
        // What the next start finds on disk; the third order placed two
        // days before.
        QVERIFY(platform::UserDefaults::standard().flush());
        platform::UserDefaults stored;
        QVariantList kept = stored.value(VEXOPaymentOrders::storageKey()).toList();
        QCOMPARE(kept.size(), 3);
        QVariantMap old = kept.at(2).toMap();
        QCOMPARE(old.value("order_id").toString(), orderIds.at(2));
        old.insert("placed", QDateTime::currentSecsSinceEpoch() - 2 * 86400);
        kept[2] = old;
        stored.setValue(VEXOPaymentOrders::storageKey(), kept);
        QVERIFY(stored.flush());
        platform::UserDefaults::standard().synchronize();
        QVERIFY(m_site->payOrder(orderIds.at(0)));
        m_site->clearRequestLog();

        Counter boughtPosts(QStringLiteral("BuyVIPorCoinSuccess"));
        QSignalSpy checked(m_delegate.get(), &VEXOAppDelegate::startupNetworkChecked);
        m_delegate->autoLogin();
        QTRY_VERIFY_WITH_TIMEOUT(alertMessages().contains(QStringLiteral("购买成功")), 15000);
        QCOMPARE(boughtPosts.count, 1);
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().user().userCoin(), coins + 1200);
        QVERIFY(VEXOAppGlobalData::shareAppGlobalData().user().isLogin());
        int statusQuestions = 0;
        for (const devsite::RequestRecord& r : m_site->requestLog())
            statusQuestions += r.path == QStringLiteral("v3/app/ios/pad/pay/alipayStatus") ? 1 : 0;
        QCOMPARE(statusQuestions, 3);
        QCOMPARE(alertMessages(), QStringList { QStringLiteral("购买成功") });
        // The unpaid one waits on for its return; the paid one is done.
        QVERIFY(!VEXOPaymentOrders::shared().isWaiting(orderIds.at(0)));
        QVERIFY(VEXOPaymentOrders::shared().isWaiting(orderIds.at(1)));
        QVERIFY(!VEXOPaymentOrders::shared().isWaiting(orderIds.at(2)));
        if (!tapAlertSaying(QStringLiteral("购买成功")))
            return;
    }
#endif
};

QTEST_MAIN(TestPayments)
#include "tst_payments.moc"
