#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Asks for one page of a comic's comments: "ios/pad/comment_list.php", GET,
// "thread_id", "object_id", "page". `data` is the reply object (no
// envelope); none when the reply is not a JSON object.
class VEXOComicCommentListService : public VEXOHttpBaseWebService {
public:
    QString thread_id() const { return m_thread_id; }
    void setThread_id(const QString& thread_id) { m_thread_id = thread_id; }
    QString object_id() const { return m_object_id; }
    void setObject_id(const QString& object_id) { m_object_id = object_id; }
    QString page() const { return m_page; }
    void setPage(const QString& page) { m_page = page; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_thread_id;
    QString m_object_id;
    QString m_page;
    std::optional<QJsonObject> m_data;
};
