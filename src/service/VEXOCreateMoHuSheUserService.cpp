/*
 * Registers an account by name or by phone, with the flag choosing both the endpoint and the
 * fields sent, and reads the newer-form reply into a sign-in result.
 */
#include "service/VEXOCreateMoHuSheUserService.h"

QString VEXOCreateMoHuSheUserService::path() const
{
    return m_isPhoneReg ? QStringLiteral("v3/app/ios/pad/member/mobilereg")
                        : QStringLiteral("v3/app/ios/pad/member/reg");
}

QVariantMap VEXOCreateMoHuSheUserService::parameter() const
{
    QVariantMap parameters {
        { QStringLiteral("password"), m_userPassword },
        { QStringLiteral("device_id"), commonItems().deviceId },
    };
    // Phone registration sends the user name as "mobile" and adds the texted code; name
    // registration sends it only as "username".
    if (m_isPhoneReg) {
        parameters.insert(QStringLiteral("mobile"), m_userName);
        parameters.insert(QStringLiteral("code"), m_verificationCode);
    } else {
        parameters.insert(QStringLiteral("username"), m_userName);
    }
    return parameters;
}

void VEXOCreateMoHuSheUserService::parseResponseString(const QString& text)
{
    m_result.readNewerForm(jsonObjectFromText(text).value_or(QJsonObject()), false);
}
