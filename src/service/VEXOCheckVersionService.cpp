/*
 * Asks for the newest version of the named application and keeps only the inner version record,
 * and only when the reply succeeded at both levels.
 */
#include "service/VEXOCheckVersionService.h"

#include "state/VEXOSystemConfig.h"
#include "model/VEXOReplyValue.h"

#include <QCoreApplication>

// The name is read once, at construction, so a later change of the application name is not seen
// unless setTarget is called.
VEXOCheckVersionService::VEXOCheckVersionService()
    : m_target(QCoreApplication::applicationName())
{
}

QString VEXOCheckVersionService::path() const
{
    return QStringLiteral("v3/app/ios/pad/version/newVersion");
}

QVariantMap VEXOCheckVersionService::parameter() const
{
    return {
        { QStringLiteral("target"), m_target },
        { QStringLiteral("from"), VEXOSystemConfig::buildVersion() },
    };
}

void VEXOCheckVersionService::parseResponseString(const QString& text)
{
    // Cleared first, so a failed or refused reply leaves no record from an earlier parse behind.
    m_returnData.reset();
    const std::optional<QJsonObject> reply = jsonObjectFromText(text);
    if (!reply || VEXOReplyValue::integer(*reply, QStringLiteral("code")) != 1)
        return;
    const QJsonValue data = reply->value(QStringLiteral("data"));
    if (!data.isObject() || VEXOReplyValue::integer(data.toObject(), QStringLiteral("stateCode")) != 1)
        return;
    const QJsonValue returnData = data.toObject().value(QStringLiteral("returnData"));
    if (returnData.isObject())
        m_returnData = returnData.toObject();
}
