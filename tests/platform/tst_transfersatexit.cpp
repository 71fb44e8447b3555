// Transfers still running when the application object goes: an
// asynchronous request of the HTTP client and a picture of the remote
// image loader, both waiting on a server that never answers. As the
// application object goes they end: every connection they opened is closed
// once it is gone, and (in the sanitizer run) nothing of theirs is left
// behind at exit.
//
// The server is a plain listening socket outside Qt: the kernel completes
// the connections, the test takes them in (without reading) only to know
// both have arrived, and once the application object is gone each must
// read as closed by the client.

#include "platform/HttpClient.h"
#include "platform/RemoteImageLoader.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A listening socket on the loopback address that never answers.
struct SilentServer {
    int fd = -1;
    quint16 port = 0;
    std::vector<int> clients;

    SilentServer()
    {
        // Non-blocking: reading the connections never waits for more.
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 16) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        for (const int client : clients)
            ::close(client);
        if (fd >= 0)
            ::close(fd);
    }

    // Takes in the connections that arrived, unread; returns how many
    // there are so far.
    int arrived()
    {
        for (;;) {
            const int client = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK);
            if (client < 0)
                break;
            clients.push_back(client);
        }
        return int(clients.size());
    }

    // The connections made so far, each read to its end without waiting:
    // how many there were, and how many are still open.
    std::pair<int, int> connectionsAndOpen()
    {
        arrived();
        int connections = 0;
        int open = 0;
        for (const int client : clients) {
            ++connections;
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n > 0)
                    continue; // the request the client sent
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    ++open;
                break; // 0: closed by the client; another error: reset
            }
            ::close(client);
        }
        clients.clear();
        return { connections, open };
    }
};

SilentServer* g_server = nullptr;

} // namespace

class TestTransfersAtExit : public QObject {
    Q_OBJECT

    testsupport::TestHome m_home;

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(g_server->port).arg(path));
    }

private slots:
    void initTestCase() { QVERIFY(g_server && g_server->port != 0); }

    // Left running on purpose: the application object goes with them.
    void transfersStillRunningAtTheEnd()
    {
        platform::HttpRequest request;
        request.url = url(QStringLiteral("ios/pad/list.php"));
        bool heard = false;
        const platform::HttpClient::RequestId id
            = platform::HttpClient::shared().start(request, nullptr, [&heard](const platform::HttpResult&) {
                  heard = true;
              });
        QVERIFY(id != 0);
        bool pictureHeard = false;
        platform::RemoteImageLoader::shared()->load(
            url(QStringLiteral("img/cover/1.png")), nullptr, [&pictureHeard](const QImage&) { pictureHeard = true; });
        // Both have reached the server (the picture after its disk-cache
        // miss, which a loaded machine may take long over) and wait for an
        // answer that never comes.
        QTRY_VERIFY(platform::HttpClient::shared().runningCount() == 1);
        QTRY_COMPARE(g_server->arrived(), 2);
        QVERIFY(platform::HttpClient::shared().isActive(id));
        QVERIFY(!heard && !pictureHeard);
    }
};

int main(int argc, char** argv)
{
    SilentServer server;
    g_server = &server;
    int status = 0;
    {
        QApplication app(argc, argv);
        TestTransfersAtExit test;
        QTEST_SET_MAIN_SOURCE_PATH
        status = QTest::qExec(&test, argc, argv);
    }
    // The application object is gone: so is every connection of its
    // transfers.
    const auto [connections, open] = server.connectionsAndOpen();
    if (status == 0 && (connections != 2 || open != 0)) {
        std::fprintf(stderr, "FAIL!  : after the application object went: %d connections, %d still open (want 2, 0)\n",
            connections, open);
        status = 1;
    }
    g_server = nullptr;
    return status;
}

#include "tst_transfersatexit.moc"
