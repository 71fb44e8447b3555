/*
 * Describes the auto-login request to the base web service: its fixed path, the version and source
 * items, and a parse step that keeps the reply object.
 */
#include "service/VEXOAutoLoginService.h"

QString VEXOAutoLoginService::path() const
{
    return QStringLiteral("v3/app/ios/pad/member/autologin");
}

QVariantMap VEXOAutoLoginService::parameter() const
{
    // Only buildVersion is sent; recommendVersion is not part of the request.
    return {
        { QStringLiteral("v"), m_buildVersion },
        { QStringLiteral("from"), QStringLiteral("appstore4") },
    };
}

void VEXOAutoLoginService::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
}
