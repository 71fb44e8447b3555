#include "library/VEXODownloadOperationQueue.h"

#include "store/VEXODatabaseManager.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

VEXODownloadWorkerContext::VEXODownloadWorkerContext() = default;
VEXODownloadWorkerContext::~VEXODownloadWorkerContext() = default;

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
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::unique_ptr<VEXODownloadOperation>> waiting;
    std::vector<std::shared_ptr<VEXODownloadOperation>> running;
    bool stopping = false;
};

class VEXODownloadOperationQueue::Worker : public QThread {
public:
    explicit Worker(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    void run() override { workerLoop(m_state); }

private:
    std::shared_ptr<State> m_state;
};

VEXODownloadOperationQueue::VEXODownloadOperationQueue(int maxConcurrentOperationCount)
    : m_state(std::make_shared<State>())
{
    const int count = std::max(1, maxConcurrentOperationCount);
    for (int i = 0; i < count; ++i) {
        auto worker = std::make_unique<Worker>(m_state);
        worker->setObjectName(QStringLiteral("download-worker-%1").arg(i + 1));
        worker->start();
        m_workers.push_back(std::move(worker));
    }
}

VEXODownloadOperationQueue::~VEXODownloadOperationQueue()
{
    shutdown();
}

void VEXODownloadOperationQueue::addOperation(std::unique_ptr<VEXODownloadOperation> operation)
{
    if (!operation)
        return;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopping)
            return;
        m_state->waiting.push_back(std::move(operation));
    }
    m_state->wake.notify_one();
}

void VEXODownloadOperationQueue::cancelAllOperations()
{
    std::deque<std::unique_ptr<VEXODownloadOperation>> dropped;
    std::lock_guard lock(m_state->mutex);
    dropped.swap(m_state->waiting);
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

void VEXODownloadOperationQueue::workerLoop(const std::shared_ptr<State>& state)
{
    VEXODownloadWorkerContext context;
    for (;;) {
        std::shared_ptr<VEXODownloadOperation> op;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->waiting.empty(); });
            if (state->stopping)
                break;
            op = std::shared_ptr<VEXODownloadOperation>(std::move(state->waiting.front()));
            state->waiting.pop_front();
            state->running.push_back(op);
        }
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
        {
            std::lock_guard lock(state->mutex);
            state->running.erase(std::find(state->running.begin(), state->running.end(), op));
        }
    }
    // The context (and with it this worker's database connection) ends here,
    // on the worker's own thread.
}

bool VEXODownloadOperationQueue::shutdown(int timeoutMs)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->waiting.clear();
        for (const auto& op : m_state->running)
            op->cancel();
    }
    m_state->wake.notify_all();
    for (auto& worker : m_workers)
        worker->requestInterruption();

    bool allEnded = true;
    const QDeadlineTimer deadline(timeoutMs);
    for (auto& worker : m_workers) {
        if (!worker->wait(deadline)) {
            allEnded = false;
            qWarning() << "download queue:" << worker->objectName() << "did not end in time; left to end alone";
            // A running thread must not be destroyed: it deletes itself when
            // it ends (it holds the shared state, never the queue).
            Worker* orphan = worker.release();
            QObject::connect(orphan, &QThread::finished, orphan, &QObject::deleteLater);
        }
    }
    m_workers.clear();
    return allEnded;
}
