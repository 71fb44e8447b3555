/*
 * Gathers the items every request adds to its query, from the configuration, the shared user and
 * the app status. The result is one copy that a request can carry away from the main thread.
 */
#include "service/VEXOHttpBaseWebService.h"

#include "state/VEXOAppGlobalData.h"
#include "state/VEXOSystemConfig.h"
#include "platform/MainThread.h"

VEXOHttpBaseWebService::CommonItems VEXOHttpBaseWebService::CommonItems::current()
{
    Q_ASSERT_X(platform::isMainThread(), "VEXOHttpBaseWebService::CommonItems::current",
        "the current user and app status belong to the main thread");
    auto& global = VEXOAppGlobalData::shareAppGlobalData();
    CommonItems items;
    items.webServiceUrlBase = VEXOSystemConfig::getWebServiceUrlBase();
    // While signed out, key stays empty, so queryText leaves out the whole "key=" item.
    if (global.user().isLogin())
        items.key = global.user().key();
    items.version = VEXOSystemConfig::getWebServiceVersion();
    items.deviceId = global.appStatus().deviceId();
    return items;
}
