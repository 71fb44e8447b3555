/*
 * Runs named HTTP requests through the platform HTTP client under a cap on concurrent transfers,
 * and keeps each request's delegates and callback blocks with its task. addRequest stores a
 * waiting task and queues its identifier; startNextRequest runs on the main thread and moves
 * waiting identifiers into the running set until the cap is reached, launching each one. Each
 * client callback carries the identifier and the transfer id, and it is dropped once the task's
 * current id differs. Completion, pause, remove, restart and cap changes all call startNextRequest
 * again. One recursive lock guards every list, and listeners are called after it is released.
 */
#include "service/NoxHTTPRequestQueue.h"

#include "platform/HttpClient.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcRequestQueue, "inkfox.requestqueue")

using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResult;

NoxHTTPRequestQueue::NoxHTTPRequestQueue(QObject* parent)
    : QObject(parent)
{
}

NoxHTTPRequestQueue::~NoxHTTPRequestQueue()
{
    // Each task with a live transfer is cancelled detached; stopTransfer skips tasks whose id is
    // already 0.
    QMutexLocker lock(&m_recursiveLock);
    for (const Task& task : std::as_const(m_requestQueueArr))
        stopTransfer(*task);
}

NoxHTTPRequestQueue& NoxHTTPRequestQueue::defaultQueue()
{
    // Built once by this lambda inside a function-local static, so concurrent first calls still
    // create a single queue.
    static NoxHTTPRequestQueue* queue = [] {
        auto* q = new NoxHTTPRequestQueue;
        // Without an application object the queue stays on the creating thread and has no parent.
        if (auto* app = QCoreApplication::instance()) {
            // Lives on the main thread, where its transfers report, and goes
            // away with the application object.
            q->moveToThread(app->thread());
            q->setParent(app);
        }
        return q;
    }();
    return *queue;
}

NoxHTTPRequestQueue::Task NoxHTTPRequestQueue::taskFor(const QString& identifier) const
{
    // Linear search; identifiers are unique because addTask rejects any identifier already
    // present.
    for (const Task& task : m_requestQueueArr) {
        if (task->identifier == identifier)
            return task;
    }
    return nullptr;
}

int NoxHTTPRequestQueue::stateOf(const NoxHTTPRequestQueueTaskEntity& task)
{
    // A missing or non-numeric value parses as 0, which reads as Waiting.
    return task.request.userInfo.value(QLatin1String(kStateKey)).toString().toInt();
}

void NoxHTTPRequestQueue::setState(NoxHTTPRequestQueueTaskEntity& task, int state)
{
    // Stored as text so that stateOf can parse it back; for example, Paused is stored as "2".
    task.request.userInfo.insert(QLatin1String(kStateKey), QString::number(state));
}

bool NoxHTTPRequestQueue::addRequest(const HttpRequest& request, const QString& identifier,
    NoxHTTPRequestQueueDelegate* delegate)
{
    // A null delegate still adds the task, only without a delegate.
    return addTask(request, identifier, [delegate](NoxHTTPRequestQueueTaskEntity& task) {
        if (delegate)
            task.requestQueueDelegateArr.append(NoxHTTPRequestQueueDelegateEntity(delegate));
    });
}

bool NoxHTTPRequestQueue::addRequest(const HttpRequest& request, const QString& identifier,
    NoxHTTPRequestResultBlock failBlock, NoxHTTPRequestResultBlock finishedBlock,
    NoxHTTPRequestProcessBlock processBlock)
{
    // The blocks are captured by reference, which holds because addTask calls this lambda before
    // it returns; null blocks are skipped.
    return addTask(request, identifier, [&](NoxHTTPRequestQueueTaskEntity& task) {
        if (failBlock)
            task.requestQueueFailureCallbackBlockArr.append(failBlock);
        if (finishedBlock)
            task.requestQueueFinishedCallbackBlockArr.append(finishedBlock);
        if (processBlock)
            task.requestQueueProcessCallbackBlockArr.append(processBlock);
    });
}

bool NoxHTTPRequestQueue::addTask(const HttpRequest& request, const QString& identifier,
    const std::function<void(NoxHTTPRequestQueueTaskEntity&)>& listeners)
{
    {
        QMutexLocker lock(&m_recursiveLock);
        // Duplicates are rejected in every state, finished and failed included, until the
        // identifier is removed.
        if (identifier.isEmpty())
            return false;
        if (taskFor(identifier)) {
            qCDebug(lcRequestQueue, "已经存在在队列中");
            return false;
        }
        auto task = std::make_shared<NoxHTTPRequestQueueTaskEntity>();
        task->identifier = identifier;
        task->request = request;
        // The request's own identifier is overwritten with the queue identifier.
        task->request.requestIdentifier = identifier;
        setState(*task, Waiting);
        listeners(*task);
        m_requestQueueArr.append(task);
        m_requestWaitingArr.append(identifier);
    }
    // Called after the lock scope ends; off the main thread it reposts itself.
    startNextRequest();
    return true;
}

void NoxHTTPRequestQueue::startNextRequest()
{
    // Off the main thread the call is queued as an event for the queue object's thread, so
    // starting happens there.
    if (!platform::isMainThread()) {
        QMetaObject::invokeMethod(this, &NoxHTTPRequestQueue::startNextRequest, Qt::QueuedConnection);
        return;
    }
    QMutexLocker lock(&m_recursiveLock);
    // Fills every free place, oldest waiting request first.
    while (m_requestRuningQueueDict.size() < m_maxConcurrentOperationCount
        && !m_requestWaitingArr.isEmpty()) {
        // With the cap at 3 and two running, one identifier is taken; the loop ends once the
        // running set holds 3 or the waiting list is empty.
        const QString identifier = m_requestWaitingArr.takeFirst();
        const Task task = taskFor(identifier);
        // Identifiers of removed tasks, or of tasks that are no longer waiting, leave the waiting
        // list without taking a slot.
        if (!task || stateOf(*task) != Waiting)
            continue;
        qCDebug(lcRequestQueue, "runing request %s", qUtf8Printable(identifier));
        // Marked running before launch so that the loop condition counts the slot.
        m_requestRuningQueueDict.insert(identifier);
        setState(*task, Running);
        launch(task);
    }
}

void NoxHTTPRequestQueue::launch(const Task& task)
{
    const QString identifier = task->identifier;
    // The id is known only once start() returns; no callback comes before.
    auto transfer = std::make_shared<HttpClient::RequestId>(0);

    // Each callback looks up its listeners afresh, so a delegate added or removed during a
    // transfer takes effect at the next callback.
    HttpClient::Callbacks callbacks;
    // delegatesOf copies the request and delegate list under the lock; the delegates are then
    // called without it.
    callbacks.started = [this, identifier, transfer] {
        HttpRequest request;
        const auto delegates = delegatesOf(identifier, *transfer, &request);
        for (auto* d : delegates)
            d->requestStarted(request);
    };
    callbacks.responseHeaders = [this, identifier, transfer](int status, const platform::HttpHeaderList& headers) {
        HttpRequest request;
        const auto delegates = delegatesOf(identifier, *transfer, &request);
        for (auto* d : delegates)
            d->requestDidReceiveResponseHeaders(request, status, headers);
    };
    callbacks.willRedirect = [this, identifier, transfer](const QUrl& url) {
        HttpRequest request;
        const auto delegates = delegatesOf(identifier, *transfer, &request);
        for (auto* d : delegates)
            d->requestWillRedirectToURL(request, url);
    };
    callbacks.redirected = [this, identifier, transfer] {
        HttpRequest request;
        const auto delegates = delegatesOf(identifier, *transfer, &request);
        for (auto* d : delegates)
            d->requestRedirected(request);
    };
    callbacks.dataReceived = [this, identifier, transfer](const QByteArray& data) {
        HttpRequest request;
        const auto delegates = delegatesOf(identifier, *transfer, &request);
        for (auto* d : delegates)
            d->requestDidReceiveData(request, data);
    };
    // Progress goes through onProgress, which turns cumulative counts into deltas.
    callbacks.downloadProgress = [this, identifier, transfer](qint64 received, qint64 total) {
        onProgress(identifier, *transfer, received, total, false);
    };
    callbacks.uploadProgress = [this, identifier, transfer](qint64 sent, qint64 total) {
        onProgress(identifier, *transfer, sent, total, true);
    };
    callbacks.finished = [this, identifier, transfer](const HttpResult& result) {
        onFinished(identifier, *transfer, result);
    };

    // resumedFrom records the bytes already in the partial file so the download fraction counts
    // them; the counters restart for the new run.
    task->resumedFrom = task->request.partialDownloadSize();
    task->received = task->sent = task->downloadSize = task->uploadSize = 0;
    *transfer = HttpClient::shared().start(task->request, this, std::move(callbacks));
    // Until this assignment both the task and the callbacks see id 0, which delegatesOf and
    // stopTransfer treat as no transfer.
    task->transfer = *transfer;
}

void NoxHTTPRequestQueue::stopTransfer(NoxHTTPRequestQueueTaskEntity& task)
{
    // Cleared first, so later callbacks of this run fail the id match and a second stop does
    // nothing.
    const HttpClient::RequestId id = task.transfer;
    task.transfer = 0;
    if (id == 0)
        return;
    // Detached: nothing of this run reaches the listeners any more. A
    // partial download file stays for a restart.
    if (platform::isMainThread())
        HttpClient::shared().cancel(id, true);
    else if (auto* app = QCoreApplication::instance())
        platform::runOnMainThread(app, [id] { HttpClient::shared().cancel(id, true); });
}

QList<NoxHTTPRequestQueueDelegate*> NoxHTTPRequestQueue::delegatesOf(const QString& identifier,
    HttpClient::RequestId transfer, HttpRequest* request) const
{
    QMutexLocker lock(&m_recursiveLock);
    QList<NoxHTTPRequestQueueDelegate*> out;
    const Task task = taskFor(identifier);
    // Id 0 means no live transfer, and a mismatch means an older run.
    if (!task || task->transfer != transfer || transfer == 0)
        return out;
    if (request)
        *request = task->request;
    // Entities whose delegate() yields null are skipped.
    for (const auto& entity : task->requestQueueDelegateArr) {
        if (auto* d = entity.delegate())
            out.append(d);
    }
    return out;
}

void NoxHTTPRequestQueue::onProgress(const QString& identifier, HttpClient::RequestId transfer,
    qint64 done, qint64 total, bool upload)
{
    HttpRequest request;
    QList<NoxHTTPRequestQueueDelegate*> delegates;
    QList<NoxHTTPRequestProcessBlock> blocks;
    qint64 delta = 0, growth = 0;
    double fraction = 0;
    {
        QMutexLocker lock(&m_recursiveLock);
        // The recursive lock lets delegatesOf relock here, so the listeners and the counters come
        // from one consistent state.
        delegates = delegatesOf(identifier, transfer, &request);
        const Task task = taskFor(identifier);
        if (!task || task->transfer != transfer)
            return;
        qint64& doneSoFar = upload ? task->sent : task->received;
        qint64& size = upload ? task->uploadSize : task->downloadSize;
        // The client reports running totals: received 300 then 1000 gives deltas 300 and 700, and
        // a repeated 1000 gives 0, so no byte callback is made.
        delta = done - doneSoFar;
        doneSoFar = done;
        // An unknown total (0 or less) is ignored. A first total of 5000 gives growth 5000, and an
        // unchanged total gives none.
        if (total > 0 && total != size) {
            growth = total - size;
            size = total;
        }
        if (!upload) {
            // For example, resumed from 4000 bytes with a run total of 6000 and 3000 done gives
            // (4000+3000)/(4000+6000) = 0.7; an unknown total gives 0.
            const qint64 whole = task->resumedFrom + total;
            fraction = total > 0 && whole > 0 ? double(task->resumedFrom + done) / double(whole) : 0.0;
            // Process blocks are called only for download progress.
            blocks = task->requestQueueProcessCallbackBlockArr;
        }
    }
    for (auto* d : delegates) {
        if (upload) {
            if (growth > 0)
                d->requestIncrementUploadSizeBy(request, growth);
            if (delta > 0)
                d->requestDidSendBytes(request, delta);
        } else {
            if (growth > 0)
                d->requestIncrementDownloadSizeBy(request, growth);
            if (delta > 0)
                d->requestDidReceiveBytes(request, delta);
            // setProgress is called on every download event, even when no bytes were added.
            d->setProgress(request, fraction);
        }
    }
    for (const auto& block : blocks)
        (*block)(request, fraction);
}

void NoxHTTPRequestQueue::onFinished(const QString& identifier, HttpClient::RequestId transfer,
    const HttpResult& result)
{
    // Success is decided by hasReply() alone; no status code is checked here.
    const bool finished = result.hasReply();
    HttpRequest request;
    QList<NoxHTTPRequestQueueDelegate*> delegates;
    QList<NoxHTTPRequestResultBlock> blocks;
    {
        QMutexLocker lock(&m_recursiveLock);
        delegates = delegatesOf(identifier, transfer, &request);
        const Task task = taskFor(identifier);
        if (!task || task->transfer != transfer)
            return; // an earlier run of a restarted identifier
        qCDebug(lcRequestQueue, finished ? "requestFinished" : "requestFailed");
        setState(*task, finished ? Finished : Failed);
        request = task->request;
        // Cleared so that any later callback from this run is dropped.
        task->transfer = 0;
        m_requestRuningQueueDict.remove(identifier);
        (finished ? m_requestFinishedDict : m_requestFailedDict).insert(identifier);
        // Copied so the blocks run after the lock is released and may call back into the queue.
        blocks = finished ? task->requestQueueFinishedCallbackBlockArr
                          : task->requestQueueFailureCallbackBlockArr;
    }
    for (auto* d : delegates) {
        if (finished)
            d->requestFinished(request, result);
        else
            d->requestFailed(request, result);
    }
    for (const auto& block : blocks)
        (*block)(request, result);
    // The slot freed above goes to the next waiting request.
    startNextRequest();
}

bool NoxHTTPRequestQueue::removeRequestWithIdentifier(const QString& identifier)
{
    {
        QMutexLocker lock(&m_recursiveLock);
        const Task task = taskFor(identifier);
        if (!task)
            return false;
        // The identifier is erased from every list and set, so it can be added again.
        stopTransfer(*task);
        m_requestQueueArr.removeAll(task);
        m_requestWaitingArr.removeAll(identifier);
        m_requestRuningQueueDict.remove(identifier);
        m_requestPausedDict.remove(identifier);
        m_requestFinishedDict.remove(identifier);
        m_requestFailedDict.remove(identifier);
    }
    startNextRequest();
    return true;
}

bool NoxHTTPRequestQueue::pauseRequestWithIdentifier(const QString& identifier)
{
    {
        QMutexLocker lock(&m_recursiveLock);
        const Task task = taskFor(identifier);
        // Only running tasks can be paused; a waiting task cannot.
        if (!task || stateOf(*task) != Running)
            return false;
        setState(*task, Paused);
        stopTransfer(*task);
        m_requestRuningQueueDict.remove(identifier);
        m_requestPausedDict.insert(identifier);
    }
    startNextRequest();
    return true;
}

bool NoxHTTPRequestQueue::restartRequestWithIdentifier(const QString& identifier,
    qint64* cachedPartialDownloadSize)
{
    {
        QMutexLocker lock(&m_recursiveLock);
        const Task task = taskFor(identifier);
        if (!task)
            return false;
        // Finished tasks cannot be restarted; they must be removed and added again.
        const int state = stateOf(*task);
        if (state != Paused && state != Failed)
            return false;

        // A fresh run of the same request: address, method, headers, body,
        // download paths, resume flag and user info carry over.
        stopTransfer(*task);
        task->request.requestIdentifier = identifier;
        setState(*task, Waiting);
        m_requestPausedDict.remove(identifier);
        m_requestFailedDict.remove(identifier);

        const HttpRequest& r = task->request;
        qCDebug(lcRequestQueue, "restart request %s", qUtf8Printable(identifier));
        qCDebug(lcRequestQueue, "%s", r.allowResumeForFileDownloads ? "YES" : "NO");
        qCDebug(lcRequestQueue, "downloadDestinationPath %s", qUtf8Printable(r.downloadDestinationPath));
        qCDebug(lcRequestQueue, "temporaryFileDownloadPath %s", qUtf8Printable(r.effectiveTemporaryPath()));
        qCDebug(lcRequestQueue, "requestMethod %s", r.method == HttpRequest::Method::Post ? "POST" : "GET");

        // Guards against a second waiting entry for the same identifier.
        if (!m_requestWaitingArr.contains(identifier))
            m_requestWaitingArr.append(identifier);
        // Read before the new run starts, so it reports the bytes on disk at this moment.
        if (cachedPartialDownloadSize)
            *cachedPartialDownloadSize = r.partialDownloadSize();
    }
    startNextRequest();
    return true;
}

QStringList NoxHTTPRequestQueue::allRequestArr() const
{
    QMutexLocker lock(&m_recursiveLock);
    QStringList out;
    for (const Task& task : m_requestQueueArr)
        out.append(task->identifier);
    return out;
}

QStringList NoxHTTPRequestQueue::currentRequestingArr() const
{
    QMutexLocker lock(&m_recursiveLock);
    // A QSet has no set order, so this list does not follow start order; the same holds for the
    // two lists below.
    return QStringList(m_requestRuningQueueDict.cbegin(), m_requestRuningQueueDict.cend());
}

QStringList NoxHTTPRequestQueue::didSuccessFinishedArr() const
{
    QMutexLocker lock(&m_recursiveLock);
    return QStringList(m_requestFinishedDict.cbegin(), m_requestFinishedDict.cend());
}

QStringList NoxHTTPRequestQueue::didFailedArr() const
{
    QMutexLocker lock(&m_recursiveLock);
    return QStringList(m_requestFailedDict.cbegin(), m_requestFailedDict.cend());
}

int NoxHTTPRequestQueue::requestStateWithIdentifier(const QString& identifier) const
{
    QMutexLocker lock(&m_recursiveLock);
    const Task task = taskFor(identifier);
    // An unknown identifier gives NotQueued (5).
    return task ? stateOf(*task) : NotQueued;
}

bool NoxHTTPRequestQueue::appendDelegateToSpecialRequestWithIdentifier(const QString& identifier,
    NoxHTTPRequestQueueDelegate* delegate)
{
    QMutexLocker lock(&m_recursiveLock);
    const Task task = taskFor(identifier);
    if (!task || !delegate)
        return false;
    const int state = stateOf(*task);
    // Completed tasks take no new delegates, and holds() rejects a delegate that is already
    // attached.
    if (state == Failed || state == Finished)
        return false;
    for (const auto& entity : task->requestQueueDelegateArr) {
        if (entity.holds(delegate))
            return false;
    }
    task->requestQueueDelegateArr.append(NoxHTTPRequestQueueDelegateEntity(delegate));
    return true;
}

bool NoxHTTPRequestQueue::removeDelegateFromSpecialRequestWithIdentifier(const QString& identifier,
    NoxHTTPRequestQueueDelegate* delegate)
{
    QMutexLocker lock(&m_recursiveLock);
    const Task task = taskFor(identifier);
    if (!task)
        return false;
    auto& list = task->requestQueueDelegateArr;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Only the first match is removed; appending prevents duplicates.
        if (list[i].holds(delegate)) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

namespace {

template <typename Block>
bool appendBlock(QList<Block>& list, const Block& block)
{
    // A null block, or one equal by the block type's == to a block already listed, is rejected.
    if (!block || list.contains(block))
        return false;
    list.append(block);
    return true;
}

template <typename Block>
bool removeBlock(QList<Block>& list, const Block& block)
{
    // removeOne drops the first equal block only.
    return block && list.removeOne(block);
}

} // namespace

bool NoxHTTPRequestQueue::appendFinishedBlockWithIdentifier(const QString& identifier,
    NoxHTTPRequestResultBlock block)
{
    QMutexLocker lock(&m_recursiveLock);
    const Task task = taskFor(identifier);
    // Same rule as for delegates: no blocks are added to failed or finished tasks.
    if (!task || stateOf(*task) == Failed || stateOf(*task) == Finished)
        return false;
    return appendBlock(task->requestQueueFinishedCallbackBlockArr, block);
}

bool NoxHTTPRequestQueue::appendFailBlockWithIdentifier(const QString& identifier,
    NoxHTTPRequestResultBlock block)
{
    QMutexLocker lock(&m_recursiveLock);
    const Task task = taskFor(identifier);
    if (!task || stateOf(*task) == Failed || stateOf(*task) == Finished)
        return false;
    return appendBlock(task->requestQueueFailureCallbackBlockArr, block);
}

bool NoxHTTPRequestQueue::appendProcessBlockWithIdentifier(const QString& identifier,
    NoxHTTPRequestProcessBlock block)
{
    QMutexLocker lock(&m_recursiveLock);
    const Task task = taskFor(identifier);
    if (!task || stateOf(*task) == Failed || stateOf(*task) == Finished)
        return false;
    return appendBlock(task->requestQueueProcessCallbackBlockArr, block);
}

bool NoxHTTPRequestQueue::removeFinishedBlockWithIdentifier(const QString& identifier,
    const NoxHTTPRequestResultBlock& block)
{
    QMutexLocker lock(&m_recursiveLock);
    const Task task = taskFor(identifier);
    return task && removeBlock(task->requestQueueFinishedCallbackBlockArr, block);
}

bool NoxHTTPRequestQueue::removeFailBlockWithIdentifier(const QString& identifier,
    const NoxHTTPRequestResultBlock& block)
{
    QMutexLocker lock(&m_recursiveLock);
    const Task task = taskFor(identifier);
    return task && removeBlock(task->requestQueueFailureCallbackBlockArr, block);
}

bool NoxHTTPRequestQueue::removeProcessBlockWithIdentifier(const QString& identifier,
    const NoxHTTPRequestProcessBlock& block)
{
    QMutexLocker lock(&m_recursiveLock);
    const Task task = taskFor(identifier);
    return task && removeBlock(task->requestQueueProcessCallbackBlockArr, block);
}

int NoxHTTPRequestQueue::maxConcurrentOperationCount() const
{
    QMutexLocker lock(&m_recursiveLock);
    return m_maxConcurrentOperationCount;
}

void NoxHTTPRequestQueue::setMaxConcurrentOperationCount(int count)
{
    {
        QMutexLocker lock(&m_recursiveLock);
        // Values below 1 become 1, so 0 or -2 gives 1. Raising the cap starts waiting requests at
        // once; lowering it stops no running transfer.
        m_maxConcurrentOperationCount = qMax(1, count);
    }
    startNextRequest();
}
