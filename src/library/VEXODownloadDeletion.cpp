#include "library/VEXODownloadDeletion.h"

#include "common/VEXOUtility.h"
#include "library/VEXODownloadCounters.h"
#include "library/VEXODownloadManager.h"
#include "model/DownloadChapter.h"
#include "model/DownloadComic.h"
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
    const QList<platform::ManagedObject*> comics = db.fetchWithTemplate(
        QStringLiteral("GetDownloadComicByComicId"), { { QStringLiteral("ID"), comicId } });
    if (comics.isEmpty())
        return;
    QList<VEXODownloadChapterInfoDTO> staying;
    for (const VEXODownloadChapterInfoDTO& c : db.getDownloadChapterWithComicId(comicId)) {
        if (!going.contains(c.chapterId()))
            staying << c;
    }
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
    const QStringList& chapterIds)
{
    if (chapterIds.isEmpty())
        return {};
    const QList<VEXODownloadChapterInfoDTO> existing = db.getDownloadChapterWithChapterIdList(chapterIds);
    if (existing.isEmpty())
        return {};

    // 1. The engine first, before the lock: a task of these chapters that
    //    still runs no longer counts and records nothing.
    QSet<QString> queued;
    for (const VEXODownloadChapterInfoDTO& c : engine.downloadChaperList())
        queued.insert(c.chapterId());
    QList<VEXODownloadChapterInfoDTO> toStop;
    for (const VEXODownloadChapterInfoDTO& c : existing) {
        if (queued.contains(c.chapterId()))
            toStop << c;
    }
    if (!toStop.isEmpty())
        engine.stopDownloadChapterList(toStop);

    // 2. Rows and counters in one transaction.
    QList<VEXODownloadChapterInfoDTO> deleted;
    {
        StoreLock lock;
        QStringList ids;
        for (const VEXODownloadChapterInfoDTO& c : existing)
            ids << c.chapterId();
        const QList<platform::ManagedObject*> rows = db.fetchWithTemplate(
            QStringLiteral("GetDownloadChapterByChapterId"), { { QStringLiteral("ID_LIST"), ids } });
        if (rows.isEmpty())
            return {};
        QSet<QString> goingIds;
        for (platform::ManagedObject* object : rows)
            goingIds.insert(static_cast<DownloadChapter*>(object)->chapterId());

        QSet<QString> comicIds;
        for (platform::ManagedObject* object : rows)
            comicIds.insert(static_cast<DownloadChapter*>(object)->comicId());
        for (const QString& comicId : std::as_const(comicIds))
            setCountersFromRows(db, comicId, goingIds);
        for (const VEXODownloadChapterInfoDTO& c : existing) {
            if (goingIds.contains(c.chapterId()))
                deleted << c;
        }
        for (platform::ManagedObject* object : rows)
            db.managedObjectContext()->deleteObject(object);
        if (!db.save()) {
            qWarning() << "download delete: the store refused; the chapters' files stay";
            return {};
        }
    }

    // 3. The folders, once nothing refers to them.
    QStringList deletedIds;
    for (const VEXODownloadChapterInfoDTO& c : deleted) {
        deletedIds << c.chapterId();
        const QString folder = VEXOPersistenceManager::chapterDirWithComicId(c.comicId(), c.chapterId());
        if (!folder.isEmpty())
            VEXOUtility::deleteDir(folder);
    }
    return deletedIds;
}

int VEXODownloadDeletion::forgetPagesOfLostScrambler(VEXODatabaseManager& db, VEXOAppGlobalData& global)
{
    if (global.scramblerMatchesDownloads())
        return 0;
    QStringList folders;
    int reset = 0;
    {
        StoreLock lock;
        QSet<QString> comicIds;
        for (platform::ManagedObject* object : db.fetchWithTemplate(QStringLiteral("GetAllDownloadChapter"), {})) {
            auto* row = static_cast<DownloadChapter*>(object);
            row->setPageCompleteIds(QString());
            row->setTucaoCompleteIds(QString());
            row->setIsFinishDownload(false);
            comicIds.insert(row->comicId());
            const QString folder = VEXOPersistenceManager::chapterDirWithComicId(row->comicId(), row->chapterId());
            if (!folder.isEmpty())
                folders << folder;
            ++reset;
        }
        for (const QString& comicId : std::as_const(comicIds))
            setCountersFromRows(db, comicId, {});
        if (reset > 0 && !db.save()) {
            // Keep the mismatch recorded: the next start tries again, and
            // nothing is deleted while rows still call the pages done.
            qWarning() << "download reset: the store refused; the downloaded chapters stay as they were";
            return 0;
        }
    }
    if (!global.acceptScramblerForDownloads())
        qWarning() << "download reset: the scrambler numbers could not be recorded with the downloads";
    qWarning() << "download reset: the page-scrambling numbers were lost;" << reset
               << "downloaded chapters are to be downloaded again";
    if (!folders.isEmpty()) {
        QThreadPool::globalInstance()->start([folders] {
            for (const QString& folder : folders)
                VEXOUtility::deleteDir(folder);
        });
    }
    return reset;
}
