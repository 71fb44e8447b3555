/*
 * Signs in with QQ by asking the outside service over HTTP, and then asks about the signed-in
 * user. authorize and getUserInfo each allow one request at a time, tracked by the nonzero id
 * HttpClient returns, which the reply callback clears first. Results go to a delegate fetched
 * through delegate() at each reply, so a deleted QObject delegate is skipped. The token, open id
 * and expiry kept from a successful sign-in are what getUserInfo and isSessionValid read.
 */
#include "platform/QQClient.h"

#include "platform/HttpClient.h"
#include "platform/OutsideServiceSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace platform {

QString QQClient::effectiveAppId(const QString& configured)
{
    // An empty configured id falls back to kStandInAppId, so the client and handleOpenURL agree on
    // the scheme.
    return configured.isEmpty() ? QString::fromLatin1(kStandInAppId) : configured;
}

QQClient::QQClient(const QString& appId, QQClientDelegate* delegate, QObject* parent)
    : QObject(parent)
    , m_appId(effectiveAppId(appId))
{
    setDelegate(delegate);
}

void QQClient::setDelegate(QQClientDelegate* delegate)
{
    m_delegate = delegate;
    // A QObject delegate is tracked by QPointer. Any other delegate is kept as a raw pointer and
    // has to outlive the client.
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

QQClientDelegate* QQClient::delegate() const
{
    // m_delegateIsObject tells "never a QObject" from "a QObject since destroyed", because the
    // QPointer is null in both cases.
    return (m_delegateIsObject && !m_delegateObject) ? nullptr : m_delegate;
}

bool QQClient::authorize(const QStringList& permissions)
{
    Q_UNUSED(permissions);
    if (m_request != 0)
        return false;
    // Resolved by URL rules: a base path that ends in a slash keeps its last segment, and one
    // without it loses that segment.
    const QUrl url = OutsideServiceSettings::serviceBaseUrl().resolved(QUrl(QStringLiteral("open/qq/authorize")));
    m_request = HttpClient::shared().start(HttpRequest::get(url), this, [this](const HttpResult& result) {
        // Cleared first, so a delegate may start a new sign-in from inside its callback.
        m_request = 0;
        if (!result.hasReply()) {
            if (QQClientDelegate* d = delegate())
                d->tencentDidNotNetWork(this);
            return;
        }
        const QJsonObject reply = QJsonDocument::fromJson(result.body).object();
        const QString token = reply.value(QStringLiteral("access_token")).toString();
        const QString openId = reply.value(QStringLiteral("open_id")).toString();
        // A missing field or any non-200 status is a failed sign-in, reported as not cancelled.
        if (result.status != 200 || token.isEmpty() || openId.isEmpty()) {
            if (QQClientDelegate* d = delegate())
                d->tencentDidNotLogin(this, false);
            return;
        }
        m_accessToken = token;
        m_openId = openId;
        // For example, expires_in 3600 puts the expiry an hour ahead. A missing value gives 0, an
        // expiry of now, so isSessionValid is false at once.
        m_expirationDate = QDateTime::currentDateTimeUtc().addSecs(
            reply.value(QStringLiteral("expires_in")).toInteger(0));
        if (QQClientDelegate* d = delegate())
            d->tencentDidLogin(this);
    });
    return true;
}

bool QQClient::isSessionValid() const
{
    // An expiry that was never set is invalid and fails the check.
    return !m_accessToken.isEmpty() && !m_openId.isEmpty() && m_expirationDate.isValid()
        && m_expirationDate > QDateTime::currentDateTimeUtc();
}

bool QQClient::getUserInfo()
{
    // Needs only a token and an open id; the expiry is not checked.
    if (m_infoRequest != 0 || m_accessToken.isEmpty() || m_openId.isEmpty())
        return false;
    QUrl url = OutsideServiceSettings::serviceBaseUrl().resolved(QUrl(QStringLiteral("open/qq/user_info")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("access_token"), QString::fromLatin1(QUrl::toPercentEncoding(m_accessToken)));
    query.addQueryItem(QStringLiteral("openid"), QString::fromLatin1(QUrl::toPercentEncoding(m_openId)));
    query.addQueryItem(QStringLiteral("oauth_consumer_key"), QString::fromLatin1(QUrl::toPercentEncoding(m_appId)));
    url.setQuery(query);
    m_infoRequest = HttpClient::shared().start(HttpRequest::get(url), this, [this](const HttpResult& result) {
        m_infoRequest = 0;
        QQApiResponse response;
        // Without a reply or with a non-200 status, the response keeps retCode -1 and an empty
        // object.
        if (result.hasReply() && result.status == 200) {
            response.jsonResponse = QJsonDocument::fromJson(result.body).object();
            const QJsonValue ret = response.jsonResponse.value(QStringLiteral("ret"));
            // A missing or non-numeric "ret" also gives -1.
            response.retCode = ret.isDouble() ? ret.toInt() : -1;
        }
        // The delegate hears every outcome, failures included.
        if (QQClientDelegate* d = delegate())
            d->getUserInfoResponse(this, response);
    });
    return true;
}

bool QQClient::handleOpenURL(const QUrl& url)
{
    // Static, so it reads the settings' app id, not any client's m_appId. With id 123,
    // "Tencent123" would match.
    const QString appId = effectiveAppId(OutsideServiceSettings::qqAppId());
    return url.scheme().compare(QStringLiteral("tencent") + appId, Qt::CaseInsensitive) == 0;
}

} // namespace platform
