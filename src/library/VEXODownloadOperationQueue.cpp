#include "library/VEXODownloadOperationQueue.h"

#include "library/VEXODownloadNetwork.h"
#include "platform/HttpClient.h"
#include "platform/ThreadHandOff.h"
#include "store/VEXODatabaseManager.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <unistd.h>
#endif

VEXODownloadWorkerContext::TransferSlot::TransferSlot(VEXODownloadWorkerContext* context, bool held)
    : m_context(context)
    , m_held(held)
{
}

VEXODownloadWorkerContext::TransferSlot::TransferSlot(TransferSlot&& other) noexcept
    : m_context(std::exchange(other.m_context, nullptr))
    , m_held(std::exchange(other.m_held, false))
{
}

VEXODownloadWorkerContext::TransferSlot::~TransferSlot()
{
    if (m_context) {
        m_context->m_rank = 0;
        m_context->m_stillWanted = nullptr;
    }
}

VEXODownloadWorkerContext::DiskWait::DiskWait(std::atomic<bool>* flag)
    : m_flag(flag)
{
    if (m_flag)
        m_flag->store(true, std::memory_order_release);
}

VEXODownloadWorkerContext::DiskWait::DiskWait(DiskWait&& other) noexcept
    : m_flag(std::exchange(other.m_flag, nullptr))
{
}

VEXODownloadWorkerContext::DiskWait::~DiskWait()
{
    if (m_flag)
        m_flag->store(false, std::memory_order_release);
}

VEXODownloadWorkerContext::VEXODownloadWorkerContext(VEXODownloadNetwork* network, std::atomic<bool>* onDisk)
    : m_network(network)
    , m_onDisk(onDisk)
{
}

VEXODownloadWorkerContext::~VEXODownloadWorkerContext() = default;

VEXODownloadWorkerContext::TransferSlot VEXODownloadWorkerContext::transferSlot(int rank,
    std::function<bool()> stillWanted)
{
    if (!m_network)
        return TransferSlot(nullptr, true);
    m_rank = rank;
    m_stillWanted = std::move(stillWanted);
    return TransferSlot(this, !m_network->isStopping());
}

platform::HttpResult VEXODownloadWorkerContext::transfer(const platform::HttpRequest& request,
    const std::function<bool()>& isCancelled)
{
    return m_network->transfer(m_sequence, m_rank, request, m_stillWanted, isCancelled);
}

void VEXODownloadWorkerContext::giveBack(QByteArray body)
{
    if (m_network)
        m_network->giveBack(std::move(body));
}

VEXODatabaseManager& VEXODownloadWorkerContext::database(const QString& databasePath)
{
    if (!m_database || databasePath != m_path) {
        m_database.reset();
        m_path = databasePath;
        m_database = std::make_unique<VEXODatabaseManager>(databasePath);
    }
    return *m_database;
}

struct VEXODownloadOperationQueue::State {
    explicit State(int maxTransfers)
        : network(maxTransfers)
    {
    }
    std::mutex mutex;
    std::condition_variable wake;
    // Each with its place in the adding order.
    std::deque<std::pair<quint64, std::unique_ptr<VEXODownloadOperation>>> waiting;
    std::vector<std::shared_ptr<VEXODownloadOperation>> running;
    quint64 nextSequence = 1;
    bool stopping = false;
    // Stopping, but the operations added before run first.
    bool draining = false;
    VEXODownloadNetwork network;
};

// Destroyed only after wait() has returned true (or, left running, by its
// own finished signal): the thread no longer reads m_state then. The wait
// orders the loop's last read before the destruction through QThread's own
// lock, which ThreadSanitizer cannot see in Debian's Qt when the thread had
// already ended: the run's end is told to it as a hand-off to whoever waited.
class VEXODownloadOperationQueue::Worker : public QThread {
public:
    Worker(std::shared_ptr<State> state, int nice)
        : m_state(std::move(state))
        , m_nice(nice)
    {
    }
    void run() override
    {
        workerLoop(m_state, m_nice, &m_onDisk);
        platform::handOffGiven(this);
    }
    // Its operation waits for the disk now.
    bool isOnDisk() const { return m_onDisk.load(std::memory_order_acquire); }

private:
    std::shared_ptr<State> m_state;
    int m_nice;
    std::atomic<bool> m_onDisk { false };
};

VEXODownloadOperationQueue::VEXODownloadOperationQueue(int maxConcurrentTransfers, int workerCount, int workerNice)
    : m_state(std::make_shared<State>(maxConcurrentTransfers))
    , m_workerCount(std::max(1, workerCount))
    , m_maxTransfers(std::max(1, maxConcurrentTransfers))
    , m_workerNice(std::max(0, workerNice))
{
}

void VEXODownloadOperationQueue::startWorkers()
{
    std::lock_guard workersLock(m_workersMutex);
    if (!m_workers.empty())
        return;
    {
        // shutdown() sets this before it takes the workers' lock, so no
        // worker starts after it has joined them.
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopping)
            return;
    }
    for (int i = 0; i < m_workerCount; ++i) {
        auto worker = std::make_unique<Worker>(m_state, m_workerNice);
        worker->setObjectName(QStringLiteral("download-worker-%1").arg(i + 1));
        worker->start();
        m_workers.push_back(std::move(worker));
    }
}

int VEXODownloadOperationQueue::startedWorkerCount() const
{
    std::lock_guard workersLock(m_workersMutex);
    return int(m_workers.size());
}

VEXODownloadOperationQueue::~VEXODownloadOperationQueue()
{
    shutdown();
}

void VEXODownloadOperationQueue::addOperation(std::unique_ptr<VEXODownloadOperation> operation)
{
    if (!operation)
        return;
    std::optional<VEXODownloadNetwork::Prepared> prepared = operation->preparedTransfer();
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopping)
            return;
        const quint64 sequence = m_state->nextSequence++;
        // In line for the network from now on, in the adding order, its
        // first request (if known) already on its way to the wire.
        m_state->network.enter(sequence, std::move(prepared));
        m_state->waiting.emplace_back(sequence, std::move(operation));
    }
    // The threads cost nothing until there is something to download.
    startWorkers();
    m_state->wake.notify_one();
}

void VEXODownloadOperationQueue::cancelAllOperations()
{
    std::deque<std::pair<quint64, std::unique_ptr<VEXODownloadOperation>>> dropped;
    std::lock_guard lock(m_state->mutex);
    dropped.swap(m_state->waiting);
    for (const auto& [sequence, op] : dropped)
        m_state->network.leave(sequence);
    for (const auto& op : m_state->running)
        op->cancel();
}

int VEXODownloadOperationQueue::operationCount() const
{
    std::lock_guard lock(m_state->mutex);
    return int(m_state->waiting.size() + m_state->running.size());
}

int VEXODownloadOperationQueue::runningCount() const
{
    std::lock_guard lock(m_state->mutex);
    return int(m_state->running.size());
}

void VEXODownloadOperationQueue::workerLoop(const std::shared_ptr<State>& state, int nice, std::atomic<bool>* onDisk)
{
#if defined(Q_OS_LINUX)
    // This thread only: on Linux a thread's nice value is its own.
    if (nice > 0)
        ::setpriority(PRIO_PROCESS, ::gettid(), nice);
#else
    Q_UNUSED(nice);
#endif
    VEXODownloadWorkerContext context(&state->network, onDisk);
    // Every blocking run of this worker is a transfer of the network thread.
    platform::HttpClient::setThreadBlockingRunner(
        [&context](const platform::HttpRequest& request, const platform::HttpClient::BlockingLimits& limits) {
            return context.transfer(request, limits.isCancelled);
        });
    for (;;) {
        std::shared_ptr<VEXODownloadOperation> op;
        quint64 sequence = 0;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->waiting.empty(); });
            if (state->stopping && (!state->draining || state->waiting.empty()))
                break;
            sequence = state->waiting.front().first;
            op = std::shared_ptr<VEXODownloadOperation>(std::move(state->waiting.front().second));
            state->waiting.pop_front();
            state->running.push_back(op);
        }
        context.setSequence(sequence);
        if (!op->isCancelled()) {
            try {
                op->main(context);
            } catch (const std::exception& e) {
                qWarning() << "download queue: a task failed:" << e.what();
                op->mainFailed();
            } catch (...) {
                qWarning() << "download queue: a task failed";
                op->mainFailed();
            }
        }
        state->network.leave(sequence);
        {
            std::lock_guard lock(state->mutex);
            state->running.erase(std::find(state->running.begin(), state->running.end(), op));
        }
        // The operation goes here, on the worker, unless the queue still
        // holds it (a cancel under way). It holds texts the main thread
        // gave it (a chapter's record, sharing its texts with the rows the
        // screens still hold), whose last owner may free them later inside
        // Qt: the build under ThreadSanitizer tells that free as ordered
        // after this drop (tools/tsanhandoff/CountedFrees.cpp).
        op.reset();
    }
    platform::HttpClient::setThreadBlockingRunner({});
    // The context (and with it this worker's database connection) ends here,
    // on the worker's own thread.
}

bool VEXODownloadOperationQueue::shutdown(int timeoutMs, bool runWaiting)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->draining = runWaiting;
        if (!runWaiting) {
            m_state->waiting.clear();
            for (const auto& op : m_state->running)
                op->cancel();
        }
    }
    m_state->wake.notify_all();
    // The workers waiting for a transfer hear it cancelled.
    m_state->network.stop(timeoutMs);
    std::lock_guard workersLock(m_workersMutex);
    for (auto& worker : m_workers)
        worker->requestInterruption();

    bool allEnded = true;
    const QDeadlineTimer deadline(timeoutMs);
    // A worker that ended in wait() is destroyed after it: QThread::wait
    // orders its whole run before the return, through Qt's own wait
    // condition, which ThreadSanitizer cannot see in Debian's Qt: told to
    // it as the hand-off the run gave at its end.
    for (auto& worker : m_workers) {
        bool ended = false;
        bool onDisk = false;
        // A worker waiting for the disk is not waited for: a sync may take
        // seconds beside another program's writing, and nothing of the app
        // needs it done (a chapter is finished only after its files are
        // synced; stopped in between, it is left as a kill would leave it).
        while (!(ended = worker->wait(QDeadlineTimer(std::min<qint64>(deadline.remainingTime(), 20)))) && !deadline.hasExpired()) {
            if ((onDisk = worker->isOnDisk()))
                break;
        }
        if (ended) {
            platform::handOffTaken(worker.get());
            continue;
        }
        onDisk = onDisk || worker->isOnDisk();
        if (onDisk) {
            qInfo() << "download queue:" << worker->objectName() << "waits for the disk; left to end alone";
        } else {
            allEnded = false;
            qWarning() << "download queue:" << worker->objectName() << "did not end in time; left to end alone";
        }
        // A running thread must not be destroyed: it deletes itself when
        // it ends (it holds the shared state, never the queue).
        Worker* orphan = worker.release();
        QObject::connect(orphan, &QThread::finished, orphan, &QObject::deleteLater);
    }
    m_workers.clear();
    return allEnded;
}
