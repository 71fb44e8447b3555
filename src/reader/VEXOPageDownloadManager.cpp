/*
 * Holds one page loader's side of a shared page job. startLoadPage subscribes to the pool, which
 * may join a running job of the same key, and cancelLoadPage unsubscribes. In between, the pool
 * calls jobDidDeliver, which copies the job's first image and first comment list and then tells
 * the delegate. What was copied stays after the job ends, so a finished loader needs no new job.
 */
#include "reader/VEXOPageDownloadManager.h"

#include "reader/VEXOPageLoadPool.h"

VEXOPageDownloadManager::VEXOPageDownloadManager(const VEXOPageLoadInput& input,
    VEXOPageDownloadManagerDelegate* delegate, QObject* parent)
    : QObject(parent)
    , m_input(input)
    , m_delegate(delegate)
{
}

VEXOPageDownloadManager::~VEXOPageDownloadManager()
{
    // Without this the job could keep running for a loader that is gone; it is cancelled once no
    // other loader subscribes to it.
    cancelLoadPage();
}

void VEXOPageDownloadManager::startLoadPage()
{
    if (m_job)
        return;
    m_finished = false;
    m_pictureDamaged = false;
    m_job = VEXOPageLoadPool::shared().subscribe(m_input, this);
}

void VEXOPageDownloadManager::cancelLoadPage()
{
    if (!m_job)
        return;
    // m_job is emptied before unsubscribing, so a delivery the pool already queued for this job no
    // longer matches job() and is dropped.
    const std::shared_ptr<VEXOPageLoadJob> job = std::move(m_job);
    m_job.reset();
    VEXOPageLoadPool::shared().unsubscribe(job, this);
}

void VEXOPageDownloadManager::setTucao(const QList<VEXOTucao>& tucao)
{
    m_tucao = tucao;
    m_tucaoKnown = true;
}

void VEXOPageDownloadManager::jobDidDeliver()
{
    if (!m_job)
        return;
    const std::shared_ptr<VEXOPageLoadJob> job = m_job;
    // Only the first image and first comments count. A later delivery, such as the comments after
    // the image, does not report the image again or overwrite comments kept through setTucao.
    const bool newImage = m_image.isNull() && !job->image().isNull();
    const bool newTucao = !m_tucaoKnown && job->tucaoKnown();
    if (newImage)
        m_image = job->image();
    if (newTucao) {
        m_tucao = job->tucao();
        m_tucaoKnown = true;
    }
    const bool failed = job->stage() == VEXOPageLoadJob::Stage::Failed;
    if (failed || job->stage() == VEXOPageLoadJob::Stage::Done) {
        // The job has ended; the loader keeps what it got.
        m_finished = true;
        // A NoAnswer failure leaves this false.
        m_pictureDamaged = failed && job->failure() == VEXOPageLoadJob::Failure::DamagedPicture;
        m_job.reset();
        job->subscribers().removeAll(QPointer<VEXOPageDownloadManager>(this));
    }
    if (!m_delegate)
        return;
    // A failed job has no image, so the delegate hears once, with a failure and no comment call.
    if (failed) {
        m_delegate->pageDownloadDidFinished(this, true);
        return;
    }
    // The delegate may drop this loader while it is told.
    const QPointer<VEXOPageDownloadManager> self(this);
    if (newImage)
        m_delegate->pageDownloadDidFinished(this, false);
    // Comments are reported apart only when an image came.
    if (self && m_delegate && newTucao && !m_image.isNull())
        m_delegate->pageTucaoDidFinished(this);
}
