#pragma once

#include <QDateTime>
#include <QString>

// A row of the bookmark list.
class VEXOBookMarkDTO {
public:
    VEXOBookMarkDTO() = default;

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
    QDateTime addBookmarkTime() const { return m_addBookmarkTime; }
    void setAddBookmarkTime(const QDateTime& v) { m_addBookmarkTime = v; }

    // -1 when this bookmark is newer than `other`, 1 when older, 0 when equal.
    int positiveUpdate(const VEXOBookMarkDTO& other) const;

private:
    QString m_comicId;
    QString m_comicName;
    QString m_coverUrl;
    QString m_chapterId;
    QString m_chapterName;
    int m_chapterIndex = 0;
    QString m_pageId;
    int m_pageIndex = 0;
    QDateTime m_addBookmarkTime;
};
