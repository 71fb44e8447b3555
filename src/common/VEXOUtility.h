#pragma once

#include <QByteArray>
#include <QString>

// Class operations shared by every part of the program.
class VEXOUtility {
public:
    VEXOUtility() = delete;

    // A copy of page-image data with its first 4096 bytes scrambled with the
    // install's two scrambler numbers; the input is left as it is.
    static QByteArray encryptWithData(const QByteArray& data, int highId, int lowId);
    // The inverse of encryptWithData with the same two numbers.
    static QByteArray decryptWithData(const QByteArray& data, int highId, int lowId);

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
};
