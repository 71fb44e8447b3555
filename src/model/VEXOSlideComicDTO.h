#pragma once

#include <QString>

// One slide of the home banner: a comic slide opens the comic's page, a link
// slide opens its web address.
class VEXOSlideComicDTO {
public:
    enum SlideType { ComicSlide = 0, LinkSlide = 1 };

    VEXOSlideComicDTO() = default;

    QString comicId() const { return m_comicId; }
    void setComicId(const QString& comicId) { m_comicId = comicId; }
    QString comicName() const { return m_comicName; }
    void setComicName(const QString& comicName) { m_comicName = comicName; }
    // The slide picture's web address.
    QString comicCover() const { return m_comicCover; }
    void setComicCover(const QString& comicCover) { m_comicCover = comicCover; }
    QString comicTitle() const { return m_comicTitle; }
    void setComicTitle(const QString& comicTitle) { m_comicTitle = comicTitle; }
    // The web address a link slide opens.
    QString comicUrl() const { return m_comicUrl; }
    void setComicUrl(const QString& comicUrl) { m_comicUrl = comicUrl; }
    int comicSort() const { return m_comicSort; }
    void setComicSort(int comicSort) { m_comicSort = comicSort; }
    // 0 comic slide, 1 link slide.
    int slideType() const { return m_slideType; }
    void setSlideType(int slideType) { m_slideType = slideType; }

    bool operator==(const VEXOSlideComicDTO&) const = default;

private:
    QString m_comicId;
    QString m_comicName;
    QString m_comicCover;
    QString m_comicTitle;
    QString m_comicUrl;
    int m_comicSort = 0;
    int m_slideType = LinkSlide;
};
