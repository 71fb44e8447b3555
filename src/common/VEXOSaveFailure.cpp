#include "common/VEXOSaveFailure.h"

#include "platform/DiskSpace.h"
#include "platform/ProgressHUD.h"
#include "store/VEXOPersistenceManager.h"

#include <QSet>

void VEXOSaveFailure::show(QWidget* view, const QString& notDone, const QString& otherwise)
{
    // Below the room kept for the store's own writes: the store's log could
    // not grow, and that is why the save failed.
    const qint64 available = platform::DiskSpace::bytesAvailable(VEXOPersistenceManager::dbFile());
    const bool full = available >= 0 && available < platform::DiskSpace::reserveBytes;
    platform::ProgressHUD::showText(view, QStringLiteral("wrongcue.png"),
        full ? QStringLiteral("存储空间不足，") + notDone : otherwise, 1.5);
}

void VEXOSaveFailure::showSettingNotSaved(QWidget* view)
{
    show(view, QStringLiteral("设置未能保存"), QStringLiteral("设置保存失败，请稍后重试"));
}

void VEXOSaveFailure::showOncePerRun(QWidget* view, const QString& notDone, const QString& otherwise)
{
    // Main thread only, as every notice.
    static QSet<QString> told;
    if (told.contains(notDone))
        return;
    told.insert(notDone);
    show(view, notDone, otherwise);
}
