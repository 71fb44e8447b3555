// The comic page's shelf toggle and download actions.

#include "comic/VEXOComicChapterRows.h"
#include "comic/VEXOComicHomePageView.h"
#include "common/VEXOBookshelfRemoval.h"
#include "common/VEXOBookshelfRequests.h"
#include "common/VEXOChapterAccessRule.h"
#include "common/VEXOChapterAlerts.h"
#include "common/VEXODownloadEngine.h"
#include "common/VEXOSaveFailure.h"
#include "common/VEXOUtility.h"
#include "platform/DiskSpace.h"
#include "platform/DiskWriter.h"
#include "platform/KeyedArchive.h"
#include "platform/ProgressHUD.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOSystemConfig.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXOBookshelfSyncRecords.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOStoreLock.h"
#include "store/VEXOPersistenceManager.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QTimer>

namespace {

// The half second between the "正在取消中...." notice and the actual shelf removal in
// `deleteBookshelfComic`.
constexpr int kShelfRemovalDelayMs = 500;

// Each call goes through the persistence manager singleton; nothing is cached here.
VEXODatabaseManager& database()
{
    return VEXOPersistenceManager::getPersistenceManager().databaseManager();
}

using StoreLock = VEXOStoreLock;

// A fresh chapter record lists no completed page or tucao ids and is marked unfinished. It takes
// its index, size and page count from the comic record's chapter.
VEXODownloadChapterInfoDTO downloadRecordOf(const VEXOChapterInfoDTO& chapter)
{
    VEXODownloadChapterInfoDTO record;
    record.setChapterId(chapter.chapterId());
    record.setChapterName(chapter.name());
    record.setComicId(chapter.comicId());
    record.setChapterIndex(chapter.index());
    record.setImageSize(chapter.imageSize());
    record.setImageCount(chapter.imageCount());
    record.setPageCompleteIds(QStringLiteral(""));
    record.setTucaoCompleteIds(QStringLiteral(""));
    record.setIsFinishDownload(false);
    return record;
}

// Adds the new chapters to the comic's unfinished counters.
bool addToCounters(const QString& comicId, const QList<VEXODownloadChapterInfoDTO>& added)
{
    // Without a comic download record there is nothing to count into. `prepareComicDownload` runs
    // first in both callers, and they treat false as a failed addition.
    std::optional<VEXODownloadComicInfoDTO> comic = database().getDownloadComicWithComic(comicId);
    if (!comic)
        return false;
    // Summed over the added chapters, for example 20 and 30 pages of size 1500 and 2500: the count
    // rises by 2, pages by 50 and size by 4000.
    int pages = 0;
    int size = 0;
    for (const VEXODownloadChapterInfoDTO& r : added) {
        pages += r.imageCount();
        size += r.imageSize();
    }
    comic->setDownloadingChapterCount(comic->downloadingChapterCount() + int(added.size()));
    comic->setDownloadingPageCount(comic->downloadingPageCount() + pages);
    comic->setDownloadingPageSize(comic->downloadingPageSize() + size);
    return database().updateDownlaodComicWithComic(*comic);
}

// What the download engine is handed: the records as stored.
QList<VEXODownloadChapterInfoDTO> storedRecords(const QList<VEXODownloadChapterInfoDTO>& records)
{
    // Reads the just-written rows back so the engine gets exactly what the database holds.
    QStringList ids;
    for (const VEXODownloadChapterInfoDTO& r : records)
        ids.append(r.chapterId());
    const QList<VEXODownloadChapterInfoDTO> stored = database().getDownloadChapterWithChapterIdList(ids);
    QList<VEXODownloadChapterInfoDTO> ordered;
    // The result is rebuilt in the order of `records`. Ids the database did not return are
    // dropped, so an empty result means nothing was stored.
    for (const QString& id : ids) {
        if (const VEXODownloadChapterInfoDTO* row = VEXOComicChapterRows::storedRow(stored, id))
            ordered.append(*row);
    }
    return ordered;
}

// A download that could not be recorded, with the failure mark.
void showAddFailed(QWidget* page)
{
    VEXOSaveFailure::show(page, QStringLiteral("未能添加下载"), QStringLiteral("添加下载失败，请检查存储空间后重试"));
}

} // namespace

// Shelf -------------------------------------------------------------------

void VEXOComicHomePageView::addBookShelfBtnClick()
{
    // Only a signed-in reader can toggle the shelf; others go to sign-in.
    if (!VEXOAppGlobalData::shareAppGlobalData().user().isLogin()) {
        signInJump();
        return;
    }
    // A removal already on its way: the entry goes once.
    if (!m_comicInfoDTO || m_shelfRemovalPending)
        return;
    // Looked up again on every click, so the toggle follows the stored shelf rather than a cached
    // entry.
    m_bookshelf = shelfManager().getBookshelfWithComicId(m_comicId);
    if (m_bookshelf) {
        deleteBookshelf(*m_bookshelf);
        // The button turns off at once, before the delayed removal runs. The callback turns it
        // back on if the removal fails.
        setShelfButtonImages(false);
    } else {
        addBookShelfComic(*m_comicInfoDTO);
    }
}

void VEXOComicHomePageView::addBookShelfComic(const VEXOComicInfoDTO& comic)
{
    VEXOBookShelfManager& shelf = shelfManager();
    // A comic already on the shelf is left as it is, with no notice.
    if (shelf.getBookshelfWithComicId(comic.comicId()))
        return;
    // With a capacity of 500, a full shelf of 500 is refused. At 499 the notice is shown and the
    // comic is still added as the last entry.
    const int capacity = VEXOSystemConfig::getMaxBookshelfCapacity();
    const int count = int(shelf.getAllBookshelf().size());
    if (count >= capacity) {
        VEXOChapterAlerts::showNotice(QStringLiteral("书架最多保存500部漫画，请先整理书架！"), QStringLiteral("温馨提醒"));
        return;
    }
    if (count == capacity - 1)
        VEXOChapterAlerts::showNotice(QStringLiteral("书架刚刚装满500部漫画，请整理好书架"), QStringLiteral("温馨提醒"));

    VEXOBookShelf entry;
    entry.setComicId(comic.comicId());
    entry.setComicName(comic.name());
    entry.setCoverUrl(comic.coverUrl());
    entry.setNameFirstletter(comic.nameFirstLetter());
    entry.setIsHasUpdate(false);
    entry.setUpdateTime(comic.lastUpdateTime());
    entry.setAdddateTime(QDateTime::currentDateTime());
    entry.setLatestUpdateChapterId(comic.lastUpdateChapterId());
    entry.setLatestUpdateChapterName(comic.lastUpdateChapterName());
    entry.setLatestReadChapterId(QStringLiteral(""));
    entry.setLatestReadChapterName(QStringLiteral(""));
    ReadHistory* history = database().getReadHistoryWithComic(comic.comicId());
    // Unread unless the read history's chapter is the latest update chapter; no history counts as
    // unread.
    entry.setIsNotRead(!history || history->chapterId() != comic.lastUpdateChapterId());
    if (!shelf.addBookshelf(entry)) {
        // Nothing changes on the page: the comic is not on the shelf.
        VEXOSaveFailure::show(this, QStringLiteral("未能加入书架"), QStringLiteral("加入书架失败，请稍后重试"));
        return;
    }
    // The page's entry and the in-shelf flag change only after the shelf manager stored the entry.
    m_bookshelf = entry;
    if (m_comicDTO)
        m_comicDTO->setIsInBookshelf(true);
    setShelfButtonImages(true);
    platform::ProgressHUD::showText(this, QStringLiteral("rightcue.png"), QStringLiteral("成功添加书架"), 1.0);
}

void VEXOComicHomePageView::deleteBookshelf(const VEXOBookShelf& entry)
{
    // Blocks `addBookShelfBtnClick` until the removal callback clears it, so a second click cannot
    // remove twice.
    m_shelfRemovalPending = true;
    // Kept in a member so the removal callback can hide this same notice.
    m_shelfHUD = platform::ProgressHUD::showHUDAddedTo(this, true);
    m_shelfHUD->setMode(platform::ProgressHUD::Mode::Text);
    m_shelfHUD->setLabelText(QStringLiteral("正在取消中...."));
    // Belongs to the page: a page closed within the half second takes it along.
    QTimer::singleShot(kShelfRemovalDelayMs, this, [this, entry]() { deleteBookshelfComic(entry); });
}

void VEXOComicHomePageView::deleteBookshelfComic(const VEXOBookShelf& entry)
{
    // As the shelf screen removes a comic: its delete is kept for the site
    // first, then the entry leaves, then the site is asked to drop it. A
    // removal on the page alone would come back with the next sync.
    const QString userId = VEXOAppGlobalData::shareAppGlobalData().user().userId();
    using Outcome = VEXOBookshelfRemoval::Outcome;
    // Every outcome first clears the pending flag, so the button works again after any answer.
    VEXOBookshelfRemoval::remove(shelfManager(), entry, userId, this, [this, entry](Outcome outcome) {
        m_shelfRemovalPending = false;
        if (outcome == Outcome::NotRemoved) {
            // Still on the shelf (and again after a restart): the button says
            // so once more, and the reader is told, as for a failed addition,
            // in place of "正在取消中...." rather than over it as it fades.
            setShelfButtonImages(true);
            if (m_shelfHUD)
                m_shelfHUD->hide(false);
            VEXOBookshelfRemoval::tellNotRemoved(this);
            return;
        }
        // Any outcome other than `NotRemoved` counts as gone from the shelf here. The notice
        // fades, and the page forgets the entry.
        if (m_shelfHUD)
            m_shelfHUD->hide(true);
        m_bookshelf.reset();
        if (m_comicDTO)
            m_comicDTO->setIsInBookshelf(false);
        // Only `Removed` sends the delete request to the site; other outcomes leave it out.
        if (outcome == Outcome::Removed)
            shelfRequests().send(false, VEXOBookshelfSyncRecords::deleteRecord(entry));
    });
}

VEXOBookshelfRequests& VEXOComicHomePageView::shelfRequests()
{
    // Created on first use and kept. Failed answers are reported on this page.
    if (!m_shelfRequests) {
        m_shelfRequests = std::make_unique<VEXOBookshelfRequests>(shelfManager(),
            [this](const VEXOBookshelfRequests::Answer& answer) { VEXOBookshelfRequests::tellFailure(answer, this); });
    }
    return *m_shelfRequests;
}

// Downloads ---------------------------------------------------------------

void VEXOComicHomePageView::showPageNotice(const QString& text, double seconds)
{
    platform::ProgressHUD::showText(this, text, seconds);
}

namespace {

// The comic record of a download written off the main thread (the shared
// DiskWriter); reads see it at once. False, and nothing written, when the
// disk has less room than it; a write that fails later is logged.
bool saveComicInfoLater(const VEXOComicInfoDTO& comic, const QString& path)
{
    // Serialized first so its byte size can be compared with the free space.
    const QByteArray bytes = platform::KeyedArchive::archiveBytes(comic.toArchive(), QStringLiteral("comic"));
    const qint64 available = platform::DiskSpace::bytesAvailable(path);
    // A negative free-space answer is taken as unknown and does not block the write. For example,
    // 0 bytes free against a 2000-byte record returns false.
    if (available >= 0 && available < bytes.size()) {
        qWarning() << "the comic record of a download cannot be written: no space left";
        return false;
    }
    // Only queued here. True means the write was handed over, not that it landed; a later failure
    // is only logged.
    platform::DiskWriter::shared().write(path, bytes, {}, nullptr, [](bool kept) {
        if (!kept)
            qWarning() << "the comic record of a download could not be written";
    });
    return true;
}

} // namespace

// "comicInfo.txt" when missing and the comic's download record. The caller
// holds the store lock. False when either could not be written.
bool VEXOComicHomePageView::prepareComicDownload(const VEXOComicInfoDTO& comic)
{
    const QString file = VEXOPersistenceManager::comicInfoFileWithComicId(comic.comicId());
    // No file path for this comic id: the download cannot be prepared.
    if (file.isEmpty())
        return false;
    // An existing readable `comicInfo.txt` is kept; only a missing or unreadable one is written.
    if (!VEXOPersistenceManager::loadComicInfoWithFile(file)) {
        const QString folder = VEXOPersistenceManager::comicDirWithComicId(comic.comicId());
        VEXOUtility::createDir(folder);
        // Written off the main thread; the engine and the reader read it at
        // once all the same. What can be known now refuses it now: no
        // folder for it (something else stands in its place), no room.
        if (!QFileInfo(folder).isDir() || !saveComicInfoLater(comic, file))
            return false;
    }
    // A comic already recorded for download only has its create date renewed; otherwise a new
    // record is added with the comic's fields.
    if (std::optional<VEXODownloadComicInfoDTO> stored = database().getDownloadComicWithComic(comic.comicId()))
        return database().updateDownlaodComicWithCreateDate(*stored);
    VEXODownloadComicInfoDTO record;
    record.setComicId(comic.comicId());
    record.setComicName(comic.name());
    record.setCoverUrl(comic.coverUrl());
    record.setAuthorName(comic.authorName());
    record.setTheme(comic.theme());
    record.setComicSerial(comic.serialStatus());
    return database().addDownlaodComicWithComic(record);
}

void VEXOComicHomePageView::downloadChapter(const VEXODownloadChapterDTO& row)
{
    // Cleared on every call, so it holds at most this row's id, and only when the offer alert is
    // shown.
    m_comicChapter_Array.clear();
    if (!m_comicInfoDTO)
        return;
    const int kind = rowComicKind();
    const VEXOChapterAccessChapter chapter = VEXOChapterAccessChapter::of(row);
    const VEXOChapterAccessViewer viewer = VEXOChapterAccessViewer::current();
    // Each outcome other than `Allowed` shows its own prompt, or nothing, and leaves without
    // touching the store.
    switch (VEXOChapterAccessRule::access(kind, chapter, viewer, QDateTime::currentSecsSinceEpoch())) {
    case VEXOChapterAccess::Allowed:
        break;
    case VEXOChapterAccess::SignIn:
        signInJump();
        return;
    case VEXOChapterAccess::Offer:
        m_comicChapter_Array.append(row.chapterId());
        VEXOChapterAlerts::showDownloadOffer(row.price(), this);
        return;
    case VEXOChapterAccess::CoinsShort:
        VEXOChapterAlerts::showCoinsShort(row.price(), viewer.coins, this);
        return;
    case VEXOChapterAccess::VipOffer:
        VEXOChapterAlerts::showVipOffer(this);
        return;
    case VEXOChapterAccess::Nothing:
        return;
    }

    // The chapter by its id: positions move when the server changes the list.
    std::optional<VEXOChapterInfoDTO> info;
    for (const VEXOChapterInfoDTO& c : m_comicInfoDTO->chapterList()) {
        if (c.chapterId() == row.chapterId()) {
            info = c;
            break;
        }
    }
    // Ids unusable as path parts, or no longer in the comic record, are dropped without a notice.
    if (!info || !VEXOPersistenceManager::isValidPathId(info->chapterId()))
        return;

    QList<VEXODownloadChapterInfoDTO> toStart;
    bool added = false;
    {
        // The lock spans preparing the comic, reading stored rows and writing the record and
        // counters. It is released before the engine starts and the page redraws.
        StoreLock lock;
        if (!prepareComicDownload(*m_comicInfoDTO)) {
            showAddFailed(this);
            return;
        }
        const QList<VEXODownloadChapterInfoDTO> storedRows = getDownloadChapter();
        // A chapter already stored is restarted from its stored row: nothing new is written, and
        // no queue notice is shown.
        if (const VEXODownloadChapterInfoDTO* stored = VEXOComicChapterRows::storedRow(storedRows, info->chapterId())) {
            toStart.append(*stored);
        } else {
            const VEXODownloadChapterInfoDTO record = downloadRecordOf(*info);
            if (!database().addDownlaodChapter(record) || !addToCounters(m_comicId, { record })) {
                showAddFailed(this);
                return;
            }
            // Read back from the database, so the engine gets the stored form of the new record.
            toStart = storedRecords({ record });
            added = true;
        }
    }
    // Reached also when the read-back found nothing after a successful write.
    if (toStart.isEmpty()) {
        showAddFailed(this);
        return;
    }
    if (added)
        showPageNotice(QStringLiteral("已添加到下载队列，去下载页面看看吧~"), 1.0);
    if (VEXODownloadEngine* engine = VEXODownloadEngine::shared())
        engine->beginDownloadChapterList(toStart);
    // Stored rows are read again after the engine call, so the redrawn rows show the new state.
    m_chapterListArray = getDownloadChapter();
    refreshChapterRows();
}

void VEXOComicHomePageView::suspendDownloadChapter(const VEXODownloadChapterDTO& row)
{
    // A chapter without a stored row has nothing to stop; the rows are still reloaded and redrawn.
    const VEXODownloadChapterInfoDTO* stored = VEXOComicChapterRows::storedRow(m_chapterListArray, row.chapterId());
    if (stored) {
        if (VEXODownloadEngine* engine = VEXODownloadEngine::shared())
            engine->stopDownloadChapter(*stored);
    }
    m_chapterListArray = getDownloadChapter();
    refreshChapterRows();
}

// Either list may be null, and rows bound for it are then dropped. A stored row is queued only
// when its row shows paused, and otherwise goes nowhere. An unstored row goes to `queued` or
// `leftOut` by the access rule.
void VEXOComicHomePageView::splitRowsForDownloadAll(
    QList<VEXODownloadChapterDTO>* queued, QList<VEXODownloadChapterDTO>* leftOut) const
{
    if (!m_comicInfoDTO)
        return;
    const int kind = rowComicKind();
    const VEXOChapterAccessViewer viewer = VEXOChapterAccessViewer::current();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const VEXODownloadChapterDTO& row : m_chapterListDTOArray) {
        QList<VEXODownloadChapterDTO>* into = nullptr;
        if (VEXOComicChapterRows::storedRow(m_chapterListArray, row.chapterId()))
            into = row.downloadStatus() == VEXODownloadChapterStatusPaused ? queued : nullptr;
        else
            into = VEXOChapterAccessRule::downloadAllIncludes(kind, VEXOChapterAccessChapter::of(row), viewer, now)
                ? queued
                : leftOut;
        if (into)
            into->append(row);
    }
}

QList<VEXODownloadChapterDTO> VEXOComicHomePageView::rowsForDownloadAll() const
{
    QList<VEXODownloadChapterDTO> rows;
    splitRowsForDownloadAll(&rows, nullptr);
    return rows;
}

QList<VEXODownloadChapterDTO> VEXOComicHomePageView::rowsLeftOutOfDownloadAll() const
{
    QList<VEXODownloadChapterDTO> rows;
    splitRowsForDownloadAll(nullptr, &rows);
    return rows;
}

// For example, 4 rows left out with a signed-out reader and a kind other than 3 gives
// "4个付费章节需要登录并购买后才能下载". No rows left out gives an empty string.
QString VEXOComicHomePageView::downloadAllLeftOutText() const
{
    const qsizetype count = rowsLeftOutOfDownloadAll().size();
    if (count == 0)
        return QString();
    if (rowComicKind() == 3)
        return QStringLiteral("%1个VIP章节只有VIP用户才能下载").arg(count);
    if (!VEXOChapterAccessViewer::current().isLogin)
        return QStringLiteral("%1个付费章节需要登录并购买后才能下载").arg(count);
    return QStringLiteral("%1个付费章节需要购买后才能下载").arg(count);
}

void VEXOComicHomePageView::allComicBeginDownload()
{
    if (!m_comicInfoDTO)
        return;
    // The comic and the stored rows are copied before the lock. Both the "already stored" check
    // and the paused restart use the rows as they were before this call.
    const VEXOComicInfoDTO comic = *m_comicInfoDTO;
    const int kind = comic.is_vip();
    const VEXOChapterAccessViewer viewer = VEXOChapterAccessViewer::current();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QList<VEXODownloadChapterInfoDTO> storedBefore = m_chapterListArray;

    QList<VEXODownloadChapterInfoDTO> toStart;
    {
        StoreLock lock;
        if (!prepareComicDownload(comic)) {
            showAddFailed(this);
            return;
        }
        QList<VEXODownloadChapterInfoDTO> fresh;
        for (const VEXOChapterInfoDTO& c : comic.chapterList()) {
            // Skipped: ids unusable as paths, chapters the access rule keeps out of download-all,
            // and chapters already stored.
            if (!VEXOPersistenceManager::isValidPathId(c.chapterId())
                || !VEXOChapterAccessRule::downloadAllIncludes(kind, VEXOChapterAccessChapter::of(c), viewer, now)
                || VEXOComicChapterRows::storedRow(storedBefore, c.chapterId()))
                continue;
            fresh.append(downloadRecordOf(c));
        }
        if (!fresh.isEmpty()) {
            // The new chapters are written and counted in one batch; either failure abandons the
            // whole call.
            if (!database().addDownlaodChapterList(fresh) || !addToCounters(m_comicId, fresh)) {
                showAddFailed(this);
                return;
            }
            toStart = storedRecords(fresh);
        }
    }
    VEXODownloadEngine* engine = VEXODownloadEngine::shared();
    // Paused rows are asked of the engine for each stored row and appended after the new ones.
    // Without an engine, none are added and nothing starts.
    for (const VEXODownloadChapterInfoDTO& stored : storedBefore) {
        if (engine && engine->getDownloadStatusWithDownloadChapter(stored) == VEXODownloadChapterStatusPaused)
            toStart.append(stored);
    }
    // The notice appears whenever anything starts, whether new or resumed.
    if (!toStart.isEmpty())
        showPageNotice(QStringLiteral("已添加到下载队列，去下载页面看看吧~"), 1.0);
    if (engine && !toStart.isEmpty())
        engine->beginDownloadChapterList(toStart);
    m_chapterListArray = getDownloadChapter();
    refreshChapterRows();
}

bool VEXOComicHomePageView::allComicSuspendDownload()
{
    QList<VEXODownloadChapterInfoDTO> unfinished;
    // Finished rows are skipped; every unfinished row is handed to the engine to stop, whatever
    // its current state.
    for (const VEXODownloadChapterInfoDTO& stored : m_chapterListArray) {
        if (!stored.isFinishDownload())
            unfinished.append(stored);
    }
    if (!unfinished.isEmpty()) {
        if (VEXODownloadEngine* engine = VEXODownloadEngine::shared())
            engine->stopDownloadChapterList(unfinished);
    }
    m_chapterListArray = getDownloadChapter();
    refreshChapterRows();
    // True when something was handed to the engine to stop.
    return !unfinished.isEmpty();
}
