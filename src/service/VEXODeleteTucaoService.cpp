/*
 * Deletes a page comment by its id and keeps only the reply's code and message, not the reply
 * object.
 */
#include "service/VEXODeleteTucaoService.h"

#include "model/VEXOReplyValue.h"

QString VEXODeleteTucaoService::path() const
{
    return QStringLiteral("ios/pad/delete_tucao.php");
}

QVariantMap VEXODeleteTucaoService::parameter() const
{
    return {
        { QStringLiteral("tucao_id"), m_tucaoId },
        { QStringLiteral("comic_id"), m_comicId },
    };
}

void VEXODeleteTucaoService::parseResponseString(const QString& text)
{
    // A reply that is not an object is read as an empty object, so code and message take the
    // reader's defaults.
    const QJsonObject reply = jsonObjectFromText(text).value_or(QJsonObject());
    m_code = VEXOReplyValue::integer(reply, QStringLiteral("code"));
    m_message = VEXOReplyValue::text(reply, QStringLiteral("message"));
}
