#include "library/VEXODownloadManager.h"

#include "library/VEXODownloadHeadState.h"
#include "library/VEXODownloadItemTask.h"
#include "library/VEXODownloadOperationQueue.h"

#include <QSet>

// The download engine's reports from its tasks: page lists, stored items, failures and a full disk.

// Reports ---------------------------------------------------------------------

void VEXODownloadManager::getDownloadTaskFinish(const VEXODownloadTaskReport& report)
{
    takeNextFor(report);
    if (!isHeadReport(report) || m_itemsQueued)
        return;
    const VEXODownloadChapterInfoDTO& head = m_queue.at(workingIndex());
    const VEXODownloadTaskSnapshot s = snapshot();
    m_itemsQueued = true;
    m_outstanding = 0;
    // The items the row held: every listed page not left to fetch.
    QSet<QString> pageDone(report.pageIds.cbegin(), report.pageIds.cend());
    QSet<QString> tucaoDone = pageDone;
    for (const VEXOPageInfoDTO& page : report.pageTaskList)
        pageDone.remove(page.pageId());
    for (const VEXOPageInfoDTO& page : report.tucaoTaskList)
        tucaoDone.remove(page.pageId());
    // Nothing to fetch, yet the chapter is not finished: nothing will
    // report for it, so it fails here instead of blocking the queue.
    if (report.pageTaskList.isEmpty() && report.tucaoTaskList.isEmpty()) {
        removeHead(HeadEnd::PageFailed);
        return;
    }
    m_headState = std::make_shared<VEXODownloadHeadState>(head.comicId(), head.chapterId(), report.pageIds,
        pageDone, tucaoDone, m_link, m_headGeneration);
    for (const VEXOPageInfoDTO& page : report.pageTaskList) {
        auto task = std::make_unique<VEXODownloadPageTask>(head, page, m_headState, s);
        task->setTarget(this);
        m_taskQueue->addOperation(std::move(task));
        ++m_outstanding;
    }
    // The next chapter's page list goes between the head's page images and
    // its comment lists: while the comment lists go out, the list comes in
    // and the next chapter's items are queued behind them. Behind the
    // comment lists it went out only with the head's last transfer, and a
    // slot stood idle for the whole of the list's round trip at every
    // chapter's end.
    startNext();
    for (const VEXOPageInfoDTO& page : report.tucaoTaskList) {
        auto task = std::make_unique<VEXODownloadTucaoTask>(head, page, m_headState, s);
        task->setTarget(this);
        m_taskQueue->addOperation(std::move(task));
        ++m_outstanding;
    }
}

void VEXODownloadManager::downloadChapterItemsStored(const VEXODownloadTaskReport& report)
{
    // The chapter stays at the front of the queue, downloading, until its
    // last item's task has written its finishing row; the next chapter
    // starts now.
    if (isHeadReport(report) && m_itemsQueued && m_headState) {
        takeHeadEnd();
        return;
    }
    // A head whose end was taken when the next page list came in is an
    // ending already: its last items reach its row now, however long its
    // files take to reach the disk.
    if (endingOf(report))
        writeHeadItems();
}

void VEXODownloadManager::getDownloadTaskFail(const VEXODownloadTaskReport& report)
{
    takeNextFor(report);
    if (isHeadReport(report) && report.outOfSpace)
        pauseForFullDisk(report);
    else if (isHeadReport(report))
        removeHead(HeadEnd::PageListFailed);
}

// For the chapter being downloaded or one whose end is not done.
void VEXODownloadManager::pauseForFullDisk(const VEXODownloadTaskReport& report)
{
    const bool pageFailure = !report.page.pageId().isEmpty();
    Ending* ending = endingOf(report);
    if (ending) {
        ending->done = true;
        ending->end = HeadEnd::DiskFull;
        ending->pageFailure = pageFailure;
    }
    // Every chapter after the ending ones is paused; the one downloading is
    // told, the waiting ones are left as they are.
    const bool head = !ending && isHeadReport(report);
    stopWorkingHead();
    if (head) {
        Ending e;
        e.generation = m_headGeneration;
        e.done = true;
        e.end = HeadEnd::DiskFull;
        e.pageFailure = pageFailure;
        m_endings.append(e);
    }
    m_queue.resize(m_endings.size());
    startHead();
    tellEndings();
}

void VEXODownloadManager::downloadChapterTaskFinish(const VEXODownloadTaskReport& report)
{
    // The next chapter's page-list task found it finished already.
    takeNextFor(report);
    if (Ending* ending = endingOf(report)) {
        ending->done = true;
        ending->end = HeadEnd::Finished;
        tellEndings();
    } else if (isHeadReport(report)) {
        removeHead(HeadEnd::Finished);
    }
}


void VEXODownloadManager::downloadPageTaskFail(const VEXODownloadTaskReport& report)
{
    Ending* ending = endingOf(report);
    if ((ending || isHeadReport(report)) && report.outOfSpace) {
        pauseForFullDisk(report);
    } else if (ending) {
        ending->done = true;
        ending->end = HeadEnd::PageFailed;
        tellEndings();
    } else if (isHeadReport(report)) {
        removeHead(HeadEnd::PageFailed);
    }
}

void VEXODownloadManager::downloadTucaoTaskFail(const VEXODownloadTaskReport& report)
{
    Ending* ending = endingOf(report);
    if ((ending || isHeadReport(report)) && report.outOfSpace) {
        pauseForFullDisk(report);
    } else if (ending) {
        ending->done = true;
        ending->end = HeadEnd::TucaoFailed;
        tellEndings();
    } else if (isHeadReport(report)) {
        removeHead(HeadEnd::TucaoFailed);
    }
}

void VEXODownloadManager::downloadItemTaskEnded(const VEXODownloadTaskReport& report)
{
    // The last item's task ended without finishing or failing its chapter:
    // nothing could be recorded (its row is gone), so the chapter fails.
    if (Ending* ending = report.lastItem ? endingOf(report) : nullptr) {
        ending->done = true;
        ending->end = HeadEnd::PageFailed;
        tellEndings();
        return;
    }
    // A kept item reaches the row within the interval, whatever else the
    // workers wait for, also an item of a chapter whose end was taken.
    const bool head = isHeadReport(report) && m_itemsQueued;
    if ((head || endingOf(report)) && !m_writeTimer.isActive() && hasUnwrittenItems())
        m_writeTimer.start();
    if (!head)
        return;
    if (--m_outstanding > 0)
        return;
    // Every item of the head has ended and none completed or failed the
    // chapter: something could not be recorded (its row is gone), so the
    // chapter cannot finish. It fails rather than staying "downloading".
    removeHead(HeadEnd::PageFailed);
}
