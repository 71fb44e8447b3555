#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace platform {
class ReachabilityProbe;
}

// Name of the notification posted on every reported reachability change;
// its object is the reachability object whose notifier fired, no user info.
inline constexpr char kNetworkReachabilityChangedNotification[] = "kNetworkReachabilityChangedNotification";

// The one place where "kNetworkReachabilityChangedNotification" is posted.
// Observers connect to `posted`; a process-wide notification centre can be
// fed from post() alone.
class ReachabilityNotifications : public QObject {
    Q_OBJECT
public:
    static ReachabilityNotifications& shared();
    void post(QObject* object);

signals:
    void posted(const QString& name, QObject* object);

private:
    ReachabilityNotifications() = default;
};

// Whether a host (or an address) can be reached, now or whenever a change is
// seen. On this platform the answer comes from a TCP probe of host:port
// (platform::ReachabilityProbe); the status rules over the flag bits are the
// app's own.
//
// The notifier runs the probe on a timer of the thread that starts it (the
// main thread in practice) and tells of every change there. Without a
// notifier, currentReachabilityStatus() answers from the last probe any
// object made of the same host:port; on a worker thread it probes and waits
// (a few seconds at most), on the main thread it never waits.
class NetworkReachability : public QObject {
    Q_OBJECT
public:
    // Network status values.
    enum NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

    ~NetworkReachability() override;

    // A new object for host:port; none for an empty name or port 0.
    static std::unique_ptr<NetworkReachability> reachabilityWithHostName(
        const QString& hostName, quint16 port = 80);
    // The same for a socket address.
    static std::unique_ptr<NetworkReachability> reachabilityWithAddress(
        const QHostAddress& address, quint16 port);
    // "Any route to the internet": on this platform, the route to the
    // application server (defaultMonitorUrl()).
    static std::unique_ptr<NetworkReachability> reachabilityForInternetConnection();
    // The application server judged by the local-Wi-Fi rule.
    static std::unique_ptr<NetworkReachability> reachabilityForLocalWiFi();

    bool startNotifier();
    void stopNotifier();
    bool isNotifierRunning() const;
    // Asks the notifier for a probe now (does nothing without a notifier).
    void probeNow();
    // Whether the notifier probes on its timer (the default) or only when
    // asked through probeNow(); it tells of changes either way.
    void setNotifierRepeats(bool on);
    bool notifierRepeats() const { return m_repeats; }

    int currentReachabilityStatus() const;
    bool connectionRequired() const;

    static int networkStatusForFlags(quint32 flags);
    static int localWiFiStatusForFlags(quint32 flags);

    QString hostName() const { return m_host; }
    quint16 port() const { return m_port; }
    bool localWiFiRef() const { return m_localWiFiRef; }

    // Probe timing of this object's notifier (platform defaults otherwise).
    void setProbeInterval(int ms);
    void setProbeTimeout(int ms);

    // The application server: env INKFOX_APP_SERVER, else the loopback
    // address of the stand-in site. setDefaultMonitorUrl() replaces it (the
    // configuration sets it at start-up; tests point it at a fixture).
    static QUrl defaultMonitorUrl();
    static void setDefaultMonitorUrl(const QUrl& url);
    static quint16 portOf(const QUrl& url);

signals:
    // This object's notifier saw a change (the notification is posted too).
    void reachabilityChanged(NetworkReachability* object);

protected:
    NetworkReachability(QString host, quint16 port, bool localWiFiRef);
    // The change callback: runs on the notifier's thread after each change.
    virtual void reachabilityCallback();

    template <typename T>
    static std::unique_ptr<T> make(const QString& host, quint16 port, bool localWiFiRef)
    {
        if (host.isEmpty() || port == 0)
            return nullptr;
        return std::unique_ptr<T>(new T(host, port, localWiFiRef));
    }

private:
    bool readFlags(quint32* flags) const;

    QString m_host;
    quint16 m_port;
    bool m_localWiFiRef;
    int m_probeIntervalMs = 0;
    int m_probeTimeoutMs = 0;
    bool m_repeats = true;
    std::unique_ptr<platform::ReachabilityProbe> m_notifier;
    mutable std::unique_ptr<platform::ReachabilityProbe> m_oneShot;
};
