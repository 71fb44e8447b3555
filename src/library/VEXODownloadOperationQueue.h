#pragma once

#include "library/VEXODownloadOperation.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

// The download engine's operation queue: a fixed number of worker threads,
// started with the first operation, that start operations in the order they
// were added, and one network thread (VEXODownloadNetwork) that runs every
// transfer of the operations, asynchronously, at most a fixed number at
// once (two for the engine), in the same order. An operation whose first
// request is known hands it to the network thread as it is added, so the
// next requests wait there ahead of the workers and one goes out as soon as
// a reply is in; the workers take the replies, check and store them. Each worker
// keeps its own database manager for its whole life, made and destroyed on
// its own thread.
//
// Any thread may add or cancel. shutdown() (also run by the destructor)
// drops what waits (or runs it first, when asked), cancels what runs, stops
// the network thread (a worker waiting for a transfer hears it cancelled)
// and joins the workers.
class VEXODownloadOperationQueue {
public:
    // `workerNice`: how much the workers yield the processor to the app's
    // other threads (a nice value, 0 for none): checking and storing may
    // wait a little; the network thread and the screen should not.
    explicit VEXODownloadOperationQueue(int maxConcurrentTransfers = 2, int workerCount = 4, int workerNice = 0);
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
    // left to end on its own and never waited for again). A worker whose
    // operation waits for the disk (VEXODownloadWorkerContext::DiskWait) is
    // left so at once, and that is no failure. `runWaiting`: the
    // operations added before are run (none is cancelled) before the
    // workers end; nothing can be added any more.
    bool shutdown(int timeoutMs = 2000, bool runWaiting = false);

private:
    class Worker;
    struct State;
    static void workerLoop(const std::shared_ptr<State>& state, int nice, std::atomic<bool>* onDisk);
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
    int m_workerNice = 0;
};
