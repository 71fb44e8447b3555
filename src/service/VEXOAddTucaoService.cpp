#include "service/VEXOAddTucaoService.h"

#include "model/VEXOReplyValue.h"

QString VEXOAddTucaoService::path() const
{
    return QStringLiteral("ios/pad/add_tucao.php");
}

QVariantMap VEXOAddTucaoService::parameter() const
{
    const qint64 created = m_createTime.isValid() ? m_createTime.toSecsSinceEpoch() : 0;
    return {
        { QStringLiteral("image_id"), m_objectId },
        { QStringLiteral("content"), m_content },
        { QStringLiteral("color"), QStringLiteral("0") },
        { QStringLiteral("back"), QStringLiteral("0") },
        { QStringLiteral("create_time"), QString::number(created) },
        { QStringLiteral("x"), QString::number(m_x) },
        { QStringLiteral("y"), QString::number(m_y) },
        { QStringLiteral("w"), QString::number(m_width) },
        { QStringLiteral("h"), QString::number(m_height) },
    };
}

void VEXOAddTucaoService::parseResponseString(const QString& text)
{
    const QJsonObject reply = jsonObjectFromText(text).value_or(QJsonObject());
    m_code = VEXOReplyValue::integer(reply, QStringLiteral("code"));
    m_message = VEXOReplyValue::text(reply, QStringLiteral("message"));
    m_tucaoId = VEXOReplyValue::text(reply, QStringLiteral("tucao_id"));
}
