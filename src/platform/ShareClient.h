#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace platform {

// The social-sharing client (WeChat, QQ, Qzone, Sina Weibo, Renren). On
// this platform a post goes to a local outbox: one JSON object a line in
// "share-outbox.jsonl" in the outside services' folder, its picture beside
// it as a PNG file; the post then completes with the response code 200, as
// the service answers a delivered share. Keys and secrets it is given are
// kept in memory only.
class ShareClient : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(int responseCode)>;

    static ShareClient& shared();

    void setAppKey(const QString& appKey) { m_appKey = appKey; }
    QString appKey() const { return m_appKey; }
    // Sina Weibo single sign-on through the sharing service.
    void setSinaSsoOpen(bool on, const QString& redirectUrl);
    bool isSinaSsoOpen() const { return m_sinaSso; }
    void setWXAppId(const QString& appId, const QString& appSecret, const QString& url);
    void setQQAppId(const QString& appId, const QString& appKey, const QString& url);
    // Extra data of one platform ("wxsession", "wxtimeline", "qzone", "qq",
    // "renren"): title, link, application name...
    void setExtraData(const QString& platformName, const QVariantMap& data);
    QVariantMap extraData(const QString& platformName) const { return m_extra.value(platformName); }

    // Sends one post to the platforms; `completion` (queued, on this
    // object's thread) hears 200 when the post is in the outbox, 500 when
    // it could not be written.
    void postSNS(const QStringList& platforms, const QString& text, const QImage& image, Completion completion);

    // Takes the URLs the sharing service's partners hand back (the schemes
    // of the registered WeChat and QQ ids); declines every other URL.
    bool handleOpenURL(const QUrl& url) const;

    static QString outboxFilePath();

private:
    explicit ShareClient(QObject* parent = nullptr);

    QString m_appKey;
    bool m_sinaSso = false;
    QString m_sinaRedirect;
    QString m_weChatAppId;
    QString m_weChatAppSecret;
    QString m_weChatUrl;
    QString m_qqAppId;
    QString m_qqAppKey;
    QString m_qqUrl;
    QHash<QString, QVariantMap> m_extra;
};

} // namespace platform
