#pragma once

#include "platform/HttpRequest.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace platform {

class HttpTransfer;
class ThreadSafeCookieJar;

// The app's HTTP client over QNetworkAccessManager.
//
// Asynchronous runs (start) belong to the main thread: at most four transfers
// run at once, the others wait in the order they were started, and every
// callback arrives on the main thread. Blocking runs (runBlocking) belong to
// worker threads: each worker thread has its own manager and waits in a local
// event loop; the main thread is refused. Both kinds share one cookie jar.
//
// Every transfer: 15-second time-out counted from the last data moved
// (setTransferTimeout changes it for the whole process, for tests), and on
// top of it a deadline for the whole transfer, so that a server sending a
// byte now and then cannot hold it for good: 30 seconds for a reply kept in
// memory unless the request names its own (HttpRequest::deadlineMs;
// setTransferDeadline changes the default, for tests), none for a file
// download. An asynchronous transfer's deadline counts from start(): the
// time it waits behind four others is part of its caller's wait. A reply
// kept in memory is capped while it arrives (HttpRequest::maxBodyBytes,
// 32 MB unless the request names its own).
// Redirects followed (at most kMaxRedirects) but never to a less safe scheme, compressed replies
// decoded, cookies kept and sent, only http and https addresses. A transfer
// that gets an HTTP reply is finished whatever its status; see HttpResult.
// A POST reaches the server once at most: when its connection breaks after
// it went out, it fails (ContentReSendError) instead of being sent again
// the way the network stack resends a GET, since the server may already
// have acted on it.
//
// The client never logs a URL, a body, a cookie or a header.
//
// Typical use by a request object:
//
//     m_id = HttpClient::shared().start(request, this, [this](const HttpResult& r) {
//         m_id = 0;
//         ...
//     });
//     ...
//     HttpClient::shared().cancel(m_id, /*detach=*/true); // no callback any more
class HttpClient : public QObject {
    Q_OBJECT
public:
    using RequestId = quint64; // 0 is never a valid id
    using FinishedCallback = std::function<void(const HttpResult&)>;
    using ProgressCallback = std::function<void(qint64 done, qint64 total)>;

    // Everything a caller can hear of one asynchronous transfer. Only
    // `finished` is required. `started` comes when the transfer leaves the
    // waiting list; `responseHeaders` once the final reply's headers are in;
    // download and upload progress as bytes move (total -1 when unknown).
    // None of them is ever logged.
    struct Callbacks {
        FinishedCallback finished;
        ProgressCallback downloadProgress;
        ProgressCallback uploadProgress;
        std::function<void()> started;
        std::function<void(int status, const HttpHeaderList& headers)> responseHeaders;
        // A redirect is about to be followed to `url`; `redirected` once the
        // new address has answered.
        std::function<void(const QUrl& url)> willRedirect;
        std::function<void()> redirected;
        // Each piece of the reply body as it arrives.
        std::function<void(const QByteArray& data)> dataReceived;
    };

    static constexpr int kMaxConcurrentTransfers = 4;
    static constexpr int kDefaultTransferTimeoutMs = 15000;
    // Twice the idle time-out: the longest a person looks at a loading list
    // or record before being told it failed and offered a retry. A JSON
    // answer of a few hundred KB (the largest the site sends) still arrives
    // well inside it at 10 KB/s.
    static constexpr int kDefaultTransferDeadlineMs = 30000;

    // The process-wide client, made on first use, living on the main thread
    // and destroyed with the application object.
    static HttpClient& shared();

    // Queues an asynchronous transfer (main thread only). Callbacks run on
    // the main thread and only while `receiver` exists; when the receiver is
    // destroyed the transfer is cancelled and detached. `finished` is called
    // exactly once unless the transfer is detached; it is never called from
    // inside start() or cancel(). Once the application object has begun to
    // go, every transfer has ended unheard and nothing starts (0).
    RequestId start(const HttpRequest& request, QObject* receiver, FinishedCallback finished,
        ProgressCallback downloadProgress = {});
    RequestId start(const HttpRequest& request, QObject* receiver, Callbacks callbacks);

    // Stops a waiting or running transfer (main thread only). With `detach`
    // nothing is heard of it again; without, `finished` follows (queued) with
    // a cancel error. Unknown or ended ids are ignored.
    void cancel(RequestId id, bool detach);

    bool isActive(RequestId id) const;
    int runningCount() const { return int(m_running.size()); }
    int waitingCount() const { return int(m_waiting.size()); }

    // Runs one transfer on the calling worker thread and returns when it has
    // ended. Refused on the main thread (the result then carries an error).
    // Set the request's maxBodyBytes to hold a reply to a size while it
    // arrives (see HttpRequest).
    // When the thread is asked to end (QThread::requestInterruption) the
    // transfer is cancelled within kInterruptPollMs.
    static HttpResult runBlocking(const HttpRequest& request);
    // The same with a caller's stop check, polled like the interruption.
    struct BlockingLimits {
        std::function<bool()> isCancelled;
    };
    static HttpResult runBlocking(const HttpRequest& request, const BlockingLimits& limits);
    static constexpr int kInterruptPollMs = 50;

    // Hands the calling thread's blocking runs to `runner`, which transfers
    // them elsewhere and returns their result (the download engine's workers
    // hand theirs to its one network thread); an empty runner takes them
    // back. For the calling thread only.
    using BlockingRunner = std::function<HttpResult(const HttpRequest& request, const BlockingLimits& limits)>;
    static void setThreadBlockingRunner(BlockingRunner runner);

    // The calling thread's own manager (not the main thread's), made on its
    // first use with the client's cookie jar and redirect policy and deleted
    // when the thread ends; what blocking runs use. A thread with an event
    // loop may run its own HttpTransfer objects on it.
    static QNetworkAccessManager* threadManager();

    // The one cookie jar of every manager of the process.
    static ThreadSafeCookieJar* cookieJar();

    static void setTransferTimeout(int ms);
    static int transferTimeout();
    // The deadline of requests that name none (see HttpRequest::deadlineMs).
    static void setTransferDeadline(int ms);
    static int transferDeadline();

private:
    explicit HttpClient(QObject* parent);
    ~HttpClient() override;

    struct Entry {
        RequestId id = 0;
        HttpRequest request;
        QPointer<QObject> receiver;
        bool hasReceiver = false;
        Callbacks callbacks;
        QMetaObject::Connection receiverGone;
        HttpTransfer* transfer = nullptr; // while running; owned by the client
        QElapsedTimer since; // from start(), for the deadline
    };

    // Ends every transfer, unheard, and the manager (see shared()).
    void endAll();
    void pump();
    // Starts the transfer with what is left of its deadline (0: none).
    void launch(std::shared_ptr<Entry> entry, int deadlineMs);
    void onTransferDone(RequestId id);
    void deliver(const std::shared_ptr<Entry>& entry, const HttpResult& result);
    bool receiverAlive(const Entry& entry) const;

    QNetworkAccessManager* m_manager = nullptr;
    bool m_ended = false;
    RequestId m_nextId = 1;
    QList<std::shared_ptr<Entry>> m_waiting;
    QHash<RequestId, std::shared_ptr<Entry>> m_running;
    // Waited past their deadline; their time-out is on its way (pump).
    QHash<RequestId, std::shared_ptr<Entry>> m_ending;
};

} // namespace platform
