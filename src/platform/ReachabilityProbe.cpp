/*
 * Checks whether a host:port answers by opening a TCP connection, turns the peer's address into
 * flag bits, and records each result in a process-wide, mutex-guarded table keyed by lowercased
 * host and port. probeNow starts one asynchronous socket and a single-shot deadline. A connection,
 * an error or the deadline each lead to conclude, which tears the socket down, stores the flags
 * and emits probed, plus flagsChanged when warranted. The interval timer calls probeNow again, and
 * a call made while a probe is in flight or waiting for the first frame does nothing. probeBounded
 * does the same work with a blocking wait, and probeBlocking avoids that wait on the main thread
 * by answering from the table.
 */
#include "platform/ReachabilityProbe.h"

#include "platform/FirstFrame.h"
#include "platform/MainThread.h"
#include "platform/TimeOutScale.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QTcpSocket>

namespace platform {

namespace {

struct FlagTable {
    QMutex mutex;
    QHash<QString, quint32> flags;
};

FlagTable& flagTable()
{
    // A function-local static: built on first use, with thread-safe initialization, and kept for
    // the life of the process.
    static FlagTable table;
    return table;
}

QString tableKey(const QString& host, quint16 port)
{
    // The host is lowercased, so "HOST" and "host" on port 80 both give the key "host:80" and
    // share one entry.
    return host.toLower() + QLatin1Char(':') + QString::number(port);
}

} // namespace

ReachabilityProbe::ReachabilityProbe(QString host, quint16 port, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_port(port)
{
    m_interval.setInterval(kDefaultIntervalMs);
    connect(&m_interval, &QTimer::timeout, this, &ReachabilityProbe::probeNow);
    m_timeoutMs = scaledTimeOut(kDefaultTimeoutMs);
    m_deadline.setSingleShot(true);
    // Expiry counts as unreachable; conclude also aborts the still-pending socket.
    connect(&m_deadline, &QTimer::timeout, this, [this] { conclude(0); });
}

ReachabilityProbe::~ReachabilityProbe()
{
    if (m_socket) {
        // Disconnected first, so that nothing the aborting socket emits reaches this object while
        // it is being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket.data();
    }
}

void ReachabilityProbe::setInterval(int ms)
{
    m_interval.setInterval(ms);
}

void ReachabilityProbe::start()
{
    m_interval.start();
    probeNow();
}

void ReachabilityProbe::stop()
{
    m_interval.stop();
}

void ReachabilityProbe::setRepeating(bool on)
{
    if (!on)
        m_interval.stop();
    else if (!m_interval.isActive())
        m_interval.start();
}

bool ReachabilityProbe::isProbing() const
{
    return !m_socket.isNull() || m_waitsForFirstFrame;
}

void ReachabilityProbe::probeNow()
{
    if (m_socket || m_waitsForFirstFrame)
        return;
    // The network does not hold up the app's first frame: a probe asked
    // before it (the home's first list) goes out once it is on the screen.
    // Probes of worker threads never wait for it.
    if (isMainThread() && FirstFrame::isHeld()) {
        m_waitsForFirstFrame = true;
        // The QPointer lets a probe destroyed before the frame shows be skipped.
        FirstFrame::whenShown([probe = QPointer<ReachabilityProbe>(this)] {
            if (!probe)
                return;
            // Cleared before calling probeNow, whose guard would otherwise return at once.
            probe->m_waitsForFirstFrame = false;
            probe->probeNow();
        });
        return;
    }
    // An empty host or port 0 never opens a socket and always concludes with 0.
    if (m_host.isEmpty() || m_port == 0) {
        // Queued, so that a caller hears the answer the same way as always.
        QMetaObject::invokeMethod(this, [this] { conclude(0); }, Qt::QueuedConnection);
        return;
    }
    auto* socket = new QTcpSocket(this);
    m_socket = socket;
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        const quint32 flags = flagsForPeer(*socket);
        conclude(flags);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this] { conclude(0); });
    // Armed before connectToHost, so the host look-up also counts against the time-out.
    m_deadline.start(m_timeoutMs);
    socket->connectToHost(m_host, m_port);
}

void ReachabilityProbe::conclude(quint32 flags)
{
    m_deadline.stop();
    if (m_socket) {
        QTcpSocket* socket = m_socket.data();
        // Cleared before the socket is aborted, so isProbing turns false and a handler of probed
        // can start a fresh probe. deleteLater is used because conclude may be running inside one
        // of this socket's own signals.
        m_socket.clear();
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    // A change too when another probe of host:port found otherwise since
    // this one last looked (the site went and came back in between): what
    // the app believed is out of date, and whoever waits for the site's
    // return must hear of it.
    const std::optional<quint32> believed = lastKnownFlags(m_host, m_port);
    // Example: this probe last found 2 (Reachable), and another probe has since stored 0; finding
    // 2 again still counts as changed, because the believed 0 differs. The first result is always
    // a change.
    const bool changed = !m_hasResult || flags != m_flags || (believed && *believed != flags);
    m_hasResult = true;
    m_flags = flags;
    // Stored only after believed has been read, or the comparison would only ever see this result.
    remember(m_host, m_port, flags);
    emit probed(flags);
    if (changed)
        emit flagsChanged(flags);
}

quint32 ReachabilityProbe::flagsForPeer(const QTcpSocket& socket)
{
    using namespace ReachabilityFlag;
    const QHostAddress peer = socket.peerAddress();
    quint32 flags = Reachable;
    // A loopback peer returns at once, without scanning the interfaces.
    if (peer.isLoopback())
        return flags | IsLocalAddress | IsDirect;
    if (peer.isLinkLocal())
        flags |= IsDirect;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        if (!(iface.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            if (entry.ip() == peer)
                flags |= IsLocalAddress | IsDirect;
            else if (entry.prefixLength() > 0 && peer.isInSubnet(entry.ip(), entry.prefixLength()))
                flags |= IsDirect;
        }
    }
    return flags;
}

void ReachabilityProbe::remember(const QString& host, quint16 port, quint32 flags)
{
    auto& table = flagTable();
    QMutexLocker lock(&table.mutex);
    table.flags.insert(tableKey(host, port), flags);
}

std::optional<quint32> ReachabilityProbe::lastKnownFlags(const QString& host, quint16 port)
{
    auto& table = flagTable();
    QMutexLocker lock(&table.mutex);
    const auto it = table.flags.constFind(tableKey(host, port));
    if (it == table.flags.cend())
        return std::nullopt;
    return *it;
}

quint32 ReachabilityProbe::probeBlocking(const QString& host, quint16 port, int timeoutMs)
{
    if (isMainThread())
        return lastKnownFlags(host, port).value_or(0);
    return probeBounded(host, port, timeoutMs);
}

quint32 ReachabilityProbe::probeBounded(const QString& host, quint16 port, int timeoutMs)
{
    quint32 flags = 0;
    if (!host.isEmpty() && port != 0) {
        QTcpSocket socket;
        socket.connectToHost(host, port);
        if (socket.waitForConnected(timeoutMs))
            flags = flagsForPeer(socket);
        socket.abort();
    }
    // Failures are stored too, as 0, so later lookups see the site as down.
    remember(host, port, flags);
    return flags;
}

} // namespace platform
