#pragma once

#include <QString>

#include <atomic>
#include <memory>

class VEXODatabaseManager;

// What a download operation may use of the worker thread it runs on: the
// worker's own database manager, made on that thread on first use and
// destroyed there when the worker ends. (The worker's network manager is the
// HTTP client's per-thread one, which lives and dies with the thread too.)
class VEXODownloadWorkerContext {
public:
    VEXODownloadWorkerContext();
    ~VEXODownloadWorkerContext();
    VEXODownloadWorkerContext(const VEXODownloadWorkerContext&) = delete;
    VEXODownloadWorkerContext& operator=(const VEXODownloadWorkerContext&) = delete;

    // The manager of the store file at `databasePath` (a new one when the
    // path differs from the last call's).
    VEXODatabaseManager& database(const QString& databasePath);

private:
    QString m_path;
    std::unique_ptr<VEXODatabaseManager> m_database;
};

// One unit of work of the download engine's operation queue, run once on a
// worker thread. A cancelled operation that has not started is skipped; one
// that has started runs to its end (it may look at isCancelled() itself).
class VEXODownloadOperation {
public:
    virtual ~VEXODownloadOperation() = default;

    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    void cancel() { m_cancelled.store(true, std::memory_order_release); }

    // Runs the operation on the calling worker thread.
    virtual void main(VEXODownloadWorkerContext& worker) = 0;
    // Called instead of the rest of main() when main() threw: the operation
    // sends its failure report, so that the engine is never left waiting.
    virtual void mainFailed() { }

private:
    std::atomic<bool> m_cancelled { false };
};
