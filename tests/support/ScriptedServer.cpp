/*
 * Answers raw HTTP over local TCP from a fixed script. Each accepted socket gathers its bytes in a
 * buffer until a blank line ends a request's head, adds up to as many following bytes as its
 * Content-Length names, records the request and calls answer(). answer() sends the script's next
 * reply, whichever connection asked, so the order of requests decides the order of replies.
 */
#include "support/ScriptedServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace testsupport {

ScriptedServer::ScriptedServer(QList<Reply> script)
    : m_script(std::move(script))
{
    // Port 0 lets the system choose a free port; url() reads it back with serverPort().
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            // The buffer is shared by this socket's readyRead slot, so bytes split across reads
            // are kept until a request is whole.
            auto in = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, in] {
                *in += socket->readAll();
                // One read may carry several requests; each whole one is taken off the buffer's
                // front and answered in turn.
                for (qsizetype end = in->indexOf("\r\n\r\n"); end >= 0; end = in->indexOf("\r\n\r\n")) {
                    QByteArray request = in->left(end + 4);
                    in->remove(0, end + 4);
                    // A body of a declared length belongs to its request.
                    const qsizetype at = request.toLower().indexOf("\r\ncontent-length: ");
                    if (at >= 0) {
                        const qsizetype from = at + 18;
                        const int length = request.mid(from, request.indexOf('\r', from) - from).toInt();
                        request += in->left(length);
                        in->remove(0, length);
                    }
                    m_requests << request;
                    answer(socket);
                }
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl ScriptedServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void ScriptedServer::answer(QTcpSocket* socket)
{
    // Requests past the end of the script are recorded but get no reply.
    if (m_next >= m_script.size())
        return;
    const Reply reply = m_script.at(m_next++);
    if (reply.dripMs <= 0) {
        socket->write(reply.bytes);
        if (reply.closeAfter)
            socket->disconnectFromHost();
        return;
    }
    // The timer is the socket's child, so it goes when the socket is deleted; `sent` is shared by
    // every tick and counts the bytes written so far.
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, reply, sent] {
        if (*sent >= reply.bytes.size()) {
            timer->stop();
            return;
        }
        socket->write(reply.bytes.mid((*sent)++, 1));
    });
    timer->start(reply.dripMs);
}

} // namespace testsupport
