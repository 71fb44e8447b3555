#include "platform/DamagedFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace platform {

namespace {

QMutex s_lossMutex;
QStringList s_unannounced;

} // namespace

QString keepDamagedFileAside(const QString& path, const QString& what)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString base = path + QStringLiteral(".broken-") + stamp;
    QString target = base;
    for (int n = 2; QFile::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target)) {
        qWarning().noquote() << "damaged" << what << path << "could not be moved aside; it is left as it is";
        LocalDataLosses::shared().note(what);
        return {};
    }
    qWarning().noquote() << "damaged" << what << path << "kept aside as" << target;
    LocalDataLosses::shared().note(what);
    return target;
}

LocalDataLosses& LocalDataLosses::shared()
{
    static LocalDataLosses* const instance = [] {
        auto* losses = new LocalDataLosses;
        // Lives on the main thread, so that noted() reaches it there.
        if (QCoreApplication::instance())
            losses->moveToThread(QCoreApplication::instance()->thread());
        return losses;
    }();
    return *instance;
}

void LocalDataLosses::note(const QString& what)
{
    {
        QMutexLocker lock(&s_lossMutex);
        if (!s_unannounced.contains(what))
            s_unannounced.append(what);
    }
    QMetaObject::invokeMethod(this, [this] { emit noted(); }, Qt::QueuedConnection);
}

QStringList LocalDataLosses::takeUnannounced()
{
    QMutexLocker lock(&s_lossMutex);
    return std::exchange(s_unannounced, {});
}

} // namespace platform
