// The web shelf sync of the shelf list.

#include "library/VEXOBoolshelf.h"

#include "common/VEXOUtility.h"
#include "store/VEXOBookshelfSyncRecords.h"
#include "platform/AlertView.h"
#include "platform/ImageButton.h"
#include "platform/ProgressHUD.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOBookShelfManager.h"

namespace {

const QString kTitle = QStringLiteral("温馨提醒");
const QString kOffline = QStringLiteral("网络死掉了，请揉捏客户端或刷新重试");

} // namespace

// Builds the add records of every entry on the local shelf, taken fresh from the manager at each
// call; sendSync sends this text as a sync's body.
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
    // Set before the probe starts, so any tap that comes while the probe runs returns at the check
    // above. The callback clears it before asking, so the next tap probes again.
    m_syncProbing = true;
    VEXOUtility::probeNetworkAfresh(this, [this](bool reachable) {
        m_syncProbing = false;
        askToSync(reachable);
    });
}

void VEXOBoolshelf::askToSync(bool reachable)
{
    // Without a network only the offline message shows; no confirmation is built and nothing is
    // sent.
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
    // Only index 0 ("确定") goes on; "取消" and any other index end here.
    if (buttonIndex != 0)
        return;
    // The sign-in is checked again at the tap, not taken from when the alert was built. A
    // signed-out user is sent to sign in, and nothing is synced.
    if (!VEXOAppGlobalData::shareAppGlobalData().user().isLogin()) {
        loginJump();
        return;
    }
    sendSync();
}

void VEXOBoolshelf::sendSync()
{
    // The button stays disabled until shelfAnswered finds no sync still waiting for its answer.
    if (m_synchronousBtn)
        m_synchronousBtn->setEnabled(false);
    m_shelfRequests.send(true, comicIdsData());
}

void VEXOBoolshelf::deleteBookshelfSever(const VEXOBookShelf& entry)
{
    m_shelfRequests.send(false, deleteComicIdsDate(entry));
    // The overlay goes up after the send. It stays until an answer finds no delete in flight and
    // no delete record still being kept.
    showDeleteOverlay();
}

void VEXOBoolshelf::showDeleteOverlay()
{
    // The QPointer becomes null once the overlay is gone, so a new one is made then. A second
    // delete while one is up only sets the label again, so both deletes share one overlay.
    if (!m_deleteOverlay) {
        m_deleteOverlay = platform::ProgressHUD::showHUDAddedTo(m_bookshelfTableView, true);
        m_deleteOverlay->setMode(platform::ProgressHUD::Mode::Indeterminate);
        m_deleteOverlay->setDimBackground(false);
    }
    m_deleteOverlay->setLabelText(QStringLiteral("正从书架删除..."));
}

void VEXOBoolshelf::hideDeleteOverlayWhenDone()
{
    if (m_deleteOverlay && !m_shelfRequests.deleteInFlight() && m_deletesBeingKept.isEmpty())
        m_deleteOverlay->hide(true);
}

void VEXOBoolshelf::shelfAnswered(const VEXOBookshelfRequests::Answer& answer)
{
    // Every answer, of a sync or a delete, checks the overlay first, and failures are reported
    // before anything else.
    hideDeleteOverlayWhenDone();
    VEXOBookshelfRequests::tellFailure(answer, this);
    if (answer.taken) {
        if (answer.stored && answer.isSync) {
            // For example, added 3 gives the "同步3本" message; added 0 gives the nothing-to-sync
            // message. A delete's answer shows neither message.
            VEXOUtility::requestAtlerMessage(answer.added != 0
                    ? QStringLiteral("已从墨狐网站同步%1本漫画到本地").arg(answer.added)
                    : QStringLiteral("墨狐社网站没有可以同步的收藏漫画"),
                kTitle, nullptr);
        }
        updateSort();
    }
    if (m_synchronousBtn && !m_shelfRequests.syncInFlight())
        m_synchronousBtn->setEnabled(true);
}

QList<VEXOBookShelf> VEXOBoolshelf::getBookshelfInfoSyn(const QJsonObject& reply) const
{
    // Each entry built from the reply is stamped with the current time.
    return VEXOBookshelfSyncRecords::entriesFromReply(reply, QDateTime::currentDateTime());
}

VEXOBoolshelf::Merged VEXOBoolshelf::handleSynToTheLocalBookShelf(const QList<VEXOBookShelf>& entries)
{
    return VEXOBookshelfRequests::merge(m_bookShelfManager, entries);
}
