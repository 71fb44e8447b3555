#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// The cache of online pages: one scrambled file per page id in the page cache
// folder. Only whole images are written (writeWholeFile), a cached file that
// does not decode is removed, and the folder is kept under a size bound by
// dropping the least recently used files. Any thread.
class VEXOPageCache {
public:
    VEXOPageCache() = delete;

    // Largest page reply taken while it arrives. An honest page, drawn at
    // most 1680 points wide, is a JPEG or WebP of well under a megabyte or a
    // PNG of a few; four page loaders at once must not hold more than tens
    // of MB of bodies whatever the site sends.
    static constexpr qint64 kMaxPageBytes = 10 * 1024 * 1024;
    // Default bound of the folder.
    static constexpr qint64 kDefaultMaxBytes = 256LL * 1024 * 1024;

    // The folder bound in bytes; setMaxBytes(0 or less) restores the default.
    static qint64 maxBytes();
    static void setMaxBytes(qint64 bytes);

    // The cached page decoded, its file marked as used now; none when there
    // is no file, and none (the file removed) when it does not decode.
    static std::optional<QImage> read(const QString& cacheFile, int highId, int lowId);
    // Writes the page's bytes scrambled, whole or not at all, then trims the
    // folder. False when the write failed.
    static bool write(const QString& cacheFile, const QByteArray& bytes, int highId, int lowId);
    // Removes the least recently used files of the folder of `cacheFile`
    // (the file itself last) until the folder holds at most maxBytes().
    static void trim(const QString& folder, qint64 maxBytes);

    // Decodes page bytes as the reader shows them (VEXOPageImageCheck's
    // rule, scaled to the screen's need); a null image when they are not a
    // whole page.
    static QImage decode(const QByteArray& bytes);
};
