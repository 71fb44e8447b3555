/*
 * Describes the reply-to-comment request to the base web service: its fixed path, three form items
 * and a parse step that keeps the reply object.
 */
#include "service/VEXOAddComicCommentReplySerVice.h"

QString VEXOAddComicCommentReplySerVice::path() const
{
    return QStringLiteral("ios/pad/comment_reply.php");
}

QVariantMap VEXOAddComicCommentReplySerVice::parameter() const
{
    return {
        { QStringLiteral("comment_id"), m_comment_id },
        { QStringLiteral("thread_id"), m_tread_id },
        { QStringLiteral("content"), m_content },
    };
}

void VEXOAddComicCommentReplySerVice::parseResponseString(const QString& text)
{
    // `m_data` is left empty when the text is not a JSON object.
    m_data = jsonObjectFromText(text);
}
