#pragma once

#include "Api.h"
#include "SiteServer.h"

#include <functional>

namespace devsite {

struct ControlHooks {
    std::function<bool(const QString&)> payOrder;
    std::function<QString(const QString&)> loginKey;
    std::function<void()> settingsChanged;
};

// The test controls under "__control/": request log, fault modes, clock
// offset and a few site settings. Registered only when the site was started
// with test controls.
void registerControlApi(Router& router, SiteServer& server, const Api& api, const ControlHooks& hooks);

QJsonObject recordToJson(const RequestRecord& record);

} // namespace devsite
