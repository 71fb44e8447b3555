/*
 * Asks for the VIP discount table and keeps the reply object as it came.
 */
#include "service/VEXOSafariPayService.h"

QString VEXOSafariPayService::path() const
{
    return QStringLiteral("v3/app/ios/phone/vip/vipDiscount");
}

void VEXOSafariPayService::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
}
