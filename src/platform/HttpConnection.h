#pragma once

#include "platform/HttpRequest.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace platform {

// One plain-HTTP/1.1 connection to one host, kept open from one GET to the
// next, run entirely on the thread it lives on: a request is written from
// the caller's own stack and its reply read off the socket into the body as
// it comes, with no other thread in between (QNetworkAccessManager hands
// every request to a thread of its own and every piece of the reply back).
// One exchange at a time, never pipelined.
//
// It carries only what it can carry whole (canCarry): GETs of http
// addresses kept in memory. A reply it does not take as it is (a redirect,
// a compressed or otherwise encoded body, an upgrade) ends the exchange as
// handed back, and the caller runs the request through the full client
// instead, which follows or decodes it.
//
// The reply is outside input: its head is held to kMaxHeadBytes and
// kMaxHeaderLines, its body to the request's size limit while it arrives
// (a declared longer Content-Length is refused before the body), every
// chunk size and length is checked, and anything malformed fails the
// exchange and closes the connection. The idle time-out and the whole
// exchange's deadline hold as in HttpTransfer.
//
// A connection the server closed while it stood idle is found out by the
// next request: a GET that got no byte of reply on a reused connection is
// sent once more on a fresh one, as the full client does.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int timeoutMs = 0;
        int deadlineMs = 0;
        // 0: none.
        qint64 maxBodyBytes = 0;
    };
    // `handedBack`: the exchange ended without a result of its own; run
    // the request elsewhere. Called on this connection's thread, never from
    // inside send(); the connection is idle again by then (a new send() may
    // follow from inside the call).
    using Done = std::function<void(HttpResult result, bool handedBack)>;

    static constexpr int kMaxHeadBytes = 64 * 1024;
    static constexpr int kMaxHeaderLines = 100;

    // "host:port" of an http address, the key connections are kept by.
    static QString endpointOf(const QUrl& url);
    // A request this connection can carry whole.
    static bool canCarry(const HttpRequest& request);

    explicit HttpConnection(const QUrl& url, QObject* parent = nullptr);
    ~HttpConnection() override;

    QString endpoint() const { return m_endpoint; }
    bool isBusy() const { return bool(m_done); }
    // Open to the server (a request now needs no connect).
    bool isConnected() const;

    // Sends `request` (canCarry), its reply read into `bodyBuffer`'s room
    // (emptied first). Only while idle.
    void send(const HttpRequest& request, const Limits& limits, QByteArray bodyBuffer, Done done);
    // Ends the exchange under way (its Done follows at once, cancelled) and
    // closes the connection.
    void abort();

private:
    enum class Stage { Idle, Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, UntilClose };

    void connectAndWrite();
    void writeRequest();
    void onReadyRead();
    void onDisconnected();
    void onSocketError();
    void touch();
    // Parses the head from m_in; false when more bytes are needed (or the
    // exchange ended).
    bool parseHead();
    // Takes what is in m_in, and then what the socket holds, as body bytes
    // of the current stage; false once the exchange ended.
    bool readBody();
    bool readChunked();
    // Reads what the socket holds of the body or chunk under way (at most
    // m_remaining) into the body; false when it held nothing.
    bool readRemainingPart();
    bool appendBody(const char* data, qint64 n);
    void complete();
    void fail(QNetworkReply::NetworkError error, const QString& text);
    void failTooLarge();
    void handBack();
    void end(HttpResult result, bool handedBack, bool keepOpen);
    void closeSocket();

    QString m_endpoint;
    QString m_host;
    quint16 m_port = 80;
    QTcpSocket* m_socket = nullptr;
    QTimer m_idle;
    QTimer m_deadline;

    // The exchange under way.
    HttpRequest m_request;
    Limits m_limits;
    Done m_done;
    HttpResult m_result;
    Stage m_stage = Stage::Idle;
    // Bytes read and not taken yet (head, chunk lines).
    QByteArray m_in;
    qint64 m_remaining = 0; // of the body or of the chunk
    qint64 m_bodyBytes = 0;
    bool m_keepOpen = true;
    bool m_gotReplyBytes = false;
    bool m_reused = false;
    bool m_resent = false;
    int m_trailerBytes = 0;
    int m_exchanges = 0;
};

} // namespace platform
