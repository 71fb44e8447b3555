/*
 * Builds the request that pins a comment to a page rectangle, then reads the reply's code, message
 * and the new comment's id.
 */
#include "service/VEXOAddTucaoService.h"

#include "model/VEXOReplyValue.h"

#include <cmath>

QString VEXOAddTucaoService::path() const
{
    return QStringLiteral("ios/pad/add_tucao.php");
}

QVariantMap VEXOAddTucaoService::parameter() const
{
    // An invalid create time is sent as "0".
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
    // A reply that is not an object is read as an empty one, so code and message get their
    // missing-value results.
    const QJsonObject reply = jsonObjectFromText(text).value_or(QJsonObject());
    m_code = VEXOReplyValue::integer(reply, QStringLiteral("code"));
    m_message = VEXOReplyValue::text(reply, QStringLiteral("message"));
    // The new comment's id must name it for a later move or delete: a whole
    // number is kept as its decimal text.
    const QJsonValue id = reply.value(QStringLiteral("tucao_id"));
    const double number = id.toDouble();
    // A finite whole number below 9e15 in size lies under 2^53, where a double holds each integer
    // exactly, so 12345.0 becomes "12345"; fractions, strings and other values go through
    // VEXOReplyValue::text.
    if (id.isDouble() && std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
        m_tucaoId = QString::number(qint64(number));
    else
        m_tucaoId = VEXOReplyValue::text(id);
}
