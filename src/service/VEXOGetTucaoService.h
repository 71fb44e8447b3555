#pragma once

#include "service/VEXOHttpBaseWebService.h"

#include <QJsonValue>

// Asks for one page's comments: "ios/pad/get_tucao.php", GET, "image_id",
// "first_id" when firstId is set or else "last_id", "page_size" and "type"
// ("next_page" when isNext, else "prev_page"). `jsonTucao` is the reply read
// as JSON, whatever value it holds ({"list": [...]} normally); undefined when
// the reply is not JSON.
class VEXOGetTucaoService : public VEXOHttpBaseWebService {
public:
    QString pageId() const { return m_pageId; }
    void setPageId(const QString& pageId) { m_pageId = pageId; }
    // None (a null text) unless set.
    QString firstId() const { return m_firstId; }
    void setFirstId(const QString& firstId) { m_firstId = firstId; }
    QString lastId() const { return m_lastId; }
    void setLastId(const QString& lastId) { m_lastId = lastId; }
    qint64 pageSize() const { return m_pageSize; }
    void setPageSize(qint64 pageSize) { m_pageSize = pageSize; }
    bool isNext() const { return m_isNext; }
    void setIsNext(bool isNext) { m_isNext = isNext; }

    QJsonValue jsonTucao() const { return m_jsonTucao; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_pageId;
    QString m_firstId;
    QString m_lastId;
    qint64 m_pageSize = 0;
    bool m_isNext = false;
    QJsonValue m_jsonTucao { QJsonValue::Undefined };
};
