#include "library/VEXODownloadManager.h"

#include "state/VEXOAppGlobalData.h"
#include "common/VEXOViewTags.h"
#include "library/VEXODownloadHeadState.h"
#include "library/VEXODownloadItemTask.h"
#include "library/VEXODownloadOperationQueue.h"
#include "library/VEXOGetDownloadTask.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessEnd.h"
#include "platform/ViewTag.h"
#include "store/VEXOPersistenceManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QSet>

#include <utility>
#include <vector>

namespace {

const QString kUpdateComicId = QStringLiteral("DownloadUpdateComicId");
const QString kUpdateChapterId = QStringLiteral("DownloadUpdateChapterId");
const QString kUpdateType = QStringLiteral("DownloadUpdateType");
const QString kTypePage = QStringLiteral("DownloadUpdateTypeDownloadPage");
const QString kTypeTucao = QStringLiteral("DownloadUpdateTypeDownloadTucao");

const QString kDownloadUpdate = QStringLiteral("DownloadUpdateNotification");
const QString kDownloadFinish = QStringLiteral("DownloadFinishNotification");
const QString kDownloadFail = QStringLiteral("DownloadFailNotification");
const QString kDownloadCountChange = QStringLiteral("DownloadCountChangeNotification");
const QString kDetailUpdate = QStringLiteral("DownloadDetailUpdateNotification");
const QString kDetailFinish = QStringLiteral("DownloadDetailFinishNotification");
const QString kDetailFail = QStringLiteral("DownloadDetailFailNotification");
const QString kComicPageUpdate = QStringLiteral("ComicHomePageViewUpdateNotification");
const QString kComicPageFail = QStringLiteral("ComicHomePageViewFailNotification");

// Never more than two transfers at once; the next items' requests wait on
// the network thread ahead of the workers, and four workers check and
// store the replies that came, so a chapter's end (its syncs) does not hold
// the others.
constexpr int kMaxTransfers = 2;
constexpr int kWorkers = 4;
// The workers' checks (a page's inflate takes a millisecond or two) yield
// to the network thread, the network stack's thread and the screen: on busy
// cores the next request went out only once a worker's check was done.
constexpr int kWorkerNice = 5;

} // namespace

VEXODownloadManager* VEXODownloadManager::shareDownloadManagerObj()
{
    static VEXODownloadManager* const instance = [] {
        auto* engine = new VEXODownloadManager(QCoreApplication::instance());
        if (QCoreApplication::instance()) {
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, engine,
                [engine] { engine->shutdown(platform::quitTimeLeftMs()); });
        }
        return engine;
    }();
    return instance;
}

VEXODownloadManager::VEXODownloadManager(QObject* parent)
    : QObject(parent)
    , m_taskQueue(std::make_unique<VEXODownloadOperationQueue>(kMaxTransfers, kWorkers, kWorkerNice))
    , m_link(std::make_shared<VEXODownloadTaskLink>(this))
    , m_writer(std::make_unique<VEXODownloadOperationQueue>(1, 1))
{
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(VEXODownloadHeadState::kWriteIntervalMs);
    connect(&m_writeTimer, &QTimer::timeout, this, &VEXODownloadManager::writeHeadItems);
}

VEXODownloadManager::~VEXODownloadManager()
{
    shutdown();
}

bool VEXODownloadManager::shutdown(int timeoutMs)
{
    if (m_shutDown)
        return true;
    m_shutDown = true;
    const QDeadlineTimer deadline(timeoutMs);
    // What was stored reaches the rows, as at a stop: closing the window
    // costs no item fetched again. Once the line is cut, an item a task
    // still stores is written by that task (VEXODownloadHeadState::Late);
    // what was kept before is written here, while the workers end.
    std::vector<std::shared_ptr<VEXODownloadHeadState>> stored;
    for (const Ending& e : std::as_const(m_endings)) {
        if (e.state && !e.done)
            stored.push_back(e.state);
    }
    if (m_headState)
        stored.push_back(std::exchange(m_headState, nullptr));
    dropEndings();
    m_queue.clear();
    m_headGeneration = 0;
    m_writeTimer.stop();
    m_link->cut();
    for (const std::shared_ptr<VEXODownloadHeadState>& state : stored)
        writeStored(state);
    // A worker still syncing a finished chapter's files is not waited for:
    // the chapter keeps its mark, and the next start checks it.
    const bool tasksEnded = m_taskQueue->shutdown(int(deadline.remainingTime()));
    return m_writer->shutdown(int(std::max<qint64>(deadline.remainingTime(), 0)), true) && tasksEnded;
}

int VEXODownloadManager::operationCount() const
{
    return m_taskQueue->operationCount() + m_writer->operationCount();
}

int VEXODownloadManager::startedWorkerCount() const
{
    return m_taskQueue->startedWorkerCount();
}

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

void VEXODownloadManager::postDownloadCountChangeNotification()
{
    platform::NotificationCenter::defaultCenter().postNotification(kDownloadCountChange, this,
        { { QStringLiteral("DownloadCount"), QString::number(activeQueue().size()) } });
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

// The head ------------------------------------------------------------------

VEXODownloadTaskSnapshot VEXODownloadManager::snapshot() const
{
    VEXODownloadTaskSnapshot s;
    s.databasePath = VEXOPersistenceManager::dbFile();
    s.commonItems = VEXOHttpBaseWebService::CommonItems::current();
    const VEXOAppStatus& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
    const int highId = status.encryptHighId();
    const int lowId = status.encryptLowId();
    if (!m_scramblerKeys || m_keysHighId != highId || m_keysLowId != lowId) {
        m_scramblerKeys = std::make_shared<const VEXOPageScrambler::Keys>(
            VEXOPageScrambler::pageScramblerSetup(VEXOPageScrambler::blockSide, highId, lowId));
        m_keysHighId = highId;
        m_keysLowId = lowId;
    }
    s.scramblerKeys = m_scramblerKeys;
    return s;
}

// Every task of the old head becomes stale: queued ones are dropped, running
// ones see the generation change before they write.
// The chapters whose end was taken keep their tasks: every one of them was
// taken by a worker before the head's end was, so none is dropped here.
void VEXODownloadManager::stopWorkingHead()
{
    m_link->dropLive(m_headGeneration);
    dropNext();
    m_taskQueue->cancelAllOperations();
    m_outstanding = 0;
    m_itemsQueued = false;
    // What the stopped head stored and had not written yet is written now,
    // so that starting it again goes on from there.
    m_writeTimer.stop();
    writeStored(std::exchange(m_headState, nullptr));
}

void VEXODownloadManager::writeHeadItems()
{
    // A chapter whose end was taken still keeps its comment lists as they
    // come (the next chapter's list comes in before them): they reach its
    // row within the interval too, not only with its finish.
    for (const Ending& ending : std::as_const(m_endings)) {
        if (!ending.done)
            writeStored(ending.state);
    }
    writeStored(m_headState);
}

bool VEXODownloadManager::hasUnwrittenItems() const
{
    for (const Ending& ending : m_endings) {
        if (!ending.done && ending.state && ending.state->hasUnwritten())
            return true;
    }
    return m_headState && m_headState->hasUnwritten();
}

void VEXODownloadManager::startHead()
{
    m_outstanding = 0;
    m_itemsQueued = false;
    dropNext();
    if (workingIndex() >= m_queue.size()) {
        m_headGeneration = 0;
        return;
    }
    const VEXODownloadChapterInfoDTO& head = m_queue.at(workingIndex());
    m_headGeneration = ++m_lastGeneration;
    m_link->addLive(m_headGeneration);
    auto task = std::make_unique<VEXOGetDownloadTask>(head, snapshot(), m_link, m_headGeneration);
    task->setTarget(this);
    m_taskQueue->addOperation(std::move(task));
}

void VEXODownloadManager::startNext()
{
    if (m_headGeneration == 0 || !m_itemsQueued || m_nextGeneration != 0 || workingIndex() + 1 >= m_queue.size())
        return;
    m_nextGeneration = ++m_lastGeneration;
    m_link->addLive(m_nextGeneration);
    auto task = std::make_unique<VEXOGetDownloadTask>(m_queue.at(workingIndex() + 1), snapshot(), m_link,
        m_nextGeneration);
    task->setTarget(this);
    m_taskQueue->addOperation(std::move(task));
}

void VEXODownloadManager::dropNext()
{
    m_link->dropLive(std::exchange(m_nextGeneration, 0));
}

void VEXODownloadManager::takeHeadEnd()
{
    Ending ending;
    ending.generation = m_headGeneration;
    ending.state = std::exchange(m_headState, nullptr);
    if (ending.state)
        ending.state->keepFinishing();
    m_endings.append(ending);
    // What it kept reaches its row now, not only with its finish: one of
    // its last items may still fail. So does what the chapters ending
    // before it kept since the timer last ran, which the timer stopped
    // here would otherwise leave until their finish.
    m_writeTimer.stop();
    writeHeadItems();
    m_outstanding = 0;
    m_itemsQueued = false;
    if (m_nextGeneration != 0) {
        // Its page-list task is on its way or done: it is not asked again.
        m_headGeneration = std::exchange(m_nextGeneration, 0);
    } else {
        m_headGeneration = 0;
        startHead();
    }
}

void VEXODownloadManager::takeNextFor(const VEXODownloadTaskReport& report)
{
    if (isNextReport(report))
        takeHeadEnd();
}

bool VEXODownloadManager::isHeadReport(const VEXODownloadTaskReport& report) const
{
    return m_headGeneration != 0 && report.generation == m_headGeneration && workingIndex() < m_queue.size()
        && m_queue.at(workingIndex()).chapterId() == report.chapter.chapterId();
}

bool VEXODownloadManager::isNextReport(const VEXODownloadTaskReport& report) const
{
    return m_nextGeneration != 0 && report.generation == m_nextGeneration && workingIndex() + 1 < m_queue.size()
        && m_queue.at(workingIndex() + 1).chapterId() == report.chapter.chapterId();
}

VEXODownloadManager::Ending* VEXODownloadManager::endingOf(const VEXODownloadTaskReport& report)
{
    for (qsizetype i = 0; i < m_endings.size(); ++i) {
        Ending& e = m_endings[i];
        if (!e.done && e.state && e.generation == report.generation
            && m_queue.at(i).chapterId() == report.chapter.chapterId())
            return &e;
    }
    return nullptr;
}

void VEXODownloadManager::removeHead(HeadEnd end, bool pageFailure)
{
    Ending ending;
    ending.generation = m_headGeneration;
    ending.done = true;
    ending.end = end;
    ending.pageFailure = pageFailure;
    m_endings.append(ending);
    stopWorkingHead();
    startHead();
    tellEndings();
}

void VEXODownloadManager::dropEndings()
{
    for (const Ending& e : std::as_const(m_endings))
        dropEnding(e);
    m_endings.clear();
}

void VEXODownloadManager::dropEnding(const Ending& ending)
{
    m_link->dropLive(ending.generation);
    if (!ending.state)
        return;
    ending.state->dropFinishing();
    if (!m_shutDown)
        writeStored(ending.state);
}

void VEXODownloadManager::tellEndings()
{
    for (const Ending& ending : std::as_const(m_endings)) {
        if (!ending.done || !ending.state)
            continue;
        // A chapter that failed keeps what it stored: its finish is no
        // longer wanted, and what it kept and had not written yet reaches
        // its row (its tasks still running write their own items).
        ending.state->dropFinishing();
        writeStored(ending.state);
    }
    bool waiting = false;
    while (!m_endings.isEmpty() && m_endings.first().done) {
        const Ending ending = m_endings.takeFirst();
        // Its tasks still running (after a failure) are not the engine's
        // concern any more.
        m_link->dropLive(ending.generation);
        tellEnd(ending);
    }
    for (const Ending& ending : std::as_const(m_endings))
        waiting = waiting || ending.done;
    // An end that waits for the chapters before it to be told is no longer
    // counted as downloading.
    if (waiting)
        postDownloadCountChangeNotification();
}

void VEXODownloadManager::writeStored(const std::shared_ptr<VEXODownloadHeadState>& state)
{
    if (state && state->hasUnwritten())
        m_writer->addOperation(std::make_unique<VEXODownloadHeadWriteTask>(state, VEXOPersistenceManager::dbFile()));
}

void VEXODownloadManager::tellEnd(const Ending& ending)
{
    const VEXODownloadChapterInfoDTO head = m_queue.takeFirst();
    const QString name = head.chapterName();
    switch (ending.end) {
    case HeadEnd::PageListFailed:
        emit statusBarNotice(QStringLiteral("'%1'下载失败，取得章节信息失败!").arg(name), true);
        postProgress(kDownloadFail, head, {});
        if (isDownloadDetailOpenUnfinished())
            postProgress(kDetailFail, head, {});
        if (isComicHomePageOpen())
            postProgress(kComicPageFail, head, {});
        break;
    case HeadEnd::Finished:
        emit statusBarNotice(QStringLiteral("'%1'下载完成!").arg(name), false);
        postProgress(kDownloadFinish, head, {});
        if (isComicHomePageOpen())
            postProgress(kComicPageFail, head, {});
        if (isDownloadDetailOpenUnfinished())
            postProgress(kDetailFinish, head, {});
        break;
    case HeadEnd::PageFailed:
        emit statusBarNotice(QStringLiteral("'%1'下载失败，下载漫画失败!").arg(name), true);
        postProgress(kDownloadFail, head, kTypePage);
        if (isDownloadDetailOpenUnfinished())
            postProgress(kDetailFail, head, kTypePage);
        if (isComicHomePageOpen())
            postProgress(kComicPageFail, head, kTypePage);
        break;
    case HeadEnd::TucaoFailed:
        emit statusBarNotice(QStringLiteral("'%1'下载失败，下载吐槽信息失败!").arg(name), true);
        postProgress(kDownloadFail, head, kTypeTucao);
        break;
    case HeadEnd::DiskFull: {
        qWarning() << "download: the disk is full; every queued chapter is paused";
        emit statusBarNotice(QStringLiteral("'%1'下载暂停，存储空间不足!").arg(name), true);
        emit diskFull(QStringLiteral("存储空间不足，下载已暂停。请清理出空间后重新开始下载。"));
        const QString type = ending.pageFailure ? kTypePage : QString();
        postProgress(kDownloadFail, head, type);
        if (isDownloadDetailOpenUnfinished())
            postProgress(kDetailFail, head, type);
        if (isComicHomePageOpen())
            postProgress(kComicPageFail, head, type);
        break;
    }
    }
    postDownloadCountChangeNotification();
}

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

void VEXODownloadManager::downloadPageTaskFinish(const VEXODownloadTaskReport& report)
{
    postProgress(kDownloadUpdate, report.chapter, kTypePage);
    if (isComicHomePageOpen())
        postProgress(kComicPageUpdate, report.chapter, kTypePage);
    if (isDownloadDetailOpenUnfinished())
        postProgress(kDetailUpdate, report.chapter, kTypePage);
}

void VEXODownloadManager::downloadTucaoTaskFinish(const VEXODownloadTaskReport& report)
{
    postProgress(kDownloadUpdate, report.chapter, kTypeTucao);
    if (isComicHomePageOpen())
        postProgress(kComicPageUpdate, report.chapter, kTypeTucao);
    if (isDownloadDetailOpenUnfinished())
        postProgress(kDetailUpdate, report.chapter, kTypeTucao);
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

// Notifications -----------------------------------------------------------------

void VEXODownloadManager::postProgress(const QString& name, const VEXODownloadChapterInfoDTO& chapter,
    const QString& type)
{
    QVariantMap info { { kUpdateComicId, chapter.comicId() }, { kUpdateChapterId, chapter.chapterId() } };
    if (!type.isEmpty())
        info.insert(kUpdateType, type);
    platform::NotificationCenter::defaultCenter().postNotification(name, this, info);
}

// Asked for every stored item. Both views are laid on the root view itself,
// so its own children are looked at, not the whole view tree.
QWidget* VEXODownloadManager::openView(int tag) const
{
    if (!m_rootView)
        return nullptr;
    for (QObject* child : m_rootView->children()) {
        auto* view = qobject_cast<QWidget*>(child);
        if (view && platform::tag(view) == tag)
            return view;
    }
    return nullptr;
}

bool VEXODownloadManager::isComicHomePageOpen() const
{
    QWidget* view = openView(VEXOViewTag::kComicPage);
    return view && view->inherits("VEXOComicHomePageView");
}

bool VEXODownloadManager::isDownloadDetailOpenUnfinished() const
{
    QWidget* view = openView(VEXOViewTag::kDownloadDetail);
    return view && view->inherits("VEXODownloadDetailView") && !view->property("isFinshDownloadMode").toBool();
}
