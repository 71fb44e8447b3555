// A VIP or coin purchase through the running app and the stand-in site, the
// way a reader makes it: the purchase screen opened from the root screen's
// entries, the order, the payment page the browser is sent to, its confirm
// step, the browser's return handed over by a second start of the built app
// (`inkfox --open-url`), the status check, and the refreshed user. Forged
// returns change nothing.

#include "account/VEXONewPayViewController.h"
#include "account/VEXOPaymentBrowser.h"
#include "account/VEXOUserRootView.h"
#include "app/VEXOAppDelegate.h"
#include "app/VEXORootViewController.h"
#include "platform/AlertView.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/SingleInstance.h"
#include "platform/TabletWindow.h"
#include "platform/ViewTag.h"
#include "state/VEXOAppGlobalData.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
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
    // through the root screen's entry 111 or 112.
    VEXONewPayViewController* openPurchase(int kind)
    {
        root()->btnSwitchView(kind == 1 ? 111 : 112);
        VEXOUserRootView* panel = root()->userRootView();
        if (!panel)
            return nullptr;
        return qobject_cast<VEXONewPayViewController*>(panel->nav()->topViewController());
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
        VEXOPaymentBrowser::setOpener([this](const QUrl& url) { m_opened.append(url); });
#endif
    }

    void cleanupTestCase()
    {
        VEXOPaymentBrowser::setOpener({});
        m_instance.reset();
        m_delegate.reset();
    }

    void init() { m_opened.clear(); }
    void cleanup() { dismissAlerts(); }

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
            QTRY_VERIFY(!screen->rules().isEmpty());
        QTest::mouseClick(screen->optionButton(option), Qt::LeftButton);
        QCOMPARE(screen->labelPrice()->text(), priceLine);
        QTest::mouseClick(screen->payButton(), Qt::LeftButton);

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
        QTRY_VERIFY(alertWithTag(VEXONewPayViewController::kReturnedAlertTag));
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().user().userCoin(), coinsBefore);
        QCOMPARE(boughtPosts.count, 0);
        alertWithTag(VEXONewPayViewController::kReturnedAlertTag)->clickButton(0);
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
        dismissAlerts();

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
        QTest::mouseClick(screen->optionButton(0), Qt::LeftButton);
        m_site->setFault(QStringLiteral("v3/app/ios/pad/pay/alipay"), { devsite::Fault::Delay, 500 });
        QTest::mouseClick(screen->payButton(), Qt::LeftButton);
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
        QVERIFY(!VEXONewPayViewController::isAnyOrderPending());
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

        QTest::mouseClick(screen->optionButton(0), Qt::LeftButton);
        QTest::mouseClick(screen->payButton(), Qt::LeftButton);
        QTRY_COMPARE(m_opened.size(), 1);
        const QString orderId = screen->orderId();

        // A failure return sends no status question.
        m_delegate->handOver({ { QStringLiteral("url"), m_site->returnUrl(0) } });
        QTRY_VERIFY(alertMessages().contains(QStringLiteral("支付宝购买失败!")));
        dismissAlerts();
        // A success return for an order not paid.
        m_delegate->handOver({ { QStringLiteral("url"), forged } });
        QTRY_VERIFY(alertWithTag(VEXONewPayViewController::kReturnedAlertTag));
        alertWithTag(VEXONewPayViewController::kReturnedAlertTag)->clickButton(0);
        QTRY_VERIFY(alertMessages().contains(QStringLiteral("购买失败")));
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().user().userCoin(), coins);
        QCOMPARE(VEXOAppGlobalData::loadUser()->userCoin(), coins);
        QCOMPARE(boughtPosts.count, 0);
        QCOMPARE(userPosts.count, 0);
        int statusQuestions = 0;
        for (const devsite::RequestRecord& r : m_site->requestLog())
            statusQuestions += r.path == QStringLiteral("v3/app/ios/pad/pay/alipayStatus") ? 1 : 0;
        QCOMPARE(statusQuestions, 1);
        dismissAlerts();

        // The order still waits: the real payment's return completes it.
        QVERIFY(m_site->payOrder(orderId));
        m_delegate->handOver({ { QStringLiteral("url"), forged } });
        QTRY_VERIFY(alertWithTag(VEXONewPayViewController::kReturnedAlertTag));
        alertWithTag(VEXONewPayViewController::kReturnedAlertTag)->clickButton(0);
        QTRY_VERIFY(alertMessages().contains(QStringLiteral("购买成功")));
        QCOMPARE(VEXOAppGlobalData::shareAppGlobalData().user().userCoin(), coins + 1200);
        QCOMPARE(boughtPosts.count, 1);
        closePanel();
    }
#endif
};

QTEST_MAIN(TestPayments)
#include "tst_payments.moc"
