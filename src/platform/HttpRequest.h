#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace platform {

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

// The most redirects one request follows. An honest site needs one or two;
// Qt's own limit (50) lets a server that sends each request round in a loop
// cost fifty transfers for nothing.
constexpr int kMaxRedirects = 10;
using HttpFormFields = QList<QPair<QString, QString>>;

// One HTTP transfer as the caller describes it. A plain value: copy it, keep
// it, start it again (the request queue restarts a paused download from its
// copy). Nothing in it is ever logged.
struct HttpRequest {
    enum class Method { Get, Post };

    // The cap of a reply kept in memory when the caller names none: the
    // largest page image the app takes (a JSON answer is held much lower,
    // by the request base).
    static constexpr qint64 kDefaultMaxBodyBytes = 32 * 1024 * 1024;

    QUrl url;
    Method method = Method::Get;
    // POST only: the body as it goes out. postForm() fills it form-encoded.
    QByteArray body;
    // POST only: empty means "application/x-www-form-urlencoded; charset=utf-8".
    QByteArray contentType;
    // Extra request headers (the client adds Accept-Encoding, cookies and,
    // for resumed downloads, Range itself).
    HttpHeaderList headers;

    // Free text that travels with the request and is never sent; only the
    // request queue sets and reads it.
    QString requestIdentifier;
    // The caller's own values (the request queue keeps its state here);
    // never sent.
    QVariantMap userInfo;

    // File downloads. With a destination path the reply body goes to
    // `temporaryFileDownloadPath` while it arrives (default: destination +
    // ".download") and is moved to the destination when a 2xx reply is
    // complete; HttpResult::body then stays empty. A non-2xx reply is kept
    // in memory as usual and the file is not touched.
    QString downloadDestinationPath;
    QString temporaryFileDownloadPath;
    // With a partial temporary file, ask only for the missing bytes
    // ("Range: bytes=N-") and append them when the server answers 206; a
    // 200 answer rewrites the file from the start. A cancelled download
    // keeps its partial file.
    bool allowResumeForFileDownloads = false;

    // The largest reply body taken, in bytes. It holds while the reply
    // arrives, so a large body is never held whole: a reply that declares a
    // longer Content-Length is refused before its body, and one whose body
    // grows past the limit is cut off. Both end without a reply
    // (HttpResult::tooLarge); a file download's partial file is removed.
    // 0 takes kDefaultMaxBodyBytes for a reply kept in memory
    // and no limit for a file download (it goes to disk, not to memory);
    // a negative value takes no limit.
    qint64 maxBodyBytes = 0;

    // The longest the whole transfer may take, in ms, from its start to its
    // last byte, on top of the idle time-out (which a server that sends a
    // byte now and then never reaches). A transfer past it ends without a
    // reply (HttpResult::timedOut). 0 takes the client's deadline
    // (HttpClient::transferDeadline()) for a reply kept in memory and none
    // for a file download, which may rightly run long and resumes where it
    // stopped; a negative value takes none.
    int deadlineMs = 0;

    // The limits a run of this request works with, after the defaults
    // above; 0 for none.
    qint64 effectiveMaxBodyBytes() const;
    int effectiveDeadlineMs(int clientDeadlineMs) const;

    static HttpRequest get(const QUrl& url);
    // Form-encoded POST: every key and value percent-encoded (UTF-8, only
    // unreserved characters kept), joined by "&".
    static HttpRequest postForm(const QUrl& url, const HttpFormFields& fields);

    QString effectiveTemporaryPath() const;
    // Bytes already in the temporary file that a run of this request would
    // resume from; 0 when it would not resume.
    qint64 partialDownloadSize() const;
};

// How a transfer ended. A transfer that got an HTTP reply counts as finished
// whatever its status: `error` is then empty and `status`/`body`/`headers`
// hold the reply (`networkError` still names a 4xx/5xx status, e.g.
// ContentNotFoundError). A transfer without a reply (refused, time-out,
// cancel, no host, bad address) carries a short error text that never
// contains the URL.
struct HttpResult {
    int status = 0;
    QByteArray body;
    HttpHeaderList headers;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    QString error;
    bool timedOut = false;
    bool cancelled = false;
    // The reply was longer than HttpRequest::maxBodyBytes.
    bool tooLarge = false;
    // With timedOut: the whole-transfer deadline ended it, not the idle
    // time-out.
    bool deadlinePassed = false;

    bool hasReply() const { return error.isEmpty(); }
    // Case-insensitive look-up of a reply header; empty when absent.
    QByteArray header(const QByteArray& name) const;
};

// Percent-encodes UTF-8 text, keeping only ALPHA, DIGIT, "-", ".", "_", "~".
// (QUrlQuery leaves "+" alone, which servers read as a space.)
QByteArray percentEncode(const QString& text);
// key=value pairs, both sides percent-encoded, joined by "&".
QByteArray formEncode(const HttpFormFields& fields);

} // namespace platform
