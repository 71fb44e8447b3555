#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

class QTcpSocket;

namespace platform {

// Reachability flag bits, with the values the tablet platform gives them.
namespace ReachabilityFlag {
inline constexpr quint32 TransientConnection = 1u << 0;
inline constexpr quint32 Reachable = 1u << 1;
inline constexpr quint32 ConnectionRequired = 1u << 2;
inline constexpr quint32 ConnectionOnTraffic = 1u << 3;
inline constexpr quint32 InterventionRequired = 1u << 4;
inline constexpr quint32 ConnectionOnDemand = 1u << 5;
inline constexpr quint32 IsLocalAddress = 1u << 16;
inline constexpr quint32 IsDirect = 1u << 17;
inline constexpr quint32 IsWWAN = 1u << 18;
} // namespace ReachabilityFlag

// Tells whether a host:port answers, by opening a TCP connection with a short
// time-out and closing it again. Asynchronous (the socket and its host
// look-up never block the thread); run once on request and, once started,
// again on a timer. Results come on the object's thread, which should be the
// main thread.
//
// A connection gives Reachable, plus IsLocalAddress for one of this
// machine's own addresses and IsDirect for a peer on a directly attached
// network (loopback, link-local or the subnet of one of our interfaces).
// Anything else (refused, no route, no host, time-out) gives 0.
//
// Every result also goes into a process-wide table of last known flags per
// host:port that any thread may read.
class ReachabilityProbe : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 3000;
    static constexpr int kDefaultIntervalMs = 20000;

    ReachabilityProbe(QString host, quint16 port, QObject* parent = nullptr);
    ~ReachabilityProbe() override;

    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    void setTimeout(int ms) { m_timeoutMs = ms; }
    void setInterval(int ms);

    // Probes now, then every interval, until stop().
    void start();
    void stop();
    bool isRunning() const { return m_interval.isActive(); }
    // Takes up (or lays down) the probes on the timer without a probe now;
    // probeNow() answers either way.
    void setRepeating(bool on);

    // Starts one probe unless one is under way. While the start-up holds its
    // first frame (platform::FirstFrame) the probe waits for that frame.
    void probeNow();
    bool isProbing() const;

    bool hasResult() const { return m_hasResult; }
    quint32 flags() const { return m_flags; }

    // Last flags any probe found for host:port, in any thread.
    static std::optional<quint32> lastKnownFlags(const QString& host, quint16 port);
    // One probe on the calling worker thread, waiting at most `timeoutMs`.
    // On the main thread it never waits: it answers the last known flags (0
    // when none).
    static quint32 probeBlocking(const QString& host, quint16 port, int timeoutMs = kDefaultTimeoutMs);
    // One probe on any thread, the main thread included, waiting at most
    // `timeoutMs` (keep it short there); remembered like any other probe, so
    // a later call answers at once. No answer in time counts as unreachable.
    static quint32 probeBounded(const QString& host, quint16 port, int timeoutMs);

signals:
    // After every probe.
    void probed(quint32 flags);
    // After the first probe and whenever the flags differ from the last ones
    // (this probe's, or the last any probe of host:port found).
    void flagsChanged(quint32 flags);

private:
    void conclude(quint32 flags);
    static quint32 flagsForPeer(const QTcpSocket& socket);
    static void remember(const QString& host, quint16 port, quint32 flags);

    QString m_host;
    quint16 m_port;
    int m_timeoutMs = kDefaultTimeoutMs;
    QTimer m_interval;
    QTimer m_deadline;
    QPointer<QTcpSocket> m_socket;
    bool m_waitsForFirstFrame = false;
    bool m_hasResult = false;
    quint32 m_flags = 0;
};

} // namespace platform
