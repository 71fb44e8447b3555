#include "store/VEXOBookShelfManager.h"

#include "model/BookshelfFields.h"
#include "platform/NotificationCenter.h"
#include "platform/PoolEnd.h"
#include "platform/ThreadHandOff.h"
#include "service/NetworkReachability.h"
#include "service/VEXOCheckComicUpdateService.h"
#include "model/VEXOReplyValue.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOSystemConfig.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QUrl>

namespace {

// Whether the application server answers, asked on the calling worker
// thread (it waits for the probe there).
bool applicationServerReachable(const QString& webServiceUrlBase)
{
    const QUrl url(webServiceUrlBase);
    const quint16 port = quint16(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
    const std::unique_ptr<NetworkReachability> probe = NetworkReachability::reachabilityWithHostName(url.host(), port);
    return probe && probe->currentReachabilityStatus() != NetworkReachability::NotReachable;
}

// How long the manager, when it goes away, waits at most for a check still
// running; it asks the check to end first, so this is only a safety net.
constexpr unsigned long kWorkerWaitMs = 30000;

} // namespace

// What the worker of the update check shares with the manager: the manager
// while it exists. The worker posts its answer with the mutex held, so the
// manager cannot be destroyed in between; the manager clears the pointer
// first thing when it goes away, and its pending answer goes with it.
struct VEXOBookShelfManager::WorkerLink {
    QMutex mutex;
    VEXOBookShelfManager* manager = nullptr;
};

VEXOBookShelfManager::VEXOBookShelfManager(VEXOPersistenceManager& fileStore, QObject* parent)
    : QObject(parent)
    , m_databaseManager(fileStore.databaseManager())
{
    getAllBookshelfFromDB();
}

VEXOBookShelfManager::~VEXOBookShelfManager()
{
    if (m_workerLink) {
        QMutexLocker locker(&m_workerLink->mutex);
        m_workerLink->manager = nullptr;
    }
    // A check still running is cut short: its transfer ends within the
    // client's interrupt poll, so quitting is never held by the network.
    if (m_worker)
        m_worker->requestInterruption();
    if (m_worker && !m_worker->wait(kWorkerWaitMs)) {
        // It touches nothing of ours any more; let it end on its own.
        qWarning() << "shelf update check still running; left to finish on its own";
        m_worker->setParent(nullptr);
        QObject::connect(m_worker.get(), &QThread::finished, m_worker.get(), &QObject::deleteLater);
        m_worker.release();
    } else if (m_worker) {
        platform::endThread(m_worker);
    }
}

void VEXOBookShelfManager::getAllBookshelfFromDB()
{
    const QList<Bookshelf*> rows = m_databaseManager.getAllBookshelf();
    m_bookshelfListArray.reserve(m_bookshelfListArray.size() + rows.size());
    for (const Bookshelf* row : rows) {
        VEXOBookShelf entry;
        bookshelffields::copy(*row, entry);
        m_bookshelfListArray.append(entry);
    }
    postLatestCountChange();
}

int VEXOBookShelfManager::indexOfComic(const QString& comicId) const
{
    for (int i = 0; i < m_bookshelfListArray.size(); ++i) {
        if (m_bookshelfListArray.at(i).comicId() == comicId)
            return i;
    }
    return -1;
}

std::optional<VEXOBookShelf> VEXOBookShelfManager::getBookshelfWithComicId(const QString& comicId) const
{
    const int i = indexOfComic(comicId);
    if (i < 0)
        return std::nullopt;
    return m_bookshelfListArray.at(i);
}

bool VEXOBookShelfManager::addBookshelf(const VEXOBookShelf& entry)
{
    return addBookshelfList({ entry });
}

bool VEXOBookShelfManager::addBookshelfList(const QList<VEXOBookShelf>& entries)
{
    // Entries that could not be stored are not shown on the shelf either:
    // they would be gone at the next start.
    if (!m_databaseManager.addBookshelfWithBookshelfList(entries))
        return false;
    m_bookshelfListArray.append(entries);
    postLatestCountChange();
    return true;
}

bool VEXOBookShelfManager::updateBookshelf(const VEXOBookShelf& entry)
{
    return updateBookshelfList({ entry });
}

bool VEXOBookShelfManager::updateBookshelfList(const QList<VEXOBookShelf>& entries)
{
    // The shelf shows only what is stored (a last-read chapter, an update
    // mark): changes the store could not keep leave the entries as they
    // were, as the next start would find them.
    if (!m_databaseManager.updateBookshelfWithBookshelfList(entries))
        return false;
    for (const VEXOBookShelf& entry : entries) {
        const int i = indexOfComic(entry.comicId());
        if (i >= 0)
            m_bookshelfListArray[i] = entry;
    }
    postLatestCountChange();
    return true;
}

bool VEXOBookShelfManager::deleteBookshelfOfComic(const QString& comicId)
{
    const int i = indexOfComic(comicId);
    if (i < 0)
        return false;
    const bool hadUpdate = m_bookshelfListArray.at(i).isHasUpdate();
    // An entry whose row could not be removed stays on the shelf: it would
    // be back at the next start.
    if (!m_databaseManager.deleteBookshelf(m_bookshelfListArray.at(i)))
        return false;
    m_bookshelfListArray.removeAt(i);
    if (hadUpdate)
        postLatestCountChange();
    return true;
}

void VEXOBookShelfManager::calculateLatestCount()
{
    postLatestCountChange();
}

void VEXOBookShelfManager::postLatestCountChange()
{
    platform::NotificationCenter::defaultCenter().postNotification(
        QString::fromLatin1(kBookshelfLatestCountChangeNotification), this);
}

// Daily update check ---------------------------------------------------------

bool VEXOBookShelfManager::isUpdateCheckDue(const QDateTime& lastCheck, const QDateTime& now)
{
    if (!lastCheck.isValid())
        return true;
    return lastCheck.secsTo(now) > kUpdateCheckIntervalSecs;
}

VEXOBookShelfManager::UpdateCheckSnapshot VEXOBookShelfManager::updateCheckSnapshot() const
{
    UpdateCheckSnapshot snapshot;
    for (const VEXOBookShelf& entry : m_bookshelfListArray) {
        snapshot.comicIds.append(entry.comicId());
        const QDateTime time = entry.updateTime();
        snapshot.updateTimes.append(QString::number(time.isValid() ? time.toSecsSinceEpoch() : 0));
    }
    return snapshot;
}

bool VEXOBookShelfManager::syncBookshelfFromServer(const VEXOHttpBaseWebService::CommonItems& commonItems)
{
    if (m_updateCheckStarted)
        return false;
    m_updateCheckStarted = true;
    m_updateCheckRunning = true;

    const UpdateCheckSnapshot snapshot = updateCheckSnapshot();
    m_workerLink = std::make_shared<WorkerLink>();
    m_workerLink->manager = this;
    m_worker.reset(QThread::create([link = m_workerLink, snapshot = snapshot, commonItems = commonItems]() mutable {
        bool replyArrived = false;
        QJsonArray items;
        if (applicationServerReachable(commonItems.webServiceUrlBase)
            && !QThread::currentThread()->isInterruptionRequested()) {
            // Made here, off the main thread, so that it reads nothing shared.
            VEXOCheckComicUpdateService service;
            service.setCommonItems(commonItems);
            service.setComicIdList(snapshot.comicIds);
            service.setUpdateTimeList(snapshot.updateTimes);
            service.synchronousRequest();
            replyArrived = service.error().isEmpty();
            if (replyArrived && service.data())
                items = VEXOReplyValue::list(*service.data(), QStringLiteral("data"));
        }
        {
            QMutexLocker locker(&link->mutex);
            // The call object is counted by Qt (atomically, out of
            // ThreadSanitizer's sight): this thread may drop the last count
            // after the main thread ran it, inside Qt's queueing, which the
            // sanitizer would take for a race with the run. The call is
            // handed over (handedOff) and this thread's drop is as unseen as
            // Qt's own.
            if (VEXOBookShelfManager* manager = link->manager) {
                platform::unseenAccesses([&] {
                    QMetaObject::invokeMethod(manager, platform::handedOff([manager, replyArrived, items] {
                        manager->finishUpdateCheck(replyArrived, items);
                    }), Qt::QueuedConnection);
                });
            }
        }
        // Dropped here, as the check ends: the thread object, deleted later
        // on the main thread (endThread), then holds nothing of ours.
        link.reset();
        snapshot = {};
        commonItems = {};
    }));
    m_worker->setObjectName(QStringLiteral("shelf update check"));
    m_worker->start();
    return true;
}

void VEXOBookShelfManager::updateBookshelfToDBFromServer(const QJsonArray& items)
{
    QList<VEXOBookShelf> changed;
    for (const QJsonValue& value : items) {
        const QJsonObject item = VEXOReplyValue::object(value);
        const QString comicId = VEXOReplyValue::text(item, QStringLiteral("comic_id"));
        const int i = comicId.isEmpty() ? -1 : indexOfComic(comicId);
        if (i < 0)
            continue;
        // A copy: the list changes only once the store has kept it.
        VEXOBookShelf entry = m_bookshelfListArray.at(i);
        entry.setComicName(VEXOReplyValue::text(item, QStringLiteral("name")));
        entry.setCoverUrl(VEXOReplyValue::text(item, QStringLiteral("cover")));
        entry.setUpdateTime(VEXOReplyValue::time(item, QStringLiteral("last_update_time")));
        entry.setLatestUpdateChapterId(VEXOReplyValue::text(item, QStringLiteral("last_update_chapter_id")));
        entry.setLatestUpdateChapterName(VEXOReplyValue::text(item, QStringLiteral("last_update_chapter_name")));
        entry.setIsHasUpdate(true);
        changed.append(entry);
    }
    if (!changed.isEmpty())
        updateBookshelfList(changed);
}

void VEXOBookShelfManager::finishUpdateCheck(bool replyArrived, const QJsonArray& items)
{
    m_updateCheckRunning = false;
    if (replyArrived)
        updateBookshelfToDBFromServer(items);
    emit updateCheckFinished(replyArrived);
}

VEXOBookShelfManager& VEXOBookShelfManager::installInto(VEXOAppGlobalData& data, VEXOPersistenceManager& fileStore)
{
    auto manager = std::make_shared<VEXOBookShelfManager>(fileStore);
    // A check that got a reply counts as done for a day, whatever the reply
    // held; without a reply the next start tries again.
    QObject::connect(manager.get(), &VEXOBookShelfManager::updateCheckFinished, manager.get(),
        [&data](bool replyArrived) {
            if (!replyArrived)
                return;
            data.appStatus().setBookshelfUpdateTime(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch()));
            data.saveAppStatusLater(nullptr, [](bool saved) {
                if (!saved)
                    qWarning() << "the time of the shelf check could not be saved";
            });
        });
    data.setBookShelfManager(manager);
    startDailyShelfCheck(data, QDateTime::currentDateTime());
    return *manager;
}

bool VEXOBookShelfManager::startDailyShelfCheck(VEXOAppGlobalData& data, const QDateTime& now)
{
    if (!isUpdateCheckDue(data.appStatus().bookshelfUpdateTime(), now))
        return false;
    // The request's common items come from `data` itself: it need not be the
    // process-wide global data (tests make their own).
    VEXOHttpBaseWebService::CommonItems items;
    items.webServiceUrlBase = VEXOSystemConfig::getWebServiceUrlBase();
    if (data.user().isLogin())
        items.key = data.user().key();
    items.version = VEXOSystemConfig::getWebServiceVersion();
    items.deviceId = data.appStatus().deviceId();
    return data.bookShelfManager().syncBookshelfFromServer(items);
}
