#include "platform/StoreChangeAnnouncer.h"

#include <QCoreApplication>
#include <QThread>

namespace platform {

StoreChangeAnnouncer::StoreChangeAnnouncer()
{
    qRegisterMetaType<platform::StoreChanges>();
    // Live on the main thread whoever asks first, so the object never
    // belongs to a worker thread that ends.
    if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());
}

StoreChangeAnnouncer* StoreChangeAnnouncer::instance()
{
    static StoreChangeAnnouncer announcer;
    return &announcer;
}

} // namespace platform
