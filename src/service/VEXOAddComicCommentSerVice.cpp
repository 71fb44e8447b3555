/*
 * Describes the add-comment request to the base web service: its fixed path, the thread and
 * content items, and a parse step that keeps the reply object.
 */
#include "service/VEXOAddComicCommentSerVice.h"

QString VEXOAddComicCommentSerVice::path() const
{
    return QStringLiteral("ios/pad/comment_add.php");
}

QVariantMap VEXOAddComicCommentSerVice::parameter() const
{
    return {
        { QStringLiteral("thread_id"), m_thread_id },
        { QStringLiteral("content"), m_content },
    };
}

void VEXOAddComicCommentSerVice::parseResponseString(const QString& text)
{
    m_data = jsonObjectFromText(text);
}
