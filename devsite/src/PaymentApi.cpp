// VIP and coin orders, their status and the payment server with its web
// payment page. The price of an order is always the site's own, from its
// rules; a price the app sends is kept for comparison only.

#include "Api.h"

#include <QJsonDocument>
#include <QRandomGenerator>

namespace devsite {

namespace {

// Price of one VIP month in yuan. vipPriceCents multiplies it by 100 to get cents, and vipDiscount
// sends it to the app as "amount".
constexpr int kVipYuanPerMonth = 15;

// One discount band: a length in months from min up to, but not including, max is charged at the
// full price times discount.
struct VipRule {
    int min;
    int max; // exclusive
    double discount;
};

// Built once, on the first call. The bands meet end to end, so each length from 1 to 12 months
// falls in exactly one band, and 0, negative values or 13 and more fall in none.
const QList<VipRule>& vipRules()
{
    static const QList<VipRule> rules{{1, 3, 1.0}, {3, 6, 0.9}, {6, 12, 0.85}, {12, 13, 0.8}};
    return rules;
}

// Price in cents of a membership of the given length, or nullopt when no band holds it. Example: 6
// months falls in {6, 12, 0.85}, so 6 * 15 * 100 = 9000, and 9000 * 0.85 = 7650 cents. qRound64
// rounds the double product to whole cents.
std::optional<qint64> vipPriceCents(int months)
{
    for (const VipRule& rule : vipRules()) {
        if (months >= rule.min && months < rule.max)
            return qRound64(months * kVipYuanPerMonth * 100 * rule.discount);
    }
    return std::nullopt;
}

// Builds an order id from "IF", the context's now() value and a random number zero-padded to six
// digits. It draws again until no row in orders has that id, so two orders made at the same now()
// value still get different ids.
QString newOrderId(const SiteContext& ctx)
{
    for (;;) {
        const QString id = QStringLiteral("IF%1%2")
                               .arg(ctx.now())
                               .arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
        // The draw counts as free when the lookup gives back an invalid value, meaning no row was
        // found.
        if (!ctx.store.scalar(QStringLiteral("SELECT 1 FROM orders WHERE id = ?"), {id}).isValid())
            return id;
    }
}

// Cents as yuan with two decimals, e.g. 7650 becomes "76.50".
QString priceText(qint64 cents)
{
    return QString::number(cents / 100.0, 'f', 2);
}

// Inserts the order in state 0, which is pending; payPendingOrder moves it to 1 (paid) and
// checkoutConfirm to 2 (cancelled). price_cents is the site's price. clientPrice is only stored
// beside it. age and paid_time stay NULL until payment fills paid_time.
QString createOrder(const Api& api, qint64 userId, const QString& product, int productNum, qint64 priceCents,
                    const QString& clientPrice, int coins, int months, const QString& channel)
{
    const QString id = newOrderId(api.ctx);
    api.ctx.store.exec(QStringLiteral("INSERT INTO orders(id, user_id, product, product_num, price_cents, client_price, "
                                      "coins, months, state, channel, create_time, age, paid_time) "
                                      "VALUES(?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, NULL, NULL)"),
                       {id, userId, product, productNum, priceCents, clientPrice, coins, months, channel, api.ctx.now()});
    return id;
}

// Ids from newOrderId hold only letters and digits, so they go into the query as they are.
QString checkoutUrl(const Api& api, const QString& orderId)
{
    return api.ctx.url(QStringLiteral("pay/checkout?order_id=%1").arg(orderId));
}

// Sends the monthly price and every band unchanged, so the app's table matches what vipPriceCents
// charges.
SiteReply vipDiscount(const Api&, const SiteRequest&)
{
    QJsonArray rules;
    for (const VipRule& rule : vipRules())
        rules.append(QJsonObject{{QStringLiteral("min"), rule.min},
                                 {QStringLiteral("max"), rule.max},
                                 {QStringLiteral("discount"), rule.discount}});
    return SiteReply::fromJson(envelopeA(1, QStringLiteral("ok"),
                                         QJsonObject{{QStringLiteral("amount"), kVipYuanPerMonth},
                                                     {QStringLiteral("rule"), rules}}));
}

SiteReply order(const Api& api, const SiteRequest& r)
{
    const auto user = api.user(r);
    if (!user)
        return SiteReply::fromJson(envelopeA(-1, QStringLiteral("请先登录")));
    const QString product = r.param(QStringLiteral("product"));
    const auto num = Api::number(r, QStringLiteral("product_num"));
    qint64 cents = 0;
    int coins = 0;
    int months = 0;
    if (product == QLatin1String("vip")) {
        // A missing product_num and a length outside every band both end in the same -3 reply.
        const auto price = num ? vipPriceCents(int(*num)) : std::nullopt;
        if (!price)
            return SiteReply::fromJson(envelopeA(-3, QStringLiteral("不支持的开通时长")));
        cents = *price;
        months = int(*num);
    } else if (product == QLatin1String("coin")) {
        if (!num || *num < 1 || *num > 10000)
            return SiteReply::fromJson(envelopeA(-3, QStringLiteral("充值金额应为1-10000元")));
        cents = *num * 100;
        coins = int(*num) * 100;
    } else {
        return SiteReply::fromJson(envelopeA(-2, QStringLiteral("商品不存在")));
    }
    // The app's "rmb" value is stored only as client_price; the charge is cents.
    const QString id = createOrder(api, user->id, product, int(*num), cents, r.param(QStringLiteral("rmb")), coins,
                                   months, QStringLiteral("alipay"));
    return SiteReply::fromJson(envelopeA(1, QStringLiteral("下单成功"),
                                         QJsonObject{{QStringLiteral("url"), checkoutUrl(api, id)},
                                                     {QStringLiteral("order_id"), id},
                                                     {QStringLiteral("price"), priceText(cents)}}));
}

// Reports the state of one of the key's own orders. Matching on user_id too makes another user's
// order id read as not found.
SiteReply orderStatus(const Api& api, const SiteRequest& r)
{
    const auto user = api.user(r);
    if (!user)
        return SiteReply::fromJson(envelopeA(-1, QStringLiteral("请先登录")));
    QSqlQuery q = api.ctx.store.run(QStringLiteral("SELECT state FROM orders WHERE id = ? AND user_id = ?"),
                                    {r.param(QStringLiteral("order_id")), user->id});
    if (!q.isActive() || !q.next())
        return SiteReply::fromJson(envelopeA(-1, QStringLiteral("订单不存在")));
    switch (q.value(0).toInt()) {
    case 1: {
        // State 1 means payPendingOrder has already changed the user's row, so the user is read
        // again here to send what it wrote.
        const auto fresh = api.accounts().user(user->id);
        return SiteReply::fromJson(envelopeA(2, QStringLiteral("支付成功"),
                                             QJsonObject{{QStringLiteral("key"), r.key()},
                                                         {QStringLiteral("user"), api.accounts().userJson(*fresh)}}));
    }
    case 2:
        return SiteReply::fromJson(envelopeA(-2, QStringLiteral("订单已取消")));
    default:
        return SiteReply::fromJson(envelopeA(0, QStringLiteral("订单尚未支付")));
    }
}

// The payment server's older coin order: "product_num" is the number of coins.
SiteReply payServerOrder(const Api& api, const SiteRequest& r)
{
    const auto user = api.user(r);
    if (!user)
        return failure(Envelope::B, -1, QStringLiteral("请先登录"));
    if (r.param(QStringLiteral("product")) != QLatin1String("coin"))
        return failure(Envelope::B, -2, QStringLiteral("商品不存在"));
    const auto coins = Api::number(r, QStringLiteral("product_num"));
    // Here product_num counts coins: a multiple of 100 from 100 to 1000000, which is 1 to 10000
    // yuan.
    if (!coins || *coins < 100 || *coins > 1000000 || *coins % 100 != 0)
        return failure(Envelope::B, -3, QStringLiteral("充值金额应为1-10000元"));
    const QString way = r.param(QStringLiteral("way"));
    if (way != QLatin1String("alipay"))
        return failure(Envelope::B, -4, QStringLiteral("不支持的支付方式"));
    // One coin costs one cent. Example: 500 coins give price 500 cents, product_num 5 (yuan, as in
    // app coin orders, so checkoutPage shows 500 coins) and 500 coins. Channel "api" sets these
    // orders apart from the app's.
    const QString id = createOrder(api, user->id, QStringLiteral("coin"), int(*coins / 100), *coins,
                                   r.param(QStringLiteral("total_money")), int(*coins), 0, QStringLiteral("api"));
    // Envelope B takes order_id and url as top-level fields, not inside a data object.
    QJsonObject reply = envelopeB(1, QStringLiteral("订单已提交"));
    reply.insert(QStringLiteral("order_id"), id);
    reply.insert(QStringLiteral("url"), checkoutUrl(api, id));
    return SiteReply::fromJson(reply);
}

// Escapes the title only; callers must escape anything they put into body. Both %1 places get the
// title.
QString page(const QString& title, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><h1>%1</h1>%2</body></html>")
        .arg(title.toHtmlEscaped(), body);
}

// Shows any order by id without a login. An unknown id gives 404, and an order no longer pending
// gets a notice instead of the form. The relative form action resolves against pay/checkout to
// pay/checkout/confirm.
SiteReply checkoutPage(const Api& api, const SiteRequest& r)
{
    const QString id = r.param(QStringLiteral("order_id"));
    QSqlQuery q = api.ctx.store.run(
        QStringLiteral("SELECT product, product_num, price_cents, state FROM orders WHERE id = ?"), {id});
    if (!q.isActive() || !q.next())
        return SiteReply::notFound();
    // For coin orders from both paths, product_num is yuan, so product_num * 100 matches the
    // stored coins.
    const QString what = q.value(0).toString() == QLatin1String("vip")
                             ? QStringLiteral("VIP会员 %1 个月").arg(q.value(1).toInt())
                             : QStringLiteral("墨狐币 %1 个").arg(q.value(1).toInt() * 100);
    if (q.value(3).toInt() != 0)
        return SiteReply::html(page(QStringLiteral("订单已处理"),
                                    QStringLiteral("<p>订单 %1 已处理。</p>").arg(id.toHtmlEscaped())));
    const QString form = QStringLiteral(
                             "<p>订单号：%1</p><p>商品：%2</p><p>应付金额：<b id=\"price\">%3</b> 元</p>"
                             "<form method=\"post\" action=\"checkout/confirm\">"
                             "<input type=\"hidden\" name=\"order_id\" value=\"%1\">"
                             "<button name=\"result\" value=\"paid\">确认支付</button> "
                             "<button name=\"result\" value=\"cancel\">取消</button></form>")
                             .arg(id.toHtmlEscaped(), what.toHtmlEscaped(), priceText(q.value(2).toLongLong()));
    return SiteReply::html(page(QStringLiteral("支付宝收银台（演示）"), form));
}

// Changes only a pending order. "paid" pays it through payPendingOrder, and any other result
// cancels it. A repeated post on a paid or cancelled order changes nothing, so it never credits
// twice.
SiteReply checkoutConfirm(const Api& api, const SiteRequest& r)
{
    const QString id = r.param(QStringLiteral("order_id"));
    const QVariant state = api.ctx.store.scalar(QStringLiteral("SELECT state FROM orders WHERE id = ?"), {id});
    if (!state.isValid())
        return SiteReply::notFound();
    const bool pay = r.param(QStringLiteral("result")) == QLatin1String("paid");
    if (state.toInt() == 0) {
        if (pay)
            payPendingOrder(api.ctx, id);
        else
            api.ctx.store.exec(QStringLiteral("UPDATE orders SET state = 2 WHERE id = ?"), {id});
    }
    // The state is read again so the redirect reports the real outcome, including a
    // payPendingOrder that found the order no longer pending.
    const int finalState = api.ctx.store.scalar(QStringLiteral("SELECT state FROM orders WHERE id = ?"), {id}).toInt();
    // Code 1 only for a paid order; a cancelled or still pending one gives 0.
    return SiteReply::redirect(paymentReturnUrl(api.ctx, finalState == 1 ? 1 : 0).toUtf8());
}

// Answers code 0 with the same message for every request.
SiteReply retired(const Api&, const SiteRequest&)
{
    return SiteReply::fromJson(envelopeB(0, QStringLiteral("此接口已停用")));
}

} // namespace

QString paymentReturnUrl(const SiteContext& ctx, int code)
{
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("code"), code}}).toJson(QJsonDocument::Compact);
    return ctx.settings.returnScheme + QStringLiteral("://") + QString::fromLatin1(json.toPercentEncoding());
}

// Reads the order only while its state is 0, and returns false when it is missing or already
// settled. Marking it paid and crediting the user share one transaction, and the result is whether
// the commit succeeded.
bool payPendingOrder(SiteContext& ctx, const QString& orderId)
{
    Store& db = ctx.store;
    QSqlQuery q = db.run(QStringLiteral("SELECT user_id, product, coins, months FROM orders WHERE id = ? AND state = 0"),
                         {orderId});
    if (!q.isActive() || !q.next())
        return false;
    const qint64 userId = q.value(0).toLongLong();
    const QString product = q.value(1).toString();
    const int coins = q.value(2).toInt();
    const int months = q.value(3).toInt();
    const qint64 now = ctx.now();
    db.transaction();
    db.exec(QStringLiteral("UPDATE orders SET state = 1, paid_time = ? WHERE id = ?"), {now, orderId});
    if (product == QLatin1String("vip")) {
        // Membership runs on from its current end; each month brings three
        // monthly tickets.
        const auto u = ctx.accounts->user(userId);
        // A membership still running is extended from its end; otherwise it starts now. Each month
        // adds 30 * 86400. Example: 3 months add 7776000 to the start.
        const qint64 from = (u && u->groupUser == QLatin1String("1") && u->vipUntil > now) ? u->vipUntil : now;
        // vip_level is raised to at least 1 and never lowered. Tickets grow by 3 per month, and
        // the grant is logged in ticket_log with kind 2.
        db.exec(QStringLiteral("UPDATE users SET group_user = '1', vip_level = MAX(vip_level, 1), vip_until = ?, "
                               "ticket = ticket + ? WHERE id = ?"),
                {from + qint64(months) * 30 * 86400, 3 * months, userId});
        db.exec(QStringLiteral("INSERT INTO ticket_log(user_id, kind, comic_id, amount, type_name, message, "
                               "create_time, age) VALUES(?, 2, 0, ?, ?, '', ?, NULL)"),
                {userId, 3 * months, QStringLiteral("VIP会员每月赠送"), now});
    } else {
        // Any product other than "vip" credits the order's coins and logs them in coin_log.
        db.exec(QStringLiteral("UPDATE users SET coin = coin + ? WHERE id = ?"), {coins, userId});
        db.exec(QStringLiteral("INSERT INTO coin_log(user_id, comic_id, chapter_id, coin, note, create_time, age) "
                               "VALUES(?, 0, 0, ?, ?, ?, NULL)"),
                {userId, coins, QStringLiteral("充值"), now});
    }
    return db.commit();
}

// Each handler captures api by value. The last two paths answer GET and POST alike with the
// retired reply.
void registerPaymentApi(Router& router, const Api& api)
{
    router.add(QStringLiteral("v3/app/ios/phone/vip/vipDiscount"), Get, Envelope::A,
               [api](const SiteRequest& r) { return vipDiscount(api, r); });
    router.add(QStringLiteral("v3/app/ios/pad/pay/alipay"), Get, Envelope::A,
               [api](const SiteRequest& r) { return order(api, r); });
    router.add(QStringLiteral("v3/app/ios/pad/pay/alipayStatus"), Get, Envelope::A,
               [api](const SiteRequest& r) { return orderStatus(api, r); });
    router.add(QStringLiteral("pay/api/index.php"), Post, Envelope::B,
               [api](const SiteRequest& r) { return payServerOrder(api, r); });
    router.add(QStringLiteral("pay/checkout"), Get, Envelope::Page,
               [api](const SiteRequest& r) { return checkoutPage(api, r); });
    router.add(QStringLiteral("pay/checkout/confirm"), Post, Envelope::Page,
               [api](const SiteRequest& r) { return checkoutConfirm(api, r); });
    // Named by the site but never sent by the app.
    router.add(QStringLiteral("pay/pay/ajax.php"), GetOrPost, Envelope::B,
               [api](const SiteRequest& r) { return retired(api, r); });
    router.add(QStringLiteral("tianlupay/vip_member_coin_req.php"), GetOrPost, Envelope::B,
               [api](const SiteRequest& r) { return retired(api, r); });
}

} // namespace devsite
