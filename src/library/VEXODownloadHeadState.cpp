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
    if (isForgotten())
        return Step::Stale;
    QSet<QString>& done = kind == Progress::ItemKind::Page ? m_pageDone : m_tucaoDone;
    if (!done.contains(pageId) && m_pageIds.contains(pageId)) {
        done.insert(pageId);
        m_unwritten.append({ pageId, kind });
    }
    // Both sets hold only ids of the page list: full sets are every item.
    const bool allDone = m_pageDone.size() == m_pageIds.size() && m_tucaoDone.size() == m_pageIds.size();
    if (allDone && !m_finishClaimed && isFinishWanted()) {
        m_finishClaimed = true;
        return Step::Finish;
    }
    return isLive() ? Step::Kept : Step::Late;
}

Progress::Outcome VEXODownloadHeadState::write(VEXODatabaseManager& db, bool finishing)
{
    std::lock_guard writing(m_writeMutex);
    QList<Progress::Item> items;
    {
        std::lock_guard lock(m_mutex);
        items.swap(m_unwritten);
    }
    if (items.isEmpty() && !finishing)
        return Progress::Outcome::AlreadyRecorded;
    const Progress::StillWanted kept = [this] { return !isForgotten(); };
    Progress::Outcome outcome = Progress::Outcome::Stale;
    if (finishing) {
        outcome = Progress::recordItems(db, m_comicId, m_chapterId, items, m_pageIds,
            [this] { return isFinishWanted(); }, true, m_unsyncedMark);
        // Stopped while its files were synced: what it stored stays on its
        // row, unfinished, so that starting it again fetches none of it.
        if (outcome == Progress::Outcome::Stale && !items.isEmpty()) {
            const Progress::Outcome unfinished
                = Progress::recordItems(db, m_comicId, m_chapterId, items, m_pageIds, kept, false);
            outcome = unfinished == Progress::Outcome::Failed ? unfinished : Progress::Outcome::Stale;
        }
    } else {
        // Never finishing: the files of the last items may still be on
        // their way to the disk.
        outcome = Progress::recordItems(db, m_comicId, m_chapterId, items, m_pageIds, kept, false);
    }
    if (outcome == Progress::Outcome::Failed) {
        // Written by a later write, ahead of what came since.
        std::lock_guard lock(m_mutex);
        items.append(m_unwritten);
        m_unwritten.swap(items);
    }
    return outcome;
}

bool VEXODownloadHeadState::hasUnwritten() const
{
    std::lock_guard lock(m_mutex);
    return !m_unwritten.isEmpty();
}

void VEXODownloadHeadWriteTask::main(VEXODownloadWorkerContext& worker)
{
    m_state->write(worker.database(m_databasePath));
}
