#include "platform/SingleInstance.h"

#include "platform/StandardFolders.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRegularExpression>

namespace platform {

namespace {

constexpr int kMaxMessageBytes = 64 * 1024;

} // namespace

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent)
    , m_name(serverName)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    user.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")));
    const QByteArray root = folderPath(Folder::ApplicationSupport).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(root, QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("inkfox-%1-%2").arg(user, QString::fromLatin1(hash));
}

bool SingleInstance::sendToRunning(const QString& serverName, const QJsonObject& message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance answers once it has the message.
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readLine().trimmed() == "ok";
}

bool SingleInstance::listen()
{
    if (m_server && m_server->isListening())
        return true;
    // A live instance answers on the name; a socket file left by one that
    // ended without closing it does not and is taken over.
    {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(500))
            return false;
    }
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kMaxMessageBytes)
                        socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine(kMaxMessageBytes);
                const QJsonDocument doc = QJsonDocument::fromJson(line);
                socket->write(doc.isObject() ? "ok\n" : "bad\n");
                socket->flush();
                socket->disconnectFromServer();
                if (doc.isObject())
                    emit messageReceived(doc.object());
            });
        }
    });
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

} // namespace platform
