/*
 * Recomputes a comic's download counters from its chapter rows in one pass. It splits the rows
 * into finished and unfinished, sums pages and sizes for each side, and sums the stored images and
 * comment lists of the unfinished side. Totals are kept in 64 bits and clamped back into int range
 * when written.
 */
#include "library/VEXODownloadCounters.h"

#include <limits>

VEXODownloadComicInfoDTO VEXODownloadCounters::fromChapters(VEXODownloadComicInfoDTO c,
    const QList<VEXODownloadChapterInfoDTO>& chapters)
{
    // Chapter counts stay int because each one is bounded by the list size. Page and size sums can
    // exceed int, so they use qint64.
    int finished = 0, unfinished = 0;
    qint64 finishedPages = 0, finishedSize = 0;
    qint64 unfinishedPages = 0, unfinishedSize = 0, pagesStored = 0, tucaoStored = 0;
    for (const VEXODownloadChapterInfoDTO& chapter : chapters) {
        // A negative count in a row adds 0, not a deduction.
        const qint64 pages = qMax(0, chapter.imageCount());
        const qint64 size = qMax(0, chapter.imageSize());
        if (chapter.isFinishDownload()) {
            ++finished;
            finishedPages += pages;
            finishedSize += size;
        } else {
            ++unfinished;
            unfinishedPages += pages;
            unfinishedSize += size;
            // Stored page and comment counts are summed only for unfinished chapters; a finished
            // chapter adds none.
            pagesStored += chapter.pageCompleteCount();
            tucaoStored += chapter.tucaoCompleteCount();
        }
    }
    // Only the eight counters are replaced. Every other field of the comic passed in is returned
    // as it came.
    c.setDownloadChapterCount(finished);
    c.setDownloadPageCount(saturated(finishedPages));
    c.setDownloadPageSize(saturated(finishedSize));
    c.setDownloadingChapterCount(unfinished);
    c.setDownloadingPageCount(saturated(unfinishedPages));
    c.setDownloadingPageSize(saturated(unfinishedSize));
    c.setDownloadingCompletePageCount(saturated(pagesStored));
    c.setDownloadingCompleteTucaoCount(saturated(tucaoStored));
    return c;
}

int VEXODownloadCounters::saturated(qint64 total)
{
    // Clamps rather than wraps. A total of 3,000,000,000 becomes 2,147,483,647 instead of a
    // negative int.
    return int(qBound(qint64(std::numeric_limits<int>::min()), total, qint64(std::numeric_limits<int>::max())));
}
