#pragma once

#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace testsupport {

// A hostile picture server on 127.0.0.1: every request gets "200 OK" and a
// body of `totalBytes` without a Content-Length (the connection's end ends
// it), or with one that declares `declaredBytes` when that is set. The body
// is fed as the client takes it, so what was sent when the client hung up
// tells how much of it the client read. Lives on the thread that makes it.
class EndlessBodyServer : public QObject {
    Q_OBJECT
public:
    explicit EndlessBodyServer(qint64 totalBytes, QObject* parent = nullptr);

    bool listen();
    QUrl url(const QString& path) const;
    // Declares this length in the answer's headers (the body stays as it is).
    void setDeclaredBytes(qint64 bytes) { m_declared = bytes; }

    int requests() const { return m_requests; }
    // Body bytes handed to the connections so far, all of them together.
    qint64 sentBytes() const { return m_sent; }
    // Connections that have ended (the client hung up or the body was sent).
    int endedConnections() const { return m_ended; }

private:
    void serve(QTcpSocket* socket);
    void feed(QTcpSocket* socket);

    QTcpServer m_server;
    qint64 m_total;
    qint64 m_declared = -1;
    int m_requests = 0;
    qint64 m_sent = 0;
    int m_ended = 0;
};

} // namespace testsupport
