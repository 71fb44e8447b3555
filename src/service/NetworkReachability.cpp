/*
 * Turns flag bits from a platform TCP probe of host:port into a NotReachable, ReachableViaWiFi or
 * ReachableViaWWAN status. The factories build an object only for a non-empty host and a non-zero
 * port. The internet and local-Wi-Fi factories target the process-wide default monitor URL, which
 * a mutex guards. A started notifier owns a probe whose flagsChanged signal leads to
 * reachabilityCallback, which emits reachabilityChanged and then posts the shared notification.
 * Without a notifier, reads block off the main thread or use the last flags known for host:port,
 * and on the main thread they only start a background probe.
 */
#include "service/NetworkReachability.h"

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/ReachabilityProbe.h"
#include "platform/TimeOutScale.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcReachability, "inkfox.reachability")

using namespace platform::ReachabilityFlag;

namespace {

// Holds the override from setDefaultMonitorUrl; `set` stays false until a valid URL is given, so
// the environment or loopback fallback applies until then.
struct DefaultUrl {
    QMutex mutex;
    QUrl url;
    bool set = false;
};

DefaultUrl& defaultUrl()
{
    // Function-local static, built on first use under C++'s thread-safe static initialisation and
    // not tied to static-init order across files.
    static DefaultUrl value;
    return value;
}

void logFlags(quint32 flags, const char* rule)
{
    // Each flag prints as its letter when set and '-' when clear; with only Reachable and IsDirect
    // set the line reads "-R ------d" followed by the rule name.
    const auto bit = [flags](quint32 mask, char letter) { return (flags & mask) ? letter : '-'; };
    qCDebug(lcReachability, "Reachability Flag Status: %c%c %c%c%c%c%c%c%c %s",
        bit(IsWWAN, 'W'), bit(Reachable, 'R'), bit(TransientConnection, 't'),
        bit(ConnectionRequired, 'c'), bit(ConnectionOnTraffic, 'C'), bit(InterventionRequired, 'i'),
        bit(ConnectionOnDemand, 'D'), bit(IsLocalAddress, 'l'), bit(IsDirect, 'd'), rule);
}

} // namespace

ReachabilityNotifications& ReachabilityNotifications::shared()
{
    static ReachabilityNotifications instance;
    return instance;
}

void ReachabilityNotifications::post(QObject* object)
{
    // The notification centre receives the post first, then the `posted` signal carries the same
    // name and object.
    const QString name = QString::fromLatin1(kNetworkReachabilityChangedNotification);
    platform::NotificationCenter::defaultCenter().postNotification(name, object);
    emit posted(name, object);
}

NetworkReachability::NetworkReachability(QString host, quint16 port, bool localWiFiRef)
    : m_host(std::move(host))
    , m_port(port)
    , m_localWiFiRef(localWiFiRef)
{
}

NetworkReachability::~NetworkReachability()
{
    stopNotifier();
}

std::unique_ptr<NetworkReachability> NetworkReachability::reachabilityWithHostName(
    const QString& hostName, quint16 port)
{
    return make<NetworkReachability>(hostName, port, false);
}

std::unique_ptr<NetworkReachability> NetworkReachability::reachabilityWithAddress(
    const QHostAddress& address, quint16 port)
{
    // A null address becomes an empty host, which make() turns into a null result.
    return make<NetworkReachability>(address.isNull() ? QString() : address.toString(), port, false);
}

std::unique_ptr<NetworkReachability> NetworkReachability::reachabilityForInternetConnection()
{
    const QUrl url = defaultMonitorUrl();
    // Host and port come from the default monitor URL; a URL without a host yields no object.
    return make<NetworkReachability>(url.host(), portOf(url), false);
}

std::unique_ptr<NetworkReachability> NetworkReachability::reachabilityForLocalWiFi()
{
    const QUrl url = defaultMonitorUrl();
    // Same target as reachabilityForInternetConnection, but currentReachabilityStatus judges it by
    // localWiFiStatusForFlags.
    return make<NetworkReachability>(url.host(), portOf(url), true);
}

bool NetworkReachability::startNotifier()
{
    // A second start keeps the running probe and still reports success.
    if (m_notifier)
        return true;
    m_notifier = std::make_unique<platform::ReachabilityProbe>(m_host, m_port);
    // A stored value of zero or less leaves the probe's own default in place.
    if (m_probeIntervalMs > 0)
        m_notifier->setInterval(m_probeIntervalMs);
    if (m_probeTimeoutMs > 0)
        m_notifier->setTimeout(m_probeTimeoutMs);
    connect(m_notifier.get(), &platform::ReachabilityProbe::flagsChanged, this,
        [this] { reachabilityCallback(); });
    m_notifier->start();
    // The repeat choice made before starting is applied to the new probe once it has started.
    m_notifier->setRepeating(m_repeats);
    return true;
}

void NetworkReachability::stopNotifier()
{
    if (!m_notifier)
        return;
    // Disconnecting first keeps a late flagsChanged from reaching reachabilityCallback while the
    // probe stops.
    m_notifier->disconnect(this);
    m_notifier->stop();
    m_notifier.reset();
}

bool NetworkReachability::isNotifierRunning() const
{
    return m_notifier != nullptr;
}

void NetworkReachability::probeNow()
{
    if (m_notifier)
        m_notifier->probeNow();
}

void NetworkReachability::setNotifierRepeats(bool on)
{
    m_repeats = on;
    if (m_notifier)
        m_notifier->setRepeating(on);
}

void NetworkReachability::setProbeInterval(int ms)
{
    m_probeIntervalMs = ms;
    if (m_notifier)
        m_notifier->setInterval(ms);
}

void NetworkReachability::setProbeTimeout(int ms)
{
    m_probeTimeoutMs = ms;
    if (m_notifier)
        m_notifier->setTimeout(ms);
}

bool NetworkReachability::readFlags(quint32* flags) const
{
    // Sources are tried in this order: the notifier's own result, then a blocking probe off the
    // main thread, then cached flags for host:port, and otherwise nothing.
    if (m_notifier && m_notifier->hasResult()) {
        *flags = m_notifier->flags();
        return true;
    }
    if (!platform::isMainThread()) {
        *flags = platform::ReachabilityProbe::probeBlocking(m_host, m_port,
            m_probeTimeoutMs > 0 ? m_probeTimeoutMs : platform::scaledTimeOut(platform::ReachabilityProbe::kDefaultTimeoutMs));
        return true;
    }
    if (const auto known = platform::ReachabilityProbe::lastKnownFlags(m_host, m_port)) {
        *flags = *known;
        return true;
    }
    // Nothing known yet: never wait on the main thread; ask in the
    // background so that the next read knows.
    if (!m_notifier) {
        // The one-shot probe is kept and reused, so repeated misses ask the same probe again
        // rather than building new ones; it is not made while a notifier runs.
        if (!m_oneShot)
            m_oneShot = std::make_unique<platform::ReachabilityProbe>(m_host, m_port);
        m_oneShot->probeNow();
    }
    return false;
}

int NetworkReachability::currentReachabilityStatus() const
{
    quint32 flags = 0;
    if (!readFlags(&flags))
        return NotReachable;
    // A false read means nothing is known yet, and it counts as NotReachable above; local Wi-Fi
    // objects use the stricter rule.
    return m_localWiFiRef ? localWiFiStatusForFlags(flags) : networkStatusForFlags(flags);
}

bool NetworkReachability::connectionRequired() const
{
    quint32 flags = 0;
    return readFlags(&flags) && (flags & ConnectionRequired);
}

int NetworkReachability::networkStatusForFlags(quint32 flags)
{
    logFlags(flags, "networkStatusForFlags");
    // Example: Reachable|ConnectionRequired gives NotReachable; adding ConnectionOnDemand without
    // InterventionRequired gives ReachableViaWiFi; adding IsWWAN to any reachable set gives
    // ReachableViaWWAN.
    if (!(flags & Reachable))
        return NotReachable;
    int status = NotReachable;
    if (!(flags & ConnectionRequired))
        status = ReachableViaWiFi;
    if ((flags & (ConnectionOnTraffic | ConnectionOnDemand)) && !(flags & InterventionRequired))
        status = ReachableViaWiFi;
    if (flags & IsWWAN)
        status = ReachableViaWWAN;
    return status;
}

int NetworkReachability::localWiFiStatusForFlags(quint32 flags)
{
    logFlags(flags, "localWiFiStatusForFlags");
    // Both Reachable and IsDirect are required; every other bit is ignored.
    return (flags & Reachable) && (flags & IsDirect) ? ReachableViaWiFi : NotReachable;
}

void NetworkReachability::reachabilityCallback()
{
    emit reachabilityChanged(this);
    ReachabilityNotifications::shared().post(this);
}

QUrl NetworkReachability::defaultMonitorUrl()
{
    auto& d = defaultUrl();
    QMutexLocker lock(&d.mutex);
    // A valid explicit URL wins; otherwise the environment variable is read again on each call,
    // with the loopback URL as the last fallback.
    if (d.set)
        return d.url;
    const QByteArray env = qgetenv("INKFOX_APP_SERVER");
    return QUrl(env.isEmpty() ? QStringLiteral("http://127.0.0.1:8765/") : QString::fromUtf8(env));
}

void NetworkReachability::setDefaultMonitorUrl(const QUrl& url)
{
    auto& d = defaultUrl();
    QMutexLocker lock(&d.mutex);
    d.url = url;
    // An invalid URL clears the override, so later reads fall back to the environment or the
    // loopback default.
    d.set = url.isValid();
}

quint16 NetworkReachability::portOf(const QUrl& url)
{
    return quint16(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}
