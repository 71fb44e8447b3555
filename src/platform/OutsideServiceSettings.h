#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// What the outside-service clients (statistics, sharing, Sina Weibo and QQ
// sign-in, feedback, remote notifications, the application store) need to
// know. Their keys and ids are settings in the user defaults, under
// "OutsideServices/<name>"; nothing of them is in the source, and none of
// them is ever logged. Start-up tells the clients where the stand-in of the
// outside services answers and where they keep their files.
namespace OutsideServiceSettings {

QString value(const QString& name);
void setValue(const QString& name, const QString& value);

// The names used by the app.
inline QString statisticsAppKey() { return value(QStringLiteral("StatisticsAppKey")); }
inline QString channelId() { return value(QStringLiteral("ChannelId")); }
inline QString shareRedirectUrl() { return value(QStringLiteral("ShareRedirectUrl")); }
inline QString weiboAppKey() { return value(QStringLiteral("WeiboAppKey")); }
inline QString weChatAppId() { return value(QStringLiteral("WeChatAppId")); }
inline QString weChatAppSecret() { return value(QStringLiteral("WeChatAppSecret")); }
inline QString qqAppId() { return value(QStringLiteral("QQAppId")); }
inline QString appStoreId() { return value(QStringLiteral("AppStoreId")); }
inline QString appStoreUrl() { return value(QStringLiteral("AppStoreUrl")); }

// Where the services' stand-in answers (the stand-in site), ending in "/".
QUrl serviceBaseUrl();
void setServiceBaseUrl(const QUrl& url);

// The folder the clients keep their files in (outbox, event log, device
// token), ending in "/"; created on first write.
QString storageFolder();
void setStorageFolder(const QString& folder);

} // namespace OutsideServiceSettings

} // namespace platform
