#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

// One registration in the reachability observer registry. The observer is
// not owned: its operations are called only while it exists. Callback
// functions are called always. Unset operations and functions are skipped.
class ReachabilityObserverEntity {
public:
    using StatusCallback = std::function<void(int status)>;
    using PlainCallback = std::function<void()>;

    // Observer operations (called only while `obserser` exists).
    QPointer<QObject> obserser;
    StatusCallback callback;
    PlainCallback noNetworkCallback;
    PlainCallback wifiCallback;
    PlainCallback wwanCallback;
    StatusCallback haveNetworkCallback;
    // Mobile data counts as no network.
    bool isIgnoreWWAN = false;

    // Callback functions (called always).
    StatusCallback callbackBlock;
    PlainCallback noNetworkCallbackBlock;
    PlainCallback wifiCallbackBlock;
    PlainCallback wwanCallbackBlock;
    StatusCallback haveNetworkCallbackBlock;

    bool isCanSendMsgToObserver() const { return !obserser.isNull(); }
    // Tells this entry of one status (0 none, 1 Wi-Fi, 2 mobile data).
    void sendMsgToObserver(int status) const;

    // Set once the entry has been removed; a walk in progress skips it.
    bool removed = false;

private:
    void dispatch(int status, const StatusCallback& all, const PlainCallback& none,
        const PlainCallback& wifi, const PlainCallback& wwan, const StatusCallback& have) const;
};
