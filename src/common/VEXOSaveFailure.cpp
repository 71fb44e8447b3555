#include "common/VEXOSaveFailure.h"

#include "platform/DiskSpace.h"
#include "platform/ProgressHUD.h"
#include "store/VEXOPersistenceManager.h"

QString VEXOSaveFailure::text(const QString& notDone, const QString& otherwise)
{
    // Below the room kept for the store's own writes: the store's log could
    // not grow, and that is why the save failed.
    const qint64 available = platform::DiskSpace::bytesAvailable(VEXOPersistenceManager::dbFile());
    if (available >= 0 && available < platform::DiskSpace::reserveBytes)
        return QStringLiteral("存储空间不足，") + notDone;
    return otherwise;
}

void VEXOSaveFailure::show(QWidget* view, const QString& text)
{
    platform::ProgressHUD::showText(view, QStringLiteral("wrongcue.png"), text, 1.5);
}
