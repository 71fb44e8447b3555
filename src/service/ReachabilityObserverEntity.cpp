#include "service/ReachabilityObserverEntity.h"

void ReachabilityObserverEntity::sendMsgToObserver(int status) const
{
    if (removed)
        return;
    if (isCanSendMsgToObserver())
        dispatch(status, callback, noNetworkCallback, wifiCallback, wwanCallback, haveNetworkCallback);
    if (removed)
        return;
    dispatch(status, callbackBlock, noNetworkCallbackBlock, wifiCallbackBlock, wwanCallbackBlock,
        haveNetworkCallbackBlock);
}

void ReachabilityObserverEntity::dispatch(int status, const StatusCallback& all,
    const PlainCallback& none, const PlainCallback& wifi, const PlainCallback& wwan,
    const StatusCallback& have) const
{
    // The registry keeps the entry alive during a walk; a callback that
    // removes its own entry stops the calls that would follow.
    if (all) {
        all(status);
        return;
    }
    if (status == 0) {
        if (none)
            none();
        return;
    }
    const bool ignoredWwan = isIgnoreWWAN && status == 2;
    if (ignoredWwan && none)
        none();
    else if (have && !ignoredWwan)
        have(status);
    if (removed)
        return;
    if (status == 2 && wwan)
        wwan();
    if (status == 1 && wifi)
        wifi();
}
