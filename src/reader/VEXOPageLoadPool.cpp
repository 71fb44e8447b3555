#include "reader/VEXOPageLoadPool.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/ThreadHandOff.h"
#include "platform/TimeOutScale.h"
#include "reader/VEXOPageDownloadManager.h"

#include <QCoreApplication>

#include <thread>

namespace {

// Blocks from this size up are mapped on their own (a decoded page is
// several megabytes).
constexpr int kLargeBlockBytes = 256 * 1024;

} // namespace

VEXOPageLoadPool& VEXOPageLoadPool::shared()
{
    // Made on the main thread by the first reader; lives to the end.
    static VEXOPageLoadPool* pool = new VEXOPageLoadPool;
    return *pool;
}

VEXOPageLoadPool::VEXOPageLoadPool()
{
#ifdef __GLIBC__
    // Decoded pages are megabytes each. glibc raises its threshold for
    // mapping large blocks to the size of each one freed, after which pages
    // are carved from the workers' heaps, where freed ones stay as holes:
    // the more workers at once (a loaded machine), the more the process
    // grows while reading and keeps after it. A fixed threshold keeps every
    // page in a mapping of its own, handed back when the page goes.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
    m_pool.setMaxThreadCount(kMaxThreads);
    m_pool.setExpiryTimeout(30000);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        moveToThread(app->thread());
        connect(app, &QCoreApplication::aboutToQuit, this, &VEXOPageLoadPool::shutdown);
    }
    // Also where the event loop never quits (a program that ends without
    // it): no job is left reading the process's statics as they go.
    qAddPostRoutine([] { shared().shutdown(); });
}

std::shared_ptr<VEXOPageLoadJob> VEXOPageLoadPool::subscribe(const VEXOPageLoadInput& input,
    VEXOPageDownloadManager* loader)
{
    const QString key = input.key();
    std::shared_ptr<VEXOPageLoadJob> job = m_jobs.value(key);
    if (job && !job->resume())
        job.reset();
    if (!job) {
        job = std::make_shared<VEXOPageLoadJob>(input);
        m_jobs.insert(key, job);
        // The job is whole before the pool takes it; QThreadPool's queue
        // lock (inside Qt, invisible to ThreadSanitizer) orders its making
        // here before run() on the pool thread (handedOff tells it). After
        // this, the two sides share only the cancel flag (atomic) and what
        // the pool posts back to this thread.
        m_pool.start(platform::handedOff([job] { job->run(); }));
    }
    job->m_subscribers.append(loader);
    if (job->stage() != VEXOPageLoadJob::Stage::Running) {
        QPointer<VEXOPageDownloadManager> target(loader);
        QMetaObject::invokeMethod(
            this,
            [job, target] {
                if (target && target->job() == job)
                    target->jobDidDeliver();
            },
            Qt::QueuedConnection);
    }
    return job;
}

void VEXOPageLoadPool::unsubscribe(const std::shared_ptr<VEXOPageLoadJob>& job, VEXOPageDownloadManager* loader)
{
    if (!job)
        return;
    job->m_subscribers.removeAll(QPointer<VEXOPageDownloadManager>(loader));
    job->m_subscribers.removeAll(QPointer<VEXOPageDownloadManager>());
    if (job->m_subscribers.isEmpty() && job->stage() != VEXOPageLoadJob::Stage::Done
        && job->stage() != VEXOPageLoadJob::Stage::Failed)
        job->cancel();
}

void VEXOPageLoadPool::shutdown()
{
    for (const auto& job : std::as_const(m_jobs))
        job->cancel();
    m_jobs.clear();
    m_pool.clear();
    // A job hears its cancel within the client's interrupt poll.
    m_pool.waitForDone(platform::scaledTimeOut(2000));
}

// The post* calls run on a pool thread and hand their call to this (the
// main) thread through Qt's event queue, whose lock ThreadSanitizer does not
// see in Debian's Qt (handedOff tells it). The pool thread keeps nothing of
// the call; the job's fields written here are the main thread's only.
void VEXOPageLoadPool::postImage(const std::shared_ptr<VEXOPageLoadJob>& job, const QImage& image)
{
    QMetaObject::invokeMethod(
        this,
        platform::handedOff([this, job, image] {
            // Kept even for a cancelled job: a loader may take it up again.
            job->m_image = image;
            job->m_stage = VEXOPageLoadJob::Stage::ImageShown;
            deliver(job);
        }),
        Qt::QueuedConnection);
}

void VEXOPageLoadPool::postTucao(const std::shared_ptr<VEXOPageLoadJob>& job,
    const std::optional<QList<VEXOTucao>>& tucao)
{
    QMetaObject::invokeMethod(
        this,
        platform::handedOff([this, job, tucao] {
            job->m_tucao = tucao;
            job->m_tucaoKnown = true;
            job->m_stage = VEXOPageLoadJob::Stage::Done;
            finish(job);
            deliver(job);
        }),
        Qt::QueuedConnection);
}

void VEXOPageLoadPool::postFailed(const std::shared_ptr<VEXOPageLoadJob>& job, VEXOPageLoadJob::Failure failure)
{
    QMetaObject::invokeMethod(
        this,
        platform::handedOff([this, job, failure] {
            job->m_stage = VEXOPageLoadJob::Stage::Failed;
            job->m_failure = failure;
            finish(job);
            deliver(job);
        }),
        Qt::QueuedConnection);
}

void VEXOPageLoadPool::postStopped(const std::shared_ptr<VEXOPageLoadJob>& job)
{
    QMetaObject::invokeMethod(this, platform::handedOff([this, job] { finish(job); }), Qt::QueuedConnection);
}

void VEXOPageLoadPool::finish(const std::shared_ptr<VEXOPageLoadJob>& job)
{
    const QString key = job->input().key();
    if (m_jobs.value(key) == job)
        m_jobs.remove(key);
    releaseMemoryIfIdle();
}

void VEXOPageLoadPool::releaseMemoryWhenIdle()
{
    m_releasePending = true;
    releaseMemoryIfIdle();
}

void VEXOPageLoadPool::releaseMemoryIfIdle()
{
    if (!m_releasePending || !m_jobs.isEmpty())
        return;
    m_releasePending = false;
    // Off the main thread, on a thread of its own that ends with the task
    // (a pool thread would stay for its expiry time). The idle workers end
    // now rather than after their expiry time, and with them their network
    // managers, connections and allocator arenas; a pool still busy (a new
    // reader already) keeps them. The pool lives to the end of the run.
    std::thread([this] {
        m_pool.waitForDone(0);
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }).detach();
}

void VEXOPageLoadPool::deliver(const std::shared_ptr<VEXOPageLoadJob>& job)
{
    // A subscriber may unsubscribe (or go) while it is told.
    const QList<QPointer<VEXOPageDownloadManager>> subscribers = job->m_subscribers;
    for (const QPointer<VEXOPageDownloadManager>& loader : subscribers) {
        if (loader && loader->job() == job)
            loader->jobDidDeliver();
    }
}
