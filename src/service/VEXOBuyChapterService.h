#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Buys chapters with coins: "v3/app/ios/pad/buyChapter/buy", GET,
// "comicId" = comic_id as a number, "chapter" = `Chapter`, the JSON text of
// an array of chapter-id texts (handed raw: the base escapes every value
// once). `data` is the reply object (envelope "code", "data" with
// "stateCode" 1 when bought and "message"); none when not a JSON object.
class VEXOBuyChapterService : public VEXOHttpBaseWebService {
public:
    int comic_id() const { return m_comic_id; }
    void setComic_id(int comic_id) { m_comic_id = comic_id; }
    QString Chapter() const { return m_Chapter; }
    void setChapter(const QString& chapter) { m_Chapter = chapter; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    int m_comic_id = 0;
    QString m_Chapter;
    std::optional<QJsonObject> m_data;
};
