#pragma once

#include <QString>

// Fixed configuration. The two server base URLs are settings: the
// environment variables INKFOX_APP_SERVER and INKFOX_PAY_SERVER win, then the
// user-defaults keys "AppServerUrl" and "PayServerUrl", then the stand-in
// site on the loopback address. A base URL always ends with "/".
class VEXOSystemConfig {
public:
    VEXOSystemConfig() = delete;

    static QString getWebServiceUrlBase();
    static QString getPayWebServiceUrlBase();
    // The "version" item of every request: the build version.
    static QString getWebServiceVersion();
    static int getComicCacheMaxCount() { return 10; }
    static int getMaxBookshelfCapacity() { return 500; }
    // Both come from the project version the build was made with.
    static QString buildVersion();
    static QString appVersion();
    // True when `published` is a later version than `installed`, compared
    // number by number ("1.10" is after "1.9"); a name that is not a version
    // is never newer.
    static bool isNewerVersion(const QString& published, const QString& installed);
};
