/*
 * Resolves the app's folders. With INKFOX_HOME set, each folder is a fixed path under that root,
 * laid out as Documents and Library sub-folders. Otherwise each is built from a QStandardPaths
 * location. Nothing here creates a folder.
 */
#include "platform/StandardFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString appHomePath()
{
    // A relative INKFOX_HOME is made absolute against the current working directory, so changing
    // directory changes the result.
    const QString home = qEnvironmentVariable("INKFOX_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString folderPath(Folder folder)
{
    const QString home = qEnvironmentVariable("INKFOX_HOME");
    // Each Folder value returns from this switch, so the standard-path branch below runs only
    // without INKFOX_HOME.
    if (!home.isEmpty()) {
        const QDir root(home);
        switch (folder) {
        case Folder::Documents: return root.absoluteFilePath(QStringLiteral("Documents"));
        case Folder::ApplicationSupport: return root.absoluteFilePath(QStringLiteral("Library/Application Support"));
        case Folder::Caches: return root.absoluteFilePath(QStringLiteral("Library/Caches"));
        case Folder::Preferences: return root.absoluteFilePath(QStringLiteral("Library/Preferences"));
        }
    }
    QString base;
    switch (folder) {
    case Folder::Documents:
        // Documents and support data are two sub-folders of the app data location; caches and
        // preferences use their own standard locations.
        base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Documents");
        break;
    case Folder::ApplicationSupport:
        base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Support");
        break;
    case Folder::Caches:
        base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        break;
    case Folder::Preferences:
        base = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        break;
    }
    // cleanPath removes a trailing slash and doubled separators.
    return QDir::cleanPath(base);
}

QString bundleIdentifier()
{
    return QStringLiteral("com.inkfox.hd");
}

} // namespace platform
