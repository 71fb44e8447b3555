#include "platform/DamagedFile.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>

namespace platform {

QString keepDamagedFileAside(const QString& path, const QString& what)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString base = path + QStringLiteral(".broken-") + stamp;
    QString target = base;
    for (int n = 2; QFile::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target)) {
        qWarning().noquote() << "damaged" << what << path << "could not be moved aside; it is left as it is";
        return {};
    }
    qWarning().noquote() << "damaged" << what << path << "kept aside as" << target;
    return target;
}

} // namespace platform
