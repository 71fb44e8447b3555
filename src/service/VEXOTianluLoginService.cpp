#include "service/VEXOTianluLoginService.h"

QString VEXOTianluLoginService::path() const
{
    return QStringLiteral("v3/app/ios/pad/member/tlulogin");
}

QVariantMap VEXOTianluLoginService::parameter() const
{
    return { { QStringLiteral("session_id"), m_sessionId } };
}

void VEXOTianluLoginService::parseResponseString(const QString& text)
{
    // A reply that is not a JSON object reads as an empty one: no key, no
    // user.
    m_result.readNewerForm(jsonObjectFromText(text).value_or(QJsonObject()), true);
}
