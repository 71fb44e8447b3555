// What the download screen does when the reader uses it: tabs, edit mode,
// start or pause all, the rows' buttons, deletes and the detail panel.

#include "library/VEXODownloadView.h"

#include "common/VEXORootScreen.h"
#include "common/VEXOSaveFailure.h"
#include "common/VEXOScreenMakers.h"
#include "common/VEXOViewTags.h"
#include "library/VEXODownloadDeletion.h"
#include "library/VEXODownloadManager.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/ViewTag.h"
#include "store/VEXODatabaseManager.h"

#include <algorithm>

// Switching tabs does nothing when the tapped tab is already shown. Otherwise the
// start-or-pause-all button shows only outside the finished tab, and an open detail panel closes
// without reloading, because the rows are refreshed right after.
void VEXODownloadView::downloadBtnTouch(VEXODownloadLabelButton*, int labelTag)
{
    if (labelTag == m_currInteger)
        return;
    if (labelTag == kFinishedTabTag) {
        m_allButton->hide();
        m_isFinshDownloadMode = true;
    } else {
        m_allButton->show();
        m_isFinshDownloadMode = false;
    }
    closeDetailView(false);
    refresheditButton();
    refresh();

    m_currInteger = labelTag;
    // The selection marker slides under the tapped tab over 0.2 seconds, moving 150 along x for
    // each step of the tag.
    const QRect selection = QRectF(labelTag * 150 - 449970, 8.5, 120, 28).toRect();
    QPointer<platform::ImageView> image = m_tabSelection;
    platform::animate(this, 0.2, platform::Curve::Linear, [image, selection](platform::Animator& a) {
        if (image)
            a.geometry(image, selection);
    });
}

// Edit mode toggles by the button's own title: "编辑" turns editing on and shows "取消", and any other
// title turns it off. With no rows shown the tap is ignored, so an empty tab never enters edit
// mode.
void VEXODownloadView::editComicItemBtnClick()
{
    if (shownRows().isEmpty())
        return;
    if (m_editButton->title() == QStringLiteral("编辑")) {
        m_editButton->setTitle(QStringLiteral("取消"));
        m_isEdit = true;
    } else {
        m_editButton->setTitle(QStringLiteral("编辑"));
        m_isEdit = false;
    }
    refresh();
}

// Start or pause all does nothing while no chapter is downloading. If everything was started, all
// downloads are cancelled; otherwise the paused chapters of every comic are begun together. The
// flag flips afterwards and the row states are derived again before the redraw.
void VEXODownloadView::comicDownloadOrSuspend()
{
    if (downloadingChapterTotal() == 0)
        return;
    if (m_isAllStart) {
        m_dlm->cancelAllDownload();
    } else {
        QList<VEXODownloadChapterInfoDTO> paused;
        // Each comic's chapter list is sorted in place by chapter index, and the sort is stable,
        // so paused chapters are handed over comic by comic in reading order.
        for (QList<VEXODownloadChapterInfoDTO>& list : m_downloadingChapterList) {
            std::stable_sort(list.begin(), list.end(),
                [](const auto& a, const auto& b) { return a.chapterIndex() < b.chapterIndex(); });
            for (const VEXODownloadChapterInfoDTO& c : std::as_const(list)) {
                if (m_dlm->getDownloadStatusWithDownloadChapter(c) == VEXODownloadChapterStatusPaused)
                    paused << c;
            }
        }
        m_dlm->beginDownloadChapterList(paused);
    }
    m_isAllStart = !m_isAllStart;
    deriveDownloadingStates();
    refresh();
}

// In the downloading tab, pause and pause-waiting stop all of the comic's chapters and start
// begins them. A comic missing from the list gives an empty list, and any other option only
// redraws.
void VEXODownloadView::optionEvent(int option, const VEXODownloadComicDTO& comic)
{
    if (!m_isFinshDownloadMode) {
        const int index = indexOfComic(m_downloadingComicList, comic.comicId());
        const QList<VEXODownloadChapterInfoDTO> chapters
            = index >= 0 ? m_downloadingChapterList.at(index) : QList<VEXODownloadChapterInfoDTO>();
        if (option == VEXOComicDownloadOptionPause || option == VEXOComicDownloadOptionPauseWaiting)
            m_dlm->stopDownloadChapterList(chapters);
        else if (option == VEXOComicDownloadOptionStart)
            m_dlm->beginDownloadChapterList(chapters);
        deriveDownloadingStates();
        refresh();
        return;
    }
    if (option != VEXOComicDownloadOptionRead)
        return;
    const int index = indexOfComic(m_downloadCompleteComicList, comic.comicId());
    if (index < 0 || m_downloadCompleteChapterList.at(index).isEmpty())
        return;
    // A saved reading history reopens its comic, chapter and page. Without one, reading starts at
    // the first page of the first finished chapter.
    if (const ReadHistory* history = m_dbM->getReadHistoryWithComic(comic.comicId())) {
        VEXOScreenMakers::openReadHomePage(history->comicId(), history->chapterId(), history->pageId());
        return;
    }
    VEXOScreenMakers::openReadHomePage(comic.comicId(), m_downloadCompleteChapterList.at(index).first().chapterId(),
        QStringLiteral("kFirstPage"));
}

void VEXODownloadView::deleteComicItem(const VEXODownloadComicDTO& comic)
{
    deletecomic(comic);
}

// Only the comic's chapters in the current tab are deleted, so its chapters in the other tab stay.
// A refused deletion shows the failure notice, and the lists are read again either way.
void VEXODownloadView::deletecomic(const VEXODownloadComicDTO& comic)
{
    const QList<VEXODownloadComicInfoDTO>& comics
        = m_isFinshDownloadMode ? m_downloadCompleteComicList : m_downloadingComicList;
    const int index = indexOfComic(comics, comic.comicId());
    if (index < 0)
        return;
    const QList<VEXODownloadChapterInfoDTO>& chapters
        = m_isFinshDownloadMode ? m_downloadCompleteChapterList.at(index) : m_downloadingChapterList.at(index);
    QStringList ids;
    for (const VEXODownloadChapterInfoDTO& c : chapters)
        ids << c.chapterId();
    bool refused = false;
    VEXODownloadDeletion::deleteChapters(*m_dbM, *m_dlm, ids, &refused);
    if (refused)
        VEXOSaveFailure::show(this, QStringLiteral("未能删除下载"), QStringLiteral("删除下载失败，请稍后重试"));
    // The lists follow the store: the comic leaves the tab when it has no
    // chapter of the tab left.
    initDownload();
}

// The detail panel -------------------------------------------------------------------

void VEXODownloadView::didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath)
{
    const QList<VEXODownloadComicDTO> rows = shownRows();
    if (rows.isEmpty() || indexPath.row < 0 || indexPath.row >= rows.size())
        return;
    tableView->deselectRowAtIndexPath(indexPath, true);
    const QString comicId = rows.at(indexPath.row).comicId();
    const QList<VEXODownloadComicInfoDTO>& comics
        = m_isFinshDownloadMode ? m_downloadCompleteComicList : m_downloadingComicList;
    const int index = indexOfComic(comics, comicId);
    // A comic missing from the tab's list still opens the panel, with an empty record and no
    // chapters.
    const VEXODownloadComicInfoDTO comic = index >= 0 ? comics.at(index) : VEXODownloadComicInfoDTO();
    const QList<VEXODownloadChapterInfoDTO> chapters = index < 0 ? QList<VEXODownloadChapterInfoDTO>()
        : m_isFinshDownloadMode                                  ? m_downloadCompleteChapterList.at(index)
                                                                 : m_downloadingChapterList.at(index);

    VEXORootScreen* root = VEXORootScreen::rootViewController();
    QWidget* rootView = root ? root->view() : nullptr;
    if (!rootView)
        return;
    // A panel still attached is reused: it takes the new comic and redraws, instead of a second
    // panel opening over it.
    if (m_detailView && m_detailView->parentWidget()) {
        m_detailView->setComic(comic, chapters, m_isFinshDownloadMode);
        m_detailView->refresh();
        root->fatherToucuInView();
        return;
    }
    auto* panel = new VEXODownloadDetailView(detailFrame(true), rootView);
    panel->setComic(comic, chapters, m_isFinshDownloadMode);
    platform::setTag(panel, VEXOViewTag::kDownloadDetail);
    panel->setDelegate(this);
    panel->downloadDetailToOrientation(m_downloadToOrientation);
    panel->show();
    panel->raise();
    m_detailView = panel;
    root->fatherToucuInView();
}

// Requests from any panel but the current one are ignored; closing the current one here reloads
// the lists.
void VEXODownloadView::removeDownloadDetailView(VEXODownloadDetailView* detailView)
{
    if (detailView != m_detailView)
        return;
    closeDetailView(true);
}

void VEXODownloadView::downloadDetailViewDidChangeChapters(VEXODownloadDetailView* detailView)
{
    if (detailView == m_detailView)
        downloadUpdate();
}

// The delegate is cleared first so the closing panel calls nothing more here. Unparenting makes a
// second close find no parent and stop, and the deletion waits for the event loop. The root screen
// is told only when a panel was actually closed.
void VEXODownloadView::closeDetailView(bool reload)
{
    VEXODownloadDetailView* panel = m_detailView;
    // A panel the root screen removed is on its way out already.
    if (!panel || !panel->parentWidget())
        return;
    panel->setDelegate(nullptr);
    panel->hide();
    panel->setParent(nullptr);
    panel->deleteLater();
    m_detailView = nullptr;
    if (reload)
        initDownload();
    if (VEXORootScreen* root = VEXORootScreen::rootViewController())
        root->fatherToucuOutView();
}
