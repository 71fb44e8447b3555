#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// One chapter of a comic record, as the comic-detail reply lists it and as
// the comic record archives it.
class VEXOChapterInfoDTO {
public:
    VEXOChapterInfoDTO() = default;

    QString comicId() const { return m_comicId; }
    void setComicId(const QString& comicId) { m_comicId = comicId; }
    QString chapterId() const { return m_chapterId; }
    void setChapterId(const QString& chapterId) { m_chapterId = chapterId; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // Release time of the chapter.
    QDateTime pass_time() const { return m_pass_time; }
    void setPass_time(const QDateTime& pass_time) { m_pass_time = pass_time; }
    // Number of pages.
    int imageCount() const { return m_imageCount; }
    void setImageCount(int imageCount) { m_imageCount = imageCount; }
    // Size of all pages in kilobytes.
    int imageSize() const { return m_imageSize; }
    void setImageSize(int imageSize) { m_imageSize = imageSize; }
    // Position in the comic's chapter list, from 0.
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // Purchase state: -1 undetermined (nobody signed in), 0 not bought,
    // any other value bought.
    int buyed() const { return m_buyed; }
    void setBuyed(int buyed) { m_buyed = buyed; }
    // Chapter type; 2 is a paid chapter.
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    // Not 0: the chapter may always be read.
    int is_view() const { return m_is_view; }
    void setIs_view(int is_view) { m_is_view = is_view; }
    // Price in the site's coins.
    int price() const { return m_price; }
    void setPrice(int price) { m_price = price; }

    // One "chapter_list" element of the comic-detail reply. The comic id and
    // the position are not reply fields; the caller gives them. The release
    // time is the later of "pass_time" and "release_time" (either read as 0
    // when null or missing), compared as signed 32-bit numbers.
    static VEXOChapterInfoDTO fromReply(const QJsonObject& item, const QString& comicId, int index);

    QJsonObject toArchive() const;
    static VEXOChapterInfoDTO fromArchive(const QJsonObject& archive);

    bool operator==(const VEXOChapterInfoDTO&) const = default;

private:
    QString m_comicId;
    QString m_chapterId;
    QString m_name;
    QDateTime m_pass_time;
    int m_imageCount = 0;
    int m_imageSize = 0;
    int m_index = 0;
    int m_buyed = 0;
    int m_type = 0;
    int m_is_view = 0;
    int m_price = 0;
};
