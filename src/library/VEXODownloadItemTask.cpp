#include "library/VEXODownloadItemTask.h"

#include "library/VEXODownloadFileSyncer.h"
#include "library/VEXODownloadManager.h"
#include "model/VEXOPageScrambler.h"
#include "model/VEXORecordArchive.h"
#include "platform/DiskSpace.h"
#include "platform/HttpClient.h"
#include "service/VEXOTucaoFetch.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPageImageCheck.h"
#include "store/VEXOPersistenceManager.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Progress = VEXODownloadProgressStore;

// Shared steps ------------------------------------------------------------------

VEXODownloadItemTask::VEXODownloadItemTask(const VEXODownloadChapterInfoDTO& chapter, const VEXOPageInfoDTO& page,
    std::shared_ptr<VEXODownloadHeadState> head, const VEXODownloadTaskSnapshot& snapshot)
    : m_chapter(chapter)
    , m_page(page)
    , m_head(std::move(head))
    , m_snapshot(snapshot)
{
}

QString VEXODownloadItemTask::chapterFolder() const
{
    return VEXOPersistenceManager::chapterDirWithComicId(m_chapter.comicId(), m_chapter.chapterId());
}

bool VEXODownloadItemTask::syncChapterFolder() const
{
    return syncChapter(m_chapter.comicId(), m_chapter.chapterId(), m_head->pageIds());
}

bool VEXODownloadItemTask::syncChapter(const QString& comicId, const QString& chapterId, const QStringList& pageIds)
{
    const QString folder = VEXOPersistenceManager::chapterDirWithComicId(comicId, chapterId);
    if (folder.isEmpty())
        return false;
    // The chapter's own files only, each on its own: a sync of the whole
    // file system would also wait for whatever any other program left
    // unwritten on it. Every item of the page list, also those stored by an
    // earlier run, since the finished row vouches for all of them; then the
    // folder, which holds the names the files were renamed to.
    QStringList files { VEXOPersistenceManager::chapterInfoFileWithComicId(comicId, chapterId) };
    for (const QString& pageId : pageIds) {
        files << VEXOPersistenceManager::pageFileWithComicId(comicId, chapterId, pageId)
              << VEXOPersistenceManager::tucaoFileWithComicId(comicId, chapterId, pageId);
    }
    return VEXODownloadFileSyncer::shared().syncAll(files, folder);
}

bool VEXODownloadItemTask::isDiskFullAt(const QString& path)
{
    return !platform::DiskSpace::hasRoomFor(path, 0);
}

void VEXODownloadItemTask::recordAndReport(VEXODownloadWorkerContext& worker, Progress::ItemKind kind)
{
    using Step = VEXODownloadHeadState::Step;
    const Step step = m_head->accept(m_page.pageId(), kind);
    Progress::Outcome outcome = Progress::Outcome::Recorded;
    switch (step) {
    case Step::Stale:
        return;
    case Step::Kept:
        break;
    case Step::Late:
        // Stored after its chapter was stopped: no writer of the engine
        // looks at the chapter any more, so it reaches the row here, and
        // starting the chapter again does not fetch it. Its report tells
        // the screens; the engine changes nothing for it.
        outcome = m_head->write(worker.database(m_snapshot.databasePath));
        if (outcome != Progress::Outcome::Stale && outcome != Progress::Outcome::Failed)
            report(true, false);
        return;
    case Step::Finish: {
        // The next chapter's transfers need not wait for this one's row: the
        // engine starts it now and shows this chapter finished once the
        // report below comes.
        m_lastItem = true;
        VEXODownloadTaskReport stored;
        stored.generation = m_head->generation();
        stored.chapter = m_chapter;
        VEXODownloadManager* target = m_target;
        m_head->link()->post([target, stored] { target->downloadChapterItemsStored(stored); });
        // Finished at once, marked as such until its files (written
        // without a sync each) are on the disk, which they are made below,
        // after the report: the end does not wait for the disk.
        outcome = m_head->write(worker.database(m_snapshot.databasePath), true);
        break;
    }
    }
    const bool last = m_lastItem;
    switch (outcome) {
    case Progress::Outcome::Stale:
        return;
    case Progress::Outcome::Failed:
        report(false, false, isDiskFullAt(m_snapshot.databasePath), last);
        return;
    case Progress::Outcome::NoRow:
    case Progress::Outcome::Recorded:
    case Progress::Outcome::AlreadyRecorded:
        report(true, false, false, last);
        return;
    case Progress::Outcome::Completed:
        report(true, true, false, last);
        syncFinishedChapter(worker);
        return;
    case Progress::Outcome::AlreadyFinished:
        report(true, true, false, last);
        return;
    }
}

void VEXODownloadItemTask::syncFinishedChapter(VEXODownloadWorkerContext& worker)
{
    bool synced = false;
    {
        const VEXODownloadWorkerContext::DiskWait onDisk = worker.waitingForDisk();
        synced = syncChapterFolder();
    }
    // Not synced: the mark stays, and the next start checks the chapter.
    if (!synced)
        qWarning() << "download: a finished chapter's files could not be synced";
    else if (!Progress::markSynced(worker.database(m_snapshot.databasePath), m_chapter.chapterId(),
                 m_head->unsyncedMark()))
        qWarning() << "download: the store did not take a synced chapter's mark away";
}

void VEXODownloadItemTask::report(bool success, bool completesChapter, bool outOfSpace, bool lastItem)
{
    VEXODownloadTaskReport r;
    r.outOfSpace = outOfSpace;
    r.generation = m_head->generation();
    r.chapter = m_chapter;
    r.page = m_page;
    r.pageIds = m_head->pageIds();
    r.completesChapter = completesChapter;
    r.lastItem = lastItem;
    VEXODownloadManager* target = m_target;
    if (success) {
        const ReportHandler finish = finishHandler();
        m_head->link()->post([target, r, finish] {
            (target->*finish)(r);
            if (r.completesChapter)
                target->downloadChapterTaskFinish(r);
            target->downloadItemTaskEnded(r);
        });
    } else {
        const ReportHandler fail = failHandler();
        m_head->link()->post([target, r, fail] {
            (target->*fail)(r);
            target->downloadItemTaskEnded(r);
        });
    }
}

// Page task ---------------------------------------------------------------------

VEXODownloadPageTask::VEXODownloadPageTask(const VEXODownloadChapterInfoDTO& chapter, const VEXOPageInfoDTO& page,
    std::shared_ptr<VEXODownloadHeadState> head, const VEXODownloadTaskSnapshot& snapshot)
    : VEXODownloadItemTask(chapter, page, std::move(head), snapshot)
{
}

platform::HttpRequest VEXODownloadPageTask::imageRequest(const QString& url)
{
    platform::HttpRequest request = platform::HttpRequest::get(QUrl(url));
    // Held to the limit while it arrives: a larger reply is never buffered.
    request.maxBodyBytes = kMaxImageBytes;
    // Downloads run behind the reader's back and may take the largest pages
    // on a slow link; a dripping server still gives the page up.
    request.deadlineMs = 180000;
    return request;
}

std::optional<VEXODownloadNetwork::Prepared> VEXODownloadPageTask::preparedTransfer() const
{
    VEXODownloadNetwork::Prepared prepared;
    prepared.request = [url = m_page.url()]() -> std::optional<platform::HttpRequest> { return imageRequest(url); };
    prepared.stillWanted = [head = m_head] { return head->isLive(); };
    // Pages come one like another: each is read into the room an earlier
    // one left.
    prepared.pooledBody = true;
    return prepared;
}

std::optional<QByteArray> VEXODownloadPageTask::fetchImage(VEXODownloadWorkerContext& worker) const
{
    const platform::HttpRequest request = imageRequest(m_page.url());
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        platform::HttpResult result;
        {
            const VEXODownloadWorkerContext::TransferSlot slot = worker.transferSlot(0, [this] { return isLive(); });
            if (!slot.isHeld() || !isLive() || QThread::currentThread()->isInterruptionRequested())
                return std::nullopt;
            result = platform::HttpClient::runBlocking(request);
        }
        // A page that arrived is stored even when its chapter was paused
        // meanwhile (starting it again need not fetch it), unless the
        // chapter is being deleted.
        if (m_head->isForgotten())
            return std::nullopt;
        // Another attempt would be as large.
        if (result.tooLarge)
            return std::nullopt;
        // The slot is given back before the bytes are checked, so the next
        // transfer need not wait for the decoding.
        if (!result.hasReply() || result.status < 200 || result.status > 299)
            continue;
        if (result.body.isEmpty() || result.body.size() > kMaxImageBytes)
            continue;
        // An error page or a damaged image must not be stored as the page.
        if (!isWholeImage(result.body))
            continue;
        return result.body;
    }
    return std::nullopt;
}

void VEXODownloadPageTask::main(VEXODownloadWorkerContext& worker)
{
    if (!isLive())
        return;
    std::optional<QByteArray> bytes = fetchImage(worker);
    if (!bytes) {
        // A stopped chapter's page that did not come is no failure.
        if (isLive())
            report(false, false);
        return;
    }
    if (m_head->isForgotten())
        return;
    // Stored scrambled for this install: its first block scrambled, then the
    // rest of the bytes as they came (no copy of the whole page). A page
    // shorter than a block is stored as it is.
    QByteArray head;
    QByteArrayView rest(*bytes);
    if (bytes->size() >= VEXOPageScrambler::blockSize) {
        head = VEXOPageScrambler::encryptedHead(*bytes, *m_snapshot.scramblerKeys);
        rest = rest.sliced(VEXOPageScrambler::blockSize);
    }
    const QString file
        = VEXOPersistenceManager::pageFileWithComicId(m_chapter.comicId(), m_chapter.chapterId(), m_page.pageId());
    // A page that would eat into the room kept for the records is not
    // started: the queue pauses until the reader frees space.
    if (!file.isEmpty() && !m_head->diskRoom().take(file, bytes->size())) {
        qWarning() << "download: no space left for a page image";
        report(false, false, true);
        return;
    }
    if (file.isEmpty() || (bytes->size() >= VEXOPageScrambler::blockSize && head.size() != VEXOPageScrambler::blockSize)
        || !writeWhole(file, head, rest)) {
        const bool full = !file.isEmpty() && isDiskFullAt(file);
        qWarning() << "download: a page image could not be written" << (full ? "(no space left)" : "");
        report(false, false, full);
        return;
    }
    // Its room serves a later page.
    worker.giveBack(std::move(*bytes));
    recordAndReport(worker, Progress::ItemKind::Page);
}

bool VEXODownloadPageTask::writeWhole(const QString& file, QByteArrayView first, QByteArrayView rest)
{
    // Written beside the page and renamed over it: a kill leaves the old
    // file or the new one, never a cut one under the page's name. Not
    // synced here: the syncer syncs it behind the downloads once it is in
    // place, and the chapter's end waits for that before it is finished.
    // Straight system calls from the caller's buffers: a page costs an
    // open, one gathered write, a close and a rename.
    const QByteArray part = QFile::encodeName(file + QStringLiteral(".part"));
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    iovec pieces[2] = { { const_cast<char*>(first.data()), size_t(first.size()) },
        { const_cast<char*>(rest.data()), size_t(rest.size()) } };
    iovec* next = pieces;
    int count = 2;
    bool written = true;
    while (count > 0) {
        if (next->iov_len == 0) {
            ++next;
            --count;
            continue;
        }
        const ssize_t n = ::writev(fd, next, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            written = false;
            break;
        }
        // A short write: go on from where it stopped.
        size_t done = size_t(n);
        while (count > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
#if defined(Q_OS_LINUX)
    // Its write-out starts now, without waiting for it, even while the
    // syncer is busy with the files stored before it.
    if (written)
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(part.constData(), QFile::encodeName(file).constData()) != 0) {
        ::unlink(part.constData());
        return false;
    }
    VEXODownloadFileSyncer::shared().stored(file);
    return true;
}

VEXODownloadItemTask::ReportHandler VEXODownloadPageTask::finishHandler() const
{
    return &VEXODownloadManager::downloadPageTaskFinish;
}

VEXODownloadItemTask::ReportHandler VEXODownloadPageTask::failHandler() const
{
    return &VEXODownloadManager::downloadPageTaskFail;
}

// Page-comment task --------------------------------------------------------------

VEXODownloadTucaoTask::VEXODownloadTucaoTask(const VEXODownloadChapterInfoDTO& chapter, const VEXOPageInfoDTO& page,
    std::shared_ptr<VEXODownloadHeadState> head, const VEXODownloadTaskSnapshot& snapshot)
    : VEXODownloadItemTask(chapter, page, std::move(head), snapshot)
{
}

std::optional<VEXODownloadNetwork::Prepared> VEXODownloadTucaoTask::preparedTransfer() const
{
    VEXODownloadNetwork::Prepared prepared;
    prepared.request = [items = m_snapshot.commonItems, pageId = m_page.pageId()] {
        return VEXOTucaoFetch::request(items, pageId, kPageSize);
    };
    prepared.stillWanted = [head = m_head] { return head->isLive(); };
    return prepared;
}

void VEXODownloadTucaoTask::main(VEXODownloadWorkerContext& worker)
{
    if (!isLive())
        return;
    const VEXOTucaoFetch::Result fetched = VEXOTucaoFetch::fetchTucaoList(m_snapshot.commonItems, m_page.pageId(),
        kPageSize, [this, &worker](const std::function<void()>& send) {
            // In the queue's order, behind the page images added before it:
            // it goes out as soon as a slot is free, even while the
            // chapter's last images are still arriving.
            const VEXODownloadWorkerContext::TransferSlot slot = worker.transferSlot(0, [this] { return isLive(); });
            if (!slot.isHeld() || !isLive() || QThread::currentThread()->isInterruptionRequested())
                return false;
            send();
            return true;
        });
    if (fetched.outcome == VEXOTucaoFetch::Outcome::Stopped)
        return;
    if (fetched.outcome == VEXOTucaoFetch::Outcome::Failed) {
        if (isLive())
            report(false, false);
        return;
    }
    // Stored even when the chapter was paused meanwhile, as a page is.
    if (m_head->isForgotten())
        return;
    const QString file
        = VEXOPersistenceManager::tucaoFileWithComicId(m_chapter.comicId(), m_chapter.chapterId(), m_page.pageId());
    // The archive saveTucao writes ({ "Tucao": list }), written like the
    // page: whole or not at all, synced with the chapter.
    const QByteArray archive
        = QJsonDocument(QJsonObject { { QStringLiteral("Tucao"), VEXORecordArchive::fromList(fetched.list) } })
              .toJson(QJsonDocument::Compact);
    if (file.isEmpty() || !VEXODownloadPageTask::writeWhole(file, archive)) {
        report(false, false, !file.isEmpty() && isDiskFullAt(file));
        return;
    }
    recordAndReport(worker, Progress::ItemKind::Tucao);
}

VEXODownloadItemTask::ReportHandler VEXODownloadTucaoTask::finishHandler() const
{
    return &VEXODownloadManager::downloadTucaoTaskFinish;
}

VEXODownloadItemTask::ReportHandler VEXODownloadTucaoTask::failHandler() const
{
    return &VEXODownloadManager::downloadTucaoTaskFail;
}
