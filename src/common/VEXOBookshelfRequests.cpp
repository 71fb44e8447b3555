#include "common/VEXOBookshelfRequests.h"

#include "common/VEXOBookshelfRemoval.h"
#include "common/VEXOSaveFailure.h"
#include "common/VEXOUtility.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOSystemConfig.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXOBookshelfPendingDeletes.h"
#include "store/VEXOBookshelfSyncRecords.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("温馨提醒");

} // namespace

VEXOBookshelfRequests::VEXOBookshelfRequests(VEXOBookShelfManager& shelf,
    std::function<void(const Answer&)> answered)
    : m_shelf(shelf)
    , m_answered(std::move(answered))
{
}

// The requests go with their objects: no answer follows.
VEXOBookshelfRequests::~VEXOBookshelfRequests() = default;

void VEXOBookshelfRequests::send(bool isSync, const QString& records)
{
    Request request;
    request.isSync = isSync;
    request.userId = VEXOAppGlobalData::shareAppGlobalData().user().userId();
    // Deletes the site has not heard of go first, so that the answer no
    // longer lists those comics.
    request.pendingDeletes = VEXOBookshelfRemoval::standingDeletes(m_shelf, request.userId);
    // A delete is kept before it is sent: it goes out once, among the kept
    // ones.
    const bool kept = !isSync && request.pendingDeletes.contains(records);
    request.service = std::make_unique<VEXOBookShelfInfoSynchronizationService>();
    request.service->setComicIdsDate(request.pendingDeletes.join(QString()) + (kept ? QString() : records));
    VEXOBookShelfInfoSynchronizationService* service = request.service.get();
    m_requests.push_back(std::move(request));
    service->asynchronousRequestWithDelegate(this);
}

bool VEXOBookshelfRequests::syncInFlight() const
{
    return std::any_of(m_requests.begin(), m_requests.end(), [](const Request& r) { return r.isSync; });
}

bool VEXOBookshelfRequests::deleteInFlight() const
{
    return std::any_of(m_requests.begin(), m_requests.end(), [](const Request& r) { return !r.isSync; });
}

void VEXOBookshelfRequests::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    const auto it = std::find_if(
        m_requests.begin(), m_requests.end(), [service](const Request& r) { return r.service.get() == service; });
    if (it == m_requests.end())
        return;
    // The request object goes with `request` at the end of this call; the
    // request base allows that from inside its callback.
    const Request request = std::move(*it);
    m_requests.erase(it);

    Answer answer;
    answer.isSync = request.isSync;
    answer.error = error;
    // A delete the site did not take (no answer, an error page, a refusal)
    // stays kept for the next request, as it was kept before it was sent:
    // nothing needs writing now, when the disk may be full.
    answer.taken = error.isEmpty() && VEXOBookshelfSyncRecords::isSuccess(request.service->data());
    if (answer.taken) {
        VEXOBookshelfPendingDeletes::forget(request.userId, request.pendingDeletes);
        const QList<VEXOBookShelf> rows
            = VEXOBookshelfSyncRecords::entriesFromReply(*request.service->data(), QDateTime::currentDateTime());
        const Merged merged = merge(m_shelf, rows);
        answer.added = merged.added;
        answer.stored = merged.stored;
    }
    if (m_answered)
        m_answered(answer);
}

VEXOBookshelfRequests::Merged VEXOBookshelfRequests::merge(VEXOBookShelfManager& shelf,
    const QList<VEXOBookShelf>& entries)
{
    const QList<VEXOBookShelf>& onShelf = shelf.getAllBookshelf();
    QSet<QString> shelfIds;
    for (const VEXOBookShelf& entry : onShelf)
        shelfIds.insert(entry.comicId());
    const QList<VEXOBookShelf> added = VEXOBookshelfSyncRecords::entriesToAdd(
        entries, shelfIds, int(onShelf.size()), VEXOSystemConfig::getMaxBookshelfCapacity());
    // Only what the store kept is told as synced: the manager shows no
    // entry it could not store, and the next start would not have it. (An
    // empty merge loses nothing, whatever else the save carried.)
    if (!shelf.addBookshelfList(added) && !added.isEmpty())
        return { 0, false };
    return { int(added.size()), true };
}

void VEXOBookshelfRequests::tellFailure(const Answer& answer, QWidget* view)
{
    if (!answer.error.isEmpty()) {
        VEXOUtility::requestAtlerMessage(VEXOUtility::isExistenceNetwork()
                ? QStringLiteral("请求服务器失败，网络信号不是太好哟~")
                : QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"),
            kTitle, nullptr);
    } else if (!answer.taken) {
        VEXOUtility::requestAtlerMessage(QStringLiteral("同步失败，请检查网络设置"), kTitle, nullptr);
    } else if (!answer.stored) {
        // After a delete too: the comics its answer brought are not on the
        // shelf, and the person would not know why.
        VEXOSaveFailure::show(view, QStringLiteral("未能同步到本地"), QStringLiteral("同步到本地失败，请稍后重试"));
    }
}
