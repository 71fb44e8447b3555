#include "library/VEXODownloadHeadState.h"

namespace Progress = VEXODownloadProgressStore;

VEXODownloadHeadState::VEXODownloadHeadState(const QString& comicId, const QString& chapterId,
    const QStringList& pageIds, const QSet<QString>& pageDone, const QSet<QString>& tucaoDone,
    std::shared_ptr<VEXODownloadTaskLink> link, quint64 generation)
    : m_comicId(comicId)
    , m_chapterId(chapterId)
    , m_pageIds(pageIds)
    , m_link(std::move(link))
    , m_generation(generation)
{
    for (const QString& id : pageIds) {
        if (pageDone.contains(id))
            m_pageDone.insert(id);
        if (tucaoDone.contains(id))
            m_tucaoDone.insert(id);
    }
}

VEXODownloadHeadState::Step VEXODownloadHeadState::accept(const QString& pageId, Progress::ItemKind kind)
{
    std::lock_guard lock(m_mutex);
    if (!isLive())
        return Step::Stale;
    QSet<QString>& done = kind == Progress::ItemKind::Page ? m_pageDone : m_tucaoDone;
    if (!done.contains(pageId) && m_pageIds.contains(pageId)) {
        done.insert(pageId);
        m_unwritten.append({ pageId, kind });
    }
    // Both sets hold only ids of the page list: full sets are every item.
    const bool allDone = m_pageDone.size() == m_pageIds.size() && m_tucaoDone.size() == m_pageIds.size();
    if (allDone && !m_finishClaimed) {
        m_finishClaimed = true;
        return Step::Finish;
    }
    return Step::Kept;
}

Progress::Outcome VEXODownloadHeadState::write(VEXODatabaseManager& db, bool finishing, bool whileLive)
{
    std::lock_guard writing(m_writeMutex);
    QList<Progress::Item> items;
    {
        std::lock_guard lock(m_mutex);
        // Once the last item is in, the finishing write takes everything:
        // an earlier write carrying the last item would finish the chapter
        // before its files are synced. A dropped finish takes nothing, so
        // any write may then record the items (never finishing).
        if (m_finishClaimed && !finishing && m_finish.load(std::memory_order_acquire) != Finish::Dropped)
            return Progress::Outcome::AlreadyRecorded;
        items.swap(m_unwritten);
    }
    if (items.isEmpty() && !finishing)
        return Progress::Outcome::AlreadyRecorded;
    if (finishing && whileLive) {
        const Progress::Outcome outcome = Progress::recordItems(db, m_comicId, m_chapterId, items, m_pageIds,
            [this] { return isFinishWanted(); });
        if (outcome != Progress::Outcome::Stale || items.isEmpty())
            return outcome;
        // Stopped while its files were synced: what it stored stays on its
        // row, unfinished, so that starting it again fetches none of it.
        const Progress::Outcome kept = Progress::recordItems(db, m_comicId, m_chapterId, items, m_pageIds,
            [this] { return !isForgotten(); }, false);
        return kept == Progress::Outcome::Failed ? kept : Progress::Outcome::Stale;
    }
    Progress::StillWanted stillWanted = [this] { return !isForgotten(); };
    if (whileLive)
        stillWanted = [this] { return isLive() && !isForgotten(); };
    // Only the finishing write, after the sync, finishes the chapter.
    const Progress::Outcome outcome
        = Progress::recordItems(db, m_comicId, m_chapterId, items, m_pageIds, stillWanted, finishing);
    if (outcome == Progress::Outcome::Stale) {
        // Stopped meanwhile: the stop's own write records them.
        std::lock_guard lock(m_mutex);
        items.append(m_unwritten);
        m_unwritten.swap(items);
    }
    return outcome;
}

bool VEXODownloadHeadState::hasUnwritten() const
{
    std::lock_guard lock(m_mutex);
    return !m_unwritten.isEmpty()
        && (!m_finishClaimed || m_finish.load(std::memory_order_acquire) == Finish::Dropped);
}

void VEXODownloadHeadWriteTask::main(VEXODownloadWorkerContext& worker)
{
    m_state->write(worker.database(m_databasePath), false, m_whileLive);
}
