/*
 * Runs the page-comment editing for one reading screen. The input panel picks a spot, an edit
 * overlay shows the bubble, and the overlay's actions become add, update or delete requests. Their
 * replies update the page and the screen's per-page lists and counts. The edited page is
 * remembered by index and id, so each later step looks it up again through editedPageView and
 * skips the page work if the chapter no longer has it there. Replies arrive through
 * requestDidFinishWithService, which matches the service pointer to find which of the three
 * requests finished, and a screen resize reopens an open edit in the new orientation through a
 * queued call.
 */
#include "reader/VEXOReadTucaoEditing.h"

#include "platform/BrightnessVeil.h"
#include "platform/NotificationCenter.h"
#include "reader/TucaoView.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "reader/VEXOTuCaoInputView.h"
#include "service/VEXOAddTucaoService.h"
#include "service/VEXODeleteTucaoService.h"
#include "service/VEXOUpdateTucaoService.h"
#include "state/VEXOAppGlobalData.h"

#include <QDateTime>
#include <QEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

const QString kNoImageNotice = QStringLiteral("本页图片还没有加载完成，暂时不能吐槽");

} // namespace

VEXOReadTucaoEditing::VEXOReadTucaoEditing(VEXOReadHomePageViewController* screen)
    : QObject(screen)
    , m_screen(screen)
{
    // The observer captures this, and the destructor removes it, so no notification reaches a
    // destroyed object.
    platform::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("PopUpTucaoEditView"),
        [this](const platform::Notification& n) {
            // Only notifications whose object is a TucaoView lead to an edit.
            if (auto* bubble = qobject_cast<TucaoView*>(n.object))
                showTucaoEditViewWithTucaoView(bubble);
        });
    screen->installEventFilter(this);
}

bool VEXOReadTucaoEditing::eventFilter(QObject* watched, QEvent* event)
{
    // A turn of the screen: the input follows it; an edit not yet sent
    // opens again on the turned screen, at the same place of the page.
    // This runs before the screen lays its pages out for the turn, so the
    // edit's place is still read on the page as it was.
    if (watched == m_screen && event->type() == QEvent::Resize) {
        if (m_inputView)
            m_inputView->setGeometry(screenFrame());
        // An edit that is closing or waiting for a reply is left alone, and an overlay whose size
        // already equals the new frame has nothing to turn.
        if (m_tucaoEditManager && !m_tucaoEditManager->isClosing() && !m_tucaoEditManager->isPending()
            && m_tucaoEditManager->size() != screenFrame().size())
            editTurnsWithTheScreen();
    }
    return QObject::eventFilter(watched, event);
}

void VEXOReadTucaoEditing::editTurnsWithTheScreen()
{
    VEXOTuCaoEditManager* editor = m_tucaoEditManager;
    VEXOPictureImageView* page = editedPageView();
    // The place is read from the editor before it is deleted, because convertedRect needs the
    // editor's screen rectangle.
    const std::optional<VEXOImageRect> place = page ? convertedRect(editor, page) : std::nullopt;
    if (!place) {
        // With no page or no place, the edit ends the way a cancel would, through the overlay's
        // own close.
        giveUpEdit();
        return;
    }
    TurnedEdit turned { editor->isPublished(), editor->originalTucao(), *place, editor->tucaoStr() };
    // The old overlay goes at once: the turned one takes its place once the
    // pages lie as the turn has them.
    m_tucaoEditManager = nullptr;
    delete editor;
    // Queued so the reopen runs after the screen has handled the resize and laid out its pages;
    // the lambda holds a copy of turned, so it never touches the deleted editor.
    QMetaObject::invokeMethod(this, [this, turned] { reopenTurnedEdit(turned); }, Qt::QueuedConnection);
}

void VEXOReadTucaoEditing::reopenTurnedEdit(const TurnedEdit& turned)
{
    VEXOPictureImageView* page = editedPageView();
    VEXOPageGeometry geometry = page ? page->pageGeometry(m_screen) : VEXOPageGeometry();
    std::optional<VEXOScreenRect> rect = page ? VEXOTucaoGeometry::toScreen(turned.place, geometry) : std::nullopt;
    const QRect frame = screenFrame();
    if (page && rect && !frame.contains(rect->toRect())) {
        // The turned page shows the comment's place elsewhere: the page
        // scrolls to bring it a third down the screen.
        const QPointF offset = page->contentOffset();
        // Example: a portrait frame is 1024 high, so a third of it is about 341.3; a rect at y
        // 1200 with the offset at y 500 asks for an offset of 1200 + 500 - 341.3 = 1358.7, clamped
        // between the page's minimum and maximum offsets.
        const qreal wanted = offset.y() + rect->y - frame.height() / 3.0;
        // The upper bound is never below the minimum, so std::clamp always gets a valid range.
        page->setContentOffset(QPointF(offset.x(),
            std::clamp(wanted, page->minimumContentOffset().y(),
                std::max(page->minimumContentOffset().y(), page->maximumContentOffset().y()))));
        // Geometry and rectangle are read again after the scroll, because scrolling moves where
        // the image lies on the screen.
        geometry = page->pageGeometry(m_screen);
        rect = VEXOTucaoGeometry::toScreen(turned.place, geometry);
    }
    // If the reader opened another editor or the input between the queued call and now, that one
    // is kept and only the turned edit is dropped.
    if (m_tucaoEditManager || m_inputView || !rect || !frame.contains(rect->toRect())) {
        // Off the turned screen (or the page is gone): the edit is given
        // up, an existing comment back where it was.
        if (page && turned.published && !m_tucaoEditManager)
            page->showNewOrEditedTucao(turned.original, m_listIndex);
        // Called with no editor, this resumes playback just as a closing overlay would.
        if (!m_tucaoEditManager)
            editorWillClose(nullptr);
        return;
    }
    // Playback stops on the page while the overlay is up; editorWillClose starts it again.
    page->playTucao(false);
    m_tucaoEditManager = new VEXOTuCaoEditManager(m_screen->getCurrentScreenState(), this, m_screen);
    if (turned.published) {
        // The start is the comment's stored place, so convertedRect can keep unchanged whatever
        // the reader did not move.
        const VEXOImageRect start { turned.original.x(), turned.original.y(), turned.original.width(),
            turned.original.height() };
        const std::optional<VEXOScreenRect> startRect = VEXOTucaoGeometry::toScreen(start, geometry);
        // If the stored place does not map onto the screen, the turned rectangle also serves as
        // the start.
        m_tucaoEditManager->showPublishedTucao(turned.original, *rect, startRect.value_or(*rect));
    } else {
        // A new comment is placed again from the top-left of its turned rectangle, and
        // showNewTucao works out its size afresh from the text.
        m_tucaoEditManager->showNewTucao(rect->toRect().topLeft(), turned.text);
    }
    // The brightness veil stays above every overlay, so the chosen dimming covers it too.
    m_screen->luminanceView()->raise();
}

void VEXOReadTucaoEditing::giveUpEdit()
{
    // A published comment taken off the page goes back at its list place; a new one has nothing to
    // restore.
    if (VEXOPictureImageView* page = editedPageView(); page && m_tucaoEditManager->isPublished())
        page->showNewOrEditedTucao(m_tucaoEditManager->originalTucao(), m_listIndex);
    m_tucaoEditManager->hideEditTuCaoView();
}

VEXOReadTucaoEditing::~VEXOReadTucaoEditing()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

VEXOReadTucaoEditing* VEXOReadTucaoEditing::install(VEXOReadHomePageViewController* screen)
{
    auto* editing = new VEXOReadTucaoEditing(screen);
    // The opener holds a QPointer, so the screen's write button does nothing once this object is
    // gone.
    const QPointer<VEXOReadTucaoEditing> guard(editing);
    screen->tucaoInputOpener = [guard](VEXOReadHomePageViewController*) {
        if (guard)
            guard->popUpTucaoInputView();
    };
    return editing;
}

bool VEXOReadTucaoEditing::isRequestPending() const
{
    return (m_addService && m_addService->isRunning()) || (m_updateService && m_updateService->isRunning())
        || (m_deleteService && m_deleteService->isRunning());
}

VEXOPictureImageView* VEXOReadTucaoEditing::currentPageView() const
{
    return m_screen->comicViewManager()->pageView(m_screen->currentPageIndex());
}

VEXOPictureImageView* VEXOReadTucaoEditing::editedPageView() const
{
    // The page of the edit, as long as the chapter on screen still has it
    // at that place.
    VEXOReadComicManager* manager = m_screen->readComicManager();
    // value() does not fail on an index out of range, such as the initial -1.
    if (!manager || manager->pageList().value(m_pageIndex).pageId() != m_pageId)
        return nullptr;
    return m_screen->comicViewManager()->pageView(m_pageIndex);
}

QRect VEXOReadTucaoEditing::screenFrame() const
{
    // The frame is fixed per orientation: 1024 by 768 for state 1, and 768 by 1024 otherwise.
    return m_screen->getCurrentScreenState() == 1 ? QRect(0, 0, 1024, 768) : QRect(0, 0, 768, 1024);
}

void VEXOReadTucaoEditing::notice(const QString& text)
{
    m_screen->showNotice(text, 1.0);
}

void VEXOReadTucaoEditing::popUpTucaoInputView()
{
    if (!VEXOAppGlobalData::shareAppGlobalData().user().isLogin())
        return;
    // The menu is hidden even when an input or editor is already open.
    m_screen->showMenuView(true);
    // Only one input or one live editor at a time; an editor that is already closing does not
    // block a new input.
    if (m_inputView || (m_tucaoEditManager && !m_tucaoEditManager->isClosing()))
        return;
    // The comment menu folds its fan: the new comment, placed and moved
    // anywhere, never lies over the buttons it was written from.
    m_screen->comicViewManager()->hideTucaoMenu();
    VEXOPictureImageView* page = currentPageView();
    if (!page || !page->hasImage()) {
        notice(kNoImageNotice);
        return;
    }
    // The page is put back at zoom 1 before a spot is picked on it.
    page->killScrollViewZoom();
    m_inputView = new VEXOTuCaoInputView(screenFrame(), m_screen);
    const QPointer<VEXOReadTucaoEditing> guard(this);
    m_inputView->onPlace = [guard](const QPoint& point, const QString& text) {
        if (guard)
            guard->popUPTucaoEditViewWithPoint(point, text);
    };
    m_inputView->show();
    m_inputView->raise();
    m_screen->luminanceView()->raise();
    m_inputView->textField()->setFocus(Qt::OtherFocusReason);
}

void VEXOReadTucaoEditing::popUPTucaoEditViewWithPoint(const QPoint& point, const QString& text)
{
    // The image is checked again, because the page on screen may have changed while the input was
    // up.
    VEXOPictureImageView* page = currentPageView();
    if (!page || !page->hasImage()) {
        notice(kNoImageNotice);
        return;
    }
    // Any previous editor is deleted at once rather than left to its close timer; deleting a null
    // pointer does nothing.
    delete m_tucaoEditManager.data();
    // The page index and id are stored now, so the reply can find this page even after the reader
    // turns away; a list index of -1 and an empty record mark a new comment.
    m_pageIndex = m_screen->currentPageIndex();
    m_pageId = m_screen->pageId();
    m_listIndex = -1;
    m_tucaoDTO = VEXOTucao();
    page->playTucao(false);
    m_tucaoEditManager = new VEXOTuCaoEditManager(m_screen->getCurrentScreenState(), this, m_screen);
    m_tucaoEditManager->showNewTucao(point, text);
    m_screen->luminanceView()->raise();
}

void VEXOReadTucaoEditing::showTucaoEditViewWithTucaoView(TucaoView* bubble)
{
    if (m_inputView || (m_tucaoEditManager && !m_tucaoEditManager->isClosing()))
        return;
    VEXOPictureImageView* page = currentPageView();
    // Only an own comment that is in this page's bubble list, on a page that has its image, can be
    // edited.
    if (!page || !page->hasImage() || !page->tucaoViewLists().contains(bubble) || !TucaoView::isOwnComment(bubble->tucao()))
        return;
    // The page goes back to zoom 1 first; the bubble is then taken from
    // where it stands on the screen. The comment menu folds its fan, as for
    // a new comment.
    m_screen->comicViewManager()->hideTucaoMenu();
    page->playTucao(false);
    page->killScrollViewZoom();
    const std::optional<VEXOScreenRect> rect = VEXOTucaoGeometry::toScreen(bubble->imageRect(),
        page->pageGeometry(m_screen));
    // A bubble whose place cannot be mapped onto the screen gets the same notice as a page without
    // its image.
    if (!rect) {
        notice(kNoImageNotice);
        return;
    }
    delete m_tucaoEditManager.data();
    m_pageIndex = m_screen->currentPageIndex();
    m_pageId = m_screen->pageId();
    // The list index lets a cancel or a refusal put the bubble back at the same place in the list.
    m_listIndex = page->tucaoViewLists().indexOf(bubble);
    m_tucaoDTO = bubble->tucao();
    // The bubble leaves the page, and the overlay shows its own bubble built from the same record.
    page->takeOffPage(bubble);
    m_tucaoEditManager = new VEXOTuCaoEditManager(m_screen->getCurrentScreenState(), this, m_screen);
    m_tucaoEditManager->showPublishedTucao(bubble->tucao(), *rect);
    m_screen->luminanceView()->raise();
}

std::optional<VEXOImageRect> VEXOReadTucaoEditing::imageRectOf(VEXOTuCaoEditManager* editor)
{
    VEXOPictureImageView* page = editedPageView();
    const std::optional<VEXOImageRect> rect = page ? convertedRect(editor, page) : std::nullopt;
    if (!rect)
        notice(kNoImageNotice);
    return rect;
}

std::optional<VEXOImageRect> VEXOReadTucaoEditing::convertedRect(VEXOTuCaoEditManager* editor,
    VEXOPictureImageView* page) const
{
    const VEXOPageGeometry geometry = page->pageGeometry(m_screen);
    // A new comment is converted from its screen rectangle alone.
    if (!editor->isPublished())
        return VEXOTucaoGeometry::toImage(editor->screenRect(), geometry);
    // What the reader did not move or resize stays exactly where the page
    // has it.
    const VEXOTucao& stored = editor->originalTucao();
    return VEXOTucaoGeometry::toImage(editor->screenRect(), geometry,
        VEXOImageRect { stored.x(), stored.y(), stored.width(), stored.height() }, editor->startScreenRect());
}

void VEXOReadTucaoEditing::publishTucao(VEXOTuCaoEditManager* editor)
{
    const std::optional<VEXOImageRect> rect = imageRectOf(editor);
    if (!rect)
        return;
    // The record starts from the editor's original, so its text is kept and only the place and the
    // time change.
    VEXOTucao record = editor->originalTucao();
    record.setX(rect->x);
    record.setY(rect->y);
    record.setWidth(rect->width);
    record.setHeight(rect->height);
    // Going through the epoch second count cuts the time to whole seconds.
    record.setUpdateTime(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch()));
    m_tucaoDTO = record;
    m_addService = std::make_unique<VEXOAddTucaoService>();
    m_addService->setObjectId(m_pageId);
    m_addService->setContent(record.content());
    m_addService->setCreateTime(record.updateTime());
    m_addService->setX(record.x());
    m_addService->setY(record.y());
    m_addService->setWidth(record.width());
    m_addService->setHeight(record.height());
    // Pending blocks the overlay's buttons until requestDidFinishWithService clears it.
    editor->setPending(true);
    m_addService->asynchronousRequestWithDelegate(this);
}

void VEXOReadTucaoEditing::confirmEdit(VEXOTuCaoEditManager* editor)
{
    const std::optional<VEXOImageRect> rect = imageRectOf(editor);
    if (!rect)
        return;
    VEXOTucao record = editor->originalTucao();
    record.setX(rect->x);
    record.setY(rect->y);
    record.setWidth(rect->width);
    record.setHeight(rect->height);
    m_tucaoDTO = record;
    // Only the id and the place are sent, so an edit can move or resize the comment but never
    // change its text.
    m_updateService = std::make_unique<VEXOUpdateTucaoService>();
    m_updateService->setTucaoId(record.tucaoId());
    m_updateService->setX(record.x());
    m_updateService->setY(record.y());
    m_updateService->setWidth(record.width());
    m_updateService->setHeight(record.height());
    editor->setPending(true);
    m_updateService->asynchronousRequestWithDelegate(this);
}

void VEXOReadTucaoEditing::cancelEdit(VEXOTuCaoEditManager* editor)
{
    VEXOPictureImageView* page = editedPageView();
    // With the page gone nothing is restored, but cancleEditTuCao still closes the overlay after
    // this call returns.
    if (!page)
        return;
    // The bubble goes back where the editor leaves it (nothing is sent).
    VEXOTucao record = editor->originalTucao();
    // If the place cannot be converted, the bubble returns at its original place.
    if (const std::optional<VEXOImageRect> rect = convertedRect(editor, page)) {
        record.setX(rect->x);
        record.setY(rect->y);
        record.setWidth(rect->width);
        record.setHeight(rect->height);
    }
    m_tucaoDTO = record;
    page->showNewOrEditedTucao(record, m_listIndex);
}

void VEXOReadTucaoEditing::deleteTucao(VEXOTuCaoEditManager* editor)
{
    m_tucaoDTO = editor->originalTucao();
    m_deleteService = std::make_unique<VEXODeleteTucaoService>();
    m_deleteService->setTucaoId(m_tucaoDTO.tucaoId());
    m_deleteService->setComicId(m_screen->comicId());
    editor->setPending(true);
    m_deleteService->asynchronousRequestWithDelegate(this);
    // The bubble leaves the page's list at once; a failure puts it back.
    if (VEXOPictureImageView* page = editedPageView())
        page->deleteTucao(m_tucaoDTO.tucaoId());
}

void VEXOReadTucaoEditing::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    // Pending is cleared before dispatch, so after a failed transfer the editor's buttons work
    // again for a retry.
    if (m_tucaoEditManager)
        m_tucaoEditManager->setPending(false);
    // Each handler moves its service out and frees it when the handler returns, still inside this
    // callback.
    if (m_addService && service == m_addService.get())
        addFinished(error);
    else if (m_updateService && service == m_updateService.get())
        editFinished(error);
    else if (m_deleteService && service == m_deleteService.get())
        deleteFinished(error);
}

void VEXOReadTucaoEditing::addFinished(const QString& error)
{
    const std::unique_ptr<VEXOAddTucaoService> service = std::move(m_addService);
    // A transfer error leaves the editor open with its rectangle, so the reader can press publish
    // again.
    if (!error.isEmpty()) {
        notice(QStringLiteral("吐槽发布失败，请检查网络是否通畅!"));
        return;
    }
    if (service->code() != 1) {
        // Nothing typed is lost: the text comes back to the input.
        const QString text = m_tucaoDTO.content();
        closeEditor();
        popUpTucaoInputView();
        if (m_inputView)
            m_inputView->textField()->setText(text);
        notice(service->message().isEmpty() ? QStringLiteral("吐槽发布失败") : service->message());
        return;
    }
    notice(QStringLiteral("吐槽发布成功!"));
    // The record gets the id the site returned and the reader's user id.
    m_tucaoDTO.setTucaoId(service->tucaoId());
    m_tucaoDTO.setUserId(VEXOAppGlobalData::shareAppGlobalData().user().userId());
    if (VEXOPictureImageView* page = editedPageView()) {
        // The new bubble is shown without a list index, and keepPageTucao then stores the page's
        // list on the screen so that turning back shows it.
        page->showNewOrEditedTucao(m_tucaoDTO);
        keepPageTucao();
    }
    // The page total counts up by one even when the page is no longer on screen.
    m_screen->addToTucaoTotalOfPage(m_pageId, 1);
    closeEditor();
}

void VEXOReadTucaoEditing::editFinished(const QString& error)
{
    const std::unique_ptr<VEXOUpdateTucaoService> service = std::move(m_updateService);
    if (!error.isEmpty()) {
        notice(QStringLiteral("吐槽更新失败，请检查网络是否通畅"));
        return;
    }
    VEXOPictureImageView* page = editedPageView();
    if (service->code() != 1) {
        // The comment stays where the site has it.
        if (page && m_tucaoEditManager)
            page->showNewOrEditedTucao(m_tucaoEditManager->originalTucao(), m_listIndex);
        notice(service->message().isEmpty() ? QStringLiteral("吐槽更新失败") : service->message());
        closeEditor();
        return;
    }
    notice(QStringLiteral("吐槽更新成功!"));
    if (page) {
        // The moved bubble goes back at its old list place with the rectangle that was sent.
        page->showNewOrEditedTucao(m_tucaoDTO, m_listIndex);
        keepPageTucao();
    }
    closeEditor();
}

void VEXOReadTucaoEditing::deleteFinished(const QString& error)
{
    const std::unique_ptr<VEXODeleteTucaoService> service = std::move(m_deleteService);
    if (!error.isEmpty()) {
        notice(QStringLiteral("吐槽删除失败，请检查网络是否通畅"));
        return;
    }
    VEXOPictureImageView* page = editedPageView();
    if (service->code() != 1) {
        // Still on the site: the bubble comes back to its place.
        if (page && m_tucaoEditManager)
            page->showNewOrEditedTucao(m_tucaoEditManager->originalTucao(), m_listIndex);
        notice(service->message().isEmpty() ? QStringLiteral("吐槽删除失败") : service->message());
        closeEditor();
        return;
    }
    notice(QStringLiteral("吐槽删除成功!"));
    if (page)
        keepPageTucao();
    m_screen->addToTucaoTotalOfPage(m_pageId, -1);
    closeEditor();
}

void VEXOReadTucaoEditing::keepPageTucao()
{
    if (VEXOPictureImageView* page = editedPageView())
        m_screen->updateTucaoOfPage(m_pageId, page->tucaoList().value_or(QList<VEXOTucao>()));
}

void VEXOReadTucaoEditing::closeEditor()
{
    // Closing goes through the overlay, which calls editorWillClose and later deletes itself.
    if (m_tucaoEditManager)
        m_tucaoEditManager->hideEditTuCaoView();
}

void VEXOReadTucaoEditing::editorWillClose(VEXOTuCaoEditManager* editor)
{
    Q_UNUSED(editor);
    // Playback goes on if the reader has it on.
    VEXOComicViewManager* pager = m_screen->comicViewManager();
    // Playback resumes only when the pager has both play and show turned on.
    if (VEXOPictureImageView* page = editedPageView(); page && pager->isPlayTucao() && pager->isShowTucao())
        page->playTucao(true);
}
