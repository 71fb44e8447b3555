// Memory of large list answers: the home list answered with a valid JSON
// list of [MB] megabytes (50 by default), [rounds] times in a row, through
// the request base as the home screen sends it; first compressed by the
// stand-in site (deflate, as it sends every JSON answer), then plain from a
// small server thread of this program that feeds the body in pieces without
// declaring its length. Prints the process's resident memory above idle
// after each answer and its peak, and what the request made of the answer
// (cut off: a failed transfer, nothing parsed). The goal: the peak stays
// within a few times the reply cap, and nothing grows from round to round.
//
//   build/bench/bench_largereplies [MB] [rounds]

#include "SiteProcess.h"

#include "service/VEXOGetRcommentService.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"
#include "state/VEXOAppGlobalData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Waiter : VEXOHttpBaseWebServiceDelegate {
    QEventLoop loop;
    QString error;
    void requestDidFinishWithService(VEXOHttpBaseWebService*, const QString& e) override
    {
        error = e;
        loop.quit();
    }
};

// Answers every request with `body`, uncompressed, written to the socket in
// 64 KB pieces as the earlier ones go out, so that the server side never
// holds a second copy of it.
class PlainServer : public QObject {
public:
    explicit PlainServer(const QByteArray* body)
        : m_body(body)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    struct State {
        QByteArray request;
        qsizetype sent = -1; // -1 until the request is whole
    };

    void serve(QTcpSocket* socket)
    {
        auto state = std::make_shared<State>();
        auto feed = [this, socket, state] {
            while (state->sent >= 0 && state->sent < m_body->size() && socket->bytesToWrite() < 256 * 1024) {
                const qsizetype n = qMin<qsizetype>(64 * 1024, m_body->size() - state->sent);
                socket->write(m_body->constData() + state->sent, n);
                state->sent += n;
            }
            if (state->sent == m_body->size() && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, feed);
        connect(socket, &QTcpSocket::readyRead, socket, [socket, state, feed, this] {
            state->request += socket->readAll();
            if (state->sent >= 0 || !state->request.contains("\r\n\r\n"))
                return;
            // No length declared: the body ends when the connection does, so
            // the client learns the size only while it receives.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
            state->sent = 0;
            feed();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    const QByteArray* m_body;
    QTcpServer m_server;
};

// `megabytes` of a valid home-list answer: one comic repeated.
QByteArray largeList(int megabytes)
{
    const QByteArray entry = R"({"comic_id":"101","name":"comic","cover":"http://127.0.0.1/c.jpg",)"
                             R"("author_name":"author","description":"a description of the comic",)"
                             R"("click_total":"12345","accredit":"0","last_update_time":"1700000000"})";
    const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
    QByteArray body = R"({"total":40,"data":[)";
    body.reserve(size + 1024);
    body += entry;
    while (body.size() < size) {
        body += ',';
        body += entry;
    }
    body += "]}";
    return body;
}

// Sends the request `rounds` times; prints each answer; returns the highest
// peak above idle, in kB.
qint64 runRounds(VEXOGetRcommentService& request, int rounds, qint64 idle)
{
    qint64 highest = 0;
    for (int i = 1; i <= rounds; ++i) {
        resetPeak();
        Waiter waiter;
        QElapsedTimer clock;
        clock.start();
        request.asynchronousRequestWithDelegate(&waiter);
        waiter.loop.exec();
        const qint64 peak = statusKb("VmHWM") - idle;
        highest = qMax(highest, peak);
        const QString outcome = waiter.error.isEmpty()
            ? QStringLiteral("a reply (HTTP %1, %2 bytes)").arg(request.statusCode()).arg(request.responseData().size())
            : QStringLiteral("failed (%1)").arg(waiter.error);
        std::printf("  answer %2d: %lld ms, %s; above idle now %+lld MB, peak %+lld MB\n", i, clock.elapsed(),
            qPrintable(outcome), (statusKb("VmRSS") - idle) / 1024, peak / 1024);
    }
    return highest;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? QByteArray(argv[1]).toInt() : 50;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 10;

    QTemporaryDir home;
    qputenv("INKFOX_HOME", home.path().toUtf8());
    // The site runs as a process of its own: the large bodies it makes are
    // not the app's memory.
    QTemporaryDir data;
    bench::Site site;
    if (!site.start(data.path())) {
        std::printf("the stand-in site did not start\n");
        return 1;
    }
    qputenv("INKFOX_APP_SERVER", site.base.toEncoded());
    VEXOAppGlobalData::shareAppGlobalData();

    // The plain body and its server are made before idle is taken: they are
    // the server's, and keep their size throughout.
    const QByteArray plainBody = largeList(megabytes);
    QThread serverThread;
    auto* serverContext = new QObject;
    serverContext->moveToThread(&serverThread);
    serverThread.start();
    PlainServer* plain = nullptr;
    QMetaObject::invokeMethod(
        serverContext, [&plain, &plainBody] { plain = new PlainServer(&plainBody); }, Qt::BlockingQueuedConnection);

    VEXOGetRcommentService request;
    // One small answer first, so that idle holds what any run holds.
    {
        Waiter waiter;
        request.asynchronousRequestWithDelegate(&waiter);
        waiter.loop.exec();
    }
    site.control(QStringLiteral("fault"), QStringLiteral("path=ios/pad/list.php&mode=large&amount=%1").arg(megabytes));
    malloc_trim(0);
    const qint64 idle = statusKb("VmRSS");
    std::printf("%d answers of %d MB (reply cap %lld MB); idle %lld MB\n", rounds, megabytes,
        VEXOHttpBaseWebService::kMaxReplyBytes / (1024 * 1024), idle / 1024);

    std::printf("compressed by the stand-in site:\n");
    const qint64 compressedPeak = runRounds(request, rounds, idle);
    qputenv("INKFOX_APP_SERVER", QByteArray("http://127.0.0.1:") + QByteArray::number(plain->port()) + '/');
    std::printf("plain:\n");
    const qint64 plainPeak = runRounds(request, rounds, idle);
    std::printf("peak above idle: compressed %lld MB, plain %lld MB; after all answers %+lld MB\n",
        compressedPeak / 1024, plainPeak / 1024, (statusKb("VmRSS") - idle) / 1024);

    QMetaObject::invokeMethod(serverContext, [plain] { delete plain; }, Qt::BlockingQueuedConnection);
    serverContext->deleteLater();
    serverThread.quit();
    serverThread.wait();
    return 0;
}
