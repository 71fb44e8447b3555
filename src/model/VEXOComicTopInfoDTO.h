#pragma once

#include <QJsonObject>
#include <QString>

// One top-page preview item of a comic record (the "top4" list of the
// comic-detail reply); kept inside the archived comic record.
class VEXOComicTopInfoDTO {
public:
    VEXOComicTopInfoDTO() = default;

    QString comicId() const { return m_comicId; }
    void setComicId(const QString& comicId) { m_comicId = comicId; }
    QString chapterId() const { return m_chapterId; }
    void setChapterId(const QString& chapterId) { m_chapterId = chapterId; }
    // The preview image's address.
    QString urlLocation() const { return m_urlLocation; }
    void setUrlLocation(const QString& urlLocation) { m_urlLocation = urlLocation; }

    // One "top4" element: "comic_id", "chapter_id" and "location", read as texts.
    static VEXOComicTopInfoDTO fromReply(const QJsonObject& item);

    QJsonObject toArchive() const;
    static VEXOComicTopInfoDTO fromArchive(const QJsonObject& archive);

    bool operator==(const VEXOComicTopInfoDTO&) const = default;

private:
    QString m_comicId;
    QString m_chapterId;
    QString m_urlLocation;
};
