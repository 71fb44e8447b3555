// The comic page's model side: local state, the comic-detail request and
// its answer, the stores it refreshes, and the chapter rows.

#include "comic/VEXOChapterView.h"
#include "comic/VEXOComicChapterRows.h"
#include "comic/VEXOComicHomePageView.h"
#include "comic/VEXOComicPageFiles.h"
#include "common/VEXOChapterAlerts.h"
#include "common/VEXOCoinRefresh.h"
#include "common/VEXODownloadEngine.h"
#include "common/VEXODownloadReloadThrottle.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOUtility.h"
#include "common/VEXOWartView.h"
#include "platform/NotificationCenter.h"
#include "platform/ThreadHandOff.h"
#include "service/VEXOComicBuy_ChapterService.h"
#include "service/VEXOGetComicBasicInfoService.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXOComicCache.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

const QString kDownloadUpdate = QStringLiteral("ComicHomePageViewUpdateNotification");
const QString kDownloadFail = QStringLiteral("ComicHomePageViewFailNotification");
const QString kBuySuccess = QStringLiteral("BuySuccessPost");
const QString kQueueChange = QStringLiteral("DownloadCountChangeNotification");

VEXODatabaseManager& database()
{
    return VEXOPersistenceManager::getPersistenceManager().databaseManager();
}

int downloadStatusOf(const VEXODownloadChapterInfoDTO& stored)
{
    if (VEXODownloadEngine* engine = VEXODownloadEngine::shared())
        return engine->getDownloadStatusWithDownloadChapter(stored);
    return stored.isFinishDownload() ? VEXODownloadChapterStatusFinished : VEXODownloadChapterStatusPaused;
}

} // namespace

VEXOBookShelfManager& VEXOComicHomePageView::shelfManager()
{
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    if (!global.hasBookShelfManager())
        VEXOBookShelfManager::installInto(global, VEXOPersistenceManager::getPersistenceManager());
    return global.bookShelfManager();
}

void VEXOComicHomePageView::initNotification()
{
    platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter();
    // The engine posts both on the main thread. Progress comes with every
    // stored item, so the rows follow it at most once per interval; a
    // chapter's end shows at once. Each notice names its chapter, so a
    // progress run reads and redraws only the chapters that moved.
    m_downloadThrottle = new VEXODownloadReloadThrottle([this] { applyDownloadProgress(); }, this);
    centre.addObserver(this, kDownloadUpdate, [this](const platform::Notification& n) {
        if (!isAboutThisComic(n.userInfo))
            return;
        m_pendingChapterIds.insert(n.userInfo.value(QStringLiteral("DownloadUpdateChapterId")).toString());
        m_downloadThrottle->request();
    });
    centre.addObserver(this, kDownloadFail, [this](const platform::Notification& n) { downloadUpdate(n.userInfo); });
    // The queue changed (chapters queued or stopped, a chapter's end, every
    // download cancelled): rows of chapters that get no notice of their own
    // may have moved, and a stored row may have been rewritten (a damaged
    // chapter put right and queued again from the reader). The next run
    // reads the rows whole. The engine posts it from inside its queue
    // operations, also those the page calls itself, so the run is asked
    // for after them; a whole read meanwhile (the page's own refresh after
    // its action) makes it unneeded.
    centre.addObserver(this, kQueueChange, [this](const platform::Notification&) {
        m_wholeReadPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_wholeReadPending)
                    m_downloadThrottle->request();
            },
            Qt::QueuedConnection);
    });
    centre.addObserver(this, kBuySuccess, [this](const platform::Notification&) { updateComic(); });
}

void VEXOComicHomePageView::initBookshelfAndReadHistory()
{
    // Pointed at another comic: nothing of the earlier one may be read or
    // downloaded under the new id.
    if (m_comicDTO && m_comicDTO->comicId() != m_comicId) {
        m_comicDTO.reset();
        m_chapterListDTOArray.clear();
        m_chapterView->updateDate();
    }
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    m_bookshelf = shelfManager().getBookshelfWithComicId(m_comicId);
    readCachedRecord();
    m_chapterListArray = getDownloadChapter();
    VEXOAppStatus& status = global.appStatus();
    status.setAppHelpFirstPageCount(status.appHelpFirstPageCount() + 1);
    global.saveAppStatusLater();
    setReadButtonImages(database().getReadHistoryWithComic(m_comicId) != nullptr);
    setShelfButtonImages(m_bookshelf.has_value());
}

void VEXOComicHomePageView::beginRequestData()
{
    if (m_comicHomeDetailType == 0)
        detailBtnClick();
    showWaitView();
    sendComicRequest();
}

void VEXOComicHomePageView::waitViewTap()
{
    sendComicRequest();
}

void VEXOComicHomePageView::updateComic()
{
    sendComicRequest(QStringLiteral("正在更新数据"));
}

void VEXOComicHomePageView::sendComicRequest(const QString& busyText)
{
    if (!busyText.isEmpty())
        VEXOApplicationShell::shared().showOrvoProgressHUD(busyText);
    m_getComicBasicInfoService->setComicId(m_comicId);
    m_getComicBasicInfoService->asynchronousRequestWithDelegate(this);
}

void VEXOComicHomePageView::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    if (service == m_getComicBasicInfoService.get())
        comicAnswered(error);
    else if (service == m_comicBuy_ChapterService.get())
        legacyPurchaseAnswered(error);
}

void VEXOComicHomePageView::comicAnswered(const QString& error)
{
    VEXOApplicationShell::shared().closeOrvoProgressHUD();
    // A purchase notice belongs to the reload its purchase started: any
    // answer uses it up.
    const std::optional<BuyNotice> notice = m_buyNotice;
    m_buyNotice.reset();
    const QString requested = m_getComicBasicInfoService->comicId();
    if (!error.isEmpty()) {
        showTransferFailure();
        requestAutoData();
        return;
    }
    const std::optional<QJsonObject>& reply = m_getComicBasicInfoService->data();
    std::optional<VEXOComicInfoDTO> record
        = reply ? VEXOComicInfoDTO::fromComicReply(*reply, requested) : std::nullopt;
    // A record without its chapter list as a list (a wrongly shaped or
    // error answer) is no record: never a comic without chapters.
    if (!record || !m_getComicBasicInfoService->hasUsableReply()) {
        showErrorView();
        return;
    }
    // The page was pointed at another comic meanwhile; its own load follows.
    if (requested != m_comicId)
        return;
    m_comicInfoDTO = record;
    ++m_recordGeneration; // a cache read still under way is older
    m_chapterListArray = getDownloadChapter();
    cacheComic(*record);
    updateBookshelfWithComic(*record);
    updateDownloadComicInfoWithComic(*record);
    m_comicDTO = VEXOComicDTO::fromComicInfo(*record, m_bookshelf.has_value());
    refreshHeadInf();
    refreshChapterRows();
    hiddenWaitView();
    if (notice && notice->comicId == m_comicId)
        showBuyNotice(notice);
}

void VEXOComicHomePageView::showBuyNotice(const std::optional<BuyNotice>& notice)
{
    switch (notice->buyType) {
    case BuyChapter:
        VEXOChapterAlerts::showBought(this);
        break;
    case BuyWholeBook:
        VEXOChapterAlerts::showNotice(QStringLiteral("漫画购买成功"), QStringLiteral("提示"));
        break;
    case BuyBeforeDownload:
        VEXOChapterAlerts::showNotice(QStringLiteral("购买成功"), QStringLiteral("提示"));
        break;
    default:
        break;
    }
}

// The cached record stands until the reply's replaces it; it is read off
// the main thread and dropped when the page has moved on meanwhile.
void VEXOComicHomePageView::readCachedRecord()
{
    // The record of the comic shown stands until a newer one comes; one of
    // an earlier comic goes at once.
    if (m_comicInfoDTO && m_comicInfoDTO->comicId() != m_comicId)
        m_comicInfoDTO.reset();
    const quint64 generation = ++m_recordGeneration;
    const QString comicId = m_comicId;
    QPointer<VEXOComicHomePageView> self(this);
    // The captures are made whole before the file thread takes the job, and
    // the result comes back by a queued call: both hand-offs go through
    // Qt's own queue locks, unseen by ThreadSanitizer, which would report
    // the job's reads of `comicId` as racing their making and the main
    // thread's copy of the record as racing the file thread's (handedOff
    // tells it). The comic cache is used on the file thread only.
    VEXOComicPageFiles::post(platform::handedOff([self, comicId, generation]() {
        std::optional<VEXOComicInfoDTO> cached = VEXOComicCache::shareComicCacheObj().getComicWithComicId(comicId);
        if (!cached)
            return;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            platform::handedOff([self, comicId, generation, cached]() {
                if (self && self->m_recordGeneration == generation && self->m_comicId == comicId)
                    self->m_comicInfoDTO = cached;
            }),
            Qt::QueuedConnection);
    }));
}

void VEXOComicHomePageView::cacheComic(const VEXOComicInfoDTO& comic)
{
    VEXOComicPageFiles::post([comic]() { VEXOComicCache::shareComicCacheObj().cacheComic(comic); });
}

void VEXOComicHomePageView::updateBookshelfWithComic(const VEXOComicInfoDTO& comic)
{
    if (!m_bookshelf || comic.lastUpdateChapterId() == m_bookshelf->latestUpdateChapterId())
        return;
    m_bookshelf->setLatestUpdateChapterId(comic.lastUpdateChapterId());
    m_bookshelf->setLatestUpdateChapterName(comic.lastUpdateChapterName());
    m_bookshelf->setIsHasUpdate(true);
    shelfManager().updateBookshelf(*m_bookshelf);
}

void VEXOComicHomePageView::updateDownloadComicInfoWithComic(const VEXOComicInfoDTO& comic)
{
    if (m_chapterListArray.isEmpty())
        return;
    const QString folder = VEXOPersistenceManager::comicDirWithComicId(comic.comicId());
    const QString file = VEXOPersistenceManager::comicInfoFileWithComicId(comic.comicId());
    if (folder.isEmpty() || file.isEmpty())
        return;
    VEXOComicPageFiles::post([comic, folder, file]() {
        VEXOUtility::createDir(folder);
        VEXOPersistenceManager::saveComicInfo(comic, file);
    });
}

QList<VEXODownloadChapterInfoDTO> VEXOComicHomePageView::getDownloadChapter() const
{
    ++m_storedRowsReadCount;
    m_wholeReadPending = false;
    QList<VEXODownloadChapterInfoDTO> rows = database().getDownloadChapterWithComicId(m_comicId);
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.downloadChapterIndexCompare(b) < 0;
    });
    return rows;
}

void VEXOComicHomePageView::refreshChapterRows()
{
    m_chapterListDTOArray = m_comicInfoDTO && m_comicDTO
        ? VEXOComicChapterRows::merge(*m_comicInfoDTO, m_chapterListArray, downloadStatusOf)
        : QList<VEXODownloadChapterDTO>();
    m_chapterView->updateDate();
    emit chapterRowsShown();
}

bool VEXOComicHomePageView::isAboutThisComic(const QVariantMap& userInfo) const
{
    return userInfo.value(QStringLiteral("DownloadUpdateComicId")).toString() == m_comicId;
}

void VEXOComicHomePageView::downloadUpdate(const QVariantMap& userInfo)
{
    if (isAboutThisComic(userInfo))
        reloadDownloadRows();
}

void VEXOComicHomePageView::reloadDownloadRows()
{
    m_downloadThrottle->reloaded();
    m_pendingChapterIds.clear();
    m_chapterListArray = getDownloadChapter();
    refreshChapterRows();
}

void VEXOComicHomePageView::applyDownloadProgress()
{
    const QSet<QString> ids = std::exchange(m_pendingChapterIds, {});
    if (m_wholeReadPending) {
        reloadDownloadRows();
        return;
    }
    if (ids.isEmpty())
        return;
    // Without the record there are no rows to touch.
    if (!m_comicInfoDTO || !m_comicDTO) {
        reloadDownloadRows();
        return;
    }
    for (const QString& id : ids) {
        // A chapter without an id matches no row (the merge leaves it out).
        const std::optional<VEXODownloadChapterInfoDTO> row
            = id.isEmpty() ? std::nullopt : database().getDownloadChapterWithChapterId(id);
        auto stored = std::find_if(m_chapterListArray.begin(), m_chapterListArray.end(),
            [&id](const VEXODownloadChapterInfoDTO& r) { return r.chapterId() == id; });
        // A stored row that came or went changes the list itself (and its
        // order): that rare case reads the comic's rows whole.
        if (!row || row->comicId() != m_comicId || stored == m_chapterListArray.end()) {
            reloadDownloadRows();
            return;
        }
        *stored = *row;
        // The other rows keep their state: the queue has not changed since
        // the last whole read (a change of it reads the rows whole), so only
        // the named chapters moved.
        const int status = downloadStatusOf(*row);
        for (VEXODownloadChapterDTO& shown : m_chapterListDTOArray) {
            if (shown.chapterId() == id) {
                shown.setDownloadStatus(status);
                shown.setDownloadPercent(row->downloadPercent());
            }
        }
    }
    m_chapterView->updateChangedRows();
    emit chapterRowsShown();
}

void VEXOComicHomePageView::showWaitView()
{
    if (!m_wartView)
        return;
    m_wartView->raise();
    m_wartView->setTitleText(QStringLiteral("Inkfox漫画"));
    // Nothing of this comic has come from the site yet: the page says it is
    // loading from the first moment instead of showing an empty frame for
    // as long as a slow answer takes. A page that already shows the comic
    // keeps it on screen while it is asked for again.
    if (!m_comicDTO || m_comicDTO->comicId() != m_comicId) {
        m_wartView->setGeometry(VEXOComicHomePageFrames::forPage(size(), m_comicHomeOrientation).waitView.toRect());
        m_wartView->show();
    }
}

void VEXOComicHomePageView::hiddenWaitView()
{
    if (!m_wartView)
        return;
    m_wartView->setTitleText(QStringLiteral(""));
    m_wartView->hide();
}

void VEXOComicHomePageView::showErrorView()
{
    if (!m_wartView)
        return;
    m_wartView->setGeometry(VEXOComicHomePageFrames::forPage(size(), m_comicHomeOrientation).waitView.toRect());
    m_wartView->raise();
    m_wartView->setTitleText(QString());
}

void VEXOComicHomePageView::showTransferFailure()
{
    showErrorView();
    if (!m_wartView)
        return;
    QPointer<VEXOWartView> wait = m_wartView;
    VEXOUtility::probeNetworkAfresh(m_wartView, [this, wait](bool reachable) {
        // A tap may have started a new load meanwhile.
        if (reachable || !wait || !wait->isDownloadFailed())
            return;
        const bool downloaded = std::any_of(m_chapterListArray.cbegin(), m_chapterListArray.cend(),
            [](const VEXODownloadChapterInfoDTO& stored) { return stored.isFinishDownload(); });
        QString detail = QStringLiteral("轻击视图重新加载");
        if (downloaded)
            detail += QStringLiteral("\n已下载的章节可以在“下载”里离线阅读");
        wait->setFailureText(QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"), detail);
    });
}

void VEXOComicHomePageView::requestAutoData()
{
    m_coinRefresh->refresh();
}

int VEXOComicHomePageView::comicKind() const
{
    return m_comicDTO ? m_comicDTO->is_vip() : 0;
}

// The kind the rule reads for a chapter row: that of the reply the rows
// came from.
int VEXOComicHomePageView::rowComicKind() const
{
    if (m_comicDTO)
        return m_comicDTO->is_vip();
    return m_comicInfoDTO ? m_comicInfoDTO->is_vip() : 0;
}
