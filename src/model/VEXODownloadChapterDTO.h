#pragma once

#include "model/VEXODownloadChapterStatus.h"

#include <QDateTime>
#include <QList>
#include <QString>

class VEXOChapterInfoDTO;

// A chapter row of the comic page's chapter list and of the download panel,
// with its download state. Not archived.
class VEXODownloadChapterDTO {
public:
    VEXODownloadChapterDTO() = default;

    QString chapterId() const { return m_chapterId; }
    void setChapterId(const QString& chapterId) { m_chapterId = chapterId; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QDateTime pass_time() const { return m_pass_time; }
    void setPass_time(const QDateTime& pass_time) { m_pass_time = pass_time; }
    // Pages of the chapter.
    int downloadImageCount() const { return m_downloadImageCount; }
    void setDownloadImageCount(int downloadImageCount) { m_downloadImageCount = downloadImageCount; }
    // Size of the chapter's pages in kilobytes.
    int downloadImageSize() const { return m_downloadImageSize; }
    void setDownloadImageSize(int downloadImageSize) { m_downloadImageSize = downloadImageSize; }
    // 0 to 100.
    int downloadPercent() const { return m_downloadPercent; }
    void setDownloadPercent(int downloadPercent) { m_downloadPercent = downloadPercent; }
    // Position in the comic's chapter list, from 0.
    int chapterIndex() const { return m_chapterIndex; }
    void setChapterIndex(int chapterIndex) { m_chapterIndex = chapterIndex; }
    // A VEXODownloadChapterStatus value.
    int downloadStatus() const { return m_downloadStatus; }
    void setDownloadStatus(int downloadStatus) { m_downloadStatus = downloadStatus; }
    int buyed() const { return m_buyed; }
    void setBuyed(int buyed) { m_buyed = buyed; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    int is_view() const { return m_is_view; }
    void setIs_view(int is_view) { m_is_view = is_view; }
    int price() const { return m_price; }
    void setPrice(int price) { m_price = price; }

    // The row of a chapter: id, name, release time, pages, size, position,
    // purchase state, view flag, type and price; not downloaded, 0 percent.
    static VEXODownloadChapterDTO fromChapterInfo(const VEXOChapterInfoDTO& chapter);

    // -1, 0 or 1 as this row's chapter index is below, equal to or above the
    // other row's.
    int chapterIndexCompare(const VEXODownloadChapterDTO& other) const;
    // A copy of the rows ordered by chapter index, lowest first when
    // ascending, else highest first; rows with equal indexes keep their order.
    static QList<VEXODownloadChapterDTO> sortedByChapterIndex(QList<VEXODownloadChapterDTO> rows, bool ascending);

    bool operator==(const VEXODownloadChapterDTO&) const = default;

private:
    QString m_chapterId;
    QString m_name;
    QDateTime m_pass_time;
    int m_downloadImageCount = 0;
    int m_downloadImageSize = 0;
    int m_downloadPercent = 0;
    int m_chapterIndex = 0;
    int m_downloadStatus = VEXODownloadChapterStatusNotDownloaded;
    int m_buyed = 0;
    int m_type = 0;
    int m_is_view = 0;
    int m_price = 0;
};
