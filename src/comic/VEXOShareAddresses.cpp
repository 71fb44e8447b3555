/*
 * Builds the site addresses that shares carry from two user-default settings. Each setting falls
 * back to the web service base when it is empty, fails to parse as a URL or has no host, and each
 * base is given a trailing "/". The download page and the comic links append fixed paths to these
 * bases.
 */
#include "comic/VEXOShareAddresses.h"

#include "platform/UserDefaults.h"
#include "state/VEXOSystemConfig.h"

#include <QUrl>

namespace VEXOShareAddresses {

namespace {

const QString kDownloadPath = QStringLiteral("z/app/mobile/ipad.html");

QString setting(const QString& name, const QString& fallback)
{
    QString text = platform::UserDefaults::standard().value(QStringLiteral("Share/") + name).toString().trimmed();
    const QUrl url(text);
    // Only the setting is checked; the fallback is used as given, and only gets a "/" added when
    // it lacks one.
    if (text.isEmpty() || !url.isValid() || url.host().isEmpty())
        text = fallback;
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

} // namespace

QString siteWeb()
{
    return setting(QStringLiteral("SiteWebUrl"), VEXOSystemConfig::getWebServiceUrlBase());
}

QString mobileSite()
{
    return setting(QStringLiteral("MobileSiteUrl"), VEXOSystemConfig::getWebServiceUrlBase() + QStringLiteral("m/"));
}

QString clientDownloadPage()
{
    return siteWeb() + kDownloadPath;
}

QString clientDownloadPageWithoutScheme()
{
    QString text = QUrl(clientDownloadPage()).toString(QUrl::RemoveScheme);
    while (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    return text;
}

QString comicLink(const QString& comicId)
{
    return mobileSite() + QStringLiteral("c/") + comicId;
}

QString comicPageLink(const QString& comicId)
{
    return mobileSite() + comicId + QStringLiteral(".html");
}

} // namespace VEXOShareAddresses
