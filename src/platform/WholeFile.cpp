#include "platform/WholeFile.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

bool writeWholeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions,
    QString* error)
{
    QString ignored;
    QString& why = error ? *error : ignored;
    if (path.isEmpty()) {
        why = QStringLiteral("no file name");
        return false;
    }
    QSaveFile file(path);
    // Unbuffered: each write reaches the file system at once and says so when
    // it finds no room; nothing is left for the commit to flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        why = file.errorString();
        return false;
    }
    if (permissions && !file.setPermissions(permissions)) {
        why = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        why = file.errorString();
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
    if (path.isEmpty()) {
        why = QStringLiteral("no file name");
        return false;
    }
    // Beside the file, so that the rename below replaces it in one step.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        why = file.errorString();
        return false;
    }
    if (permissions && !file.setPermissions(permissions)) {
        why = file.errorString();
        return false;
    }
    // The flush says whether the file system took every byte.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        why = file.errorString();
        return false;
    }
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    file.setAutoRemove(false);
    return true;
}

} // namespace platform
