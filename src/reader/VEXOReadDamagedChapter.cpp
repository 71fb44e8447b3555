// The reading screen's answer to a downloaded chapter that is damaged.

#include "reader/VEXOReadHomePageViewController.h"

#include "common/VEXODownloadEngine.h"
#include "platform/NotificationCenter.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOLoadingFailView.h"

namespace {

// What the download engine posts when a chapter has been stored whole.
const QString kDownloadFinish = QStringLiteral("DownloadFinishNotification");
const QString kFinishedChapterId = QStringLiteral("DownloadUpdateChapterId");

} // namespace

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
    connect(fail, &VEXOLoadingFailView::downloadAgain, this, [this, fail, comicId, chapterId] {
        // Once the chapter is whole again it is read where the person waits,
        // as the reload button would; the watch goes with the fail view.
        platform::NotificationCenter::defaultCenter().addObserver(fail, kDownloadFinish,
            [this, chapterId](const platform::Notification& note) {
                if (note.userInfo.value(kFinishedChapterId).toString() == chapterId)
                    m_comicViewManager->reloadCurrentPage();
            });
        if (VEXODownloadEngine* e = VEXODownloadEngine::shared())
            e->repairDamagedChapter(comicId, chapterId, true);
    });
}
