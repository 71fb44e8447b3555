#pragma once

#include "platform/HttpRequest.h"

#include <QByteArray>
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

class QObject;
class QThread;
class QTimer;

namespace platform {
class CurlTransfers;
}

// The download engine's one network thread: every transfer of the engine's
// operations runs here, on libcurl's multi interface driven by the thread's
// event loop (platform::CurlTransfers), at most `maxTransfers` at once (so
// the site sees that many connections, kept open from one transfer to the
// next), in the order the operations were added.
//
// An operation whose first request is known when it is added (a page
// image, a comment list) hands it over then (prepare): it goes out as soon
// as its turn comes, whether or not a worker has taken the operation yet,
// so a connection never idles while the workers check and store the
// replies before it. Up to `kAhead` such replies may be in or on their way
// before their workers take them; the worker's first transfer then takes
// the reply that is in (or waits for it). Any other request is handed over
// by the worker when it runs (transfer) and waits in the same line.
//
// The order: an operation is in line from the moment it is added until its
// request goes out (again in line when it hands over another one) or it
// ends; a request goes out only when its operation is the first in line in
// the adding order, and one of a higher `rank` also waits until the
// lower-rank transfers of operations added before it have ended.
//
// The queue calls enter (as it adds) and leave; workers call transfer. The
// thread starts with the first request and ends at stop(). The hand-offs
// are a mutex-protected table of requests, queued calls to the thread, and
// a condition per request its worker waits on.
class VEXODownloadNetwork {
public:
    explicit VEXODownloadNetwork(int maxTransfers);
    // Stops and joins the thread.
    ~VEXODownloadNetwork();
    VEXODownloadNetwork(const VEXODownloadNetwork&) = delete;
    VEXODownloadNetwork& operator=(const VEXODownloadNetwork&) = delete;

    // Replies of prepared requests that may be in or on their way before
    // their operations' workers take them.
    static constexpr int kAhead = 4;

    // The operation's first request, known as it is added: made on the
    // network thread as its turn comes (none: the operation sends its own
    // when it runs); `stillWanted` is asked then, and while it runs the
    // transfer is aborted once it says no. `pooledBody`: the reply is read
    // into a buffer an earlier reply left (giveBack), not a fresh one.
    struct Prepared {
        std::function<std::optional<platform::HttpRequest>()> request;
        std::function<bool()> stillWanted;
        bool pooledBody = false;
    };

    // The operation of `sequence` was added (in the adding order): it is
    // in line, with its first request when it has one.
    void enter(quint64 sequence, std::optional<Prepared> prepared = std::nullopt);
    // The operation ended (or was dropped): its place in line and a reply of
    // its prepared request that no transfer took go.
    void leave(quint64 sequence);

    // Runs `request` as a transfer of the operation when its turn comes and
    // returns its result (on the calling worker, which waits). The
    // operation's first transfer, when it prepared one, is that prepared
    // request instead, and returns its reply (at once when it is in). Cancelled,
    // without going out, when the network stopped, or when `stillWanted`
    // says no as its turn comes; `isCancelled` aborts it while it runs.
    platform::HttpResult transfer(quint64 sequence, int rank, const platform::HttpRequest& request,
        const std::function<bool()>& stillWanted, const std::function<bool()>& isCancelled);

    // A reply's buffer, once the worker is done with it, for a later
    // pooled reply: the buffers of the last few replies are kept, so a page
    // is read into memory already in use instead of fresh pages the kernel
    // must fault in.
    void giveBack(QByteArray buffer);

    bool isStopping() const;
    // Fails the waiting requests, aborts the running ones, ends the thread
    // (within `timeoutMs`). Nothing is transferred afterwards.
    bool stop(int timeoutMs = 2000);

private:
    struct Request;
    // Network thread: starts what may start now.
    void pump();
    // Network thread: starts the request's transfer.
    void launch(const std::shared_ptr<Request>& request, QByteArray buffer);
    // Aborts the running requests whose operation is cancelled, every
    // kInterruptPollMs while any runs.
    void watchRunning();
    void abortRunning(Request& request);
    void finished(const std::shared_ptr<Request>& request, platform::HttpResult result);
    // Network thread, as it ends: aborts the running transfers, deletes
    // `context` (and the transfers and their connections with it).
    void endTransfers(QObject* context);
    // Asks the thread to pump, once for any number of asks (under m_mutex).
    void askPumpLocked();
    void startThreadLocked();
    // The network thread's function: its event loop until stop(), then
    // endTransfers.
    void run();
    bool mayTransferLocked(quint64 sequence, int rank) const;
    // Ends `r` with `result` and wakes its worker.
    void completeLocked(Request& r, platform::HttpResult result);
    // An unclaimed prepared reply of `r` no longer counts against kAhead.
    void unclaimLocked(Request& r);

    const int m_max;
    mutable std::mutex m_mutex;
    std::set<quint64> m_inLine;
    std::map<quint64, int> m_held; // sequence -> rank of the running transfers
    std::map<quint64, std::shared_ptr<Request>> m_waiting;
    std::map<quint64, std::shared_ptr<Request>> m_running;
    // Prepared requests no transfer took yet, in any state.
    std::map<quint64, std::shared_ptr<Request>> m_prepared;
    // Prepared replies running or in that no transfer took yet.
    int m_ahead = 0;
    std::vector<QByteArray> m_pool;
    bool m_pumpAsked = false;
    bool m_stopping = false;
    // The network thread: started with the first request, joined by stop().
    std::thread m_thread;
    // Set by the thread once it made its context (under m_mutex): its
    // loop's thread, which stop() quits.
    QThread* m_loopThread = nullptr;
    bool m_threadEnded = false;
    std::condition_variable m_threadEndedChanged;
    // Lives on the thread: the target of the queued calls, and the parent
    // of what runs there.
    QObject* m_context = nullptr;
    // Network thread only: its transfers (and their kept connections) and
    // its watch.
    platform::CurlTransfers* m_transfers = nullptr;
    QTimer* m_watch = nullptr;
};
