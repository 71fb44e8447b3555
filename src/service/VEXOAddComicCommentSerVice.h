#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Posts a comment on a comic: "ios/pad/comment_add.php", POST, "thread_id"
// and "content" (the text as typed; the form encoding is its only escaping).
// `data` is the reply object ("code", "message"); none when the reply is not
// a JSON object.
class VEXOAddComicCommentSerVice : public VEXOHttpBaseWebService {
public:
    QString thread_id() const { return m_thread_id; }
    void setThread_id(const QString& thread_id) { m_thread_id = thread_id; }
    QString content() const { return m_content; }
    void setContent(const QString& content) { m_content = content; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    int inkfoxHttpMethod() const override { return POST; }
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_thread_id;
    QString m_content;
    std::optional<QJsonObject> m_data;
};
