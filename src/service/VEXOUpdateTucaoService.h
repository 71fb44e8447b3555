#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Moves or resizes one's own page comment: "ios/pad/edit_tucao.php", GET,
// "tucao_id", "x", "y", "width", "height" (page-image pixels). The reply's
// "code" (0 when missing or not an object) and "message" are read by the
// reply conventions.
class VEXOUpdateTucaoService : public VEXOHttpBaseWebService {
public:
    QString tucaoId() const { return m_tucaoId; }
    void setTucaoId(const QString& tucaoId) { m_tucaoId = tucaoId; }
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

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_tucaoId;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    int m_code = 0;
    QString m_message;
};
