// The comic page's side of the chapter access rule and of chapter
// purchases: the row, the start button, the alerts' answers and the
// purchase's answer.

#include "comic/VEXOComicHomePageView.h"
#include "common/VEXOChapterAccessRule.h"
#include "common/VEXOChapterAlerts.h"
#include "common/VEXOChapterPurchase.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOUtility.h"
#include "model/VEXOReplyValue.h"
#include "platform/NotificationCenter.h"
#include "service/VEXOComicBuy_ChapterService.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QDateTime>

namespace {

// Tags passed to the root screen's btnSwitchView: the sign-in jump uses the first, and alert
// answers use the VIP and coin ones.
constexpr int kUserPanelTag = 109;
constexpr int kVipPurchaseTag = 111;
constexpr int kCoinPurchaseTag = 112;

// Page id that opens a chapter at its start; readComicBtnClick replaces it with the stored page
// when a history exists.
const QString kFirstPage = QStringLiteral("kFirstPage");

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// True for a chapter of comic kind 1 or 2 that has is_view 0, type 2 and buyed 0.
bool isUnboughtPaidChapter(int comicKind, const VEXOChapterAccessChapter& c)
{
    return (comicKind == 1 || comicKind == 2) && c.is_view == 0 && c.type == 2 && c.buyed == 0;
}

} // namespace

void VEXOComicHomePageView::openReader(const QString& chapterId, const QString& pageId)
{
    // A null reader means nothing opened, so no button refresh is hooked up.
    QWidget* reader = VEXOScreenMakers::openReadHomePage(m_comicId, chapterId, pageId);
    if (!reader)
        return;
    // The reader stores the place when it goes; the start button then
    // offers to continue only when that place was kept (on a full disk it
    // was not, and continuing would open the first page).
    connect(reader, &QObject::destroyed, this, [this] {
        setReadButtonImages(
            VEXOPersistenceManager::getPersistenceManager().databaseManager().getReadHistoryWithComic(m_comicId)
            != nullptr);
    });
}

// Sets the user's jump flags and saves them before switching, with the root marked for refresh.
void VEXOComicHomePageView::userPanelJump(int tag)
{
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    global.user().setUserViewJumpType(1);
    global.user().setUserViewJumpIsTopupType(2);
    global.saveUserLater();
    if (VEXORootScreen* root = VEXORootScreen::rootViewController()) {
        root->setIsRefurbish(true);
        root->btnSwitchView(tag);
    }
}

void VEXOComicHomePageView::signInJump()
{
    userPanelJump(kUserPanelTag);
}

// Caches the row for a later ReadBought answer and leaves an id in m_comicChapter_Array only in
// the Offer case, because that list is what a BuyChapter answer purchases.
void VEXOComicHomePageView::readCurrentChapter(const VEXODownloadChapterDTO& row)
{
    m_cacheVEXODownloadChapterDTO = row;
    m_comicChapter_Array.clear();
    const int kind = rowComicKind();
    const VEXOChapterAccessChapter chapter = VEXOChapterAccessChapter::of(row);
    const VEXOChapterAccessViewer viewer = VEXOChapterAccessViewer::current();
    // The rule weighs comic kind, chapter, viewer and the current time in seconds and yields one
    // outcome. Each outcome either opens the reader or shows one alert or jump.
    switch (VEXOChapterAccessRule::access(kind, chapter, viewer, now())) {
    case VEXOChapterAccess::Allowed:
        openReader(row.chapterId(), kFirstPage);
        break;
    case VEXOChapterAccess::SignIn:
        // The server did not know a user signed in here: that sign-in has
        // expired. Dropping it makes the jump reach the login page.
        if (VEXOChapterAccessRule::isExpiredSignIn(kind, chapter, viewer)) {
            VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
            global.user().logonOut();
            global.saveUserLater();
            platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("UserViewPostInfo"));
        }
        signInJump();
        break;
    case VEXOChapterAccess::Offer:
        m_comicChapter_Array.append(row.chapterId());
        VEXOChapterAlerts::showChapterOffer(row.price(), this);
        break;
    case VEXOChapterAccess::CoinsShort:
        // The shortfall alert gets both the price and the viewer's coins.
        VEXOChapterAlerts::showCoinsShort(row.price(), viewer.coins, this);
        break;
    case VEXOChapterAccess::VipOffer:
        VEXOChapterAlerts::showVipOffer(this);
        break;
    case VEXOChapterAccess::Nothing:
        break;
    }
}

// Opens the history chapter at its stored page, or else the first listed chapter from its start.
// An empty list with no history does nothing.
void VEXOComicHomePageView::readComicBtnClick()
{
    if (!m_comicInfoDTO)
        return;
    const VEXOComicInfoDTO& comic = *m_comicInfoDTO;
    const QList<VEXOChapterInfoDTO> chapters = comic.chapterList();
    ReadHistory* history = VEXOPersistenceManager::getPersistenceManager().databaseManager().getReadHistoryWithComic(
        m_comicId);
    std::optional<VEXOChapterInfoDTO> chapter;
    QString pageId = kFirstPage;
    // pageId takes the stored page only in this branch, so without history it stays kFirstPage.
    if (history) {
        pageId = history->pageId();
        for (const VEXOChapterInfoDTO& c : chapters) {
            if (c.chapterId() == history->chapterId()) {
                chapter = c;
                break;
            }
        }
        // A history chapter the list no longer has opens as it is.
        if (!chapter) {
            openReader(history->chapterId(), pageId);
            setReadButtonImages(true);
            return;
        }
    } else {
        if (chapters.isEmpty())
            return;
        chapter = chapters.first();
    }

    const int kind = comic.is_vip();
    const VEXOChapterAccessChapter c = VEXOChapterAccessChapter::of(*chapter);
    const VEXOChapterAccessViewer viewer = VEXOChapterAccessViewer::current();
    const VEXOChapterAccess access = VEXOChapterAccessRule::access(kind, c, viewer, now());
    // A chapter with no matching row gets the plain jump, without the expired sign-in check.
    if (access == VEXOChapterAccess::SignIn) {
        for (const VEXODownloadChapterDTO& row : m_chapterListDTOArray) {
            if (row.chapterId() == chapter->chapterId()) {
                readCurrentChapter(row); // the expired sign-in check, then the jump
                return;
            }
        }
        signInJump();
        return;
    }
    // Checked before the access switch, so any unbought paid chapter is handled by its row's
    // alerts, whatever outcome the rule gave.
    if (isUnboughtPaidChapter(kind, c)) {
        if (viewer.purchasesOff) {
            VEXOChapterAlerts::showNotice(QStringLiteral("本章节是付费章节，苹果支付功能正在研发中……"),
                QStringLiteral("温馨提醒"));
            return;
        }
        // The row decides: an offer, the shortfall, or (price 0) the reader.
        for (const VEXODownloadChapterDTO& row : m_chapterListDTOArray) {
            if (row.chapterId() == chapter->chapterId()) {
                readCurrentChapter(row);
                return;
            }
        }
        // A paid chapter with no row does nothing.
        return;
    }
    // SignIn has returned earlier, so only these cases are left to show or open. Offer and
    // CoinsShort fall to default and do nothing.
    switch (access) {
    case VEXOChapterAccess::VipOffer:
        VEXOChapterAlerts::showNotice(
            QStringLiteral("本章节是VIP章节，VIP用户可以立即阅读。请前去网站充值，苹果支付功能正在研发中……"),
            QStringLiteral("温馨提醒"));
        return;
    case VEXOChapterAccess::Nothing:
        VEXOChapterAlerts::showNotice(QStringLiteral("本章节是VIP章节，苹果支付功能正在研发中……"),
            QStringLiteral("温馨提醒"));
        return;
    case VEXOChapterAccess::Allowed:
        openReader(chapter->chapterId(), history ? pageId : kFirstPage);
        setReadButtonImages(true);
        return;
    default:
        return;
    }
}

// VEXOChapterAlerts turns the alert's tag and the tapped button into one action, so each alert's
// meaning lives there.
void VEXOComicHomePageView::alertView(platform::AlertView* alertView, int buttonIndex)
{
    const int tag = alertView->tag();
    switch (VEXOChapterAlerts::actionFor(tag, buttonIndex)) {
    case VEXOChapterAlertAction::VipJump:
        userPanelJump(kVipPurchaseTag);
        break;
    case VEXOChapterAlertAction::CoinJump:
        userPanelJump(kCoinPurchaseTag);
        break;
    case VEXOChapterAlertAction::BuyChapter:
        // The same chapter offer bought from the download alert is recorded as a
        // buy-before-download.
        sendPurchase(tag == VEXOChapterAlertTagDownloadOffer ? BuyBeforeDownload : BuyChapter, m_comicChapter_Array);
        break;
    case VEXOChapterAlertAction::WholeBookOffer:
        offerWholeBook();
        break;
    case VEXOChapterAlertAction::BuyWholeBook: {
        QStringList ids;
        // Buys every chapter the rule still counts as unopened, not only the pending one.
        for (const VEXODownloadChapterDTO& row : VEXOChapterAccessRule::wholeBookChapters(m_chapterListDTOArray))
            ids.append(row.chapterId());
        sendPurchase(BuyWholeBook, ids);
        break;
    }
    case VEXOChapterAlertAction::ReadBought:
        // Rereads the cached chapter's row from the current list, which may have been replaced by
        // the refresh after the purchase.
        if (!m_cacheVEXODownloadChapterDTO)
            break;
        for (const VEXODownloadChapterDTO& row : m_chapterListDTOArray) {
            if (row.chapterId() == m_cacheVEXODownloadChapterDTO->chapterId()) {
                // The copy keeps the argument apart from m_chapterListDTOArray while
                // readCurrentChapter runs.
                const VEXODownloadChapterDTO bought = row;
                readCurrentChapter(bought);
                break;
            }
        }
        break;
    case VEXOChapterAlertAction::Dismissed:
    case VEXOChapterAlertAction::None:
        break;
    }
}

// The whole-book offer, or nothing when every chapter is already open.
void VEXOComicHomePageView::offerWholeBook()
{
    const QList<VEXODownloadChapterDTO> left = VEXOChapterAccessRule::wholeBookChapters(m_chapterListDTOArray);
    if (left.isEmpty())
        return;
    // The price is summed over the unopened chapters: rows priced 3 and 5 give 8, shown next to
    // the user's coins.
    int total = 0;
    for (const VEXODownloadChapterDTO& row : left)
        total += row.price();
    VEXOChapterAlerts::showWholeBook(total, VEXOAppGlobalData::shareAppGlobalData().user().userCoin(), this);
}

void VEXOComicHomePageView::sendPurchase(int buyType, const QStringList& chapterIds)
{
    if (!m_comicDTO || chapterIds.isEmpty())
        return;
    // The price list is built only when the purchase asks for it, from the rows current at that
    // moment.
    const bool sent = m_purchase->buy(m_comicDTO->comicId(), chapterIds, [this]() {
        QList<VEXOChapterPrice> prices;
        prices.reserve(m_chapterListDTOArray.size());
        for (const VEXODownloadChapterDTO& row : m_chapterListDTOArray)
            prices.append({ row.chapterId(), row.price() });
        return prices;
    });
    // The buy type is kept only for a request that was sent, so a refused call leaves m_buyType
    // unchanged.
    if (sent)
        m_buyType = buyType;
}

void VEXOComicHomePageView::purchaseAnswered(int result)
{
    // Cleared on every answer, so an old offer's ids are never bought twice.
    m_comicChapter_Array.clear();
    if (VEXOChapterPurchase::Result(result) == VEXOChapterPurchase::Result::Bought) {
        // The notice keeps the buy type and comic before m_buyType is reset, and the comic data is
        // then requested again.
        m_buyNotice = BuyNotice { m_buyType, m_comicId };
        m_buyType = BuyNone;
        sendComicRequest(QStringLiteral("正在更新数据"));
        return;
    }
    m_buyType = BuyNone;
}

void VEXOComicHomePageView::requestBuy_comicData()
{
    // The older purchase path sends the pending chapter ids from the last offer under a progress
    // indicator.
    m_comicBuy_ChapterService->setComicId(m_comicId);
    m_comicBuy_ChapterService->setChapterIdArray(m_comicChapter_Array);
    VEXOApplicationShell::shared().showOrvoProgressHUD(QStringLiteral("正在购买..."));
    m_comicBuy_ChapterService->asynchronousRequestWithDelegate(this);
}

void VEXOComicHomePageView::legacyPurchaseAnswered(const QString& error)
{
    // Both answers close the indicator: no later answer is waited for.
    VEXOApplicationShell::shared().closeOrvoProgressHUD();
    const std::optional<QJsonObject>& reply = m_comicBuy_ChapterService->data();
    // Success needs no error text, a reply and code 1. The server's message then goes to the
    // status bar and the page data is reloaded.
    if (error.isEmpty() && reply && VEXOReplyValue::integer(*reply, QStringLiteral("code")) == 1) {
        VEXOUtility::noticeWithStatusBarWithString(VEXOReplyValue::text(*reply, QStringLiteral("message")));
        beginRequestData();
        return;
    }
    const QString message = reply ? VEXOReplyValue::text(*reply, QStringLiteral("message")) : QString();
    // Failure shows the server's message, or a fixed text when the message is empty or there is no
    // reply.
    VEXOChapterAlerts::showNotice(message.isEmpty() ? QStringLiteral("购买失败") : message,
        QStringLiteral("温馨提醒"));
}
