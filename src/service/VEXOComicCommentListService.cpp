/*
 * Requests one page of a comic's comments and keeps the parsed reply object.
 */
#include "service/VEXOComicCommentListService.h"

QString VEXOComicCommentListService::path() const
{
    return QStringLiteral("ios/pad/comment_list.php");
}

QVariantMap VEXOComicCommentListService::parameter() const
{
    return {
        { QStringLiteral("thread_id"), m_thread_id },
        { QStringLiteral("object_id"), m_object_id },
        { QStringLiteral("page"), m_page },
    };
}

void VEXOComicCommentListService::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
    // Hands the parsed reply and the key "data" to the base's reply check; m_data is kept whatever
    // that check decides.
    expectObjectReply(m_data, QStringLiteral("data"));
}
