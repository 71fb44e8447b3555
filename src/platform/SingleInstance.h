#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace platform {

// Keeps the app to one running instance per user and data folder: the
// first instance listens on a local socket that only its user may open; a
// later start hands its message (an URL to open) to it and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "inkfox-<user>-<hash of the data folder>".
    static QString defaultServerName();

    // Hands `message` to the running instance; false when none answered
    // within the time.
    static bool sendToRunning(const QString& serverName, const QJsonObject& message, int timeoutMs = 2000);

    // Becomes the running instance. A socket left behind by an instance that
    // ended without closing it is taken over; false when a live instance
    // holds the name.
    bool listen();
    bool isListening() const;
    // Whether a live instance holds the name.
    static bool isAnswering(const QString& serverName);
    QString serverName() const { return m_name; }

signals:
    void messageReceived(const QJsonObject& message);

private:
    void readMessage(QLocalSocket* socket);

    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace platform
