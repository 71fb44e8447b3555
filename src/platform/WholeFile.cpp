#include "platform/WholeFile.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// The error text of a file without a name; false then.
bool hasName(const QString& path, QString& why)
{
    if (path.isEmpty())
        why = QStringLiteral("no file name");
    return !path.isEmpty();
}

// Writes `bytes` into the open `file`, its permissions set first. False
// (with the reason) unless the file system took every byte.
bool fill(QFileDevice& file, const QByteArray& bytes, QFileDevice::Permissions permissions, QString& why)
{
    if ((permissions && !file.setPermissions(permissions)) || file.write(bytes) != bytes.size() || !file.flush()) {
        why = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool writeWholeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions,
    QString* error)
{
    QString ignored;
    QString& why = error ? *error : ignored;
    if (!hasName(path, why))
        return false;
    QSaveFile file(path);
    // Unbuffered: each write reaches the file system at once and says so when
    // it finds no room; nothing is left for the commit to flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        why = file.errorString();
        return false;
    }
    if (!fill(file, bytes, permissions, why)) {
        file.cancelWriting();
        return false;
    }
    // The file system holds every byte now; commit syncs it and renames.
    if (!file.commit()) {
        why = file.errorString();
        return false;
    }
    return true;
}

bool writeWholeFileWithoutSync(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions,
    QString* error)
{
    QString ignored;
    QString& why = error ? *error : ignored;
    if (!hasName(path, why))
        return false;
    // Beside the file, so that the rename below replaces it in one step.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        why = file.errorString();
        return false;
    }
    if (!fill(file, bytes, permissions, why))
        return false;
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    file.setAutoRemove(false);
    return true;
}

bool copyFileWithoutSync(const QString& from, const QString& to)
{
    // QFile::copy syncs the copy before it puts it in place.
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    constexpr qint64 kChunk = 1024 * 1024;
    bool whole = true;
    while (whole && !source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        whole = !chunk.isEmpty() && target.write(chunk) == chunk.size();
    }
    whole = whole && target.flush();
    target.close();
    if (!whole)
        target.remove();
    return whole;
}

} // namespace platform
