#pragma once

#include "service/VEXOHttpBaseWebService.h"

#include <QStringList>

// The older chapter purchase: "ios/pad/buy_chapter.php", POST, "comic_id"
// and "chapter" = the JSON text of the chapter-id list. `data` is the reply
// object ("code", "message"); none when the reply is not a JSON object.
class VEXOComicBuy_ChapterService : public VEXOHttpBaseWebService {
public:
    QString comicId() const { return m_comicId; }
    void setComicId(const QString& comicId) { m_comicId = comicId; }
    QStringList chapterIdArray() const { return m_chapterIdArray; }
    void setChapterIdArray(const QStringList& chapterIdArray) { m_chapterIdArray = chapterIdArray; }

    const std::optional<QJsonObject>& data() const { return m_data; }

    QString path() const override;
    int inkfoxHttpMethod() const override { return POST; }
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_comicId;
    QStringList m_chapterIdArray;
    std::optional<QJsonObject> m_data;
};
