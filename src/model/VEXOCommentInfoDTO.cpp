/*
 * Builds one page of a comic's comment list from the parsed reply. VEXOCommentInfoDTO::fromReply
 * reads the page totals and passes each "data" element to VEXOCommentDetailInfoDTO::fromReply,
 * which in turn passes each "reply" element to VEXOCommentReplyInfoDTO::fromReply. Comments and
 * replies share the nickname fallback and the nested level reading of the helpers in the unnamed
 * namespace.
 */
#include "model/VEXOCommentInfoDTO.h"

#include "model/VEXOReplyValue.h"

namespace {

const QString kGuestName = QStringLiteral("游客");

// A missing or empty nickname becomes kGuestName, so no comment or reply is listed with an empty
// name.
QString nicknameOf(const QJsonObject& item)
{
    const QString name = VEXOReplyValue::text(item, QStringLiteral("nickname"));
    return name.isEmpty() ? kGuestName : name;
}

// "level" counts only as an object holding "level".
int levelOf(const QJsonObject& item)
{
    // A plain number, as in {"level": 5}, is not an object and reads as 0. Only the nested form
    // {"level": {"level": 5}} reaches VEXOReplyValue::integer.
    const QJsonValue level = item.value(QStringLiteral("level"));
    return level.isObject() ? VEXOReplyValue::integer(level.toObject(), QStringLiteral("level")) : 0;
}

} // namespace

VEXOCommentReplyInfoDTO VEXOCommentReplyInfoDTO::fromReply(const QJsonObject& item)
{
    VEXOCommentReplyInfoDTO r;
    r.m_replyComment_id = VEXOReplyValue::text(item, QStringLiteral("comment_id"));
    r.m_replyFace = VEXOReplyValue::text(item, QStringLiteral("face"));
    // The reply text comes from "content_filter", the same key the comment body uses.
    r.m_replyContent = VEXOReplyValue::text(item, QStringLiteral("content_filter"));
    r.m_replyNickname = nicknameOf(item);
    r.m_replySex = VEXOReplyValue::text(item, QStringLiteral("sex"));
    r.m_replyCreate_time = VEXOReplyValue::time(item, QStringLiteral("create_time"));
    r.m_replyFloor = VEXOReplyValue::integer(item, QStringLiteral("floor"));
    r.m_replyGroup_user = VEXOReplyValue::integer(item, QStringLiteral("group_user"));
    r.m_replyLevel = levelOf(item);
    return r;
}

VEXOCommentDetailInfoDTO VEXOCommentDetailInfoDTO::fromReply(const QJsonObject& item)
{
    VEXOCommentDetailInfoDTO c;
    c.m_comment_id = VEXOReplyValue::text(item, QStringLiteral("comment_id"));
    c.m_commentFace = VEXOReplyValue::text(item, QStringLiteral("face"));
    c.m_commentContent_filter = VEXOReplyValue::text(item, QStringLiteral("content_filter"));
    c.m_commentNickname = nicknameOf(item);
    c.m_commentCreate_time = VEXOReplyValue::time(item, QStringLiteral("create_time"));
    // One reply is appended per array element, in array order, after VEXOReplyValue::object turns
    // the element into an object.
    for (const QJsonValue& reply : VEXOReplyValue::list(item, QStringLiteral("reply")))
        c.m_commentReply.append(VEXOCommentReplyInfoDTO::fromReply(VEXOReplyValue::object(reply)));
    // Read from the reply rather than counted from the list above, so it does not depend on how
    // many replies came inline.
    c.m_commentTotal_reply = VEXOReplyValue::integer(item, QStringLiteral("total_reply"));
    c.m_commentFloor = VEXOReplyValue::integer(item, QStringLiteral("floor"));
    c.m_commentGroup_user = VEXOReplyValue::integer(item, QStringLiteral("group_user"));
    c.m_commentLevel = levelOf(item);
    c.m_commentSex = VEXOReplyValue::text(item, QStringLiteral("sex"));
    return c;
}

VEXOCommentInfoDTO VEXOCommentInfoDTO::fromReply(const QJsonObject& reply)
{
    VEXOCommentInfoDTO page;
    page.m_commentThread_id = VEXOReplyValue::text(reply, QStringLiteral("thread_id"));
    page.m_commentObject_id = VEXOReplyValue::text(reply, QStringLiteral("object_id"));
    page.m_commentTotal = VEXOReplyValue::integer(reply, QStringLiteral("total_comment"));
    // The page count is nested in "pages". When "pages" is missing or not an object, the page
    // total stays 0.
    const QJsonValue pages = reply.value(QStringLiteral("pages"));
    page.m_commentTotal_page =
        pages.isObject() ? VEXOReplyValue::integer(pages.toObject(), QStringLiteral("total_page")) : 0;
    // One comment is appended per "data" element, in the server's order.
    for (const QJsonValue& item : VEXOReplyValue::list(reply, QStringLiteral("data")))
        page.m_commentData.append(VEXOCommentDetailInfoDTO::fromReply(VEXOReplyValue::object(item)));
    return page;
}
