/*
 * Builds the open sign-in request from four texts and reads its reply, in the newer form, into a
 * VEXOSignInResult. Only success (code 1) updates the key and the user.
 */
#include "service/VEXOOpenLoginService.h"

namespace {

// An unset input is left out of the URL.
QVariant valueOrNothing(const QString& value)
{
    // The test is isNull, not isEmpty, so a text set to "" is still sent.
    return value.isNull() ? QVariant() : QVariant(value);
}

} // namespace

QString VEXOOpenLoginService::path() const
{
    return QStringLiteral("v3/app/ios/pad/member/openLogin");
}

QVariantMap VEXOOpenLoginService::parameter() const
{
    return {
        { QStringLiteral("open_id"), valueOrNothing(m_openId) },
        { QStringLiteral("access_token"), valueOrNothing(m_accessToken) },
        { QStringLiteral("site_mark"), valueOrNothing(m_siteMark) },
        { QStringLiteral("open_name"), valueOrNothing(m_openName) },
    };
}

void VEXOOpenLoginService::parseResponseString(const QString& text)
{
    // A reply that is not a JSON object reads as an empty object.
    m_result.readNewerForm(jsonObjectFromText(text).value_or(QJsonObject()), false);
}
