#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace platform {

// One answer of the Sina Weibo service to the app.
struct WeiboResponse {
    enum class Kind { Authorize, Message };
    Kind kind = Kind::Message;
    // 0 success; -1 the service could not be reached or refused.
    int statusCode = 0;
    QString accessToken; // Authorize only
    QString userID;      // Authorize only
    QVariantMap userInfo;
};

// Hears the Sina Weibo service's requests and responses. Not owned by the
// client; a QObject delegate is tracked.
class WeiboClientDelegate {
public:
    virtual ~WeiboClientDelegate() = default;
    virtual void didReceiveWeiboRequest() { }
    virtual void didReceiveWeiboResponse(const WeiboResponse& response) = 0;
};

// The Sina Weibo sign-in and sharing client. The Weibo app never exists on
// this platform; an authorisation asks the stand-in site
// ("open/sina/authorize") for the token and user id the service would hand
// out and answers the response delegate on the main thread. Tokens are
// never logged.
class WeiboClient : public QObject {
    Q_OBJECT
public:
    static WeiboClient& shared();

    bool registerApp(const QString& appKey);
    bool isRegistered() const { return !m_appKey.isEmpty(); }
    // The service's own diagnostics; they never carry tokens here.
    void enableDebugMode(bool on) { m_debug = on; }
    bool isDebugMode() const { return m_debug; }
    static bool isWeiboAppInstalled() { return false; }

    // Who hears the responses: the app's delegate, registered at start-up
    // and given again with every URL it offers.
    void setResponseDelegate(WeiboClientDelegate* delegate);

    // Takes a URL of its own scheme ("wb" + the app key) and tells the
    // delegate of the response it carries; declines any other URL.
    bool handleOpenURL(const QUrl& url, WeiboClientDelegate* delegate);

    // Asks for a sign-in; the response delegate hears an Authorize response.
    void sendAuthorizeRequest(const QString& redirectUri, const QString& scope);
    // A message (share) sent through the service; answered with a Message
    // response of status 0.
    void sendMessageRequest(const QString& text);

private:
    explicit WeiboClient(QObject* parent = nullptr);
    void deliver(const WeiboResponse& response);

    QString m_appKey;
    bool m_debug = false;
    WeiboClientDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
};

} // namespace platform
