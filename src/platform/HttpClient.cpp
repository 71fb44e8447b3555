#include "platform/HttpClient.h"

#include "platform/HttpTransfer.h"
#include "platform/MainThread.h"
#include "platform/ThreadSafeCookieJar.h"
#include "platform/TimeOutScale.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

#include <atomic>

namespace platform {

namespace {

// 0: the default, as this build keeps it (scaledTimeOut).
std::atomic<int> g_transferTimeoutMs { 0 };
std::atomic<int> g_transferDeadlineMs { 0 };

QNetworkAccessManager* makeManager(QObject* parent)
{
    auto* manager = new QNetworkAccessManager(parent);
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    HttpClient::cookieJar()->attachTo(manager);
    return manager;
}

// On the main thread, as the application object is made (see cookieJar).
void makeJarWithTheApplication()
{
    HttpClient::cookieJar();
}
Q_COREAPP_STARTUP_FUNCTION(makeJarWithTheApplication)

// Managers of worker threads, made on a thread's first blocking run and
// deleted when the thread ends.
QThreadStorage<QNetworkAccessManager*>& threadManagers()
{
    static QThreadStorage<QNetworkAccessManager*> storage;
    return storage;
}

// The calling thread's runner of blocking runs (none: its own manager).
HttpClient::BlockingRunner& threadRunner()
{
    thread_local HttpClient::BlockingRunner runner;
    return runner;
}

HttpResult failure(QNetworkReply::NetworkError error, const QString& text)
{
    HttpResult r;
    r.networkError = error;
    r.error = text;
    return r;
}

} // namespace

HttpClient::HttpClient(QObject* parent)
    : QObject(parent)
    , m_manager(makeManager(this))
{
}

HttpClient::~HttpClient()
{
    for (const auto& entry : std::as_const(m_running)) {
        entry->transfer->disconnect(this);
        delete entry->transfer;
    }
}

HttpClient& HttpClient::shared()
{
    // Belongs to the main thread and to the application object.
    static HttpClient* client = [] {
        auto* c = new HttpClient(nullptr);
        if (auto* app = QCoreApplication::instance()) {
            c->moveToThread(app->thread());
            c->setParent(app);
            // The application object deletes its children only after Qt's
            // core has shut down, and a transfer still running then leaves
            // behind what the manager's network thread holds for it. So the
            // transfers and the manager end first, as the application object
            // begins to go; the client itself stays until then for late
            // cancels.
            qAddPostRoutine([] { shared().endAll(); });
        }
        return c;
    }();
    return *client;
}

void HttpClient::endAll()
{
    m_ended = true;
    for (const auto& entry : std::as_const(m_waiting))
        disconnect(entry->receiverGone);
    m_waiting.clear();
    for (const auto& entry : std::as_const(m_ending))
        disconnect(entry->receiverGone);
    m_ending.clear();
    for (const auto& entry : std::as_const(m_running)) {
        disconnect(entry->receiverGone);
        entry->transfer->disconnect(this);
        delete entry->transfer;
    }
    m_running.clear();
    delete m_manager;
    m_manager = nullptr;
}

ThreadSafeCookieJar* HttpClient::cookieJar()
{
    // Never destroyed: a worker's blocking run (a page's comments on the
    // reader's pool) may still read it while the process ends, after the
    // statics' destructors have begun.
    static ThreadSafeCookieJar& jar = *new ThreadSafeCookieJar;
    // The jar belongs to the main thread even when a worker thread asks
    // first (a program without an application object: then it stays where
    // it was made). In a program with one the jar is made as the
    // application object is (makeJarWithTheApplication), so a worker never
    // reads the application object here: the main thread may be deleting
    // it at that moment, as a program ends while its network thread still
    // writes a request.
    static const bool onMainThread = [] {
        if (QCoreApplication* app = QCoreApplication::instance(); app && jar.thread() != app->thread())
            jar.moveToThread(app->thread());
        return true;
    }();
    Q_UNUSED(onMainThread);
    return &jar;
}

// 0 (or less) sets back the default, as this build keeps it.
void HttpClient::setTransferTimeout(int ms)
{
    g_transferTimeoutMs.store(qMax(0, ms));
}

int HttpClient::transferTimeout()
{
    const int set = g_transferTimeoutMs.load();
    return set > 0 ? set : scaledTimeOut(kDefaultTransferTimeoutMs);
}

void HttpClient::setTransferDeadline(int ms)
{
    g_transferDeadlineMs.store(qMax(0, ms));
}

int HttpClient::transferDeadline()
{
    const int set = g_transferDeadlineMs.load();
    return set > 0 ? set : scaledTimeOut(kDefaultTransferDeadlineMs);
}

HttpClient::RequestId HttpClient::start(const HttpRequest& request, QObject* receiver,
    FinishedCallback finished, ProgressCallback downloadProgress)
{
    Callbacks callbacks;
    callbacks.finished = std::move(finished);
    callbacks.downloadProgress = std::move(downloadProgress);
    return start(request, receiver, std::move(callbacks));
}

HttpClient::RequestId HttpClient::start(const HttpRequest& request, QObject* receiver,
    Callbacks callbacks)
{
    Q_ASSERT_X(isMainThread(), "HttpClient::start", "asynchronous runs belong to the main thread");
    if (!isMainThread()) {
        qCritical("HttpClient: an asynchronous run off the main thread is refused");
        return 0;
    }
    if (m_ended) {
        qWarning("HttpClient: a transfer started while the application ends is refused");
        return 0;
    }

    auto entry = std::make_shared<Entry>();
    entry->id = m_nextId++;
    entry->request = request;
    entry->receiver = receiver;
    entry->hasReceiver = receiver != nullptr;
    entry->callbacks = std::move(callbacks);
    entry->since.start();
    if (receiver) {
        const RequestId id = entry->id;
        entry->receiverGone = connect(receiver, &QObject::destroyed, this,
            [this, id] { cancel(id, true); });
    }
    m_waiting.append(entry);
    // Safe to start at once: no callback of a transfer runs before the
    // caller has its id (see launch and HttpTransfer::start).
    pump();
    return entry->id;
}

void HttpClient::pump()
{
    while (m_running.size() < kMaxConcurrentTransfers && !m_waiting.isEmpty()) {
        std::shared_ptr<Entry> entry = m_waiting.takeFirst();
        // The deadline is the caller's whole wait, the time spent behind
        // other transfers included: the transfer gets what is left of it.
        const int deadlineMs = entry->request.effectiveDeadlineMs(transferDeadline());
        const qint64 leftMs = deadlineMs > 0 ? deadlineMs - entry->since.elapsed() : 0;
        if (deadlineMs > 0 && leftMs <= 0) {
            // Its caller's wait is over before it got a slot: it ends as
            // timed out without being sent (a POST never reaches the server
            // only to be given up a moment later).
            HttpResult result = failure(QNetworkReply::TimeoutError, QStringLiteral("took longer than allowed"));
            result.timedOut = true;
            result.deadlinePassed = true;
            // Heard later, never from inside start() or cancel(); a cancel
            // until then still finds it.
            const RequestId id = entry->id;
            m_ending.insert(id, entry);
            QTimer::singleShot(0, this, [this, id, result] {
                if (const std::shared_ptr<Entry> ended = m_ending.take(id))
                    deliver(ended, result);
            });
            continue;
        }
        launch(entry, int(leftMs));
    }
}

void HttpClient::launch(std::shared_ptr<Entry> entry, int deadlineMs)
{
    const RequestId id = entry->id;
    auto* transfer = new HttpTransfer(m_manager, entry->request, transferTimeout(), deadlineMs, this);
    entry->transfer = transfer;
    m_running.insert(id, entry);

    connect(transfer, &HttpTransfer::done, this, [this, id] { onTransferDone(id); });
    connect(transfer, &HttpTransfer::responseHeadersReceived, this,
        [this, entry](int status, const HttpHeaderList& headers) {
            if (entry->callbacks.responseHeaders && receiverAlive(*entry))
                entry->callbacks.responseHeaders(status, headers);
        });
    connect(transfer, &HttpTransfer::willRedirect, this, [this, entry](const QUrl& url) {
        if (entry->callbacks.willRedirect && receiverAlive(*entry))
            entry->callbacks.willRedirect(url);
    });
    connect(transfer, &HttpTransfer::redirected, this, [this, entry] {
        if (entry->callbacks.redirected && receiverAlive(*entry))
            entry->callbacks.redirected();
    });
    connect(transfer, &HttpTransfer::dataReceived, this, [this, entry](const QByteArray& data) {
        if (entry->callbacks.dataReceived && receiverAlive(*entry))
            entry->callbacks.dataReceived(data);
    });
    connect(transfer, &HttpTransfer::downloadProgress, this,
        [this, entry](qint64 received, qint64 total) {
            if (entry->callbacks.downloadProgress && receiverAlive(*entry))
                entry->callbacks.downloadProgress(received, total);
        });
    connect(transfer, &HttpTransfer::uploadProgress, this,
        [this, entry](qint64 sent, qint64 total) {
            if (entry->callbacks.uploadProgress && receiverAlive(*entry))
                entry->callbacks.uploadProgress(sent, total);
        });

    transfer->start();
    if (entry->callbacks.started) {
        // Queued: launch may run inside start(), before the caller has the id.
        QMetaObject::invokeMethod(this, [this, entry] {
            if (m_running.value(entry->id) == entry && receiverAlive(*entry))
                entry->callbacks.started();
        }, Qt::QueuedConnection);
    }
}

void HttpClient::onTransferDone(RequestId id)
{
    const auto entry = m_running.take(id);
    if (!entry)
        return;
    entry->transfer->disconnect(this);
    entry->transfer->deleteLater(); // we may be inside one of its reply's signals
    const HttpResult result = entry->transfer->result();
    entry->transfer = nullptr;

    deliver(entry, result);
    pump();
}

void HttpClient::deliver(const std::shared_ptr<Entry>& entry, const HttpResult& result)
{
    disconnect(entry->receiverGone);
    if (entry->callbacks.finished && receiverAlive(*entry))
        entry->callbacks.finished(result);
}

bool HttpClient::receiverAlive(const Entry& entry) const
{
    return !entry.hasReceiver || !entry.receiver.isNull();
}

void HttpClient::cancel(RequestId id, bool detach)
{
    Q_ASSERT_X(isMainThread(), "HttpClient::cancel", "asynchronous runs belong to the main thread");
    if (!isMainThread() || id == 0)
        return;

    std::shared_ptr<Entry> entry = m_ending.take(id);
    for (qsizetype i = 0; !entry && i < m_waiting.size(); ++i) {
        if (m_waiting[i]->id == id) {
            entry = m_waiting.takeAt(i);
            break;
        }
    }
    if (!entry) {
        entry = m_running.take(id);
        if (!entry)
            return;
        entry->transfer->disconnect(this);
        entry->transfer->abort();
        entry->transfer->deleteLater();
        entry->transfer = nullptr;
        pump();
    }

    disconnect(entry->receiverGone);
    if (detach)
        return;
    HttpResult result = failure(QNetworkReply::OperationCanceledError,
        HttpTransfer::errorText(QNetworkReply::OperationCanceledError));
    result.cancelled = true;
    QTimer::singleShot(0, this, [this, entry, result] { deliver(entry, result); });
}

bool HttpClient::isActive(RequestId id) const
{
    if (m_running.contains(id) || m_ending.contains(id))
        return true;
    for (const auto& entry : m_waiting) {
        if (entry->id == id)
            return true;
    }
    return false;
}

HttpResult HttpClient::runBlocking(const HttpRequest& request)
{
    return runBlocking(request, BlockingLimits {});
}

void HttpClient::setThreadBlockingRunner(BlockingRunner runner)
{
    threadRunner() = std::move(runner);
}

QNetworkAccessManager* HttpClient::threadManager()
{
    auto& managers = threadManagers();
    if (!managers.hasLocalData())
        managers.setLocalData(makeManager(nullptr));
    return managers.localData();
}

HttpResult HttpClient::runBlocking(const HttpRequest& request, const BlockingLimits& limits)
{
    if (!QCoreApplication::instance())
        return failure(QNetworkReply::UnknownNetworkError, QStringLiteral("no application object"));
    if (isMainThread()) {
        qCritical("HttpClient: a blocking run on the main thread is refused");
        return failure(QNetworkReply::OperationNotImplementedError,
            QStringLiteral("blocking run on the main thread refused"));
    }
    if (const BlockingRunner& runner = threadRunner())
        return runner(request, limits);

    HttpTransfer transfer(threadManager(), request, transferTimeout(),
        request.effectiveDeadlineMs(transferDeadline()));
    QEventLoop loop;
    QObject::connect(&transfer, &HttpTransfer::done, &loop, &QEventLoop::quit);
    // A worker asked to end (QThread::requestInterruption), or whose caller
    // has given the transfer up, drops it at once, so that quitting never
    // waits for a slow server.
    QThread* const thread = QThread::currentThread();
    const auto stopAsked = [thread, &limits] {
        return thread->isInterruptionRequested() || (limits.isCancelled && limits.isCancelled());
    };
    if (stopAsked())
        return failure(QNetworkReply::OperationCanceledError, QStringLiteral("cancelled"));
    QTimer interruptWatch;
    interruptWatch.setInterval(kInterruptPollMs);
    QObject::connect(&interruptWatch, &QTimer::timeout, &transfer, [&transfer, &stopAsked] {
        if (stopAsked())
            transfer.abort();
    });
    interruptWatch.start();
    // ThreadSanitizer reports QNetworkAccessManager's own thread hand-offs
    // here (its worker thread, objects moved to it, replies deleted there):
    // Debian's Qt is not built for the sanitizer, so the mutexes and event
    // posts that order them are invisible to it. This thread only touches
    // the transfer and its result after the loop has returned.
    transfer.start();
    if (!transfer.isDone())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The result's headers are copies of its own (HttpTransfer::onFinished):
    // none is freed by the manager's thread. A result is never written after
    // it is returned.
    return transfer.result();
}

} // namespace platform
