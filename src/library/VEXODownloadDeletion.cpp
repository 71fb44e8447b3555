/*
 * Deletes downloaded chapters and resets downloads once the page-scrambling numbers are lost,
 * working against the store and, for deletion, the download engine. deleteChapters makes the
 * engine drop the chapters' tasks, then in one locked transaction recomputes each affected comic's
 * counters from the rows that stay and deletes the rows. Folders are removed only after the rows
 * are gone, except on a full disk, where they go first and the rows are tried again.
 * forgetPagesOfLostScrambler marks every chapter row unfinished under the lock, recomputes
 * counters, saves, records the numbers as accepted and deletes the folders on the global thread
 * pool. Both callers of setCountersFromRows hold the store lock.
 */
#include "library/VEXODownloadDeletion.h"

#include "common/VEXOUtility.h"
#include "library/VEXODownloadCounters.h"
#include "library/VEXODownloadManager.h"
#include "model/DownloadChapter.h"
#include "model/DownloadComic.h"
#include "platform/DiskFullNotes.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOStoreLock.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOPersistenceManager.h"

#include <QDebug>
#include <QSet>
#include <QThreadPool>

namespace {

using StoreLock = VEXOStoreLock;

// Sets the comic's counters from its chapter rows but those in `going`;
// nothing when the comic has no row.
void setCountersFromRows(VEXODatabaseManager& db, const QString& comicId, const QSet<QString>& going)
{
    // The comic's own managed row is fetched so the new counters are written onto the object the
    // store will save.
    const QList<platform::ManagedObject*> comics = db.fetchWithTemplate(
        QStringLiteral("GetDownloadComicByComicId"), { { QStringLiteral("ID"), comicId } });
    if (comics.isEmpty())
        return;
    QList<VEXODownloadChapterInfoDTO> staying;
    // The chapter rows are read from the store and the ones about to be deleted are skipped, so
    // the counters describe what will remain.
    for (const VEXODownloadChapterInfoDTO& c : db.getDownloadChapterWithComicId(comicId)) {
        if (!going.contains(c.chapterId()))
            staying << c;
    }
    // An empty comic record serves only as a carrier: just its eight counters are copied onto the
    // managed comic below.
    const VEXODownloadComicInfoDTO counters = VEXODownloadCounters::fromChapters({}, staying);
    auto* comic = static_cast<DownloadComic*>(comics.first());
    comic->setDownloadChapterCount(counters.downloadChapterCount());
    comic->setDownloadPageCount(counters.downloadPageCount());
    comic->setDownloadPageSize(counters.downloadPageSize());
    comic->setDownloadingChapterCount(counters.downloadingChapterCount());
    comic->setDownloadingPageCount(counters.downloadingPageCount());
    comic->setDownloadingPageSize(counters.downloadingPageSize());
    comic->setDownloadingCompletePageCount(counters.downloadingCompletePageCount());
    comic->setDownloadingCompleteTucaoCount(counters.downloadingCompleteTucaoCount());
}

} // namespace

QStringList VEXODownloadDeletion::deleteChapters(VEXODatabaseManager& db, VEXODownloadManager& engine,
    const QStringList& chapterIds, bool* refused)
{
    // Cleared at the start so a caller sees false on every early return.
    if (refused)
        *refused = false;
    if (chapterIds.isEmpty())
        return {};
    // Only ids that have a row take part. An empty or unknown list returns an empty result without
    // touching the engine.
    const QList<VEXODownloadChapterInfoDTO> existing = db.getDownloadChapterWithChapterIdList(chapterIds);
    if (existing.isEmpty())
        return {};

    // 1. The engine first, before the lock: a task of these chapters that
    //    still runs no longer counts and records nothing.
    QSet<QString> queued;
    // The engine's queue is collected by id so that only chapters it actually holds are passed to
    // forgetDownloadChapterList.
    for (const VEXODownloadChapterInfoDTO& c : engine.downloadChaperList())
        queued.insert(c.chapterId());
    QList<VEXODownloadChapterInfoDTO> toStop;
    for (const VEXODownloadChapterInfoDTO& c : existing) {
        if (queued.contains(c.chapterId()))
            toStop << c;
    }
    if (!toStop.isEmpty())
        engine.forgetDownloadChapterList(toStop);

    // 2. Rows and counters in one transaction.
    QList<VEXODownloadChapterInfoDTO> deleted;
    // Written as a lambda because it may run twice, once before and once after the folders are
    // freed on a full disk. It clears `deleted` on entry so a second run starts clean.
    const auto deleteRows = [&] {
        StoreLock lock;
        deleted.clear();
        QStringList ids;
        for (const VEXODownloadChapterInfoDTO& c : existing)
            ids << c.chapterId();
        const QList<platform::ManagedObject*> rows = db.fetchWithTemplate(
            QStringLiteral("GetDownloadChapterByChapterId"), { { QStringLiteral("ID_LIST"), ids } });
        // If no row is found any more, the call counts as stored with nothing deleted, so the
        // caller gets an empty list.
        if (rows.isEmpty())
            return true;
        QSet<QString> goingIds;
        for (platform::ManagedObject* object : rows)
            goingIds.insert(static_cast<DownloadChapter*>(object)->chapterId());

        QSet<QString> comicIds;
        for (platform::ManagedObject* object : rows)
            comicIds.insert(static_cast<DownloadChapter*>(object)->comicId());
        // Counters are set before the delete so the same save writes both the new counters and the
        // removed rows.
        for (const QString& comicId : std::as_const(comicIds))
            setCountersFromRows(db, comicId, goingIds);
        for (const VEXODownloadChapterInfoDTO& c : existing) {
            if (goingIds.contains(c.chapterId()))
                deleted << c;
        }
        // On success the lock is released at the end of the lambda, and `deleted` holds the
        // chapters whose rows went.
        if (db.deleteRowsAndSave(rows))
            return true;
        // The counters go back to what the store holds, with the rows.
        for (const QString& comicId : std::as_const(comicIds)) {
            // Faulting each comic object drops the unsaved counters set above, so the in-memory
            // comics again match the store.
            for (platform::ManagedObject* comic : db.fetchWithTemplate(
                     QStringLiteral("GetDownloadComicByComicId"), { { QStringLiteral("ID"), comicId } }))
                db.faultWithObject(comic);
        }
        deleted.clear();
        return false;
    };
    const auto deleteFolders = [](const QList<VEXODownloadChapterInfoDTO>& chapters) {
        for (const VEXODownloadChapterInfoDTO& c : chapters) {
            const QString folder = VEXOPersistenceManager::chapterDirWithComicId(c.comicId(), c.chapterId());
            if (!folder.isEmpty())
                VEXOUtility::deleteDir(folder);
        }
    };

    // Records whether the full-disk path already removed the folders, so they are not deleted a
    // second time below.
    bool foldersGone = false;
    bool stored = deleteRows();
    // A retry happens only when the store refused and the database file's disk reports full. Any
    // other refusal fails at once.
    if (!stored && platform::DiskFullNotes::isFull(VEXOPersistenceManager::dbFile())) {
        // The store's log cannot grow on a full disk, and deleting
        // downloads is how a person makes room there: the chapters' files
        // go first, then the rows once more. Should the app stop in
        // between, the next start drops rows whose folders are gone
        // (VEXODownloadRebuild), so none is shown finished without files.
        qWarning() << "download delete: the store refused on a full disk; the chapters' files go first";
        // Folders of every chapter with a row are removed here, not just those confirmed deleted,
        // because the rows have not gone yet.
        deleteFolders(existing);
        foldersGone = true;
        stored = deleteRows();
    }
    if (!stored) {
        if (foldersGone)
            qWarning() << "download delete: the store refused again; the rows go at the next start";
        else
            qWarning() << "download delete: the store refused; the chapters' files stay";
        if (refused)
            *refused = true;
        return {};
    }

    // 3. The folders, once nothing refers to them.
    if (!foldersGone)
        deleteFolders(deleted);
    // The returned ids are those in `deleted`. A chapter whose row vanished between the first read
    // and the locked fetch is not reported.
    QStringList deletedIds;
    for (const VEXODownloadChapterInfoDTO& c : deleted)
        deletedIds << c.chapterId();
    return deletedIds;
}

// Returns 0 both when the numbers still match and when the save is refused. In the refused case
// nothing is accepted, so the next call repeats the work.
int VEXODownloadDeletion::forgetPagesOfLostScrambler(VEXODatabaseManager& db, VEXOAppGlobalData& global)
{
    if (global.scramblerMatchesDownloads())
        return 0;
    QStringList folders;
    int reset = 0;
    {
        StoreLock lock;
        QSet<QString> comicIds;
        // Every chapter row is reset, finished or not: completed ids are cleared and the row
        // becomes unfinished.
        for (platform::ManagedObject* object : db.fetchWithTemplate(QStringLiteral("GetAllDownloadChapter"), {})) {
            auto* row = static_cast<DownloadChapter*>(object);
            row->setPageCompleteIds(QString());
            row->setTucaoCompleteIds(QString());
            row->setIsFinishDownload(false);
            comicIds.insert(row->comicId());
            // Folder paths are gathered while the rows are at hand, but deleted only after the
            // save succeeds.
            const QString folder = VEXOPersistenceManager::chapterDirWithComicId(row->comicId(), row->chapterId());
            if (!folder.isEmpty())
                folders << folder;
            ++reset;
        }
        // An empty exclusion set means every chapter row counts. Since all rows are now
        // unfinished, the finished counters come out 0.
        for (const QString& comicId : std::as_const(comicIds))
            setCountersFromRows(db, comicId, {});
        // No save is attempted when there were no rows.
        if (reset > 0 && !db.save()) {
            // Keep the mismatch recorded: the next start tries again, and
            // nothing is deleted while rows still call the pages done.
            qWarning() << "download reset: the store refused; the downloaded chapters stay as they were";
            return 0;
        }
    }
    // Runs after the lock's scope has closed, and only once the reset rows are saved.
    global.acceptScramblerForDownloads();
    qWarning() << "download reset: the page-scrambling numbers were lost;" << reset
               << "downloaded chapters are to be downloaded again";
    if (!folders.isEmpty()) {
        // The lambda holds its own copy of the path list, so it does not depend on this function's
        // locals after it returns.
        QThreadPool::globalInstance()->start([folders] {
            for (const QString& folder : folders)
                VEXOUtility::deleteDir(folder);
        });
    }
    return reset;
}
