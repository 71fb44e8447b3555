/*
 * Finds one chapter's page list on a worker, works out which pages still lack their image or their
 * comment list, and reports to the download manager through the link. main calls getPageInfo,
 * which reads the stored chapter file or, when that holds no pages, sends the page-list request in
 * a transfer slot and saves the reply. main then records the list in the progress store and picks
 * the report from the outcome. Each stage checks link->isLive(generation) and stops silently once
 * the run is stale. preparedTransfer lets the network thread send the request early when no file
 * exists yet.
 */
#include "library/VEXOGetDownloadTask.h"

#include "library/VEXODownloadItemTask.h"
#include "library/VEXODownloadManager.h"
#include "model/VEXORecordArchive.h"
#include "platform/DiskSpace.h"
#include "service/VEXOGetChapterInfoService.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXODownloadProgressStore.h"
#include "store/VEXOPersistenceManager.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace Progress = VEXODownloadProgressStore;

VEXOGetDownloadTask::VEXOGetDownloadTask(const VEXODownloadChapterInfoDTO& chapter,
    const VEXODownloadTaskSnapshot& snapshot, std::shared_ptr<VEXODownloadTaskLink> link, quint64 generation)
    : m_chapter(chapter)
    , m_snapshot(snapshot)
    , m_link(std::move(link))
    , m_generation(generation)
{
}

// Ids are checked in order and the check stops at the first bad one: for "a", "b", "a" the third
// is already seen and the list fails. An empty list passes.
bool VEXOGetDownloadTask::hasUsablePageIds(const QList<VEXOPageInfoDTO>& pages)
{
    QSet<QString> seen;
    for (const VEXOPageInfoDTO& page : pages) {
        const QString id = page.pageId();
        if (!VEXOPersistenceManager::isValidPathId(id) || id.contains(QLatin1Char(',')) || seen.contains(id))
            return false;
        seen.insert(id);
    }
    return true;
}

std::optional<QList<VEXOPageInfoDTO>> VEXOGetDownloadTask::getPageInfo(VEXODownloadWorkerContext& worker)
{
    const QString comicId = m_chapter.comicId();
    const QString chapterId = m_chapter.chapterId();
    const QString file = VEXOPersistenceManager::chapterInfoFileWithComicId(comicId, chapterId);
    // An empty path means the ids cannot become folder names, so nothing is read or requested.
    if (file.isEmpty()) {
        qWarning() << "download: chapter ids are not usable as folder names";
        return std::nullopt;
    }
    const QList<VEXOPageInfoDTO> stored = VEXOPersistenceManager::loadChapterInfoWithFile(file);
    // A stored list with pages is used as it is. If its ids are unusable the chapter fails instead
    // of asking again.
    if (!stored.isEmpty())
        return hasUsablePageIds(stored) ? std::optional(stored) : std::nullopt;

    const auto link = m_link;
    const quint64 generation = m_generation;
    std::optional<QList<VEXOPageInfoDTO>> pages
        = requestPageList(worker, m_chapter, m_snapshot, [link, generation] { return link->isLive(generation); });
    if (!pages)
        return std::nullopt;
    if (!hasUsablePageIds(*pages)) {
        qWarning() << "download: the page list holds empty, repeated or unsafe page ids";
        return std::nullopt;
    }
    // This is checked after the blocking request and before writing, so a run cancelled meanwhile
    // leaves no file.
    if (!m_link->isLive(m_generation))
        return std::nullopt;
    const QString folder = VEXOPersistenceManager::chapterDirWithComicId(comicId, chapterId);
    // The archive saveChapterInfo writes ({ "chapter": list }), written like
    // the pages: whole or not at all, synced with the chapter when it is
    // done (a file cut by a crash before then reads as no list, and the
    // list is asked for again).
    const QByteArray archive
        = QJsonDocument(QJsonObject { { QStringLiteral("chapter"), VEXORecordArchive::fromList(*pages) } })
              .toJson(QJsonDocument::Compact);
    // A failure to make the folder, find room or write the whole file fails the page list.
    // m_outOfSpace records whether the disk is full at the file, so the failure report can say so.
    if (!QDir().mkpath(folder) || !platform::DiskSpace::hasRoomFor(file, archive.size())
        || !VEXODownloadPageTask::writeWhole(file, archive)) {
        m_outOfSpace = VEXODownloadItemTask::isDiskFullAt(file);
        return std::nullopt;
    }
    return pages;
}

std::optional<VEXODownloadNetwork::Prepared> VEXOGetDownloadTask::preparedTransfer() const
{
    VEXODownloadNetwork::Prepared prepared;
    prepared.request = [items = m_snapshot.commonItems, comicId = m_chapter.comicId(),
                           chapterId = m_chapter.chapterId()]() -> std::optional<platform::HttpRequest> {
        // Made on the network thread as its turn comes. A stored list (a
        // chapter started before) is read by the worker, which asks the
        // site itself only when the file holds no pages; none is sent here.
        const QString file = VEXOPersistenceManager::chapterInfoFileWithComicId(comicId, chapterId);
        // An existing file, even an empty one, sends nothing here. The worker then reads it and,
        // when it holds no pages, requests the list itself.
        if (file.isEmpty() || QFileInfo::exists(file))
            return std::nullopt;
        VEXOGetChapterInfoService service;
        service.setCommonItems(items);
        service.setChapterId(chapterId);
        return service.getRequest();
    };
    prepared.stillWanted = [link = m_link, generation = m_generation] { return link->isLive(generation); };
    return prepared;
}

void VEXOGetDownloadTask::main(VEXODownloadWorkerContext& worker)
{
    if (!m_link->isLive(m_generation))
        return;

    // getPageInfo may block on the network, so liveness is checked again before anything is
    // recorded or reported.
    const std::optional<QList<VEXOPageInfoDTO>> pages = getPageInfo(worker);
    if (!m_link->isLive(m_generation))
        return;
    // An empty list, saved or not, fails the chapter.
    if (!pages || pages->isEmpty()) {
        reportFail();
        return;
    }
    QStringList pageIds;
    for (const VEXOPageInfoDTO& page : *pages)
        pageIds << page.pageId();

    VEXODatabaseManager& db = worker.database(m_snapshot.databasePath);
    const auto link = m_link;
    const quint64 generation = m_generation;
    const auto isLive = [link, generation] { return link->isLive(generation); };
    Progress::ChapterProgress progress
        = Progress::adoptPageList(db, m_chapter.comicId(), m_chapter.chapterId(), pageIds, isLive, false);
    // This is true when every page already has both its image and its comment list recorded: with
    // 10 pages, both done sets must hold 10 ids.
    const bool listsAll = progress.pageDone.size() == pageIds.size() && progress.tucaoDone.size() == pageIds.size();
    // The mark is made before recording, so the same value can be handed to markSynced once the
    // files are on disk.
    const qint64 unsyncedMark = Progress::newUnsyncedMark();
    if ((progress.outcome == Progress::Outcome::Recorded || progress.outcome == Progress::Outcome::AlreadyRecorded)
        && listsAll) {
        // Every item was stored by a start that ended before it finished the
        // chapter: finished now, as a last item finishes it (its files are
        // synced after the report).
        progress.outcome = Progress::recordItems(db, m_chapter.comicId(), m_chapter.chapterId(), {}, pageIds,
            isLive, true, unsyncedMark);
    }
    VEXODownloadTaskReport report;
    report.generation = m_generation;
    report.chapter = m_chapter;
    report.pageIds = pageIds;
    VEXODownloadManager* target = m_target;
    switch (progress.outcome) {
    // A stale run was superseded, and it reports nothing.
    case Progress::Outcome::Stale:
        return;
    case Progress::Outcome::NoRow:
    case Progress::Outcome::Failed:
        // Without its row nothing of the chapter can be recorded.
        if (progress.outcome == Progress::Outcome::Failed)
            m_outOfSpace = VEXODownloadItemTask::isDiskFullAt(m_snapshot.databasePath);
        reportFail();
        return;
    case Progress::Outcome::Completed:
    case Progress::Outcome::AlreadyFinished:
        m_link->post([target, report] { target->downloadChapterTaskFinish(report); });
        // Files are synced only when this run finished the chapter from a fully recorded list. The
        // finish is posted first, and the sync runs while the worker is held as waiting on disk.
        if (progress.outcome == Progress::Outcome::Completed && listsAll) {
            bool synced = false;
            {
                const VEXODownloadWorkerContext::DiskWait onDisk = worker.waitingForDisk();
                synced = VEXODownloadItemTask::syncChapter(m_chapter.comicId(), m_chapter.chapterId(), pageIds);
            }
            // Not synced: the mark stays, and the next start checks it.
            if (!synced)
                qWarning() << "download: a finished chapter's files could not be synced";
            else
                Progress::markSynced(db, m_chapter.chapterId(), unsyncedMark);
        }
        return;
    case Progress::Outcome::Recorded:
    case Progress::Outcome::AlreadyRecorded:
        if (listsAll) {
            // Not finished (recordItems adds nothing then).
            reportFail();
            return;
        }
        break;
    }
    // A page can land in both lists: a missing image puts it in the page list, and a missing
    // comment list puts it in the comment list.
    for (const VEXOPageInfoDTO& page : *pages) {
        if (!progress.pageDone.contains(page.pageId()))
            m_pageTaskList.append(page);
        if (!progress.tucaoDone.contains(page.pageId()))
            m_tucaoTaskList.append(page);
    }
    report.pageTaskList = m_pageTaskList;
    report.tucaoTaskList = m_tucaoTaskList;
    m_link->post([target, report] { target->getDownloadTaskFinish(report); });
}

// The failure report carries whether space ran out. Like the other reports, it is posted through
// the link to the manager.
void VEXOGetDownloadTask::reportFail()
{
    VEXODownloadTaskReport report;
    report.generation = m_generation;
    report.chapter = m_chapter;
    report.outOfSpace = m_outOfSpace;
    VEXODownloadManager* target = m_target;
    m_link->post([target, report] { target->getDownloadTaskFail(report); });
}

std::optional<QList<VEXOPageInfoDTO>> VEXOGetDownloadTask::requestPageList(VEXODownloadWorkerContext& worker,
    const VEXODownloadChapterInfoDTO& chapter, const VEXODownloadTaskSnapshot& snapshot,
    const std::function<bool()>& isLive)
{
    // This waits for transfer slot 0 while isLive holds. If the slot is not obtained, or the run
    // is stale once it is, nothing is sent.
    const VEXODownloadWorkerContext::TransferSlot slot = worker.transferSlot(0, isLive);
    if (!slot.isHeld() || !isLive())
        return std::nullopt;
    VEXOGetChapterInfoService service;
    service.setCommonItems(snapshot.commonItems);
    service.setChapterId(chapter.chapterId());
    // The worker blocks until the reply comes, and any error text fails the request.
    service.synchronousRequest();
    if (!service.error().isEmpty())
        return std::nullopt;
    // A reply that is not an object has no pages (and fails the chapter).
    return service.chapterData() ? VEXOPageInfoDTO::listFromChapterReply(*service.chapterData())
                                 : QList<VEXOPageInfoDTO>();
}
