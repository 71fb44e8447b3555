#include "RequestWatch.h"

#include <QMetaMethod>

#include <algorithm>
#include <cctype>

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
    // The bytes the HTTP server has not read yet: those that just came.
    if (!m_refused && !followFraming(peek(bytesAvailable()))) {
        refuse();
        return;
    }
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

bool RequestWatchSocket::followFraming(const QByteArray& data)
{
    constexpr qsizetype kMaxLine = 64 * 1024;
    qsizetype i = 0;
    while (i < data.size()) {
        switch (m_framing) {
        case Framing::Head:
        case Framing::ChunkSize:
        case Framing::Trailer: {
            const qsizetype end = data.indexOf('\n', i);
            m_line += data.mid(i, end < 0 ? -1 : end - i + 1);
            i = end < 0 ? data.size() : end + 1;
            if (m_line.size() > kMaxLine)
                return false;
            if (end < 0)
                break;
            if (m_framing == Framing::Head) {
                if (!m_line.endsWith("\r\n\r\n") && !m_line.endsWith("\n\n"))
                    break; // the head goes on
                const QByteArray head = m_line.toLower();
                m_line.clear();
                m_remaining = 0;
                bool chunked = false;
                for (const QByteArray& raw : head.split('\n')) {
                    const QByteArray line = raw.trimmed();
                    if (line.startsWith("transfer-encoding:") && line.contains("chunked"))
                        chunked = true;
                    else if (line.startsWith("content-length:"))
                        m_remaining = line.mid(15).trimmed().toLongLong();
                }
                m_framing = chunked ? Framing::ChunkSize : (m_remaining > 0 ? Framing::FixedBody : Framing::Head);
            } else if (m_framing == Framing::ChunkSize) {
                const QByteArray line = m_line.trimmed();
                m_line.clear();
                const QByteArray size = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).trimmed();
                bool ok = !size.isEmpty();
                for (const char c : size)
                    ok = ok && std::isxdigit(static_cast<unsigned char>(c));
                m_remaining = ok ? size.toLongLong(&ok, 16) : 0;
                if (!ok)
                    return false;
                m_framing = m_remaining == 0 ? Framing::Trailer : Framing::ChunkData;
            } else {
                const bool last = m_line.trimmed().isEmpty();
                m_line.clear();
                if (last)
                    m_framing = Framing::Head;
            }
            break;
        }
        case Framing::FixedBody:
        case Framing::ChunkData: {
            const qsizetype n = std::min<qint64>(m_remaining, data.size() - i);
            m_remaining -= n;
            i += n;
            if (m_remaining == 0)
                m_framing = m_framing == Framing::FixedBody ? Framing::Head : Framing::ChunkEnd;
            break;
        }
        case Framing::ChunkEnd:
            // The chunk's own line end, "\r\n", and nothing else.
            m_line += data[i++];
            if (!QByteArray("\r\n").startsWith(m_line))
                return false;
            if (m_line.size() == 2) {
                m_line.clear();
                m_framing = Framing::ChunkSize;
            }
            break;
        }
    }
    return true;
}

void RequestWatchSocket::refuse()
{
    if (m_refused || state() != QAbstractSocket::ConnectedState)
        return;
    m_refused = true;
    m_incomplete.stop();
    // What is left unread is dropped, so the HTTP server never hands it on.
    readAll();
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
