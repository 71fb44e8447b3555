/*
 * Shows a comic's comments in a side panel that slides in, with paged loading, two pull strips, a
 * reply thread and a compose panel. loadView must build the children before the first show,
 * because answers reach the table; until then commentaryViewOrientation only stores the
 * orientation. The first show makes the list service and asks for page 1. Each page that arrives
 * is appended to m_commentList, and m_requestDataInt holds the last page that arrived. The thread,
 * the masks and the compose panel live on the parent widget and are found again by tag. Every
 * close runs through slideOut once.
 */
#include "comic/VEXOCommentaryView.h"

#include "comic/VEXOCommentaryCell.h"
#include "common/VEXOUtility.h"
#include "common/VEXOViewTags.h"
#include "platform/Animation.h"
#include "platform/Gestures.h"
#include "platform/Label.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"
#include "service/VEXOComicCommentListService.h"

#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

namespace {

constexpr int kBarHeight = 70;
// Width of the strip left of the content where the close tab sits; the background, bar and table
// start at this x.
constexpr int kLeftMargin = 64;
// Height of each pull strip.
constexpr int kStripHeight = 65;
// Delay between a pull firing and its request.
constexpr int kPullDelayMs = 500;
// Delay between a good network check and sending the next page, while the loading HUD shows.
constexpr int kNextPageDelayMs = 1300;
const QColor kGrey245(245, 245, 245);
const QString kServerFailure = QStringLiteral("请求服务器失败，网络信号不是太好哟~");
const QString kNoNetwork = QStringLiteral("请求服务器失败，点击屏幕重新请求哦~！");
// Tags on the parent widget for the open reply thread, its mask and the mask's full-size button.
constexpr int kThreadTag = 40000000;
constexpr int kThreadMaskTag = 50000008;
constexpr int kThreadMaskButtonTag = 50000009;
// Tag of the compose panel on the parent widget.
constexpr int kComposeTag = 1000008;

void fillBackground(QWidget* view, const QColor& colour)
{
    platform::setBackgroundColor(view, colour);
}

} // namespace

VEXOCommentaryView::VEXOCommentaryView(const QRect& frame, const VEXOComicDTO& comicDTO, QWidget* parent)
    : QWidget(parent)
    , m_comicDTO(comicDTO)
{
    // Only the timers are set up here; the child views come from loadView.
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    // Single-shot, so each pull sends one request. Starting a running timer again only restarts
    // its wait.
    for (QTimer* t : { &m_pullDownTimer, &m_pullUpTimer, &m_nextPageTimer })
        t->setSingleShot(true);
    m_pullDownTimer.setInterval(kPullDelayMs);
    m_pullUpTimer.setInterval(kPullDelayMs);
    m_nextPageTimer.setInterval(kNextPageDelayMs);
    connect(&m_pullDownTimer, &QTimer::timeout, this, &VEXOCommentaryView::beginRequestData);
    connect(&m_pullUpTimer, &QTimer::timeout, this, &VEXOCommentaryView::requestNextPageData);
    connect(&m_nextPageTimer, &QTimer::timeout, this, &VEXOCommentaryView::sendNextPage);
}

VEXOCommentaryView::~VEXOCommentaryView()
{
    // The service is made only on the first show, so it may not exist yet.
    if (m_comicCommentListService)
        m_comicCommentListService->cancelRequest();
}

void VEXOCommentaryView::loadView()
{
    m_background = new QWidget(this);
    fillBackground(m_background, kGrey245);
    platform::setTag(m_background, 4050301);

    m_topBar = new platform::ImageView(this);
    m_topBar->setImageNamed(QStringLiteral("comicFirstUpBackGround"));
    platform::setTag(m_topBar, 4050303);

    m_writeButton = new platform::ImageButton(this);
    m_writeButton->setBackgroundImageNamed(QStringLiteral("sendbackground"));
    m_writeButton->setBackgroundImageNamed(QStringLiteral("sendbackgroundpressed"),
        platform::ImageButton::State::Highlighted);
    m_writeButton->setTitle(QStringLiteral("写评论"));
    m_writeButton->setTitleColor(Qt::white);
    platform::setTag(m_writeButton, 4050304);
    connect(m_writeButton, &QAbstractButton::pressed, this, &VEXOCommentaryView::inputBtnClick);
    // The button stays disabled until a page brings a thread id.
    refreshWriteButton();

    m_closeTab = new platform::ImageButton(this);
    m_closeTab->setBackgroundImageNamed(QStringLiteral("btncommenton"));
    platform::setTag(m_closeTab, 4050302);
    connect(m_closeTab, &QAbstractButton::clicked, this, &VEXOCommentaryView::commentaryBtnClick);

    m_table = new platform::TableView(this);
    m_table->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    fillBackground(m_table, kGrey245);
    m_table->setDataSource(this);
    m_table->setDelegate(this);

    // The pull-down strip sits one strip height above the content's top and is as wide as the
    // table.
    m_pullDown = new LumRefreshTableHeaderView(QRect(0, -kStripHeight, width() - kLeftMargin, kStripHeight));
    m_pullDown->setIsPullDownAndUp(true);
    m_pullDown->setDelegate(this);
    fillBackground(m_pullDown, kGrey245);
    m_table->addEdgeView(m_pullDown, QRectF(0, -kStripHeight, width() - kLeftMargin, kStripHeight), true);
    m_pullDown->refreshLastUpdatedDate();
    // The counter of the last page that arrived starts at 1.
    m_requestDataInt = 1;
}

void VEXOCommentaryView::commentaryViewOrientation(int orientation)
{
    m_commentOrientation = orientation;
    // Before loadView there is nothing to place, but the orientation is kept for later.
    if (!m_table)
        return;
    const int w = width();
    const int h = height();
    m_background->setGeometry(kLeftMargin, 0, w - kLeftMargin, h);
    m_topBar->setGeometry(kLeftMargin, 0, w - kLeftMargin, kBarHeight);
    const QSize image = m_writeButton->backgroundImage(platform::ImageButton::State::Normal).size();
    // The left margin cancels out, so x is w - image width - 35, and the button is 15 px wider
    // than its image. With w 700 and an 80 px image it spans 585 to 680, ending 20 px from the
    // right edge. It is centred in the 70 px bar.
    m_writeButton->setGeometry(kLeftMargin + (w - kLeftMargin) - image.width() - 35,
        (kBarHeight - image.height()) / 2, image.width() + 15, image.height());
    m_closeTab->setGeometry(0, 30, 65, 44);
    m_table->setGeometry(kLeftMargin, kBarHeight, w - kLeftMargin, h - kBarHeight);
    // A failure view always covers exactly the table's area.
    if (m_failureView)
        m_failureView->setGeometry(m_table->geometry());
    m_closeTab->raise();
    // What the list opened on the root view follows the turn.
    if (QWidget* root = parentWidget()) {
        const QSize screen = isPortrait() ? QSize(768, 1024) : QSize(1024, 768);
        if (QWidget* panel = platform::viewWithTag(root, kComposeTag)) {
            panel->setGeometry(isPortrait() ? QRect(84, 362, 600, 300) : QRect(212, 54, 600, 300));
            // The shared mask is resized only while a compose panel is open.
            if (QWidget* mask = platform::viewWithTag(root, VEXOViewTag::kMask))
                mask->setGeometry(QRect(QPoint(0, 0), screen));
        }
        if (auto* thread = qobject_cast<VEXOCommentaryReplyDetailView*>(platform::viewWithTag(root, kThreadTag))) {
            // The thread keeps its 661 px width against the right edge (107 + 661 = 768, 363 + 661
            // = 1024) and then lays out its own insides.
            thread->setGeometry(isPortrait() ? QRect(107, 0, 661, screen.height()) : QRect(363, 0, 661, screen.height()));
            thread->commentrayReplyDetailToOrientation(m_commentOrientation);
        }
        if (QWidget* mask = platform::viewWithTag(root, kThreadMaskTag)) {
            mask->setGeometry(QRect(QPoint(0, 0), screen));
            // The button is kept covering the whole mask, so a tap anywhere on it closes the
            // thread.
            if (QWidget* button = platform::viewWithTag(mask, kThreadMaskButtonTag))
                button->setGeometry(mask->rect());
        }
    }
}

void VEXOCommentaryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show slides the panel in and starts loading.
    if (m_shown)
        return;
    m_shown = true;
    const QRect frame = geometry();
    setGeometry(frame.translated(frame.width(), 0));
    platform::animate(this, 0.35, platform::Curve::Linear,
        [this, frame](platform::Animator& a) { a.geometry(this, frame); }, {});
    auto* swipe = new platform::SwipeGestureRecognizer(this, platform::SwipeGestureRecognizer::Right);
    connect(swipe, &platform::SwipeGestureRecognizer::swiped, this, &VEXOCommentaryView::handleSwipeForm);
    // Until this point sendPage has no service and sends nothing.
    m_comicCommentListService = std::make_unique<VEXOComicCommentListService>();
    m_commentList.clear();
    beginRequestData();
}

// Paging ------------------------------------------------------------------

void VEXOCommentaryView::beginRequestData()
{
    // A reload replaces whatever next page is on its way.
    m_nextPageTimer.stop();
    // A waiting pull-up is dropped too, and the loading HUD of a waiting next page is hidden.
    m_pullUpTimer.stop();
    if (m_loadingHUD)
        m_loadingHUD->hide(false);
    // Any failure view goes before the retry, so a new failure makes a fresh one.
    removeFailureView();
    sendPage(1);
}

void VEXOCommentaryView::requestNextPageData()
{
    // The last page has arrived: nothing more to ask for.
    if (m_commentInfo && m_requestDataInt >= m_commentInfo->commentTotal_page()) {
        // Ending the load here closes the pull-up strip without sending a request.
        finishLoading();
        return;
    }
    // Reachability is checked first, and the answer arrives in this callback.
    VEXOUtility::askNetworkForRequest(this, [this](bool reachable) {
        if (!reachable) {
            VEXOUtility::requestAtlerMessage(QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"),
                QStringLiteral("温馨提醒"), nullptr);
            finishLoading();
            return;
        }
        // A next page that is already waiting is not queued a second time.
        if (m_nextPageTimer.isActive())
            return;
        m_loadingHUD = platform::ProgressHUD::showHUDAddedTo(this, true);
        m_loadingHUD->setMode(platform::ProgressHUD::Mode::Indeterminate);
        m_loadingHUD->setLabelText(QStringLiteral("正在加载..."));
        // The HUD shows through the 1300 ms wait, and sendNextPage hides it once the request is
        // sent.
        m_nextPageTimer.start();
    });
}

void VEXOCommentaryView::sendNextPage()
{
    // Asks for the page after the last one that arrived. After pages 1 and 2 it asks for 3; if 3
    // fails the counter stays at 2, so the next pull asks for 3 again.
    sendPage(m_requestDataInt + 1);
    if (m_loadingHUD)
        m_loadingHUD->hide(true);
}

void VEXOCommentaryView::sendPage(int page)
{
    if (!m_comicCommentListService)
        return;
    // Page 1 resets the counter at once, before the answer arrives.
    if (page == 1)
        m_requestDataInt = 1;
    m_comicCommentListService->setThread_id(m_comicDTO.thread_id());
    m_comicCommentListService->setObject_id(m_comicDTO.comicId());
    m_comicCommentListService->setPage(QString::number(page));
    m_comicCommentListService->asynchronousRequestWithDelegate(this);
    // The full wait shows only for loads not started by a pull, since a pull's strip shows its own
    // loading.
    if (!m_isPullDownRefresh && !m_isPullUpRefresh)
        m_wait.show(this, QStringLiteral("正在加载..."));
}

std::optional<VEXOCommentInfoDTO> VEXOCommentaryView::parseData(const std::optional<QJsonObject>& reply)
{
    // No reply data gives nothing, which requestDidFinishWithService treats as a failure.
    if (!reply)
        return std::nullopt;
    return VEXOCommentInfoDTO::fromReply(*reply);
}

void VEXOCommentaryView::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    if (service != m_comicCommentListService.get())
        return;
    // An answer that is no comment list (an error page, a cut-off or wrongly
    // shaped answer) is a failure like a lost connection: the rows stay.
    if (!error.isEmpty() || !m_comicCommentListService->hasUsableReply()) {
        pageFailed(error);
        return;
    }
    // The page is read back from the service, so the answer is matched to the page that was asked
    // for.
    const int page = m_comicCommentListService->page().toInt();
    const std::optional<VEXOCommentInfoDTO> parsed = parseData(m_comicCommentListService->data());
    if (!parsed) {
        pageFailed(error);
        return;
    }
    removeFailureView();
    // Page 1 starts the list afresh; a page string that is not a number reads as 0 and does the
    // same.
    if (page <= 1)
        m_commentList.clear();
    // The counter moves only with a page that arrived.
    m_requestDataInt = qMax(1, page);
    m_commentInfo = parsed;
    // The new thread id may enable the write button.
    refreshWriteButton();
    const QList<VEXOCommentDetailInfoDTO> comments = parsed->commentData();
    m_commentList.append(comments);
    // The pull-up strip is added once, after the first page that has comments, and is as wide as
    // the table.
    if (!comments.isEmpty() && !m_pullUp) {
        m_pullUp = new LumRefreshTableHeaderView(QRect(0, 0, m_table->width(), kStripHeight));
        m_pullUp->setDelegate(this);
        fillBackground(m_pullUp, kGrey245);
        m_table->addEdgeView(m_pullUp, QRectF(0, 0, m_table->width(), kStripHeight), true);
    }
    m_table->reloadData();
    finishLoading();
}

void VEXOCommentaryView::finishLoading()
{
    m_wait.hide();
    // The strip the scroll offset points to is read before the flags are cleared. The pull-up
    // strip is ended when it is loading or when it is that strip.
    LumRefreshTableHeaderView* strip = routedStrip();
    m_isPullDownRefresh = false;
    m_isPullUpRefresh = false;
    if (m_pullDown && m_pullDown->state() == LumRefreshLoading)
        m_pullDown->lumRefreshScrollViewDataSourceDidFinishedLoading(m_table);
    if (m_pullUp && (m_pullUp->state() == LumRefreshLoading || strip == m_pullUp))
        m_pullUp->lumRefreshScrollViewDataSourceDidFinishedLoading(m_table);
    // pageFinished follows every load that finishes or fails.
    emit pageFinished();
}

void VEXOCommentaryView::pageFailed(const QString& error)
{
    m_wait.hide();
    // No message is shown while closing or before loadView has built the table, but the loading
    // state still ends.
    if (m_table && !m_closing)
        tellFailure(error);
    finishLoading();
}

void VEXOCommentaryView::tellFailure(const QString& error)
{
    // The no-network text is used only when an error came and there is no network. An unusable
    // answer with no error text gets the server text.
    const QString message = !error.isEmpty() && !VEXOUtility::isExistenceNetwork() ? kNoNetwork : kServerFailure;
    if (!m_commentList.isEmpty()) {
        // The rows stay and the pulls still work: only words, which let
        // touches through to them.
        platform::ProgressHUD* notice = platform::ProgressHUD::showText(this, message, 2.0);
        notice->setDimBackground(false);
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        return;
    }
    // Nothing to show: never a blank panel, but the failure and its retry
    // where the rows would be, under the bar with its write button.
    if (!m_failureView) {
        m_failureView = new VEXONetWorkNoLinking(m_table->geometry(), this);
        m_failureView->setDelegate(this);
        m_failureView->show();
    }
    m_failureView->contextLabel()->setText(message);
    m_failureView->raise();
    // The close tab goes on top of the failure view so the panel can still be closed.
    m_closeTab->raise();
}

void VEXOCommentaryView::removeFailureView()
{
    if (!m_failureView)
        return;
    m_failureView->hide();
    m_failureView->deleteLater();
    // The pointer is cleared at once so tellFailure makes a new view even before the old one is
    // deleted.
    m_failureView = nullptr;
}

void VEXOCommentaryView::removeNetWorkNoLinkingView(VEXONetWorkNoLinking*)
{
    // The failure view's retry reloads from page 1.
    beginRequestData();
}

// Pull strips ---------------------------------------------------------------

LumRefreshTableHeaderView* VEXOCommentaryView::routedStrip() const
{
    // At or below the top (offset 0 or more) the pull-up strip gets the scroll, once it exists.
    // When pulled past the top, the pull-down strip gets it.
    if (m_pullUp && m_table && m_table->contentOffset().y() >= 0)
        return m_pullUp;
    return m_pullDown;
}

void VEXOCommentaryView::scrollViewDidScroll(platform::ScrollView* scrollView)
{
    if (LumRefreshTableHeaderView* strip = routedStrip())
        strip->lumRefreshScrollViewDidScroll(scrollView);
}

void VEXOCommentaryView::scrollViewDidEndDragging(platform::ScrollView* scrollView, bool)
{
    if (LumRefreshTableHeaderView* strip = routedStrip())
        strip->lumRefreshScrollViewDidEndDragging(scrollView);
}

void VEXOCommentaryView::lumRefreshTableHeaderDidTriggerRefresh(LumRefreshTableHeaderView* view)
{
    // A pull-up counts only when the table is scrolled down; any other trigger reloads page 1.
    // Each one waits 500 ms on its timer.
    if (view == m_pullUp && m_table->contentOffset().y() > 0) {
        m_isPullUpRefresh = true;
        m_pullUpTimer.start();
    } else {
        m_isPullDownRefresh = true;
        m_pullDownTimer.start();
    }
}

bool VEXOCommentaryView::lumRefreshTableHeaderDataSourceIsLoading(LumRefreshTableHeaderView*)
{
    // Pulled past the top, the strip asks about the pull-down load; otherwise it asks about the
    // pull-up load.
    return m_table->contentOffset().y() < 0 ? m_isPullDownRefresh : m_isPullUpRefresh;
}

std::optional<QDateTime> VEXOCommentaryView::lumRefreshTableHeaderDataSourceLastUpdated(LumRefreshTableHeaderView*)
{
    // The last-updated time is always now.
    return QDateTime::currentDateTime();
}

// Table ---------------------------------------------------------------------

int VEXOCommentaryView::numberOfRowsInSection(platform::TableView*, int)
{
    return int(m_commentList.size());
}

platform::TableViewCell* VEXOCommentaryView::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    // A new cell is connected only once. Its row is stored as a property on every use, so a tap
    // reads the row the cell shows now, not the row it was made for.
    auto* cell = qobject_cast<VEXOCommentaryCell*>(tableView->dequeueReusableCell(VEXOCommentaryCell::reuseIdentifier()));
    if (!cell) {
        cell = new VEXOCommentaryCell;
        connect(cell, &VEXOCommentaryCell::replyTapped, this, [this](VEXOCommentaryCell* tapped) {
            inputReplyBtnClick(tapped->property("row").toInt());
        });
    }
    cell->setProperty("row", indexPath.row);
    if (indexPath.row >= 0 && indexPath.row < m_commentList.size())
        cell->setComment(m_commentList.at(indexPath.row), width(), m_table->width());
    return cell;
}

qreal VEXOCommentaryView::heightForRowAtIndexPath(platform::TableView*, const platform::IndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_commentList.size())
        return 0;
    // Heights come from the same comment data that setComment shows.
    return VEXOCommentaryCell::rowHeight(m_commentList.at(indexPath.row));
}

void VEXOCommentaryView::didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_commentList.size())
        return;
    const VEXOCommentDetailInfoDTO comment = m_commentList.at(indexPath.row);
    QWidget* root = parentWidget();
    // No thread opens for a comment without replies, without a parent, or while a thread is
    // already open.
    if (comment.commentTotal_reply() == 0 || !root || platform::viewWithTag(root, kThreadTag))
        return;
    const QSize screen = isPortrait() ? QSize(768, 1024) : QSize(1024, 768);
    // A black mask at 0.6 covers the screen on the parent. Its full-size transparent button makes
    // a tap anywhere slide the thread out.
    auto* mask = new QWidget(root);
    mask->setGeometry(QRect(QPoint(0, 0), screen));
    platform::setBackgroundColor(mask, Qt::black);
    platform::setAlpha(mask, 0.6);
    platform::setTag(mask, kThreadMaskTag);
    auto* button = new QPushButton(mask);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    button->setGeometry(mask->rect());
    platform::setTag(button, kThreadMaskButtonTag);
    connect(button, &QAbstractButton::pressed, this, &VEXOCommentaryView::mengbanBtnClick);
    mask->show();
    mask->raise();
    // The thread is 661 px wide against the right edge and as tall as the screen.
    const QRect frame = isPortrait() ? QRect(107, 0, 661, 1024) : QRect(363, 0, 661, 768);
    auto* thread = new VEXOCommentaryReplyDetailView(frame, comment, m_commentInfo, root);
    thread->setDelegate(this);
    // The thread is laid out before it is shown, so its first show slides it in from the right of
    // the finished frame.
    thread->commentrayReplyDetailToOrientation(m_commentOrientation);
    platform::setTag(thread, kThreadTag);
    thread->show();
    thread->raise();
}

void VEXOCommentaryView::mengbanBtnClick()
{
    QWidget* root = parentWidget();
    auto* thread = root ? qobject_cast<VEXOCommentaryReplyDetailView*>(platform::viewWithTag(root, kThreadTag)) : nullptr;
    if (!thread)
        return;
    // Slides the thread to the right edge in 0.5 s, fading the mask with it.
    thread->slideOut(QRect(isPortrait() ? 768 : 1024, thread->y(), thread->width(), thread->height()), 0.5,
        platform::viewWithTag(root, kThreadMaskTag));
}

void VEXOCommentaryView::removeCommmentaryReplyDetailView(VEXOCommentaryReplyDetailView*)
{
    QWidget* root = parentWidget();
    QPointer<QWidget> mask = root ? platform::viewWithTag(root, kThreadMaskTag) : nullptr;
    if (!mask)
        return;
    // The tag is cleared first, so lookups no longer find this mask while it fades and a new
    // thread can make its own. The mask fades in 0.15 s and is then deleted, unless it is already
    // gone.
    platform::setTag(mask, 0);
    platform::animate(mask, 0.15, platform::Curve::Linear, [mask](platform::Animator& a) { a.alpha(mask, 0); },
        [mask](bool) {
            if (mask) {
                mask->hide();
                mask->deleteLater();
            }
        });
}

// Closing -------------------------------------------------------------------

void VEXOCommentaryView::commentaryBtnClick()
{
    // The close tab slides the panel to x 1024 in 0.4 s; the swipe does the same in 0.5 s.
    slideOut(QRect(1024, y(), width(), height()), 0.4);
}

void VEXOCommentaryView::handleSwipeForm()
{
    slideOut(QRect(1024, y(), width(), height()), 0.5);
}

void VEXOCommentaryView::slideOut(const QRect& end, double seconds, QWidget* alsoFade)
{
    // A second close during the slide-out changes nothing.
    if (m_closing)
        return;
    m_closing = true;
    // The widget is held weakly, so a faded widget deleted during the slide is skipped rather than
    // touched.
    QPointer<QWidget> fade(alsoFade);
    platform::animate(this, seconds, platform::Curve::Linear,
        [this, end, fade](platform::Animator& a) {
            a.geometry(this, end);
            if (fade)
                a.alpha(fade, 0);
        },
        [this](bool) { removeCommentView(); });
}

void VEXOCommentaryView::removeCommentView()
{
    // Removal runs at most once.
    if (m_removed)
        return;
    m_removed = true;
    // If the delegate's handler destroys this view, `self` turns null and nothing after it touches
    // the view.
    QPointer<VEXOCommentaryView> self(this);
    if (VEXOCommentaryViewDelegate* delegate = m_delegate.get())
        delegate->removeCommentaryView(this);
    if (self) {
        // An open compose panel slides away together with the view.
        removeRootCommentOrShareView();
        hide();
        deleteLater();
    }
}

// Compose panel ---------------------------------------------------------------

void VEXOCommentaryView::refreshWriteButton()
{
    // Writing needs comment info with a non-empty thread id.
    if (m_writeButton)
        m_writeButton->setEnabled(m_commentInfo && !m_commentInfo->commentThread_id().isEmpty());
}

void VEXOCommentaryView::inputBtnClick()
{
    createRootComment(VEXORootCommentOrShareView::Comment);
}

void VEXOCommentaryView::inputReplyBtnClick(int row)
{
    // A row outside the list opens nothing.
    if (row < 0 || row >= m_commentList.size())
        return;
    createRootComment(VEXORootCommentOrShareView::Reply);
    // The tapped comment is given to the panel found under the compose tag.
    if (auto* panel = qobject_cast<VEXORootCommentOrShareView*>(
            parentWidget() ? platform::viewWithTag(parentWidget(), kComposeTag) : nullptr))
        panel->setCommentDetailInfoDTO(m_commentList.at(row));
}

void VEXOCommentaryView::createRootComment(int viewType)
{
    QWidget* root = parentWidget();
    // Refuses with no parent, while closing, without a thread id, or while a compose panel is
    // open.
    if (!root || m_closing || !m_commentInfo || m_commentInfo->commentThread_id().isEmpty()
        || platform::viewWithTag(root, kComposeTag))
        return;
    const QSize screen = isPortrait() ? QSize(768, 1024) : QSize(1024, 768);
    QWidget* mask = platform::viewWithTag(root, VEXOViewTag::kMask);
    if (mask) {
        mask->show();
        mask->raise();
    }
    // The panel starts centred under the bottom edge and rises in 0.2 s to 84, 362 in portrait or
    // to 212, 54 otherwise, while the shared mask fades to 0.7.
    auto* panel = new VEXORootCommentOrShareView(QRect((screen.width() - 600) / 2, screen.height(), 600, 300),
        viewType, m_comicDTO, root);
    platform::setTag(panel, kComposeTag);
    panel->setDelegate(this);
    panel->setCommentInfoDTO(m_commentInfo);
    panel->show();
    panel->raise();
    const QRect shown = isPortrait() ? QRect(84, 362, 600, 300) : QRect(212, 54, 600, 300);
    QPointer<QWidget> fade(mask);
    platform::animate(panel, 0.2, platform::Curve::Linear, [panel, shown, fade](platform::Animator& a) {
        if (fade)
            a.alpha(fade, 0.7);
        a.geometry(panel, shown);
    });
}

void VEXOCommentaryView::removeRootCommentOrShareView()
{
    QWidget* root = parentWidget();
    auto* panel = root ? qobject_cast<VEXORootCommentOrShareView*>(platform::viewWithTag(root, kComposeTag)) : nullptr;
    if (!panel)
        return;
    const QSize screen = isPortrait() ? QSize(768, 1024) : QSize(1024, 768);
    // The panel is sent below the bottom edge in 0.35 s, with the shared mask passed to it for
    // fading.
    panel->slideAway(QRect((screen.width() - 600) / 2, screen.height(), 600, 300), 0.35,
        platform::viewWithTag(root, VEXOViewTag::kMask));
}

void VEXOCommentaryView::refreshUpView(int type)
{
    // Any type but 0 reloads from page 1.
    if (type != 0)
        beginRequestData();
}
