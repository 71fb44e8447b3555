#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Asks for one comic's full record: "ios/pad/comic_127.php", GET,
// "comic_id". `data` is the reply object ("comic", "chapter_list", "top4";
// no envelope); none when the reply is not a JSON object.
// VEXOComicInfoDTO::fromComicReply reads it. A reply without a comic name,
// or with a chapter without its id, is no usable record.
class VEXOGetComicBasicInfoService : public VEXOHttpBaseWebService {
public:
    QString comicId() const { return m_comicId; }
    void setComicId(const QString& comicId) { m_comicId = comicId; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    bool isWholeRecord(const QJsonObject& reply) const;

    QString m_comicId;
    std::optional<QJsonObject> m_data;
};
