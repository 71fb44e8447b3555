#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

// A small file system (tmpfs) mounted over a test's folder, which can be
// filled to the last byte and freed again: the app meets a full disk as a
// person's tablet gives it. Mounting needs the rights to; without them
// mount() is false and the case skips.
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

    // Mounts a file system of `megabytes` over `path` (made first).
    bool mount(const QString& path, int megabytes)
    {
        QDir().mkpath(path);
        const QString size = QStringLiteral("size=%1m").arg(megabytes);
        if (QProcess::execute(QStringLiteral("mount"),
                { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), size, QStringLiteral("tmpfs"),
                    path })
            != 0)
            return false;
        m_path = path;
        return true;
    }

    // Writes a filler file until the file system takes no more.
    bool fill()
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        return true;
    }

    // Gives the filler's room back.
    bool free() { return QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return m_path + QStringLiteral("/filler"); }

    QString m_path;
};

} // namespace testsupport
