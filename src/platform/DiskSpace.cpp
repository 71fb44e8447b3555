#include "platform/DiskSpace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <atomic>

#if defined(Q_OS_UNIX)
#include <sys/statvfs.h>
#endif

namespace platform {

namespace {

std::atomic<qint64> s_testBytes { -1 };

} // namespace

qint64 DiskSpace::bytesAvailable(const QString& path)
{
    const qint64 injected = s_testBytes.load(std::memory_order_relaxed);
    if (injected >= 0)
        return injected;
    if (path.isEmpty())
        return -1;
    // The file itself may not exist yet: its nearest existing folder tells.
    QFileInfo info(path);
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    while (!folder.isEmpty() && !QFileInfo(folder).exists()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
#if defined(Q_OS_UNIX)
    // One system call: QStorageInfo also reads the mount table, and this
    // runs before every archive write.
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) == 0)
        return qint64(fs.f_bavail) * qint64(fs.f_frsize);
    return -1;
#else
    const QStorageInfo storage(folder);
    if (!storage.isValid())
        return -1;
    return storage.bytesAvailable();
#endif
}

bool DiskSpace::hasRoomFor(const QString& path, qint64 bytes)
{
    const qint64 available = bytesAvailable(path);
    return available < 0 || available >= bytes + reserveBytes;
}

bool DiskRoom::take(const QString& path, qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    if (bytes <= m_left) {
        m_left -= bytes;
        return true;
    }
    m_left = 0;
    const qint64 available = DiskSpace::bytesAvailable(path);
    if (available < 0)
        return true;
    const qint64 room = available - DiskSpace::reserveBytes;
    if (room < bytes)
        return false;
    // A slice only while several more would fit: closer to the reserve,
    // every write looks again.
    if (room - bytes >= 4 * sliceBytes)
        m_left = sliceBytes;
    return true;
}

void DiskSpace::setBytesAvailableForTesting(qint64 bytes)
{
    s_testBytes.store(bytes, std::memory_order_relaxed);
}

} // namespace platform
