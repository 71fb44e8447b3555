#pragma once

#include "Faults.h"
#include "Router.h"
#include "SiteContext.h"
#include "devsite/DevSite.h"

#include <QAbstractHttpServer>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTcpSocket>

namespace devsite {

// The HTTP side: turns each request into a SiteRequest, records it, applies
// a test fault if one is set for its path, runs its handler and writes the
// answer itself, so that answers may come later (delays, images drawn on the
// worker pool) and connections may be reset on purpose.
class SiteServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit SiteServer(SiteContext& ctx, QObject* parent = nullptr);
    ~SiteServer() override;

    Router& router() { return m_router; }
    FaultTable& faults() { return m_faults; }
    const QList<RequestRecord>& requestLog() const { return m_log; }
    void clearRequestLog() { m_log.clear(); }
    // Closes every client connection (before the site stops).
    void dropConnections();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void track(QTcpSocket* socket);
    void record(const SiteRequest& request);
    void dispatch(const SiteRequest& request, ReplyFn done);
    // `dripMs` > 0 sends the body one byte every dripMs after the headers.
    void write(const QPointer<QTcpSocket>& socket, SiteReply reply, const SiteRequest& request, int dripMs = 0);
    void drip(const QPointer<QTcpSocket>& socket, QByteArray body, int dripMs, bool closeAfter);
    static void reset(const QPointer<QTcpSocket>& socket);

    SiteContext& m_ctx;
    Router m_router;
    FaultTable m_faults;
    QList<RequestRecord> m_log;
    QSet<QTcpSocket*> m_sockets;
    int m_inFlight = 0;
};

} // namespace devsite
