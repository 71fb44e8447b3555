/*
 * Runs the HTTP side of the site. Each request is converted into a SiteRequest, logged with secret
 * values masked, checked against the fault table, dispatched through the router and answered with
 * hand-built HTTP/1.1 bytes. Open sockets are tracked so they can be counted and aborted on
 * shutdown. A counter of in-flight requests goes up on arrival and down on reset, on a vanished
 * socket or in write. A fault can delay the handler, reset the connection, drip the body or alter
 * the reply before it is written.
 */
#include "SiteServer.h"

#include "Accounts.h"
#include "RequestWatch.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QTimer>

#include <sys/socket.h>

#include <memory>

namespace devsite {

namespace {

// Once the log holds this many records, the oldest is dropped, which keeps the log bounded.
constexpr int kLogCap = 20000;
const QString kControlPrefix = QStringLiteral("__control/");

// Header names are compared without case. The first match wins, and a missing header gives an
// empty array.
QByteArray header(const QHttpServerRequest& request, const QByteArray& name)
{
    const auto headers = request.headers();
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QString methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    // Methods not listed map to OTHER, which dispatch turns into method 0, allowed by no route.
    default: return QStringLiteral("OTHER");
    }
}

// Parameters whose values never go into the request record.
bool isSecret(const QString& name)
{
    static const QSet<QString> secrets{QStringLiteral("key"),          QStringLiteral("password"),
                                       QStringLiteral("access_token"), QStringLiteral("session_id"),
                                       QStringLiteral("token"),        QStringLiteral("code"),
                                       QStringLiteral("ticket")};
    return secrets.contains(name);
}

// The map is taken by value, so the request's own maps keep their real values.
QMap<QString, QString> redacted(QMap<QString, QString> values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (isSecret(it.key()))
            it.value() = QStringLiteral("<redacted>");
    }
    return values;
}

SiteRequest toSiteRequest(const QHttpServerRequest& request)
{
    SiteRequest r;
    r.method = methodName(request.method());
    QString path = request.url().path();
    // All leading slashes are stripped, so "//a" and "/a" route alike.
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    r.path = path;
    r.query = decodeForm(request.url().query(QUrl::FullyEncoded).toUtf8());
    r.body = request.body();
    r.contentType = header(request, "Content-Type");
    r.acceptEncoding = header(request, "Accept-Encoding");
    // Only POST bodies with no content type or the urlencoded type become form fields; any other
    // body stays raw in body.
    if (r.method == QLatin1String("POST")
        && (r.contentType.isEmpty() || r.contentType.toLower().startsWith("application/x-www-form-urlencoded")))
        r.form = decodeForm(r.body);
    // This is a substring check, so any Connection value containing "close" counts.
    r.closeAfter = header(request, "Connection").toLower().contains("close");
    return r;
}

} // namespace

SiteServer::SiteServer(SiteContext& ctx, QObject* parent) : QAbstractHttpServer(parent), m_ctx(ctx) {}

SiteServer::~SiteServer()
{
    dropConnections();
}

void SiteServer::dropConnections()
{
    // Works on a copy and empties the set first, because abort can emit disconnected, whose
    // handler removes entries from the set.
    const auto sockets = m_sockets;
    m_sockets.clear();
    for (QTcpSocket* s : sockets) {
        disconnect(s, nullptr, this, nullptr); // the base class may delete them after this object's members
        s->abort();
    }
}

void SiteServer::track(QTcpSocket* socket)
{
    // A keep-alive connection brings many requests on one socket, so its signals are connected
    // only once.
    if (m_sockets.contains(socket))
        return;
    m_sockets.insert(socket);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Either signal removes the socket, so a deleted socket never stays in the set.
    connect(socket, &QObject::destroyed, this, [this, socket] { m_sockets.remove(socket); });
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { m_sockets.remove(socket); });
}

void SiteServer::record(const SiteRequest& request)
{
    RequestRecord rec;
    rec.method = request.method;
    rec.path = request.path;
    rec.query = redacted(request.query);
    rec.form = redacted(request.form);
    // Only the key's presence is recorded, because its value is redacted. A key that matches an
    // account also records the user id.
    rec.keyPresent = request.query.contains(QStringLiteral("key"));
    if (rec.keyPresent && m_ctx.accounts) {
        if (const auto user = m_ctx.accounts->userForKey(request.key()))
            rec.userId = idText(user->id);
    }
    rec.timeMs = QDateTime::currentMSecsSinceEpoch();
    // A snapshot at arrival. inFlight already includes this request, since it was incremented
    // before record.
    rec.connections = int(m_sockets.size());
    rec.inFlight = m_inFlight;
    if (m_log.size() >= kLogCap)
        m_log.removeFirst();
    m_log.append(rec);
}

bool SiteServer::handleRequest(const QHttpServerRequest& httpRequest, QTcpSocket* socket)
{
    if (auto* watch = qobject_cast<RequestWatchSocket*>(socket))
        watch->requestComplete();
    track(socket);
    const SiteRequest request = toSiteRequest(httpRequest);
    // The reply may come after the client is gone. The QPointer turns null when the socket is
    // deleted, so the later steps check it instead of touching a freed socket.
    const QPointer<QTcpSocket> guard(socket);
    ++m_inFlight;

    const bool control = request.path.startsWith(kControlPrefix);
    std::optional<FaultRule> fault;
    // Control requests skip both the log and the fault table, so test control calls never meet a
    // fault.
    if (!control) {
        record(request);
        fault = m_faults.take(request.path, request.query);
    }

    // Captures copies of the request and the fault, because the reply may come after handleRequest
    // has returned.
    auto finish = [this, guard, request, fault](SiteReply reply) {
        if (fault)
            applyFault(*fault, reply);
        write(guard, std::move(reply), request,
              fault && fault->mode == Fault::Drip ? qMax(1, fault->amount) : 0);
    };

    auto run = [this, guard, request, fault, finish] {
        // Reset is checked before the socket guard; reset itself returns when the socket is gone.
        if (fault && fault->mode == Fault::Reset) {
            --m_inFlight;
            reset(guard);
            return;
        }
        if (!guard) {
            --m_inFlight;
            return;
        }
        dispatch(request, finish);
    };

    // Never early: a test holds a reply back and reads the order of what
    // arrives meanwhile (a coarse timer of a few seconds may fire 5% early).
    if (fault && fault->delayMs > 0)
        QTimer::singleShot(fault->delayMs, Qt::PreciseTimer, this, run);
    else
        run();
    // Every request is claimed here, and unknown paths get a 404 from dispatch.
    return true;
}

void SiteServer::missingHandler(const QHttpServerRequest&, QTcpSocket*) {}

void SiteServer::dispatch(const SiteRequest& request, ReplyFn done)
{
    const Route* route = m_router.find(request.path);
    if (!route) {
        done(SiteReply::notFound());
        return;
    }
    // HEAD counts as GET for matching; write later sends its headers without a body.
    const int method = request.method == QLatin1String("POST") ? Post
                       : (request.method == QLatin1String("GET") || request.method == QLatin1String("HEAD")) ? Get
                                                                                                            : 0;
    if (!(route->methods & method)) {
        // A wrong method is answered in the route's own envelope, with HTTP status 405.
        done(failure(route->envelope, -9, QStringLiteral("请求方式错误"), 405));
        return;
    }
    route->handler(request, std::move(done));
}

void SiteServer::write(const QPointer<QTcpSocket>& socket, SiteReply reply, const SiteRequest& request, int dripMs)
{
    // Decremented before the socket check, so an answer for a closed connection still lowers the
    // count.
    --m_inFlight;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    reply.finalize();
    QByteArray body = reply.body;
    QByteArray encoding;
    const bool compressible = reply.contentType.startsWith("application/json") || reply.contentType.startsWith("text/");
    // Only text or JSON bodies over 1024 bytes are compressed, and only when the client lists
    // deflate.
    if (compressible && body.size() > 1024 && request.acceptEncoding.contains("deflate")) {
        // qCompress puts a 4-byte length before the zlib data, and mid(4) drops it.
        body = qCompress(body).mid(4); // a zlib stream: what "deflate" means in HTTP
        encoding = "deflate";
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    if (!encoding.isEmpty())
        head += "Content-Encoding: " + encoding + "\r\n";
    for (const auto& h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    // HEAD replies declare a length of 0 and carry no body.
    head += "Content-Length: " + QByteArray::number(request.method == QLatin1String("HEAD") ? 0 : body.size())
            + "\r\n";
    head += request.closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";
    if (dripMs > 0 && request.method != QLatin1String("HEAD")) {
        socket->write(head);
        drip(socket, body, dripMs, request.closeAfter);
        return;
    }
    // One write: a header and a body sent apart meet Nagle's algorithm and
    // the client's delayed ACK, which costs tens of milliseconds per answer.
    if (request.method != QLatin1String("HEAD"))
        head += body;
    socket->write(head);
    if (request.closeAfter)
        socket->disconnectFromHost();
}

void SiteServer::drip(const QPointer<QTcpSocket>& socket, QByteArray body, int dripMs, bool closeAfter)
{
    // One byte at a time, each well inside any idle time-out, so that only a
    // limit on the whole transfer ends it. The timer belongs to the socket
    // and ends with it when the client gives up.
    auto* timer = new QTimer(socket.data());
    timer->setInterval(dripMs);
    // The lambda is not mutable, so the send position lives behind a shared pointer that it can
    // still advance.
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket.data(), [socket, timer, body, sent, closeAfter] {
        // On a dropped connection the timer only stops; it is deleted later with its parent
        // socket.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        // The tick after the last byte ends the transfer. A 3-byte body at 10 ms sends its bytes
        // at 10, 20 and 30 ms and finishes at 40 ms.
        if (*sent >= body.size()) {
            timer->stop();
            timer->deleteLater();
            if (closeAfter)
                socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid(*sent, 1));
        ++*sent;
    });
    timer->start();
}

void SiteServer::reset(const QPointer<QTcpSocket>& socket)
{
    if (!socket)
        return;
    // A descriptor below zero means there is no native socket, so the linger option is skipped.
    const qintptr fd = socket->socketDescriptor();
    if (fd >= 0) {
        linger lingerOption{1, 0}; // close with RST instead of FIN
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &lingerOption, sizeof lingerOption);
    }
    // abort closes at once, and with zero linger the close goes out as RST.
    socket->abort();
}

} // namespace devsite
