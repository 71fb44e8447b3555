#pragma once

#include "platform/HttpRequest.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QNetworkAccessManager;

namespace platform {

// One running transfer on one manager, on the manager's thread: builds the
// network request, watches the time-out, writes file downloads and collects
// the result. Used by HttpClient for both its asynchronous and its blocking
// runs.
class HttpTransfer : public QObject {
    Q_OBJECT
public:
    // `timeoutMs`: the idle time-out; `deadlineMs`: the whole transfer's
    // limit (0 for none), see HttpRequest::deadlineMs.
    HttpTransfer(QNetworkAccessManager* manager, HttpRequest request, int timeoutMs, int deadlineMs,
        QObject* parent = nullptr);
    ~HttpTransfer() override;

    // Sends the request. `done` is never emitted from inside start(), even
    // for an address that cannot be sent to.
    void start();
    // A reply kept in memory is read into `buffer` (emptied, its room kept)
    // instead of a new one: a caller that reads many replies of a like size
    // hands back the last one's. Before start().
    void setBodyBuffer(QByteArray buffer);
    // Stops the transfer; `done` follows at once with a cancel error unless
    // it was already emitted.
    void abort();

    bool isDone() const { return m_done; }
    const HttpResult& result() const { return m_result; }
    const HttpRequest& request() const { return m_request; }

    // Short error text for a network error; never holds a URL.
    static QString errorText(QNetworkReply::NetworkError error);
    // True when the reply's error only reflects its HTTP status (404, 500 ...):
    // the reply itself arrived.
    static bool isHttpStatusError(QNetworkReply::NetworkError error);

signals:
    // A redirect is about to be followed to `url`; `redirected` follows once
    // the new address has answered.
    void willRedirect(const QUrl& url);
    void redirected();
    void responseHeadersReceived(int status, const platform::HttpHeaderList& headers);
    // Each piece of the reply body as it arrives (also for file downloads).
    void dataReceived(const QByteArray& data);
    void downloadProgress(qint64 received, qint64 total);
    void uploadProgress(qint64 sent, qint64 total);
    void done();

private:
    void onReadyRead();
    void readIntoBody();
    void onMetaData();
    void onRedirected(const QUrl& url);
    void onDownloadProgress(qint64 received, qint64 total);
    void onUploadProgress(qint64 sent, qint64 total);
    void onFinished();
    void onTimeout();
    void onDeadline();
    void prepareSink();
    // True (and the reply aborted) when `bodyBytes` exceed the request's
    // limit.
    bool refuseWhenTooLarge(qint64 bodyBytes);
    void failTooLarge();
    void fail(QNetworkReply::NetworkError error, const QString& text);
    void finish();
    void touch();

    QNetworkAccessManager* m_manager;
    HttpRequest m_request;
    int m_timeoutMs;
    int m_deadlineMs;
    qint64 m_maxBodyBytes;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QTimer m_deadline;
    HttpResult m_result;
    bool m_done = false;
    bool m_timedOut = false;
    bool m_deadlinePassed = false;
    bool m_aborting = false;
    bool m_headersSeen = false;
    bool m_redirectPending = false;
    bool m_tooLarge = false;
    qint64 m_bodyBytes = 0; // of the final reply, as received
    qint64 m_declaredBytes = 0; // its Content-Length, within the limit

    // File download state.
    enum class Sink { Undecided, Memory, File };
    Sink m_sink = Sink::Undecided;
    qint64 m_resumeFrom = 0;
    std::unique_ptr<QFile> m_file;
    bool m_fileError = false;
};

} // namespace platform
