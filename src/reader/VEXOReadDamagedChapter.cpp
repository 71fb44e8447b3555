// The reading screen's answer to a downloaded chapter that is damaged.

#include "reader/VEXOReadHomePageViewController.h"

#include "common/VEXODownloadEngine.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOLoadingFailView.h"

void VEXOReadHomePageViewController::downloadedChapterDamaged(const QString& comicId, const QString& chapterId)
{
    VEXODownloadEngine* engine = VEXODownloadEngine::shared();
    if (m_damagedChapterId != chapterId) {
        m_damagedChapterId = chapterId;
        if (engine)
            engine->repairDamagedChapter(comicId, chapterId, false);
    }
    VEXOLoadingFailView* fail = m_comicViewManager->failView();
    if (!fail)
        return;
    fail->showDamagedChapter();
    disconnect(fail, &VEXOLoadingFailView::downloadAgain, this, nullptr);
    connect(fail, &VEXOLoadingFailView::downloadAgain, this, [comicId, chapterId] {
        if (VEXODownloadEngine* e = VEXODownloadEngine::shared())
            e->repairDamagedChapter(comicId, chapterId, true);
    });
}
