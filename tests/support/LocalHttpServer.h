#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

class QHttpServer;
class QHttpServerResponder;
class QHttpServerRequest;
class QTcpSocket;

namespace testsupport {

// One request as the fixture server received it.
struct ReceivedRequest {
    QByteArray method;
    QString path;
    QByteArray rawQuery; // as sent, still percent-encoded
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray& name) const;
    // Query items decoded from the raw query ("+" is a literal plus).
    QList<QPair<QString, QString>> queryItems() const;
};

// Decodes "k=v&k2=v2" with percent-decoding of both sides and nothing else
// (a "+" stays a "+"), as a strict form reader does.
QList<QPair<QString, QString>> decodeForm(const QByteArray& encoded);

// The deterministic content served by /bytes.
QByteArray patternBytes(qint64 size);
// gzip (RFC 1952) of `data`, built from qCompress.
QByteArray gzipBytes(const QByteArray& data);

// A QHttpServer on 127.0.0.1, port 0, on the thread that creates it, with
// routes for request-level tests. Slow routes answer later through a held
// responder, so the server never blocks its thread:
//   /echo                 any method; 200 "ok"
//   /delay?ms=N&tag=T     answers T after N ms
//   /hold?tag=T           answers T when released (releaseOldest/releaseAll)
//   /status?code=N        answers N with a small HTML body
//   /set-cookie?name=&value=   sets a cookie (path /)
//   /cookies              answers the Cookie header it received
//   /redirect?to=/path    302 to that path on this server
//   /gzip                 gzipPlainText(), sent gzip-encoded
//   /bytes?size=N[&stall=1][&norange=1]
//                         patternBytes(N); honours "Range: bytes=K-" with 206
//                         unless norange; with stall a full answer sends only
//                         its first half and then waits forever
// serveCanned() adds routes with fixed replies.
// Every request is recorded; /delay and /hold count requests in flight.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    explicit LocalHttpServer(QObject* parent = nullptr);
    ~LocalHttpServer() override;

    quint16 port() const { return m_port; }
    QUrl url(const QString& pathAndQuery) const;
    QHttpServer& server() { return *m_server; }

    QList<ReceivedRequest> received() const { return m_received; }
    ReceivedRequest lastRequest(const QString& path) const;
    int countFor(const QString& path) const;
    void clearReceived() { m_received.clear(); }

    int inFlight() const { return m_inFlight; }
    int maxInFlight() const { return m_maxInFlight; }
    // Tags of /delay and /hold requests in order of arrival.
    QStringList arrivals() const { return m_arrivals; }
    int heldCount() const { return int(m_held.size()); }
    void releaseOldest();
    void releaseAll();

    static QByteArray gzipPlainText();

    // Answers every request to `path` (any method, any query) with `body`,
    // `status` and `contentType`, recording it like the built-in routes.
    // Calling it again for the same path replaces the reply.
    void serveCanned(const QString& path, const QByteArray& body, int status = 200,
        const QByteArray& contentType = "application/json");

private:
    struct Held;
    struct Canned {
        QByteArray body;
        int status = 200;
        QByteArray contentType;
    };
    void record(const QHttpServerRequest& request);
    void answerLater(QHttpServerResponder&& responder, const QByteArray& body, int ms);
    void serveBytes(const QHttpServerRequest& request, QHttpServerResponder&& responder);

    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    QList<ReceivedRequest> m_received;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
    QStringList m_arrivals;
    QList<std::shared_ptr<Held>> m_held;
    QList<std::shared_ptr<Held>> m_stalled;
    QHash<QString, Canned> m_canned;
};

} // namespace testsupport
