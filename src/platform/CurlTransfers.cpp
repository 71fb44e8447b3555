#include "platform/CurlTransfers.h"

#include "platform/HttpClient.h"
#include "platform/HttpTransfer.h"
#include "platform/OwnModule.h"
#include "platform/ThreadSafeCookieJar.h"

#include <QDebug>
#include <QFile>
#include <QNetworkCookie>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <thread>

namespace platform {

namespace {

bool isToken(QByteArrayView name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const auto u = uchar(c);
        if (u <= 0x20 || u >= 0x7f || std::strchr(":(),;\"/[]?={}\\<>@", c))
            return false;
    }
    return true;
}

bool isFieldValue(QByteArrayView value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

const char kLibrary[] = "libinkfox_curl.so";

// The library's maker, loaded once for the whole run (null when it cannot
// be loaded).
MakeCurlEngine engineMaker()
{
    static const MakeCurlEngine make = [] {
        const auto found = reinterpret_cast<MakeCurlEngine>(
            resolveInOwnModule(QString::fromLatin1(kLibrary), kMakeCurlEngineSymbol));
        if (!found)
            qWarning("CurlTransfers: the transfer library could not be loaded");
        return found;
    }();
    return make;
}

const CurlServices& services()
{
    static const CurlServices services {
        [](const QUrl& url) {
            // The jar every manager of the process shares, as the full
            // client sends it.
            QByteArray line;
            for (const QNetworkCookie& c : HttpClient::cookieJar()->cookiesForUrl(url)) {
                const QByteArray pair = c.toRawForm(QNetworkCookie::NameAndValueOnly);
                if (!isFieldValue(pair))
                    continue;
                if (!line.isEmpty())
                    line += "; ";
                line += pair;
            }
            return line;
        },
        [](const QByteArray& setCookie, const QUrl& url) {
            HttpClient::cookieJar()->setCookiesFromUrl(QNetworkCookie::parseCookies(setCookie), url);
        },
        [](QNetworkReply::NetworkError error) { return HttpTransfer::errorText(error); },
    };
    return services;
}

} // namespace

bool CurlTransfers::canCarry(const HttpRequest& request)
{
    const QUrl& url = request.url;
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()
        || !url.userInfo().isEmpty() || !request.downloadDestinationPath.isEmpty())
        return false;
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name) || !isFieldValue(value))
            return false;
    }
    return request.method != HttpRequest::Method::Post || isFieldValue(request.contentType);
}

void CurlTransfers::loadAhead()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QString folder = ownModuleFolder();
        if (folder.isEmpty())
            return;
        // Only mapped here, through the loader alone (no Qt object is
        // shared with the thread); the first transfer's own load then finds
        // it in place. Kept for the run, as that load keeps it.
        static std::thread* loader = new std::thread(
            [path = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kLibrary))] {
                ::dlopen(path.constData(), RTLD_NOW | RTLD_NODELETE);
            });
        // Joined as the process ends: the libraries loaded there (libcurl's
        // TLS and certificate stores) are unloaded by the exiting thread,
        // whose frees must follow what their load made. The load is long
        // over by then; a quit while it runs waits for it.
        std::atexit([] { loader->join(); });
    });
}

CurlTransfers::CurlTransfers(int maxConnections, QObject* parent)
    : QObject(parent)
{
    if (const MakeCurlEngine make = engineMaker())
        m_engine.reset(make(maxConnections, &services()));
}

CurlTransfers::~CurlTransfers() = default;

CurlTransfers::Id CurlTransfers::start(const HttpRequest& request, const Limits& limits, QByteArray bodyBuffer,
    Done done)
{
    if (m_engine && canCarry(request))
        return m_engine->start(request, limits, std::move(bodyBuffer), std::move(done));
    // Heard from the event loop, like every other ending.
    const Id id = --m_lastRefused;
    m_refused.emplace(id, std::move(done));
    QTimer::singleShot(0, this, [this, id] {
        const auto found = m_refused.find(id);
        if (found == m_refused.end())
            return;
        const Done refused = std::move(found->second);
        m_refused.erase(found);
        HttpResult r;
        r.networkError = QNetworkReply::ProtocolUnknownError;
        r.error = HttpTransfer::errorText(r.networkError);
        refused(std::move(r));
    });
    return id;
}

void CurlTransfers::abort(Id id)
{
    HttpResult r;
    r.networkError = QNetworkReply::OperationCanceledError;
    r.error = HttpTransfer::errorText(r.networkError);
    r.cancelled = true;
    if (const auto found = m_refused.find(id); found != m_refused.end()) {
        const Done refused = std::move(found->second);
        m_refused.erase(found);
        refused(std::move(r));
    } else if (m_engine) {
        m_engine->abort(id, std::move(r));
    }
}

int CurlTransfers::runningCount() const
{
    return (m_engine ? m_engine->runningCount() : 0) + int(m_refused.size());
}

} // namespace platform
