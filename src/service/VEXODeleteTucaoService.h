#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Deletes one's own page comment: "ios/pad/delete_tucao.php", GET,
// "tucao_id", "comic_id". The reply's "code" (0 when missing or not an
// object) and "message" are read by the reply conventions.
class VEXODeleteTucaoService : public VEXOHttpBaseWebService {
public:
    QString tucaoId() const { return m_tucaoId; }
    void setTucaoId(const QString& tucaoId) { m_tucaoId = tucaoId; }
    QString comicId() const { return m_comicId; }
    void setComicId(const QString& comicId) { m_comicId = comicId; }

    int code() const { return m_code; }
    QString message() const { return m_message; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_tucaoId;
    QString m_comicId;
    int m_code = 0;
    QString m_message;
};
