#pragma once

#include "service/VEXOHttpBaseWebService.h"

#include <QDateTime>

// Pins a new comment to a rectangle of a page image: "ios/pad/add_tucao.php",
// POST, "image_id", "content", "color" "0", "back" "0", "create_time" (whole
// seconds since 1970), "x", "y", "w", "h" (page-image pixels). The reply's
// "code" (0 when missing or not an object) and "message" are read by the
// reply conventions; "tucao_id" as a text, or a whole number as its decimal
// text (the new comment must keep an id to be moved or deleted).
class VEXOAddTucaoService : public VEXOHttpBaseWebService {
public:
    // The page id.
    QString objectId() const { return m_objectId; }
    void setObjectId(const QString& objectId) { m_objectId = objectId; }
    QString content() const { return m_content; }
    void setContent(const QString& content) { m_content = content; }
    QDateTime createTime() const { return m_createTime; }
    void setCreateTime(const QDateTime& createTime) { m_createTime = createTime; }
    int x() const { return m_x; }
    void setX(int x) { m_x = x; }
    int y() const { return m_y; }
    void setY(int y) { m_y = y; }
    int width() const { return m_width; }
    void setWidth(int width) { m_width = width; }
    int height() const { return m_height; }
    void setHeight(int height) { m_height = height; }

    int code() const { return m_code; }
    QString message() const { return m_message; }
    QString tucaoId() const { return m_tucaoId; }

    QString path() const override;
    int inkfoxHttpMethod() const override { return POST; }
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_objectId;
    QString m_content;
    QDateTime m_createTime;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    int m_code = 0;
    QString m_message;
    QString m_tucaoId;
};
