// The web shelf sync of the shelf list.

#include "library/VEXOBoolshelf.h"

#include "common/VEXOSaveFailure.h"
#include "common/VEXOUtility.h"
#include "library/VEXOBookshelfPendingDeletes.h"
#include "library/VEXOBookshelfSyncRecords.h"
#include "platform/AlertView.h"
#include "platform/ImageButton.h"
#include "platform/ProgressHUD.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOSystemConfig.h"
#include "store/VEXOBookShelfManager.h"

#include <QSet>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("温馨提醒");
const QString kOffline = QStringLiteral("网络死掉了，请揉捏客户端或刷新重试");

} // namespace

QString VEXOBoolshelf::comicIdsData() const
{
    return VEXOBookshelfSyncRecords::addRecords(m_bookShelfManager.getAllBookshelf());
}

QString VEXOBoolshelf::deleteComicIdsDate(const std::optional<VEXOBookShelf>& entry)
{
    return VEXOBookshelfSyncRecords::deleteRecord(entry);
}

void VEXOBoolshelf::bookshelfCogradient()
{
    // The person may have seen the network come back a moment ago: it is
    // asked afresh, never taken from an older answer. Taps while it is
    // being asked add nothing.
    if (m_syncProbing)
        return;
    m_syncProbing = true;
    VEXOUtility::probeNetworkAfresh(this, [this](bool reachable) {
        m_syncProbing = false;
        askToSync(reachable);
    });
}

void VEXOBoolshelf::askToSync(bool reachable)
{
    if (!reachable) {
        VEXOUtility::requestAtlerMessage(kOffline, kTitle, nullptr);
        return;
    }
    const QString message = VEXOAppGlobalData::shareAppGlobalData().user().isLogin()
        ? QStringLiteral("同步书架将把墨狐社网站上您的书架中收藏的漫画加入本地书架，您确定要同步吗？")
        : QStringLiteral("同步书架将把墨狐社网站上您的书架中收藏的漫画加入本地书架，本功能需要登录后才能使用，您确定登录吗？");
    // No cancel button: "确定" is 0 and "取消" is 1.
    auto* alert = new platform::AlertView(kTitle, message, this, QString(),
        { QStringLiteral("确定"), QStringLiteral("取消") });
    alert->setTag(kSyncAlertTag);
    alert->show();
}

void VEXOBoolshelf::alertView(platform::AlertView* alertView, int buttonIndex)
{
    Q_UNUSED(alertView);
    if (buttonIndex != 0)
        return;
    if (!VEXOAppGlobalData::shareAppGlobalData().user().isLogin()) {
        loginJump();
        return;
    }
    sendSync();
}

void VEXOBoolshelf::sendSync()
{
    if (m_synchronousBtn)
        m_synchronousBtn->setEnabled(false);
    sendRecords(true, comicIdsData());
}

void VEXOBoolshelf::deleteBookshelfSever(const VEXOBookShelf& entry)
{
    sendRecords(false, deleteComicIdsDate(entry));
    showDeleteOverlay();
}

void VEXOBoolshelf::showDeleteOverlay()
{
    if (!m_deleteOverlay) {
        m_deleteOverlay = platform::ProgressHUD::showHUDAddedTo(m_bookshelfTableView, true);
        m_deleteOverlay->setMode(platform::ProgressHUD::Mode::Indeterminate);
        m_deleteOverlay->setDimBackground(false);
    }
    m_deleteOverlay->setLabelText(QStringLiteral("正从书架删除..."));
}

void VEXOBoolshelf::hideDeleteOverlayWhenDone()
{
    if (m_deleteOverlay && !deleteInFlight() && m_deletesBeingKept.isEmpty())
        m_deleteOverlay->hide(true);
}

void VEXOBoolshelf::sendRecords(bool isSync, const QString& records)
{
    ShelfRequest request;
    request.isSync = isSync;
    request.userId = VEXOAppGlobalData::shareAppGlobalData().user().userId();
    // Deletes the site has not heard of go first, so that the answer no
    // longer lists those comics.
    request.pendingDeletes = VEXOBookshelfPendingDeletes::recordsOf(request.userId);
    // A delete was kept before it was sent (deleteABookshelf): it goes out
    // once, among the kept ones.
    const bool kept = !isSync && request.pendingDeletes.contains(records);
    request.service = std::make_unique<VEXOBookShelfInfoSynchronizationService>();
    request.service->setComicIdsDate(request.pendingDeletes.join(QString()) + (kept ? QString() : records));
    VEXOBookShelfInfoSynchronizationService* service = request.service.get();
    m_requests.push_back(std::move(request));
    service->asynchronousRequestWithDelegate(this);
}

bool VEXOBoolshelf::syncInFlight() const
{
    return std::any_of(m_requests.begin(), m_requests.end(), [](const ShelfRequest& r) { return r.isSync; });
}

bool VEXOBoolshelf::deleteInFlight() const
{
    return std::any_of(m_requests.begin(), m_requests.end(), [](const ShelfRequest& r) { return !r.isSync; });
}

void VEXOBoolshelf::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    const auto it = std::find_if(m_requests.begin(), m_requests.end(),
        [service](const ShelfRequest& r) { return r.service.get() == service; });
    if (it == m_requests.end())
        return;
    ShelfRequest request = std::move(*it);
    m_requests.erase(it);
    // The request object goes with `request` at the end of this call; the
    // request base allows that from inside its callback.
    finishRequest(std::move(request), error);
}

void VEXOBoolshelf::finishRequest(ShelfRequest request, const QString& error)
{
    hideDeleteOverlayWhenDone();

    // A delete the site did not take (no answer, an error page, a refusal)
    // stays kept for the next request, as it was kept before it was sent:
    // nothing needs writing now, when the disk may be full.
    const bool taken = error.isEmpty() && VEXOBookshelfSyncRecords::isSuccess(request.service->data());

    if (!error.isEmpty()) {
        VEXOUtility::requestAtlerMessage(
            VEXOUtility::isExistenceNetwork() ? QStringLiteral("请求服务器失败，网络信号不是太好哟~") : kOffline, kTitle,
            nullptr);
    } else if (!taken) {
        VEXOUtility::requestAtlerMessage(QStringLiteral("同步失败，请检查网络设置"), kTitle, nullptr);
    } else {
        VEXOBookshelfPendingDeletes::forget(request.userId, request.pendingDeletes);
        const Merged merged = handleSynToTheLocalBookShelf(getBookshelfInfoSyn(*request.service->data()));
        if (!merged.stored) {
            // After a delete too: the comics its answer brought are not on
            // the shelf, and the person would not know why.
            VEXOSaveFailure::show(
                this, QStringLiteral("未能同步到本地"), QStringLiteral("同步到本地失败，请稍后重试"));
        } else if (request.isSync) {
            VEXOUtility::requestAtlerMessage(merged.added != 0
                    ? QStringLiteral("已从墨狐网站同步%1本漫画到本地").arg(merged.added)
                    : QStringLiteral("墨狐社网站没有可以同步的收藏漫画"),
                kTitle, nullptr);
        }
        updateSort();
    }

    if (m_synchronousBtn && !syncInFlight())
        m_synchronousBtn->setEnabled(true);
}

QList<VEXOBookShelf> VEXOBoolshelf::getBookshelfInfoSyn(const QJsonObject& reply) const
{
    return VEXOBookshelfSyncRecords::entriesFromReply(reply, QDateTime::currentDateTime());
}

VEXOBoolshelf::Merged VEXOBoolshelf::handleSynToTheLocalBookShelf(const QList<VEXOBookShelf>& entries)
{
    const QList<VEXOBookShelf>& shelf = m_bookShelfManager.getAllBookshelf();
    QSet<QString> shelfIds;
    for (const VEXOBookShelf& entry : shelf)
        shelfIds.insert(entry.comicId());
    const QList<VEXOBookShelf> added = VEXOBookshelfSyncRecords::entriesToAdd(
        entries, shelfIds, int(shelf.size()), VEXOSystemConfig::getMaxBookshelfCapacity());
    // Only what the store kept is told as synced: the manager shows no
    // entry it could not store, and the next start would not have it. (An
    // empty merge loses nothing, whatever else the save carried.)
    if (!m_bookShelfManager.addBookshelfList(added) && !added.isEmpty())
        return { 0, false };
    return { int(added.size()), true };
}
