/*
 * Asks for a code to be texted to a mobile number and keeps only the inner state code and message.
 */
#include "service/VEXOGetPhoneVerifyCodeService.h"

#include "model/VEXOReplyValue.h"

QString VEXOGetPhoneVerifyCodeService::path() const
{
    return QStringLiteral("v3/app/ios/pad/member/getmessage");
}

QVariantMap VEXOGetPhoneVerifyCodeService::parameter() const
{
    return { { QStringLiteral("mobile"), m_phoneNumber } };
}

void VEXOGetPhoneVerifyCodeService::parseResponseString(const QString& text)
{
    // Both values are read from the inner "data" object; when the reply or that object is missing,
    // they come from an empty object.
    const QJsonObject envelope
        = VEXOReplyValue::object(jsonObjectFromText(text).value_or(QJsonObject()), QStringLiteral("data"));
    m_code = VEXOReplyValue::integer(envelope, QStringLiteral("stateCode"));
    m_message = VEXOReplyValue::text(envelope, QStringLiteral("message"));
}
