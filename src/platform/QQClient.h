#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

class QQClient;

// The service's answer to a question about the signed-in QQ user: its
// return code (0 for success; another value when the service refused or
// could not be reached) and the answer itself.
struct QQApiResponse {
    int retCode = -1;
    QJsonObject jsonResponse;
};

// Hears how a QQ sign-in ended. Not owned; a QObject delegate is tracked.
class QQClientDelegate {
public:
    virtual ~QQClientDelegate() = default;
    virtual void tencentDidLogin(QQClient* client) = 0;
    virtual void tencentDidNotLogin(QQClient* client, bool cancelled) = 0;
    virtual void tencentDidNotNetWork(QQClient* client) { Q_UNUSED(client); }
    // The answer of getUserInfo().
    virtual void getUserInfoResponse(QQClient* client, const QQApiResponse& response)
    {
        Q_UNUSED(client);
        Q_UNUSED(response);
    }
};

// The QQ sign-in client. The QQ app never exists on this platform; an
// authorisation asks the stand-in site ("open/qq/authorize") for the token
// and open id the service would hand out. Tokens are never logged.
class QQClient : public QObject {
    Q_OBJECT
public:
    // The id the stand-in service knows the app by when the settings name
    // none, so that a fresh install signs in with QQ out of the box.
    static constexpr char kStandInAppId[] = "inkfox";
    // The app id of the settings, or the stand-in's when they have none.
    static QString effectiveAppId(const QString& configured);

    // An empty `appId` is the stand-in's.
    QQClient(const QString& appId, QQClientDelegate* delegate, QObject* parent = nullptr);

    QString appId() const { return m_appId; }
    void setDelegate(QQClientDelegate* delegate);

    // Starts a sign-in; false when one is under way.
    bool authorize(const QStringList& permissions);
    QString accessToken() const { return m_accessToken; }
    QString openId() const { return m_openId; }
    QDateTime expirationDate() const { return m_expirationDate; }
    // A stored session handed back (the app keeps it between runs).
    void setAccessToken(const QString& token) { m_accessToken = token; }
    void setOpenId(const QString& openId) { m_openId = openId; }
    void setExpirationDate(const QDateTime& date) { m_expirationDate = date; }
    // A token and an open id whose expiry lies ahead.
    bool isSessionValid() const;

    // Asks the service ("open/qq/user_info") about the session's user; the
    // delegate hears getUserInfoResponse. False without a session or while
    // a question is under way.
    bool getUserInfo();

    static bool isQQInstalled() { return false; }
    // Takes a URL of the client's own scheme ("tencent" + the app id of the
    // outside-service settings, or the stand-in's); declines any other URL.
    static bool handleOpenURL(const QUrl& url);

private:
    QQClientDelegate* delegate() const;

    QString m_appId;
    QQClientDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    quint64 m_request = 0;
    quint64 m_infoRequest = 0;
    QString m_accessToken;
    QString m_openId;
    QDateTime m_expirationDate;
};

} // namespace platform
