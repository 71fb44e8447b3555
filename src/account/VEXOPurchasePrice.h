#pragma once

#include "model/VEXOSafariInfoDTO.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// What the purchase screen shows and orders for an option. Money is counted
// in whole cents, so the price line and the price sent with the order are
// one number written twice.
// Without a price (no rules from the site, or none for the option) nothing
// may be ordered: `priced` is false, `rmb` empty and the line says so.
struct VEXOPurchaseQuote {
    QString label;      // the price line
    QString rmb;        // the price sent with the order
    qint64 cents = 0;   // the same price in cents
    bool priced = false;
};

namespace VEXOPurchasePrice {

// The VIP price reply's returnData: "amount" (yuan per month, 0 when absent
// or below 0) into `basePrice`, and its "rule" list in reply order.
QList<VEXOSafariInfoDTO> rulesFromReply(const QJsonObject& returnData, int* basePrice);

// The first rule with min <= months < max, in list order.
std::optional<VEXOSafariInfoDTO> backInfo(const QList<VEXOSafariInfoDTO>& rules, int months);

// `months` of VIP at `basePrice` yuan a month with the rule that holds them.
// One month at the full price reads " 15元/月(无折扣)   "; any other price
// " 40.50元(90%折扣)   ". The order carries the same price with two
// decimals. No base price, no rule for the months or a rule without a
// discount factor give no price: the line reads unpricedLabel().
VEXOPurchaseQuote vipQuote(const QList<VEXOSafariInfoDTO>& rules, int basePrice, int months);

// `yuan` of coins (100 coins a yuan): " 购买9800个墨狐币   ", ordered as "98".
VEXOPurchaseQuote coinQuote(int yuan);

// The price line while the price rules are being asked for, and after they
// could not be had.
QString loadingLabel();
QString unpricedLabel();

// Cents as yuan with two decimals: 4050 is "40.50".
QString yuanText(qint64 cents);

} // namespace VEXOPurchasePrice
