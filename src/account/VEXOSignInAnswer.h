#pragma once

#include <QJsonObject>
#include <QString>

class VEXOUser;
struct VEXOSignInResult;

// What every sign-in and the registration do with their answer.
namespace VEXOSignInAnswer {

// The login user fill: the reply's user object and login key into the user
// (user type 3 after a partner sign-in, 2 otherwise). The level comes from
// "level" for an ordinary member ("group_user" exactly "0") and from
// "vip_level" otherwise.
void fillUser(VEXOUser& user, const QJsonObject& userObject, const QString& key, int userType);

// The failure texts of a request that got no answer.
QString failedTransferText();

struct Options {
    int userType = 2;
    // Whether the status-bar notice "登录成功" follows.
    bool notice = true;
};

// Handles one answer. A failed transfer shows "网络死掉了..." without a
// network and "请求服务器失败..." otherwise; a refusal, a reply that was not
// understood (code 0 or above 1) or a success without a login key shows the
// reply's message (or the failure text when it has none) and changes
// nothing. A good answer fills and saves the current user, posts
// "UserViewPostInfo" and shows the notice; a user that could not be stored
// (a full disk) is signed in for this run only, and a notice with the
// failure mark over the root screen says that the next start will not know
// them. True when the user is now signed in. Every alert is titled "温馨提醒".
bool handle(const QString& error, const VEXOSignInResult& result, const Options& options);

// An alert titled "温馨提醒" with the one button "确定".
void alert(const QString& message);

} // namespace VEXOSignInAnswer
