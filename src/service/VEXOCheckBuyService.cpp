/*
 * Polls one order's payment state by its id and keeps the parsed reply for the caller to inspect.
 */
#include "service/VEXOCheckBuyService.h"

QString VEXOCheckBuyService::path() const
{
    return QStringLiteral("v3/app/ios/pad/pay/alipayStatus");
}

QVariantMap VEXOCheckBuyService::parameter() const
{
    return { { QStringLiteral("order_id"), m_order_id } };
}

void VEXOCheckBuyService::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
}
