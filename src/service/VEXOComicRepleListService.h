#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Asks for one page of a comment's replies:
// "v3/app/ios/pad/comment/replylist", GET, "thread_id", "comment_id", "page"
// (decimal). `page_num` is kept for the caller and not sent. `data` is the
// reply object (envelope "code", "data" with "stateCode", "message" and
// "returnData"."replyList"); none when the reply is not a JSON object.
class VEXOComicRepleListService : public VEXOHttpBaseWebService {
public:
    QString thread_id() const { return m_thread_id; }
    void setThread_id(const QString& thread_id) { m_thread_id = thread_id; }
    QString comment_id() const { return m_comment_id; }
    void setComment_id(const QString& comment_id) { m_comment_id = comment_id; }
    int page() const { return m_page; }
    void setPage(int page) { m_page = page; }
    int page_num() const { return m_page_num; }
    void setPage_num(int page_num) { m_page_num = page_num; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_thread_id;
    QString m_comment_id;
    int m_page = 0;
    int m_page_num = 0;
    std::optional<QJsonObject> m_data;
};
