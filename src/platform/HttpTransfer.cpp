#include "platform/HttpTransfer.h"

#include "platform/ThreadHandOff.h"

#include <QDir>
#include <QIODevice>
#include <QFileInfo>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr qint64 kMemoryReadBufferBytes = 512 * 1024;

// A POST body that can be read once. When a connection breaks after a
// request went out (the server reset it, or closed it before answering),
// QNetworkAccessManager quietly sends the request again, and to do so it
// rewinds the body. A POST may buy a chapter or publish a comment, and the
// server may already have acted on the first copy, so this body refuses to
// rewind: the transfer then ends with ContentReSendError instead of the
// server possibly acting twice. (GET requests keep the resend: repeating
// them does no harm.)
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray data, QObject* parent)
        : QIODevice(parent)
        , m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool atEnd() const override { return m_pos >= m_data.size() && QIODevice::atEnd(); }
    qint64 bytesAvailable() const override
    {
        return (m_data.size() - m_pos) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_data.size() - m_pos);
        if (n <= 0)
            return m_pos >= m_data.size() ? -1 : 0;
        std::memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

} // namespace

HttpTransfer::HttpTransfer(QNetworkAccessManager* manager, HttpRequest request, int timeoutMs,
    int deadlineMs, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_request(std::move(request))
    , m_timeoutMs(timeoutMs)
    , m_deadlineMs(deadlineMs)
    , m_maxBodyBytes(m_request.effectiveMaxBodyBytes())
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpTransfer::onTimeout);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpTransfer::onDeadline);
}

HttpTransfer::~HttpTransfer()
{
    if (m_reply) {
        m_reply->disconnect(this);
        if (m_reply->isRunning())
            m_reply->abort();
        // Never deleted from inside one of its own signals: the client drops
        // finished transfers with deleteLater(), blocking runs after their
        // event loop has returned.
        delete m_reply.data();
    }
}

QString HttpTransfer::errorText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return {};
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connection closed by the server");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("timed out");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("cancelled");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("secure connection failed");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("too many redirects");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("redirect to a less safe address refused");
    case QNetworkReply::ContentReSendError:
        return QStringLiteral("connection lost after the request was sent; not sent again");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("unsupported or invalid address");
    default:
        break;
    }
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return QStringLiteral("network error %1").arg(key ? QString::fromLatin1(key) : QString::number(error));
}

bool HttpTransfer::isHttpStatusError(QNetworkReply::NetworkError error)
{
    // Content errors (2xx codes of the enum) and server errors (4xx codes of
    // the enum) are how QNetworkReply reports 4xx/5xx HTTP statuses.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError
               && error != QNetworkReply::ContentReSendError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

void HttpTransfer::start()
{
    // The manager is given a copy of the address made afresh (below), not
    // one sharing its texts with m_request's: it hands its copy to its own
    // thread, which may drop the last count (atomic, inside Qt, unseen by
    // ThreadSanitizer) and free them after this thread touched them.
    const QString scheme = m_request.url.scheme();
    if (!m_request.url.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Reported from the event loop, like every other ending.
        QMetaObject::invokeMethod(this, [this] {
            if (m_done)
                return;
            fail(QNetworkReply::ProtocolUnknownError, errorText(QNetworkReply::ProtocolUnknownError));
            finish();
        }, Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(QUrl::fromEncoded(m_request.url.toEncoded()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    for (const auto& h : m_request.headers)
        request.setRawHeader(h.first, h.second);

    m_resumeFrom = m_request.partialDownloadSize();
    if (m_resumeFrom > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_resumeFrom) + '-');

    if (m_request.method == HttpRequest::Method::Post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
            m_request.contentType.isEmpty()
                ? QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8")
                : m_request.contentType);
        // Sent once at most; see OneShotBody.
        request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(m_request.body.size()));
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto* body = new OneShotBody(m_request.body, this);
        m_reply = m_manager->post(request, body);
        body->setParent(m_reply);
    } else {
        m_reply = m_manager->get(request);
    }
    // A reply kept in memory is read out as it comes, and the network thread
    // hands over no more than this ahead of that: without it, a fast server
    // can pile up tens of MB in queued pieces before the size cap (which
    // counts what was read) sees any of them.
    if (m_request.downloadDestinationPath.isEmpty())
        m_reply->setReadBufferSize(kMemoryReadBufferBytes);

    // Each connection's slot object is counted data of Qt's: made here, read
    // by Qt when the reply signals, and dropped by whichever thread holds
    // its last count, at times the reply's network thread, inside Qt. Qt
    // orders these through its own atomic count, out of ThreadSanitizer's
    // sight, so the making is hidden from it as the drop is
    // (unseenAccesses), and every slot is a member function: the slot
    // object holds nothing of ours for our code to read.
    unseenAccesses([&] {
        connect(m_reply, &QNetworkReply::redirected, this, &HttpTransfer::onRedirected);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpTransfer::onMetaData);
        connect(m_reply, &QNetworkReply::readyRead, this, &HttpTransfer::onReadyRead);
        connect(m_reply, &QNetworkReply::finished, this, &HttpTransfer::onFinished);
        connect(m_reply, &QNetworkReply::downloadProgress, this, &HttpTransfer::onDownloadProgress);
        connect(m_reply, &QNetworkReply::uploadProgress, this, &HttpTransfer::onUploadProgress);
    });
    touch();
    if (m_deadlineMs > 0)
        m_deadline.start(m_deadlineMs);
}

void HttpTransfer::onRedirected(const QUrl& url)
{
    touch();
    m_redirectPending = true;
    emit willRedirect(url);
}

void HttpTransfer::onDownloadProgress(qint64 received, qint64 total)
{
    touch();
    emit downloadProgress(received, total);
}

void HttpTransfer::onUploadProgress(qint64 sent, qint64 total)
{
    touch();
    emit uploadProgress(sent, total);
}

void HttpTransfer::abort()
{
    if (m_done)
        return;
    m_aborting = true;
    if (m_reply)
        m_reply->abort();
    if (!m_done) {
        fail(QNetworkReply::OperationCanceledError, errorText(QNetworkReply::OperationCanceledError));
        m_result.cancelled = true;
        finish();
    }
}

void HttpTransfer::touch()
{
    // The time-out counts from the last sign of life, so a long download
    // that keeps receiving never times out.
    if (!m_done && m_timeoutMs > 0)
        m_timer.start(m_timeoutMs);
}

void HttpTransfer::onTimeout()
{
    if (m_done || !m_reply)
        return;
    m_timedOut = true;
    m_reply->abort();
}

void HttpTransfer::onDeadline()
{
    // Whatever the server still sends, the transfer has taken too long: a
    // reply dripping a byte at a time would otherwise hold it (and the
    // screen waiting on it) for good.
    if (m_done || !m_reply)
        return;
    m_timedOut = true;
    m_deadlinePassed = true;
    m_reply->abort();
}

void HttpTransfer::onMetaData()
{
    touch();
    if (m_headersSeen || !m_reply)
        return;
    const QVariant statusAttr = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttr.isValid())
        return;
    const int status = statusAttr.toInt();
    if (m_redirectPending) {
        // The first answer from the address a redirect led to.
        m_redirectPending = false;
        emit redirected();
    }
    if (status >= 300 && status < 400 && m_reply->hasRawHeader("Location"))
        return; // a redirect that is about to be followed
    m_headersSeen = true;
    // A body declared longer than the limit is refused before it comes.
    const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && refuseWhenTooLarge(declared.toLongLong()))
        return;
    // Compressed bodies arrive longer than declared; the reserve is a hint.
    if (declared.isValid() && declared.toLongLong() > 0)
        m_declaredBytes = qMin<qint64>(declared.toLongLong(), m_maxBodyBytes > 0 ? m_maxBodyBytes : 64 * 1024 * 1024);
    emit responseHeadersReceived(status, m_reply->rawHeaderPairs());
}

bool HttpTransfer::refuseWhenTooLarge(qint64 bodyBytes)
{
    if (m_maxBodyBytes <= 0 || bodyBytes <= m_maxBodyBytes)
        return false;
    if (!m_tooLarge && !m_done) {
        m_tooLarge = true;
        if (m_reply)
            m_reply->abort(); // its finished signal ends the transfer
    }
    return true;
}

void HttpTransfer::prepareSink()
{
    if (m_sink != Sink::Undecided)
        return;
    m_sink = Sink::Memory;
    if (m_request.downloadDestinationPath.isEmpty() || !m_reply)
        return;

    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QIODevice::OpenMode mode;
    if (status == 206 && m_resumeFrom > 0) {
        const QByteArray range = m_reply->rawHeader("Content-Range").trimmed();
        if (!range.startsWith("bytes " + QByteArray::number(m_resumeFrom) + '-'))
            return; // not the part we asked for: keep it out of the file
        mode = QIODevice::WriteOnly | QIODevice::Append;
    } else if (status >= 200 && status < 300 && status != 206) {
        mode = QIODevice::WriteOnly | QIODevice::Truncate;
    } else {
        return;
    }

    const QString path = m_request.effectiveTemporaryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_file = std::make_unique<QFile>(path);
    if (!m_file->open(mode)) {
        m_fileError = true;
        m_file.reset();
        return;
    }
    m_sink = Sink::File;
}

void HttpTransfer::onReadyRead()
{
    touch();
    if (!m_reply || m_done)
        return;
    prepareSink();
    if (m_fileError) {
        m_reply->abort();
        return;
    }
    if (m_sink == Sink::Memory && !isSignalConnected(QMetaMethod::fromSignal(&HttpTransfer::dataReceived))) {
        readIntoBody();
        return;
    }
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return;
    m_bodyBytes += chunk.size();
    if (refuseWhenTooLarge(m_bodyBytes))
        return;
    if (m_sink == Sink::File) {
        if (m_file->write(chunk) != chunk.size()) {
            m_fileError = true;
            m_reply->abort();
            return;
        }
    } else {
        // A body of a declared length is gathered in one buffer of that
        // size, not grown and copied chunk by chunk.
        if (m_result.body.isEmpty() && m_bodyBytes < m_declaredBytes)
            m_result.body.reserve(m_declaredBytes);
        m_result.body += chunk;
    }
    emit dataReceived(chunk);
}

void HttpTransfer::readIntoBody()
{
    // Straight from the reply's buffer into the body, with no piece of its
    // own in between: one copy instead of two, and no allocation a piece.
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0)
        return;
    if (refuseWhenTooLarge(m_bodyBytes + available))
        return;
    QByteArray& body = m_result.body;
    if (body.isEmpty() && m_bodyBytes + available < m_declaredBytes)
        body.reserve(m_declaredBytes);
    const qsizetype at = body.size();
    body.resize(at + qsizetype(available));
    const qint64 read = m_reply->read(body.data() + at, available);
    body.resize(at + qsizetype(std::max<qint64>(0, read)));
    m_bodyBytes += std::max<qint64>(0, read);
}

void HttpTransfer::setBodyBuffer(QByteArray buffer)
{
    buffer.truncate(0);
    m_result.body = std::move(buffer);
}

void HttpTransfer::onFinished()
{
    if (m_done || !m_reply)
        return;

    const QNetworkReply::NetworkError error = m_reply->error();
    const QVariant statusAttr = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);

    if (m_tooLarge) {
        // Checked first: the abort that cut the reply reads as a cancel.
        failTooLarge();
    } else if (m_timedOut) {
        fail(QNetworkReply::TimeoutError,
            m_deadlinePassed ? QStringLiteral("took longer than allowed") : errorText(QNetworkReply::TimeoutError));
        m_result.timedOut = true;
        m_result.deadlinePassed = m_deadlinePassed;
    } else if (m_aborting) {
        fail(QNetworkReply::OperationCanceledError, errorText(QNetworkReply::OperationCanceledError));
        m_result.cancelled = true;
    } else if (!m_fileError
        && (error == QNetworkReply::NoError
            || (statusAttr.isValid() && statusAttr.toInt() >= 400 && isHttpStatusError(error)))) {
        // A content error under a 2xx status is no status: the body could
        // not be read whole (a compressed body the network stack refused
        // to inflate), so the transfer failed.
        onReadyRead(); // whatever is still buffered
        if (m_tooLarge) {
            failTooLarge();
            finish();
            return;
        }
        m_result.status = statusAttr.toInt();
        // Copies of our own: the reply's header bytes are shared (by an
        // atomic count inside Qt) with the copies on the network manager's
        // own thread, which then may free them last, racing in the
        // sanitizer's sight the result's release on the caller's thread.
        m_result.headers.clear();
        for (const auto& [name, value] : m_reply->rawHeaderPairs())
            m_result.headers.append({ QByteArray(name.constData(), name.size()),
                QByteArray(value.constData(), value.size()) });
        // A full disk fails only when the last buffered bytes go out: the
        // file is moved into place only when it is whole.
        if (m_sink == Sink::File && !m_fileError && !m_file->flush())
            m_fileError = true;
        if (m_sink == Sink::File && !m_fileError) {
            m_file->close();
            const QString temp = m_file->fileName();
            m_file.reset();
            QFile::remove(m_request.downloadDestinationPath);
            QDir().mkpath(QFileInfo(m_request.downloadDestinationPath).absolutePath());
            if (!QFile::rename(temp, m_request.downloadDestinationPath))
                m_fileError = true;
        }
        if (m_fileError) {
            m_result.status = 0;
            m_result.headers.clear();
        }
    } else if (!m_fileError) {
        fail(error, errorText(error));
    }

    if (m_fileError)
        fail(QNetworkReply::UnknownContentError, QStringLiteral("could not write the download file"));
    finish();
}

void HttpTransfer::failTooLarge()
{
    fail(QNetworkReply::UnknownContentError, QStringLiteral("reply larger than allowed"));
    m_result.tooLarge = true;
    if (m_file) {
        // Part of a body that cannot be taken whole is not kept for a resume.
        m_file->remove();
        m_file.reset();
    }
}

void HttpTransfer::fail(QNetworkReply::NetworkError error, const QString& text)
{
    m_result.networkError = error;
    m_result.error = text;
    m_result.body.clear();
}

void HttpTransfer::finish()
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    m_deadline.stop();
    if (m_file) {
        m_file->close(); // a partial download stays for a later resume
        m_file.reset();
    }
    if (m_result.hasReply() && m_result.networkError == QNetworkReply::NoError && m_reply)
        m_result.networkError = m_reply->error(); // the status error, e.g. 404
    emit done();
}

} // namespace platform
