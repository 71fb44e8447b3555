/*
 * Sends a damaged downloaded chapter back to be downloaded again while keeping the files that
 * still read. repair reads the row's done ids on the main thread and checks the files on a pool
 * thread with checkChapter. It then returns to the main thread, where finishRepair applies
 * keepWhatChecksOut, posts the update notification and may queue the chapter. A static map keyed
 * by chapter id merges repairs that overlap. checkUnsyncedChapters runs the same check on a worker
 * with its own database manager, and it hands only the chapters that lost something to
 * finishRepair.
 */
#include "library/VEXODownloadRepair.h"

#include "common/VEXOUtility.h"
#include "library/VEXODownloadCounters.h"
#include "library/VEXODownloadItemTask.h"
#include "library/VEXODownloadManager.h"
#include "platform/KeyedArchive.h"
#include "platform/NotificationCenter.h"
#include "platform/MainThread.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXODownloadProgressStore.h"
#include "store/VEXOPageImageCheck.h"
#include "store/VEXOPersistenceManager.h"
#include "store/VEXOStoreLock.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QCoreApplication>
#include <QThreadPool>

namespace {

// Chapters being repaired, and whether one of the asks wants it queued.
QHash<QString, bool>& repairsUnderWay()
{
    // Touched only on the main thread: by repair, and by finishRepair, which always runs through
    // runOnMainThread.
    static QHash<QString, bool> repairs;
    return repairs;
}

void finishRepair(const QPointer<VEXODownloadManager>& engine, const QString& comicId, const QString& chapterId,
    const VEXODownloadRepair::Checked& checked)
{
    // The entry is taken out before the engine check, so a later repair of the chapter can start
    // even if this one ends with the engine gone.
    const bool downloadAgain = repairsUnderWay().take(chapterId);
    if (!engine)
        return;
    VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
    if (!VEXODownloadRepair::keepWhatChecksOut(db, comicId, chapterId, checked))
        return;
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("DownloadUpdateNotification"),
        engine.data(),
        { { QStringLiteral("DownloadUpdateComicId"), comicId }, { QStringLiteral("DownloadUpdateChapterId"), chapterId } });
    if (!downloadAgain)
        return;
    const std::optional<VEXODownloadChapterInfoDTO> row = db.getDownloadChapterWithChapterId(chapterId);
    if (!row)
        return;
    const VEXODownloadChapterStatus status = engine->getDownloadStatusWithDownloadChapter(*row);
    // A chapter already downloading or waiting is not started a second time.
    if (status != VEXODownloadChapterStatusDownloading && status != VEXODownloadChapterStatusWaiting)
        engine->beginDownloadChapter(*row);
}

} // namespace

void VEXODownloadRepair::repair(VEXODownloadManager& engine, const QString& comicId, const QString& chapterId,
    bool downloadAgain)
{
    QHash<QString, bool>& repairs = repairsUnderWay();
    if (repairs.contains(chapterId)) {
        // Overlapping asks combine their flags with OR. A first ask with false and a second with
        // true leaves the chapter queued when the single repair finishes.
        repairs[chapterId] = repairs.value(chapterId) || downloadAgain;
        return;
    }
    VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
    const std::optional<VEXODownloadChapterInfoDTO> row = db.getDownloadChapterWithChapterId(chapterId);
    // A chapter id found under another comic is ignored, because the files checked live under the
    // given comic's folder.
    if (!row || row->comicId() != comicId)
        return;
    repairs.insert(chapterId, downloadAgain);
    const VEXOAppStatus& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
    // The decryption keys are read here, on the main thread, and copied into the task, so the
    // worker never reads the shared app status.
    const int high = status.encryptHighId();
    const int low = status.encryptLowId();
    const QStringList pageIds = VEXODownloadProgressStore::splitIds(row->pageCompleteIds());
    const QStringList tucaoIds = VEXODownloadProgressStore::splitIds(row->tucaoCompleteIds());
    // The QPointer lets finishRepair see whether the engine was destroyed while the check ran.
    const QPointer<VEXODownloadManager> guard(&engine);
    QThreadPool::globalInstance()->start([guard, comicId, chapterId, pageIds, tucaoIds, high, low] {
        const Checked checked = checkChapter(comicId, chapterId, pageIds, tucaoIds, high, low);
        platform::runOnMainThread(qApp, [guard, comicId, chapterId, checked] {
            finishRepair(guard, comicId, chapterId, checked);
        });
    });
}

void VEXODownloadRepair::checkUnsyncedChapters(VEXODownloadManager& engine)
{
    const VEXOAppStatus& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
    const int high = status.encryptHighId();
    const int low = status.encryptLowId();
    const QString databasePath = VEXOPersistenceManager::dbFile();
    const QPointer<VEXODownloadManager> guard(&engine);
    QThreadPool::globalInstance()->start([guard, databasePath, high, low] {
        // The worker opens its own database manager on the store file rather than using the main
        // thread's.
        VEXODatabaseManager db(databasePath);
        for (const VEXODownloadProgressStore::UnsyncedChapter& c : VEXODownloadProgressStore::unsyncedChapters(db)) {
            const Checked checked = checkChapter(c.comicId, c.chapterId, c.pageIds, c.tucaoIds, high, low);
            // Each kept list is a subset of its input in the same order, so equal sizes mean every
            // stored item checked out.
            const bool whole = checked.pageListReads && checked.pageIds.size() == c.pageIds.size()
                && checked.tucaoIds.size() == c.tucaoIds.size();
            // The chapter keeps its finish only if the sync also succeeds. A failed sync takes the
            // repair path, just like lost files.
            if (whole && VEXODownloadItemTask::syncChapter(c.comicId, c.chapterId, c.pageIds)) {
                VEXODownloadProgressStore::markSynced(db, c.chapterId, c.mark);
                continue;
            }
            qWarning() << "download: a chapter finished as the last run ended lost some of its files";
            const QString comicId = c.comicId;
            const QString chapterId = c.chapterId;
            const qint64 mark = c.mark;
            // The chapter was never entered in repairsUnderWay, so finishRepair's take yields
            // false and the chapter is repaired without being queued.
            platform::runOnMainThread(qApp, [guard, comicId, chapterId, mark, checked] {
                finishRepair(guard, comicId, chapterId, checked);
                // The chapter is marked synced after the repair, with the main thread's database
                // manager and the mark read on the worker.
                VEXODownloadProgressStore::markSynced(
                    VEXOPersistenceManager::getPersistenceManager().databaseManager(), chapterId, mark);
            });
        }
    });
}

VEXODownloadRepair::Checked VEXODownloadRepair::checkChapter(const QString& comicId, const QString& chapterId,
    const QStringList& pageIds, const QStringList& tucaoIds, int encryptHighId, int encryptLowId)
{
    Checked checked;
    for (const QString& pageId : pageIds) {
        QFile file(VEXOPersistenceManager::pageFileWithComicId(comicId, chapterId, pageId));
        // A page file that does not open is simply left out of the kept list.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The file is decrypted with the install's keys and kept only if the result is a whole
        // image.
        if (VEXOPageImageCheck::isWholeImage(VEXOUtility::decryptWithData(file.readAll(), encryptHighId, encryptLowId)))
            checked.pageIds << pageId;
    }
    for (const QString& pageId : tucaoIds) {
        const std::optional<QJsonValue> list = platform::KeyedArchive::unarchiveRootObject(QStringLiteral("Tucao"),
            VEXOPersistenceManager::tucaoFileWithComicId(comicId, chapterId, pageId));
        // A comment file is kept only if its "Tucao" root unarchives to an array.
        if (list && list->isArray())
            checked.tucaoIds << pageId;
    }
    // An empty page list counts as unreadable, the same as a missing one.
    checked.pageListReads = !VEXOPersistenceManager::loadChapterInfoWithFile(
        VEXOPersistenceManager::chapterInfoFileWithComicId(comicId, chapterId))
                                 .isEmpty();
    return checked;
}

bool VEXODownloadRepair::keepWhatChecksOut(VEXODatabaseManager& db, const QString& comicId,
    const QString& chapterId, const Checked& checked)
{
    {
        // The lock covers the chapter row update and the counter update only. The page-list file
        // removal below happens after it is released.
        VEXOStoreLock lock;
        std::optional<VEXODownloadChapterInfoDTO> row = db.getDownloadChapterWithChapterId(chapterId);
        if (!row || row->comicId() != comicId)
            return false;
        row->setPageCompleteIds(checked.pageIds.join(QLatin1Char(',')));
        row->setTucaoCompleteIds(checked.tucaoIds.join(QLatin1Char(',')));
        // The row is never left finished. Even when everything checked out, the chapter becomes
        // paused at what was kept.
        row->setIsFinishDownload(false);
        if (!db.updateDownloadChapter(*row)) {
            qWarning() << "download repair: the store refused the chapter's row";
            return false;
        }
        // Without a comic row the counters are not set, and the call still reports success.
        if (const std::optional<VEXODownloadComicInfoDTO> comic = db.getDownloadComicWithComic(comicId)) {
            db.updateDownlaodComicWithComic(
                VEXODownloadCounters::fromChapters(*comic, db.getDownloadChapterWithComicId(comicId)));
        }
    }
    if (!checked.pageListReads)
        QFile::remove(VEXOPersistenceManager::chapterInfoFileWithComicId(comicId, chapterId));
    qWarning() << "download repair: a damaged chapter is to be downloaded again;" << checked.pageIds.size()
               << "page images kept";
    return true;
}
