#include "app/VEXOScreenWiring.h"

#include "account/VEXOUserRootView.h"
#include "common/VEXOScreenMakers.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QRect>

namespace VEXOScreenWiring {

void wireScreens()
{
    // The shelf manager needs the object store, which start-up opens first;
    // screens reached without start-up (tests of the root screen) get it here.
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    if (!global.hasBookShelfManager())
        VEXOBookShelfManager::installInto(global, VEXOPersistenceManager::getPersistenceManager());

    VEXOScreenMakers::setUserRootViewMaker([](const QRect& frame) -> QWidget* {
        return new VEXOUserRootView(frame);
    });
    VEXOScreenMakers::setReadHomePageMaker(
        [](const QString& comicId, const QString& chapterId, const QString& pageId) -> QWidget* {
            return new VEXOReadHomePageViewController(comicId, chapterId, pageId);
        });
}

} // namespace VEXOScreenWiring
