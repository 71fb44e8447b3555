// The transfers' library: libcurl's multi interface run by the event loop
// of the thread that makes it. Loaded by CurlTransfers with the first
// transfer; see there for what it does and which limits it keeps.

#include "platform/CurlEngine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// What curl reads off a socket in one go: a page of a few hundred KB
// arrives in a few pieces, each handed on in one call.
constexpr long kReceiveBufferBytes = 256 * 1024;

// The error QNetworkAccessManager gives a reply of this status.
QNetworkReply::NetworkError statusError(long status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        break;
    }
    if (status > 500)
        return QNetworkReply::UnknownServerError;
    if (status >= 400)
        return QNetworkReply::UnknownContentError;
    return QNetworkReply::NoError;
}

// The error of a transfer curl ended without a reply.
QNetworkReply::NetworkError curlError(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return QNetworkReply::ConnectionRefusedError;
    case CURLE_COULDNT_RESOLVE_HOST:
        return QNetworkReply::HostNotFoundError;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QNetworkReply::ProxyNotFoundError;
    case CURLE_OPERATION_TIMEDOUT:
        return QNetworkReply::TimeoutError;
    case CURLE_TOO_MANY_REDIRECTS:
        return QNetworkReply::TooManyRedirectsError;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QNetworkReply::ProtocolUnknownError;
    case CURLE_SEND_FAIL_REWIND:
        return QNetworkReply::ContentReSendError;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return QNetworkReply::RemoteHostClosedError;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return QNetworkReply::SslHandshakeFailedError;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_RANGE_ERROR:
        return QNetworkReply::ProtocolFailure;
    case CURLE_ABORTED_BY_CALLBACK:
        return QNetworkReply::OperationCanceledError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

void initialiseCurl()
{
    // Once, before any thread uses the library.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// The engine of one thread. A QObject only as the context of its timers
// and notifiers, which live on the thread that made it.
class CurlMulti final : public QObject, public CurlEngine {
public:
    CurlMulti(int maxConnections, const CurlServices& services);
    ~CurlMulti() override;

    quint64 start(const HttpRequest& request, const CurlLimits& limits, QByteArray bodyBuffer, CurlDone done) override;
    void abort(quint64 id, HttpResult cancelled) override;
    int runningCount() const override { return int(m_transfers.size()); }

private:
    struct Transfer;
    struct Watch;
    struct Hooks; // libcurl's callbacks

    HttpResult failure(QNetworkReply::NetworkError error, const QString& text = {}) const;
    // curl's socket and timer callbacks.
    void watchSocket(int socket, int what);
    void armTimer(long timeoutMs);
    // An event on `socket` (or the timer's), then every transfer that ended.
    void act(int socket, int events);
    void takeEnded();
    void checkIdle(quint64 id);
    // Takes the transfer out of the multi handle and out of the table,
    // gives its handle back, then tells its caller.
    void finish(quint64 id, HttpResult result);
    CURL* takeHandle();

    const CurlServices m_services;
    CURLM* m_multi = nullptr;
    QTimer m_timer;
    quint64 m_nextId = 0;
    std::map<quint64, std::unique_ptr<Transfer>> m_transfers;
    std::map<int, std::unique_ptr<Watch>> m_watches;
    std::vector<CURL*> m_handles; // idle easy handles
};

struct CurlMulti::Transfer {
    CurlMulti* owner = nullptr;
    quint64 id = 0;
    CURL* easy = nullptr;
    CurlLimits limits;
    CurlDone done;
    HttpResult result;
    curl_slist* headers = nullptr;
    QByteArray upload; // a POST's body, sent once
    qint64 uploaded = 0;
    qint64 bodyBytes = 0;
    // The head of the reply under way.
    int headBytes = 0;
    int headLines = 0;
    bool secure = false; // an https address was reached
    // Why the transfer was cut from our side.
    bool tooLarge = false;
    bool badHead = false;
    bool lessSafe = false;
    // The idle time-out: what moved last, and when.
    QTimer idle;
    QElapsedTimer sinceActivity;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;

    ~Transfer()
    {
        if (headers)
            curl_slist_free_all(headers);
    }

    // The address of the reply under way (after a redirect, not the one
    // asked).
    QUrl currentUrl() const
    {
        char* url = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
        return QUrl::fromEncoded(QByteArray(url ? url : ""));
    }
};

// The socket curl asked to watch: a notifier for each direction.
struct CurlMulti::Watch {
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;

    ~Watch()
    {
        // Either may be the one whose signal is being handled.
        for (QSocketNotifier* n : { read, write }) {
            n->setEnabled(false);
            n->disconnect();
            n->deleteLater();
        }
    }
};

struct CurlMulti::Hooks {
    static int socket(CURL*, curl_socket_t socket, int what, void* owner, void*)
    {
        static_cast<CurlMulti*>(owner)->watchSocket(int(socket), what);
        return 0;
    }

    static int timer(CURLM*, long timeoutMs, void* owner)
    {
        static_cast<CurlMulti*>(owner)->armTimer(timeoutMs);
        return 0;
    }

    static size_t header(char* data, size_t size, size_t count, void* transfer)
    {
        auto& t = *static_cast<Transfer*>(transfer);
        const size_t n = size * count;
        t.sinceActivity.restart();
        QByteArrayView line(data, qsizetype(n));
        if (line.startsWith("HTTP/")) {
            // A new reply (an interim one, or the next of a redirect): its
            // head is the one kept.
            t.result.headers.clear();
            t.headBytes = 0;
            t.headLines = 0;
            t.secure = t.secure || t.currentUrl().scheme() == QLatin1String("https");
        }
        // The library holds one header line to 100 KB, not the whole head.
        t.headBytes += int(n);
        if (t.headBytes > kCurlMaxHeadBytes || ++t.headLines > kCurlMaxHeaderLines + 2) {
            t.badHead = true;
            return CURL_WRITEFUNC_ERROR;
        }
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(':');
        if (line.isEmpty() || line.startsWith("HTTP/") || colon <= 0)
            return n;
        const QByteArray name = line.first(colon).toByteArray();
        const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
        t.result.headers.append({ name, value });
        if (name.compare("set-cookie", Qt::CaseInsensitive) == 0) {
            // Set by the address of this reply.
            if (t.owner->m_services.cookieSet)
                t.owner->m_services.cookieSet(value, t.currentUrl());
        } else if (t.secure && name.compare("location", Qt::CaseInsensitive) == 0) {
            // Never on to a less safe address: refused before it is asked.
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            const QUrl target = t.currentUrl().resolved(QUrl::fromEncoded(value));
            if (status >= 300 && status < 400 && target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive)) {
                t.lessSafe = true;
                return CURL_WRITEFUNC_ERROR;
            }
        }
        return n;
    }

    static size_t body(char* data, size_t size, size_t count, void* transfer)
    {
        auto& t = *static_cast<Transfer*>(transfer);
        const size_t n = size * count;
        t.sinceActivity.restart();
        // Counted as it comes out of the decoder: a compressed reply is held
        // to the limit by what it becomes.
        const qint64 max = t.limits.maxBodyBytes;
        if (max > 0 && t.bodyBytes + qint64(n) > max) {
            t.tooLarge = true;
            return CURL_WRITEFUNC_ERROR;
        }
        QByteArray& body = t.result.body;
        if (t.bodyBytes == 0) {
            // The room of a declared length at once (held to the limit),
            // not grown piece by piece; a compressed body's is a hint.
            curl_off_t declared = -1;
            curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
            const qint64 room = std::min<qint64>(declared, max > 0 ? max : 64 * 1024 * 1024);
            if (room > body.capacity())
                body.reserve(qsizetype(room));
        }
        body.append(data, qsizetype(n));
        t.bodyBytes += qint64(n);
        return n;
    }

    static size_t upload(char* out, size_t size, size_t count, void* transfer)
    {
        auto& t = *static_cast<Transfer*>(transfer);
        const qint64 n = std::min<qint64>(qint64(size * count), t.upload.size() - t.uploaded);
        if (n > 0) {
            std::memcpy(out, t.upload.constData() + t.uploaded, size_t(n));
            t.uploaded += n;
            t.sinceActivity.restart();
        }
        return size_t(std::max<qint64>(0, n));
    }

    static int rewind(void*, curl_off_t, int)
    {
        // A POST that went out on a connection that broke is not sent
        // again: the server may already have acted on it.
        return CURL_SEEKFUNC_CANTSEEK;
    }

    static int progress(void* transfer, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
    {
        // Bytes that moved without reaching a callback (a compressed
        // body's, a chunk's framing) are signs of life too.
        auto& t = *static_cast<Transfer*>(transfer);
        if (down != t.lastDown || up != t.lastUp) {
            t.lastDown = down;
            t.lastUp = up;
            t.sinceActivity.restart();
        }
        return 0;
    }
};

CurlMulti::CurlMulti(int maxConnections, const CurlServices& services)
    : m_services(services)
{
    initialiseCurl();
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Hooks::socket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &Hooks::timer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, long(std::max(1, maxConnections)));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { act(int(CURL_SOCKET_TIMEOUT), 0); });
}

CurlMulti::~CurlMulti()
{
    for (auto& [id, t] : m_transfers) {
        if (t->easy) {
            curl_multi_remove_handle(m_multi, t->easy);
            curl_easy_cleanup(t->easy);
        }
    }
    m_transfers.clear();
    for (CURL* easy : m_handles)
        curl_easy_cleanup(easy);
    m_handles.clear();
    // Closes the kept connections (telling watchSocket as it does).
    curl_multi_cleanup(m_multi);
    m_watches.clear();
}

HttpResult CurlMulti::failure(QNetworkReply::NetworkError error, const QString& text) const
{
    HttpResult r;
    r.networkError = error;
    r.error = text;
    if (r.error.isEmpty() && m_services.errorText)
        r.error = m_services.errorText(error);
    if (r.error.isEmpty())
        r.error = QStringLiteral("network error");
    return r;
}

CURL* CurlMulti::takeHandle()
{
    if (m_handles.empty())
        return curl_easy_init();
    CURL* easy = m_handles.back();
    m_handles.pop_back();
    curl_easy_reset(easy);
    return easy;
}

quint64 CurlMulti::start(const HttpRequest& request, const CurlLimits& limits, QByteArray bodyBuffer, CurlDone done)
{
    auto owned = std::make_unique<Transfer>();
    Transfer& t = *owned;
    t.owner = this;
    t.id = ++m_nextId;
    t.limits = limits;
    t.done = std::move(done);
    bodyBuffer.truncate(0);
    t.result.body = std::move(bodyBuffer);
    t.sinceActivity.start();
    t.idle.setSingleShot(true);
    connect(&t.idle, &QTimer::timeout, this, [this, id = t.id] { checkIdle(id); });
    m_transfers.emplace(t.id, std::move(owned));

    const quint64 id = t.id;
    const auto refuse = [this, id] {
        // Heard from the event loop, like every other ending.
        QTimer::singleShot(0, this, [this, id] { finish(id, failure(QNetworkReply::ProtocolUnknownError)); });
        return id;
    };
    t.easy = takeHandle();
    if (!t.easy)
        return refuse();
    CURL* e = t.easy;
    const bool secure = request.url.scheme() == QLatin1String("https");
    t.secure = secure;
    curl_easy_setopt(e, CURLOPT_URL, request.url.toEncoded(QUrl::RemoveFragment).constData());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(kMaxRedirects));
    // Every encoding the library decodes.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Hooks::header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Hooks::body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Hooks::progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    if (limits.deadlineMs > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(limits.deadlineMs));
    if (limits.maxBodyBytes > 0)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBodyBytes));

    bool userAgent = false;
    bool cookie = false;
    bool contentType = false;
    for (const auto& [name, value] : request.headers) {
        // Ours (the library's) to say: where to, how the body comes and
        // whether the connection stays.
        static const char* const owned[]
            = { "host", "connection", "accept-encoding", "te", "content-length", "transfer-encoding", "upgrade", "expect" };
        if (std::any_of(std::begin(owned), std::end(owned),
                [&name](const char* o) { return name.compare(o, Qt::CaseInsensitive) == 0; }))
            continue;
        userAgent = userAgent || name.compare("user-agent", Qt::CaseInsensitive) == 0;
        cookie = cookie || name.compare("cookie", Qt::CaseInsensitive) == 0;
        contentType = contentType || name.compare("content-type", Qt::CaseInsensitive) == 0;
        t.headers = curl_slist_append(t.headers, QByteArray(name + ": " + value).constData());
    }
    if (!cookie && m_services.cookiesFor) {
        // A custom Cookie header is one curl does not carry on to another
        // host, port or scheme after a redirect.
        const QByteArray line = m_services.cookiesFor(request.url);
        if (!line.isEmpty())
            t.headers = curl_slist_append(t.headers, QByteArray("Cookie: " + line).constData());
    }
    if (!userAgent)
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Mozilla/5.0");
    if (request.method == HttpRequest::Method::Post) {
        t.upload = request.body;
        if (!contentType) {
            const QByteArray type = request.contentType.isEmpty()
                ? QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8")
                : request.contentType;
            t.headers = curl_slist_append(t.headers, QByteArray("Content-Type: " + type).constData());
        }
        // The body goes at once, without waiting for a go-ahead.
        t.headers = curl_slist_append(t.headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.upload.size()));
        curl_easy_setopt(e, CURLOPT_READFUNCTION, &Hooks::upload);
        curl_easy_setopt(e, CURLOPT_READDATA, &t);
        curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &Hooks::rewind);
    }
    if (t.headers)
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    if (curl_multi_add_handle(m_multi, e) != CURLM_OK) {
        m_handles.push_back(e);
        t.easy = nullptr;
        return refuse();
    }
    if (limits.timeoutMs > 0)
        t.idle.start(limits.timeoutMs);
    return id;
}

void CurlMulti::abort(quint64 id, HttpResult cancelled)
{
    finish(id, std::move(cancelled));
}

void CurlMulti::checkIdle(quint64 id)
{
    const auto found = m_transfers.find(id);
    if (found == m_transfers.end())
        return;
    Transfer& t = *found->second;
    // Restarted only here, not at every piece that arrives.
    const qint64 left = t.limits.timeoutMs - t.sinceActivity.elapsed();
    if (left > 0) {
        t.idle.start(int(left));
        return;
    }
    HttpResult r = failure(QNetworkReply::TimeoutError);
    r.timedOut = true;
    finish(id, std::move(r));
}

void CurlMulti::watchSocket(int socket, int what)
{
    if (what == CURL_POLL_REMOVE) {
        m_watches.erase(socket);
        return;
    }
    std::unique_ptr<Watch>& watch = m_watches[socket];
    if (!watch) {
        watch = std::make_unique<Watch>();
        watch->read = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, this);
        watch->write = new QSocketNotifier(qintptr(socket), QSocketNotifier::Write, this);
        connect(watch->read, &QSocketNotifier::activated, this, [this, socket] { act(socket, CURL_CSELECT_IN); });
        connect(watch->write, &QSocketNotifier::activated, this, [this, socket] { act(socket, CURL_CSELECT_OUT); });
    }
    watch->read->setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    watch->write->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

void CurlMulti::armTimer(long timeoutMs)
{
    if (timeoutMs < 0)
        m_timer.stop();
    else
        m_timer.start(int(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
}

void CurlMulti::act(int socket, int events)
{
    int running = 0;
    curl_multi_socket_action(m_multi, curl_socket_t(socket), events, &running);
    takeEnded();
}

void CurlMulti::takeEnded()
{
    // Read out first: a caller told of one may start another on the same
    // handle before the next message is read.
    std::vector<std::pair<quint64, CURLcode>> ended;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
        if (t)
            ended.emplace_back(t->id, message->data.result);
    }
    for (const auto& [id, code] : ended) {
        const auto found = m_transfers.find(id);
        if (found == m_transfers.end())
            continue;
        Transfer& t = *found->second;
        HttpResult result;
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            result = failure(QNetworkReply::UnknownContentError, QStringLiteral("reply larger than allowed"));
            result.tooLarge = true;
        } else if (t.badHead) {
            result = failure(QNetworkReply::ProtocolFailure, QStringLiteral("reply head too long"));
        } else if (t.lessSafe) {
            result = failure(QNetworkReply::InsecureRedirectError);
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            // The idle time-out is ours; curl's is the whole deadline.
            result = failure(QNetworkReply::TimeoutError, QStringLiteral("took longer than allowed"));
            result.timedOut = true;
            result.deadlinePassed = t.limits.deadlineMs > 0;
        } else if (code != CURLE_OK) {
            result = failure(curlError(code));
        } else {
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            result.status = int(status);
            result.networkError = statusError(status);
            result.body = std::move(t.result.body);
            result.headers = std::move(t.result.headers);
        }
        finish(id, std::move(result));
    }
}

void CurlMulti::finish(quint64 id, HttpResult result)
{
    const auto found = m_transfers.find(id);
    if (found == m_transfers.end())
        return;
    std::unique_ptr<Transfer> t = std::move(found->second);
    m_transfers.erase(found);
    t->idle.stop();
    if (t->easy) {
        curl_multi_remove_handle(m_multi, t->easy);
        m_handles.push_back(t->easy);
        t->easy = nullptr;
    }
    const CurlDone done = std::move(t->done);
    t.reset();
    if (done)
        done(std::move(result));
}

} // namespace platform

extern "C" Q_DECL_EXPORT platform::CurlEngine* inkfox_make_curl_engine(
    int maxConnections, const platform::CurlServices* services)
{
    return new platform::CurlMulti(maxConnections, services ? *services : platform::CurlServices {});
}
