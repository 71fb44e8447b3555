/*
 * Keeps one archived comic record per comic id as a file in the comic-cache folder, read and
 * written through the file store's archive calls under the key "comic". One shared instance is
 * made on first use; its constructor reads the size bound from the system config once and creates
 * the folder. cacheComic builds the path, creates the folder again, removes the oldest file and
 * then writes, in that order.
 */
#include "store/VEXOComicCache.h"

#include "state/VEXOSystemConfig.h"
#include "state/VEXOFolderLayout.h"
#include "store/VEXOPersistenceManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

VEXOComicCache& VEXOComicCache::shareComicCacheObj()
{
    // This is a function-local static, so the constructor, with its config read and folder
    // creation, runs on the first call and not at program start.
    static VEXOComicCache instance;
    return instance;
}

VEXOComicCache::VEXOComicCache()
    : m_maxCacheCount(VEXOSystemConfig::getComicCacheMaxCount())
{
    createComicCacheDirectrory();
}

void VEXOComicCache::createComicCacheDirectrory()
{
    VEXOFolderLayout::createDir(VEXOFolderLayout::comicCacheDirectory());
}

QString VEXOComicCache::filePathWithComicId(const QString& comicId) const
{
    const QString folder = VEXOFolderLayout::comicCacheDirectory();
    if (folder.isEmpty() || !VEXOPersistenceManager::isValidPathId(comicId))
        return {};
    return folder + comicId + QStringLiteral(".txt");
}

std::optional<VEXOComicInfoDTO> VEXOComicCache::getComicWithComicId(const QString& comicId) const
{
    const std::optional<QJsonValue> root = loadObjectWithKey(QStringLiteral("comic"), filePathWithComicId(comicId));
    // A missing file, or a value under "comic" that is not an object, gives no record instead of a
    // default one.
    if (!root || !root->isObject())
        return std::nullopt;
    return VEXOComicInfoDTO::fromArchive(root->toObject());
}

bool VEXOComicCache::cacheComic(const VEXOComicInfoDTO& comic)
{
    const QString path = filePathWithComicId(comic.comicId());
    if (path.isEmpty())
        return false;
    // The folder may have gone since creation (the settings clear the caches).
    createComicCacheDirectrory();
    removeOldestWhenFull();
    return saveObject(comic.toArchive(), QStringLiteral("comic"), path);
}

void VEXOComicCache::removeOldestWhenFull() const
{
    const QDir folder(VEXOFolderLayout::comicCacheDirectory());
    // QDir::Time on its own lists the newest file first; adding Reversed puts the oldest-modified
    // file at the front, and that is the file removed.
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
        QDir::Time | QDir::Reversed);
    if (files.size() > m_maxCacheCount)
        QFile::remove(files.first().absoluteFilePath());
}

std::optional<QJsonValue> VEXOComicCache::loadObjectWithKey(const QString& key, const QString& filePath)
{
    return VEXOPersistenceManager::loadObject(key, filePath);
}

bool VEXOComicCache::saveObject(const QJsonValue& object, const QString& key, const QString& filePath)
{
    return VEXOPersistenceManager::saveObject(object, key, filePath);
}
