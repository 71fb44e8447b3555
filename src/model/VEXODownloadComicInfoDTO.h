#pragma once

#include <QString>

// The download state of one comic, as the object store hands it out: a copy,
// never the stored row.
class VEXODownloadComicInfoDTO {
public:
    VEXODownloadComicInfoDTO() = default;

    QString comicId() const { return m_comicId; }
    void setComicId(const QString& v) { m_comicId = v; }
    QString comicName() const { return m_comicName; }
    void setComicName(const QString& v) { m_comicName = v; }
    QString coverUrl() const { return m_coverUrl; }
    void setCoverUrl(const QString& v) { m_coverUrl = v; }
    QString authorName() const { return m_authorName; }
    void setAuthorName(const QString& v) { m_authorName = v; }
    QString theme() const { return m_theme; }
    void setTheme(const QString& v) { m_theme = v; }
    // Serial state: 0 ongoing, 1 finished.
    int comicSerial() const { return m_comicSerial; }
    void setComicSerial(int v) { m_comicSerial = v; }

    // Finished chapters, their pages and their size in kilobytes.
    int downloadChapterCount() const { return m_downloadChapterCount; }
    void setDownloadChapterCount(int v) { m_downloadChapterCount = v; }
    int downloadPageCount() const { return m_downloadPageCount; }
    void setDownloadPageCount(int v) { m_downloadPageCount = v; }
    int downloadPageSize() const { return m_downloadPageSize; }
    void setDownloadPageSize(int v) { m_downloadPageSize = v; }

    // Chapters in progress, their pages and their size in kilobytes.
    int downloadingChapterCount() const { return m_downloadingChapterCount; }
    void setDownloadingChapterCount(int v) { m_downloadingChapterCount = v; }
    int downloadingPageCount() const { return m_downloadingPageCount; }
    void setDownloadingPageCount(int v) { m_downloadingPageCount = v; }
    int downloadingPageSize() const { return m_downloadingPageSize; }
    void setDownloadingPageSize(int v) { m_downloadingPageSize = v; }

    // Page images and page-comment files already stored for the chapters in
    // progress.
    int downloadingCompletePageCount() const { return m_downloadingCompletePageCount; }
    void setDownloadingCompletePageCount(int v) { m_downloadingCompletePageCount = v; }
    int downloadingCompleteTucaoCount() const { return m_downloadingCompleteTucaoCount; }
    void setDownloadingCompleteTucaoCount(int v) { m_downloadingCompleteTucaoCount = v; }

private:
    QString m_comicId;
    QString m_comicName;
    QString m_coverUrl;
    QString m_authorName;
    QString m_theme;
    int m_comicSerial = 0;
    int m_downloadChapterCount = 0;
    int m_downloadPageCount = 0;
    int m_downloadPageSize = 0;
    int m_downloadingChapterCount = 0;
    int m_downloadingPageCount = 0;
    int m_downloadingPageSize = 0;
    int m_downloadingCompletePageCount = 0;
    int m_downloadingCompleteTucaoCount = 0;
};
