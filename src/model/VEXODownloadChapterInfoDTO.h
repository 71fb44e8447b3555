#pragma once

#include <QString>

// The download state of one chapter, as the object store hands it out: a
// copy, never the stored row.
class VEXODownloadChapterInfoDTO {
public:
    VEXODownloadChapterInfoDTO() = default;

    QString chapterId() const { return m_chapterId; }
    void setChapterId(const QString& v) { m_chapterId = v; }
    QString chapterName() const { return m_chapterName; }
    void setChapterName(const QString& v) { m_chapterName = v; }
    QString comicId() const { return m_comicId; }
    void setComicId(const QString& v) { m_comicId = v; }
    // Position of the chapter in its comic, from 0.
    int chapterIndex() const { return m_chapterIndex; }
    void setChapterIndex(int v) { m_chapterIndex = v; }
    // Number of pages.
    int imageCount() const { return m_imageCount; }
    void setImageCount(int v) { m_imageCount = v; }
    // Size of all pages in kilobytes.
    int imageSize() const { return m_imageSize; }
    void setImageSize(int v) { m_imageSize = v; }
    // Comma-joined ids of the pages whose image is stored.
    QString pageCompleteIds() const { return m_pageCompleteIds; }
    void setPageCompleteIds(const QString& v) { m_pageCompleteIds = v; }
    // Comma-joined ids of the pages whose comment list is stored.
    QString tucaoCompleteIds() const { return m_tucaoCompleteIds; }
    void setTucaoCompleteIds(const QString& v) { m_tucaoCompleteIds = v; }
    bool isFinishDownload() const { return m_isFinishDownload; }
    void setIsFinishDownload(bool v) { m_isFinishDownload = v; }

    // Ascending chapterIndex: -1 when smaller, 0 when equal, 1 when larger.
    int downloadChapterIndexCompare(const VEXODownloadChapterInfoDTO& other) const;

    // Number of ids in pageCompleteIds / tucaoCompleteIds: 0 for an empty
    // text, else the number of parts between commas.
    int pageCompleteCount() const;
    int tucaoCompleteCount() const;

    // Percent done; every page counts twice (image and comment list). 0 for
    // a chapter without pages.
    int downloadPercent() const;

private:
    QString m_chapterId;
    QString m_chapterName;
    QString m_comicId;
    int m_chapterIndex = 0;
    int m_imageCount = 0;
    int m_imageSize = 0;
    QString m_pageCompleteIds;
    QString m_tucaoCompleteIds;
    bool m_isFinishDownload = false;
};
