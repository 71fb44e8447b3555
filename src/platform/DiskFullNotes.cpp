/*
 * Records a full disk once per run under a mutex, logs it, and signals noted() queued to the main
 * thread; takeUnannounced() hands the flag out once.
 */
#include "platform/DiskFullNotes.h"

#include "platform/DiskSpace.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

namespace platform {

namespace {

QMutex s_mutex;
bool s_noted = false;
bool s_unannounced = false;

} // namespace

DiskFullNotes& DiskFullNotes::shared()
{
    static DiskFullNotes* const instance = [] {
        auto* notes = new DiskFullNotes;
        // Lives on the main thread, so that noted() reaches it there.
        if (QCoreApplication::instance())
            notes->moveToThread(QCoreApplication::instance()->thread());
        return notes;
    }();
    return *instance;
}

bool DiskFullNotes::isFull(const QString& path)
{
    const qint64 available = DiskSpace::bytesAvailable(path);
    // A size that cannot be told (-1) never counts as full.
    return available >= 0 && available < DiskSpace::reserveBytes;
}

void DiskFullNotes::note(const QString& what)
{
    {
        QMutexLocker lock(&s_mutex);
        // s_noted is never cleared, so notes after the first return quietly, even once it has been
        // taken.
        if (s_noted)
            return;
        s_noted = true;
        s_unannounced = true;
    }
    qWarning().noquote() << "the disk is full:" << what << "met it; nothing is set aside or rebuilt";
    QMetaObject::invokeMethod(this, [this] { emit noted(); }, Qt::QueuedConnection);
}

bool DiskFullNotes::takeUnannounced()
{
    QMutexLocker lock(&s_mutex);
    return std::exchange(s_unannounced, false);
}

} // namespace platform
