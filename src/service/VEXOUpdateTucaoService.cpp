/*
 * Sends a page comment's new position and size as decimal texts and reads back the reply's code
 * and message.
 */
#include "service/VEXOUpdateTucaoService.h"

#include "model/VEXOReplyValue.h"

QString VEXOUpdateTucaoService::path() const
{
    return QStringLiteral("ios/pad/edit_tucao.php");
}

QVariantMap VEXOUpdateTucaoService::parameter() const
{
    // Each number goes out as QString::number gives it; for example, a width of 240 is sent as
    // "240".
    return {
        { QStringLiteral("tucao_id"), m_tucaoId },
        { QStringLiteral("x"), QString::number(m_x) },
        { QStringLiteral("y"), QString::number(m_y) },
        { QStringLiteral("width"), QString::number(m_width) },
        { QStringLiteral("height"), QString::number(m_height) },
    };
}

void VEXOUpdateTucaoService::parseResponseString(const QString& text)
{
    // A reply that is not a JSON object reads as an empty object, so both fields take their
    // empty-reply values.
    const QJsonObject reply = jsonObjectFromText(text).value_or(QJsonObject());
    m_code = VEXOReplyValue::integer(reply, QStringLiteral("code"));
    // Both fields are overwritten on every parse, so no message from an earlier reply stays
    // behind.
    m_message = VEXOReplyValue::text(reply, QStringLiteral("message"));
}
