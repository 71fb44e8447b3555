/*
 * Serves one fixed-size body per connection. newConnection hands each socket to serve, which waits
 * for the end of the request's headers, writes the status and headers and starts feed. feed then
 * runs on every bytesWritten, topping Qt's write buffer up to kQueued until the body is out, and
 * then hangs up. The counters record requests, body bytes queued and connections that ended.
 */
#include "support/EndlessBodyServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

#include <memory>

namespace testsupport {

namespace {

constexpr qint64 kPiece = 64 * 1024;
// Kept small so that the socket holds little the client has not asked for.
constexpr qint64 kQueued = 128 * 1024;

} // namespace

EndlessBodyServer::EndlessBodyServer(qint64 totalBytes, QObject* parent)
    : QObject(parent)
    , m_total(totalBytes)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can announce several connections, so every pending one is taken.
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

bool EndlessBodyServer::listen()
{
    // Port 0 lets the system pick a free port; url() reads it, so listen comes first.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl EndlessBodyServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void EndlessBodyServer::serve(QTcpSocket* socket)
{
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(kQueued));
    // One request a connection; the body is sent once its headers are in.
    auto request = std::make_shared<QByteArray>();
    auto started = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, request, started] {
        if (*started)
            return void(socket->readAll());
        *request += socket->readAll();
        if (!request->contains("\r\n\r\n"))
            return;
        *started = true;
        ++m_requests;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n";
        if (m_declared >= 0)
            head += "Content-Length: " + QByteArray::number(m_declared) + "\r\n";
        socket->write(head + "\r\n");
        socket->setProperty("left", m_total);
        feed(socket);
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feed(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        ++m_ended;
        socket->deleteLater();
    });
}

void EndlessBodyServer::feed(QTcpSocket* socket)
{
    qint64 left = socket->property("left").toLongLong();
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    static const QByteArray piece = [] {
        QByteArray bytes(kPiece, 0);
        for (qint64 i = 0; i < kPiece; ++i)
            bytes[i] = char((i * 131 + 7) & 0xff);
        return bytes;
    }();
    // For a 200 KiB body, the first call queues two pieces (128 KiB) and stops; later calls add
    // more as the client drains the buffer. m_sent counts bytes queued, not bytes the client read.
    while (left > 0 && socket->bytesToWrite() < kQueued) {
        const qint64 n = std::min(left, kPiece);
        socket->write(piece.constData(), n);
        left -= n;
        m_sent += n;
    }
    socket->setProperty("left", left);
    if (left == 0 && socket->bytesToWrite() == 0)
        socket->disconnectFromHost();
}

} // namespace testsupport
