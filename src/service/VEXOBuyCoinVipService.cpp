/*
 * Builds an order request for VIP months or coins and keeps the whole parsed reply, from which the
 * caller reads the payment page and the order id.
 */
#include "service/VEXOBuyCoinVipService.h"

QString VEXOBuyCoinVipService::path() const
{
    return QStringLiteral("v3/app/ios/pad/pay/alipay");
}

QVariantMap VEXOBuyCoinVipService::parameter() const
{
    return {
        { QStringLiteral("android_id"), commonItems().deviceId },
        { QStringLiteral("product"), m_product },
        { QStringLiteral("product_num"), m_product_num },
        { QStringLiteral("rmb"), m_rmb },
    };
}

void VEXOBuyCoinVipService::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
}
