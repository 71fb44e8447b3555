// What the download detail panel does when the reader uses it: start,
// pause, read and delete chapters, start or pause all, edit, sort, and open
// the comic's page over a dimming mask.

#include "library/VEXODownloadDetailView.h"

#include "common/VEXORootScreen.h"
#include "common/VEXOSaveFailure.h"
#include "common/VEXOUtility.h"
#include "common/VEXOViewTags.h"
#include "library/VEXODownloadDeletion.h"
#include "library/VEXODownloadManager.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"
#include "store/VEXODatabaseManager.h"

#include <QAbstractButton>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

// The mask's tap area: clear, takes every touch on the mask.
class MaskButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // Paints nothing, so the button is invisible yet still takes every click on the mask it fills.
    void paintEvent(QPaintEvent*) override { }
};

// A dimming view: black at the opacity it is given.
class DimmingView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills with solid black; the dimming comes from the alpha set on the view, 0.6 in
    // showComicPage, which closeComicPage and removeComicHomePage fade to 0.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
    }
};

// The whole root screen for the orientation: 768×1024 in portrait, 1024×768 otherwise.
QRect fullScreen(int orientation)
{
    return platform::isPortrait(orientation) ? QRect(0, 0, 768, 1024) : QRect(0, 0, 1024, 768);
}

// The page sits flush with the right edge: 293 + 475 = 768 in portrait, 363 + 661 = 1024 in
// landscape.
QRect comicPageFrame(int orientation)
{
    return platform::isPortrait(orientation) ? QRect(293, 0, 475, 1024) : QRect(363, 0, 661, 768);
}

// With no parent the view is null or already removed, so a second call does nothing. deleteLater
// defers the delete past the current event, such as the animation callback or click that called
// this.
void removeView(QWidget* view)
{
    if (!view || !view->parentWidget())
        return; // gone, or already on its way out
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

} // namespace

// The row only supplies the chapter id; the engine is handed the matching record from
// m_downloadChapterList.
void VEXODownloadDetailView::optionEvent(int event, const VEXODownloadChapterDTO& chapter)
{
    const int index = indexOfChapter(chapter.chapterId());
    switch (event) {
    case VEXODownloadCellEventStart:
    case VEXODownloadCellEventPause:
        // A chapter with no record here, for example one just deleted, is not started or paused.
        if (index < 0)
            return;
        if (event == VEXODownloadCellEventStart)
            m_dlm->beginDownloadChapter(m_downloadChapterList.at(index));
        else
            m_dlm->stopDownloadChapter(m_downloadChapterList.at(index));
        // Records are read again after the engine changes, re-sorted by status and redrawn, and
        // then the delegate is told so the screen behind matches.
        getDownloadChapterInfo();
        sortDownloadInfoByDownloadStatus();
        refresh();
        tellChaptersChanged();
        break;
    case VEXODownloadCellEventRead:
        // In unfinished mode a read event is ignored.
        if (m_isFinshDownloadMode)
            openReader(chapter);
        break;
    case VEXODownloadCellEventDelete: {
        // The deletion waits 10 ms so the event loop can draw the HUD first. The lambda holds its
        // own copy of the chapter, because the caller's reference may not outlive this call.
        platform::ProgressHUD* hud = platform::ProgressHUD::showHUDAddedTo(this, true);
        hud->setMode(platform::ProgressHUD::Mode::Indeterminate);
        hud->setDimBackground(true);
        hud->setLabelText(QStringLiteral("正在删除..."));
        hud->setDetailsLabelText(chapter.name());
        QTimer::singleShot(10, this, [this, chapter] { deleteDownloadChapterBlock(chapter); });
        break;
    }
    default:
        break;
    }
}

// deleteChapters returns the ids it removed and reports refusal through `refused`. The chapter
// leaves both local lists only when something was deleted. The HUD is hidden in every case, the
// failure alert appears only when deletion was refused, and the delegate hears only of real
// deletions.
void VEXODownloadDetailView::deleteDownloadChapterBlock(const VEXODownloadChapterDTO& chapter)
{
    bool refused = false;
    const QStringList deleted
        = VEXODownloadDeletion::deleteChapters(*m_dbM, *m_dlm, { chapter.chapterId() }, &refused);
    if (!deleted.isEmpty()) {
        m_downloadChapterList.removeIf(
            [&](const VEXODownloadChapterInfoDTO& c) { return c.chapterId() == chapter.chapterId(); });
        m_downloadChapterDTOList.removeIf(
            [&](const VEXODownloadChapterDTO& c) { return c.chapterId() == chapter.chapterId(); });
    }
    platform::ProgressHUD::hideHUDForView(this, true);
    getDownloadChapterInfo();
    sortDownloadInfoByDownloadStatus();
    refresh();
    if (refused)
        VEXOSaveFailure::show(this, QStringLiteral("未能删除下载"), QStringLiteral("删除下载失败，请稍后重试"));
    if (!deleted.isEmpty())
        tellChaptersChanged();
}

void VEXODownloadDetailView::allChapterDownloadOrSuspend()
{
    // Start all: the paused chapters are started in chapter order. For example, paused indexes 5,
    // 2, 9 are passed as 2, 5, 9; stable_sort keeps equal indexes in list order.
    if (m_isAllStart) {
        QList<VEXODownloadChapterInfoDTO> paused;
        for (const VEXODownloadChapterInfoDTO& c : std::as_const(m_downloadChapterList)) {
            if (m_dlm->getDownloadStatusWithDownloadChapter(c) == VEXODownloadChapterStatusPaused)
                paused << c;
        }
        std::stable_sort(paused.begin(), paused.end(),
            [](const auto& a, const auto& b) { return a.chapterIndex() < b.chapterIndex(); });
        m_dlm->beginDownloadChapterList(paused);
    } else {
        // Pause all: downloading and waiting chapters are stopped, and the engine is not called
        // when there are none.
        QList<VEXODownloadChapterInfoDTO> active;
        for (const VEXODownloadChapterInfoDTO& c : std::as_const(m_downloadChapterList)) {
            const int s = m_dlm->getDownloadStatusWithDownloadChapter(c);
            if (s == VEXODownloadChapterStatusDownloading || s == VEXODownloadChapterStatusWaiting)
                active << c;
        }
        if (!active.isEmpty())
            m_dlm->stopDownloadChapterList(active);
    }
    getDownloadChapterInfo();
    // The rows keep their places; only their states change.
    QHash<QString, VEXODownloadChapterDTO> byId;
    // Each shown row is swapped for the fresh row with the same id, or kept unchanged if that id
    // is gone. The list is not re-sorted by status, so rows do not jump under the reader's finger.
    for (const VEXODownloadChapterDTO& row : std::as_const(m_downloadChapterDTOList))
        byId.insert(row.chapterId(), row);
    for (VEXODownloadChapterDTO& row : m_sortDownloadChapterDTOList)
        row = byId.value(row.chapterId(), row);
    refresh();
    tellChaptersChanged();
}

void VEXODownloadDetailView::editBtnClick()
{
    // refresh redraws the table in the new mode; the rows themselves are untouched.
    m_isEditMode = !m_isEditMode;
    refresh();
}

void VEXODownloadDetailView::sortBtnClick()
{
    // The "_up" picture marks ascending order; the rows are re-sorted by chapter index only, not
    // by status.
    m_isSortASC = !m_isSortASC;
    m_sortBtn->setBackgroundImageNamed(
        m_isSortASC ? QStringLiteral("comichomepagesort_up.png") : QStringLiteral("comichomepagesort.png"));
    sortDownloadInfoByChapterIndex();
    refresh();
}

void VEXODownloadDetailView::openReader(const VEXODownloadChapterDTO& chapter)
{
    // The saved page is resumed only when the comic's read history points at this very chapter.
    // History for another chapter is ignored, and reading starts at "kFirstPage".
    const QString comicId = m_downloadComicInfoDTO.comicId();
    if (const ReadHistory* history = m_dbM->getReadHistoryWithComic(comicId);
        history && history->chapterId() == chapter.chapterId()) {
        VEXOScreenMakers::openReadHomePage(history->comicId(), history->chapterId(), history->pageId());
        return;
    }
    VEXOScreenMakers::openReadHomePage(comicId, chapter.chapterId(), QStringLiteral("kFirstPage"));
}

// The comic's page ---------------------------------------------------------------

void VEXODownloadDetailView::readComic()
{
    // The page opens only after the network answers as reachable; otherwise an alert is shown and
    // nothing opens.
    VEXOUtility::askNetworkForRequest(this, [this](bool reachable) {
        if (!reachable) {
            VEXOUtility::requestAtlerMessage(
                QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"), QStringLiteral("温馨提醒"), nullptr);
            return;
        }
        showComicPage();
    });
}

void VEXODownloadDetailView::showComicPage()
{
    VEXORootScreen* root = VEXORootScreen::rootViewController();
    QWidget* rootView = root ? root->view() : nullptr;
    if (!rootView)
        return;
    const int orientation = m_downloadDetailToOrientation;

    // An existing page under kComicPage on the root view is reused; otherwise one is made. If the
    // made widget is not a VEXOComicHomePageControl, it is deleted before any mask exists.
    QWidget* page = platform::viewWithTag(rootView, VEXOViewTag::kComicPage);
    if (!page) {
        page = VEXOScreenMakers::makeComicHomePage(comicPageFrame(orientation));
        auto* control = dynamic_cast<VEXOComicHomePageControl*>(page);
        if (!control) {
            delete page; // no comic page can be shown
            return;
        }
    }

    // The mask is made once. Its QPointer turns null when removeView deletes it, so the next
    // showing makes a new one. Geometry is set every time so a changed orientation applies.
    if (!m_mask) {
        auto* mask = new DimmingView(rootView);
        platform::setTag(mask, VEXOViewTag::kDownloadDetailMask);
        auto* button = new MaskButton(mask);
        connect(button, &QAbstractButton::clicked, this, &VEXODownloadDetailView::closeComicPage);
        m_mask = mask;
    }
    m_mask->setGeometry(fullScreen(orientation));
    m_mask->findChild<QAbstractButton*>()->setGeometry(m_mask->rect());
    platform::setAlpha(m_mask, 0.6);
    m_mask->show();
    // The mask is raised before the page is raised, so the page lies above the mask and the mask
    // above everything else.
    m_mask->raise();

    // Only a page not yet on the root view is set up and laid out. A reused one keeps its
    // delegate, comic id and frame and is only raised.
    if (page->parentWidget() != rootView) {
        auto* control = dynamic_cast<VEXOComicHomePageControl*>(page);
        control->setDelegate(this);
        platform::setTag(page, VEXOViewTag::kComicPage);
        control->setComicId(m_downloadComicInfoDTO.comicId());
        control->comicHomePageToOrientation(orientation);
        page->setParent(rootView);
        page->setGeometry(comicPageFrame(orientation));
        page->show();
        m_comicPage = page;
    }
    page->raise();
}

void VEXODownloadDetailView::closeComicPage()
{
    // Guarded copies let both lambdas see null if the page or mask is deleted during the 0.35 s
    // slide.
    QPointer<QWidget> page = m_comicPage;
    QPointer<QWidget> mask = m_mask;
    if (!page) {
        removeView(mask);
        return;
    }
    // The page slides to x = screen width, 768 or 1024, keeping its y and size, while the mask
    // fades to 0.
    const int x = platform::isPortrait(m_downloadDetailToOrientation) ? 768 : 1024;
    const QRect away(x, page->y(), page->width(), page->height());
    platform::animate(
        this, 0.35, platform::Curve::Linear,
        [page, mask, away](platform::Animator& a) {
            if (page)
                a.geometry(page, away);
            if (mask)
                a.alpha(mask, 0);
        },
        [page, mask](bool) {
            // The delegate is cleared before removal so the page cannot call back into this panel.
            if (auto* control = dynamic_cast<VEXOComicHomePageControl*>(page.data()))
                control->setDelegate(nullptr);
            removeView(page);
            removeView(mask);
        });
}

void VEXODownloadDetailView::removeComicHomePage(QWidget* comicHomePage)
{
    if (auto* control = dynamic_cast<VEXOComicHomePageControl*>(comicHomePage))
        control->setDelegate(nullptr);
    removeView(comicHomePage);
    QPointer<QWidget> mask = m_mask;
    if (!mask)
        return;
    platform::animate(
        this, 0.15, platform::Curve::Linear, [mask](platform::Animator& a) { a.alpha(mask, 0); },
        [mask](bool) { removeView(mask); });
}
