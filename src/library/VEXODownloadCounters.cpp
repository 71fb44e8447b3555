#include "library/VEXODownloadCounters.h"

VEXODownloadComicInfoDTO VEXODownloadCounters::fromChapters(VEXODownloadComicInfoDTO c,
    const QList<VEXODownloadChapterInfoDTO>& chapters)
{
    int finished = 0, finishedPages = 0, finishedSize = 0;
    int unfinished = 0, unfinishedPages = 0, unfinishedSize = 0, pagesStored = 0, tucaoStored = 0;
    for (const VEXODownloadChapterInfoDTO& chapter : chapters) {
        const int pages = qMax(0, chapter.imageCount());
        const int size = qMax(0, chapter.imageSize());
        if (chapter.isFinishDownload()) {
            ++finished;
            finishedPages += pages;
            finishedSize += size;
        } else {
            ++unfinished;
            unfinishedPages += pages;
            unfinishedSize += size;
            pagesStored += chapter.pageCompleteCount();
            tucaoStored += chapter.tucaoCompleteCount();
        }
    }
    c.setDownloadChapterCount(finished);
    c.setDownloadPageCount(finishedPages);
    c.setDownloadPageSize(finishedSize);
    c.setDownloadingChapterCount(unfinished);
    c.setDownloadingPageCount(unfinishedPages);
    c.setDownloadingPageSize(unfinishedSize);
    c.setDownloadingCompletePageCount(pagesStored);
    c.setDownloadingCompleteTucaoCount(tucaoStored);
    return c;
}
