/*
 * Keeps the process-wide reachability state: a registry of observer entries, the default monitor
 * of the application server and the last status any notifier reported. A notifier change goes
 * through reachabilityCallback, which stores the status and walks the registry in order. Removal
 * only marks an entry, so a walk in progress can go on; marked entries are swept once no walk is
 * running. The default monitor repeats its probes on its timer only while some entry is unmarked,
 * and every add, removal and walk end works this out again.
 */
#include "service/Reachability.h"

#include "platform/MainThread.h"
#include "platform/ReachabilityProbe.h"

#include <QCoreApplication>
#include <QList>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace {

// The one shared instance, reached through state(); `walking` counts nested sendMsgToObservers
// calls, so a removal made inside a callback only marks entries.
struct SharedState {
    QList<Reachability::Handle> registry;
    std::unique_ptr<Reachability> defaultMonitor;
    int walking = 0; // nested walks over the registry
};

SharedState& state()
{
    // A function-local static, built on first use.
    static SharedState s;
    return s;
}

// Atomic because currentNetworkStatus() may be read from any thread; it holds 0 until the first
// change is reported.
std::atomic<int> g_currentNetworkStatus { 0 };

// The default monitor looks at the server by itself (every probe interval)
// only while an observer waits to hear of a change. Without one, nothing
// would hear what it finds: it probes when someone asks for the status
// (lastKnownStatus()), and the app at rest opens no connection to the
// server every few seconds.
void updateDefaultMonitorRepeats()
{
    auto& s = state();
    if (!s.defaultMonitor)
        return;
    // Only unmarked entries count, so an entry removed during a walk stops the timer probes at
    // once, even before it is swept.
    const bool waited = std::any_of(
        s.registry.cbegin(), s.registry.cend(), [](const Reachability::Handle& e) { return !e->removed; });
    s.defaultMonitor->setNotifierRepeats(waited);
}

void dropRemovedEntries()
{
    auto& s = state();
    // During a walk the sweep waits; the outermost sendMsgToObservers sweeps when `walking` is
    // back to 0. The repeat setting is still updated at once.
    if (s.walking == 0)
        s.registry.removeIf([](const Reachability::Handle& e) { return e->removed; });
    updateDefaultMonitorRepeats();
}

} // namespace

std::unique_ptr<Reachability> Reachability::reachabilityWithHostName(const QString& hostName, quint16 port)
{
    return make<Reachability>(hostName, port, false);
}

std::unique_ptr<Reachability> Reachability::reachabilityWithAddress(const QHostAddress& address, quint16 port)
{
    // A null address becomes an empty host name.
    return make<Reachability>(address.isNull() ? QString() : address.toString(), port, false);
}

std::unique_ptr<Reachability> Reachability::reachabilityForInternetConnection()
{
    const QUrl url = defaultMonitorUrl();
    return make<Reachability>(url.host(), portOf(url), false);
}

std::unique_ptr<Reachability> Reachability::reachabilityForLocalWiFi()
{
    const QUrl url = defaultMonitorUrl();
    // Same host and port as reachabilityForInternetConnection(); only the last argument (true)
    // differs.
    return make<Reachability>(url.host(), portOf(url), true);
}

void Reachability::reachabilityCallback()
{
    const int status = currentReachabilityStatus();
    // The status is stored before observers hear of it, so a callback that reads
    // currentNetworkStatus() sees the new value.
    g_currentNetworkStatus.store(status);
    sendMsgToObservers(status);
    NetworkReachability::reachabilityCallback();
}

void Reachability::startDefaultMonitor()
{
    // From another thread the call is posted to the main thread through the application object;
    // with no application nothing happens.
    if (!platform::isMainThread()) {
        if (auto* app = QCoreApplication::instance())
            platform::runOnMainThread(app, [] { startDefaultMonitor(); });
        return;
    }
    auto& s = state();
    const QUrl server = defaultMonitorUrl();
    // A monitor of the same host and port is kept, so repeated calls do nothing.
    if (s.defaultMonitor && s.defaultMonitor->hostName() == server.host()
        && s.defaultMonitor->port() == portOf(server))
        return;
    // A monitor made before the server's address changed watches the wrong
    // host and would never answer for the new one: it is replaced.
    s.defaultMonitor = reachabilityForInternetConnection();
    // The repeat setting is applied before the notifier starts.
    updateDefaultMonitorRepeats();
    if (s.defaultMonitor)
        s.defaultMonitor->startNotifier();
}

Reachability* Reachability::defaultMonitor()
{
    return state().defaultMonitor.get();
}

int Reachability::currentNetworkStatus()
{
    return g_currentNetworkStatus.load();
}

void Reachability::destroyShareInstance()
{
    auto& s = state();
    s.defaultMonitor.reset();
    // Entries are marked as well as cleared, so a handle held elsewhere, or a walk over its own
    // copy, skips them.
    for (const auto& e : std::as_const(s.registry))
        e->removed = true;
    s.registry.clear();
}

int Reachability::lastKnownStatus(bool* known)
{
    const QUrl url = defaultMonitorUrl();
    // Reads the flags cached by the last probe, without waiting for a new one.
    const auto flags = platform::ReachabilityProbe::lastKnownFlags(url.host(), portOf(url));
    if (known)
        *known = flags.has_value();

    if (auto* app = QCoreApplication::instance()) {
        // The refresh is handed to the main thread, where the monitor lives; this call returns the
        // cached answer without waiting for it.
        platform::runOnMainThread(app, [] {
            Reachability* before = defaultMonitor();
            startDefaultMonitor();
            // A monitor made just now has started its first probe already.
            if (before && defaultMonitor() == before)
                before->probeNow();
        });
    }
    // Before any probe has ended the answer is NotReachable.
    return flags ? networkStatusForFlags(*flags) : NotReachable;
}

Reachability::Handle Reachability::append(Handle entry)
{
    state().registry.append(entry);
    // Working out the repeat setting here lets the first observer turn on the timer probes.
    updateDefaultMonitorRepeats();
    return entry;
}

Reachability::Handle Reachability::addObserver(QObject* observer, StatusCallback callback)
{
    auto e = std::make_shared<ReachabilityObserverEntity>();
    e->obserser = observer;
    e->callback = std::move(callback);
    return append(std::move(e));
}

Reachability::Handle Reachability::addObserver(QObject* observer, PlainCallback noNetworkCallback,
    PlainCallback wifiCallback, PlainCallback wwanCallback)
{
    auto e = std::make_shared<ReachabilityObserverEntity>();
    e->obserser = observer;
    e->noNetworkCallback = std::move(noNetworkCallback);
    e->wifiCallback = std::move(wifiCallback);
    e->wwanCallback = std::move(wwanCallback);
    return append(std::move(e));
}

Reachability::Handle Reachability::addObserver(QObject* observer, PlainCallback noNetworkCallback,
    StatusCallback haveNetworkCallback, bool isIgnoreWWAN)
{
    auto e = std::make_shared<ReachabilityObserverEntity>();
    e->obserser = observer;
    e->noNetworkCallback = std::move(noNetworkCallback);
    e->haveNetworkCallback = std::move(haveNetworkCallback);
    e->isIgnoreWWAN = isIgnoreWWAN;
    return append(std::move(e));
}

Reachability::Handle Reachability::addObserver(StatusCallback callbackBlock)
{
    auto e = std::make_shared<ReachabilityObserverEntity>();
    e->callbackBlock = std::move(callbackBlock);
    return append(std::move(e));
}

Reachability::Handle Reachability::addObserver(PlainCallback noNetworkCallbackBlock,
    PlainCallback wifiCallbackBlock, PlainCallback wwanCallbackBlock)
{
    auto e = std::make_shared<ReachabilityObserverEntity>();
    e->noNetworkCallbackBlock = std::move(noNetworkCallbackBlock);
    e->wifiCallbackBlock = std::move(wifiCallbackBlock);
    e->wwanCallbackBlock = std::move(wwanCallbackBlock);
    return append(std::move(e));
}

Reachability::Handle Reachability::addObserver(PlainCallback noNetworkCallbackBlock,
    StatusCallback haveNetworkCallbackBlock, bool isIgnoreWWAN)
{
    auto e = std::make_shared<ReachabilityObserverEntity>();
    e->noNetworkCallbackBlock = std::move(noNetworkCallbackBlock);
    e->haveNetworkCallbackBlock = std::move(haveNetworkCallbackBlock);
    e->isIgnoreWWAN = isIgnoreWWAN;
    return append(std::move(e));
}

void Reachability::removeObserver(QObject* observer)
{
    for (const auto& e : std::as_const(state().registry)) {
        // A null observer matches nothing, so removeObserver(nullptr) never removes entries that
        // have no observer.
        if (e->obserser == observer && observer)
            e->removed = true;
    }
    dropRemovedEntries();
}

void Reachability::removeBlockObserver(const Handle& handle)
{
    // A null handle marks nothing, but the sweep still runs.
    if (handle)
        handle->removed = true;
    dropRemovedEntries();
}

void Reachability::removeAllObserver()
{
    for (const auto& e : std::as_const(state().registry))
        e->removed = true;
    dropRemovedEntries();
}

int Reachability::observerCount()
{
    int n = 0;
    for (const auto& e : std::as_const(state().registry))
        n += e->removed ? 0 : 1;
    return n;
}

void Reachability::sendMsgToObservers(int status)
{
    auto& s = state();
    // Over a copy: callbacks may add or remove entries; removed ones are
    // skipped at once and dropped once the walk is done.
    const QList<Handle> entries = s.registry;
    // Nested walks, started from inside a callback, raise the count further; only the outermost
    // walk's end lets the sweep erase entries.
    ++s.walking;
    for (const auto& e : entries)
        e->sendMsgToObserver(status);
    --s.walking;
    dropRemovedEntries();
}
