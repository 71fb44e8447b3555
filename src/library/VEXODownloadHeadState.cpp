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
        // before its files are synced.
        if (m_finishClaimed && !finishing)
            return Progress::Outcome::AlreadyRecorded;
        items.swap(m_unwritten);
    }
    if (items.isEmpty() && !finishing)
        return Progress::Outcome::AlreadyRecorded;
    Progress::StillWanted stillWanted;
    if (whileLive && finishing)
        stillWanted = [this] { return isFinishWanted(); };
    else if (whileLive)
        stillWanted = [this] { return isLive(); };
    return Progress::recordItems(db, m_comicId, m_chapterId, items, m_pageIds, stillWanted);
}

bool VEXODownloadHeadState::hasUnwritten() const
{
    std::lock_guard lock(m_mutex);
    return !m_unwritten.isEmpty() && !m_finishClaimed;
}

void VEXODownloadHeadWriteTask::main(VEXODownloadWorkerContext& worker)
{
    m_state->write(worker.database(m_databasePath), false, m_whileLive);
}
