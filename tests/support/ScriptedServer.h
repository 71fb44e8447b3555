#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace testsupport {

// A raw HTTP server that answers the n-th request it receives (over any
// connection) with the n-th of its scripted replies, byte for byte, and
// then closes the connection when the script says so. Records the
// requests and counts the connections it accepted.
class ScriptedServer : public QObject {
public:
    struct Reply {
        QByteArray bytes;
        bool closeAfter = false;
        // Sent one byte every this many ms (0: at once).
        int dripMs = 0;
    };

    explicit ScriptedServer(QList<Reply> script);

    QUrl url(const QString& path = QStringLiteral("/page.png")) const;
    int connections() const { return m_connections; }
    const QList<QByteArray>& requests() const { return m_requests; }

private:
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    QList<Reply> m_script;
    qsizetype m_next = 0;
    int m_connections = 0;
    QList<QByteArray> m_requests;
};

} // namespace testsupport
