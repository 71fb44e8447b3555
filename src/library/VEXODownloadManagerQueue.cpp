#include "library/VEXODownloadManager.h"

#include "library/VEXODownloadHeadState.h"
#include "platform/MainThread.h"

#include <QSet>

// The download engine's queue operations: chapters begun, stopped, forgotten and cancelled, and their statuses.

// Queue operations -----------------------------------------------------------

void VEXODownloadManager::beginDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters)
{
    if (m_shutDown)
        return;
    // Nothing is downloaded while the queue holds only ending chapters (or
    // nothing): the first appended chapter starts.
    const bool idle = m_headGeneration == 0;
    m_queue.append(chapters);
    if (idle && workingIndex() < m_queue.size())
        startHead();
    else
        startNext();
    postDownloadCountChangeNotification();
}

void VEXODownloadManager::beginDownloadChapter(const VEXODownloadChapterInfoDTO& chapter)
{
    beginDownloadChapterList({ chapter });
}

void VEXODownloadManager::stopDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters)
{
    stopChapters(chapters, false);
}

void VEXODownloadManager::forgetDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters)
{
    stopChapters(chapters, true);
}

void VEXODownloadManager::stopChapters(const QList<VEXODownloadChapterInfoDTO>& chapters, bool forget)
{
    if (m_shutDown)
        return;
    QSet<QString> ids;
    for (const VEXODownloadChapterInfoDTO& c : chapters)
        ids.insert(c.chapterId());
    const bool headStopped = m_headGeneration != 0 && ids.contains(m_queue.at(workingIndex()).chapterId());
    if (m_nextGeneration != 0 && ids.contains(m_queue.at(workingIndex() + 1).chapterId()))
        dropNext();
    // A stopped chapter whose last items or finishing row are on their way is
    // not finished; one whose end is already done is still told.
    for (qsizetype i = m_endings.size() - 1; i >= 0; --i) {
        if (!m_endings.at(i).done && ids.contains(m_queue.at(i).chapterId())) {
            if (forget && m_endings.at(i).state)
                m_endings.at(i).state->forget();
            dropEnding(m_endings.at(i));
            m_endings.removeAt(i);
            m_queue.removeAt(i);
        }
    }
    for (qsizetype i = m_queue.size() - 1; i >= workingIndex(); --i) {
        if (ids.contains(m_queue.at(i).chapterId()))
            m_queue.removeAt(i);
    }
    if (headStopped) {
        if (forget && m_headState)
            m_headState->forget();
        stopWorkingHead();
        startHead();
    } else {
        startNext();
    }
    tellEndings();
    postDownloadCountChangeNotification();
}

void VEXODownloadManager::stopDownloadChapter(const VEXODownloadChapterInfoDTO& chapter)
{
    stopDownloadChapterList({ chapter });
}

void VEXODownloadManager::cancelAllDownload()
{
    if (!platform::isMainThread()) {
        platform::runOnMainThread(this, [this] { cancelAllDownload(); });
        return;
    }
    if (m_shutDown)
        return;
    dropEndings();
    m_queue.clear();
    stopWorkingHead();
    m_headGeneration = 0;
    m_link->dropAllLive();
    postDownloadCountChangeNotification();
}

VEXODownloadChapterStatus VEXODownloadManager::getDownloadStatusWithDownloadChapter(
    const VEXODownloadChapterInfoDTO& chapter) const
{
    // A chapter that ended (finished or failed) but is not told yet,
    // behind one whose end is not done, is no longer downloading.
    return downloadStatus(m_endings.isEmpty() ? m_queue : activeQueue(), chapter);
}

VEXODownloadChapterStatus VEXODownloadManager::downloadStatus(const QList<VEXODownloadChapterInfoDTO>& queue,
    const VEXODownloadChapterInfoDTO& chapter)
{
    if (chapter.isFinishDownload())
        return VEXODownloadChapterStatusFinished;
    if (queue.isEmpty())
        return VEXODownloadChapterStatusPaused;
    if (queue.first().chapterId() == chapter.chapterId())
        return VEXODownloadChapterStatusDownloading;
    for (qsizetype i = 1; i < queue.size(); ++i) {
        if (queue.at(i).chapterId() == chapter.chapterId())
            return VEXODownloadChapterStatusWaiting;
    }
    return VEXODownloadChapterStatusPaused;
}


QList<VEXODownloadChapterInfoDTO> VEXODownloadManager::activeQueue() const
{
    QList<VEXODownloadChapterInfoDTO> active;
    active.reserve(m_queue.size());
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        if (i >= m_endings.size() || !m_endings.at(i).done)
            active << m_queue.at(i);
    }
    return active;
}
