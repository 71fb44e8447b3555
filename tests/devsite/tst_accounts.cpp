// Sign-in, registration and payments as the site checks them: passwords,
// outside identities, single-use partner tickets, texted codes, order prices
// computed by the site and an order status of 2 only after payment.

#include "SiteClient.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Percent-encodes every reserved character, so a value such as "p&ss w=rd" stays one query value
// instead of splitting into extra parameters.
QString escaped(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// Each slot shares the one fixture in m_fx, so site state such as new users, coin balances and
// orders carries from one test to the next in declaration order; the tests read balances before
// acting instead of assuming starting values.
class TestAccounts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ownAccountSignIn();
    void outsideIdentitySignIn();
    void partnerWebLoginGivesASingleUseTicket();
    void autoLoginRenewsOnlyAKnownKey();
    void registration();
    void phoneRegistrationNeedsTheTextedCode();
    void orderPriceIsTheSites_data();
    void orderPriceIsTheSites();
    void statusIsTwoOnlyAfterPayment();
    void vipPaymentMakesAMember();
    void cancelledPaymentHandsBackFailure();
    void payServerOrderKeepsItsOwnPrice();
    void versionAnswerFollowsTheSettings();

private:
    // Places an order through the app's pay endpoint with the client's own price in rmb and
    // returns the site's order id, or an empty string when the answer's state code is not 1.
    QString orderVia(SiteClient& client, const QString& product, int num, const QString& rmb);

    // Started once in initTestCase; every slot takes its clients and site inspection calls from
    // it.
    SiteFixture m_fx;
};

void TestAccounts::initTestCase()
{
    // Stops the whole run when the site cannot start and reports the site's own error text as the
    // reason.
    QVERIFY2(m_fx.start(), qPrintable(m_fx.site.errorString()));
}

void TestAccounts::ownAccountSignIn()
{
    SiteClient client = m_fx.client();
    const devsite::DemoAccount reader = m_fx.site.account(QStringLiteral("reader"));
    // The password is percent-encoded by hand because this GET form puts it in the query string.
    const SiteAnswer good = client.get(QStringLiteral("ios/pad/login.php"),
                                       {{QStringLiteral("username"), reader.username},
                                        {QStringLiteral("password"), escaped(reader.password)}});
    QCOMPARE(good.code(), 1);
    const QString key = good.json.value(QStringLiteral("key")).toString();
    // A key shorter than 16 characters would fail here even when the code is 1.
    QVERIFY(key.size() >= 16);
    QCOMPARE(good.json.value(QStringLiteral("user")).toObject().value(QStringLiteral("user_id")).toString(), reader.userId);
    // The key works for requests that need a user.
    client.key = key;
    // Asking for zero tickets on comic 101 is only a cheap request that needs a signed-in user; a
    // code of 1 shows that the key from the answer is accepted.
    QCOMPARE(client.post(QStringLiteral("ios/pad/ticket.php"),
                         {{QStringLiteral("act"), QStringLiteral("get")}, {QStringLiteral("comic_id"), QStringLiteral("101")},
                          {QStringLiteral("ticket_num"), QStringLiteral("0")}})
                 .code(),
             1);

    // A fresh client with no key, so the failed sign-in below cannot ride on the first client's
    // session.
    SiteClient other = m_fx.client();
    const SiteAnswer wrong = other.get(QStringLiteral("ios/pad/login.php"),
                                       {{QStringLiteral("username"), reader.username}, {QStringLiteral("password"), QStringLiteral("nope")}});
    // A refusal must bring a negative code, a readable message and no key; an empty key string is
    // how "no key" is checked.
    QVERIFY(wrong.code() < 0);
    QVERIFY(!wrong.json.value(QStringLiteral("message")).toString().isEmpty());
    QVERIFY(wrong.json.value(QStringLiteral("key")).toString().isEmpty());
    // The safe form: the same sign-in as a form POST keeps the password out of the URL.
    const SiteAnswer posted = other.post(QStringLiteral("ios/pad/login.php"),
                                         {{QStringLiteral("username"), reader.username}, {QStringLiteral("password"), reader.password}});
    QCOMPARE(posted.code(), 1);
}

void TestAccounts::outsideIdentitySignIn()
{
    SiteClient client = m_fx.client();
    // Each identity the site seeds is checked in turn, so adding one to the site adds it to this
    // test.
    for (const devsite::OpenIdentity& id : m_fx.site.openIdentities()) {
        // What the outside service hands the app.
        const SiteAnswer auth = client.fetch(QUrl(m_fx.site.appBaseUrl().toString() + QStringLiteral("open/%1/authorize").arg(id.siteMark)));
        // The token from the authorize endpoint must equal the seeded one, because the openLogin
        // call below sends the seeded token.
        QCOMPARE(auth.json.value(QStringLiteral("access_token")).toString(), id.accessToken);
        const SiteAnswer a = client.get(QStringLiteral("v3/app/ios/pad/member/openLogin"),
                                        {{QStringLiteral("open_id"), id.openId}, {QStringLiteral("access_token"), id.accessToken},
                                         {QStringLiteral("site_mark"), id.siteMark}});
        // The v3 endpoints report through stateCode and returnData, not through code and the
        // top-level json used by the older ios/pad endpoints.
        QCOMPARE(a.stateCode(), 1);
        const QJsonObject user = a.returnData().toObject().value(QStringLiteral("user")).toObject();
        QCOMPARE(user.value(QStringLiteral("user_id")).toString(), id.userId);
        QCOMPARE(user.value(QStringLiteral("site")).toString(), id.siteMark);
        // The same open_id with a wrong token must be refused; accepting it would let anyone who
        // knows an open_id sign in as that user.
        const SiteAnswer forged = client.get(QStringLiteral("v3/app/ios/pad/member/openLogin"),
                                             {{QStringLiteral("open_id"), id.openId}, {QStringLiteral("access_token"), QStringLiteral("forged")},
                                              {QStringLiteral("site_mark"), id.siteMark}});
        QVERIFY(forged.stateCode() < 0);
        QVERIFY(forged.returnData().toObject().value(QStringLiteral("key")).toString().isEmpty());
        // Only the "qq" site mark has the user_info endpoint checked below; other marks stop after
        // the sign-in checks.
        if (id.siteMark != QLatin1String("qq"))
            continue;
        // QQ tells the app the nickname of the token's user, and only that.
        const QString info = m_fx.site.appBaseUrl().toString() + QStringLiteral("open/qq/user_info?openid=") + id.openId;
        const SiteAnswer known = client.fetch(QUrl(info + QStringLiteral("&access_token=") + id.accessToken));
        QCOMPARE(known.json.value(QStringLiteral("ret")).toInt(-1), 0);
        QCOMPARE(known.json.value(QStringLiteral("nickname")).toString(), id.nickname);
        // With an unknown token the answer must carry a non-zero ret and no nickname at all, not
        // even an empty one.
        const SiteAnswer unknown = client.fetch(QUrl(info + QStringLiteral("&access_token=forged")));
        QVERIFY(unknown.json.value(QStringLiteral("ret")).toInt() != 0);
        QVERIFY(!unknown.json.contains(QStringLiteral("nickname")));
    }
}

void TestAccounts::partnerWebLoginGivesASingleUseTicket()
{
    SiteClient client = m_fx.client();
    const QString base = m_fx.site.appBaseUrl().toString();
    // The return address already has a query item (a=1), so the redirect must append the ticket to
    // the query instead of replacing it.
    const QString home = QStringLiteral("http://127.0.0.1:1/home?a=1");
    // autoLogin=0 asks for the sign-in page; the test only checks that the page holds a form, not
    // what fields it has.
    const SiteAnswer page = client.fetch(QUrl(base + QStringLiteral("partner/wap/?appId=7&areaId=1&autoLogin=0&returnURL=") + escaped(home)));
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("<form"));

    // The form body is built by hand, so returnURL is percent-encoded here; the sign-in fields
    // need no encoding.
    const QByteArray form = "returnURL=" + QUrl::toPercentEncoding(home) + "&username=tianlu&password=tianlu123";
    const SiteAnswer login = client.postTo(QUrl(base + QStringLiteral("partner/wap/login")), form);
    // A successful sign-in answers with a redirect to the return address and does not render a
    // page.
    QCOMPARE(login.status, 302);
    const QUrl back = QUrl::fromEncoded(login.location);
    QCOMPARE(back.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(back.path(), QStringLiteral("/home"));
    const QString ticket = QUrlQuery(back).queryItemValue(QStringLiteral("ticket"));
    QVERIFY(!ticket.isEmpty());
    // The original a=1 survives next to the new ticket.
    QCOMPARE(QUrlQuery(back).queryItemValue(QStringLiteral("a")), QStringLiteral("1"));

    // The ticket is traded for a session of the "partner" account.
    const SiteAnswer first = client.get(QStringLiteral("v3/app/ios/pad/member/tlulogin"), {{QStringLiteral("session_id"), ticket}});
    QCOMPARE(first.stateCode(), 1);
    QCOMPARE(first.returnData().toObject().value(QStringLiteral("user")).toObject().value(QStringLiteral("user_id")).toString(),
             m_fx.site.account(QStringLiteral("partner")).userId);
    // Trading the same ticket again must fail: the ticket is used up by the first exchange.
    QVERIFY(client.get(QStringLiteral("v3/app/ios/pad/member/tlulogin"), {{QStringLiteral("session_id"), ticket}}).stateCode() < 0);

    // A wrong password still redirects, but the location must carry no ticket, so the partner page
    // can tell a failed sign-in apart.
    const SiteAnswer bad = client.postTo(QUrl(base + QStringLiteral("partner/wap/login")),
                                         "returnURL=" + QUrl::toPercentEncoding(home) + "&username=tianlu&password=x");
    QCOMPARE(bad.status, 302);
    QVERIFY(!bad.location.contains("ticket="));
    // The partner's logout sends the browser on.
    const SiteAnswer logout = client.fetch(QUrl(base + QStringLiteral("partner/cas/logout?url=") + escaped(home)));
    QCOMPARE(logout.status, 302);
}

void TestAccounts::autoLoginRenewsOnlyAKnownKey()
{
    // A client made for "member" comes with that account's key, which autologin renews.
    SiteClient member = m_fx.client(QStringLiteral("member"));
    const SiteAnswer a = member.get(QStringLiteral("v3/app/ios/pad/member/autologin"),
                                    {{QStringLiteral("v"), QStringLiteral("120")}, {QStringLiteral("from"), QStringLiteral("appstore4")}});
    QCOMPARE(a.stateCode(), 1);
    const QJsonObject user = a.returnData().toObject().value(QStringLiteral("user")).toObject();
    // group_user and coin must mirror the site's own records for the member, read straight from
    // the site and not from any earlier answer.
    QCOMPARE(user.value(QStringLiteral("group_user")).toString(), QStringLiteral("1"));
    QCOMPARE(user.value(QStringLiteral("coin")).toInt(), m_fx.site.coins(m_fx.site.account(QStringLiteral("member")).userId));
    QVERIFY(!a.returnData().toObject().value(QStringLiteral("key")).toString().isEmpty());
    SiteClient stranger = m_fx.client();
    // A key that no sign-in in this run has handed out must not be renewed.
    stranger.key = QStringLiteral("ffffffffffffffffffffffffffffffff");
    QVERIFY(stranger.get(QStringLiteral("v3/app/ios/pad/member/autologin"), {{QStringLiteral("v"), QStringLiteral("1")}}).stateCode() < 0);
}

void TestAccounts::registration()
{
    SiteClient client = m_fx.client();
    // Each call registers from device "dev1"; the username and password are escaped for the query
    // string.
    auto reg = [&](const QString& name, const QString& password) {
        return client.get(QStringLiteral("v3/app/ios/pad/member/reg"),
                          {{QStringLiteral("username"), escaped(name)}, {QStringLiteral("password"), escaped(password)},
                           {QStringLiteral("device_id"), QStringLiteral("dev1")}});
    };
    const SiteAnswer made = reg(QStringLiteral("foxfan01"), QStringLiteral("p&ss w=rd"));
    QCOMPARE(made.stateCode(), 1);
    QVERIFY(!made.returnData().toObject().value(QStringLiteral("key")).toString().isEmpty());
    // Each name may be registered only once; the second attempt with another password is refused.
    QVERIFY(reg(QStringLiteral("foxfan01"), QStringLiteral("another1")).stateCode() < 0); // taken
    QVERIFY(reg(QStringLiteral("狐"), QStringLiteral("another1")).stateCode() < 0);        // not letters or digits
    QVERIFY(reg(QStringLiteral("foxfan02"), QStringLiteral("123")).stateCode() < 0);       // too short
    // What the app's registration screen lets through: 26 characters and
    // e-mail addresses; not 27 characters.
    QCOMPARE(reg(QString(26, QLatin1Char('f')), QStringLiteral("abc123")).stateCode(), 1);
    QVERIFY(reg(QString(27, QLatin1Char('f')), QStringLiteral("abc123")).stateCode() < 0);
    // A name with a dot and a full domain is accepted as an address, while "fox@fan", which has no
    // dot after the @, is refused.
    QCOMPARE(reg(QStringLiteral("fox.fan@example.com"), QStringLiteral("abc123")).stateCode(), 1);
    QVERIFY(reg(QStringLiteral("fox@fan"), QStringLiteral("abc123")).stateCode() < 0);
    // The escaped password arrives unchanged: it signs in.
    QCOMPARE(client.get(QStringLiteral("ios/pad/login.php"),
                        {{QStringLiteral("username"), QStringLiteral("foxfan01")}, {QStringLiteral("password"), escaped(QStringLiteral("p&ss w=rd"))}})
                 .code(),
             1);
}

void TestAccounts::phoneRegistrationNeedsTheTextedCode()
{
    SiteClient client = m_fx.client();
    const QString mobile = QStringLiteral("13712345678");
    // The first request for a code succeeds; an immediate second one for the same number is
    // refused.
    QCOMPARE(client.get(QStringLiteral("v3/app/ios/pad/member/getmessage"), {{QStringLiteral("mobile"), mobile}}).stateCode(), 1);
    QVERIFY(client.get(QStringLiteral("v3/app/ios/pad/member/getmessage"), {{QStringLiteral("mobile"), mobile}}).stateCode() < 0); // too soon
    // A number that is too short gets no code.
    QVERIFY(client.get(QStringLiteral("v3/app/ios/pad/member/getmessage"), {{QStringLiteral("mobile"), QStringLiteral("12345")}}).stateCode() < 0);
    // The code is read from the site's own record, because no real text message is sent.
    const QString code = m_fx.site.lastSmsCode(mobile);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(code).hasMatch());
    auto reg = [&](const QString& c) {
        return client.get(QStringLiteral("v3/app/ios/pad/member/mobilereg"),
                          {{QStringLiteral("mobile"), mobile}, {QStringLiteral("code"), c},
                           {QStringLiteral("password"), QStringLiteral("secret99")}, {QStringLiteral("device_id"), QStringLiteral("d")}});
    };
    // The wrong code is chosen so it can never equal the real one: "000000", unless the real code
    // happens to be "000000", in which case "111111".
    QVERIFY(reg(code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000")).stateCode() < 0);
    // An empty code must not pass either.
    QVERIFY(reg(QString()).stateCode() < 0);
    QCOMPARE(reg(code).stateCode(), 1);
    // A second registration with the same valid code fails because the number is already
    // registered.
    QVERIFY(reg(code).stateCode() < 0); // registered now
    // The site also writes each texted code to sms-outbox.txt in the fixture directory; the code
    // must be found there.
    QFile outbox(QDir(m_fx.dir.path()).filePath(QStringLiteral("sms-outbox.txt")));
    QVERIFY(outbox.open(QIODevice::ReadOnly));
    QVERIFY(outbox.readAll().contains(code.toLatin1()));
}

QString TestAccounts::orderVia(SiteClient& client, const QString& product, int num, const QString& rmb)
{
    // Sends the app's own price as rmb; the _data rows below show that the site ignores it and
    // sets the price itself.
    const SiteAnswer a = client.get(QStringLiteral("v3/app/ios/pad/pay/alipay"),
                                    {{QStringLiteral("android_id"), QStringLiteral("dev")}, {QStringLiteral("product"), product},
                                     {QStringLiteral("product_num"), QString::number(num)}, {QStringLiteral("rmb"), rmb}});
    // Any refusal collapses to an empty id, so callers check refusal with isEmpty().
    if (a.stateCode() != 1)
        return {};
    return a.returnData().toObject().value(QStringLiteral("order_id")).toString();
}

void TestAccounts::orderPriceIsTheSites_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("num");
    QTest::addColumn<QString>("clientPrice");
    // Price in cents that the site must store; -1 means the order must be refused.
    QTest::addColumn<qint64>("cents"); // -1: refused

    // 15 yuan a month; 3-5 months 10 % off, 6-11 months 15 % off, 12 months 20 % off.
    QTest::newRow("one month") << "vip" << 1 << "15.00" << qint64(1500);
    // 3 months cost 3 × 15 = 45 yuan; 10 % off gives 40.50 yuan, which is 4050 cents, even though
    // the app asks for 0.01.
    QTest::newRow("three months, price lowered by the app") << "vip" << 3 << "0.01" << qint64(4050);
    // 12 × 15 = 180 yuan; 20 % off gives 144 yuan, which is 14400 cents.
    QTest::newRow("twelve months") << "vip" << 12 << "144.00" << qint64(14400);
    QTest::newRow("no rule for 13 months") << "vip" << 13 << "1" << qint64(-1);
    // For coin the count is read as yuan: 98 gives 9800 cents, not the 0.98 the app sends.
    QTest::newRow("coins by yuan") << "coin" << 98 << "0.98" << qint64(9800);
    // Zero coins and unknown products have no price rule and are refused.
    QTest::newRow("coins, no amount") << "coin" << 0 << "0" << qint64(-1);
    QTest::newRow("unknown product") << "gold" << 1 << "1" << qint64(-1);
}

void TestAccounts::orderPriceIsTheSites()
{
    QFETCH(QString, product);
    QFETCH(int, num);
    QFETCH(QString, clientPrice);
    QFETCH(qint64, cents);
    SiteClient member = m_fx.client(QStringLiteral("member"));
    const QString id = orderVia(member, product, num, clientPrice);
    // Refused rows only check that no order id came back.
    if (cents < 0) {
        QVERIFY(id.isEmpty());
        return;
    }
    QVERIFY(!id.isEmpty());
    QCOMPARE(m_fx.site.orderPriceCents(id), cents);
    // A new order starts in state 0 until it is paid.
    QCOMPARE(m_fx.site.orderState(id), 0);
    // The payment page shows the site's price, not the app's.
    const SiteAnswer page = member.fetch(QUrl(m_fx.site.payBaseUrl().toString() + QStringLiteral("checkout?order_id=") + id));
    // Cents are shown as yuan with two decimals: 4050 becomes "40.50", which must appear in the
    // checkout page body.
    QVERIFY(page.body.contains(QString::number(cents / 100.0, 'f', 2).toLatin1()));
}

void TestAccounts::statusIsTwoOnlyAfterPayment()
{
    SiteClient reader = m_fx.client(QStringLiteral("reader"));
    const QString readerId = m_fx.site.account(QStringLiteral("reader")).userId;
    // In this order form 50 means yuan; the payment below adds 5000 coins, so one yuan buys 100
    // coins.
    const QString id = orderVia(reader, QStringLiteral("coin"), 50, QStringLiteral("50"));
    QVERIFY(!id.isEmpty());
    auto status = [&](SiteClient& c) {
        return c.get(QStringLiteral("v3/app/ios/pad/pay/alipayStatus"), {{QStringLiteral("order_id"), id}});
    };
    const SiteAnswer pending = status(reader);
    // The status request itself succeeds (code 1), but the order state is not yet 2.
    QCOMPARE(pending.code(), 1);
    QVERIFY(pending.stateCode() != 2);
    SiteClient member = m_fx.client(QStringLiteral("member"));
    // Only the user who placed the order may ask for its status.
    QVERIFY(status(member).stateCode() < 0); // not the member's order

    // The payment page's confirm hands the app its return URL.
    const int coins = m_fx.site.coins(readerId);
    const SiteAnswer paid = reader.postTo(QUrl(m_fx.site.payBaseUrl().toString() + QStringLiteral("checkout/confirm")),
                                          "order_id=" + id.toLatin1() + "&result=paid");
    // Confirming the payment redirects to the app's return URL with code 1.
    QCOMPARE(paid.status, 302);
    QCOMPARE(QString::fromLatin1(paid.location), m_fx.site.returnUrl(1));
    QVERIFY(paid.location.startsWith("inkfox://"));
    // mid(9) skips the 9-character scheme prefix checked just above; the rest percent-decodes to
    // the JSON result.
    QCOMPARE(QUrl::fromPercentEncoding(paid.location.mid(9)), QStringLiteral("{\"code\":1}"));
    QCOMPARE(m_fx.site.coins(readerId), coins + 5000);

    const SiteAnswer done = status(reader);
    // State 2 is only reported after the confirm above; the answer also carries the new balance
    // and the key the client already holds.
    QCOMPARE(done.stateCode(), 2);
    const QJsonObject user = done.returnData().toObject().value(QStringLiteral("user")).toObject();
    QCOMPARE(user.value(QStringLiteral("coin")).toInt(), coins + 5000);
    QCOMPARE(done.returnData().toObject().value(QStringLiteral("key")).toString(), reader.key);
    // Paying twice credits once.
    QVERIFY(!m_fx.site.payOrder(id));
    // A second confirm on the same order must not add coins again; only the balance is checked,
    // not the answer.
    reader.postTo(QUrl(m_fx.site.payBaseUrl().toString() + QStringLiteral("checkout/confirm")), "order_id=" + id.toLatin1() + "&result=paid");
    QCOMPARE(m_fx.site.coins(readerId), coins + 5000);
}

void TestAccounts::vipPaymentMakesAMember()
{
    SiteClient lapsed = m_fx.client(QStringLiteral("lapsed"));
    const QString userId = m_fx.site.account(QStringLiteral("lapsed")).userId;
    // The account starts with member mark "2", and paying for vip must turn it into "1".
    QCOMPARE(m_fx.site.memberMark(userId), QStringLiteral("2"));
    const int tickets = m_fx.site.tickets(userId);
    // 40.50 matches the site's 3-month price, but payOrder pays the order directly, without the
    // checkout page.
    const QString id = orderVia(lapsed, QStringLiteral("vip"), 3, QStringLiteral("40.50"));
    QVERIFY(m_fx.site.payOrder(id));
    QCOMPARE(m_fx.site.memberMark(userId), QStringLiteral("1"));
    // The 3-month payment adds 9 tickets to the count read just before.
    QCOMPARE(m_fx.site.tickets(userId), tickets + 9);
    const SiteAnswer status = lapsed.get(QStringLiteral("v3/app/ios/pad/pay/alipayStatus"), {{QStringLiteral("order_id"), id}});
    QCOMPARE(status.stateCode(), 2);
    QCOMPARE(status.returnData().toObject().value(QStringLiteral("user")).toObject().value(QStringLiteral("group_user")).toString(),
             QStringLiteral("1"));
}

void TestAccounts::cancelledPaymentHandsBackFailure()
{
    SiteClient reader = m_fx.client(QStringLiteral("reader"));
    const QString readerId = m_fx.site.account(QStringLiteral("reader")).userId;
    const int coins = m_fx.site.coins(readerId);
    // 12 yuan of coins, cancelled before payment, so the balance must not move.
    const QString id = orderVia(reader, QStringLiteral("coin"), 12, QStringLiteral("12"));
    const SiteAnswer cancelled = reader.postTo(QUrl(m_fx.site.payBaseUrl().toString() + QStringLiteral("checkout/confirm")),
                                               "order_id=" + id.toLatin1() + "&result=cancel");
    // A cancel redirects to the failure return URL (returnUrl(0)) instead of the success one.
    QCOMPARE(QString::fromLatin1(cancelled.location), m_fx.site.returnUrl(0));
    QVERIFY(reader.get(QStringLiteral("v3/app/ios/pad/pay/alipayStatus"), {{QStringLiteral("order_id"), id}}).stateCode() != 2);
    // A cancelled order can no longer be paid through payOrder.
    QVERIFY(!m_fx.site.payOrder(id));
    QCOMPARE(m_fx.site.coins(readerId), coins);
}

void TestAccounts::payServerOrderKeepsItsOwnPrice()
{
    SiteClient member = m_fx.client(QStringLiteral("member"));
    // The common items are put into the query by hand because postTo sends exactly the given URL
    // and body; the request object is only used for its URL.
    QNetworkRequest request(QUrl(m_fx.site.payBaseUrl().toString() + QStringLiteral("api/index.php?") + member.commonItems()));
    // The pay server gets the order as a form body with its own total_money of 0.01, which the
    // site ignores.
    const SiteAnswer a = member.postTo(request.url(), "product=coin&product_num=1000&total_money=0.01&way=alipay&contact=");
    QCOMPARE(a.code(), 1);
    const QString id = a.json.value(QStringLiteral("order_id")).toString();
    // Here product_num counts coins, not yuan as on the app's pay endpoint.
    QCOMPARE(m_fx.site.orderPriceCents(id), qint64(1000)); // 1000 coins are 10 yuan
    // 150 coins with a total of 1.5 are refused by the pay server.
    QVERIFY(member.postTo(request.url(), "product=coin&product_num=150&total_money=1.5&way=alipay").code() < 0);
}

void TestAccounts::versionAnswerFollowsTheSettings()
{
    SiteClient client = m_fx.client();
    // Asks for the newest version as version 120 and returns only the returnData object.
    auto version = [&] {
        return client.get(QStringLiteral("v3/app/ios/pad/version/newVersion"),
                          {{QStringLiteral("target"), QStringLiteral("Inkfox")}, {QStringLiteral("from"), QStringLiteral("120")}})
            .returnData()
            .toObject();
    };
    // With the starting settings the answer's "from" is 0.
    QCOMPARE(version().value(QStringLiteral("from")).toInt(), 0);
    // Purchases are turned off and a newest version 1.3.0 with level 1 is set, after which "from"
    // must be 1 and the name must follow the setting.
    m_fx.site.setPurchasesOff(true);
    m_fx.site.setNewestVersion(QStringLiteral("1.3.0"), QStringLiteral("新功能"), 1);
    QCOMPARE(version().value(QStringLiteral("from")).toInt(), 1);
    QCOMPARE(version().value(QStringLiteral("name")).toString(), QStringLiteral("1.3.0"));
    // Purchases are switched back on so that the settings do not carry over into later tests.
    m_fx.site.setPurchasesOff(false);
}

QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
