#pragma once

#include "platform/CurlEngine.h"

#include <QByteArray>
#include <QObject>

#include <map>
#include <memory>

namespace platform {

// HTTP transfers on libcurl's multi interface, run by the event loop of the
// thread this object lives on: a socket notifier per socket and direction
// curl asks to watch, one single-shot timer for the time curl asks to be
// called back, and every ended transfer handed to its caller from there.
// Kept connections (at most `maxConnections` idle ones), chunked and
// compressed bodies, redirects and the protocol itself are the library's;
// easy handles are reused from one transfer to the next. libcurl is loaded
// with the first of these objects (see CurlEngine.h).
//
// Our limits stay ours, through the library's options and callbacks:
// - the size limit: a declared longer Content-Length is refused before the
//   body, and a body (counted as decoded, so a small compressed reply
//   cannot grow past it) is cut off as it grows past the limit
//   (HttpResult::tooLarge);
// - the idle time-out, counted from the last byte that moved, and the
//   whole transfer's deadline (HttpResult::timedOut, deadlinePassed);
// - at most kMaxRedirects redirects, http and https only, never from https
//   to http;
// - a reply's head held to kCurlMaxHeadBytes and kCurlMaxHeaderLines;
// - cookies from and to HttpClient's one jar: the jar's cookies for the
//   address go with the request (curl withholds them when a redirect leads
//   to another host, port or scheme), and every cookie a reply of the chain
//   sets goes into the jar for the address that set it;
// - a POST is sent once at most: a body curl would have to send again (its
//   kept connection broke after it went out) fails the transfer
//   (ContentReSendError) instead.
// Results read like HttpTransfer's: a transfer that got a reply has ended
// whatever its status; error texts never hold the address.
class CurlTransfers : public QObject {
    Q_OBJECT
public:
    using Id = quint64; // 0 is never a transfer
    using Limits = CurlLimits;
    // Called on this object's thread, never from inside start(); a new
    // start() or an abort() may follow from inside the call.
    using Done = CurlDone;

    // A request these transfers carry: an http or https address without
    // user info, a GET or a POST kept in memory (no file download), headers
    // that cannot break the request's lines.
    static bool canCarry(const HttpRequest& request);

    // Loads libcurl ahead, on a short-lived thread of its own (once a run),
    // so that the first transfer finds it loaded instead of waiting for its
    // libraries to be mapped and relocated.
    static void loadAhead();

    explicit CurlTransfers(int maxConnections, QObject* parent = nullptr);
    // Ends the running transfers unheard.
    ~CurlTransfers() override;

    // Starts `request`; its reply is read into `bodyBuffer`'s room
    // (emptied first). A request it cannot carry (or every request, when
    // libcurl could not be loaded) ends as an unsupported address, from the
    // event loop like every other ending.
    Id start(const HttpRequest& request, const Limits& limits, QByteArray bodyBuffer, Done done);
    // Ends the transfer under way: its Done follows at once, cancelled.
    // Unknown or ended ids are ignored.
    void abort(Id id);
    int runningCount() const;

private:
    std::unique_ptr<CurlEngine> m_engine;
    // Refused requests until the event loop tells them, by ids counted down
    // from the top, which the engine's (counted up from 1) never reach.
    std::map<Id, Done> m_refused;
    Id m_lastRefused = ~Id(0);
};

} // namespace platform
