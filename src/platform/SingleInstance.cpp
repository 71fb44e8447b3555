/*
 * Keeps one instance per name over QLocalServer. listen() claims the name unless a live instance
 * answers on it, and takes over a socket file left behind by one that did not. A later start's
 * sendToRunning() connects, writes one compact JSON line and waits for "ok". On the server side,
 * readMessage() answers each connection once, closes it and emits the parsed object. The sending
 * and probing calls block their caller for up to their timeouts.
 */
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

// Cap on one message line; a connection that buffers more than this without a newline is dropped.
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
    // USER, else USERNAME, cut down to letters, digits, "_", "." and "-"; an empty user gives
    // "inkfox--<hash>".
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    user.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")));
    const QByteArray root = folderPath(Folder::ApplicationSupport).toUtf8();
    // The first 12 hex digits of the SHA-1 of the support folder's path tie the name to the data
    // root, so two INKFOX_HOME roots run two instances.
    const QByteArray hash = QCryptographicHash::hash(root, QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("inkfox-%1-%2").arg(user, QString::fromLatin1(hash));
}

bool SingleInstance::sendToRunning(const QString& serverName, const QJsonObject& message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    // Each of the three waits has its own timeoutMs, so a call can block for up to three times
    // timeoutMs.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance answers once it has the message.
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    // Any other answer, including "bad" for a line that is not a JSON object, counts as not
    // delivered.
    return socket.readLine().trimmed() == "ok";
}

bool SingleInstance::isAnswering(const QString& serverName)
{
    // A live instance accepts the connection; a socket file left by one that
    // ended without closing it refuses it.
    QLocalSocket probe;
    probe.connectToServer(serverName);
    // Waits up to 500 ms.
    return probe.waitForConnected(500);
}

bool SingleInstance::listen()
{
    if (m_server && m_server->isListening())
        return true;
    // Checked before a server is made, so a live holder of the name is never disturbed.
    if (isAnswering(m_name))
        return false;
    // Drops a server left from an earlier attempt that did not end up listening.
    delete m_server;
    m_server = new QLocalServer(this);
    // Only the same user may connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // Another start may have taken the name meanwhile: only a name that
        // nobody answers on is taken over.
        if (isAnswering(m_name))
            return false;
        // Removes the leftover socket file so that the second listen can bind the name.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    // A new server is made on each attempt, so this connection is never made twice on one server.
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            // Each socket deletes itself once it disconnects, which includes the disconnect that
            // follows the answer.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
            // The message may be there already.
            readMessage(socket);
        }
    });
    return true;
}

void SingleInstance::readMessage(QLocalSocket* socket)
{
    // A connection is answered once, and any later data on it is ignored.
    if (socket->property("inkfoxAnswered").toBool())
        return;
    if (!socket->canReadLine()) {
        // Without a full line, more than 64 KiB buffered counts as oversized, and the connection
        // is cut without an answer; otherwise the code waits for more data.
        if (socket->bytesAvailable() > kMaxMessageBytes)
            socket->abort();
        return;
    }
    socket->setProperty("inkfoxAnswered", true);
    const QByteArray line = socket->readLine(kMaxMessageBytes);
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    socket->write(doc.isObject() ? "ok\n" : "bad\n");
    socket->flush();
    // The answer is flushed before the disconnect so that the sender's waitForReadyRead sees it;
    // the signal fires only for a JSON object.
    socket->disconnectFromServer();
    if (doc.isObject())
        emit messageReceived(doc.object());
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

} // namespace platform
