/*
 * Runs an in-process HTTP server whose routes call record before answering, so tests can inspect
 * every request afterwards. Most routes reply at once. /delay and /hold move the responder into a
 * shared Held record that a timer, releaseOldest or a client disconnect settles later, and the
 * over flag lets only the first of these act. serveBytes adds range answers and a stalled half
 * answer kept in m_stalled. The free helpers build the form decoding, pattern bytes and gzip
 * bodies that routes and tests compare against.
 */
#include "support/LocalHttpServer.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

using Status = QHttpServerResponder::StatusCode;

// Shared between the timer, the release calls and the disconnect handler; the responder sits
// behind a shared_ptr so it outlives the route handler that received it.
struct LocalHttpServer::Held {
    std::shared_ptr<QHttpServerResponder> responder;
    // Turns null once the socket is deleted, which is checked before writing.
    QPointer<QTcpSocket> socket;
    QByteArray body;
    // Set by whichever of answer, release or disconnect comes first; the others then do nothing,
    // so m_inFlight drops once.
    bool over = false;
};

QByteArray ReceivedRequest::header(const QByteArray& name) const
{
    // Case-insensitive; the first matching header wins, and a missing one gives an empty array.
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QList<QPair<QString, QString>> ReceivedRequest::queryItems() const
{
    return decodeForm(rawQuery);
}

QList<QPair<QString, QString>> decodeForm(const QByteArray& encoded)
{
    QList<QPair<QString, QString>> items;
    if (encoded.isEmpty())
        return items;
    // "a=1&&b&c=%2B" gives (a, 1), (b, empty) and (c, +): empty parts are skipped, and a part
    // without '=' has an empty value.
    for (const QByteArray& part : encoded.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        const QByteArray key = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        items.append({ QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
            QString::fromUtf8(QByteArray::fromPercentEncoding(value)) });
    }
    return items;
}

QByteArray patternBytes(qint64 size)
{
    // Every byte is written below, and the same size always gives the same bytes, so a test can
    // compare a download, or the tail a range returned, with patternBytes(size).mid(from).
    QByteArray out(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        out[i] = char((i * 7 + i / 251) % 256);
    return out;
}

namespace {

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendLe32(QByteArray& out, quint32 v)
{
    // Least significant byte first, as the gzip trailer needs.
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace

QByteArray gzipBytes(const QByteArray& data)
{
    // qCompress: 4-byte length, 2-byte zlib header, raw deflate, 4-byte adler32.
    const QByteArray zlib = qCompress(data);
    // Drops the 4-byte length and 2-byte header in front and the 4-byte checksum at the end: a
    // 60-byte qCompress result leaves 50 bytes of deflate data.
    const QByteArray deflate = zlib.mid(6, zlib.size() - 10);
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out += deflate;
    appendLe32(out, crc32(data));
    appendLe32(out, quint32(data.size()));
    return out;
}

QByteArray LocalHttpServer::gzipPlainText()
{
    QByteArray text;
    // Two hundred near-identical lines, so the gzip body is much smaller than the text.
    for (int i = 0; i < 200; ++i)
        text += "line " + QByteArray::number(i) + ": compressed replies are decoded\n";
    return text;
}

LocalHttpServer::LocalHttpServer(QObject* parent)
    : QObject(parent)
    , m_server(std::make_unique<QHttpServer>())
{
    auto& s = *m_server;

    s.route("/echo", [this](const QHttpServerRequest& req, QHttpServerResponder&& responder) {
        record(req);
        responder.write(QByteArray("ok"), "text/plain");
    });

    s.route("/delay", [this](const QHttpServerRequest& req, QHttpServerResponder&& responder) {
        record(req);
        const QUrlQuery q = req.query();
        const QString tag = q.queryItemValue("tag");
        // The tag is noted on arrival, before any answer, so arrivals() shows request order even
        // when answers come back in another order.
        m_arrivals.append(tag);
        // A missing ms reads as 0 and answers on the next event-loop pass; a negative one holds
        // the request like /hold.
        answerLater(std::move(responder), tag.toUtf8(), q.queryItemValue("ms").toInt());
    });

    s.route("/hold", [this](const QHttpServerRequest& req, QHttpServerResponder&& responder) {
        record(req);
        const QString tag = req.query().queryItemValue("tag");
        m_arrivals.append(tag);
        answerLater(std::move(responder), tag.toUtf8(), -1);
    });

    s.route("/status", [this](const QHttpServerRequest& req, QHttpServerResponder&& responder) {
        record(req);
        const int code = req.query().queryItemValue("code").toInt();
        responder.write("<html><body>status " + QByteArray::number(code) + "</body></html>",
            { { "Content-Type", "text/html" } }, Status(code));
    });

    s.route("/set-cookie", [this](const QHttpServerRequest& req, QHttpServerResponder&& responder) {
        record(req);
        const QUrlQuery q = req.query();
        const QByteArray cookie = q.queryItemValue("name").toUtf8() + '='
            + q.queryItemValue("value").toUtf8() + "; Path=/";
        responder.write(QByteArray("set"),
            { { "Content-Type", "text/plain" }, { "Set-Cookie", cookie } });
    });

    s.route("/cookies", [this](const QHttpServerRequest& req, QHttpServerResponder&& responder) {
        record(req);
        responder.write(req.value("Cookie"), "text/plain");
    });

    s.route("/redirect", [this](const QHttpServerRequest& req, QHttpServerResponder&& responder) {
        record(req);
        // The target goes through url(), so Location is an absolute URL on this server.
        const QByteArray target = url(req.query().queryItemValue("to", QUrl::FullyDecoded))
                                      .toEncoded();
        responder.write(QByteArray("moved"),
            { { "Content-Type", "text/plain" }, { "Location", target } }, Status::Found);
    });

    s.route("/gzip", [this](const QHttpServerRequest& req, QHttpServerResponder&& responder) {
        record(req);
        responder.write(gzipBytes(gzipPlainText()),
            { { "Content-Type", "text/plain" }, { "Content-Encoding", "gzip" } });
    });

    s.route("/bytes", [this](const QHttpServerRequest& req, QHttpServerResponder&& responder) {
        record(req);
        serveBytes(req, std::move(responder));
    });

    m_port = s.listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(m_port != 0);
}

LocalHttpServer::~LocalHttpServer()
{
    m_held.clear();
}

QUrl LocalHttpServer::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery));
}

void LocalHttpServer::record(const QHttpServerRequest& request)
{
    ReceivedRequest r;
    const QMetaEnum methods = QMetaEnum::fromType<QHttpServerRequest::Method>();
    // The enumerator's key, upper-cased.
    r.method = QByteArray(methods.valueToKey(int(request.method()))).toUpper();
    r.path = request.url().path();
    r.rawQuery = request.url().query(QUrl::FullyEncoded).toLatin1();
    r.body = request.body();
    r.headers = request.headers();
    m_received.append(r);
}

ReceivedRequest LocalHttpServer::lastRequest(const QString& path) const
{
    // Newest first; with no match, an empty ReceivedRequest comes back.
    for (auto it = m_received.crbegin(); it != m_received.crend(); ++it) {
        if (it->path == path)
            return *it;
    }
    return {};
}

int LocalHttpServer::countFor(const QString& path) const
{
    int n = 0;
    // Matches the path only, so requests with different queries all count.
    for (const auto& r : m_received)
        n += r.path == path ? 1 : 0;
    return n;
}

void LocalHttpServer::answerLater(QHttpServerResponder&& responder, const QByteArray& body, int ms)
{
    auto held = std::make_shared<Held>();
    held->responder = std::make_shared<QHttpServerResponder>(std::move(responder));
    held->socket = held->responder->socket();
    held->body = body;
    ++m_inFlight;
    // The peak, which a test reads to see how many requests overlapped.
    m_maxInFlight = qMax(m_maxInFlight, m_inFlight);

    // A client that gives up closes its connection: no longer in flight.
    connect(held->socket, &QTcpSocket::disconnected, this, [this, held] {
        if (held->over)
            return;
        held->over = true;
        --m_inFlight;
        m_held.removeAll(held);
    });

    if (ms < 0) {
        m_held.append(held);
        return;
    }
    // The server is the timer's context, so the answer is dropped if the server goes first; a
    // client already gone gets nothing written.
    QTimer::singleShot(ms, this, [this, held] {
        if (held->over)
            return;
        held->over = true;
        --m_inFlight;
        if (held->socket)
            held->responder->write(held->body, "text/plain");
    });
}

void LocalHttpServer::serveCanned(const QString& path, const QByteArray& body, int status,
    const QByteArray& contentType)
{
    const bool known = m_canned.contains(path);
    m_canned.insert(path, Canned { body, status, contentType });
    // The route reads m_canned as each request comes in, so a second call only has to replace the
    // entry.
    if (known)
        return;
    m_server->route(path, [this, path](const QHttpServerRequest& req, QHttpServerResponder&& responder) {
        record(req);
        const Canned canned = m_canned.value(path);
        responder.write(canned.body, { { "Content-Type", canned.contentType } }, Status(canned.status));
    });
}

void LocalHttpServer::releaseOldest()
{
    if (m_held.isEmpty())
        return;
    // Oldest first; setting over stops a later disconnect of this client from decrementing again.
    const auto held = m_held.takeFirst();
    held->over = true;
    --m_inFlight;
    if (held->socket)
        held->responder->write(held->body, "text/plain");
}

void LocalHttpServer::releaseAll()
{
    while (!m_held.isEmpty())
        releaseOldest();
}

void LocalHttpServer::serveBytes(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    const QUrlQuery q = request.query();
    const qint64 size = q.queryItemValue("size").toLongLong();
    const bool stall = q.hasQueryItem("stall");
    const bool honourRange = !q.hasQueryItem("norange");
    const QByteArray content = patternBytes(size);

    const QByteArray range = request.value("Range");
    // Only the open-ended form is honoured: with size 1000, "bytes=400-" gets 206 with bytes 400
    // to 999 and "bytes 400-999/1000", while "bytes=0-99" falls through to the full answer.
    if (honourRange && range.startsWith("bytes=") && range.endsWith('-')) {
        // Takes what lies between "bytes=" and the trailing '-'; a non-number reads as 0.
        const qint64 from = range.mid(6, range.size() - 7).toLongLong();
        if (from >= size) {
            responder.write(QByteArray(), { { "Content-Range", "bytes */" + QByteArray::number(size) } },
                Status::RequestRangeNotSatisfiable);
            return;
        }
        const QByteArray contentRange = "bytes " + QByteArray::number(from) + '-'
            + QByteArray::number(size - 1) + '/' + QByteArray::number(size);
        responder.write(content.mid(from),
            { { "Content-Type", "application/octet-stream" }, { "Content-Range", contentRange } },
            Status::PartialContent);
        return;
    }

    if (!stall) {
        responder.write(content, "application/octet-stream");
        return;
    }
    // Headers for the whole content, then only its first half.
    auto held = std::make_shared<Held>();
    held->responder = std::make_shared<QHttpServerResponder>(std::move(responder));
    held->socket = held->responder->socket();
    held->responder->writeStatusLine(Status::Ok);
    held->responder->writeHeader("Content-Type", "application/octet-stream");
    held->responder->writeHeader("Content-Length", QByteArray::number(size));
    // Content-Length promises all 1000 bytes of a size-1000 answer, but only 500 go out and
    // nothing more follows.
    held->responder->writeBody(content.left(size / 2));
    connect(held->socket, &QTcpSocket::disconnected, this, [this, held] { m_stalled.removeAll(held); });
    // Held here so the responder, and with it the open connection, stays alive until the client
    // hangs up.
    m_stalled.append(held);
}

} // namespace testsupport
