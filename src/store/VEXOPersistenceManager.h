#pragma once

#include "model/VEXOComicInfoDTO.h"
#include "model/VEXOHistory.h"
#include "model/VEXOPageInfoDTO.h"
#include "model/VEXOTucao.h"

#include <QJsonValue>
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class VEXODatabaseManager;

// The file store: the name of every file the app keeps and the archive files
// that hold one root object under one key.
//
// Ids from the server (comic, chapter, page) and file names become path
// elements only after isValidPathId(); a path operation given a bad id
// answers an empty text, and the archive operations treat an empty path as a
// failed read or write.
//
// The path and archive operations are static and safe on any thread; the
// search history and the main database manager belong to the main thread.
class VEXOPersistenceManager {
public:
    // The one file store of the process. Start-up makes it on the main thread
    // before any worker uses the store, since its database manager belongs to
    // the thread that makes it.
    static VEXOPersistenceManager& getPersistenceManager();

    // Opens the main database manager on dbFile() of the current home. The
    // app uses getPersistenceManager(); tests make their own.
    VEXOPersistenceManager();
    ~VEXOPersistenceManager();
    VEXOPersistenceManager(const VEXOPersistenceManager&) = delete;
    VEXOPersistenceManager& operator=(const VEXOPersistenceManager&) = delete;

    // The main database manager, shared by the screens on the main thread.
    // Worker threads make their own (VEXODatabaseManager()).
    VEXODatabaseManager& databaseManager() { return *m_databaseManager; }

    // Not empty, not "." or "..", no "/", "\\", NUL or other control
    // character, at most 128 bytes in UTF-8, and not the name of one of the
    // store's own files in the folders that ids name (reservedFileNames(),
    // with or without its extension, in any case).
    static bool isValidPathId(const QString& id);
    // The store's own files that live beside files and folders named by ids:
    // "ScramblerCheck.txt" beside the comic folders, "comicInfo.txt" beside
    // the chapter folders, "chapterInfo.txt" beside the "<page id>.png" and
    // "<page id>.txt" files.
    static const QStringList& reservedFileNames();

    // User-data files; each creates the user-data folder when it is missing.
    static QString appStatusFile();
    static QString userFile();
    static QString searchHistoryFile();
    static QString dbFile();

    // Downloaded comics in the comic-book folder. Nothing is created.
    static QString comicDirWithComicId(const QString& comicId);
    static QString comicInfoFileWithComicId(const QString& comicId);
    static QString chapterDirWithComicId(const QString& comicId, const QString& chapterId);
    static QString chapterInfoFileWithComicId(const QString& comicId, const QString& chapterId);
    static QString pageFileWithComicId(const QString& comicId, const QString& chapterId, const QString& pageId);
    static QString tucaoFileWithComicId(const QString& comicId, const QString& chapterId, const QString& pageId);

    // Cache files. Nothing is created.
    static QString pageCacheFileWithPageId(const QString& pageId);
    static QString themeWallpapers(const QString& name);
    static QString themeWallpapersTmp(const QString& name);
    static QString photoSkinWithString(const QString& name);

    // Writes `object` as the root under `key`, replacing the file at
    // `filePath` whole. The old file stays until the new one is complete, and
    // stays untouched when the write fails (false and one log line). An
    // empty path or a missing parent folder fails.
    static bool saveObject(const QJsonValue& object, const QString& key, const QString& filePath);
    // The root object under `key`; none for an empty path, a missing,
    // damaged or unreadable file, or a missing key.
    static std::optional<QJsonValue> loadObject(const QString& key, const QString& filePath);

    // Reads "SearchHistory.txt" ["History"] into history(), an empty history
    // when there is none, and returns the held history: the caller edits the
    // same object that saveSearchHistory() writes.
    VEXOHistory& loadSearchHistory();
    bool saveSearchHistory();
    // The same save off the main thread (platform::DiskWriter): reads see
    // the new history at once; `done` tells on the main thread whether it
    // was kept, unless `context` is gone by then.
    void saveSearchHistoryLater(QObject* context, std::function<void(bool kept)> done);
    VEXOHistory& history() { return m_history; }

    // A comic record ["comic"]: none when missing or unreadable.
    static std::optional<VEXOComicInfoDTO> loadComicInfoWithFile(const QString& path);
    static bool saveComicInfo(const VEXOComicInfoDTO& comic, const QString& path);

    // A chapter's page list ["chapter"]: empty when missing or unreadable.
    static QList<VEXOPageInfoDTO> loadChapterInfoWithFile(const QString& path);
    static bool saveChapterInfo(const QList<VEXOPageInfoDTO>& pages, const QString& path);

    // A downloaded page's comments ["Tucao"]: empty when missing or
    // unreadable. The save replaces an older file whole.
    static QList<VEXOTucao> loadTucaoWithFile(const QString& path);
    static bool saveTucao(const QList<VEXOTucao>& tucao, const QString& path);

private:
    std::unique_ptr<VEXODatabaseManager> m_databaseManager;
    VEXOHistory m_history;
};
