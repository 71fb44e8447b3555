/*
 * Turns the site's VIP price reply into rules and computes, in whole cents, the price line and the
 * order price for an option. rulesFromReply stamps every rule with the base price. vipQuote finds
 * the rule with backInfo, converts its discount to ten-thousandths and rounds once to cents; the
 * label and rmb both come from that one cents value.
 */
#include "account/VEXOPurchasePrice.h"

#include "model/VEXOReplyValue.h"

#include <QJsonArray>

#include <cmath>

namespace {

// A reply number read as the site means it: a JSON number or a numeric text.
double number(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        // A text that is not a number counts as 0, as does any other JSON type.
        return ok ? d : 0;
    }
    return 0;
}

// The discount as a whole number of ten-thousandths: 0.85 is 8500, so no
// binary fraction reaches the money.
qint64 basisPoints(float discount)
{
    if (!std::isfinite(discount) || discount <= 0)
        return 0;
    // For example, 0.85f times 10000 rounds to 8500; the result is capped at 1000000, a factor of
    // 100.
    return qMin<qint64>(std::llround(double(discount) * 10000), 1000000);
}

} // namespace

namespace VEXOPurchasePrice {

QList<VEXOSafariInfoDTO> rulesFromReply(const QJsonObject& returnData, int* basePrice)
{
    const int amount = qMax(0, VEXOReplyValue::integer(returnData, QStringLiteral("amount")));
    if (basePrice)
        *basePrice = amount;
    QList<VEXOSafariInfoDTO> rules;
    for (const QJsonValue& item : VEXOReplyValue::list(returnData, QStringLiteral("rule"))) {
        const QJsonObject o = VEXOReplyValue::object(item);
        VEXOSafariInfoDTO rule;
        rule.setBasePrice(amount);
        rule.setMax(VEXOReplyValue::integer(o, QStringLiteral("max")));
        rule.setMin(VEXOReplyValue::integer(o, QStringLiteral("min")));
        rule.setDiscount(float(number(o, QStringLiteral("discount"))));
        rules.append(rule);
    }
    return rules;
}

std::optional<VEXOSafariInfoDTO> backInfo(const QList<VEXOSafariInfoDTO>& rules, int months)
{
    for (const VEXOSafariInfoDTO& rule : rules) {
        // max is exclusive: with rules [1,3) and [3,6), 3 months takes the second.
        if (rule.min() <= months && months < rule.max())
            return rule;
    }
    return std::nullopt;
}

VEXOPurchaseQuote vipQuote(const QList<VEXOSafariInfoDTO>& rules, int basePrice, int months)
{
    const std::optional<VEXOSafariInfoDTO> rule = backInfo(rules, months);
    const qint64 points = rule ? basisPoints(rule->discount()) : 0;
    const qint64 full = qint64(qMax(0, months)) * qMax(0, basePrice); // yuan
    // full yuan x 100 cents x points / 10000, rounded half up.
    const qint64 cents = (full * points + 50) / 100;
    VEXOPurchaseQuote quote;
    if (cents <= 0) {
        quote.label = unpricedLabel();
        return quote;
    }
    quote.priced = true;
    quote.cents = cents;
    quote.rmb = yuanText(cents);
    // Only one month at exactly 10000 points reads as the monthly price; otherwise the percentage
    // is points rounded to a whole percent, 9000 giving 90.
    if (months == 1 && points == 10000) {
        quote.label = QStringLiteral(" %1元/月(无折扣)   ").arg(basePrice);
    } else {
        quote.label = QStringLiteral(" %1元(%2%折扣)   ").arg(yuanText(cents)).arg((points + 50) / 100);
    }
    return quote;
}

VEXOPurchaseQuote coinQuote(int yuan)
{
    VEXOPurchaseQuote quote;
    // Zero or negative yuan is not priced, though the label and rmb are still filled in.
    quote.priced = yuan > 0;
    quote.cents = qint64(yuan) * 100;
    quote.rmb = QString::number(yuan);
    quote.label = QStringLiteral(" 购买%1个墨狐币   ").arg(qint64(yuan) * 100);
    return quote;
}

QString loadingLabel()
{
    return QStringLiteral(" 价格加载中...   ");
}

QString unpricedLabel()
{
    return QStringLiteral(" 价格加载失败，点击支付重试   ");
}

QString yuanText(qint64 cents)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 a = qAbs(cents);
    // The sign is taken apart, so -4050 reads -40.50; the cents are zero-padded to two digits, so
    // 5 cents reads 0.05.
    return sign + QStringLiteral("%1.%2").arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

} // namespace VEXOPurchasePrice
