#include "RequestWatch.h"

#include <QMetaMethod>

namespace devsite {

RequestWatchSocket::RequestWatchSocket(QObject* parent) : QTcpSocket(parent)
{
    m_incomplete.setSingleShot(true);
    m_incomplete.setInterval(kIncompleteRequestMs);
    connect(&m_incomplete, &QTimer::timeout, this, &RequestWatchSocket::refuse);
    // Connected before the HTTP server connects its own reader, so this runs
    // first on every piece of data.
    connect(this, &QIODevice::readyRead, this, &RequestWatchSocket::dataArrived);
    connect(this, &QAbstractSocket::disconnected, &m_incomplete, &QTimer::stop);
}

void RequestWatchSocket::requestComplete()
{
    m_completed = true;
    m_incomplete.stop();
}

void RequestWatchSocket::dataArrived()
{
    m_completed = false;
    if (m_checkQueued)
        return;
    m_checkQueued = true;
    // After the HTTP server has read this data (its slot comes next).
    QMetaObject::invokeMethod(this, &RequestWatchSocket::checkAfterParse, Qt::QueuedConnection);
}

void RequestWatchSocket::checkAfterParse()
{
    m_checkQueued = false;
    if (m_refused || state() != QAbstractSocket::ConnectedState)
        return;
    // A parser that could not read the request drops every connection of
    // this socket, this object's own reader among them.
    if (!isSignalConnected(QMetaMethod::fromSignal(&QIODevice::readyRead))) {
        refuse();
        return;
    }
    if (!m_completed)
        m_incomplete.start();
}

void RequestWatchSocket::refuse()
{
    if (m_refused || state() != QAbstractSocket::ConnectedState)
        return;
    m_refused = true;
    m_incomplete.stop();
    static const QByteArray body = "400 Bad Request: the request is incomplete or cannot be read\n";
    write("HTTP/1.1 400 Bad Request\r\n"
          "Content-Type: text/plain; charset=utf-8\r\n"
          "Content-Length: "
          + QByteArray::number(body.size())
          + "\r\n"
            "Connection: close\r\n"
            "\r\n"
          + body);
    disconnectFromHost();
    // The HTTP server may no longer be listening to this socket.
    connect(this, &QAbstractSocket::disconnected, this, &QObject::deleteLater);
}

void RequestWatchServer::incomingConnection(qintptr socketDescriptor)
{
    auto* socket = new RequestWatchSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    addPendingConnection(socket);
}

} // namespace devsite
