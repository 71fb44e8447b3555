/*
 * Signs in with name and password and reads the older-form reply into a sign-in result; a reply
 * that is not an object is read as an empty object.
 */
#include "service/VEXOGetAuthenticateInkfoxUserService.h"

QString VEXOGetAuthenticateInkfoxUserService::path() const
{
    return QStringLiteral("ios/pad/login.php");
}

QVariantMap VEXOGetAuthenticateInkfoxUserService::parameter() const
{
    return {
        { QStringLiteral("username"), m_userName },
        { QStringLiteral("password"), m_password },
    };
}

void VEXOGetAuthenticateInkfoxUserService::parseResponseString(const QString& text)
{
    m_result.readOlderForm(jsonObjectFromText(text).value_or(QJsonObject()));
}
