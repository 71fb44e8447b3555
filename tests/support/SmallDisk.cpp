/*
 * Mounts a tmpfs of the given size over a folder with the mount command, fills it through a filler
 * file and unmounts it on destruction.
 */
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>

namespace testsupport {

SmallDisk::~SmallDisk()
{
    // m_folder is set only after a mount succeeded, so a failed mount leaves nothing to unmount.
    if (!m_folder.isEmpty())
        QProcess::execute(QStringLiteral("umount"), { m_folder });
}

bool SmallDisk::mount(const QString& folder, int kilobytes)
{
    QDir().mkpath(folder);
    const QStringList args { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
        QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), folder };
    if (QProcess::execute(QStringLiteral("mount"), args) != 0)
        return false;
    m_folder = folder;
    return true;
}

void SmallDisk::fill(qint64 leftBytes)
{
    QFile filler(fillerPath());
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QByteArray block(4096, 'f');
    // Writes go in 4096-byte blocks, so the free space can end up to one block below `leftBytes`.
    while (QStorageInfo(m_folder).bytesAvailable() > leftBytes) {
        if (filler.write(block) != block.size() || !filler.flush())
            break;
    }
}

QString SmallDisk::fillerPath() const
{
    return m_folder + QStringLiteral("/filler");
}

} // namespace testsupport
