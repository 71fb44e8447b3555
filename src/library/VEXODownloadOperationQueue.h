#pragma once

#include "library/VEXODownloadOperation.h"

#include <memory>
#include <mutex>
#include <vector>

class QThread;

// The download engine's operation queue: a fixed number of worker threads,
// started with the first operation, that start operations in the order they
// were added, and a fixed number of
// transfer slots (two for the engine) that the operations hold around each
// network transfer, granted in the same order. So no more than two
// transfers run at once, while other workers check and store what arrived
// before. Each worker keeps its own database manager and network manager
// for its whole life, made and destroyed on its own thread.
//
// Any thread may add or cancel. shutdown() (also run by the destructor)
// drops what waits, cancels what runs, asks the workers' blocking transfers
// to stop and joins the workers.
class VEXODownloadOperationQueue {
public:
    explicit VEXODownloadOperationQueue(int maxConcurrentTransfers = 2, int workerCount = 4);
    ~VEXODownloadOperationQueue();
    VEXODownloadOperationQueue(const VEXODownloadOperationQueue&) = delete;
    VEXODownloadOperationQueue& operator=(const VEXODownloadOperationQueue&) = delete;

    int workerCount() const { return m_workerCount; }
    int maxConcurrentTransfers() const { return m_maxTransfers; }
    // Worker threads running now: none before the first operation and
    // after shutdown().
    int startedWorkerCount() const;

    // Queued behind every operation added before. Ignored after shutdown().
    void addOperation(std::unique_ptr<VEXODownloadOperation> operation);
    // Drops the operations that have not started and sets the cancelled
    // flag of those that run.
    void cancelAllOperations();

    int operationCount() const; // waiting and running
    int runningCount() const;

    // Returns false when a worker did not end within `timeoutMs` (it is then
    // left to end on its own and never waited for again).
    bool shutdown(int timeoutMs = 2000);

private:
    class Worker;
    struct State;
    static void workerLoop(const std::shared_ptr<State>& state);
    // Starts the workers unless they run or the queue is shut down.
    void startWorkers();

    // Shared with the workers, so that a worker left running after a late
    // shutdown never touches a destroyed queue.
    std::shared_ptr<State> m_state;
    // Guards m_workers: any thread may add the first operation.
    mutable std::mutex m_workersMutex;
    std::vector<std::unique_ptr<Worker>> m_workers;
    int m_workerCount = 0;
    int m_maxTransfers = 0;
};
