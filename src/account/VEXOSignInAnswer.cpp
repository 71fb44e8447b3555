#include "account/VEXOSignInAnswer.h"

#include "common/VEXORootScreen.h"
#include "common/VEXOSaveFailure.h"
#include "common/VEXOUtility.h"
#include "model/VEXOReplyValue.h"
#include "platform/NotificationCenter.h"
#include "service/VEXOSignInResult.h"
#include "state/VEXOAppGlobalData.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSignIn, "inkfox.account.signin")

namespace VEXOSignInAnswer {

void fillUser(VEXOUser& user, const QJsonObject& u, const QString& key, int userType)
{
    using VEXOReplyValue::integer;
    using VEXOReplyValue::text;
    user.setNickName(text(u, QStringLiteral("nickname")));
    user.setUserId(text(u, QStringLiteral("user_id")));
    user.setUserName(text(u, QStringLiteral("username")));
    // The member mark first: it chooses where the level comes from.
    user.setVipUser(text(u, QStringLiteral("group_user")));
    user.setFaceImage(text(u, QStringLiteral("face")));
    user.setSiteName(text(u, QStringLiteral("site")));
    user.setLevel(integer(u, user.vipUser() == QLatin1String("0") ? QStringLiteral("level") : QStringLiteral("vip_level")));
    user.setTicket(integer(u, QStringLiteral("ticket")));
    user.setUserCoin(integer(u, QStringLiteral("coin")));
    user.setKey(key);
    user.setUserType(userType);
}

QString failedTransferText()
{
    return VEXOUtility::isExistenceNetwork() ? QStringLiteral("请求服务器失败，网络信号不是太好哟~")
                                             : QStringLiteral("网络死掉了，请揉捏客户端或刷新重试");
}

void alert(const QString& message)
{
    VEXOUtility::requestAtlerMessage(message, QStringLiteral("温馨提醒"), nullptr);
}

bool handle(const QString& error, const VEXOSignInResult& result, const Options& options)
{
    if (!error.isEmpty()) {
        alert(failedTransferText());
        return false;
    }
    if (!result.isSignedIn()) {
        // A refusal says why; a reply that was not understood, or a success
        // without a login key, must not end in silence either.
        alert(result.message.isEmpty() ? QStringLiteral("请求服务器失败，网络信号不是太好哟~") : result.message);
        qCInfo(lcSignIn) << "sign-in refused, code" << result.code;
        return false;
    }
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    fillUser(global.user(), result.data.value_or(QJsonObject()), result.key, options.userType);
    // Signed in all the same, for this run: when the user cannot be
    // stored, the reader is told that the next start will not know them.
    global.saveUserLater(nullptr, [](bool kept) {
        if (kept)
            return;
        qCWarning(lcSignIn) << "the signed-in user could not be stored: signed in for this run only";
        if (VEXORootScreen* root = VEXORootScreen::rootViewController())
            VEXOSaveFailure::show(root->view(), QStringLiteral("登录状态未能保存，下次启动需要重新登录"),
                QStringLiteral("登录状态保存失败，下次启动需要重新登录"));
    });
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("UserViewPostInfo"));
    if (options.notice)
        VEXOUtility::noticeWithStatusBarWithString(QStringLiteral("登录成功"));
    return true;
}

} // namespace VEXOSignInAnswer
