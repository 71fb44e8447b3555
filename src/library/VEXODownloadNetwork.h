#pragma once

#include "platform/HttpRequest.h"

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

class QObject;
class QThread;

namespace platform {
class HttpTransfer;
}

// The download engine's one network thread: every transfer of the engine's
// operations runs here, asynchronously on the thread's own manager, at most
// `maxTransfers` at once (so the site sees that many connections, kept
// open from one transfer to the next), in the order the operations were
// added. A worker hands its request over and waits for the reply; the
// other workers' requests already wait here, so when a reply is in, the
// next request goes out at once, on this thread, while the worker that
// asked checks and stores what came.
//
// The order: an operation is in line from the moment a worker takes it
// until its request goes out (again in line when it hands over another
// one) or it ends; a request goes out only when its operation is the first
// in line in the adding order, and one of a higher `rank` also waits until
// the lower-rank transfers of operations added before it have ended.
//
// Workers call enter, leave and transfer; the thread starts with the first
// transfer and ends at stop(). The hand-offs are a mutex-protected table of
// requests, queued calls to the thread, and a condition the workers wait on.
class VEXODownloadNetwork {
public:
    explicit VEXODownloadNetwork(int maxTransfers);
    // Stops and joins the thread.
    ~VEXODownloadNetwork();
    VEXODownloadNetwork(const VEXODownloadNetwork&) = delete;
    VEXODownloadNetwork& operator=(const VEXODownloadNetwork&) = delete;

    // A worker took the operation of `sequence`: it is in line.
    void enter(quint64 sequence);
    // The operation ended.
    void leave(quint64 sequence);

    // Runs `request` as a transfer of the operation when its turn comes and
    // returns its result (on the calling worker, which waits). Cancelled,
    // without going out, when the network stopped, or when `stillWanted`
    // says no as its turn comes; `isCancelled` aborts it while it runs.
    platform::HttpResult transfer(quint64 sequence, int rank, const platform::HttpRequest& request,
        const std::function<bool()>& stillWanted, const std::function<bool()>& isCancelled);

    bool isStopping() const;
    // Fails the waiting requests, aborts the running ones, ends the thread
    // (within `timeoutMs`). Nothing is transferred afterwards.
    bool stop(int timeoutMs = 2000);

private:
    struct Request;
    // Network thread: starts what may start now.
    void pump();
    void finished(const std::shared_ptr<Request>& request, platform::HttpTransfer* transfer);
    // Asks the thread to pump, once for any number of asks (under m_mutex).
    void askPumpLocked();
    void startThreadLocked();
    bool mayTransferLocked(quint64 sequence, int rank) const;

    const int m_max;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    std::set<quint64> m_inLine;
    std::map<quint64, int> m_held; // sequence -> rank of the running transfers
    std::map<quint64, std::shared_ptr<Request>> m_waiting;
    std::map<quint64, std::shared_ptr<Request>> m_running;
    bool m_pumpAsked = false;
    bool m_stopping = false;
    QThread* m_thread = nullptr;
    // Lives on the thread: the target of the queued calls.
    QObject* m_context = nullptr;
};
