#pragma once

#include "library/VEXODownloadOperation.h"
#include "library/VEXODownloadTaskLink.h"
#include "platform/DiskSpace.h"
#include "store/VEXODownloadProgressStore.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

class VEXODatabaseManager;

// What the engine's item tasks know of the head chapter while they fetch
// it: its page list and the items stored so far, kept in memory and shared
// by the tasks of one start of the head. Its download row is written from
// here only when something must outlive the process: by the engine's writer
// within kWriteIntervalMs of an item being kept (so that a kill costs at
// most that much fetching again), and once when the chapter's last item is
// stored, which finishes it. The screens, which read the row, follow at that
// pace.
//
// The task that stores the last item is told so exactly once, however the
// tasks interleave: it writes the row that finishes the chapter at once,
// marked as finished before its files are known to be on the disk, then
// syncs the chapter's files and takes the mark away. So a chapter's end
// never waits for the disk (beside another program's heavy writing a sync
// takes hundreds of milliseconds), and a finished row that a crash could
// have left over cut pages is found by its mark at the next start and
// checked (VEXODownloadRepair::checkUnsyncedChapters). Only that write
// finishes the chapter; the others only record what is stored.
//
// The engine moves on to the next chapter as soon as the last item is
// stored, or earlier, when the next chapter's page list is in while the
// last items still arrive; it keeps the finish wanted (keepFinishing) while
// that next chapter downloads, until the chapter is stopped or cancelled
// (dropFinishing).
//
// What was stored is kept whatever became of the chapter: an item whose
// file is written after its chapter was paused, cancelled or failed is
// still recorded (its task writes it), so starting the chapter again
// fetches none of it. Only a chapter whose row and files are being deleted
// (forget) records nothing more.
//
// Any thread.
class VEXODownloadHeadState {
public:
    static constexpr int kWriteIntervalMs = 500;

    // `pageDone` and `tucaoDone`: the items the row held when the page list
    // was taken.
    VEXODownloadHeadState(const QString& comicId, const QString& chapterId, const QStringList& pageIds,
        const QSet<QString>& pageDone, const QSet<QString>& tucaoDone, std::shared_ptr<VEXODownloadTaskLink> link,
        quint64 generation);

    const QStringList& pageIds() const { return m_pageIds; }
    // The mark its finishing write leaves on the row until its files are
    // synced (VEXODownloadProgressStore::recordItems).
    qint64 unsyncedMark() const { return m_unsyncedMark; }
    // The engine's link and the start of the head the items belong to.
    const std::shared_ptr<VEXODownloadTaskLink>& link() const { return m_link; }
    quint64 generation() const { return m_generation; }
    // The head is still the one being downloaded (not stopped since).
    bool isLive() const { return m_link->isLive(m_generation); }

    // Main thread: the engine took the chapter's end and downloads the next
    // one; the finishing write stays wanted until dropFinishing(). From
    // then on the engine's word alone decides: whatever generation the
    // link carries, a dropped finish is never wanted again, so a stop or a
    // delete before the last items are in always wins.
    void keepFinishing()
    {
        Finish live = Finish::Live;
        m_finish.compare_exchange_strong(live, Finish::Kept, std::memory_order_acq_rel);
    }
    void dropFinishing() { m_finish.store(Finish::Dropped, std::memory_order_release); }
    // Main thread: the chapter's row and files are being deleted. Nothing
    // more is written to its row (a row made again for the chapter starts
    // from nothing), also not what was stored before the stop.
    void forget()
    {
        dropFinishing();
        m_forgotten.store(true, std::memory_order_release);
    }
    bool isForgotten() const { return m_forgotten.load(std::memory_order_acquire); }
    // The finishing write may still finish the chapter: its end was taken
    // and not dropped since, or, before that, it is live.
    bool isFinishWanted() const
    {
        const Finish finish = m_finish.load(std::memory_order_acquire);
        return finish == Finish::Kept || (finish == Finish::Live && isLive());
    }

    enum class Step {
        Stale,  // the chapter's row is being deleted: the item is not kept
        Kept,   // kept in memory, to be written by the engine's writer
        Late,   // kept after the chapter stopped: its task writes it
        Finish, // the chapter's last item: finish the row, then sync
    };
    // A task has stored its item's file.
    Step accept(const QString& pageId, VEXODownloadProgressStore::ItemKind kind);

    // Writes the items kept and not written yet to the row in one store
    // transaction (nothing for a forgotten chapter: Stale). Only the
    // finishing call, of the task that was told Finish, may finish the
    // chapter (marking its files as not yet synced), while its finish is
    // wanted (else Stale, and the items are written without finishing: a
    // stopped chapter's row keeps what was stored). Items a write could not
    // record (Failed) wait for the next one.
    VEXODownloadProgressStore::Outcome write(VEXODatabaseManager& db, bool finishing = false);

    // Items kept and not written yet.
    bool hasUnwritten() const;

    // The room the chapter's page images take on the disk, looked at once
    // for every slice of pages rather than for each page.
    platform::DiskRoom& diskRoom() { return m_diskRoom; }

private:
    const QString m_comicId;
    const QString m_chapterId;
    const QStringList m_pageIds;
    const std::shared_ptr<VEXODownloadTaskLink> m_link;
    const quint64 m_generation;
    const qint64 m_unsyncedMark = VEXODownloadProgressStore::newUnsyncedMark();

    mutable std::mutex m_mutex; // the fields below
    QSet<QString> m_pageDone;
    QSet<QString> m_tucaoDone;
    QList<VEXODownloadProgressStore::Item> m_unwritten;
    bool m_finishClaimed = false;
    enum class Finish { Live, Kept, Dropped };
    std::atomic<Finish> m_finish { Finish::Live };
    std::atomic<bool> m_forgotten { false };

    std::mutex m_writeMutex; // one write at a time, in order
    platform::DiskRoom m_diskRoom;
};

// The engine's writer's operation: writes what a chapter kept and has not
// written yet, whatever became of the chapter since.
class VEXODownloadHeadWriteTask : public VEXODownloadOperation {
public:
    VEXODownloadHeadWriteTask(std::shared_ptr<VEXODownloadHeadState> state, const QString& databasePath)
        : m_state(std::move(state))
        , m_databasePath(databasePath)
    {
    }

    void main(VEXODownloadWorkerContext& worker) override;

private:
    std::shared_ptr<VEXODownloadHeadState> m_state;
    QString m_databasePath;
};
