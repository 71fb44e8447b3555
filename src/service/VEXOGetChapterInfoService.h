#pragma once

#include "service/VEXOHttpBaseWebService.h"

// Asks for one chapter's page list: "ios/pad/chapter_127.php", GET,
// "chapter_id" and "webp" ("1" when isWebp, else "0"). `chapterData` is the
// reply object ({"data": [page objects]}, no envelope); none when the reply
// is not a JSON object. VEXOPageInfoDTO::listFromChapterReply reads it.
class VEXOGetChapterInfoService : public VEXOHttpBaseWebService {
public:
    QString chapterId() const { return m_chapterId; }
    void setChapterId(const QString& chapterId) { m_chapterId = chapterId; }
    bool isWebp() const { return m_isWebp; }
    void setIsWebp(bool isWebp) { m_isWebp = isWebp; }

    const std::optional<QJsonObject>& chapterData() const { return m_chapterData; }

    QString path() const override;
    QVariantMap parameter() const override;
    void parseResponseString(const QString& text) override;

private:
    QString m_chapterId;
    bool m_isWebp = false;
    std::optional<QJsonObject> m_chapterData;
};
