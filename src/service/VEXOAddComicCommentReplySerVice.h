#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Posts a reply to a comment: "ios/pad/comment_reply.php", POST,
// "comment_id", "thread_id" (from `tread_id`) and "content" (the text as
// typed). `data` is the reply object ("code", "message"); none when the
// reply is not a JSON object.
class VEXOAddComicCommentReplySerVice : public VEXOHttpBaseWebService {
public:
    QString comment_id() const { return m_comment_id; }
    void setComment_id(const QString& comment_id) { m_comment_id = comment_id; }
    QString tread_id() const { return m_tread_id; }
    void setTread_id(const QString& tread_id) { m_tread_id = tread_id; }
    QString content() const { return m_content; }
    void setContent(const QString& content) { m_content = content; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    int inkfoxHttpMethod() const override { return POST; }
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_comment_id;
    QString m_tread_id;
    QString m_content;
    std::optional<QJsonObject> m_data;
};
