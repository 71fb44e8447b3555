#pragma once

#include "service/NetworkReachability.h"
#include "service/ReachabilityObserverEntity.h"

#include <memory>

// A NetworkReachability that also keeps the process-wide state: the default
// monitor of the application server, the current network status (the status
// of the last change any Reachability notifier reported, 0 before the first)
// and the observer registry that hears of every change.
//
// The registry and the default monitor belong to the main thread (the
// notifiers report there); currentNetworkStatus() and lastKnownStatus() may
// be read from any thread.
class Reachability : public NetworkReachability {
    Q_OBJECT
public:
    using Handle = std::shared_ptr<ReachabilityObserverEntity>;
    using StatusCallback = ReachabilityObserverEntity::StatusCallback;
    using PlainCallback = ReachabilityObserverEntity::PlainCallback;

    static std::unique_ptr<Reachability> reachabilityWithHostName(
        const QString& hostName, quint16 port = 80);
    static std::unique_ptr<Reachability> reachabilityWithAddress(
        const QHostAddress& address, quint16 port);
    static std::unique_ptr<Reachability> reachabilityForInternetConnection();
    static std::unique_ptr<Reachability> reachabilityForLocalWiFi();

    // Makes the default monitor for defaultMonitorUrl() and starts its
    // notifier on the main thread (queued when called from another thread);
    // a monitor of another address (the address changed since) is replaced.
    // It probes on its timer while the registry holds an observer, and
    // otherwise when lastKnownStatus() asks.
    static void startDefaultMonitor();
    static Reachability* defaultMonitor();
    static int currentNetworkStatus();
    // Releases the default monitor and empties the registry.
    static void destroyShareInstance();

    // The status of the application server by the last probe of it, without
    // waiting; `known` is false (and 0 answered) before any probe has ended.
    // Also asks the default monitor for a fresh probe in the background.
    static int lastKnownStatus(bool* known = nullptr);

    // Observer operations, called only while `observer` exists.
    static Handle addObserver(QObject* observer, StatusCallback callback);
    static Handle addObserver(QObject* observer, PlainCallback noNetworkCallback,
        PlainCallback wifiCallback, PlainCallback wwanCallback);
    static Handle addObserver(QObject* observer, PlainCallback noNetworkCallback,
        StatusCallback haveNetworkCallback, bool isIgnoreWWAN);
    // Callback functions; the handle removes the entry again.
    static Handle addObserver(StatusCallback callbackBlock);
    static Handle addObserver(PlainCallback noNetworkCallbackBlock, PlainCallback wifiCallbackBlock,
        PlainCallback wwanCallbackBlock);
    static Handle addObserver(PlainCallback noNetworkCallbackBlock,
        StatusCallback haveNetworkCallbackBlock, bool isIgnoreWWAN);

    static void removeObserver(QObject* observer);
    static void removeBlockObserver(const Handle& handle);
    static void removeAllObserver();
    static int observerCount();

    // Tells every entry, in registration order.
    static void sendMsgToObservers(int status);

protected:
    using NetworkReachability::NetworkReachability;
    friend class NetworkReachability;
    void reachabilityCallback() override;

private:
    static Handle append(Handle entry);
};
