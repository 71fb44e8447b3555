#include "app/VEXOScreenWiring.h"

#include "account/VEXOPaymentOrders.h"
#include "account/VEXOUserRootView.h"
#include "comic/VEXOComicHomePageView.h"
#include "common/VEXODownloadEngine.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOScreenMakers.h"
#include "library/VEXODownloadManager.h"
#include "library/VEXODownloadRepair.h"
#include "platform/FirstFrame.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "reader/VEXOReaderPanels.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXOBookShelfManager.h"
#include "store/VEXOPersistenceManager.h"

#include <QRect>

namespace {

// The download engine as the comic page reaches it.
class DownloadEngineLink final : public VEXODownloadEngine {
public:
    void beginDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters) override
    {
        VEXODownloadManager::shareDownloadManagerObj()->beginDownloadChapterList(chapters);
    }
    void stopDownloadChapterList(const QList<VEXODownloadChapterInfoDTO>& chapters) override
    {
        VEXODownloadManager::shareDownloadManagerObj()->stopDownloadChapterList(chapters);
    }
    VEXODownloadChapterStatus getDownloadStatusWithDownloadChapter(
        const VEXODownloadChapterInfoDTO& chapter) const override
    {
        return VEXODownloadManager::shareDownloadManagerObj()->getDownloadStatusWithDownloadChapter(chapter);
    }
    void repairDamagedChapter(const QString& comicId, const QString& chapterId, bool downloadAgain) override
    {
        VEXODownloadRepair::repair(*VEXODownloadManager::shareDownloadManagerObj(), comicId, chapterId, downloadAgain);
    }
};

} // namespace

namespace VEXOScreenWiring {

void wireScreens()
{
    // The shelf manager needs the object store, which start-up opens once
    // the first frame is out, before anything can reach the shelf; screens
    // reached without start-up (tests of the root screen) get it here, then.
    platform::FirstFrame::whenShown([] {
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        if (!global.hasBookShelfManager())
            VEXOBookShelfManager::installInto(global, VEXOPersistenceManager::getPersistenceManager());
    });

    VEXOScreenMakers::setUserRootViewMaker([](const QRect& frame) -> QWidget* {
        return new VEXOUserRootView(frame);
    });
    VEXOScreenMakers::setReadHomePageMaker(
        [](const QString& comicId, const QString& chapterId, const QString& pageId) -> QWidget* {
            auto* reader = new VEXOReadHomePageViewController(comicId, chapterId, pageId);
            VEXOReaderPanels::installPanelOpeners(reader);
            return reader;
        });

    // The orders waiting for the payment page's return hear it from the
    // start on; a return counts only while one of them waits.
    VEXOPaymentOrders::shared();
    VEXOApplicationShell::setPaymentOrderPending([] { return VEXOPaymentOrders::shared().hasPending(); });

    static DownloadEngineLink downloadEngine;
    VEXODownloadEngine::setShared(&downloadEngine);
    VEXOScreenMakers::setComicHomePageMaker([](const QRect& frame) -> QWidget* {
        return new VEXOComicHomePageView(frame);
    });
}

} // namespace VEXOScreenWiring
