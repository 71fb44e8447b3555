// 1,000 small GET requests to a local QHttpServer, through platform::HttpClient,
// through a bare QNetworkAccessManager and through libcurl's multi interface
// on the main thread's event loop (platform::CurlTransfers, what the download
// engine runs on its network thread), one at a time and four at a time.
// Prints requests per second, the main thread's CPU time per request and the
// whole client's (every thread but the server's: the manager's own network
// thread included) for each case, with their ratios to the bare manager (the
// CPU figures are the steadier ones on a busy machine).
// The request base case runs the same GETs as request objects: URL with the
// common items, reply decoded as UTF-8 and read as JSON, delegate callback.
//
//   build/bench/bench_http [count] [rounds]

#include "platform/CurlTransfers.h"
#include "platform/HttpClient.h"
#include "service/VEXOHttpBaseWebService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Runs `count` requests with at most `window` in flight and returns when all
// have ended. Every case keeps its own requests in flight the same way.
using CaseRunner = std::function<void(const QUrl& url, int count, int window)>;

struct BenchCase {
    const char* name;
    CaseRunner run;
};

void bareManager(const QUrl& url, int count, int window)
{
    static auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    QEventLoop loop;
    int started = 0, ended = 0;
    std::function<void()> launch = [&] {
        QNetworkReply* reply = manager->get(QNetworkRequest(url));
        ++started;
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
            const QByteArray body = reply->readAll();
            Q_UNUSED(body);
            reply->deleteLater();
            if (++ended == count)
                loop.quit();
            else if (started < count)
                launch();
        });
    };
    for (int i = 0; i < window && started < count; ++i)
        launch();
    loop.exec();
}

// Keeps `window` transfers under way until `count` have ended; `start`
// begins one and calls its argument when it ends.
void keepWindowFull(int count, int window, const std::function<void(std::function<void()>)>& start)
{
    QEventLoop loop;
    int started = 0, ended = 0;
    std::function<void()> launch = [&] {
        ++started;
        start([&] {
            if (++ended == count)
                loop.quit();
            else if (started < count)
                launch();
        });
    };
    for (int i = 0; i < window && started < count; ++i)
        launch();
    loop.exec();
}

void httpClient(const QUrl& url, int count, int window)
{
    auto& client = platform::HttpClient::shared();
    QObject owner;
    keepWindowFull(count, window, [&](std::function<void()> ended) {
        client.start(platform::HttpRequest::get(url), &owner, [ended](const platform::HttpResult&) { ended(); });
    });
}

void curlTransfers(const QUrl& url, int count, int window)
{
    static auto* transfers = new platform::CurlTransfers(4, QCoreApplication::instance());
    platform::CurlTransfers::Limits limits;
    limits.timeoutMs = platform::HttpClient::transferTimeout();
    limits.deadlineMs = platform::HttpClient::transferDeadline();
    limits.maxBodyBytes = platform::HttpRequest::kDefaultMaxBodyBytes;
    keepWindowFull(count, window, [&](std::function<void()> ended) {
        transfers->start(platform::HttpRequest::get(url), limits, {}, [ended](platform::HttpResult) { ended(); });
    });
}

// A small request as the app's request classes are: one parameter, the
// standard parse.
class SmallRequest : public VEXOHttpBaseWebService {
public:
    QString path() const override { return QStringLiteral("small"); }
    QVariantMap parameter() const override { return { { QStringLiteral("comic_id"), QStringLiteral("901") } }; }
    void parseResponseString(const QString& text) override { m_data = jsonObjectFromText(text); }

private:
    std::optional<QJsonObject> m_data;
};

// Restarts its request object from the callback until all have been sent.
class RequestDriver : public VEXOHttpBaseWebServiceDelegate {
public:
    RequestDriver(QEventLoop& loop, int count)
        : m_loop(loop)
        , m_count(count)
    {
    }
    void launch(VEXOHttpBaseWebService* service)
    {
        ++m_started;
        service->asynchronousRequestWithDelegate(this);
    }
    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString&) override
    {
        if (++m_ended == m_count)
            m_loop.quit();
        else if (m_started < m_count)
            launch(service);
    }
    bool moreToStart() const { return m_started < m_count; }

private:
    QEventLoop& m_loop;
    int m_count;
    int m_started = 0;
    int m_ended = 0;
};

void requestBase(const QUrl& url, int count, int window)
{
    qputenv("INKFOX_APP_SERVER", url.resolved(QUrl(QStringLiteral("/"))).toEncoded());
    QEventLoop loop;
    RequestDriver driver(loop, count);
    std::vector<std::unique_ptr<SmallRequest>> requests;
    for (int i = 0; i < window && driver.moreToStart(); ++i) {
        requests.push_back(std::make_unique<SmallRequest>());
        driver.launch(requests.back().get());
    }
    loop.exec();
}

std::vector<BenchCase> cases()
{
    return {
        { "bare QNetworkAccessManager", bareManager },
        { "platform::HttpClient", httpClient },
        { "libcurl multi (CurlTransfers)", curlTransfers },
        { "through the request base", requestBase },
    };
}

struct Sample {
    double requestsPerSecond;
    double cpuMicrosPerRequest; // this (the calling) thread only
    double clientCpuMicrosPerRequest; // every thread but the server's
};

// The server's thread, whose CPU time is not the client's.
clockid_t g_serverClock = 0;

double processCpuMicros()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + usage.ru_utime.tv_usec
        + usage.ru_stime.tv_usec;
}

double serverCpuMicros()
{
    timespec t {};
    clock_gettime(g_serverClock, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double threadCpuMicros()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + usage.ru_utime.tv_usec
        + usage.ru_stime.tv_usec;
}

Sample runOnce(const BenchCase& c, const QUrl& url, int count, int window)
{
    QElapsedTimer clock;
    const double cpuBefore = threadCpuMicros();
    const double clientBefore = processCpuMicros() - serverCpuMicros();
    clock.start();
    c.run(url, count, window);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double client = processCpuMicros() - serverCpuMicros() - clientBefore;
    return { count / seconds, (threadCpuMicros() - cpuBefore) / count, client / count };
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The request base reads the current user and app status: keep them in
    // a home of the benchmark's own.
    QTemporaryDir home;
    qputenv("INKFOX_HOME", home.path().toUtf8());
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 9;

    // The server answers on its own thread, so that it does not share the
    // clients' event loop.
    QThread serverThread;
    serverThread.start();
    auto server = std::make_unique<QHttpServer>();
    server->route("/small", [] {
        return QHttpServerResponse("application/json", QByteArray(R"({"code":1,"data":{"ok":true}})"));
    });
    server->moveToThread(&serverThread);
    quint16 port = 0;
    QMetaObject::invokeMethod(server.get(),
        [&] {
            port = server->listen(QHostAddress::LocalHost, 0);
            pthread_getcpuclockid(pthread_self(), &g_serverClock);
        },
        Qt::BlockingQueuedConnection);
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/small").arg(port));

    const auto all = cases();
    for (const int window : { 1, 4 }) {
        // Rounds interleave the cases, so that a busy machine slows them alike.
        std::vector<std::vector<double>> rates(all.size()), cpu(all.size()), clientCpu(all.size());
        for (const auto& c : all)
            c.run(url, 50, window); // warm-up: connections open
        for (int r = 0; r < rounds; ++r) {
            for (size_t i = 0; i < all.size(); ++i) {
                const Sample s = runOnce(all[i], url, count, window);
                rates[i].push_back(s.requestsPerSecond);
                cpu[i].push_back(s.cpuMicrosPerRequest);
                clientCpu[i].push_back(s.clientCpuMicrosPerRequest);
            }
        }
        std::printf("%d requests, %d in flight, median of %d rounds\n", count, window, rounds);
        const double baseRate = median(rates[0]);
        const double baseCpu = median(cpu[0]);
        const double baseClientCpu = median(clientCpu[0]);
        for (size_t i = 0; i < all.size(); ++i) {
            const double rps = median(rates[i]);
            const double us = median(cpu[i]);
            const double clientUs = median(clientCpu[i]);
            std::printf("  %-30s %7.0f requests/s (time x%.3f)   %6.1f us main-thread CPU per request (x%.3f)   "
                        "%6.1f us client CPU per request (x%.3f)\n",
                all[i].name, rps, baseRate / rps, us, us / baseCpu, clientUs, clientUs / baseClientCpu);
        }
        // The request base against the bare manager it ultimately drives.
        const size_t last = all.size() - 1;
        std::printf("  request base / bare manager: time x%.3f, main-thread CPU x%.3f\n",
            baseRate / median(rates[last]), median(cpu[last]) / baseCpu);
    }

    QMetaObject::invokeMethod(server.get(), [&] { server.reset(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
