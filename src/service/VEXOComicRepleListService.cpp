#include "service/VEXOComicRepleListService.h"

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
}
