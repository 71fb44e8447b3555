#include "reader/VEXOComicViewManager.h"

#include "common/VEXOCountText.h"
#include "platform/Gestures.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewTag.h"
#include "platform/WindowClock.h"
#include "reader/VEXOLoadingFailView.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadScreenActions.h"
#include "state/VEXOUserConfig.h"

#include <QApplication>

namespace {

const QString kToolBarNotification = QStringLiteral("PictureViewToolBar");
const QString kHiddenTucaoNotification = QStringLiteral("KIsHiddenTuCao");
// A single tap's flip never comes sooner after the lift than this.
constexpr int kLeastFlipDelayMs = 100;
// The window system's clock answers within this, and a press it handed
// over reaches the page within it, unless something is wrong: the flip
// comes then.
constexpr int kFlipAtTheLatestMs = 1000;

} // namespace

// Paging scroll view ---------------------------------------------------------------

VEXOComicManagerScrollView::VEXOComicManagerScrollView(QWidget* parent)
    : platform::ScrollView(parent)
{
    // The reading screen turns the pages by its keys, whatever was touched.
    setFocusPolicy(Qt::NoFocus);
    // A tap on a page shows the bars; holding a page and lifting does not.
    setTapMaximumPressDuration(platform::kTapMaximumPressMs);
    // A second press that waited while the app was held up still makes a
    // double tap (see platform::InputTimer).
    connect(&m_singleTap, &platform::InputTimer::timeout, this, &VEXOComicManagerScrollView::flipFallsDue);
    connect(&m_flipAtTheLatest, &platform::InputTimer::timeout, this, &VEXOComicManagerScrollView::flushPendingToggle);
}

bool VEXOComicManagerScrollView::closeToLastTap(const QPointF& viewPoint) const
{
    return (viewPoint - m_lastTap).manhattanLength() < 40;
}

bool VEXOComicManagerScrollView::pressLanded(QWidget* target, const QPointF& contentPoint)
{
    Q_UNUSED(target);
    m_secondPress = false;
    if (!m_haveLastTap)
        return false;
    // Decided at the press, by the platform's own rule (press to press
    // within its double-click interval), before the flip can come.
    const qint64 since = platform::elapsedBetween(m_lastTapPressMs, pressMs());
    const bool inTime = since >= 0 && since <= QApplication::doubleClickInterval();
    m_haveLastTap = false;
    if (inTime && closeToLastTap(contentPoint - contentOffset())) {
        m_secondPress = true;
        dropWaitingFlip();
        return false;
    }
    // The last tap was a single one: it flips now if it still waits.
    flushPendingToggle();
    return false;
}

void VEXOComicManagerScrollView::tapped(QWidget* target, const QPointF& contentPoint)
{
    Q_UNUSED(target);
    const QPointF viewPoint = contentPoint - contentOffset();
    if (m_secondPress) {
        m_secondPress = false;
        if (onDoubleTap)
            onDoubleTap(viewPoint);
        return;
    }
    m_haveLastTap = true;
    m_lastTapPressMs = pressMs();
    m_lastTap = viewPoint;
    if (onBandTap && onBandTap(viewPoint))
        return;
    // The page-comment menu shows at once; the bars follow once this tap
    // can no longer become a double tap (see the class).
    const qint64 held = qMax<qint64>(0, platform::elapsedBetween(pressMs(), tapReleaseMs()));
    const int delayMs = qMax<int>(kLeastFlipDelayMs, QApplication::doubleClickInterval() - int(held));
    m_flipPending = true;
    ++m_flip;
    m_flipDeadline = pressMs() + QApplication::doubleClickInterval();
    m_flipAtTheLatest.stop();
    m_singleTap.start(delayMs);
    toolTucaoBars(false);
}

void VEXOComicManagerScrollView::dropWaitingFlip()
{
    m_flipPending = false;
    m_singleTap.stop();
    m_flipAtTheLatest.stop();
}

void VEXOComicManagerScrollView::flushPendingToggle()
{
    if (!m_flipPending)
        return;
    m_flipPending = false;
    m_singleTap.stop();
    m_flipAtTheLatest.stop();
    toggleBars();
}

void VEXOComicManagerScrollView::flipFallsDue()
{
    if (!m_flipPending)
        return;
    const int flip = m_flip;
    const QPointer<VEXOComicManagerScrollView> self(this);
    const bool asked = platform::WindowClock::ask(this, [self, flip](qint64 stamp) {
        // Decided after the window system's event handling is done with.
        QMetaObject::invokeMethod(
            self, [self, flip, stamp] { if (self) self->windowClockAnswered(stamp, flip); }, Qt::QueuedConnection);
    });
    if (!asked) {
        flushPendingToggle();
        return;
    }
    m_flipAtTheLatest.start(kFlipAtTheLatestMs);
}

void VEXOComicManagerScrollView::windowClockAnswered(qint64 stamp, int flip)
{
    if (!m_flipPending || flip != m_flip)
        return;
    if (stamp < m_flipDeadline) {
        // The app got there first: the finger's interval is still open.
        m_flipAtTheLatest.stop();
        m_singleTap.start(int(qMin<qint64>(m_flipDeadline - stamp, QApplication::doubleClickInterval())));
        return;
    }
    // A press made in time is on its way to the page: it decides.
    if (platform::WindowClock::pressHandedOver(m_lastTapPressMs, m_flipDeadline))
        return;
    flushPendingToggle();
}

void VEXOComicManagerScrollView::toolTucaoBars(bool hidden)
{
    platform::NotificationCenter::defaultCenter().postNotification(kHiddenTucaoNotification, nullptr,
        { { QStringLiteral("KTuCaoViewBOOLValue"), hidden } });
}

void VEXOComicManagerScrollView::toggleBars()
{
    platform::NotificationCenter::defaultCenter().postNotification(kToolBarNotification);
}

// Pager ------------------------------------------------------------------------------

VEXOComicViewManager::VEXOComicViewManager(VEXOReadScreenActions* supPointer, QWidget* parent)
    : QWidget(parent)
    , m_readHomePageViewController(supPointer)
{
    setGeometry(0, 0, 768, 1024);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    m_scrollView = new VEXOComicManagerScrollView(this);
    m_scrollView->setGeometry(0, 0, 768 + kPageGap, 1024);
    m_scrollView->setDelegate(this);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setBounces(true);
    m_scrollView->setAlwaysBounceHorizontal(true);
    m_scrollView->setDirectionalLockEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->onDoubleTap = [this](const QPointF& point) {
        if (VEXOPictureImageView* view = pageView(m_pageIndex))
            view->toggleZoomAt(view->mapFrom(m_scrollView, point.toPoint()));
    };
    m_scrollView->onBandTap = [this](const QPointF& point) {
        // In landscape the side bands scroll a tall page by a screen.
        if (m_readHomePageViewController->getCurrentScreenState() != 1)
            return false;
        if (point.y() < 60 || point.y() > 658 || (point.x() >= 200 && point.x() <= 824))
            return false;
        VEXOPictureImageView* view = pageView(m_pageIndex);
        return view && view->scrollPageBy(point.x() < 200 ? -768 : 768);
    };

    // The page-comment menu lies over the reading screen's bars too (its
    // holder rides on the bottom bar's right end, its strip on the left), so
    // it is the screen's child; the pager still owns it.
    m_tucaoMenuView = new VEXOTuCaoMenuView(rect(), this, parent ? parent : this);
    m_isShowTucao = VEXOUserConfig::shareUserConfigInstance().isDisplayTuCao();
    m_isplayTucao = true;

    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(1000);
    connect(&m_reloadTimer, &QTimer::timeout, this, [this] { m_readHomePageViewController->loadingCurrentPage(); });

    platform::NotificationCenter::defaultCenter().addObserver(this, kHiddenTucaoNotification,
        [this](const platform::Notification& n) {
            hiddeTucaoMenuView(n.userInfo.value(QStringLiteral("KTuCaoViewBOOLValue")).toBool());
        });
}

VEXOComicViewManager::~VEXOComicViewManager()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // It calls back into the pager.
    delete m_tucaoMenuView.data();
}

VEXOPictureImageView* VEXOComicViewManager::pageView(int index) const
{
    if (index < 0 || index >= m_slots.size())
        return nullptr;
    return m_slots.at(index).data();
}

VEXOLoadingFailView* VEXOComicViewManager::failView() const
{
    return qobject_cast<VEXOLoadingFailView*>(platform::viewWithTag(const_cast<VEXOComicViewManager*>(this),
        VEXOLoadingFailView::kTag));
}

void VEXOComicViewManager::calculateCurrentPhotoArrayCount(int pageCount)
{
    for (const QPointer<VEXOPictureImageView>& view : std::as_const(m_slots))
        delete view.data();
    m_slots = QList<QPointer<VEXOPictureImageView>>(std::max(0, pageCount));
}

QRect VEXOComicViewManager::pageFrame(int index) const
{
    const int w = m_scrollView->width();
    const int h = m_scrollView->height();
    return QRect(index * w, 0, w - kPageGap, h);
}

void VEXOComicViewManager::setupScrollViewContentSize()
{
    const QSizeF size(m_scrollView->width() * qreal(m_slots.size()), m_scrollView->height());
    if (m_scrollView->contentSize() != size)
        m_scrollView->setContentSize(size);
}

void VEXOComicViewManager::animateLayoutWithCurrentScreenState(int state)
{
    const bool landscape = state == 1;
    const QSize size = landscape ? QSize(1024, 768) : QSize(768, 1024);
    // A relayout during a slide places the page the slide was going to.
    const int page = restingPageIndex();
    setGeometry(QRect(QPoint(0, 0), size));
    m_scrollView->setGeometry(0, 0, size.width() + kPageGap, size.height());
    m_tucaoMenuView->layoutSubviewsWithScreenState(state);
    for (const QPointer<VEXOPictureImageView>& view : std::as_const(m_slots)) {
        if (view)
            view->rotateToOrientation(state);
    }
    if (!m_slots.isEmpty())
        locationWithCurrentIndex(page);
    // Placing the page again took its comments off; the page on screen plays
    // them again (its own delivery may have come before this layout).
    if (VEXOPictureImageView* view = pageView(m_pageIndex); view && view->tucaoList() && m_isShowTucao && m_isplayTucao)
        view->setTucao();
    if (QWidget* fail = failView())
        fail->setGeometry(rect());
    layoutScrollViewSubviews();
}

void VEXOComicViewManager::layoutScrollViewSubviews()
{
    setupScrollViewContentSize();
    for (int i = m_pageIndex - 2; i <= m_pageIndex + 2; ++i) {
        if (i < 0 || i >= m_slots.size())
            continue;
        if (!m_slots.at(i))
            createImageViewdWithpageIndex(i);
        else if (m_slots.at(i)->geometry() != pageFrame(i))
            m_slots.at(i)->setGeometry(pageFrame(i));
    }
}

void VEXOComicViewManager::createImageViewdWithpageIndex(int index)
{
    if (index < 0 || index >= m_slots.size() || m_slots.at(index))
        return;
    auto* view = new VEXOPictureImageView(pageFrame(index), index, m_scrollView->contentView());
    view->setCurrentImagePageIndex(m_pageIndex);
    view->show();
    m_slots[index] = view;
}

void VEXOComicViewManager::locationWithCurrentIndex(int index)
{
    m_pageIndex = index;
    setupScrollViewContentSize();
    moveToPhotoAtIndex(index, false);
    m_scrollView->setContentOffset(QPointF(pageFrame(index).x(), 0), false);
}

void VEXOComicViewManager::moveToPhotoAtIndex(int index, bool animated)
{
    Q_UNUSED(animated);
    // The page views around the page are made first, so that pages the
    // window hands at once find their view.
    for (int i = index - 2; i <= index + 2; ++i)
        createImageViewdWithpageIndex(i);
    for (int i = 0; i < m_slots.size(); ++i) {
        VEXOPictureImageView* view = m_slots.at(i);
        if (!view)
            continue;
        if (i < index - 2 || i > index + 2) {
            delete view;
            m_slots[i] = nullptr;
        } else {
            view->setCurrentImagePageIndex(index);
            view->hideTucaoView();
        }
    }
    if (VEXOPictureImageView* next = pageView(index + 1))
        next->killScrollViewZoom();
    if (VEXOPictureImageView* prev = pageView(index - 1))
        prev->killScrollViewZoom();
    layoutScrollViewSubviews();
    if (index >= 0 && index < m_slots.size())
        m_readHomePageViewController->requestPageWithIndex(index);
}

void VEXOComicViewManager::currentDisplayImage(const QImage& image, const std::optional<QList<VEXOTucao>>& tucao,
    int index, bool damagedPicture)
{
    VEXOPictureImageView* view = pageView(index);
    if (!view)
        return;
    view->setCurrentImagePageIndex(m_pageIndex);
    if (image.isNull() && index == m_pageIndex && !view->hasImage()) {
        PopUpLoadingFailView(damagedPicture);
        return;
    }
    if (index == m_pageIndex)
        hideLoadingFailView();
    view->setImage(image);
    currentDisplayTucao(tucao, index);
}

void VEXOComicViewManager::currentDisplayTucao(const std::optional<QList<VEXOTucao>>& tucao, int index)
{
    VEXOPictureImageView* view = pageView(index);
    if (!view)
        return;
    // Nothing changed: the bubbles of the page stay as they are.
    if (view->tucaoList() != tucao)
        view->setTucaoViewLists(tucao);
    if (index != m_pageIndex)
        view->hideTucaoView();
    else if (m_isplayTucao && m_isShowTucao)
        view->setTucao();
}

void VEXOComicViewManager::updateTucaoMenuWithBasicMes(const QString& title, const QString& pageText, int tucaoNum)
{
    m_tucaoMenuView->setPageLine(title, pageText);
    m_tucaoMenuView->tucaoNumLabel()->setText(VEXOCountText::pageCommentCount(tucaoNum));
}

int VEXOComicViewManager::restingPageIndex() const
{
    // A slide that is still running (a key turn or a page snap) counts from
    // the page it ends on; the index is only set when a snap ends.
    const qreal w = m_scrollView->width();
    const qreal x = m_scrollView->restingContentOffset().x();
    if (m_slots.isEmpty() || w <= 0 || x == m_scrollView->contentOffset().x())
        return m_pageIndex;
    return std::clamp(int(std::lround(x / w)), 0, int(m_slots.size()) - 1);
}

void VEXOComicViewManager::turnPage(int delta)
{
    turnTo(restingPageIndex() + delta);
}

void VEXOComicViewManager::turnToEnd(bool last)
{
    if (m_slots.isEmpty())
        return;
    turnTo(last ? int(m_slots.size()) - 1 : 0);
}

void VEXOComicViewManager::turnTo(int target)
{
    if (target < 0 || target >= m_slots.size()) {
        m_readHomePageViewController->requestPageWithIndex(target);
        return;
    }
    m_pageIndex = target;
    moveToPhotoAtIndex(target, true);
    m_scrollView->setContentOffset(QPointF(pageFrame(target).x(), 0), true);
}

void VEXOComicViewManager::scrollCurrentPage(int key)
{
    if (VEXOPictureImageView* view = pageView(restingPageIndex()))
        view->scrollForKey(key);
}

void VEXOComicViewManager::scrollViewDidEndDragging(platform::ScrollView* scrollView, bool willDecelerate)
{
    Q_UNUSED(scrollView);
    // A drag let go exactly on a page has no snap to wait for.
    if (!willDecelerate)
        settleOnRestingPage();
}

void VEXOComicViewManager::scrollViewWillBeginDecelerating(platform::ScrollView* scrollView)
{
    Q_UNUSED(scrollView);
    const int count = int(m_slots.size());
    if (count == 0)
        return;
    const qreal w = m_scrollView->width();
    const qreal x = m_scrollView->contentOffset().x();
    const int page = std::clamp(int(std::max<qreal>(0, x) / w), 0, count - 1);
    if (page != 0 && page != count - 1)
        return;
    const qreal threshold = width() / 12.0;
    if (x < -threshold) {
        m_canMoveToRequest = true;
        m_readHomePageViewController->requestPageWithIndex(page - 1);
    } else if (x > w * (count - 1) + threshold) {
        m_canMoveToRequest = true;
        m_readHomePageViewController->requestPageWithIndex(page + 1);
    }
}

void VEXOComicViewManager::scrollViewDidEndDecelerating(platform::ScrollView* scrollView)
{
    Q_UNUSED(scrollView);
    settleOnRestingPage();
}

void VEXOComicViewManager::settleOnRestingPage()
{
    const int page = int(std::max<qreal>(0, m_scrollView->contentOffset().x()) / m_scrollView->width());
    if (page != m_pageIndex && page < m_slots.size()) {
        m_pageIndex = page;
        if (!m_canMoveToRequest)
            moveToPhotoAtIndex(page, true);
    }
    m_canMoveToRequest = false;
}

void VEXOComicViewManager::showTucao(bool show)
{
    m_isShowTucao = show;
    // Comments shown again play again, as the menu's play button then says;
    // a pause made before they were hidden does not hold them back.
    if (show)
        m_isplayTucao = true;
    if (VEXOPictureImageView* view = pageView(m_pageIndex)) {
        if (show)
            view->setTucao();
        else
            view->hideTucaoView();
    }
}

void VEXOComicViewManager::playTucao(bool play)
{
    m_isplayTucao = play;
    if (VEXOPictureImageView* view = pageView(m_pageIndex))
        view->playTucao(play);
}

void VEXOComicViewManager::previous()
{
    if (VEXOPictureImageView* view = pageView(m_pageIndex))
        view->showLastPageTucao();
}

void VEXOComicViewManager::nextBtn()
{
    if (VEXOPictureImageView* view = pageView(m_pageIndex))
        view->showNextPageTucao();
}

void VEXOComicViewManager::popUpTucaoInputView()
{
    m_readHomePageViewController->popUpTucaoInputView();
}

void VEXOComicViewManager::hideTucaoMenu()
{
    m_tucaoMenuView->hideTucaoMenu();
}

void VEXOComicViewManager::hiddeTucaoMenuView(bool hidden)
{
    m_tucaoMenuView->setVisible(!hidden);
}

void VEXOComicViewManager::currentChapterLoadFail()
{
    PopUpLoadingFailView();
}

void VEXOComicViewManager::PopUpLoadingFailView(bool damagedPicture)
{
    if (VEXOLoadingFailView* fail = failView()) {
        if (damagedPicture)
            fail->loadingFailWithDamagedPicture();
        else
            fail->loadingFail();
        return;
    }
    auto* fail = new VEXOLoadingFailView(rect(), this);
    if (damagedPicture)
        fail->loadingFailWithDamagedPicture();
    connect(fail, &VEXOLoadingFailView::reloadPage, this, &VEXOComicViewManager::reloadCurrentPage);
    connect(fail, &VEXOLoadingFailView::cancelLoadPage, this, &VEXOComicViewManager::cancelLoadCurrentPage);
    fail->show();
    fail->raise();
    m_readHomePageViewController->showMenuView(true);
}

void VEXOComicViewManager::hideLoadingFailView()
{
    if (VEXOLoadingFailView* fail = failView()) {
        m_reloadTimer.stop();
        fail->hide();
        fail->deleteLater();
        platform::setTag(fail, 0);
    }
}

void VEXOComicViewManager::reloadCurrentPage()
{
    if (VEXOLoadingFailView* fail = failView())
        fail->loadingIndicatorViewAnimation();
    m_reloadTimer.start();
}

void VEXOComicViewManager::cancelLoadCurrentPage()
{
    m_readHomePageViewController->backPreviousPage();
}

void VEXOComicViewManager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Over the page views; as the screen's child the screen stacks it.
    if (m_tucaoMenuView && m_tucaoMenuView->parentWidget() == this)
        m_tucaoMenuView->raise();
}
