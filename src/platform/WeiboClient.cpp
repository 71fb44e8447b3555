/*
 * Answers Weibo sign-in and share calls without a Weibo app, passing each result to the response
 * delegate through deliver(). Responses come from three places: URLs of the app's own scheme, a
 * GET to the service's authorize path, and a share that is answered as done. setResponseDelegate
 * records whether the delegate is a QObject, so deliver() can drop answers once such a delegate
 * has been destroyed.
 */
#include "platform/WeiboClient.h"

#include "platform/HttpClient.h"
#include "platform/OutsideServiceSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>

namespace platform {

WeiboClient& WeiboClient::shared()
{
    static WeiboClient* client = new WeiboClient; // lives for the whole run
    return *client;
}

WeiboClient::WeiboClient(QObject* parent)
    : QObject(parent)
{
}

bool WeiboClient::registerApp(const QString& appKey)
{
    m_appKey = appKey;
    return true;
}

void WeiboClient::setResponseDelegate(WeiboClientDelegate* delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

bool WeiboClient::handleOpenURL(const QUrl& url, WeiboClientDelegate* delegate)
{
    // With no app key registered, every URL is declined. With key "123" the scheme must be
    // "wb123", matched case-insensitively, so "WB123" is taken too.
    if (m_appKey.isEmpty() || url.scheme().compare(QStringLiteral("wb") + m_appKey, Qt::CaseInsensitive) != 0)
        return false;
    setResponseDelegate(delegate);
    const QUrlQuery query(url);
    WeiboResponse response;
    // Any host other than "authorize" yields a Message response.
    response.kind = url.host() == QLatin1String("authorize") ? WeiboResponse::Kind::Authorize
                                                             : WeiboResponse::Kind::Message;
    // A missing or non-numeric status reads as 0, which counts as success.
    response.statusCode = query.queryItemValue(QStringLiteral("status")).toInt();
    response.accessToken = query.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    response.userID = query.queryItemValue(QStringLiteral("uid"), QUrl::FullyDecoded);
    deliver(response);
    return true;
}

void WeiboClient::sendAuthorizeRequest(const QString& redirectUri, const QString& scope)
{
    Q_UNUSED(redirectUri);
    Q_UNUSED(scope);
    const QUrl url = OutsideServiceSettings::serviceBaseUrl().resolved(QUrl(QStringLiteral("open/sina/authorize")));
    HttpClient::shared().start(HttpRequest::get(url), this, [this](const HttpResult& result) {
        WeiboResponse response;
        response.kind = WeiboResponse::Kind::Authorize;
        const QJsonObject reply = QJsonDocument::fromJson(result.body).object();
        const QString token = reply.value(QStringLiteral("access_token")).toString();
        const QString uid = reply.value(QStringLiteral("user_id")).toString();
        // A missing reply, a status other than 200, or an empty token or user id all give status
        // -1 with no token or id. Success keeps status 0.
        if (!result.hasReply() || result.status != 200 || token.isEmpty() || uid.isEmpty()) {
            response.statusCode = -1;
        } else {
            response.accessToken = token;
            response.userID = uid;
        }
        deliver(response);
    });
}

void WeiboClient::sendMessageRequest(const QString& text)
{
    Q_UNUSED(text);
    WeiboResponse response;
    response.kind = WeiboResponse::Kind::Message;
    // Queued on the event loop, so the delegate hears the response only after this call has
    // returned.
    QTimer::singleShot(0, this, [this, response] { deliver(response); });
}

void WeiboClient::deliver(const WeiboResponse& response)
{
    // A destroyed QObject delegate leaves the QPointer null. The flag tells that case apart from a
    // plain delegate, which is always called.
    if (m_delegateIsObject && !m_delegateObject)
        return;
    if (m_delegate)
        m_delegate->didReceiveWeiboResponse(response);
}

} // namespace platform
