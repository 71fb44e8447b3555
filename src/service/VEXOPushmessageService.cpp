/*
 * Registers a notification token by sending the token, the app id and the user id as three request
 * values, and keeps the reply object.
 */
#include "service/VEXOPushmessageService.h"

QString VEXOPushmessageService::path() const
{
    return QStringLiteral("ios/pad/token.php");
}

QVariantMap VEXOPushmessageService::parameter() const
{
    return {
        { QStringLiteral("token"), m_ipadToken },
        { QStringLiteral("appid"), m_appId },
        { QStringLiteral("user_id"), m_userId },
    };
}

void VEXOPushmessageService::parseResponseString(const QString& text)
{
    // Replaces the previous reply, so a reply that is not an object leaves none.
    m_data = jsonObjectFromText(text);
}
