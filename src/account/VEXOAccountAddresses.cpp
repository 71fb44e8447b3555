/*
 * Builds the account screens' web addresses from user-default settings under "Account/". A missing
 * setting falls back to the web service base plus a fixed path. Every host is forced to end in
 * "/", so resolved() appends a page path instead of replacing the last segment. The partner login
 * and logout pages also carry the site's home address as a single percent-encoded query value.
 */
#include "account/VEXOAccountAddresses.h"

#include "platform/UserDefaults.h"
#include "state/VEXOSystemConfig.h"

#include <QUrlQuery>

namespace VEXOAccountAddresses {

namespace {

QUrl setting(const QString& name, const QString& fallbackPath)
{
    QString text = platform::UserDefaults::standard().value(QStringLiteral("Account/") + name).toString();
    if (text.isEmpty())
        text = VEXOSystemConfig::getWebServiceUrlBase() + fallbackPath;
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return QUrl(text);
}

// The address text as a query value: percent-encoded whole.
QString encoded(const QUrl& url)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(url.toString(QUrl::FullyEncoded)));
}

} // namespace

QUrl siteHome() { return setting(QStringLiteral("SiteHomeUrl"), QString()); }
QUrl siteWeb() { return setting(QStringLiteral("SiteWebUrl"), QString()); }
QUrl siteAccount() { return setting(QStringLiteral("SiteAccountUrl"), QString()); }
QUrl partnerLogin() { return setting(QStringLiteral("PartnerLoginUrl"), QStringLiteral("partner/")); }
QUrl partnerAccount() { return setting(QStringLiteral("PartnerAccountUrl"), QStringLiteral("partner/")); }

QString partnerAppId()
{
    const QString id = platform::UserDefaults::standard().value(QStringLiteral("Account/PartnerAppId")).toString();
    // An empty or missing setting gives the built-in id.
    return id.isEmpty() ? QStringLiteral("inkfox-ipad") : id;
}

QUrl licensePage()
{
    return siteWeb().resolved(QUrl(QStringLiteral("z/help/license.html")));
}

QUrl passwordRecoveryPage()
{
    return siteAccount().resolved(QUrl(QStringLiteral("member/forgot_begin.php")));
}

QUrl partnerLoginPage()
{
    QUrl url = partnerLogin().resolved(QUrl(QStringLiteral("wap/")));
    // StrictMode because both values are already percent-encoded, so the text is taken as it is
    // written.
    url.setQuery(QStringLiteral("appId=%1&areaId=1&autoLogin=0&returnURL=%2")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(partnerAppId())), encoded(siteHome())),
        QUrl::StrictMode);
    return url;
}

QUrl partnerLogoutPage()
{
    QUrl url = partnerAccount().resolved(QUrl(QStringLiteral("cas/logout")));
    url.setQuery(QStringLiteral("url=") + encoded(siteHome()), QUrl::StrictMode);
    return url;
}

} // namespace VEXOAccountAddresses
