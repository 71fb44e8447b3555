#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

// One reply to a comment, as the comment list shows it inline and the reply
// thread lists it.
class VEXOCommentReplyInfoDTO {
public:
    VEXOCommentReplyInfoDTO() = default;

    QString replyComment_id() const { return m_replyComment_id; }
    void setReplyComment_id(const QString& v) { m_replyComment_id = v; }
    QString replyFace() const { return m_replyFace; }
    void setReplyFace(const QString& v) { m_replyFace = v; }
    QString replyContent() const { return m_replyContent; }
    void setReplyContent(const QString& v) { m_replyContent = v; }
    QString replyNickname() const { return m_replyNickname; }
    void setReplyNickname(const QString& v) { m_replyNickname = v; }
    QString replySex() const { return m_replySex; }
    void setReplySex(const QString& v) { m_replySex = v; }
    QDateTime replyCreate_time() const { return m_replyCreate_time; }
    void setReplyCreate_time(const QDateTime& v) { m_replyCreate_time = v; }
    int replyFloor() const { return m_replyFloor; }
    void setReplyFloor(int v) { m_replyFloor = v; }
    int replyGroup_user() const { return m_replyGroup_user; }
    void setReplyGroup_user(int v) { m_replyGroup_user = v; }
    int replyLevel() const { return m_replyLevel; }
    void setReplyLevel(int v) { m_replyLevel = v; }

    // One reply object: "comment_id", "face", "content_filter", "nickname"
    // (empty becomes "游客"), "sex", "create_time", "floor", "group_user" and
    // "level" inside the object "level".
    static VEXOCommentReplyInfoDTO fromReply(const QJsonObject& item);

private:
    QString m_replyComment_id;
    QString m_replyFace;
    QString m_replyContent;
    QString m_replyNickname;
    QString m_replySex;
    QDateTime m_replyCreate_time;
    int m_replyFloor = 0;
    int m_replyGroup_user = 0;
    int m_replyLevel = 0;
};

// One comment of a comic with its first replies.
class VEXOCommentDetailInfoDTO {
public:
    VEXOCommentDetailInfoDTO() = default;

    QString comment_id() const { return m_comment_id; }
    void setComment_id(const QString& v) { m_comment_id = v; }
    QString commentFace() const { return m_commentFace; }
    void setCommentFace(const QString& v) { m_commentFace = v; }
    QString commentContent_filter() const { return m_commentContent_filter; }
    void setCommentContent_filter(const QString& v) { m_commentContent_filter = v; }
    QString commentNickname() const { return m_commentNickname; }
    void setCommentNickname(const QString& v) { m_commentNickname = v; }
    QDateTime commentCreate_time() const { return m_commentCreate_time; }
    void setCommentCreate_time(const QDateTime& v) { m_commentCreate_time = v; }
    QList<VEXOCommentReplyInfoDTO> commentReply() const { return m_commentReply; }
    void setCommentReply(const QList<VEXOCommentReplyInfoDTO>& v) { m_commentReply = v; }
    int commentTotal_reply() const { return m_commentTotal_reply; }
    void setCommentTotal_reply(int v) { m_commentTotal_reply = v; }
    int commentFloor() const { return m_commentFloor; }
    void setCommentFloor(int v) { m_commentFloor = v; }
    // 0 no level mark, 1 the coloured mark, any other value the grey mark.
    int commentGroup_user() const { return m_commentGroup_user; }
    void setCommentGroup_user(int v) { m_commentGroup_user = v; }
    int commentLevel() const { return m_commentLevel; }
    void setCommentLevel(int v) { m_commentLevel = v; }
    QString commentSex() const { return m_commentSex; }
    void setCommentSex(const QString& v) { m_commentSex = v; }

    // One "data" item of the comment list, its "reply" array in the
    // server's order.
    static VEXOCommentDetailInfoDTO fromReply(const QJsonObject& item);

private:
    QString m_comment_id;
    QString m_commentFace;
    QString m_commentContent_filter;
    QString m_commentNickname;
    QDateTime m_commentCreate_time;
    QList<VEXOCommentReplyInfoDTO> m_commentReply;
    int m_commentTotal_reply = 0;
    int m_commentFloor = 0;
    int m_commentGroup_user = 0;
    int m_commentLevel = 0;
    QString m_commentSex;
};

// One page of a comic's comments as "ios/pad/comment_list.php" answers it.
class VEXOCommentInfoDTO {
public:
    VEXOCommentInfoDTO() = default;

    QString commentThread_id() const { return m_commentThread_id; }
    void setCommentThread_id(const QString& v) { m_commentThread_id = v; }
    QString commentObject_id() const { return m_commentObject_id; }
    void setCommentObject_id(const QString& v) { m_commentObject_id = v; }
    int commentTotal() const { return m_commentTotal; }
    void setCommentTotal(int v) { m_commentTotal = v; }
    int commentTotal_page() const { return m_commentTotal_page; }
    void setCommentTotal_page(int v) { m_commentTotal_page = v; }
    QList<VEXOCommentDetailInfoDTO> commentData() const { return m_commentData; }
    void setCommentData(const QList<VEXOCommentDetailInfoDTO>& v) { m_commentData = v; }

    // The reply object: "thread_id", "object_id", "total_comment",
    // "total_page" inside "pages", the comments of "data".
    static VEXOCommentInfoDTO fromReply(const QJsonObject& reply);

private:
    QString m_commentThread_id;
    QString m_commentObject_id;
    int m_commentTotal = 0;
    int m_commentTotal_page = 0;
    QList<VEXOCommentDetailInfoDTO> m_commentData;
};
