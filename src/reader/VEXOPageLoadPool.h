#pragma once

#include "reader/VEXOPageLoadJob.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <memory>

// The page jobs of the reader: a bounded pool of worker threads, one job in
// flight per page (a loader of the same page joins it), and the hand-back of
// results to the main thread, where they reach only the job's current
// subscribers. Lives on the main thread for the whole run.
class VEXOPageLoadPool : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxThreads = 4;

    static VEXOPageLoadPool& shared();

    // Main thread. The running job of the input's key taken up again, or a
    // new one started; `loader` hears of its results. What the job has
    // already delivered reaches the loader through a queued call.
    std::shared_ptr<VEXOPageLoadJob> subscribe(const VEXOPageLoadInput& input, VEXOPageDownloadManager* loader);
    // Main thread. The loader hears nothing more of the job; a job nobody
    // wants is cancelled.
    void unsubscribe(const std::shared_ptr<VEXOPageLoadJob>& job, VEXOPageDownloadManager* loader);

    // Jobs still registered (running or waiting), for tests and benchmarks.
    int jobCount() const { return int(m_jobs.size()); }
    QThreadPool& threadPool() { return m_pool; }
    // Cancels every job and waits for the workers a little (application end).
    void shutdown();
    // Main thread. Once no job is left, ends the idle workers and gives the
    // memory the freed pages held back to the system (off the main thread).
    // The allocator keeps freed blocks of the workers' decodes for reuse
    // otherwise, and idle workers keep their network managers: called when
    // the reader is left, so neither stays in the process.
    void releaseMemoryWhenIdle();

    // Worker side: hand a result to the main thread without waiting.
    void postImage(const std::shared_ptr<VEXOPageLoadJob>& job, const QImage& image);
    void postTucao(const std::shared_ptr<VEXOPageLoadJob>& job, const std::optional<QList<VEXOTucao>>& tucao);
    void postFailed(const std::shared_ptr<VEXOPageLoadJob>& job, VEXOPageLoadJob::Failure failure);
    void postStopped(const std::shared_ptr<VEXOPageLoadJob>& job);

private:
    VEXOPageLoadPool();
    void finish(const std::shared_ptr<VEXOPageLoadJob>& job);
    void releaseMemoryIfIdle();
    void deliver(const std::shared_ptr<VEXOPageLoadJob>& job);

    QThreadPool m_pool;
    QHash<QString, std::shared_ptr<VEXOPageLoadJob>> m_jobs;
    bool m_releasePending = false;
};
