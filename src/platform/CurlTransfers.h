#pragma once

#include "platform/HttpRequest.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

// HTTP transfers on libcurl's multi interface, run by the event loop of the
// thread this object lives on: a socket notifier per socket and direction
// curl asks to watch, one single-shot timer for the time curl asks to be
// called back, and every ended transfer handed to its caller from there.
// Kept connections (at most `maxConnections` idle ones), chunked and
// compressed bodies, redirects and the protocol itself are the library's;
// easy handles are reused from one transfer to the next.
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
// - a reply's head held to kMaxHeadBytes and kMaxHeaderLines;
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
    struct Limits {
        // 0: none.
        int timeoutMs = 0;
        int deadlineMs = 0;
        qint64 maxBodyBytes = 0;
    };
    // Called on this object's thread, never from inside start(); a new
    // start() or an abort() may follow from inside the call.
    using Done = std::function<void(HttpResult result)>;

    static constexpr int kMaxHeadBytes = 64 * 1024;
    static constexpr int kMaxHeaderLines = 100;

    // A request these transfers carry: an http or https address without
    // user info, a GET or a POST kept in memory (no file download), headers
    // that cannot break the request's lines.
    static bool canCarry(const HttpRequest& request);

    explicit CurlTransfers(int maxConnections, QObject* parent = nullptr);
    // Ends the running transfers unheard.
    ~CurlTransfers() override;

    // Starts `request`; its reply is read into `bodyBuffer`'s room
    // (emptied first). A request it cannot carry ends as an unsupported
    // address, from the event loop like every other ending.
    Id start(const HttpRequest& request, const Limits& limits, QByteArray bodyBuffer, Done done);
    // Ends the transfer under way: its Done follows at once, cancelled.
    // Unknown or ended ids are ignored.
    void abort(Id id);
    int runningCount() const { return int(m_transfers.size()); }

private:
    struct Transfer;
    struct Watch;
    struct Hooks; // libcurl's callbacks

    // curl's socket and timer callbacks.
    void watchSocket(int socket, int what);
    void armTimer(long timeoutMs);
    // An event on `socket` (or the timer's), then every transfer that ended.
    void act(int socket, int events);
    void takeEnded();
    void checkIdle(Id id);
    void fail(Id id, HttpResult result);
    // Takes the transfer out of the multi handle and out of the table,
    // gives its handle back, then tells its caller.
    void finish(Id id, HttpResult result);
    void* takeHandle();

    void* m_multi = nullptr;
    QTimer m_timer;
    Id m_nextId = 0;
    std::map<Id, std::unique_ptr<Transfer>> m_transfers;
    std::map<int, std::unique_ptr<Watch>> m_watches;
    std::vector<void*> m_handles; // idle easy handles
};

} // namespace platform
