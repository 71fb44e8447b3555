// The purchase screen and the older coin top-up against the stand-in site:
// the discount rules and the price of every option (shown and ordered alike),
// the failure alert and its retry, the panel's way to the purchase screen
// whatever its first screen, and the top-up's amount field and order.

#include "account/AccountTestSupport.h"

#include "account/VEXOFoxMenoyTopUpViewController.h"
#include "account/VEXONewPayViewController.h"
#include "account/VEXOPaymentBrowser.h"
#include "account/VEXOPaymentOrders.h"
#include "account/VEXOPurchasePrice.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "common/VEXOViewTags.h"
#include "platform/ViewTag.h"
#include "platform/UserDefaults.h"
#include "support/Person.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace accounttest;

namespace {

// A discount rule over a range of months, always with base price 15, as the site's reply carries
// it.
VEXOSafariInfoDTO rule(int min, int max, float discount)
{
    VEXOSafariInfoDTO r;
    r.setMin(min);
    r.setMax(max);
    r.setDiscount(discount);
    r.setBasePrice(15);
    return r;
}

// The rules of the site's reply, in its order.
const QList<VEXOSafariInfoDTO> kSiteRules { rule(1, 3, 1.0f), rule(3, 6, 0.9f), rule(6, 12, 0.85f), rule(12, 13, 0.8f) };

} // namespace

class TestPurchase : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestHome> m_home;
#ifdef INKFOX_HAVE_DEVSITE
    std::unique_ptr<testsupport::StandInSite> m_site;
#endif
    std::unique_ptr<PanelOwner> m_owner;
    // Each address the replaced opener accepted; init clears it before every test.
    QList<QUrl> m_opened;
    // Whether the desktop has a browser to open pages with.
    bool m_browserOpens = true;

#ifdef INKFOX_HAVE_DEVSITE
    // Fills the global user from the site's demo account and its login key, then saves it, so the
    // purchase screens see a signed-in user with that account's coins and member mark. User type 2
    // matches what an own-account sign-in stores.
    void signIn(const QString& role)
    {
        const devsite::DemoAccount account = m_site->account(role);
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        VEXOUser& user = global.user();
        user.setKey(m_site->loginKey(role));
        user.setUserId(account.userId);
        user.setUserName(account.username);
        user.setNickName(account.nickname);
        user.setVipUser(m_site->memberMark(account.userId));
        user.setUserCoin(m_site->coins(account.userId));
        user.setUserType(2);
        QVERIFY(global.saveUser());
    }
#endif

    // A panel opened for a purchase, as the root screen's entries 111 and
    // 112 open it; its top screen.
    VEXONewPayViewController* openPurchase(int kind)
    {
        // With a signed-in user these arguments start on the user centre; pushPayVC then puts the
        // purchase screen of the given kind on top. qobject_cast gives null if the top is anything
        // else, which the tests check with QVERIFY.
        VEXOUserRootView* panel = m_owner->openPanel(1, 2);
        panel->pushPayVC(kind);
        return qobject_cast<VEXONewPayViewController*>(panel->nav()->topViewController());
    }

private slots:
    // The payment browser's opener is replaced so no real browser starts: the lambda records an
    // address only while m_browserOpens is true and returns that flag, so a test can set it false
    // to play a desktop with no browser.
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
#ifdef INKFOX_HAVE_DEVSITE
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(1, true), qPrintable(m_site->errorString()));
#endif
        m_owner = std::make_unique<PanelOwner>();
        m_owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
        VEXOPaymentBrowser::setOpener([this](const QUrl& url) {
            if (m_browserOpens)
                m_opened.append(url);
            return m_browserOpens;
        });
    }

    // An empty opener puts back the desktop's own opener before the owner goes.
    void cleanupTestCase()
    {
        VEXOPaymentBrowser::setOpener({});
        m_owner.reset();
    }

    // Orders stored by an earlier test are removed from the user defaults, so a pending order
    // always comes from the current test.
    void init()
    {
        m_opened.clear();
        m_browserOpens = true;
        platform::UserDefaults::standard().remove(VEXOPaymentOrders::storageKey());
    }

    void cleanup()
    {
        dismissAlerts();
#ifdef INKFOX_HAVE_DEVSITE
        m_site->clearFaults();
#endif
        // A panel may already be gone, closed together with its owner.
        if (m_owner->panel)
            delete m_owner->panel.data();
    }

    // ---- Prices, without the site ----

    void discountRules_data()
    {
        // Rules cover months from min up to but not including max. Traced on the site's rules: 3
        // falls in 3–6, not in 1–3; 6 falls in 6–12; 12 falls in 12–13; 13 is past every rule.
        // Where two rules overlap, the earlier one in the list wins: 3 matches both 1–6 and 3–6,
        // and index 0 is chosen.
        QTest::addColumn<QList<VEXOSafariInfoDTO>>("rules");
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("found"); // index of the rule, -1 none
        QTest::newRow("lower bound holds") << kSiteRules << 3 << 1;
        QTest::newRow("upper bound does not") << kSiteRules << 6 << 2;
        QTest::newRow("twelve") << kSiteRules << 12 << 3;
        QTest::newRow("beyond every rule") << kSiteRules << 13 << -1;
        QTest::newRow("no rules") << QList<VEXOSafariInfoDTO>() << 1 << -1;
        QTest::newRow("the earlier of two wins") << QList<VEXOSafariInfoDTO> { rule(1, 6, 0.7f), rule(3, 6, 0.9f) }
                                                 << 3 << 0;
    }

    void discountRules()
    {
        QFETCH(QList<VEXOSafariInfoDTO>, rules);
        QFETCH(int, months);
        QFETCH(int, found);
        // An empty optional means no rule covers the months.
        const std::optional<VEXOSafariInfoDTO> r = VEXOPurchasePrice::backInfo(rules, months);
        QCOMPARE(r.has_value(), found >= 0);
        if (r)
            QCOMPARE(*r, rules.at(found));
    }

    void vipPrices_data()
    {
        // Worked prices at base 15: 3 months at 0.9 give 15×3×0.9 = 40.50, 6 at 0.85 give 76.50,
        // 12 at 0.8 give 144.00. One month without a discount gets the per-month label. No
        // covering rule, or a rule with discount 0, leaves the option unpriced with an empty
        // amount. A discount on one month is shown and charged alike (13.50). With discount 0.333,
        // 15×0.333 = 4.995 rounds half up to 5.00, while the label shows 33%.
        QTest::addColumn<QList<VEXOSafariInfoDTO>>("rules");
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("rmb");
        QTest::newRow("one month, full price") << kSiteRules << 1 << " 15元/月(无折扣)   " << "15.00";
        QTest::newRow("three months") << kSiteRules << 3 << " 40.50元(90%折扣)   " << "40.50";
        QTest::newRow("six months") << kSiteRules << 6 << " 76.50元(85%折扣)   " << "76.50";
        QTest::newRow("twelve months") << kSiteRules << 12 << " 144.00元(80%折扣)   " << "144.00";
        // Without a rule for the months there is no price to show or order.
        QTest::newRow("no rule") << QList<VEXOSafariInfoDTO> { rule(1, 3, 1.0f) } << 6
                                 << VEXOPurchasePrice::unpricedLabel() << "";
        QTest::newRow("one month, no rule") << QList<VEXOSafariInfoDTO>() << 1 << VEXOPurchasePrice::unpricedLabel()
                                            << "";
        QTest::newRow("a rule without a discount") << QList<VEXOSafariInfoDTO> { rule(1, 13, 0.0f) } << 3
                                                   << VEXOPurchasePrice::unpricedLabel() << "";
        // One month shows what it orders, whatever the rule says.
        QTest::newRow("one month, discounted") << QList<VEXOSafariInfoDTO> { rule(1, 2, 0.9f) } << 1
                                               << " 13.50元(90%折扣)   " << "13.50";
        QTest::newRow("cents round half up") << QList<VEXOSafariInfoDTO> { rule(1, 13, 0.333f) } << 1
                                             << " 5.00元(33%折扣)   " << "5.00";
    }

    void vipPrices()
    {
        QFETCH(QList<VEXOSafariInfoDTO>, rules);
        QFETCH(int, months);
        QFETCH(QString, label);
        QFETCH(QString, rmb);
        // The base price is passed apart from the rules, at 15 here.
        const VEXOPurchaseQuote quote = VEXOPurchasePrice::vipQuote(rules, 15, months);
        QCOMPARE(quote.label, label);
        QCOMPARE(quote.rmb, rmb);
        // A quote is priced exactly when it has an amount to order.
        QCOMPARE(quote.priced, !rmb.isEmpty());
        // The cents and the text agree: 4050 cents reads "40.50".
        if (quote.priced)
            QCOMPARE(VEXOPurchasePrice::yuanText(quote.cents), rmb);
        // No base price: no price either.
        QVERIFY(!VEXOPurchasePrice::vipQuote(rules, 0, months).priced);
    }

    // The reply's numbers may come as strings or as numbers: max "3" reads 3, discount "0.95"
    // reads 0.95, and amount "15" becomes the base price written into each rule. An item that is
    // not an object still gives a rule, so three items give three rules. An empty reply gives no
    // rules and sets the base back to 0.
    void rulesFromTheReply()
    {
        int base = -1;
        const QJsonObject returnData {
            { "amount", "15" },
            { "rule", QJsonArray { QJsonObject { { "min", 1 }, { "max", "3" }, { "discount", "0.95" } }, "junk",
                          QJsonObject { { "min", 3 }, { "max", 6 }, { "discount", 0.9 } } } },
        };
        const QList<VEXOSafariInfoDTO> rules = VEXOPurchasePrice::rulesFromReply(returnData, &base);
        QCOMPARE(base, 15);
        QCOMPARE(rules.size(), 3);
        QCOMPARE(rules.at(0).max(), 3);
        QCOMPARE(rules.at(0).discount(), 0.95f);
        QCOMPARE(rules.at(1).max(), 0); // an item that is no object holds no months
        QCOMPARE(rules.at(2).basePrice(), 15);
        QCOMPARE(VEXOPurchasePrice::rulesFromReply({}, &base).size(), 0);
        QCOMPARE(base, 0);
    }

    // The browser gets only web pages on the payment server's host; the
    // address comes from a reply and could name anything.
    void paymentPages_data()
    {
        // The host must match the payment server's host with case ignored; a different port or
        // https is allowed. A host that only shares its ending, user info before the host, another
        // scheme, a relative path or an empty string is refused.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("checkout page") << "http://pay.example.com:8080/pay/checkout?order_id=1" << true;
        QTest::newRow("https, other case") << "HTTPS://PAY.example.com/checkout" << true;
        QTest::newRow("another host") << "http://evil.example.org/pay/checkout" << false;
        QTest::newRow("a host that only ends alike") << "http://notpay.example.com/checkout" << false;
        QTest::newRow("user info before the host") << "http://x@pay.example.com/checkout" << false;
        QTest::newRow("a file") << "file:///etc/passwd" << false;
        QTest::newRow("the app's own scheme") << "inkfox://%7B%22code%22%3A1%7D" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("relative") << "/pay/checkout" << false;
        QTest::newRow("empty") << "" << false;
    }

    void paymentPages()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        const QByteArray previous = qgetenv("INKFOX_PAY_SERVER");
        // The payment server is set for this test only; the previous value is put back at its end.
        qputenv("INKFOX_PAY_SERVER", "http://pay.example.com/pay/");
        QCOMPARE(VEXOPaymentBrowser::isPaymentPage(address), opened);
        // open goes to the opener only for an accepted page, so m_opened grows by one exactly when
        // the page is accepted.
        QCOMPARE(VEXOPaymentBrowser::open(address, this, {}), opened);
        QCOMPARE(m_opened.size(), opened ? 1 : 0);
        qputenv("INKFOX_PAY_SERVER", previous);
    }

#ifdef INKFOX_HAVE_DEVSITE
    // ---- The screen against the site ----

    // Every option: the price line, and the price the order carries and the
    // site charges.
    void everyOption_data()
    {
        // Kind 1 is VIP for 1, 3, 6 or 12 months at the site's discounts; kind 2 is coins, where
        // the product number is the yuan amount, the label shows 100 coins per yuan (12 gives
        // 1200), and the amount has no decimals.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("productNum");
        QTest::addColumn<QString>("rmb");
        QTest::newRow("VIP 1") << 1 << 0 << " 15元/月(无折扣)   " << "vip" << "1" << "15.00";
        QTest::newRow("VIP 3") << 1 << 1 << " 40.50元(90%折扣)   " << "vip" << "3" << "40.50";
        QTest::newRow("VIP 6") << 1 << 2 << " 76.50元(85%折扣)   " << "vip" << "6" << "76.50";
        QTest::newRow("VIP 12") << 1 << 3 << " 144.00元(80%折扣)   " << "vip" << "12" << "144.00";
        QTest::newRow("coins 12") << 2 << 0 << " 购买1200个墨狐币   " << "coin" << "12" << "12";
        QTest::newRow("coins 50") << 2 << 1 << " 购买5000个墨狐币   " << "coin" << "50" << "50";
        QTest::newRow("coins 98") << 2 << 2 << " 购买9800个墨狐币   " << "coin" << "98" << "98";
        QTest::newRow("coins 518") << 2 << 3 << " 购买51800个墨狐币   " << "coin" << "518" << "518";
    }

    void everyOption()
    {
        QFETCH(int, kind);
        QFETCH(int, option);
        QFETCH(QString, label);
        QFETCH(QString, product);
        QFETCH(QString, productNum);
        QFETCH(QString, rmb);
        // Each row starts signed in as the reader, so the order carries a key.
        signIn(QStringLiteral("reader"));
        VEXONewPayViewController* screen = openPurchase(kind);
        QVERIFY(screen);
        QCOMPARE(screen->topUser()->titleLabel()->text(), kind == 1 ? QStringLiteral("成为VIP") : QStringLiteral("墨狐币充值"));
        QCOMPARE(screen->payTypeLabel()->text(), kind == 1 ? QStringLiteral("价格:") : QStringLiteral("墨狐币个数:"));
        if (kind == 1) {
            // Only the VIP screen asks for price rules, and they arrive later.
            QTRY_COMPARE(screen->rules().size(), 4);
            QCOMPARE(screen->basePrice(), 15);
        }
        platform::ImageButton* button = screen->optionButton(option);
        PERSON_TAP(button);
        QVERIFY(button->isSelected());
        // Choosing one option unselects the other three.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(screen->optionButton(i)->isSelected(), i == option);
        QCOMPARE(screen->labelPrice()->text(), label);

        // The log is emptied so the order request below is the latest one.
        m_site->clearRequestLog();
        PERSON_TAP(screen->payButton());
        // The page opens only after the site has answered the order.
        QTRY_COMPARE(m_opened.size(), 1);
        const devsite::RequestRecord order = lastRequestTo(*m_site, QStringLiteral("v3/app/ios/pad/pay/alipay"));
        QCOMPARE(order.query.value("product"), product);
        QCOMPARE(order.query.value("product_num"), productNum);
        QCOMPARE(order.query.value("rmb"), rmb);
        QVERIFY(order.keyPresent);
        // The page address carries the order id, which must be the one the screen keeps.
        const QString orderId = QUrlQuery(m_opened.first()).queryItemValue(QStringLiteral("order_id"));
        QCOMPARE(orderId, screen->orderId());
        // What the site charges is what the screen showed.
        QCOMPARE(VEXOPurchasePrice::yuanText(m_site->orderPriceCents(orderId)),
            kind == 1 ? rmb : VEXOPurchasePrice::yuanText(rmb.toLongLong() * 100));
    }

    // Paying before choosing says so and orders nothing; a refused order
    // shows the site's message and opens nothing.
    void refusedOrders()
    {
        signIn(QStringLiteral("reader"));
        // Both kinds refuse to pay with no option chosen, each with its own alert.
        for (int kind : { 1, 2 }) {
            VEXONewPayViewController* screen = openPurchase(kind);
            QVERIFY(screen);
            // The busy overlay of the VIP price rules goes first.
            QTRY_VERIFY(!platform::viewWithTag(screen->window(), VEXOViewTag::kBusyIndicator));
            m_site->clearRequestLog();
            PERSON_TAP(screen->payButton());
            // The alert comes with the tap itself, without polling.
            QCOMPARE(alertMessages(),
                QStringList { kind == 1 ? QStringLiteral("您没有选择开通时长") : QStringLiteral("您没有选择相应的墨狐币") });
            dismissAlerts();
            // An order sent despite the alert would have been logged within this wait.
            QTest::qWait(50);
            QCOMPARE(requestsTo(*m_site, QStringLiteral("v3/app/ios/pad/pay/alipay")), 0);
        }
        // The site does not accept this key, so the order is refused with its message.
        VEXOAppGlobalData::shareAppGlobalData().user().setKey(QStringLiteral("EXPIRED"));
        VEXONewPayViewController* screen = openPurchase(2);
        PERSON_TAP(screen->optionButton(1));
        PERSON_TAP(screen->payButton());
        QTRY_COMPARE(alertMessages(), QStringList { QStringLiteral("请先登录") });
        QVERIFY(m_opened.isEmpty());
        // A refused order leaves nothing waiting.
        QVERIFY(!screen->isOrderPending());
    }

    // A failed rules request offers a retry; an order that fails offers it
    // too, and the rules of the new answer replace the old ones.
    void failureAlertAndRetry()
    {
        // Each request to the rules path is cut while the fault is set.
        signIn(QStringLiteral("reader"));
        m_site->setFault(QStringLiteral("v3/app/ios/phone/vip/vipDiscount"), { devsite::Fault::Reset });
        VEXONewPayViewController* screen = openPurchase(1);
        QTRY_COMPARE(alertMessages(), QStringList { QStringLiteral("请求失败,请到优质的网络环境下使用手机") });
        platform::AlertView* alert = platform::AlertView::visibleAlerts().first();
        // The tag marks this alert as the one whose second button retries.
        QCOMPARE(alert->tag(), VEXONewPayViewController::kFailureAlertTag);
        QCOMPARE(alert->buttonTitles(), (QStringList { QStringLiteral("返回"), QStringLiteral("重试") }));
        QVERIFY(screen->rules().isEmpty());
        m_site->clearFaults();
        // The second button retries; the fault is gone, so the four rules arrive.
        PERSON_TAP(alert->button(1));
        QTRY_COMPARE(screen->rules().size(), 4);

        PERSON_TAP(screen->optionButton(1));
        // The order is cut this time, while the rules still answer.
        m_site->setFault(QStringLiteral("v3/app/ios/pad/pay/alipay"), { devsite::Fault::Reset });
        PERSON_TAP(screen->payButton());
        QTRY_VERIFY(!platform::AlertView::visibleAlerts().isEmpty());
        QCOMPARE(platform::AlertView::visibleAlerts().first()->tag(), VEXONewPayViewController::kFailureAlertTag);
        QVERIFY(m_opened.isEmpty());
        m_site->clearFaults();
        m_site->clearRequestLog();
        // Retry on the order's alert asks for the rules again (one rules request), and opens
        // nothing.
        PERSON_TAP(platform::AlertView::visibleAlerts().first()->button(1));
        QTRY_COMPARE(requestsTo(*m_site, QStringLiteral("v3/app/ios/phone/vip/vipDiscount")), 1);
        // Time for a late extra answer to change the rules before they are compared.
        QTest::qWait(100);
        QCOMPARE(screen->rules(), kSiteRules);
        // Option 1 (three months) is still chosen, so the line shows its price from the new rules.
        QCOMPARE(screen->labelPrice()->text(), QStringLiteral(" 40.50元(90%折扣)   "));
    }

    // Without a price from the site's rules (the rules request failed, or
    // its answer holds none) the line says so and nothing is ordered: the
    // pay button asks for the rules again, the price shows, and only the
    // next tap orders, at the price shown.
    void noPriceNoOrder_data()
    {
        // The fault is carried as an int and turned back into a fault mode in the test; the
        // pattern names the field that DropField takes out of the answer.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("transfer fails") << int(devsite::Fault::Reset) << "";
        QTest::newRow("server error page") << int(devsite::Fault::Http500) << "";
        QTest::newRow("no amount") << int(devsite::Fault::DropField) << "amount";
        QTest::newRow("no rules") << int(devsite::Fault::DropField) << "rule";
    }

    void noPriceNoOrder()
    {
        QFETCH(int, fault);
        QFETCH(QString, pattern);
        signIn(QStringLiteral("reader"));
        devsite::FaultRule rule;
        rule.mode = devsite::Fault(fault);
        rule.pattern = pattern;
        m_site->setFault(QStringLiteral("v3/app/ios/phone/vip/vipDiscount"), rule);
        m_site->clearRequestLog();
        VEXONewPayViewController* screen = openPurchase(1);
        QVERIFY(screen);
        QTRY_VERIFY(requestsTo(*m_site, QStringLiteral("v3/app/ios/phone/vip/vipDiscount")) >= 1);
        // Only a transfer failure raises the failure alert; its first button returns to the
        // screen.
        if (fault == int(devsite::Fault::Reset)) {
            // The failure alert; the buyer goes back to the screen.
            QTRY_COMPARE(alertMessages(), QStringList { QStringLiteral("请求失败,请到优质的网络环境下使用手机") });
            PERSON_TAP(platform::AlertView::visibleAlerts().first()->button(0));
        }
        QTRY_VERIFY(!platform::viewWithTag(screen->window(), VEXOViewTag::kBusyIndicator));
        // (The network layer may send a reset request once more itself.)
        const int asked = requestsTo(*m_site, QStringLiteral("v3/app/ios/phone/vip/vipDiscount"));

        PERSON_TAP(screen->optionButton(1));
        // Without rules the chosen option has no price.
        QCOMPARE(screen->labelPrice()->text(), VEXOPurchasePrice::unpricedLabel());
        m_site->clearFaults();
        // This first tap asks for the rules again instead of ordering.
        PERSON_TAP(screen->payButton());
        // The rules again, no order.
        QTRY_COMPARE(requestsTo(*m_site, QStringLiteral("v3/app/ios/phone/vip/vipDiscount")), asked + 1);
        QTRY_COMPARE(screen->labelPrice()->text(), QStringLiteral(" 40.50元(90%折扣)   "));
        QTest::qWait(50);
        // Within this wait no order was sent, and no page or alert came.
        QCOMPARE(requestsTo(*m_site, QStringLiteral("v3/app/ios/pad/pay/alipay")), 0);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(platform::AlertView::visibleAlerts().isEmpty());

        // The price is shown now, so this tap orders at it.
        PERSON_TAP(screen->payButton());
        QTRY_COMPARE(m_opened.size(), 1);
        const devsite::RequestRecord order = lastRequestTo(*m_site, QStringLiteral("v3/app/ios/pad/pay/alipay"));
        QCOMPARE(order.query.value("rmb"), QStringLiteral("40.50"));
        // 40.50 yuan is 4050 cents at the site.
        QCOMPARE(m_site->orderPriceCents(screen->orderId()), qint64(4050));
    }

    // No browser could be opened for the payment page: the buyer is told,
    // and the order still waits, so a return that comes later counts.
    void browserCannotOpen()
    {
        signIn(QStringLiteral("reader"));
        // The replaced opener now refuses each address and records nothing.
        m_browserOpens = false;
        VEXONewPayViewController* screen = openPurchase(2);
        QVERIFY(screen);
        PERSON_TAP(screen->optionButton(0));
        PERSON_TAP(screen->payButton());
        QTRY_VERIFY(!alertMessages().isEmpty());
        QVERIFY2(alertMessages().constFirst().contains(QStringLiteral("无法打开浏览器")), qPrintable(alertMessages().join('|')));
        // The order was made at the site before the opener failed; state 0 means the site has not
        // marked it otherwise.
        QVERIFY(!screen->orderId().isEmpty());
        QCOMPARE(m_site->orderState(screen->orderId()), 0);
        QVERIFY(screen->isOrderPending());
        // The order is kept in the shared store, so a return that comes later can still be
        // matched.
        QVERIFY(VEXOPaymentOrders::shared().hasPending());
        PERSON_TAP(platform::AlertView::visibleAlerts().first()->button(0));
        QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
    }

    // The desktop's opener itself, run as the app runs it: one that finds no
    // browser (it says "no method available" and ends with an error) is told
    // to the buyer and the order still waits; one that takes the page says
    // nothing.
    void desktopOpener_data()
    {
        // A nonzero exit code makes the script below print the "no method available" line and end
        // with that code.
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no browser") << 3;
        QTest::newRow("a browser takes the page") << 0;
    }
    // A script named xdg-open is placed first on PATH: it writes its first argument to handed.txt,
    // prints the error line when the exit code is nonzero, then exits with the code. The empty
    // opener puts back the desktop's own, which runs that script; the scope guard restores PATH
    // and the test's opener on each return, including an early return from a failed check.
    void desktopOpener()
    {
        QFETCH(int, exitCode);
        QTemporaryDir desktop;
        QVERIFY(desktop.isValid());
        const QString handed = desktop.filePath(QStringLiteral("handed.txt"));
        QFile opener(desktop.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // %1 is the file the script writes to, %2 the error line or nothing, %3 the exit code.
        opener.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2exit %3\n")
                         .arg(handed,
                             exitCode ? QStringLiteral("echo \"xdg-open: no method available for opening '$1'\" >&2\n")
                                      : QString())
                         .arg(exitCode)
                         .toUtf8());
        opener.close();
        // The script must be executable to be run from PATH.
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(desktop.path()) + ':' + path);
        VEXOPaymentBrowser::setOpener({});
        const auto restore = qScopeGuard([this, path] {
            qputenv("PATH", path);
            VEXOPaymentBrowser::setOpener([this](const QUrl& url) {
                if (m_browserOpens)
                    m_opened.append(url);
                return m_browserOpens;
            });
        });

        signIn(QStringLiteral("reader"));
        VEXONewPayViewController* screen = openPurchase(2);
        QVERIFY(screen);
        PERSON_TAP(screen->optionButton(0));
        PERSON_TAP(screen->payButton());
        // Starting the process can take a while, so the wait is longer than the default.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(handed), 10000);
        // The opener was handed the order's page and has ended.
        QTRY_VERIFY(qApp->findChildren<QProcess*>().isEmpty());
        QFile page(handed);
        QVERIFY(page.open(QIODevice::ReadOnly));
        // The script was handed a page that passes the same payment-page check.
        QVERIFY(VEXOPaymentBrowser::isPaymentPage(QString::fromUtf8(page.readAll())));
        QVERIFY(!screen->orderId().isEmpty());
        QVERIFY(screen->isOrderPending());
        QCOMPARE(m_site->orderState(screen->orderId()), 0);
        // An opener that ends with 0 says nothing to the buyer.
        if (exitCode == 0) {
            QVERIFY2(alertMessages().isEmpty(), qPrintable(alertMessages().join('|')));
            return;
        }
        QTRY_VERIFY(!alertMessages().isEmpty());
        // One alert only, with no second report of the same failure.
        QCOMPARE(alertMessages().size(), 1);
        QVERIFY2(alertMessages().constFirst().contains(QStringLiteral("无法打开浏览器")), qPrintable(alertMessages().join('|')));
        PERSON_TAP(platform::AlertView::visibleAlerts().first()->button(0));
        QVERIFY(VEXOPaymentOrders::shared().hasPending());
    }

    // Closing the screen while its order runs: no answer, no alert, and no
    // order waits for a return. The busy overlay keeps a finger off the
    // screen meanwhile; the panel goes with its owner (the reader closing).
    void closedWhileOrdering()
    {
        // Coins need no rules, so the order is the only request.
        signIn(QStringLiteral("reader"));
        VEXONewPayViewController* screen = openPurchase(2);
        PERSON_TAP(screen->optionButton(0));
        // The site holds back its answer to the order.
        m_site->setFault(QStringLiteral("v3/app/ios/pad/pay/alipay"), { devsite::Fault::Delay, 300, 1 });
        PERSON_TAP(screen->payButton());
        QPointer<VEXONewPayViewController> gone = screen;
        // While the order runs, the busy overlay keeps the back button out of reach.
        QVERIFY(!person::whyNotReachable(screen->topUser()->backButton()).isEmpty());
        // Closes the panel the way the owner does, taking the screen with it.
        m_owner->cancleButton();
        QTRY_COMPARE(m_owner->closes, 1);
        QTRY_VERIFY(!gone);
        // Longer than the site's delay, so a late answer would already have arrived.
        QTest::qWait(400);
        QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
        QVERIFY(m_opened.isEmpty());
        QVERIFY(VEXOPaymentOrders::shared().orders().isEmpty());
        // Set back by hand, since the next test's init does not reset it here.
        m_owner->closes = 0;
    }

    // pushPayVC reaches the purchase screen whatever the first screen is; a
    // guest keeps the first screen.
    void purchaseScreenFromEveryFirstScreen_data()
    {
        // The top-up type is the second argument to openPanel. Signed in, types 2 and 0 start on
        // the user centre and on the older top-up, and both reach the coin purchase. A guest with
        // type 2 stays on the login screen; a guest with type 0 stays on the older top-up.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("topupType");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("top");
        using S = VEXOUserRootView::Screen;
        QTest::newRow("user centre") << true << 2 << int(S::UserCentre) << int(S::CoinPurchase);
        QTest::newRow("older top-up") << true << 0 << int(S::CoinTopUp) << int(S::CoinPurchase);
        QTest::newRow("guest, top-up type 2") << false << 2 << int(S::Login) << int(S::Login);
        QTest::newRow("guest, top-up type 0") << false << 0 << int(S::CoinTopUp) << int(S::CoinTopUp);
    }

    void purchaseScreenFromEveryFirstScreen()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, topupType);
        QFETCH(int, first);
        QFETCH(int, top);
        if (signedIn)
            signIn(QStringLiteral("reader"));
        else
            becomeGuest();
        VEXOUserRootView* panel = m_owner->openPanel(1, topupType);
        QCOMPARE(int(panel->topScreen()), first);
        panel->pushPayVC(2);
        QCOMPARE(int(panel->topScreen()), top);
        // Only when the purchase screen was pushed is there a back button to check.
        if (top != first) {
            // Opened for a purchase from outside: back closes the panel.
            auto* screen = qobject_cast<VEXONewPayViewController*>(panel->nav()->topViewController());
            // The screen knows its panel, and its back button closes the panel.
            QCOMPARE(screen->rootView(), panel);
            PERSON_TAP(screen->topUser()->backButton());
            QTRY_COMPARE(m_owner->closes, 1);
            // Set back for the rows that follow.
            m_owner->closes = 0;
        }
    }

    // ---- The older coin top-up ----

    void amountField_data()
    {
        // Typing is filtered key by key, so "1a2" leaves 12; a paste with any non-digit is refused
        // whole, so "5" stays. The line converts at 100 coins per yuan: 12 gives 1200 and 10000
        // gives 1000000; an empty field reads 0.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("conversion");
        QTest::newRow("digits") << "10" << "" << "10" << "(10元=1000墨狐币)";
        QTest::newRow("a typed letter is refused") << "1a2" << "" << "12" << "(12元=1200墨狐币)";
        QTest::newRow("a mixed paste is refused whole") << "5" << "3x" << "5" << "(5元=500墨狐币)";
        QTest::newRow("a paste of digits") << "" << "10000" << "10000" << "(10000元=1000000墨狐币)";
        QTest::newRow("empty") << "" << "" << "" << "(0元=0墨狐币)";
    }

    void amountField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, text);
        QFETCH(QString, conversion);
        signIn(QStringLiteral("reader"));
        // Type 0 opens on the older top-up.
        VEXOUserRootView* panel = m_owner->openPanel(1, 0);
        auto* topUp = qobject_cast<VEXOFoxMenoyTopUpViewController*>(panel->nav()->topViewController());
        QVERIFY(topUp);
        QCOMPARE(topUp->topUser()->backButton()->title(), QStringLiteral("关闭"));
        // The line before any amount is entered.
        QCOMPARE(topUp->inkfoxMoneyLabel()->text(), QStringLiteral("(10元 = 1000墨狐币)"));
        QLineEdit* field = topUp->jineTextField();
        PERSON_TAP(field);
        QTRY_VERIFY(field->hasFocus());
        person::type(field, typed);
        if (!pasted.isEmpty())
            field->insert(pasted);
        QCOMPARE(field->text(), text);
        person::key(field, Qt::Key_Return);
        // Called directly, as the end of editing would call it, so the conversion line is updated.
        topUp->textFieldShouldEndEditing();
        QCOMPARE(topUp->inkfoxMoneyLabel()->text(), conversion);
        // The two lines sit side by side, centred as a pair, and fit.
        platform::Label* a = topUp->inkfoxMoneyLabel();
        platform::Label* b = topUp->moneyHuanSuan();
        // The second line starts where the first ends.
        QCOMPARE(b->x(), a->x() + a->width());
        // The pair is centred within one pixel; the slack allows for the integer halving.
        QVERIFY(qAbs(a->x() - (539 - (a->width() + b->width())) / 2) <= 1);
        // Neither line's text is wider than its label.
        for (platform::Label* l : { a, b })
            QVERIFY(QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->width());
    }

    // An amount from 1 to 10000 sends the order to the payment server for
    // the signed-in user; anything else sends nothing.
    void topUpOrder_data()
    {
        // Amounts from 1 to 10000 inclusive are sent; 0, 10001 and an empty field are not.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("sent");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("10") << "10" << true;
        QTest::newRow("10000") << "10000" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("10001") << "10001" << false;
        QTest::newRow("empty") << "" << false;
    }

    void topUpOrder()
    {
        QFETCH(QString, amount);
        QFETCH(bool, sent);
        signIn(QStringLiteral("reader"));
        VEXOUserRootView* panel = m_owner->openPanel(1, 0);
        auto* topUp = qobject_cast<VEXOFoxMenoyTopUpViewController*>(panel->nav()->topViewController());
        // Set directly, without the key filter, so the bounds check is the only thing under test.
        topUp->jineTextField()->setText(amount);
        m_site->clearRequestLog();
        PERSON_TAP(topUp->alixBtn());
        if (!sent) {
            // A request sent by mistake would have arrived within this wait.
            QTest::qWait(100);
            QCOMPARE(requestsTo(*m_site, QStringLiteral("pay/api/index.php")), 0);
            return;
        }
        QTRY_COMPARE(requestsTo(*m_site, QStringLiteral("pay/api/index.php")), 1);
        const devsite::RequestRecord r = lastRequestTo(*m_site, QStringLiteral("pay/api/index.php"));
        QCOMPARE(r.method, QStringLiteral("POST"));
        QVERIFY(r.keyPresent);
        // The order is sent for the signed-in reader.
        QCOMPARE(r.userId, m_site->account(QStringLiteral("reader")).userId);
        QCOMPARE(r.form.value("product"), QStringLiteral("coin"));
        // Coins are 100 per yuan: 10 yuan orders 1000.
        QCOMPARE(r.form.value("product_num"), QString::number(amount.toInt() * 100));
        QCOMPARE(r.form.value("total_money"), amount);
        QCOMPARE(r.form.value("way"), QStringLiteral("alipay"));
        QVERIFY(r.form.contains("contact"));
        // Accepted: nothing more on this screen.
        QTest::qWait(100);
        QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
    }

    // A refused top-up shows the site's message; a guest who reaches the
    // Alipay button signs in first.
    void topUpRefusedAndGuest()
    {
        // Starts signed in with an amount, so only the key decides the outcome.
        signIn(QStringLiteral("reader"));
        VEXOUserRootView* panel = m_owner->openPanel(1, 0);
        auto* topUp = qobject_cast<VEXOFoxMenoyTopUpViewController*>(panel->nav()->topViewController());
        topUp->jineTextField()->setText(QStringLiteral("10"));
        // The site does not accept this key, so the top-up is refused with its message.
        VEXOAppGlobalData::shareAppGlobalData().user().setKey(QStringLiteral("EXPIRED"));
        PERSON_TAP(topUp->alixBtn());
        QTRY_COMPARE(alertMessages(), QStringList { QStringLiteral("请先登录") });
        QCOMPARE(platform::AlertView::visibleAlerts().first()->title(), QStringLiteral("温馨提醒"));
        dismissAlerts();

        // The same screen as a guest now: the Alipay button leads to the login screen and sends no
        // order.
        becomeGuest();
        m_site->clearRequestLog();
        PERSON_TAP(topUp->alixBtn());
        QTRY_COMPARE(panel->topScreen(), VEXOUserRootView::Screen::Login);
        QCOMPARE(requestsTo(*m_site, QStringLiteral("pay/api/index.php")), 0);
    }
#endif
};

QTEST_MAIN(TestPurchase)
#include "tst_purchase.moc"
