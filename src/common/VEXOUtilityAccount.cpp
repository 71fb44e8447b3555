// VEXOUtility: filling the current user from a login-style reply.

#include "common/VEXOUtility.h"

#include "state/VEXOAppGlobalData.h"
#include "model/VEXOReplyValue.h"

#include <QJsonObject>

bool VEXOUtility::saveUserWithReturnData(const QJsonValue& returnData, const QString& psd,
    int userType, const QString& siteMark)
{
    // Neither is used nor kept anywhere.
    Q_UNUSED(psd);
    Q_UNUSED(siteMark);
    if (!returnData.isObject())
        return false;

    using namespace VEXOReplyValue;
    const QJsonObject payload = returnData.toObject();
    const QJsonObject account = object(payload, QStringLiteral("user"));
    auto& global = VEXOAppGlobalData::shareAppGlobalData();
    VEXOUser& user = global.user();

    user.setSiteName(text(account, QStringLiteral("site")));
    // A payment status answer refills the user it was asked for: a key it
    // sends replaces the current one, and an answer without one leaves the
    // sign-in as it is. Only a sign-in answer decides who is signed in.
    if (const std::optional<QString> key = VEXOUser::loginKeyFromReply(payload.value(QStringLiteral("key"))))
        user.setKey(key);
    user.setUserType(userType);
    user.setNickName(text(account, QStringLiteral("nickname")));
    user.setFaceImage(text(account, QStringLiteral("face")));
    user.setUserName(text(account, QStringLiteral("username")));
    user.setVipUser(text(account, QStringLiteral("group_user")));
    user.setUserCoin(integer(account, QStringLiteral("coin")));
    user.setLevel(integer(account, QStringLiteral("level")));
    user.setTicket(integer(account, QStringLiteral("ticket")));
    user.setUserId(text(account, QStringLiteral("user_id")));
    global.saveUserLater();
    return true;
}
