#pragma once

#include <QString>

// What the bookmark list record and the recent-read list record have in
// common: a page of a chapter of a comic, with the comic's name and cover.
// Each record adds its own time and sort order.
class PagePlaceRecord {
public:
    QString comicId() const { return m_comicId; }
    void setComicId(const QString& v) { m_comicId = v; }
    QString comicName() const { return m_comicName; }
    void setComicName(const QString& v) { m_comicName = v; }
    QString coverUrl() const { return m_coverUrl; }
    void setCoverUrl(const QString& v) { m_coverUrl = v; }
    QString chapterId() const { return m_chapterId; }
    void setChapterId(const QString& v) { m_chapterId = v; }
    QString chapterName() const { return m_chapterName; }
    void setChapterName(const QString& v) { m_chapterName = v; }
    int chapterIndex() const { return m_chapterIndex; }
    void setChapterIndex(int v) { m_chapterIndex = v; }
    QString pageId() const { return m_pageId; }
    void setPageId(const QString& v) { m_pageId = v; }
    int pageIndex() const { return m_pageIndex; }
    void setPageIndex(int v) { m_pageIndex = v; }

protected:
    PagePlaceRecord() = default;

private:
    QString m_comicId;
    QString m_comicName;
    QString m_coverUrl;
    QString m_chapterId;
    QString m_chapterName;
    int m_chapterIndex = 0;
    QString m_pageId;
    int m_pageIndex = 0;
};
