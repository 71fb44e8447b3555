#pragma once

#include "platform/HttpRequest.h"
#include "service/NoxHTTPRequestQueueDelegate.h"
#include "service/NoxHTTPRequestQueueTaskEntity.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>
#include <mutex>

// A queue of HTTP requests keyed by a text identifier, for transfers that are
// tracked, paused and resumed by name (file downloads). At most
// maxConcurrentOperationCount requests run at once (3 at creation), started
// in the order they were added. Each request carries its state as decimal
// text under "Enum_Request_State" in its userInfo: "0" waiting, "1" running,
// "2" paused, "3" failed, "4" finished (5 answers an identifier that is not
// queued). A paused or failed request is restarted as a fresh run that, for
// a file download with allowResumeForFileDownloads, resumes the partial file.
//
// Operations may be called from any thread; transfers run on the HTTP
// client's main-thread queue and every listener is called on the main thread.
// Log lines name identifiers, never a request or its URL.
class NoxHTTPRequestQueue : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kStateKey = "Enum_Request_State";
    enum State { Waiting = 0, Running = 1, Paused = 2, Failed = 3, Finished = 4, NotQueued = 5 };

    explicit NoxHTTPRequestQueue(QObject* parent = nullptr);
    ~NoxHTTPRequestQueue() override;

    // The process-wide queue, made once on first use.
    static NoxHTTPRequestQueue& defaultQueue();

    bool addRequest(const platform::HttpRequest& request, const QString& identifier,
        NoxHTTPRequestQueueDelegate* delegate = nullptr);
    bool addRequest(const platform::HttpRequest& request, const QString& identifier,
        NoxHTTPRequestResultBlock failBlock, NoxHTTPRequestResultBlock finishedBlock,
        NoxHTTPRequestProcessBlock processBlock);

    bool removeRequestWithIdentifier(const QString& identifier);
    bool pauseRequestWithIdentifier(const QString& identifier);
    // Restarts a paused or failed request; `cachedPartialDownloadSize`
    // receives the bytes already in its temporary download file.
    bool restartRequestWithIdentifier(const QString& identifier, qint64* cachedPartialDownloadSize);

    QStringList allRequestArr() const;
    QStringList currentRequestingArr() const;
    QStringList didSuccessFinishedArr() const;
    QStringList didFailedArr() const;
    int requestStateWithIdentifier(const QString& identifier) const;

    bool appendDelegateToSpecialRequestWithIdentifier(const QString& identifier,
        NoxHTTPRequestQueueDelegate* delegate);
    bool removeDelegateFromSpecialRequestWithIdentifier(const QString& identifier,
        NoxHTTPRequestQueueDelegate* delegate);

    bool appendFinishedBlockWithIdentifier(const QString& identifier, NoxHTTPRequestResultBlock block);
    bool appendFailBlockWithIdentifier(const QString& identifier, NoxHTTPRequestResultBlock block);
    bool appendProcessBlockWithIdentifier(const QString& identifier, NoxHTTPRequestProcessBlock block);
    bool removeFinishedBlockWithIdentifier(const QString& identifier, const NoxHTTPRequestResultBlock& block);
    bool removeFailBlockWithIdentifier(const QString& identifier, const NoxHTTPRequestResultBlock& block);
    bool removeProcessBlockWithIdentifier(const QString& identifier, const NoxHTTPRequestProcessBlock& block);

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);

private:
    using Task = std::shared_ptr<NoxHTTPRequestQueueTaskEntity>;

    Task taskFor(const QString& identifier) const;
    static int stateOf(const NoxHTTPRequestQueueTaskEntity& task);
    static void setState(NoxHTTPRequestQueueTaskEntity& task, int state);
    bool addTask(const platform::HttpRequest& request, const QString& identifier,
        const std::function<void(NoxHTTPRequestQueueTaskEntity&)>& listeners);
    void startNextRequest();
    void launch(const Task& task);
    void stopTransfer(NoxHTTPRequestQueueTaskEntity& task);
    void onFinished(const QString& identifier, platform::HttpClient::RequestId transfer,
        const platform::HttpResult& result);
    void onProgress(const QString& identifier, platform::HttpClient::RequestId transfer,
        qint64 received, qint64 total, bool upload);
    // The listeners of the current transfer, or none when `transfer` is not
    // it any more.
    QList<NoxHTTPRequestQueueDelegate*> delegatesOf(const QString& identifier,
        platform::HttpClient::RequestId transfer, platform::HttpRequest* request) const;

    QList<Task> m_requestQueueArr;
    QStringList m_requestWaitingArr;
    QSet<QString> m_requestRuningQueueDict;
    QSet<QString> m_requestPausedDict;
    QSet<QString> m_requestFinishedDict;
    QSet<QString> m_requestFailedDict;
    // The standard library's: Qt's recursive mutex locks out of
    // ThreadSanitizer's sight (see platform::PersistentStoreCoordinator).
    mutable std::recursive_mutex m_recursiveLock;
    int m_maxConcurrentOperationCount = 3;
};
