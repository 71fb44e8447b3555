#pragma once

#include "model/VEXODownloadChapterStatus.h"

#include <QString>

class VEXODownloadComicInfoDTO;

// One comic as a row of the download screen (and the head of the download
// detail panel): its texts and the counters of the tab it is shown on. A
// value; the screens keep their own copies.
class VEXODownloadComicDTO {
public:
    VEXODownloadComicDTO() = default;

    // The row of the "正在下载" tab: the comic's counters of its unfinished
    // chapters, no author; the state is set by the screen from the engine.
    static VEXODownloadComicDTO downloadingRowOf(const VEXODownloadComicInfoDTO& comic);
    // The row of the "下载完成" tab: the counters of its finished chapters,
    // with the author, state finished.
    static VEXODownloadComicDTO finishedRowOf(const VEXODownloadComicInfoDTO& comic);

    QString comicId() const { return m_comicId; }
    void setComicId(const QString& v) { m_comicId = v; }
    QString name() const { return m_name; }
    void setName(const QString& v) { m_name = v; }
    QString coverUrl() const { return m_coverUrl; }
    void setCoverUrl(const QString& v) { m_coverUrl = v; }
    QString authorName() const { return m_authorName; }
    void setAuthorName(const QString& v) { m_authorName = v; }
    QString theme() const { return m_theme; }
    void setTheme(const QString& v) { m_theme = v; }
    int comicSerial() const { return m_comicSerial; }
    void setComicSerial(int v) { m_comicSerial = v; }

    int downloadChapterCount() const { return m_downloadChapterCount; }
    void setDownloadChapterCount(int v) { m_downloadChapterCount = v; }
    int downloadPageCount() const { return m_downloadPageCount; }
    void setDownloadPageCount(int v) { m_downloadPageCount = v; }
    // Kilobytes.
    int downloadPageSize() const { return m_downloadPageSize; }
    void setDownloadPageSize(int v) { m_downloadPageSize = v; }
    // A VEXODownloadChapterStatus value: the comic's state on the screen.
    int downloadStatus() const { return m_downloadStatus; }
    void setDownloadStatus(int v) { m_downloadStatus = v; }
    int downloadCompletePageCount() const { return m_downloadCompletePageCount; }
    void setDownloadCompletePageCount(int v) { m_downloadCompletePageCount = v; }
    int downloadCompleteTucaoCount() const { return m_downloadCompleteTucaoCount; }
    void setDownloadCompleteTucaoCount(int v) { m_downloadCompleteTucaoCount = v; }

    // Stored items of every page (its image and its comment list) in
    // percent, fraction dropped, at most 100; 0 without pages.
    int downloadPercent() const;

    bool operator==(const VEXODownloadComicDTO&) const = default;

private:
    QString m_comicId;
    QString m_name;
    QString m_coverUrl;
    QString m_authorName;
    QString m_theme;
    int m_comicSerial = 0;
    int m_downloadChapterCount = 0;
    int m_downloadPageCount = 0;
    int m_downloadPageSize = 0;
    int m_downloadStatus = VEXODownloadChapterStatusNotDownloaded;
    int m_downloadCompletePageCount = 0;
    int m_downloadCompleteTucaoCount = 0;
};
