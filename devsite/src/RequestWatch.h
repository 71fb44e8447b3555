#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace devsite {

// A client connection that does not leave a broken request hanging.
//
// QAbstractHttpServer waits as long as a request is not whole: a body
// shorter than its Content-Length, or a chunked body that stops, would hold
// the connection until the client's own time-out; and when its parser meets
// a request it cannot read (a broken chunk), it stops listening to the
// connection without answering. This socket watches both: after each piece
// of data the server has read, a request neither handed to the site
// (requestComplete) nor refused by the parser must go on within
// kIncompleteRequestMs; otherwise, and at once when the parser has given up,
// it answers 400 and closes.
class RequestWatchSocket : public QTcpSocket {
    Q_OBJECT
public:
    explicit RequestWatchSocket(QObject* parent = nullptr);

    // The HTTP server handed a whole request to the site.
    void requestComplete();

    // How long a started request may pause before it counts as broken.
    static constexpr int kIncompleteRequestMs = 1000;

private:
    void dataArrived();
    void checkAfterParse();
    void refuse();
    // Follows the request framing over `data`; false when a chunked body is
    // broken (a size line that is no hex number, a chunk longer than its
    // size), which QAbstractHttpServer would hand on as if whole.
    bool followFraming(const QByteArray& data);

    enum class Framing { Head, FixedBody, ChunkSize, ChunkData, ChunkEnd, Trailer };
    Framing m_framing = Framing::Head;
    QByteArray m_line;      // the head, or the size or trailer line, so far
    qint64 m_remaining = 0; // of a fixed body or a chunk

    QTimer m_incomplete;
    bool m_completed = false;
    bool m_checkQueued = false;
    bool m_refused = false;
};

// The site's listening socket: every connection is a RequestWatchSocket.
class RequestWatchServer : public QTcpServer {
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};

} // namespace devsite
