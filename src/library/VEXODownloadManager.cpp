#include "library/VEXODownloadManager.h"

#include "library/VEXODownloadHeadState.h"
#include "library/VEXODownloadOperationQueue.h"
#include "platform/ProcessEnd.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <utility>
#include <vector>

// The download engine's making, its shutdown and its counts; the queue, the head, the reports and the
// notices are in the VEXODownloadManager*.cpp files beside it.
namespace {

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
