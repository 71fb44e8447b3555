/*
 * Builds the rows of the download screen from a comic's stored record. Both factories start from
 * the same copied texts, then take either the unfinished-chapter counters or the finished-chapter
 * counters plus the author. downloadPercent turns a row's stored-item counters into a capped
 * percentage.
 */
#include "library/VEXODownloadComicDTO.h"

#include "model/VEXODownloadComicInfoDTO.h"

namespace {

// Copies the fields both tabs show: id, name, cover, theme and serial. Counters, author and status
// stay at their defaults.
VEXODownloadComicDTO commonRowOf(const VEXODownloadComicInfoDTO& comic)
{
    VEXODownloadComicDTO row;
    row.setComicId(comic.comicId());
    row.setName(comic.comicName());
    row.setCoverUrl(comic.coverUrl());
    row.setTheme(comic.theme());
    row.setComicSerial(comic.comicSerial());
    return row;
}

} // namespace

VEXODownloadComicDTO VEXODownloadComicDTO::downloadingRowOf(const VEXODownloadComicInfoDTO& comic)
{
    // No status is set here, so the row keeps its default status until the screen sets one.
    VEXODownloadComicDTO row = commonRowOf(comic);
    row.setDownloadChapterCount(comic.downloadingChapterCount());
    row.setDownloadPageCount(comic.downloadingPageCount());
    row.setDownloadPageSize(comic.downloadingPageSize());
    row.setDownloadCompletePageCount(comic.downloadingCompletePageCount());
    row.setDownloadCompleteTucaoCount(comic.downloadingCompleteTucaoCount());
    return row;
}

VEXODownloadComicDTO VEXODownloadComicDTO::finishedRowOf(const VEXODownloadComicInfoDTO& comic)
{
    VEXODownloadComicDTO row = commonRowOf(comic);
    row.setAuthorName(comic.authorName());
    row.setDownloadChapterCount(comic.downloadChapterCount());
    row.setDownloadPageCount(comic.downloadPageCount());
    row.setDownloadPageSize(comic.downloadPageSize());
    row.setDownloadStatus(VEXODownloadChapterStatusFinished);
    return row;
}

int VEXODownloadComicDTO::downloadPercent() const
{
    if (m_downloadPageCount <= 0)
        return 0;
    // Each page has two stored items, its image and its comment list. So the total is compared
    // against twice the page count. The sum is taken in 64 bits so that multiplying by 100 cannot
    // overflow.
    const qint64 done = qint64(m_downloadCompletePageCount) + m_downloadCompleteTucaoCount;
    // For example, 10 pages with 7 images and 5 comment lists stored gives 12 * 100 / 20 = 60.
    // Integer division drops the fraction, and a count above the total is capped at 100.
    return int(qMin<qint64>(100, done * 100 / (qint64(m_downloadPageCount) * 2)));
}
