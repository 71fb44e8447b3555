#include "reader/VEXOPageCache.h"

#include "model/VEXOPageScrambler.h"
#include "platform/WholeFile.h"
#include "store/VEXOPageImageCheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::atomic<qint64> g_maxBytes { VEXOPageCache::kDefaultMaxBytes };
// Trimming lists and deletes files; one trim at a time keeps two workers from
// counting the same files.
std::mutex g_trimMutex;

} // namespace

qint64 VEXOPageCache::maxBytes()
{
    return g_maxBytes.load();
}

void VEXOPageCache::setMaxBytes(qint64 bytes)
{
    g_maxBytes.store(bytes > 0 ? bytes : kDefaultMaxBytes);
}

QImage VEXOPageCache::decode(const QByteArray& bytes)
{
    // The rule the download check uses: a stored page decodes here exactly
    // when it was let in there, at a size the screen needs.
    return VEXOPageImageCheck::decodeWholeImage(bytes);
}

std::optional<QImage> VEXOPageCache::read(const QString& cacheFile, int highId, int lowId)
{
    if (cacheFile.isEmpty())
        return std::nullopt;
    QFile file(cacheFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray scrambled = file.readAll();
    file.close();
    const QImage image = decode(VEXOPageScrambler::decryptData(scrambled, highId, lowId));
    if (image.isNull()) {
        // A damaged file would otherwise stand for the page for good.
        QFile::remove(cacheFile);
        return std::nullopt;
    }
    // The modification time is the last use, for the trim.
    if (file.open(QIODevice::ReadWrite)) {
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
        file.close();
    }
    return image;
}

bool VEXOPageCache::write(const QString& cacheFile, const QByteArray& bytes, int highId, int lowId)
{
    if (cacheFile.isEmpty() || bytes.isEmpty())
        return false;
    const QFileInfo info(cacheFile);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    const QByteArray scrambled = VEXOPageScrambler::encryptData(bytes, highId, lowId);
    if (!platform::writeWholeFile(cacheFile, scrambled))
        return false;
    trim(info.absolutePath(), maxBytes());
    return true;
}

void VEXOPageCache::trim(const QString& folder, qint64 maxBytes)
{
    const std::lock_guard lock(g_trimMutex);
    QDir dir(folder);
    QFileInfoList files = dir.entryInfoList({ QStringLiteral("*.png") }, QDir::Files | QDir::NoSymLinks);
    qint64 total = 0;
    for (const QFileInfo& f : files)
        total += f.size();
    if (total <= maxBytes)
        return;
    std::sort(files.begin(), files.end(),
        [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    for (const QFileInfo& f : files) {
        if (total <= maxBytes)
            break;
        if (QFile::remove(f.absoluteFilePath()))
            total -= f.size();
    }
}
