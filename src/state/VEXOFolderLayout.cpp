// The folder layout of the app and its folder operations.

#include "state/VEXOFolderLayout.h"

#include "platform/StandardFolders.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSlash(const QString& path)
{
    return path.isEmpty() ? QString() : path + QLatin1Char('/');
}

// base + rest; empty when the base folder is unknown.
QString under(const QString& base, QLatin1String rest)
{
    return base.isEmpty() ? QString() : base + rest;
}

// root + bundle id + "/" + name + "/"; empty when the root is unknown.
QString bundleFolder(platform::Folder root, const QString& name)
{
    const QString base = platform::folderPath(root);
    if (base.isEmpty())
        return {};
    return base + QLatin1Char('/') + platform::bundleIdentifier() + QLatin1Char('/') + name + QLatin1Char('/');
}

// The resolved form of a path, for comparing locations: the canonical path
// when it exists (symbolic links resolved), the cleaned absolute path else.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool strictlyInside(const QString& path, const QString& root)
{
    if (root.isEmpty())
        return false;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}

// Whether the resolved location `target` lies strictly inside one of the
// app's own folders; the folders themselves and anything outside them are not.
bool insideAppFolders(const QString& target)
{
    for (const platform::Folder f : { platform::Folder::Documents, platform::Folder::ApplicationSupport,
             platform::Folder::Caches }) {
        const QString root = platform::folderPath(f);
        if (!root.isEmpty() && strictlyInside(target, resolved(root)))
            return true;
    }
    return false;
}

} // namespace

QString VEXOFolderLayout::getAppHomeDirectory()
{
    return platform::appHomePath();
}

QString VEXOFolderLayout::getDocumentDirectory()
{
    return withSlash(platform::folderPath(platform::Folder::Documents));
}

QString VEXOFolderLayout::getCacheDirectory()
{
    return platform::folderPath(platform::Folder::Caches);
}

QString VEXOFolderLayout::getCachesDirectory()
{
    return withSlash(getCacheDirectory());
}

QString VEXOFolderLayout::getLibraryApplicationSupportDirectory()
{
    return withSlash(platform::folderPath(platform::Folder::ApplicationSupport));
}

QString VEXOFolderLayout::getUserDataDirectory()
{
    return bundleFolder(platform::Folder::Documents, QStringLiteral("userdata"));
}

QString VEXOFolderLayout::getSupportDataDirectory()
{
    return bundleFolder(platform::Folder::ApplicationSupport, QStringLiteral("supportdata"));
}

QString VEXOFolderLayout::getUserWallPapersDirectory()
{
    return bundleFolder(platform::Folder::Caches, QStringLiteral("user_wallpapers"));
}

QString VEXOFolderLayout::getUserWallPapersDirectoryTem()
{
    return bundleFolder(platform::Folder::Caches, QStringLiteral("user_wallpapers_tmp"));
}

QString VEXOFolderLayout::appCacheDirectory()
{
    return under(getCacheDirectory(), QLatin1String("/appCache/"));
}

QString VEXOFolderLayout::pageCacheDirectory()
{
    return under(appCacheDirectory(), QLatin1String("page/"));
}

QString VEXOFolderLayout::comicCacheDirectory()
{
    return under(appCacheDirectory(), QLatin1String("comic/"));
}

QString VEXOFolderLayout::photoSkinDirectory()
{
    return under(appCacheDirectory(), QLatin1String("photo/"));
}

QString VEXOFolderLayout::commonCacheDirectory()
{
    // Earlier versions named this folder with a doubled slash; the file
    // system reads it as one, so the path is kept as it always was.
    return under(appCacheDirectory(), QLatin1String("/common/"));
}

QString VEXOFolderLayout::comicBookDirectory()
{
    return under(getSupportDataDirectory(), QLatin1String("ComicBook/"));
}

void VEXOFolderLayout::createDir(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return;
    QDir().mkpath(path);
}

bool VEXOFolderLayout::isFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool VEXOFolderLayout::deleteDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Work on one cleaned absolute form, so that what is checked is what is
    // removed.
    const QString cleaned = QDir::cleanPath(QDir(path).absolutePath());
    const QFileInfo info(cleaned);
    if (!info.exists() && !info.isSymLink())
        return false;
    // A symbolic link is removed itself, never followed, so only its own
    // location counts.
    const QString target = info.isSymLink()
        ? resolved(info.absolutePath()) + QLatin1Char('/') + info.fileName()
        : resolved(cleaned);
    if (!insideAppFolders(target)) {
        qWarning() << "refused to delete outside the app's folders:" << path;
        return false;
    }
    if (info.isDir() && !info.isSymLink())
        return QDir(cleaned).removeRecursively();
    return QFile::remove(cleaned);
}

void VEXOFolderLayout::createUserDataDirectory()
{
    createDir(getUserDataDirectory());
}

void VEXOFolderLayout::createComicBookDirectory()
{
    createDir(comicBookDirectory());
}

void VEXOFolderLayout::createSupportDataDirectory()
{
    // The support data (downloads, the private secret file) is kept out of
    // backups on the tablet; desktop backups have no such mark, so creating
    // the folder is all there is to do here.
    createDir(getSupportDataDirectory());
}

QString VEXOFolderLayout::userDataFile(const QString& name)
{
    createUserDataDirectory();
    const QString folder = getUserDataDirectory();
    return folder.isEmpty() ? QString() : folder + name;
}
