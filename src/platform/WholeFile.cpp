#include "platform/WholeFile.h"

#include <QSaveFile>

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

} // namespace platform
