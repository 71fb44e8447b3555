/*
 * Carries a plain-http GET over one TCP socket that it may keep open for later exchanges, and
 * parses the reply itself. send either reuses a connected socket or opens a new one, and writes
 * the request once connected. Each readyRead moves the exchange through its stages: the head is
 * parsed, then the body is read by declared length, as chunks, or until the server closes. Every
 * exchange ends in end(), which stops both timers, resets the per-exchange state, closes the
 * socket unless it may be kept, and calls the stored Done exactly once. Replies that only the full
 * client can handle (redirects, encoded bodies, unknown transfer encodings) are ended with
 * handedBack set and an empty result.
 */
#include "platform/HttpConnection.h"

#include "platform/HttpClient.h"
#include "platform/HttpTransfer.h"
#include "platform/ThreadSafeCookieJar.h"

#include <QNetworkCookie>
#include <QTcpSocket>

#include <algorithm>

namespace platform {

namespace {

// A chunk-size line (with its extensions) longer than this is not one.
constexpr int kMaxChunkLineBytes = 4096;
// What one pass takes off the socket into the line buffer for the parts of
// a chunked body that are not chunk data.
constexpr qint64 kLineReadBytes = 64 * 1024;

// Only the error fields are set; status, headers and body keep their defaults.
HttpResult failure(QNetworkReply::NetworkError error, const QString& text)
{
    HttpResult r;
    r.networkError = error;
    r.error = text;
    return r;
}

// The error QNetworkAccessManager gives a reply of this status.
QNetworkReply::NetworkError statusError(int status)
{
    // Listed statuses map one to one; the others fall to the ranges below, so 502 gives
    // UnknownServerError, 429 gives UnknownContentError, and any 2xx or 3xx gives NoError.
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        break;
    }
    // Only unlisted statuses get here, so 500 itself never does: it is matched above.
    if (status > 500)
        return QNetworkReply::UnknownServerError;
    if (status >= 400)
        return QNetworkReply::UnknownContentError;
    return QNetworkReply::NoError;
}

// Only four socket errors have a counterpart of their own; every other one becomes
// UnknownNetworkError.
QNetworkReply::NetworkError socketError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// An HTTP token: non-empty printable ASCII without space, controls or separators. "X-Id" passes;
// "Content Type" fails on its space and "a:b" on its colon. It checks request header names in
// canCarry and reply header names in parseHead.
bool isToken(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const auto u = uchar(c);
        if (u <= 0x20 || u >= 0x7f || c == ':' || c == '(' || c == ')' || c == ',' || c == ';' || c == '"'
            || c == '/' || c == '[' || c == ']' || c == '?' || c == '=' || c == '{' || c == '}' || c == '\\'
            || c == '<' || c == '>' || c == '@')
            return false;
    }
    return true;
}

// A value with CR, LF or NUL could end its line early and start a header line of its own, so it is
// refused.
bool isFieldValue(const QByteArray& value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

// A decimal length of at most 15 digits (far above any limit), or -1.
qint64 decimalLength(const QByteArray& text)
{
    // Fifteen digits stay far below qint64's nineteen, so n * 10 cannot overflow; "007" gives 7,
    // while "" or "1e3" gives -1.
    if (text.isEmpty() || text.size() > 15)
        return -1;
    qint64 n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A chunk size of at most 15 hex digits, or -1.
qint64 hexLength(QByteArrayView text)
{
    // Fifteen hex digits fill at most 60 bits, so n * 16 cannot overflow; "1A" gives 26, and empty
    // text gives -1.
    if (text.isEmpty() || text.size() > 15)
        return -1;
    qint64 n = 0;
    for (const char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            return -1;
        n = n * 16 + d;
    }
    return n;
}

} // namespace

QString HttpConnection::endpointOf(const QUrl& url)
{
    return url.host(QUrl::FullyEncoded).toLower() + QLatin1Char(':') + QString::number(url.port(80));
}

// Only a GET to an http host, with no user info and no file destination, whose header names are
// tokens and whose values fit on one line, is carried here; anything else returns false.
bool HttpConnection::canCarry(const HttpRequest& request)
{
    const QUrl& url = request.url;
    if (request.method != HttpRequest::Method::Get || !url.isValid() || url.scheme() != QLatin1String("http")
        || url.host().isEmpty() || !url.userInfo().isEmpty() || !request.downloadDestinationPath.isEmpty())
        return false;
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name) || !isFieldValue(value))
            return false;
    }
    return true;
}

HttpConnection::HttpConnection(const QUrl& url, QObject* parent)
    : QObject(parent)
    , m_endpoint(endpointOf(url))
    , m_host(url.host())
    , m_port(quint16(url.port(80)))
{
    // Both timers end the exchange without handing it back and close the socket; only the deadline
    // also sets deadlinePassed.
    m_idle.setSingleShot(true);
    m_deadline.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        HttpResult r = failure(QNetworkReply::TimeoutError, HttpTransfer::errorText(QNetworkReply::TimeoutError));
        r.timedOut = true;
        end(std::move(r), false, false);
    });
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // A reply dripping a byte at a time is given up all the same.
        HttpResult r = failure(QNetworkReply::TimeoutError, QStringLiteral("took longer than allowed"));
        r.timedOut = true;
        r.deadlinePassed = true;
        end(std::move(r), false, false);
    });
}

HttpConnection::~HttpConnection()
{
    // With m_done cleared, end() and the socket slots return early, so no Done callback runs while
    // the connection is destroyed.
    m_done = nullptr;
    closeSocket();
}

bool HttpConnection::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void HttpConnection::send(const HttpRequest& request, const Limits& limits, QByteArray bodyBuffer, Done done)
{
    // Ignored while an exchange is still waiting for its end, or when there is no callback to hear
    // it.
    if (m_done || !done)
        return;
    m_request = request;
    m_limits = limits;
    m_done = std::move(done);
    m_result = HttpResult {};
    // The caller's buffer becomes the new body's storage, emptied first.
    bodyBuffer.truncate(0);
    m_result.body = std::move(bodyBuffer);
    m_stage = Stage::Head;
    m_in.clear();
    m_bodyBytes = 0;
    m_keepOpen = true;
    m_gotReplyBytes = false;
    m_resent = false;
    m_trailerBytes = 0;
    touch();
    if (m_limits.deadlineMs > 0)
        m_deadline.start(m_limits.deadlineMs);
    // A kept connection with bytes nobody asked for is not used again.
    if (isConnected() && m_socket->bytesAvailable() == 0) {
        m_reused = true;
        writeRequest();
    } else {
        m_reused = false;
        connectAndWrite();
    }
}

void HttpConnection::abort()
{
    // Without a running exchange there is nothing to end; otherwise the exchange ends cancelled
    // and the socket is closed.
    if (!m_done)
        return;
    HttpResult r = failure(QNetworkReply::OperationCanceledError,
        HttpTransfer::errorText(QNetworkReply::OperationCanceledError));
    r.cancelled = true;
    end(std::move(r), false, false);
}

void HttpConnection::touch()
{
    // Counted from the last sign of life, as the full client does.
    if (m_done && m_limits.timeoutMs > 0)
        m_idle.start(m_limits.timeoutMs);
}

void HttpConnection::connectAndWrite()
{
    // Any earlier socket is dropped first; the request is written from the connected slot, not
    // here.
    closeSocket();
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        // A request goes out at once, not held back for more to send.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        touch();
        writeRequest();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &HttpConnection::onSocketError);
    m_socket->connectToHost(m_host, m_port);
}

void HttpConnection::writeRequest()
{
    const QUrl& url = m_request.url;
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    // What remains is "//h:8080", or "//h" when the URL names no port; the leading slashes are
    // stripped below.
    QByteArray host = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
        | QUrl::RemoveFragment);
    while (host.startsWith('/'))
        host.remove(0, 1);
    QByteArray out;
    out.reserve(256 + target.size());
    out += "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    // They record whether the caller sent its own User-Agent or Cookie, which then replaces the
    // default or the jar's cookies.
    bool userAgent = false;
    bool cookie = false;
    for (const auto& [name, value] : std::as_const(m_request.headers)) {
        const QByteArray lower = name.toLower();
        // Ours to say: where to, how the body comes and whether the
        // connection stays.
        if (lower == "host" || lower == "connection" || lower == "accept-encoding" || lower == "te"
            || lower == "content-length" || lower == "transfer-encoding" || lower == "upgrade")
            continue;
        userAgent = userAgent || lower == "user-agent";
        cookie = cookie || lower == "cookie";
        out += name + ": " + value + "\r\n";
    }
    if (!cookie) {
        // The jar every manager of the process shares, as the full client
        // sends it.
        const QList<QNetworkCookie> cookies = HttpClient::cookieJar()->cookiesForUrl(url);
        if (!cookies.isEmpty()) {
            QByteArray line;
            for (const QNetworkCookie& c : cookies) {
                const QByteArray pair = c.toRawForm(QNetworkCookie::NameAndValueOnly);
                // A cookie whose raw pair would break the header line is left out, not escaped.
                if (!isFieldValue(pair))
                    continue;
                if (!line.isEmpty())
                    line += "; ";
                line += pair;
            }
            if (!line.isEmpty())
                out += "Cookie: " + line + "\r\n";
        }
    }
    if (!userAgent)
        out += "User-Agent: Mozilla/5.0\r\n";
    // The body as it is: a compressed one is the full client's to decode.
    out += "Accept-Encoding: identity\r\nConnection: keep-alive\r\n\r\n";
    m_socket->write(out);
}

void HttpConnection::onReadyRead()
{
    if (!m_done) {
        // Bytes no request asked for: the connection is not to be trusted.
        closeSocket();
        return;
    }
    touch();
    m_gotReplyBytes = true;
    // In the head stage at most one byte past kMaxHeadBytes is buffered, so parseHead can tell an
    // overlong head from one that is still arriving.
    for (;;) {
        if (m_stage == Stage::Head) {
            // If m_in already holds kMaxHeadBytes bytes, room is 1; with one byte more and still
            // no blank line, parseHead fails the reply.
            const qint64 room = kMaxHeadBytes + 1 - m_in.size();
            if (room > 0)
                m_in += m_socket->read(room);
            if (!parseHead())
                return;
            continue;
        }
        // Each stage reads the socket as far as it goes; false once the
        // exchange ended or more bytes are needed.
        if (!readBody())
            return;
    }
}

// Scans m_in from its start on every call, so a head split over several reads is parsed whole once
// its blank line has arrived. Returns true when another head or a body stage follows, and false
// when more bytes are needed or the exchange has ended.
bool HttpConnection::parseHead()
{
    qsizetype pos = 0;
    int lines = 0;
    QByteArray statusLine;
    bool haveStatusLine = false;
    HttpHeaderList headers;
    for (;;) {
        const qsizetype nl = m_in.indexOf('\n', pos);
        if (nl < 0) {
            if (m_in.size() > kMaxHeadBytes)
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("reply head too long"));
            return false;
        }
        QByteArray line = m_in.mid(pos, nl - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = nl + 1;
        if (!haveStatusLine) {
            haveStatusLine = true;
            statusLine = line;
            continue;
        }
        if (line.isEmpty())
            break;
        if (++lines > kMaxHeaderLines) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("too many reply headers"));
            return false;
        }
        const qsizetype colon = line.indexOf(':');
        // A folded line or a name with blanks is refused, not guessed at.
        if (colon <= 0 || !isToken(line.left(colon))) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("malformed reply header"));
            return false;
        }
        headers.append({ line.left(colon), line.mid(colon + 1).trimmed() });
    }
    // Only the head is removed here; any body bytes that came with it stay in m_in for the body
    // stages.
    m_in.remove(0, pos);

    // "HTTP/1.x NNN reason"
    if (statusLine.size() < 12 || !statusLine.startsWith("HTTP/1.") || statusLine.at(8) != ' '
        || (statusLine.size() > 12 && statusLine.at(12) != ' ')) {
        fail(QNetworkReply::ProtocolFailure, QStringLiteral("malformed status line"));
        return false;
    }
    const bool http10 = statusLine.at(7) == '0';
    const qint64 status = decimalLength(statusLine.mid(9, 3));
    if (status < 100 || status > 599) {
        fail(QNetworkReply::ProtocolFailure, QStringLiteral("malformed status line"));
        return false;
    }
    // For a 1xx such as 100, nothing is recorded and true is returned, so the loop parses the next
    // head from what is left in m_in.
    if (status < 200) {
        // An interim answer: the real one follows. A switch of protocol was
        // never asked for.
        if (status == 101) {
            fail(QNetworkReply::ProtocolFailure, QStringLiteral("unexpected protocol switch"));
            return false;
        }
        return true;
    }

    m_result.status = int(status);
    m_result.headers = headers;
    m_result.networkError = statusError(int(status));
    QByteArray connection;
    QByteArray encoding;
    QByteArray transferEncoding;
    bool hasLocation = false;
    qint64 length = -1;
    // Connection values are joined with commas for the keep-alive test; repeated Content-Length
    // headers must agree, so "5" twice passes but "5" and "6" fail.
    for (const auto& [name, value] : std::as_const(headers)) {
        const QByteArray lower = name.toLower();
        if (lower == "connection") {
            connection += value.toLower() + ',';
        } else if (lower == "content-encoding") {
            encoding += value.toLower();
        } else if (lower == "transfer-encoding") {
            transferEncoding += value.toLower();
        } else if (lower == "location") {
            hasLocation = true;
        } else if (lower == "content-length") {
            const qint64 n = decimalLength(value);
            if (n < 0 || (length >= 0 && n != length)) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("malformed reply length"));
                return false;
            }
            length = n;
        }
    }
    // HTTP/1.0 stays open only when keep-alive is named; HTTP/1.1 stays open unless close is
    // named.
    m_keepOpen = http10 ? connection.contains("keep-alive") : !connection.contains("close");
    // What only the full client does: follow a redirect, decode a body.
    const bool redirect = hasLocation
        && (status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308);
    // Handed back before the Set-Cookie loop below, so cookies of such a reply are not stored
    // here; the socket is closed.
    if (redirect || (!encoding.isEmpty() && encoding != "identity")
        || (!transferEncoding.isEmpty() && transferEncoding != "chunked")) {
        handBack();
        return false;
    }
    for (const auto& [name, value] : std::as_const(headers)) {
        if (name.compare("set-cookie", Qt::CaseInsensitive) == 0)
            HttpClient::cookieJar()->setCookiesFromUrl(QNetworkCookie::parseCookies(value), m_request.url);
    }
    const qint64 max = m_limits.maxBodyBytes;
    // These statuses carry no body, so the exchange completes on the head alone.
    if (status == 204 || status == 304) {
        complete();
        return false;
    }
    if (transferEncoding == "chunked") {
        // A length beside chunks is not trusted for the next exchange.
        if (length >= 0)
            m_keepOpen = false;
        m_stage = Stage::ChunkSize;
        return true;
    }
    if (length >= 0) {
        // Refused before its body comes.
        if (max > 0 && length > max) {
            failTooLarge();
            return false;
        }
        // The room of a declared length at once (held to the limit, or to
        // a sane size without one), not grown piece by piece.
        const qint64 room = std::min<qint64>(length, max > 0 ? max : 64 * 1024 * 1024);
        if (m_result.body.capacity() < room)
            m_result.body.reserve(qsizetype(room));
        m_remaining = length;
        m_stage = Stage::Body;
        // A zero length ends the exchange on the head; bytes that follow it mean the socket is not
        // kept.
        if (length == 0) {
            if (!m_in.isEmpty())
                m_keepOpen = false;
            complete();
            return false;
        }
        return true;
    }
    // Without a length or chunks, only the server's close marks the end, so the socket cannot
    // serve another exchange.
    m_keepOpen = false;
    m_stage = Stage::UntilClose;
    return true;
}

// The limit is checked before anything is appended; false means failTooLarge has already ended the
// exchange.
bool HttpConnection::appendBody(const char* data, qint64 n)
{
    if (n <= 0)
        return true;
    if (m_limits.maxBodyBytes > 0 && m_bodyBytes + n > m_limits.maxBodyBytes) {
        failTooLarge();
        return false;
    }
    m_result.body.append(data, qsizetype(n));
    m_bodyBytes += n;
    return true;
}

// This does not check maxBodyBytes itself: the declared length was checked in parseHead, and each
// chunk's size is checked before its data is read. False means no bytes were available or the read
// failed; the body is shrunk back to what was actually read.
bool HttpConnection::readRemainingPart()
{
    // Straight from the socket into the body's room, no piece of its own
    // in between.
    const qint64 n = std::min<qint64>(m_socket->bytesAvailable(), m_remaining);
    if (n <= 0)
        return false;
    QByteArray& body = m_result.body;
    const qsizetype at = body.size();
    body.resize(at + qsizetype(n));
    const qint64 got = m_socket->read(body.data() + at, n);
    body.resize(at + qsizetype(std::max<qint64>(0, got)));
    if (got <= 0)
        return false;
    m_bodyBytes += got;
    m_remaining -= got;
    return true;
}

bool HttpConnection::readBody()
{
    switch (m_stage) {
    // This stage never returns true: the exchange either completes here or waits for the next
    // readyRead.
    case Stage::Body: {
        // What came with the head, then straight from the socket into the
        // body's room.
        if (!m_in.isEmpty()) {
            const qint64 n = std::min<qint64>(m_in.size(), m_remaining);
            appendBody(m_in.constData(), n);
            m_in.remove(0, qsizetype(n));
            m_remaining -= n;
            // Bytes past the declared end: not trusted for the next one.
            if (!m_in.isEmpty())
                m_keepOpen = false;
        }
        while (m_remaining > 0) {
            if (!readRemainingPart())
                return false;
        }
        if (m_socket->bytesAvailable() > 0)
            m_keepOpen = false;
        complete();
        return false;
    }
    case Stage::UntilClose: {
        if (!appendBody(m_in.constData(), m_in.size()))
            return false;
        m_in.clear();
        const qint64 n = m_socket->bytesAvailable();
        if (n <= 0)
            return false;
        // The whole available amount is checked against the limit before it is read, not after.
        if (m_limits.maxBodyBytes > 0 && m_bodyBytes + n > m_limits.maxBodyBytes) {
            failTooLarge();
            return false;
        }
        const QByteArray more = m_socket->read(n);
        appendBody(more.constData(), more.size());
        // Ends only as the connection does.
        return false;
    }
    case Stage::ChunkSize:
    case Stage::ChunkData:
    case Stage::ChunkEnd:
    case Stage::Trailer:
        return readChunked();
    case Stage::Idle:
    case Stage::Head:
        break;
    }
    return false;
}

bool HttpConnection::readChunked()
{
    // pos is the offset in m_in of the next unread byte. needMore drops the bytes already used and
    // pulls at most kLineReadBytes from the socket; it returns false when the socket is empty, so
    // the stage resumes on the next readyRead.
    qsizetype pos = 0;
    // The lines between chunks come through m_in; the chunks' data goes
    // straight to the body once m_in is used up.
    const auto needMore = [this, &pos]() -> bool {
        m_in.remove(0, pos);
        pos = 0;
        const qint64 n = std::min<qint64>(m_socket->bytesAvailable(), kLineReadBytes);
        if (n <= 0)
            return false;
        m_in += m_socket->read(n);
        return true;
    };
    for (;;) {
        switch (m_stage) {
        case Stage::ChunkSize: {
            const qsizetype nl = m_in.indexOf('\n', pos);
            if (nl < 0) {
                if (m_in.size() - pos > kMaxChunkLineBytes) {
                    fail(QNetworkReply::ProtocolFailure, QStringLiteral("malformed chunk"));
                    return false;
                }
                if (!needMore())
                    return false;
                continue;
            }
            // "1a;name=x\r\n" loses its CR and its extension, leaving "1a", a chunk of 26 bytes.
            QByteArrayView line(m_in.constData() + pos, nl - pos);
            if (line.endsWith('\r'))
                line.chop(1);
            if (const qsizetype semicolon = line.indexOf(';'); semicolon >= 0)
                line = line.first(semicolon);
            const qint64 size = hexLength(line.trimmed());
            if (size < 0 || nl - pos > kMaxChunkLineBytes) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("malformed chunk"));
                return false;
            }
            pos = nl + 1;
            // A zero-size chunk is the last one; the trailer lines follow.
            if (size == 0) {
                m_stage = Stage::Trailer;
                continue;
            }
            // Refused before its data comes, from the declared chunk size alone.
            if (m_limits.maxBodyBytes > 0 && m_bodyBytes + size > m_limits.maxBodyBytes) {
                failTooLarge();
                return false;
            }
            m_remaining = size;
            m_stage = Stage::ChunkData;
            continue;
        }
        case Stage::ChunkData: {
            // Data already in m_in is used first; after that it is read from the socket straight
            // into the body.
            if (pos < m_in.size()) {
                const qint64 n = std::min<qint64>(m_in.size() - pos, m_remaining);
                if (!appendBody(m_in.constData() + pos, n))
                    return false;
                pos += qsizetype(n);
                m_remaining -= n;
            } else {
                m_in.clear();
                pos = 0;
                if (!readRemainingPart())
                    return false;
            }
            if (m_remaining == 0)
                m_stage = Stage::ChunkEnd;
            continue;
        }
        case Stage::ChunkEnd: {
            const QByteArrayView rest(m_in.constData() + pos, m_in.size() - pos);
            // CRLF or a bare LF must follow chunk data; a lone CR waits for its LF, and anything
            // else fails the reply.
            if (rest.startsWith("\r\n")) {
                pos += 2;
            } else if (rest.startsWith('\n')) {
                pos += 1;
            } else if (rest.isEmpty() || rest == "\r") {
                if (!needMore())
                    return false;
                continue;
            } else {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("malformed chunk"));
                return false;
            }
            m_stage = Stage::ChunkSize;
            continue;
        }
        // Trailer lines are skipped, not stored; their bytes add up across calls against
        // kMaxHeadBytes, and a blank line ends the body.
        case Stage::Trailer: {
            const qsizetype nl = m_in.indexOf('\n', pos);
            if (nl < 0) {
                if (m_trailerBytes + (m_in.size() - pos) > kMaxHeadBytes) {
                    fail(QNetworkReply::ProtocolFailure, QStringLiteral("reply trailer too long"));
                    return false;
                }
                if (!needMore())
                    return false;
                continue;
            }
            m_trailerBytes += int(nl + 1 - pos);
            if (m_trailerBytes > kMaxHeadBytes) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("reply trailer too long"));
                return false;
            }
            const bool last = nl == pos || (nl == pos + 1 && m_in.at(pos) == '\r');
            pos = nl + 1;
            if (!last)
                continue;
            // Bytes left after the last trailer line mean the socket is not kept for another
            // exchange.
            if (pos < m_in.size() || m_socket->bytesAvailable() > 0)
                m_keepOpen = false;
            complete();
            return false;
        }
        case Stage::Idle:
        case Stage::Head:
        case Stage::Body:
        case Stage::UntilClose:
            return false;
        }
    }
}

void HttpConnection::onDisconnected()
{
    // A socket that closes between exchanges is simply dropped.
    if (!m_done) {
        closeSocket();
        return;
    }
    if (m_stage == Stage::UntilClose) {
        // The end of the body is the end of the connection.
        if (m_socket->bytesAvailable() > 0)
            onReadyRead();
        // Reading the last bytes may itself have ended the exchange, for instance on the size
        // limit, so completion is checked again.
        if (m_done && m_stage == Stage::UntilClose)
            complete();
        return;
    }
    // Any other stage losing its connection is an error, handled the same way as a socket error.
    onSocketError();
}

void HttpConnection::onSocketError()
{
    if (!m_done) {
        closeSocket();
        return;
    }
    // For a body that runs until close, the server closing is its normal end, not a failure.
    if (m_stage == Stage::UntilClose && m_socket && m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    // A kept connection the server had closed meanwhile: the GET goes once
    // more, on a new one.
    if (m_reused && !m_gotReplyBytes && !m_resent) {
        m_resent = true;
        m_reused = false;
        connectAndWrite();
        return;
    }
    const QNetworkReply::NetworkError error
        = m_socket ? socketError(m_socket->error()) : QNetworkReply::RemoteHostClosedError;
    fail(error, HttpTransfer::errorText(error));
}

void HttpConnection::complete()
{
    // The result is moved out before end() resets m_result; the socket stays open only if the
    // reply allowed it.
    end(std::move(m_result), false, m_keepOpen);
}

void HttpConnection::fail(QNetworkReply::NetworkError error, const QString& text)
{
    end(failure(error, text), false, false);
}

void HttpConnection::failTooLarge()
{
    HttpResult r = failure(QNetworkReply::UnknownContentError, QStringLiteral("reply larger than allowed"));
    r.tooLarge = true;
    end(std::move(r), false, false);
}

void HttpConnection::handBack()
{
    // An empty result with handedBack set; keepOpen is false, so the socket closes.
    end(HttpResult {}, true, false);
}

void HttpConnection::end(HttpResult result, bool handedBack, bool keepOpen)
{
    // This is the single way an exchange ends; a second call, such as a timer firing after
    // completion, finds m_done null and does nothing.
    if (!m_done)
        return;
    m_idle.stop();
    m_deadline.stop();
    m_stage = Stage::Idle;
    m_in.clear();
    m_remaining = 0;
    m_result = HttpResult {};
    if (!keepOpen)
        closeSocket();
    ++m_exchanges;
    // Taken out before the call, so the callback may send the next request on this same
    // connection.
    const Done done = std::exchange(m_done, nullptr);
    done(std::move(result), handedBack);
}

void HttpConnection::closeSocket()
{
    if (!m_socket)
        return;
    QTcpSocket* socket = std::exchange(m_socket, nullptr);
    // Disconnected first, so the abort's signals never reach this connection's slots.
    socket->disconnect(this);
    socket->abort();
    // It may be the sender of the signal being handled.
    socket->deleteLater();
}

} // namespace platform
