/*
 * Runs the reader's slide-in chapter list. The constructor builds a dim layer and a panel as
 * children of the reading screen, slides the panel open and asks the comic service for fresh data;
 * its answer passes through comicAnswered, parseData and UpdateChapterInfo to rebuild and reload
 * the rows. A chosen row goes through the chapter access rule: an allowed chapter is opened in the
 * reading screen, and other verdicts raise alerts whose buttons alertView turns into user panels
 * or purchases. Each close the panel starts itself runs through mengbanBtnClick, which m_closing
 * guards so that the slide-out and deleteLater happen once.
 */
#include "reader/VEXOChapterManager.h"

#include "common/VEXOChapterAccessRule.h"
#include "common/VEXOChapterAlerts.h"
#include "common/VEXOChapterPurchase.h"
#include "common/VEXOGetLabel.h"
#include "common/VEXORootScreen.h"
#include "model/VEXOReplyValue.h"
#include "platform/ActivityIndicator.h"
#include "platform/Animation.h"
#include "platform/BrightnessVeil.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"
#include "reader/VEXOChapterPanelCell.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "reader/VEXOReaderPanels.h"
#include "service/VEXOGetComicBasicInfoService.h"
#include "state/VEXOAppGlobalData.h"

#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// The open panel's frame: the right half of a 768×1024 portrait screen (x 384, width 384), or the
// right 462 points of a 1024×768 landscape screen (1024 − 462 = 562).
QRect openFrame(bool portrait)
{
    return portrait ? QRect(384, 0, 384, 1024) : QRect(562, 0, 462, 768);
}

// A zero-width strip at the screen's right edge. Animating between this frame and openFrame slides
// the panel in or out, and the constructor reads portrait from an x of 768.
QRect closedFrame(bool portrait)
{
    return portrait ? QRect(768, 0, 0, 1024) : QRect(1024, 0, 0, 768);
}

// The panel's own user panel, centred on the screen: the frames the
// product gives it leave the screen (by 5.5 points to the right in
// portrait, by 54 points at the bottom in landscape).
QRect userViewFrame(bool portrait)
{
    // Both frames lie inside the screen: in portrait 114 + 539 = 653 ≤ 768 and 201 + 622 = 823 ≤
    // 1024; in landscape 242 + 539 = 781 ≤ 1024 and 73 + 622 = 695 ≤ 768.
    return portrait ? QRect(114, 201, 539, 622) : QRect(242, 73, 539, 622);
}

} // namespace

// A null screen gives no panel and returns null.
VEXOChapterManager* VEXOChapterManager::openOn(VEXOReadHomePageViewController* screen)
{
    if (!screen)
        return nullptr;
    // State 1 is landscape, so the strip is at x 1024; any other state gives the portrait strip at
    // x 768. The constructor derives m_portrait from this x.
    const QRect frame = screen->getCurrentScreenState() == 1 ? QRect(1024, 0, 0, 768) : QRect(768, 0, 0, 1024);
    return new VEXOChapterManager(frame, screen, screen->chapterId(), screen->comicId());
}

// The QObject parent is the reading screen, so the screen's destruction deletes this manager.
// m_cpId is the chapter on screen, which is the highlighted row. m_chapterId starts empty and
// later holds the chosen row.
VEXOChapterManager::VEXOChapterManager(const QRect& frame, VEXOReadHomePageViewController* parentPointer,
    const QString& chapterId, const QString& comicId)
    : QObject(parentPointer)
    , m_readHomeController(parentPointer)
    , m_cpId(chapterId)
    , m_chapterId()
    , m_comicId(comicId)
    , m_portrait(frame.x() == 768)
{
    m_getComicBasicInfoService = std::make_unique<VEXOGetComicBasicInfoService>();
    m_buyChapterService = new VEXOChapterPurchase(this);
    // Only Result::Bought counts as a purchase. Any other result resets the buy state in
    // purchaseAnswered.
    connect(m_buyChapterService, &VEXOChapterPurchase::finished, this,
        [this](const VEXOChapterPurchase::Outcome& outcome) {
            purchaseAnswered(outcome.result == VEXOChapterPurchase::Result::Bought);
        });

    QWidget* screen = parentPointer;
    // The dim layer: a clear button over the whole screen that closes the
    // panel; the panel's own user panel lies on the layer, above the button,
    // so that its taps never reach the button.
    m_mengbanView = new QWidget(screen);
    // The dim layer covers the whole screen in the current orientation.
    m_mengbanView->setGeometry(m_portrait ? QRect(0, 0, 768, 1024) : QRect(0, 0, 1024, 768));
    m_mengbanBtn = new platform::ImageButton(m_mengbanView);
    m_mengbanBtn->setBackgroundImageNamed(QStringLiteral("transparent.png"));
    m_mengbanBtn->setGeometry(m_mengbanView->rect());
    connect(m_mengbanBtn, &QAbstractButton::clicked, this, &VEXOChapterManager::mengbanBtnClick);
    // While open, the dim layer and the panel hold the page keys. mengbanBtnClick releases both
    // when it closes the panel.
    VEXOReaderPanels::setHoldsPageKeys(m_mengbanView, true);
    m_mengbanView->show();
    m_mengbanView->raise();

    // The panel starts at `frame`, the zero-width strip; the animation below widens it to
    // openFrame.
    m_chaperView = new QWidget(screen);
    platform::setTag(m_chaperView, kPanelTag);
    VEXOReaderPanels::setHoldsPageKeys(m_chaperView, true);
    platform::setBackgroundColor(m_chaperView, Qt::white);
    m_chaperView->setGeometry(frame);
    // The header, line and list are sized to the open width, not to the panel's current width,
    // which is still zero.
    const int panelWidth = openFrame(m_portrait).width();
    const int panelHeight = openFrame(m_portrait).height();
    m_seperatorView = new QWidget(m_chaperView);
    platform::setBackgroundColor(m_seperatorView, Qt::black);
    m_seperatorView->setGeometry(0, 0, panelWidth, 1);
    auto* header = new platform::ImageView(m_chaperView);
    header->setImageNamed(QStringLiteral("readcomicupbackground.png"));
    header->setGeometry(0, 0, panelWidth, 50);
    m_headerImage = header;
    m_sortBtn = new platform::ImageButton(m_chaperView);
    m_sortBtn->setBackgroundImageNamed(QStringLiteral("comichomepagesort_up.png"));
    connect(m_sortBtn, &QAbstractButton::clicked, this, &VEXOChapterManager::chapterSort);
    m_displayChapterCount = VEXOGetLabel::getNomalLabel_15();
    m_displayChapterCount->setParent(m_chaperView);
    m_displayChapterCount->setTextColor(Qt::white);
    m_displayChapterCount->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_displayChapterCount->setGeometry(10, 7, panelWidth - 10, 29);
    // The panel's own loading sign lies in its header: the app's busy
    // indicator would cover the whole window and keep a person from the
    // rows and from closing the panel while the comic answer is slow.
    m_loadingIndicator = new platform::ActivityIndicator(platform::ActivityIndicator::Style::White, m_chaperView);
    m_loadingLabel = VEXOGetLabel::getNomalLabel_12();
    m_loadingLabel->setParent(m_chaperView);
    m_loadingLabel->setTextColor(Qt::white);
    m_loadingLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_loadingLabel->setText(QStringLiteral("加载中..."));
    m_loadingLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_loadingLabel->hide();
    m_chapterListTableView = new platform::TableView(m_chaperView);
    m_chapterListTableView->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_chapterListTableView->setRowHeight(VEXOChapterPanelCell::kRowHeight);
    // The list fills the panel below the 50-point header.
    m_chapterListTableView->setGeometry(0, 50, panelWidth, panelHeight - 50);
    m_chapterListTableView->setDataSource(this);
    m_chapterListTableView->setDelegate(this);
    m_chaperView->show();
    m_chaperView->raise();
    // The screen's luminance view is raised above the new views so that it stays on top of them.
    if (parentPointer->luminanceView())
        parentPointer->luminanceView()->raise();

    // The animation holds a guarded pointer, so a step finds null and does nothing if the panel is
    // deleted mid-slide.
    const QPointer<QWidget> panel = m_chaperView;
    const QRect end = openFrame(m_portrait);
    platform::animate(this, 0.4, platform::Curve::Linear, [panel, end](platform::Animator& a) {
        if (panel)
            a.geometry(panel, end);
    });

    // The rows start from the reading screen's own chapter list, so the panel shows something at
    // once. The request that follows replaces them through parseData.
    m_chapterList = parentPointer->chapterDTOList();
    beginRuquestData();
    layoutSubView();
    // Highlights the chapter on screen and writes the row count into the header.
    UpdateChapterInfo(m_cpId);
    m_comicChapter_Array.clear();
    m_buyType = BuyNone;

    // Both observers are removed in the destructor. A coin or membership success closes the panel
    // and jumps to the chosen chapter; a user-panel notice runs jumpChapter.
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("BuyVIPorCoinSuccess"),
        [this](const platform::Notification&) { cancleButtonSuccess(); });
    center.addObserver(this, QStringLiteral("UserViewPostInfo"),
        [this](const platform::Notification&) { jumpChapter(); });
    // The filter lets the screen's resize events reach screenTurned.
    parentPointer->installEventFilter(this);
}

bool VEXOChapterManager::eventFilter(QObject* watched, QEvent* event)
{
    // The reading screen (this object's parent) is compared as the QObject
    // it is: the guarded pointer's cast to the screen's class would be
    // undefined while the screen is being destroyed, when events still
    // reach this filter.
    if (event->type() == QEvent::Resize && watched == parent() && !m_readHomeController.isNull())
        screenTurned();
    return QObject::eventFilter(watched, event);
}

// Returns early while the orientation is unchanged, so an ordinary resize changes nothing. While
// closing, the panel moves to the new orientation's closed strip, so the slide-out still ends off
// screen.
void VEXOChapterManager::screenTurned()
{
    const bool portrait = orientationState() == 0;
    if (portrait == m_portrait)
        return;
    m_portrait = portrait;
    const QRect open = openFrame(portrait);
    if (m_mengbanView) {
        m_mengbanView->setGeometry(portrait ? QRect(0, 0, 768, 1024) : QRect(0, 0, 1024, 768));
        m_mengbanBtn->setGeometry(m_mengbanView->rect());
    }
    if (m_chaperView)
        m_chaperView->setGeometry(m_closing ? closedFrame(portrait) : open);
    // The header and the count take the new open width; layoutSubView places the rest.
    m_headerImage->setGeometry(0, 0, open.width(), 50);
    m_displayChapterCount->setGeometry(10, 7, open.width() - 10, 29);
    layoutSubView();
    m_chapterListTableView->reloadData();
    if (m_userRootView)
        m_userRootView->setGeometry(userViewFrame(portrait));
}

// Cancelling the requests keeps later answers from reaching a deleted object. If the refresh after
// a purchase was still running, its busy indicator is closed here, because comicAnswered will not
// run. The views are children of the screen, not of this object, so they are deleted explicitly;
// if the screen deleted them first, the guarded pointers are null and the delete does nothing.
VEXOChapterManager::~VEXOChapterManager()
{
    // Nothing here may reach the reading screen: it may be going away
    // itself, which is how this panel is being destroyed.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_getComicBasicInfoService && m_getComicBasicInfoService->isRunning()) {
        m_getComicBasicInfoService->cancelRequest();
        if (m_updatingAfterPurchase)
            VEXOApplicationShell::shared().closeOrvoProgressHUD();
    }
    if (m_buyChapterService)
        m_buyChapterService->cancel();
    delete m_mengbanView.data();
    delete m_chaperView.data();
}

// The comic info's is_vip value; 0 when the screen or its comic info is gone.
int VEXOChapterManager::comicKind() const
{
    if (!m_readHomeController || !m_readHomeController->comicInfoDTO())
        return 0;
    return m_readHomeController->comicInfoDTO()->is_vip();
}

// 0 means portrait and 1 landscape. Once the screen is gone, the value falls back to the last
// known m_portrait.
int VEXOChapterManager::orientationState() const
{
    return m_readHomeController ? m_readHomeController->getCurrentScreenState() : (m_portrait ? 0 : 1);
}

// Appends ".png" only when the rule's name lacks it: "badge" becomes "badge.png", "badge.png"
// stays as it is, and an empty name stays empty, which means no badge.
QString VEXOChapterManager::badgeFor(int comicKind, const VEXOChapterInfoDTO& chapter, qint64 now)
{
    const QString name
        = VEXOChapterAccessRule::badgeImageName(comicKind, VEXOChapterAccessChapter::of(chapter), now);
    return name.isEmpty() || name.endsWith(QLatin1String(".png")) ? name : name + QStringLiteral(".png");
}

// Data -------------------------------------------------------------------------------

void VEXOChapterManager::beginRuquestData()
{
    // Any running request is cancelled first, so only the latest answer reaches comicAnswered
    // through requestDidFinishWithService.
    showLoading(true);
    if (m_getComicBasicInfoService->isRunning())
        m_getComicBasicInfoService->cancelRequest();
    m_getComicBasicInfoService->setComicId(m_comicId);
    m_getComicBasicInfoService->asynchronousRequestWithDelegate(this);
}

bool VEXOChapterManager::isLoading() const
{
    // Measures visibility relative to the panel, so the result holds even while the panel itself
    // is hidden.
    return m_loadingLabel->isVisibleTo(m_chaperView);
}

void VEXOChapterManager::showLoading(bool on)
{
    m_loadingLabel->setVisible(on);
    if (on)
        m_loadingIndicator->startAnimating();
    else
        m_loadingIndicator->stopAnimating();
}

void VEXOChapterManager::parseData(const QJsonObject& data)
{
    // Each object item gets the index equal to the rows appended so far. For example, items
    // [object, 5, object] give rows with indexes 0 and 1.
    m_chapterList.clear();
    const QJsonArray items = VEXOReplyValue::list(data, QStringLiteral("chapter_list"));
    // Numbered as the comic record numbers them: items that are no chapter
    // records are left out, as the reader's own chapter list leaves them.
    for (const QJsonValue& item : items) {
        if (item.isObject())
            m_chapterList.append(
                VEXOChapterInfoDTO::fromReply(item.toObject(), m_comicId, int(m_chapterList.size())));
    }
    // The rows keep the order the button shows.
    if (m_ascending)
        sortRows();
    UpdateChapterInfo(m_cpId);
}

void VEXOChapterManager::UpdateChapterInfo(const QString& chapterId)
{
    // The highlight follows m_currentChapterId, which parseData resets to m_cpId after each
    // answer.
    m_currentChapterId = chapterId;
    m_displayChapterCount->setText(QStringLiteral("当前共有%1章").arg(m_chapterList.size()));
    layoutSubView();
    m_chapterListTableView->reloadData();
}

void VEXOChapterManager::layoutSubView()
{
    // The line and the list follow the live orientation, while the header controls use
    // m_portrait's open width. In landscape that width is 462: the sort button sits at x 412, the
    // spinner at 312–332, and the label at 336–406. In portrait these become 334, 234 and 258.
    const bool portrait = orientationState() == 0;
    // In landscape the line and the list are wider than the panel; what
    // lies past the screen's edge is not seen.
    m_seperatorView->setGeometry(m_seperatorView->x(), m_seperatorView->y(), portrait ? 384 : 512,
        m_seperatorView->height());
    m_chapterListTableView->setGeometry(portrait ? QRect(0, 50, 384, 974) : QRect(0, 50, 512, 718));
    const int panelWidth = openFrame(m_portrait).width();
    m_sortBtn->setGeometry(panelWidth - 50, 8, 25, 22);
    // Left of the order button, clear of the chapter count.
    m_loadingIndicator->setGeometry(panelWidth - 150, 15, 20, 20);
    m_loadingLabel->setGeometry(panelWidth - 126, 7, 70, 29);
}

void VEXOChapterManager::chapterSort()
{
    // The icon shows the current order, which parseData keeps when rows are rebuilt.
    m_ascending = !m_ascending;
    m_sortBtn->setBackgroundImageNamed(
        m_ascending ? QStringLiteral("comichomepagesort.png") : QStringLiteral("comichomepagesort_up.png"));
    sortRows();
    m_chapterListTableView->reloadData();
}

// Stable sort by index, so rows with equal indexes keep their relative order. Toggling twice gives
// lowest index first again.
void VEXOChapterManager::sortRows()
{
    const bool highestFirst = m_ascending;
    std::stable_sort(m_chapterList.begin(), m_chapterList.end(),
        [highestFirst](const VEXOChapterInfoDTO& a, const VEXOChapterInfoDTO& b) {
            return highestFirst ? a.index() > b.index() : a.index() < b.index();
        });
}

// The list ---------------------------------------------------------------------------

int VEXOChapterManager::numberOfRowsInSection(platform::TableView*, int)
{
    return int(m_chapterList.size());
}

qreal VEXOChapterManager::heightForRowAtIndexPath(platform::TableView*, const platform::IndexPath& indexPath)
{
    // Out-of-range rows get the default height; other rows let the cell size itself.
    if (indexPath.row < 0 || indexPath.row >= m_chapterList.size())
        return VEXOChapterPanelCell::kRowHeight;
    return VEXOChapterPanelCell::rowHeight(m_chapterList.at(indexPath.row));
}

platform::TableViewCell* VEXOChapterManager::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    // Reuses a "chaterTable" cell when the list has one free, and builds a new cell otherwise.
    auto* cell = qobject_cast<VEXOChapterPanelCell*>(tableView->dequeueReusableCell(QStringLiteral("chaterTable")));
    if (!cell)
        cell = new VEXOChapterPanelCell;
    // An out-of-range row gets a blank cell.
    if (indexPath.row < 0 || indexPath.row >= m_chapterList.size())
        return cell;
    const VEXOChapterInfoDTO& chapter = m_chapterList.at(indexPath.row);
    // The row is highlighted when its id equals m_currentChapterId. The badge is computed against
    // the current time, so a time-limited lock can change between reloads.
    cell->setChapter(chapter, chapter.chapterId() == m_currentChapterId,
        badgeFor(comicKind(), chapter, QDateTime::currentSecsSinceEpoch()), tableView->width());
    return cell;
}

void VEXOChapterManager::didSelectRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    // Taps are ignored while the panel slides out, and for out-of-range rows.
    if (m_closing || indexPath.row < 0 || indexPath.row >= m_chapterList.size())
        return;
    // A copy: the answers that follow rebuild the rows.
    const VEXOChapterInfoDTO row = m_chapterList.at(indexPath.row);
    chooseChapter(row);
}

void VEXOChapterManager::chooseChapter(const VEXOChapterInfoDTO& row)
{
    // The chosen id is recorded before the verdict, so later alert buttons, purchases and notices
    // act on this chapter.
    m_chapterId = row.chapterId();
    const VEXOChapterAccessChapter fields = VEXOChapterAccessChapter::of(row);
    const VEXOChapterAccessViewer viewer = VEXOChapterAccessViewer::current();
    // The rule decides from the comic kind, the chapter's fields, the current viewer and the
    // current time.
    switch (VEXOChapterAccessRule::access(comicKind(), fields, viewer, QDateTime::currentSecsSinceEpoch())) {
    // Opens the chapter in the reading screen, then closes the list.
    case VEXOChapterAccess::Allowed:
        if (m_readHomeController)
            m_readHomeController->skipeToChapterWithChapterId(m_chapterId);
        mengbanBtnClick();
        return;
    case VEXOChapterAccess::SignIn: {
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        // The jump values are saved before the reading screen opens its user panel.
        global.user().setUserViewJumpType(1);
        global.user().setUserViewJumpIsTopupType(2);
        global.saveUserLater();
        // The reading screen's own user panel; the list stays open.
        if (m_readHomeController)
            m_readHomeController->openUserViewForSignIn();
        return;
    }
    // Each alert gets this object as its delegate; its button comes back through alertView.
    case VEXOChapterAccess::Offer:
        VEXOChapterAlerts::showChapterOffer(fields.price, this);
        return;
    case VEXOChapterAccess::CoinsShort:
        VEXOChapterAlerts::showCoinsShort(fields.price, viewer.coins, this);
        return;
    case VEXOChapterAccess::VipOffer:
        VEXOChapterAlerts::showVipOffer(this);
        return;
    case VEXOChapterAccess::Nothing:
        return;
    }
}

// Alerts and purchases ---------------------------------------------------------------

void VEXOChapterManager::alertView(platform::AlertView* alertView, int buttonIndex)
{
    if (m_closing)
        return;
    // The action depends on both the alert's tag and the pressed button. Nothing happens while the
    // panel is closing.
    switch (VEXOChapterAlerts::actionFor(alertView->tag(), buttonIndex)) {
    case VEXOChapterAlertAction::VipJump:
        openReaderUserViewForPurchase(1);
        return;
    case VEXOChapterAlertAction::CoinJump:
        // Only when coins are short for the whole book does the panel use its own user panel,
        // lowering the list beneath the dim layer. Other coin shortfalls use the reading screen's
        // panel.
        if (alertView->tag() == VEXOChapterAlertTagWholeBookShort) {
            // The panel's own user panel, on the dim layer above the list.
            createUserView();
            if (m_chaperView)
                m_chaperView->lower();
            if (auto* control = dynamic_cast<VEXOUserRootViewControl*>(m_userRootView.data()))
                control->pushPayVC(2);
        } else {
            openReaderUserViewForPurchase(2);
        }
        return;
    case VEXOChapterAlertAction::BuyChapter:
        buyChapters(BuyChapter, { m_chapterId });
        return;
    case VEXOChapterAlertAction::WholeBookOffer: {
        // Sums the prices of the whole-book chapters: chapters priced 10, 20 and 30 give 60. The
        // total is shown against the viewer's coins.
        int total = 0;
        for (const VEXOChapterInfoDTO& c : VEXOChapterAccessRule::wholeBookChapters(m_chapterList))
            total += c.price();
        VEXOChapterAlerts::showWholeBook(total, VEXOChapterAccessViewer::current().coins, this);
        return;
    }
    case VEXOChapterAlertAction::BuyWholeBook: {
        // The purchase covers the same chapter set that the whole-book offer priced.
        QStringList ids;
        for (const VEXOChapterInfoDTO& c : VEXOChapterAccessRule::wholeBookChapters(m_chapterList))
            ids << c.chapterId();
        buyChapters(BuyWholeBook, ids);
        return;
    }
    case VEXOChapterAlertAction::ReadBought:
        if (m_readHomeController)
            m_readHomeController->skipeToChapterWithChapterId(m_chapterId);
        mengbanBtnClick();
        return;
    case VEXOChapterAlertAction::Dismissed:
    case VEXOChapterAlertAction::None:
        return;
    }
}

// Does nothing once the screen is gone.
void VEXOChapterManager::openReaderUserViewForPurchase(int type)
{
    if (!m_readHomeController)
        return;
    m_readHomeController->openUserViewForPurchase(type);
    // Behind the pages, so that the reading screen's user panel shows.
    if (m_chaperView)
        m_chaperView->lower();
}

void VEXOChapterManager::buyChapters(int buyType, const QStringList& chapterIds)
{
    // An empty id list starts no purchase and leaves the state unchanged.
    if (chapterIds.isEmpty())
        return;
    m_comicChapter_Array = chapterIds;
    // The prices as the list holds them when the answer arrives, copied on
    // the main thread before the comic answer that follows rebuilds it.
    const bool sent = m_buyChapterService->buy(m_comicId, chapterIds, [this] {
        QList<VEXOChapterPrice> prices;
        prices.reserve(m_chapterList.size());
        for (const VEXOChapterInfoDTO& c : m_chapterList)
            prices.append({ c.chapterId(), c.price() });
        return prices;
    });
    // m_buyType is set only when the request went out, so comicAnswered confirms only purchases
    // that were sent. A failed send drops the pending ids.
    if (sent)
        m_buyType = buyType;
    else
        m_comicChapter_Array.clear();
}

void VEXOChapterManager::purchaseAnswered(bool bought)
{
    // The pending ids are cleared on either outcome. A failure resets the buy type, so no
    // confirmation follows.
    m_comicChapter_Array.clear();
    if (!bought) {
        m_buyType = BuyNone;
        return;
    }
    // The fresh purchase states; the notice follows with the answer. Until
    // then the rows still offer what was just bought, so the app's busy
    // indicator keeps them from a second purchase.
    m_updatingAfterPurchase = true;
    VEXOApplicationShell::shared().showOrvoProgressHUD(QStringLiteral("正在更新数据"));
    // The refresh replaces any comic request already running. Its answer clears the busy indicator
    // and shows the confirmation.
    if (m_getComicBasicInfoService->isRunning())
        m_getComicBasicInfoService->cancelRequest();
    m_getComicBasicInfoService->setComicId(m_comicId);
    m_getComicBasicInfoService->asynchronousRequestWithDelegate(this);
}

void VEXOChapterManager::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    // Answers from any other service are ignored.
    if (service == m_getComicBasicInfoService.get())
        comicAnswered(error);
}

void VEXOChapterManager::comicAnswered(const QString& error)
{
    showLoading(false);
    // std::exchange clears the flag as it reads it, so the busy indicator closes once per refresh.
    if (std::exchange(m_updatingAfterPurchase, false))
        VEXOApplicationShell::shared().closeOrvoProgressHUD();
    // On error the old rows stay; only the log records it.
    if (!error.isEmpty())
        qWarning().noquote() << QStringLiteral("perror :%1").arg(error);
    else if (const std::optional<QJsonObject>& data = m_getComicBasicInfoService->data())
        parseData(*data);
    // A purchase went through even when the list could not be refreshed:
    // the reader is told so either way.
    const int buyType = m_buyType;
    // The buy type is reset before the notices, so a later comic answer does not confirm the same
    // purchase again.
    m_buyType = BuyNone;
    if (buyType == BuyChapter) {
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("BuySuccessPost"));
        VEXOChapterAlerts::showBought(this);
    } else if (buyType == BuyWholeBook) {
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("BuySuccessPost"));
        VEXOChapterAlerts::showNotice(QStringLiteral("漫画购买成功"), QStringLiteral("提示"));
    }
}

// User panel and closing -------------------------------------------------------------

void VEXOChapterManager::createUserView()
{
    // At most one panel user panel exists at a time, and only while the dim layer exists.
    if (m_userRootView || !m_mengbanView)
        return;
    const bool portrait = orientationState() == 0;
    QWidget* panel = VEXOScreenMakers::makeUserRootView(userViewFrame(portrait), m_mengbanView);
    if (!panel)
        return;
    // The delegate receives cancleButton when the user panel asks to close.
    if (auto* control = dynamic_cast<VEXOUserRootViewControl*>(panel))
        control->setDelegate(this);
    panel->setGeometry(userViewFrame(portrait));
    panel->show();
    panel->raise();
    m_userRootView = panel;
}

void VEXOChapterManager::cancleButton()
{
    qDebug() << "cancleButton";
    if (m_userRootView) {
        m_userRootView->hide();
        m_userRootView->deleteLater();
        m_userRootView = nullptr;
    }
    mengbanBtnClick();
}

void VEXOChapterManager::jumpChapter()
{
    if (m_closing)
        return;
    // With no chapter chosen, the list stays open and only reloads the rows.
    if (m_chapterId.isEmpty()) {
        // Signed in or out with nothing chosen: purchase states for the
        // user now signed in.
        beginRuquestData();
        return;
    }
    if (m_readHomeController)
        m_readHomeController->skipeToChapterWithChapterId(m_chapterId);
    mengbanBtnClick();
}

void VEXOChapterManager::cancleButtonSuccess()
{
    if (m_closing)
        return;
    if (m_userRootView) {
        m_userRootView->hide();
        m_userRootView->deleteLater();
        m_userRootView = nullptr;
    }
    // The id is copied before closing, and the jump follows the close.
    const QString chosen = m_chapterId;
    mengbanBtnClick();
    if (!chosen.isEmpty() && m_readHomeController)
        m_readHomeController->skipeToChapterWithChapterId(chosen);
}

void VEXOChapterManager::mengbanBtnClick()
{
    if (m_closing)
        return;
    m_closing = true;
    if (m_mengbanBtn)
        m_mengbanBtn->setEnabled(false);
    // The keys go back to the pages as the panel slides away.
    VEXOReaderPanels::setHoldsPageKeys(m_mengbanView, false);
    VEXOReaderPanels::setHoldsPageKeys(m_chaperView, false);
    // The dim layer's width picks the strip: 768 gives the portrait strip at x 768, and any other
    // width the landscape strip at 1024.
    const bool narrow = m_mengbanView && m_mengbanView->width() == 768;
    const QRect end = closedFrame(narrow);
    const QPointer<QWidget> panel = m_chaperView;
    platform::animate(this, 0.35, platform::Curve::Linear, [panel, end](platform::Animator& a) {
        if (panel)
            a.geometry(panel, end);
    });
    // The views go with the panel object, once, whatever closed it.
    QTimer::singleShot(platform::scaledMilliseconds(0.36), this, [this] { deleteLater(); });
    // Tells the reading screen that the list is closing.
    if (m_readHomeController)
        m_readHomeController->cancleButton();
}
