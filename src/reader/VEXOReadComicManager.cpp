/*
 * Loads one chapter for the reader and hands it to a page loader window. load checks the download
 * database to choose between reading from disk and the online path. The online path runs a comic
 * info request, then the access rule, then a chapter info request; requestDidFinishWithService
 * sends both answers on by comparing the service against the one held. Each outcome ends in
 * finish, which builds the window on success and always tells the delegate. A refused chapter ends
 * with an alert or a sign-in and no answer; alertView then acts on the alert's buttons, and a
 * purchase that goes through reloads the comic info.
 */
#include "reader/VEXOReadComicManager.h"

#include "common/VEXOChapterAccessRule.h"
#include "common/VEXOChapterAlerts.h"
#include "common/VEXOChapterPurchase.h"
#include "common/VEXORootScreen.h"
#include "platform/NotificationCenter.h"
#include "service/VEXOGetChapterInfoService.h"
#include "service/VEXOGetComicBasicInfoService.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QDateTime>

#include <algorithm>

const QString VEXOReadComicManager::kLoadFailed = QStringLiteral("请求服务器失败，网络信号不是太好哟~");
const QString VEXOReadComicManager::kDamagedChapter = QStringLiteral("已下载的章节已损坏，请重新下载");

namespace {

const QString kFirstPage = QStringLiteral("kFirstPage");
const QString kLastPage = QStringLiteral("kLastPage");

} // namespace

VEXOReadComicManager::VEXOReadComicManager(const QString& comicId, const QString& chapterId, const QString& pageId,
    VEXOReadComicManagerDelegate* delegate, QObject* parent)
    : QObject(parent)
    , m_comicId(comicId)
    , m_chapterId(chapterId)
    , m_pageId(pageId)
    , m_delegate(delegate)
{
    // A sign-in or sign-out (often from the panel the rule opened) applies
    // the rule again for the user now signed in. A downloaded chapter needs
    // no rule and stays as it is.
    platform::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("UserViewPostInfo"),
        [this](const platform::Notification&) {
            // Only the online path reloads. The lambda captures this, which the destructor's
            // removeObserver keeps valid.
            if (m_isOnlineComic)
                loadOnlineComicInfo();
        });
}

VEXOReadComicManager::~VEXOReadComicManager()
{
    // Removed first, so the captured this is never used by a notification once the manager is
    // being destroyed.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_window)
        m_window->clear();
}

int VEXOReadComicManager::pageIndexFor(const QString& pageId, const QList<VEXOPageInfoDTO>& pages)
{
    // These are the sentinel page ids. kLastPage on 12 pages gives 11; on an empty list it gives
    // 0.
    if (pageId == kFirstPage)
        return 0;
    if (pageId == kLastPage)
        return std::max(0, int(pages.size()) - 1);
    // Returns the page's own index field, not its position in the list. An unknown id falls back
    // to 0.
    for (const VEXOPageInfoDTO& page : pages) {
        if (page.pageId() == pageId)
            return page.index();
    }
    return 0;
}

bool VEXOReadComicManager::isWaitingForAnswer() const
{
    // A non-empty m_comicChapterArray marks a purchase in progress (see buyChapters).
    return (m_getComicBasicInfoSerVice && m_getComicBasicInfoSerVice->isRunning())
        || (m_getChapterInfoService && m_getChapterInfoService->isRunning()) || !m_comicChapterArray.isEmpty();
}

void VEXOReadComicManager::load()
{
    VEXODatabaseManager& db = VEXOPersistenceManager::getPersistenceManager().databaseManager();
    const std::optional<VEXODownloadChapterInfoDTO> row = db.getDownloadChapterWithChapterId(m_chapterId);
    // Only a download row marked finished counts as local; a partial download is read online.
    m_isOnlineComic = !(row && row->isFinishDownload());
    if (m_isOnlineComic)
        loadOnlineComicInfo();
    else
        loadLocal();
}

void VEXOReadComicManager::loadLocal()
{
    m_comicInfoDTO = VEXOPersistenceManager::loadComicInfoWithFile(
        VEXOPersistenceManager::comicInfoFileWithComicId(m_comicId));
    // If the comic info file is missing or lacks this chapter, m_chapterIndex keeps its value;
    // only an empty page list is fatal.
    if (m_comicInfoDTO) {
        for (const VEXOChapterInfoDTO& chapter : m_comicInfoDTO->chapterList()) {
            if (chapter.chapterId() == m_chapterId) {
                m_chapterIndex = chapter.index();
                break;
            }
        }
    }
    m_pageList = VEXOPersistenceManager::loadChapterInfoWithFile(
        VEXOPersistenceManager::chapterInfoFileWithComicId(m_comicId, m_chapterId));
    // A page list cut short, overwritten or gone leaves nothing to show:
    // the chapter is damaged, not loading.
    if (m_pageList.isEmpty()) {
        finish(kDamagedChapter);
        return;
    }
    m_pageIndex = pageIndexFor(m_pageId, m_pageList);
    finish(QString());
}

void VEXOReadComicManager::loadOnlineComicInfo()
{
    // Replacing the pointer destroys the previous request object, and requestDidFinishWithService
    // only accepts answers from the one held now.
    m_getComicBasicInfoSerVice = std::make_unique<VEXOGetComicBasicInfoService>();
    m_getComicBasicInfoSerVice->setComicId(m_comicId);
    m_getComicBasicInfoSerVice->asynchronousRequestWithDelegate(this);
}

void VEXOReadComicManager::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    // The progress HUD is closed for every answer, including ones that match neither service.
    VEXOApplicationShell::shared().closeOrvoProgressHUD();
    if (m_getComicBasicInfoSerVice && service == m_getComicBasicInfoSerVice.get())
        comicInfoAnswered(error);
    else if (m_getChapterInfoService && service == m_getChapterInfoService.get())
        chapterInfoAnswered(error);
}

void VEXOReadComicManager::comicInfoAnswered(const QString& error)
{
    if (!error.isEmpty()) {
        finish(error);
        return;
    }
    const std::optional<QJsonObject>& data = m_getComicBasicInfoSerVice->data();
    std::optional<VEXOComicInfoDTO> comic = data
        ? VEXOComicInfoDTO::fromComicReply(*data, m_comicId, VEXOComicInfoDTO::ReplyFields::Reader)
        : std::nullopt;
    if (!comic) {
        finish(kLoadFailed);
        return;
    }
    // Stored before the rule check, because isReadOrNotRead reads is_vip from it.
    m_comicInfoDTO = comic;
    const QList<VEXOChapterInfoDTO> chapters = comic->chapterList();
    std::optional<VEXOChapterInfoDTO> chapter;
    for (const VEXOChapterInfoDTO& c : chapters) {
        if (c.chapterId() == m_chapterId) {
            m_chapterIndex = c.index();
            chapter = c;
            break;
        }
    }
    if (!chapter) {
        finish(kLoadFailed);
        return;
    }
    if (!isReadOrNotRead(*chapter))
        return; // refused: the rule's alert, sign-in or nothing; no answer
    // Reached only when access is Allowed; its answer goes to chapterInfoAnswered.
    m_getChapterInfoService = std::make_unique<VEXOGetChapterInfoService>();
    m_getChapterInfoService->setChapterId(m_chapterId);
    m_getChapterInfoService->asynchronousRequestWithDelegate(this);
}

void VEXOReadComicManager::chapterInfoAnswered(const QString& error)
{
    if (!error.isEmpty()) {
        finish(error);
        return;
    }
    const std::optional<QJsonObject>& data = m_getChapterInfoService->chapterData();
    const QList<VEXOPageInfoDTO> pages = data ? VEXOPageInfoDTO::listFromChapterReply(*data) : QList<VEXOPageInfoDTO>();
    // An answer with no page to show (an error page, a cut-off or wrongly
    // shaped answer, a withheld list) is a chapter that did not load: the
    // fail overlay offers reload and back instead of a black screen that
    // waits for good.
    if (!m_getChapterInfoService->hasUsableReply() || pages.isEmpty()) {
        finish(kLoadFailed);
        return;
    }
    m_pageList = pages;
    // The start page is resolved against the new list, so a sentinel such as kLastPage follows the
    // chapter's actual length.
    m_pageIndex = pageIndexFor(m_pageId, m_pageList);
    finish(QString());
}

void VEXOReadComicManager::finish(const QString& error)
{
    // On success the window is built before the delegate hears, so the delegate can ask for pages
    // at once. An error leaves any earlier window in place and m_loaded unchanged.
    if (error.isEmpty()) {
        m_loaded = true;
        buildWindow();
    }
    if (m_delegate)
        m_delegate->comicInfoLoadDidFinishedWithError(this, error);
}

void VEXOReadComicManager::buildWindow()
{
    // Every successful load (after a sign-in or a purchase) replaces the window, and the old one
    // is cleared first.
    if (m_window)
        m_window->clear();
    VEXOPageLoadInput input;
    input.comicId = m_comicId;
    input.chapterId = m_chapterId;
    input.downloaded = !m_isOnlineComic;
    const VEXOAppStatus& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
    input.encryptHighId = status.encryptHighId();
    input.encryptLowId = status.encryptLowId();
    // Taken here, on the main thread: the workers never read the user.
    input.commonItems = VEXOHttpBaseWebService::CommonItems::current();
    m_window = std::make_unique<VEXOPageLoaderWindow>(input, m_pageList, this);
}

void VEXOReadComicManager::getPageWithIndex(int index)
{
    if (m_window)
        m_window->getPageWithIndex(index);
    // Recorded even without a window, for example before the chapter has loaded.
    m_pageIndex = index;
}

void VEXOReadComicManager::updateTucaoOfPage(const QString& pageId, const QList<VEXOTucao>& tucao)
{
    if (m_window)
        m_window->updateTucaoOfPage(pageId, tucao);
}

std::optional<int> VEXOReadComicManager::addToTucaoTotalOfPage(const QString& pageId, int delta)
{
    for (VEXOPageInfoDTO& page : m_pageList) {
        if (page.pageId() != pageId)
            continue;
        // Floored at 0: a total of 1 with delta -3 gives 0. Only m_pageList changes; the window is
        // not told. nullopt means no page has that id.
        page.setTucaoTotal(std::max(0, page.tucaoTotal() + delta));
        return page.tucaoTotal();
    }
    return std::nullopt;
}

void VEXOReadComicManager::pageLoadDidFinished(const QImage& image, const std::optional<QList<VEXOTucao>>& tucao,
    int pageIndex)
{
    // Passes the window's results on unchanged; a null delegate drops them.
    if (m_delegate)
        m_delegate->pageLoadDidFinishedWithPage(this, image, tucao, pageIndex);
}

void VEXOReadComicManager::pageTucaoDidFinished(const std::optional<QList<VEXOTucao>>& tucao, int pageIndex)
{
    if (m_delegate)
        m_delegate->pageTucaoDidFinished(this, tucao, pageIndex);
}

bool VEXOReadComicManager::isReadOrNotRead(const VEXOChapterInfoDTO& chapter)
{
    const VEXOChapterAccessViewer viewer = VEXOChapterAccessViewer::current();
    const VEXOChapterAccessChapter fields = VEXOChapterAccessChapter::of(chapter);
    // With no comic info, 0 is given as the comic kind.
    const int kind = m_comicInfoDTO ? m_comicInfoDTO->is_vip() : 0;
    switch (VEXOChapterAccessRule::access(kind, fields, viewer, QDateTime::currentSecsSinceEpoch())) {
    case VEXOChapterAccess::Allowed:
        return true;
    case VEXOChapterAccess::SignIn: {
        // The jump types are stored on the user and saved before the sign-in panel opens. The
        // sign-in notification observed in the constructor then applies the rule again.
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        global.user().setUserViewJumpType(1);
        global.user().setUserViewJumpIsTopupType(2);
        global.saveUserLater();
        if (m_delegate)
            m_delegate->openUserViewForSignIn();
        return false;
    }
    case VEXOChapterAccess::Offer:
        VEXOChapterAlerts::showChapterOffer(fields.price, this);
        return false;
    case VEXOChapterAccess::CoinsShort:
        VEXOChapterAlerts::showCoinsShort(fields.price, viewer.coins, this);
        return false;
    case VEXOChapterAccess::VipOffer:
        VEXOChapterAlerts::showVipOffer(this);
        return false;
    case VEXOChapterAccess::Nothing:
        return false;
    }
    // Only Allowed lets the chapter load; a value outside the listed cases is refused too.
    return false;
}

void VEXOReadComicManager::alertView(platform::AlertView* alertView, int buttonIndex)
{
    const int tag = alertView->tag();
    // The action depends on both the alert's tag and the button pressed.
    switch (VEXOChapterAlerts::actionFor(tag, buttonIndex)) {
    case VEXOChapterAlertAction::None:
        return;
    case VEXOChapterAlertAction::Dismissed:
        // Of the dismissed alerts, only the VIP offer sends the reader back to the previous
        // chapter index.
        if (tag == VEXOChapterAlertTagVipOffer && m_delegate)
            m_delegate->backCurrentChapterIndex(this);
        return;
    case VEXOChapterAlertAction::VipJump:
        if (m_delegate)
            m_delegate->openUserViewForPurchase(1);
        return;
    case VEXOChapterAlertAction::CoinJump:
        if (m_delegate)
            m_delegate->openUserViewForPurchase(2);
        return;
    case VEXOChapterAlertAction::BuyChapter:
        buyChapters({ m_chapterId });
        return;
    case VEXOChapterAlertAction::WholeBookOffer: {
        if (!m_comicInfoDTO)
            return;
        int total = 0;
        // The whole-book price is the sum over the chapters the rule selects. BuyWholeBook buys
        // the same set.
        for (const VEXOChapterInfoDTO& c : VEXOChapterAccessRule::wholeBookChapters(m_comicInfoDTO->chapterList()))
            total += c.price();
        VEXOChapterAlerts::showWholeBook(total, VEXOChapterAccessViewer::current().coins, this);
        return;
    }
    case VEXOChapterAlertAction::BuyWholeBook: {
        if (!m_comicInfoDTO)
            return;
        QStringList ids;
        for (const VEXOChapterInfoDTO& c : VEXOChapterAccessRule::wholeBookChapters(m_comicInfoDTO->chapterList()))
            ids << c.chapterId();
        buyChapters(ids);
        return;
    }
    case VEXOChapterAlertAction::ReadBought:
        if (m_delegate)
            m_delegate->skipeToChapterWithChapterId(m_chapterId);
        return;
    }
}

void VEXOReadComicManager::buyChapters(const QStringList& chapterIds)
{
    // Held until the purchase finishes, which keeps isWaitingForAnswer true in the meantime.
    m_comicChapterArray = chapterIds;
    auto* purchase = new VEXOChapterPurchase(this);
    connect(purchase, &VEXOChapterPurchase::finished, this,
        [this, purchase](const VEXOChapterPurchase::Outcome& outcome) {
            m_comicChapterArray.clear();
            purchase->deleteLater();
            // Any result other than Bought leaves the reader as it is. A purchase that goes
            // through reloads the comic info, so the access rule runs again.
            if (outcome.result != VEXOChapterPurchase::Result::Bought)
                return;
            platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("BuySuccessPost"));
            // The comic again: the rule now lets the bought chapter through.
            loadOnlineComicInfo();
        });
    // The prices as this manager holds them when the answer comes, copied
    // on the main thread.
    const bool sent = purchase->buy(m_comicId, chapterIds, [this] {
        QList<VEXOChapterPrice> prices;
        if (m_comicInfoDTO) {
            for (const VEXOChapterInfoDTO& c : m_comicInfoDTO->chapterList())
                prices.append({ c.chapterId(), c.price() });
        }
        return prices;
    });
    // When the purchase reports it was not sent, it is released here rather than in the finished
    // handler.
    if (!sent)
        purchase->deleteLater();
}
