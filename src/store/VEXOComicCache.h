#pragma once

#include "model/VEXOComicInfoDTO.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// The last comic records the user opened, one archive file per comic in the
// comic-cache folder, so that a comic page can show a record at once while it
// asks the server for a fresh one. Main thread only.
//
// Before each write the cache removes its oldest file (by modification time)
// when it holds more than maxCacheCount() files, so it holds at most one more
// than the bound.
class VEXOComicCache {
public:
    static VEXOComicCache& shareComicCacheObj();

    // Creates the comic-cache folder and reads the bound. The app uses
    // shareComicCacheObj(); tests make their own.
    VEXOComicCache();
    VEXOComicCache(const VEXOComicCache&) = delete;
    VEXOComicCache& operator=(const VEXOComicCache&) = delete;

    int maxCacheCount() const { return m_maxCacheCount; }

    // Folder + comic id + ".txt"; empty for an id that fails the file
    // store's id check.
    QString filePathWithComicId(const QString& comicId) const;
    std::optional<VEXOComicInfoDTO> getComicWithComicId(const QString& comicId) const;
    // Stores the record under its comic id; false when it could not be written.
    bool cacheComic(const VEXOComicInfoDTO& comic);

    // The cache's own archive read and write, with the file store's rules.
    static std::optional<QJsonValue> loadObjectWithKey(const QString& key, const QString& filePath);
    static bool saveObject(const QJsonValue& object, const QString& key, const QString& filePath);

private:
    static void createComicCacheDirectrory();
    void removeOldestWhenFull() const;

    int m_maxCacheCount;
};
