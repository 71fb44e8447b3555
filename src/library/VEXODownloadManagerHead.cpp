#include "library/VEXODownloadManager.h"

#include "state/VEXOAppGlobalData.h"
#include "library/VEXODownloadHeadState.h"
#include "library/VEXODownloadOperationQueue.h"
#include "library/VEXOGetDownloadTask.h"
#include "store/VEXOPersistenceManager.h"

#include <utility>

// The download engine's head: its start, its stop, the next chapter's page list and the chapters whose end was taken.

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
