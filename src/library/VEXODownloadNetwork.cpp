#include "library/VEXODownloadNetwork.h"

#include "platform/CurlTransfers.h"
#include "platform/HttpClient.h"
#include "platform/HttpTransfer.h"
#include "platform/ThreadHandOff.h"

#include <QEventLoop>
#include <QDebug>
#include <QMetaObject>
#include <QNetworkReply>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include <pthread.h>

struct VEXODownloadNetwork::Request {
    quint64 sequence = 0;
    int rank = 0;
    platform::HttpRequest request;
    std::function<bool()> stillWanted;
    std::function<bool()> isCancelled;
    // A prepared request: made as its turn comes.
    std::function<std::optional<platform::HttpRequest>()> make;
    bool prepared = false;
    bool pooledBody = false;
    // Under m_mutex: a worker's transfer took it (it waits for it), it
    // counts against kAhead, its operation left before taking it.
    bool claimed = false;
    bool counted = false;
    bool abandoned = false;
    // Set under m_mutex; the worker reads them once `done` is.
    bool done = false;
    platform::HttpResult result;
    // Only the one worker that waits for this request is woken: waking
    // every waiting worker at each reply cost a context switch each, on
    // the cores the network thread needs at that very moment.
    std::condition_variable doneChanged;
    // Network thread only: its transfer while it runs.
    platform::CurlTransfers::Id transfer = 0;
};

namespace {

platform::HttpResult cancelled()
{
    platform::HttpResult r;
    r.networkError = QNetworkReply::OperationCanceledError;
    r.error = QStringLiteral("cancelled");
    return r;
}

platform::HttpResult unformable()
{
    platform::HttpResult r;
    r.networkError = QNetworkReply::ProtocolUnknownError;
    r.error = platform::HttpTransfer::errorText(QNetworkReply::ProtocolUnknownError);
    return r;
}

} // namespace

VEXODownloadNetwork::VEXODownloadNetwork(int maxTransfers)
    : m_max(std::max(1, maxTransfers))
{
    // The engine is made after the app's first frame; its first request
    // need not wait for libcurl to load then.
    platform::CurlTransfers::loadAhead();
}

VEXODownloadNetwork::~VEXODownloadNetwork()
{
    stop();
}

void VEXODownloadNetwork::startThreadLocked()
{
    if (m_thread.joinable() || m_stopping)
        return;
    // A thread of our own, not a QThread: Qt's threads are detached, and
    // QThread::wait returns before the thread's per-thread data is freed
    // (libcurl's TLS library keeps its error state there). A stop just
    // before the process ends then raced the exit, which takes that
    // library's keys away first: its state was never freed. stop() joins
    // this one, so all of it is gone when stop() returns.
    m_thread = std::thread([this] { run(); });
}

void VEXODownloadNetwork::run()
{
    ::pthread_setname_np(::pthread_self(), "download-net");
    // Qt adopts the thread: the context lives here, the target of the
    // queued calls and the parent of the transfers.
    QThread* const self = QThread::currentThread();
    self->setObjectName(QStringLiteral("download-network"));
    auto* const context = new QObject;
    bool stopped = false;
    {
        std::lock_guard lock(m_mutex);
        stopped = m_stopping;
        if (!stopped) {
            m_context = context;
            m_loopThread = self;
        }
    }
    if (!stopped) {
        // Made first: it gives the thread the event dispatcher the
        // transfers' timers and sockets need.
        QEventLoop loop;
        // What was asked before the context existed.
        pump();
        // Ends at stop()'s quit() on this thread, even one that came
        // before the loop began: ending takes no event, and once the
        // application object is gone Qt delivers none.
        loop.exec();
    }
    // The running transfers end here, on their thread.
    endTransfers(context);
    {
        std::lock_guard lock(m_mutex);
        m_threadEnded = true;
    }
    m_threadEndedChanged.notify_all();
}

void VEXODownloadNetwork::askPumpLocked()
{
    // Before the thread made its context it pumps once it has.
    if (m_pumpAsked || !m_context || m_stopping)
        return;
    m_pumpAsked = true;
    // Handed to the network thread through Qt's event queue, unseen by
    // ThreadSanitizer (handedOff tells it).
    QMetaObject::invokeMethod(m_context, platform::handedOff([this] { pump(); }), Qt::QueuedConnection);
}

void VEXODownloadNetwork::enter(quint64 sequence, std::optional<Prepared> prepared)
{
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return;
    m_inLine.insert(sequence);
    if (!prepared || !prepared->request)
        return;
    auto r = std::make_shared<Request>();
    r->sequence = sequence;
    r->make = std::move(prepared->request);
    r->stillWanted = prepared->stillWanted;
    // A chapter stopped while its reply arrives: the rest is not waited for.
    if (prepared->stillWanted)
        r->isCancelled = [wanted = std::move(prepared->stillWanted)] { return !wanted(); };
    r->pooledBody = prepared->pooledBody;
    r->prepared = true;
    m_prepared[sequence] = r;
    m_waiting[sequence] = r;
    startThreadLocked();
    askPumpLocked();
}

void VEXODownloadNetwork::completeLocked(Request& r, platform::HttpResult result)
{
    r.result = std::move(result);
    r.done = true;
    r.doneChanged.notify_one();
}

void VEXODownloadNetwork::unclaimLocked(Request& r)
{
    if (!r.counted)
        return;
    r.counted = false;
    --m_ahead;
    if (!m_waiting.empty())
        askPumpLocked();
}

void VEXODownloadNetwork::leave(quint64 sequence)
{
    std::lock_guard lock(m_mutex);
    m_inLine.erase(sequence);
    // A prepared request its operation never took: not sent when it still
    // waits, its reply dropped when it is in, dropped as it ends when it
    // runs (a stopped chapter's is aborted by its own watch).
    if (const auto prepared = m_prepared.find(sequence); prepared != m_prepared.end()) {
        const std::shared_ptr<Request> r = prepared->second;
        m_prepared.erase(prepared);
        r->abandoned = true;
        if (const auto waiting = m_waiting.find(sequence); waiting != m_waiting.end() && waiting->second == r)
            m_waiting.erase(waiting);
        unclaimLocked(*r);
        r->result = {};
    }
    // A later operation's request may have waited for this one.
    if (!m_waiting.empty())
        askPumpLocked();
}

void VEXODownloadNetwork::giveBack(QByteArray buffer)
{
    // Only a buffer nobody else shares, large enough to matter.
    if (!buffer.isDetached() || buffer.capacity() < 64 * 1024)
        return;
    buffer.truncate(0);
    std::lock_guard lock(m_mutex);
    if (int(m_pool.size()) < m_max + kAhead)
        m_pool.push_back(std::move(buffer));
}

bool VEXODownloadNetwork::isStopping() const
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

bool VEXODownloadNetwork::mayTransferLocked(quint64 sequence, int rank) const
{
    if (int(m_held.size()) >= m_max || m_inLine.empty() || *m_inLine.begin() != sequence)
        return false;
    for (const auto& [heldSequence, heldRank] : m_held) {
        if (heldSequence < sequence && heldRank < rank)
            return false;
    }
    return true;
}

platform::HttpResult VEXODownloadNetwork::transfer(quint64 sequence, int rank, const platform::HttpRequest& request,
    const std::function<bool()>& stillWanted, const std::function<bool()>& isCancelled)
{
    std::unique_lock lock(m_mutex);
    if (const auto prepared = m_prepared.find(sequence); prepared != m_prepared.end()) {
        // The operation's first transfer: the reply of the request it
        // prepared, in or on its way (or cancelled by a stop).
        const std::shared_ptr<Request> r = prepared->second;
        m_prepared.erase(prepared);
        r->claimed = true;
        unclaimLocked(*r);
        r->doneChanged.wait(lock, [&r] { return r->done; });
        return std::move(r->result);
    }
    if (m_stopping)
        return cancelled();
    auto r = std::make_shared<Request>();
    r->sequence = sequence;
    r->rank = rank;
    r->request = request;
    r->stillWanted = stillWanted;
    r->isCancelled = isCancelled;
    m_inLine.insert(sequence);
    m_waiting[sequence] = r;
    startThreadLocked();
    askPumpLocked();
    r->doneChanged.wait(lock, [&r] { return r->done; });
    return std::move(r->result);
}

void VEXODownloadNetwork::pump()
{
    std::unique_lock lock(m_mutex);
    m_pumpAsked = false;
    while (!m_stopping && !m_waiting.empty() && !m_inLine.empty()) {
        // Only the first in line may go.
        const auto first = m_waiting.find(*m_inLine.begin());
        if (first == m_waiting.end() || !mayTransferLocked(first->first, first->second->rank))
            break;
        const std::shared_ptr<Request> r = first->second;
        // Replies read ahead of their workers are held to a few.
        const bool ahead = r->prepared && !r->claimed;
        if (ahead && m_ahead >= kAhead)
            break;
        m_waiting.erase(first);
        m_inLine.erase(r->sequence);
        // Asked as its turn comes, as a worker holding a slot did: a stop
        // while it waited keeps it from going out.
        if (r->stillWanted && !r->stillWanted()) {
            completeLocked(*r, cancelled());
            continue;
        }
        if (r->make) {
            lock.unlock();
            std::optional<platform::HttpRequest> made = r->make();
            lock.lock();
            r->make = nullptr;
            if (!made) {
                // Its operation cannot form the request: it finds out as it
                // runs, and sends nothing; until it ends it stays in line.
                if (const auto prepared = m_prepared.find(r->sequence);
                    prepared != m_prepared.end() && prepared->second == r)
                    m_prepared.erase(prepared);
                if (!r->abandoned && !r->claimed)
                    m_inLine.insert(r->sequence);
                completeLocked(*r, unformable());
                continue;
            }
            r->request = std::move(*made);
            if (r->abandoned || m_stopping) {
                completeLocked(*r, cancelled());
                continue;
            }
        }
        if (r->prepared && !r->claimed) {
            r->counted = true;
            ++m_ahead;
        }
        QByteArray buffer;
        if (r->pooledBody && !m_pool.empty()) {
            buffer = std::move(m_pool.back());
            m_pool.pop_back();
        }
        m_held.emplace(r->sequence, r->rank);
        m_running[r->sequence] = r;
        lock.unlock();
        launch(r, std::move(buffer));
        lock.lock();
    }
}

void VEXODownloadNetwork::launch(const std::shared_ptr<Request>& r, QByteArray buffer)
{
    // Made with the thread's first transfer, ended with the thread.
    if (!m_transfers)
        m_transfers = new platform::CurlTransfers(m_max, m_context);
    platform::CurlTransfers::Limits limits;
    limits.timeoutMs = platform::HttpClient::transferTimeout();
    limits.deadlineMs = r->request.effectiveDeadlineMs(platform::HttpClient::transferDeadline());
    limits.maxBodyBytes = r->request.effectiveMaxBodyBytes();
    // The request goes out from this thread's event loop, at once, on a
    // kept connection when one is open; its reply is read here.
    r->transfer = m_transfers->start(r->request, limits, std::move(buffer), [this, r](platform::HttpResult result) {
        r->transfer = 0;
        finished(r, std::move(result));
    });
    watchRunning();
}

void VEXODownloadNetwork::watchRunning()
{
    if (!m_watch) {
        m_watch = new QTimer(m_context);
        m_watch->setInterval(platform::HttpClient::kInterruptPollMs);
        QObject::connect(m_watch, &QTimer::timeout, m_context, [this] {
            std::vector<std::shared_ptr<Request>> running;
            {
                std::lock_guard lock(m_mutex);
                for (const auto& [sequence, r] : m_running)
                    running.push_back(r);
            }
            if (running.empty()) {
                m_watch->stop();
                return;
            }
            // Asked without the lock: a chapter stopped while its reply
            // arrives is not waited for.
            for (const std::shared_ptr<Request>& r : running) {
                if (r->isCancelled && r->isCancelled())
                    abortRunning(*r);
            }
        });
    }
    if (!m_watch->isActive())
        m_watch->start();
}

void VEXODownloadNetwork::abortRunning(Request& r)
{
    if (m_transfers && r.transfer != 0)
        m_transfers->abort(r.transfer);
}

void VEXODownloadNetwork::finished(const std::shared_ptr<Request>& r, platform::HttpResult result)
{
    {
        std::lock_guard lock(m_mutex);
        m_held.erase(r->sequence);
        m_running.erase(r->sequence);
        // A reply its operation no longer takes is dropped here.
        if (!r->abandoned)
            r->result = std::move(result);
        r->done = true;
    }
    // The next request is handed to curl before the worker even wakes: it
    // goes out on the kept connection this one leaves.
    pump();
    r->doneChanged.notify_one();
}

void VEXODownloadNetwork::endTransfers(QObject* context)
{
    // The running transfers end on their thread (their done hands the
    // cancel to their workers), then the context and with it the transfers.
    std::vector<std::shared_ptr<Request>> running;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [sequence, r] : m_running)
            running.push_back(r);
    }
    for (const std::shared_ptr<Request>& r : running)
        abortRunning(*r);
    m_transfers = nullptr;
    m_watch = nullptr;
    delete context;
}

bool VEXODownloadNetwork::stop(int timeoutMs)
{
    QThread* loopThread = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && !m_thread.joinable())
            return true;
        m_stopping = true;
        for (auto& [sequence, r] : m_waiting)
            completeLocked(*r, cancelled());
        m_waiting.clear();
        if (!m_thread.joinable())
            return true;
        // Null while the thread has not made its context: it then sees
        // the stop and never runs its loop. Once set, the thread object
        // lives until the thread ends, which it does only after this quit.
        loopThread = m_loopThread;
    }
    // The thread's loop ends without an event delivered; the thread then
    // aborts the running transfers (endTransfers).
    if (loopThread)
        loopThread->quit();
    bool ended = false;
    {
        std::unique_lock lock(m_mutex);
        ended = m_threadEndedChanged.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
            [this] { return m_threadEnded; });
        // A transfer that never ended is given up: its worker hears it.
        for (auto& [sequence, r] : m_running) {
            if (!r->done)
                completeLocked(*r, cancelled());
        }
        m_running.clear();
        m_held.clear();
        // A worker that takes its prepared reply now hears it cancelled.
        for (auto& [sequence, r] : m_prepared) {
            if (!r->done)
                completeLocked(*r, cancelled());
        }
        m_pool.clear();
        m_context = nullptr;
        m_loopThread = nullptr;
    }
    if (ended) {
        // Only the thread's own ending is left: its per-thread data goes
        // before this returns.
        m_thread.join();
    } else {
        qWarning() << "download network: the thread did not end in time; left to end alone";
        m_thread.detach();
    }
    return ended;
}
