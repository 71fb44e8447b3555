#pragma once

#include <QString>

// The folder layout of the app: where each kind of file lives, and the few
// folder operations every layer needs. Class operations only.
class VEXOFolderLayout {
public:
    VEXOFolderLayout() = delete;

    // The app's folders. Folder paths end in "/"; an empty text when the
    // platform has no such folder. Nothing is created.
    static QString getAppHomeDirectory();
    static QString getDocumentDirectory();
    // The caches folder without, and with, a trailing "/".
    static QString getCacheDirectory();
    static QString getCachesDirectory();
    static QString getLibraryApplicationSupportDirectory();
    static QString getUserDataDirectory();
    static QString getSupportDataDirectory();
    static QString getUserWallPapersDirectory();
    static QString getUserWallPapersDirectoryTem();
    static QString appCacheDirectory();
    static QString pageCacheDirectory();
    static QString comicCacheDirectory();
    static QString photoSkinDirectory();
    static QString commonCacheDirectory();
    static QString comicBookDirectory();

    // Creates the folder with its parents when nothing exists at the path.
    static void createDir(const QString& path);
    // Whether a file or folder exists at the path.
    static bool isFile(const QString& path);
    // Removes the file or folder with everything under it, but only strictly
    // inside the app's own folders (documents, support data, caches); a
    // symbolic link is removed, never followed. False when refused, missing
    // or not removed.
    static bool deleteDir(const QString& path);
    static void createUserDataDirectory();
    static void createComicBookDirectory();
    // Also keeps the folder out of backups where the platform has such a mark.
    static void createSupportDataDirectory();

    // The path of a file of the given name in the user-data folder, which is
    // created when missing; empty when the folder is unknown.
    static QString userDataFile(const QString& name);
};
