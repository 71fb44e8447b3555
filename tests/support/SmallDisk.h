#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QString>

// A small file system (tmpfs) mounted over a test's folder for the life of
// the object, which can be filled to the last byte (or to a few bytes) and
// freed again: the app meets a full disk as a person's tablet gives it.
// Mounting needs the rights to; without them mount() is false and the case
// skips.
namespace testsupport {

class SmallDisk {
public:
    SmallDisk() = default;
    ~SmallDisk()
    {
        if (!m_path.isEmpty()) // lazily: the app's store may still hold files open
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), m_path });
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Mounts a file system of `kilobytes` over `path` (made first).
    bool mount(const QString& path, int kilobytes)
    {
        QDir().mkpath(path);
        const QString size = QStringLiteral("size=%1k").arg(kilobytes);
        if (QProcess::execute(QStringLiteral("mount"),
                { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), size, QStringLiteral("tmpfs"),
                    path })
            != 0)
            return false;
        m_path = path;
        return true;
    }

    // Writes a filler file until about `leftBytes` are free (0: until the
    // file system takes no more).
    bool fill(qint64 leftBytes = 0)
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray block(4096, 'f');
        while (leftBytes <= 0 || QStorageInfo(m_path).bytesAvailable() > leftBytes) {
            if (filler.write(block) != block.size() || !filler.flush())
                break;
        }
        filler.close();
        return true;
    }

    // Gives the filler's room back.
    bool free() { return QFile::remove(fillerPath()); }

    QString fillerPath() const { return m_path + QStringLiteral("/filler"); }

private:
    QString m_path;
};

} // namespace testsupport
