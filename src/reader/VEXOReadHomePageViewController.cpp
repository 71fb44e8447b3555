#include "reader/VEXOReadHomePageViewController.h"

#include "common/LoadingView.h"
#include "common/VEXOCountText.h"
#include "common/VEXORootScreen.h"
#include "platform/BrightnessVeil.h"
#include "platform/DeviceScreen.h"
#include "platform/Label.h"
#include "platform/TextFit.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusBarNotice.h"
#include "platform/ViewTag.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOHelpView.h"
#include "reader/VEXOMenuView.h"
#include "reader/VEXOPageLoaderWindow.h"
#include "reader/VEXOReadHistorySaver.h"
#include "reader/VEXOReadLogUploader.h"
#include "reader/VEXOReaderPanels.h"
#include "reader/VEXOTuCaoMenuView.h"
#include "reader/VEXOReadTucaoEditing.h"
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOUserConfig.h"
#include "store/VEXOBookShelfManager.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QSlider>

namespace {

const QString kFirstPage = QStringLiteral("kFirstPage");
const QString kLastPage = QStringLiteral("kLastPage");

} // namespace

VEXOReadHomePageViewController::VEXOReadHomePageViewController(const QString& comicId, const QString& chapterId,
    const QString& pageId, QWidget* parent)
    : QWidget(parent)
    , m_comicId(comicId)
    , m_chapterId(chapterId)
    , m_pageId(pageId)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    // The reading orientation starts as the root screen's.
    const VEXORootScreen* root = VEXORootScreen::rootViewController();
    const int orientation = root ? root->interfaceOrientation() : platform::DeviceScreen::mainScreen().orientation();
    VEXOUserConfig::shareUserConfigInstance().setIsVerticalScreen(platform::isPortrait(orientation));
    setGeometry(QRect(QPoint(0, 0), platform::DeviceScreen::sizeFor(orientation)));
    m_orientationTimer.setSingleShot(true);
    m_orientationTimer.setInterval(350);
    connect(&m_orientationTimer, &QTimer::timeout, this, &VEXOReadHomePageViewController::applyScreenOrientation);
    m_orientationTimer.start();
    connect(&platform::DeviceScreen::mainScreen(), &platform::DeviceScreen::orientationChanged, this,
        [this](int newOrientation, double) {
            setGeometry(QRect(QPoint(0, 0), platform::DeviceScreen::sizeFor(newOrientation)));
        });

    // Whatever lies over the pages and takes keys (a panel's list, the
    // comment input and editor, an alert, the user panel) leaves the keys
    // to nobody, or to the next widget of the window's focus chain, which
    // may lie behind the reader, when it closes. Every focus move is looked
    // at at once, so that a key already waiting behind the close turns the
    // page, and again once it has settled (a closing panel may hand the
    // focus on more than once), so that the pages take the keys back from
    // whatever closed, in one place.
    m_keysCheck.setSingleShot(true);
    m_keysCheck.setInterval(0);
    connect(&m_keysCheck, &QTimer::timeout, this, &VEXOReadHomePageViewController::takeKeysBack);
    // The timer is the context: the focus moves of the screen's own
    // teardown (its children go after its members) find no connection.
    connect(qApp, &QApplication::focusChanged, &m_keysCheck, [this] {
        takeKeysBack();
        m_keysCheck.start();
    });

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // A sign-in or sign-out closes the user panel; a chapter that waited for
    // it is loaded again by its own manager.
    center.addObserver(this, QStringLiteral("UserViewPostInfo"), [this](const platform::Notification&) {
        changeUserViewbackFrame();
    });
    center.addObserver(this, QStringLiteral("weiboLogin"), [this](const platform::Notification&) { login(); });
    center.addObserver(this, QStringLiteral("ApplicationExitNotification"),
        [this](const platform::Notification&) { applicationExitNotification(); });
    center.addObserver(this, QStringLiteral("PictureViewToolBar"),
        [this](const platform::Notification&) { showMenuView(!m_currentMenuViewShowState); });

    setUpView();
    VEXOReadTucaoEditing::install(this);
    showLoadingView();
    requestPageDataWithComicId(m_comicId, m_chapterId, m_pageId);
}

VEXOReadHomePageViewController::~VEXOReadHomePageViewController()
{
    m_leaving = true;
    placeNotices();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_pendingManager.reset();
    m_readComicManager.reset();
}

void VEXOReadHomePageViewController::setUpView()
{
    m_comicViewManager = new VEXOComicViewManager(this, this);
    m_menuView = new VEXOMenuView(QRect(0, 0, 1024, 768), this, this);
    m_menuView->turnPageSlider()->setEnabled(false);
    m_luminanceView = new platform::BrightnessVeil(this);
    m_luminanceView->setAttribute(Qt::WA_TransparentForMouseEvents);
    const float value = VEXOUserConfig::shareUserConfigInstance().luminanceValue();
    m_luminanceView->setColor(QColor(0, 0, 0, qBound(0, int(value * 255), 255)));
    layoutForScreenState();
}

QRect VEXOReadHomePageViewController::fullScreenFrame() const
{
    return getCurrentScreenState() == 1 ? QRect(0, 0, 1024, 768) : QRect(0, 0, 768, 1024);
}

int VEXOReadHomePageViewController::getCurrentScreenState() const
{
    return width() != 768 ? 1 : 0;
}

void VEXOReadHomePageViewController::layoutForScreenState()
{
    if (!m_comicViewManager)
        return;
    const int state = getCurrentScreenState();
    m_comicViewManager->animateLayoutWithCurrentScreenState(state);
    m_menuView->layoutSubviewsWithScreenState(state);
    if (auto* loading = platform::viewWithTag(this, kLoadingTag)) {
        loading->setGeometry(rect());
        loading->raise();
    }
    m_menuView->raise();
    m_comicViewManager->tucaoMenuView()->raise();
    // The help stays over the menus it points at.
    if (QWidget* help = platform::viewWithTag(this, VEXOHelpView::kTag))
        help->raise();
    m_luminanceView->setGeometry(rect());
    m_luminanceView->raise();
}

void VEXOReadHomePageViewController::applyScreenOrientation()
{
    const bool vertical = VEXOUserConfig::shareUserConfigInstance().isVerticalScreen();
    platform::DeviceScreen& screen = platform::DeviceScreen::mainScreen();
    if (platform::isPortrait(screen.orientation()) != vertical)
        screen.setOrientation(vertical ? platform::Orientation::Portrait : platform::Orientation::LandscapeRight);
    layoutForScreenState();
}

void VEXOReadHomePageViewController::swtichScreen()
{
    VEXOUserConfig& config = VEXOUserConfig::shareUserConfigInstance();
    config.setIsVerticalScreen(!config.isVerticalScreen());
    m_orientationTimer.start();
}

void VEXOReadHomePageViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutForScreenState();
}

void VEXOReadHomePageViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeNotices();
    // The keys turn the pages.
    setFocus(Qt::OtherFocusReason);
}

void VEXOReadHomePageViewController::takeKeysBack()
{
    // Another window (a dialog of its own) keeps its keys; a window that is
    // not active has none to give.
    if (m_leaving || !isVisible() || !window()->isActiveWindow())
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus == this || (focus && holdsKeysOverPages(focus)))
        return;
    setFocus(Qt::OtherFocusReason);
}

bool VEXOReadHomePageViewController::holdsKeysOverPages(const QWidget* focus) const
{
    // A widget that has closed, or is out of use, holds nothing.
    if (!focus->isVisible() || !focus->isEnabled() || focus->window() != window())
        return false;
    // The pages and the bars take no keys of their own: whatever has the
    // keys inside the reader is a panel or an input over the pages.
    if (isAncestorOf(focus))
        return true;
    // Elsewhere in the window, only what lies above the reader (an alert, a
    // screen presented over it) is open over the pages; the screens behind
    // it are not.
    const QWidget* mine = this;
    while (mine->parentWidget() && !mine->parentWidget()->isAncestorOf(focus))
        mine = mine->parentWidget();
    const QWidget* common = mine->parentWidget();
    if (!common)
        return false;
    const QWidget* theirs = focus;
    while (theirs->parentWidget() != common)
        theirs = theirs->parentWidget();
    qsizetype theirsAt = -1;
    qsizetype mineAt = -1;
    const QObjectList& stacking = common->children();
    for (qsizetype i = 0; i < stacking.size(); ++i) {
        if (stacking.at(i) == theirs)
            theirsAt = i;
        else if (stacking.at(i) == mine)
            mineAt = i;
    }
    return theirsAt > mineAt;
}

void VEXOReadHomePageViewController::keyPressEvent(QKeyEvent* event)
{
    // A panel over the pages has the keys, or nobody has them.
    if (VEXOReaderPanels::isPanelOpenOn(this)) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        m_comicViewManager->turnPage(-1);
        return;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        m_comicViewManager->turnPage(1);
        return;
    case Qt::Key_Home:
        m_comicViewManager->turnToEnd(false);
        return;
    case Qt::Key_End:
        m_comicViewManager->turnToEnd(true);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        m_comicViewManager->scrollCurrentPage(event->key());
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void VEXOReadHomePageViewController::showLoadingView()
{
    hideLoadingView();
    auto* loading = new LoadingView(rect(), QStringLiteral("正在加载漫画信息..."), this);
    platform::setTag(loading, kLoadingTag);
    loading->show();
    loading->raise();
    m_luminanceView->raise();
}

void VEXOReadHomePageViewController::hideLoadingView()
{
    while (QWidget* loading = platform::viewWithTag(this, kLoadingTag)) {
        platform::setTag(loading, 0);
        loading->hide();
        loading->deleteLater();
    }
}

// Chapter loading ------------------------------------------------------------------

void VEXOReadHomePageViewController::requestPageDataWithComicId(const QString& comicId, const QString& chapterId,
    const QString& pageId)
{
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    if (comicId != m_bookShelfComicId) {
        m_bookShelfComicId = comicId;
        m_bookShelf = global.hasBookShelfManager() ? global.bookShelfManager().getBookshelfWithComicId(comicId)
                                                   : std::nullopt;
    }
    // The log of a comic left behind goes out under that comic's id.
    if (comicId != m_comicId && global.user().isLogin()) {
        if (const std::optional<QString> batch = m_readLog.takeBatch())
            VEXOReadLogUploader::shared().upload(*batch);
    }
    m_failedLoad.reset();
    auto manager = std::make_unique<VEXOReadComicManager>(comicId, chapterId, pageId, this);
    VEXOReadComicManager* raw = manager.get();
    m_pendingManager = std::move(manager);
    raw->load();
}

void VEXOReadHomePageViewController::comicInfoLoadDidFinishedWithError(VEXOReadComicManager* manager,
    const QString& error)
{
    const bool pending = manager == m_pendingManager.get();
    if (!pending && manager != m_readComicManager.get())
        return;
    hideLoadingView();
    if (!error.isEmpty()) {
        // The reading on screen stays; the overlay's reload tries the chapter
        // again.
        m_failedLoad = QStringList { manager->comicId(), manager->chapterId(), manager->pageId() };
        const QString comicId = manager->comicId();
        const QString chapterId = manager->chapterId();
        if (pending)
            m_pendingManager.release()->deleteLater();
        m_comicViewManager->currentChapterLoadFail();
        if (error == VEXOReadComicManager::kDamagedChapter)
            downloadedChapterDamaged(comicId, chapterId);
        return;
    }
    if (manager->pageList().isEmpty()) {
        if (pending)
            m_pendingManager.release()->deleteLater();
        return;
    }
    if (pending) {
        std::unique_ptr<VEXOReadComicManager> adopted = std::move(m_pendingManager);
        adoptManager(std::move(adopted));
    } else {
        adoptManager(nullptr);
    }
}

void VEXOReadHomePageViewController::adoptManager(std::unique_ptr<VEXOReadComicManager> manager)
{
    if (manager) {
        // The old manager may be the one calling back right now.
        if (m_readComicManager)
            m_readComicManager.release()->deleteLater();
        m_readComicManager = std::move(manager);
    }
    VEXOReadComicManager* current = m_readComicManager.get();
    m_comicId = current->comicId();
    m_chapterId = current->chapterId();
    m_currentChapterIndex = current->chapterIndex();
    m_currentPageIndex = current->pageIndex();
    m_pageId = current->pageList().value(m_currentPageIndex).pageId();
    if (current->comicInfoDTO())
        getComicInfoDTOWithData(*current->comicInfoDTO());
    else
        m_comicInfoDTO.reset();
    m_comicViewManager->hideLoadingFailView();
    m_comicViewManager->calculateCurrentPhotoArrayCount(int(current->pageList().size()));
    m_comicViewManager->locationWithCurrentIndex(m_currentPageIndex);
    UpdateData();
    updatelatestReadChapterWithBookshelf();
}

void VEXOReadHomePageViewController::getComicInfoDTOWithData(const VEXOComicInfoDTO& comic)
{
    VEXOComicDTO light;
    light.setComicId(m_comicId);
    light.setComicName(comic.name());
    light.setAuthorName(comic.authorName());
    light.setCoverUrl(comic.coverUrl());
    light.setOriCoverUrl(comic.oriCoverUrl());
    light.setTheme(comic.theme());
    light.setType(comic.type());
    light.setSerialStatus(comic.serialStatus());
    light.setComicDescription(comic.comicDescription());
    light.setClickTotal(comic.clickTotal());
    light.setTucaoTotal(comic.tucaoTotal());
    light.setTicketTotal(comic.ticketTotal());
    light.setIs_vip(comic.is_vip());
    m_comicDTO = light;
    m_chapterDTOList = comic.chapterList();
    m_comicInfoDTO = comic;
}

void VEXOReadHomePageViewController::UpdateData()
{
    VEXOReadComicManager* manager = m_readComicManager.get();
    if (!manager)
        return;
    if (m_comicInfoDTO) {
        for (const VEXOChapterInfoDTO& chapter : m_comicInfoDTO->chapterList()) {
            if (chapter.index() == m_currentChapterIndex) {
                m_chapterId = chapter.chapterId();
                m_chapterInfoDTO = chapter;
                break;
            }
        }
    }
    m_pageInfoDTO.reset();
    for (const VEXOPageInfoDTO& page : manager->pageList()) {
        if (page.index() == m_currentPageIndex) {
            m_pageId = page.pageId();
            m_pageInfoDTO = page;
            break;
        }
    }
    const QString title = QStringLiteral("%1-%2").arg(m_comicInfoDTO ? m_comicInfoDTO->name() : QString(),
        m_chapterInfoDTO ? m_chapterInfoDTO->name() : QString());
    const int count = int(manager->pageList().size());
    const QString pageText = QStringLiteral("%1/%2").arg(m_currentPageIndex + 1).arg(count);
    if (m_comicInfoDTO) {
        platform::Label* label = m_menuView->comicBasicInf();
        platform::setTextKeepingTail(label, title, QString());
    }
    if (count > 0) {
        m_menuView->turnPageSlider()->setEnabled(true);
        m_menuView->setPageText(pageText);
        m_menuView->setSliderMaximum(count - 1);
        m_comicViewManager->updateTucaoMenuWithBasicMes(title, pageText,
            m_pageInfoDTO ? m_pageInfoDTO->tucaoTotal() : 0);
    }
    m_menuView->setSliderValue(m_currentPageIndex);
    if (count == 0)
        return;
    addReadPageToList();
    // A reload comes back to the page on screen.
    manager->setPageId(m_pageId);
    manager->getPageWithIndex(m_currentPageIndex);
}

void VEXOReadHomePageViewController::addReadPageToList()
{
    const bool signedIn = VEXOAppGlobalData::shareAppGlobalData().user().isLogin();
    if (const std::optional<QString> batch
        = m_readLog.addReadPage(m_comicId, m_currentPageIndex, m_chapterId, m_pageId, signedIn))
        VEXOReadLogUploader::shared().upload(*batch);
}

void VEXOReadHomePageViewController::uploadingReadHistoryInfo()
{
    if (!VEXOAppGlobalData::shareAppGlobalData().user().isLogin()) {
        m_readLog.clear();
        return;
    }
    if (const std::optional<QString> batch = m_readLog.takeBatch())
        VEXOReadLogUploader::shared().upload(*batch);
}

void VEXOReadHomePageViewController::updatelatestReadChapterWithBookshelf()
{
    if (!m_bookShelf)
        return;
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    const VEXOBookShelf read = VEXOReadHistorySaver::updatedShelfEntry(*m_bookShelf, m_chapterId,
        m_chapterInfoDTO ? m_chapterInfoDTO->name() : QString(), m_comicInfoDTO);
    if (global.hasBookShelfManager() && !global.bookShelfManager().updateBookshelf(read)) {
        // The entry stays as stored, so the next chapter is compared with
        // what the shelf really holds.
        tellReadingNotKept();
        return;
    }
    m_bookShelf = read;
}

void VEXOReadHomePageViewController::pageLoadDidFinishedWithPage(VEXOReadComicManager* manager, const QImage& image,
    const std::optional<QList<VEXOTucao>>& tucao, int pageIndex)
{
    // Only the chapter on screen shows its pages.
    if (manager != m_readComicManager.get())
        return;
    // An online page whose picture came but cannot be shown is told as
    // such, not as a network failure.
    const bool damagedPicture = image.isNull() && manager->isOnlineComic() && manager->pageWindow()
        && manager->pageWindow()->isPictureDamaged(pageIndex);
    m_comicViewManager->currentDisplayImage(image, tucao, pageIndex, damagedPicture);
    // A downloaded page that does not read is a damaged file, not a network
    // failure.
    if (image.isNull() && !manager->isOnlineComic())
        downloadedChapterDamaged(manager->comicId(), manager->chapterId());
}

void VEXOReadHomePageViewController::pageTucaoDidFinished(VEXOReadComicManager* manager,
    const std::optional<QList<VEXOTucao>>& tucao, int pageIndex)
{
    if (manager != m_readComicManager.get())
        return;
    m_comicViewManager->currentDisplayTucao(tucao, pageIndex);
}

void VEXOReadHomePageViewController::updateTucaoOfPage(const QString& pageId, const QList<VEXOTucao>& tucao)
{
    if (m_readComicManager)
        m_readComicManager->updateTucaoOfPage(pageId, tucao);
}

void VEXOReadHomePageViewController::addToTucaoTotalOfPage(const QString& pageId, int delta)
{
    if (!m_readComicManager)
        return;
    const std::optional<int> total = m_readComicManager->addToTucaoTotalOfPage(pageId, delta);
    if (!total || !m_pageInfoDTO || m_pageInfoDTO->pageId() != pageId)
        return;
    m_pageInfoDTO->setTucaoTotal(*total);
    m_comicViewManager->tucaoMenuView()->tucaoNumLabel()->setText(VEXOCountText::pageCommentCount(*total));
}

// Turns ----------------------------------------------------------------------------

void VEXOReadHomePageViewController::requestPageWithIndex(int index)
{
    showMenuView(true);
    // The help points at the page-comment button: a page that settles under
    // it (the screen turned) leaves the button where the arrow points.
    if (!platform::viewWithTag(this, VEXOHelpView::kTag))
        toolTucaoMenuNotication(true);
    if (index == m_currentPageIndex)
        return;
    if (index < m_currentPageIndex)
        turnToLastPageWithIndex(index);
    else
        turnToNextPageWithIndex(index);
}

void VEXOReadHomePageViewController::turnToLastPageWithIndex(int index)
{
    if (index >= 0) {
        m_currentPageIndex = index;
        UpdateData();
        return;
    }
    if (m_currentChapterIndex < 1) {
        showNotice(QStringLiteral("已经是第一章了"), 0.5);
        return;
    }
    loadChapterAt(m_currentChapterIndex - 1, kLastPage);
}

void VEXOReadHomePageViewController::turnToNextPageWithIndex(int index)
{
    const int count = m_readComicManager ? int(m_readComicManager->pageList().size()) : 0;
    if (index < count) {
        m_currentPageIndex = index;
        UpdateData();
        return;
    }
    if (m_currentChapterIndex + 1 >= m_chapterDTOList.size()) {
        showNotice(QStringLiteral("已经是最后一章了"), 0.5);
        return;
    }
    loadChapterAt(m_currentChapterIndex + 1, kFirstPage);
}

void VEXOReadHomePageViewController::loadChapterAt(int chapterIndex, const QString& marker)
{
    if (chapterIndex < 0 || chapterIndex >= m_chapterDTOList.size())
        return;
    // No loading panel for a step: the pages on screen stay until it loads.
    requestPageDataWithComicId(m_comicDTO.comicId().isEmpty() ? m_comicId : m_comicDTO.comicId(),
        m_chapterDTOList.at(chapterIndex).chapterId(), marker);
}

void VEXOReadHomePageViewController::quickTurnPage(int index)
{
    const int count = m_readComicManager ? int(m_readComicManager->pageList().size()) : 0;
    if (index < 0 || index >= count)
        return;
    m_currentPageIndex = index;
    UpdateData();
    m_comicViewManager->locationWithCurrentIndex(index);
}

void VEXOReadHomePageViewController::skipeToChapterWithChapterId(const QString& chapterId)
{
    showMenuView(true);
    showLoadingView();
    requestPageDataWithComicId(m_comicId, chapterId, kFirstPage);
}

void VEXOReadHomePageViewController::skipeToComicWithBookmark(const QString& comicId, const QString& chapterId,
    const QString& pageId)
{
    showMenuView(true);
    showLoadingView();
    requestPageDataWithComicId(comicId, chapterId, pageId);
}

void VEXOReadHomePageViewController::loadingCurrentPage()
{
    if (m_failedLoad) {
        const QStringList ids = *m_failedLoad;
        requestPageDataWithComicId(ids.value(0), ids.value(1), ids.value(2));
    } else if (m_readComicManager) {
        m_readComicManager->getPageWithIndex(m_currentPageIndex);
    } else {
        requestPageDataWithComicId(m_comicId, m_chapterId, m_pageId);
    }
    showMenuView(true);
}

void VEXOReadHomePageViewController::showMenuView(bool hidden)
{
    m_currentMenuViewShowState = hidden;
    m_menuView->setVisible(!hidden);
    m_comicViewManager->tucaoMenuView()->setBarsShown(!hidden);
    // What the bars are now outlives a tap's flip still waiting to come.
    m_comicViewManager->scrollView()->dropWaitingFlip();
    placeNotices();
}

void VEXOReadHomePageViewController::placeNotices()
{
    // A notice (a download that has ended) stands under the top bar while
    // the bars show, so that the bar's title stays readable; over the page
    // while they are hidden, and at the window's top once the reader goes.
    QWidget* top = window();
    if (top == this)
        return;
    QWidget* bar = m_menuView ? m_menuView->topToolBar() : nullptr;
    const bool barShown = bar && !m_leaving && isVisible() && !m_currentMenuViewShowState;
    platform::StatusBarNotice::setTopInset(top, barShown ? bar->mapTo(top, QPoint(0, bar->height())).y() : 0);
}

void VEXOReadHomePageViewController::toolTucaoMenuNotication(bool hidden)
{
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("KIsHiddenTuCao"), nullptr,
        { { QStringLiteral("KTuCaoViewBOOLValue"), hidden } });
}
