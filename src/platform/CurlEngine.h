#pragma once

#include "platform/HttpRequest.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// libcurl is reached through a library of its own (libinkfox_curl.so),
// loaded with the first transfer that needs it, so that a start never loads
// or relocates libcurl and the twenty libraries it pulls in. This header is
// all the core (CurlTransfers) and that library share.

struct CurlLimits {
    // 0: none.
    int timeoutMs = 0;
    int deadlineMs = 0;
    qint64 maxBodyBytes = 0;
};

using CurlDone = std::function<void(HttpResult result)>;

// What the library asks of the core.
struct CurlServices {
    // The Cookie header's value for an address (empty: none).
    std::function<QByteArray(const QUrl& url)> cookiesFor;
    // The value of a Set-Cookie header the reply from `url` carried.
    std::function<void(const QByteArray& setCookie, const QUrl& url)> cookieSet;
    // Short error text for an error; never holds an address.
    std::function<QString(QNetworkReply::NetworkError error)> errorText;
};

// A reply's head is held to this many bytes and header lines.
inline constexpr int kCurlMaxHeadBytes = 64 * 1024;
inline constexpr int kCurlMaxHeaderLines = 100;

// The transfers of one thread, run by its event loop (see CurlTransfers).
class CurlEngine {
public:
    virtual ~CurlEngine() = default;
    // `request` is one CurlTransfers::canCarry takes; `done` never runs
    // from inside start().
    virtual quint64 start(const HttpRequest& request, const CurlLimits& limits, QByteArray bodyBuffer,
        CurlDone done)
        = 0;
    // `done` follows at once, with `cancelled`.
    virtual void abort(quint64 id, HttpResult cancelled) = 0;
    virtual int runningCount() const = 0;
};

// Makes the engine of the calling thread, with at most `maxConnections`
// idle connections kept.
using MakeCurlEngine = CurlEngine* (*)(int maxConnections, const CurlServices* services);
inline constexpr char kMakeCurlEngineSymbol[] = "inkfox_make_curl_engine";

} // namespace platform
