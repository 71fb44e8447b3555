#include "account/VEXOCacheClearing.h"

#include "common/VEXOUtility.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace VEXOCacheClearing {

void clearCaches(QObject* receiver, std::function<void()> done)
{
    // The paths are taken here, on the main thread; the worker gets only them.
    const QString comicCache = VEXOUtility::comicCacheDirectory();
    const QString pageCache = VEXOUtility::pageCacheDirectory();
    QPointer<QObject> target = receiver;
    QThread* worker = QThread::create([comicCache, pageCache, target, done = std::move(done)] {
        if (!comicCache.isEmpty())
            VEXOUtility::deleteDir(comicCache);
        if (!pageCache.isEmpty())
            VEXOUtility::deleteDir(pageCache);
        // Back on the main thread, where the receiver can be asked safely
        // whether it still lives.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [target, done] {
                if (target && done)
                    done();
            },
            Qt::QueuedConnection);
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

float cacheSize()
{
    return VEXOUtility::fileSizeOfDir(VEXOUtility::comicCacheDirectory())
        + VEXOUtility::fileSizeOfDir(VEXOUtility::pageCacheDirectory());
}

} // namespace VEXOCacheClearing
