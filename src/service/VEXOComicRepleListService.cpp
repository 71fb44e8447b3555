#include "service/VEXOComicRepleListService.h"

#include "model/VEXOReplyValue.h"

QString VEXOComicRepleListService::path() const
{
    return QStringLiteral("v3/app/ios/pad/comment/replylist");
}

QVariantMap VEXOComicRepleListService::parameter() const
{
    return {
        { QStringLiteral("thread_id"), m_thread_id },
        { QStringLiteral("comment_id"), m_comment_id },
        { QStringLiteral("page"), m_page },
    };
}

void VEXOComicRepleListService::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
    // A refusal (a stateCode below 0) carries its message and is an answer;
    // otherwise the replies must come as a list.
    const QJsonObject data = m_data ? m_data->value(QStringLiteral("data")).toObject() : QJsonObject();
    const bool refused = VEXOReplyValue::integer(data, QStringLiteral("stateCode")) < 0;
    if (!m_data || !m_data->value(QStringLiteral("data")).isObject()
        || (!refused && !data.value(QStringLiteral("returnData")).toObject().value(QStringLiteral("replyList")).isArray()))
        markReplyUnusable();
}
