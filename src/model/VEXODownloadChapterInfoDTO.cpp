/*
 * Derives a chapter's download progress from its comma-joined lists of stored page ids and comment
 * lists.
 */
#include "model/VEXODownloadChapterInfoDTO.h"

#include "model/RecordCompare.h"

namespace {

int countIds(const QString& joined)
{
    if (joined.isEmpty())
        return 0;
    // Counts commas, so "3,7,9" gives 3.
    return int(joined.count(QLatin1Char(','))) + 1;
}

} // namespace

int VEXODownloadChapterInfoDTO::downloadChapterIndexCompare(
    const VEXODownloadChapterInfoDTO& other) const
{
    return recordcompare::ascending(m_chapterIndex, other.m_chapterIndex);
}

int VEXODownloadChapterInfoDTO::pageCompleteCount() const
{
    return countIds(m_pageCompleteIds);
}

int VEXODownloadChapterInfoDTO::tucaoCompleteCount() const
{
    return countIds(m_tucaoCompleteIds);
}

int VEXODownloadChapterInfoDTO::downloadPercent() const
{
    if (m_imageCount <= 0)
        return 0;
    const qint64 done = qint64(pageCompleteCount()) + tucaoCompleteCount();
    // Widened to 64 bits before multiplying. For example, 10 pages with 10 images and 5 comment
    // lists give 15 * 100 / 20 = 75.
    return int(done * 100 / (qint64(m_imageCount) * 2));
}
