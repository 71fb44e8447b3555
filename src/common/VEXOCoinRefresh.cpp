/*
 * Refreshes the local coin balance through the auto-login request. refresh() replaces any running
 * request, and its answer passes through coinsOfReply. Only a found coin count is written to the
 * current user, saved and signalled.
 */
#include "common/VEXOCoinRefresh.h"

#include "model/VEXOReplyValue.h"
#include "service/VEXOAutoLoginService.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOSystemConfig.h"

VEXOCoinRefresh::VEXOCoinRefresh(QObject* parent)
    : QObject(parent)
{
}

VEXOCoinRefresh::~VEXOCoinRefresh()
{
    if (m_service)
        m_service->cancelRequest();
}

void VEXOCoinRefresh::refresh()
{
    // The running request is cancelled before its service is replaced.
    if (m_service)
        m_service->cancelRequest();
    m_service = std::make_unique<VEXOAutoLoginService>();
    m_service->setBuildVersion(VEXOSystemConfig::buildVersion());
    m_service->asynchronousRequestWithDelegate(this);
}

bool VEXOCoinRefresh::isRunning() const
{
    return m_service && m_service->isRunning();
}

std::optional<int> VEXOCoinRefresh::coinsOfReply(const QJsonObject& reply)
{
    if (VEXOReplyValue::integer(reply, QStringLiteral("code")) != 1)
        return std::nullopt;
    // Each level must be an object: a missing or non-object returnData or user gives none rather
    // than 0 coins.
    const QJsonValue returnData = VEXOReplyValue::object(reply, QStringLiteral("data")).value(QStringLiteral("returnData"));
    if (!returnData.isObject())
        return std::nullopt;
    const QJsonValue user = returnData.toObject().value(QStringLiteral("user"));
    if (!user.isObject())
        return std::nullopt;
    return VEXOReplyValue::integer(user.toObject(), QStringLiteral("coin"));
}

void VEXOCoinRefresh::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    auto* autoLogin = static_cast<VEXOAutoLoginService*>(service);
    // A transfer error or an empty body leaves the balance untouched and emits nothing.
    if (!error.isEmpty() || !autoLogin->data())
        return;
    const std::optional<int> coins = coinsOfReply(*autoLogin->data());
    if (!coins)
        return;
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    // The server's count overwrites the estimate left by a purchase's local deduction.
    global.user().setUserCoin(*coins);
    global.saveUserLater();
    emit coinsRefreshed(*coins);
}
