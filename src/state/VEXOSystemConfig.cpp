/*
 * Reads each server base URL from the environment, then from the user defaults, then from a
 * built-in address. The first source whose text is an absolute http or https address is kept. All
 * version texts come from INKFOX_VERSION, which the build must define or compilation stops.
 */
#include "state/VEXOSystemConfig.h"

#include <QVersionNumber>

#include "platform/UserDefaults.h"

#include <QUrl>

#ifndef INKFOX_VERSION
#error "INKFOX_VERSION must be defined by the build"
#endif

namespace {

// An absolute http(s) address, with a "/" added when it lacks one; an empty
// text for anything else, so that the next source is tried.
QString normalisedBase(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl url(trimmed, QUrl::StrictMode);
    // Relative texts, other schemes and addresses without a host are rejected, so a bad setting
    // falls through to the next source instead of being used.
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return {};
    // A text that already ends in "/" comes back trimmed but otherwise unchanged.
    return trimmed.endsWith(QLatin1Char('/')) ? trimmed : trimmed + QLatin1Char('/');
}

QString baseUrl(const char* environmentName, const QString& defaultsKey, const QString& fallback)
{
    QString base = normalisedBase(qEnvironmentVariable(environmentName));
    if (base.isEmpty())
        base = normalisedBase(platform::UserDefaults::standard().value(defaultsKey).toString());
    return base.isEmpty() ? fallback : base;
}

} // namespace

QString VEXOSystemConfig::getWebServiceUrlBase()
{
    return baseUrl("INKFOX_APP_SERVER", QStringLiteral("AppServerUrl"),
        QStringLiteral("http://127.0.0.1:8765/"));
}

QString VEXOSystemConfig::getPayWebServiceUrlBase()
{
    return baseUrl("INKFOX_PAY_SERVER", QStringLiteral("PayServerUrl"),
        QStringLiteral("http://127.0.0.1:8765/pay/"));
}

QString VEXOSystemConfig::getWebServiceVersion()
{
    return buildVersion();
}

QString VEXOSystemConfig::buildVersion()
{
    return QStringLiteral(INKFOX_VERSION);
}

QString VEXOSystemConfig::appVersion()
{
    return QStringLiteral(INKFOX_VERSION);
}

bool VEXOSystemConfig::isNewerVersion(const QString& published, const QString& installed)
{
    // A published text that parses to no number at all is never newer. Otherwise segments compare
    // as numbers, so "3.2" against "3.12" compares 2 with 12 and is not newer.
    const QVersionNumber server = QVersionNumber::fromString(published);
    if (server.isNull())
        return false;
    return QVersionNumber::compare(server, QVersionNumber::fromString(installed)) > 0;
}
