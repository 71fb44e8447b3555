#include "catalogue/VEXOSortView.h"

#include "catalogue/VEXOCatalogueUtility.h"
#include "catalogue/VEXOCataloguePictures.h"
#include "catalogue/VEXOSortCell.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOUtility.h"
#include "platform/Animation.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

#include <memory>

namespace {

const QString kListCellId = QStringLiteral("VEXOSortCell");
const QString kGridCellId = QStringLiteral("VEXOSortCommonCell");
constexpr qreal kPullThreshold = 65;

} // namespace

VEXOSortView::VEXOSortView(const QRect& frame, VEXORootScreen* rootController, QWidget* parent)
    : VEXOFatherView(frame, parent)
    , m_root(rootController)
{
    m_table = new platform::TableView(this);
    m_table->setGeometry(tableFrame());
    m_table->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_table->setAlwaysBounceVertical(true);
    platform::setBackgroundColor(m_table, Qt::white);

    m_layoutButton = new platform::ImageButton(headView());
    m_layoutButton->setGeometry(VEXOCatalogueUtility::frame(463, 9.5, 26, 28));
    connect(m_layoutButton, &QAbstractButton::clicked, this, &VEXOSortView::layoutBtn);

    m_header = new LumRefreshTableHeaderView(QRect(0, -65, m_table->width(), 65));
    m_header->setIsPullDownAndUp(true);
    m_header->setDelegate(this);
    m_table->addEdgeView(m_header, QRectF(0, -65, m_table->width(), 65), true);
    m_header->refreshLastUpdatedDate();

    // The menus exist from the start, so that the layout toggle and a grid
    // tap can always close them.
    buildMenus();
    // Into list mode.
    layoutBtn();

    for (QTimer* timer : { &m_pullTimer, &m_nextPageTimer, &m_menuTimer, &m_retryTimer })
        timer->setSingleShot(true);
    connect(&m_pullTimer, &QTimer::timeout, this, [this] {
        if (m_pullDown)
            reloadAfterFreshProbe();
        else
            requestNextPageData();
    });
    connect(&m_nextPageTimer, &QTimer::timeout, this, [this] {
        hideBusy();
        m_request.setPage(m_request.page() + 1);
        sendRequest();
    });
    connect(&m_menuTimer, &QTimer::timeout, this, [this] {
        hideBusy();
        begainRequestData();
    });
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        hideBusy();
        begainRequestData();
    });
}

VEXOSortView::~VEXOSortView()
{
    m_request.cancelRequest();
}

QRect VEXOSortView::tableFrame() const
{
    return QRect(0, 72, width(), height() - 65);
}

platform::ImageButton* VEXOSortView::headButton(int tag) const
{
    for (platform::ImageButton* button : m_headButtons) {
        if (platform::tag(button) == tag)
            return button;
    }
    return nullptr;
}

VEXONetWorkNoLinking* VEXOSortView::placeholder() const
{
    for (QObject* child : children()) {
        auto* view = qobject_cast<VEXONetWorkNoLinking*>(child);
        if (view && platform::tag(view) == kPlaceholderTag)
            return view;
    }
    return nullptr;
}

// Filters and requests --------------------------------------------------------

VEXOSortView::Filter VEXOSortView::currentFilter() const
{
    switch (m_comicCategory) {
    case 0: return { 0, m_comicTheme };
    case 1: return { 1, m_comicType };
    case 2: return { 2, m_comicSerial };
    case 3: return { 3, m_comicSort };
    default: return { m_comicCategory, 0 };
    }
}

VEXOSortView::Filter VEXOSortView::requestFilter() const
{
    switch (m_request.comicCategory()) {
    case 0: return { 0, m_request.comicTheme() };
    case 1: return { 1, m_request.comicType() };
    case 2: return { 2, m_request.comicSerial() };
    case 3: return { 3, m_request.comicSort() };
    default: return { m_request.comicCategory(), 0 };
    }
}

void VEXOSortView::cancelPending()
{
    ++m_askedReloads;
    m_pullTimer.stop();
    m_nextPageTimer.stop();
    m_menuTimer.stop();
    m_retryTimer.stop();
    hideBusy();
}

void VEXOSortView::reloadAfterFreshProbe()
{
    // A pull-down is a retry a person asks for: the network is asked again
    // first, so that the reload never trusts an answer from before the
    // network came back. Anything the screen starts meanwhile wins.
    const int asked = ++m_askedReloads;
    VEXOCatalogueUtility::probeNetworkAfresh(this, [this, asked](bool) {
        if (asked == m_askedReloads)
            begainRequestData();
    });
}

void VEXOSortView::begainRequestData()
{
    cancelPending();
    m_request.cancelRequest();
    // A remembered "no network" may date from before the network came back:
    // it is asked again before the person is told so. Anything the screen
    // starts meanwhile wins.
    const int asked = m_askedReloads;
    // Each start asks for itself (a newer one supersedes it by its number,
    // never by being refused while an older ask is on its way).
    auto* ask = new QObject(this);
    auto answered = std::make_shared<bool>(false);
    m_askingReload = asked;
    VEXOCatalogueUtility::askNetworkForRequest(ask, [this, ask, asked, answered](bool reachable) {
        *answered = true;
        ask->deleteLater();
        if (asked != m_askedReloads)
            return;
        m_askingReload = 0;
        sendFirstPage(reachable);
    });
    // While the site is asked afresh, the screen says it is loading.
    if (!*answered && !m_reloading && !m_reloadingUp)
        m_wait.show(this);
}

void VEXOSortView::sendFirstPage(bool reachable)
{
    if (!reachable) {
        VEXOUtility::requestAtlerMessage(
            QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"), QStringLiteral("温馨提醒"), nullptr);
        endLoading();
        return;
    }
    // A next page that was under way is dropped with the old list.
    if (m_reloadingUp) {
        m_reloadingUp = false;
        if (m_footer)
            m_footer->lumRefreshScrollViewDataSourceDidFinishedLoading(m_table);
    }
    switch (m_comicCategory) {
    case 0: m_request.setComicTheme(m_comicTheme); break;
    case 1: m_request.setComicType(m_comicType); break;
    case 2: m_request.setComicSerial(m_comicSerial); break;
    case 3: m_request.setComicSort(m_comicSort); break;
    default: break;
    }
    m_request.setComicCategory(m_comicCategory);
    m_request.setPage(0);
    m_request.setSize(kPageSize);
    sendRequest();
}

void VEXOSortView::requestNextPageData()
{
    showBusy();
    m_nextPageTimer.start(platform::scaledMilliseconds(2.0));
}

void VEXOSortView::sendRequest()
{
    m_sentFilter = requestFilter();
    m_sentPage = m_request.page();
    m_request.asynchronousRequestWithDelegate(this);
    // The overlay of the delay before the request has gone; a slow answer
    // never leaves a blank list.
    if (!m_reloading && !m_reloadingUp)
        m_wait.show(this);
}

void VEXOSortView::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    if (service != &m_request)
        return;
    // A reply for a filter the screen has left (a menu choice or a dock
    // switch still waiting for its restart) belongs to no list on screen.
    // An answer that is no comic list (an error page, a cut-off or wrongly
    // shaped answer) fails like a lost connection: it is the server's
    // fault, never "no more comics".
    const bool failed = !error.isEmpty() || !m_request.hasUsableReply();
    if (m_sentFilter != currentFilter()) {
        if (failed && m_sentPage > 0)
            m_request.setPage(m_sentPage - 1);
        endLoading();
        return;
    }
    if (failed) {
        // The failed page is asked for again by the next pull-up.
        if (m_sentPage > 0)
            m_request.setPage(m_sentPage - 1);
        showPlaceholder(!error.isEmpty() && !VEXOCatalogueUtility::isExistenceNetwork()
                ? QStringLiteral("请求服务器失败，点击屏幕重新请求哦~！")
                : QStringLiteral("请求服务器失败，网络信号不是太好哟~"));
        endLoading();
        return;
    }
    if (m_sentPage == 0)
        m_list.clear();
    m_list.append(m_request.comicList());
    if (m_request.comicList().isEmpty()) {
        platform::ProgressHUD* notice = platform::ProgressHUD::showText(
            this, QStringLiteral("该分类中优质漫画就这么多，看看其他分类O(∩_∩)O~"), 2.0);
        notice->setDimBackground(false);
    }
    m_comicTotal = m_request.totalCount();
    if (!m_bound) {
        m_bound = true;
        m_table->setDataSource(this);
        m_table->setDelegate(this);
    }
    m_table->reloadData();
    if (!m_list.isEmpty() && !m_footer) {
        m_footer = new LumRefreshTableHeaderView(QRect(0, 0, m_table->width(), 65));
        m_footer->setIsPullDownAndUp(false);
        m_footer->setDelegate(this);
        m_table->addEdgeView(m_footer, QRectF(0, 0, m_table->width(), 65), true);
        m_footer->show();
    }
    endLoading();
    // Fresh rows are never left hidden under an old failure.
    if (VEXONetWorkNoLinking* view = placeholder()) {
        view->hide();
        view->deleteLater();
    }
}

void VEXOSortView::endLoading()
{
    m_wait.hide();
    const bool down = m_reloading;
    const bool up = m_reloadingUp;
    m_reloading = false;
    m_reloadingUp = false;
    // The strips leave their loading state first: taking the inset back
    // scrolls the table, and a strip still loading would put it back.
    if (m_table->contentOffset().y() < 0 || down) {
        m_header->setState(LumRefreshNormal);
        m_header->lumRefreshScrollViewDataSourceDidFinishedLoading(m_table);
    }
    if (m_footer && (up || m_table->contentOffset().y() >= 0)) {
        m_footer->setState(LumRefreshNormal);
        m_footer->lumRefreshScrollViewDataSourceDidFinishedLoading(m_table);
    }
}

void VEXOSortView::showPlaceholder(const QString& message)
{
    VEXONetWorkNoLinking* view = placeholder();
    if (!view) {
        const int top = headView()->y() + headView()->height();
        view = new VEXONetWorkNoLinking(QRect(0, top, width(), height() - headView()->height()), this);
        view->setDelegate(this);
        platform::setTag(view, kPlaceholderTag);
        view->show();
    }
    view->raise();
    for (VEXOCategoryMenu* menu : { static_cast<VEXOCategoryMenu*>(m_theme), static_cast<VEXOCategoryMenu*>(m_serial),
             static_cast<VEXOCategoryMenu*>(m_sort) })
        menu->raise();
    view->contextLabel()->setText(message);
}

void VEXOSortView::siteCameBack(VEXONetWorkNoLinking* view)
{
    // A start the person asked for meanwhile is on its way: its answer
    // replaces the placeholder.
    if ((m_askingReload != 0 && m_askingReload == m_askedReloads) || m_request.isRunning() || m_retryTimer.isActive())
        return;
    removeNetWorkNoLinkingView(view);
}

void VEXOSortView::removeNetWorkNoLinkingView(VEXONetWorkNoLinking* view)
{
    showBusy();
    m_retryTimer.start(platform::scaledMilliseconds(2.0));
    if (view) {
        view->hide();
        view->deleteLater();
    }
}

void VEXOSortView::showBusy()
{
    if (!m_busy) {
        m_busy = platform::ProgressHUD::showHUDAddedTo(this, true);
        m_busy->setMode(platform::ProgressHUD::Mode::Indeterminate);
        m_busy->setLabelText(QStringLiteral("加载中..."));
        m_busy->setDimBackground(false);
    }
    m_busy->raise();
}

void VEXOSortView::hideBusy()
{
    if (m_busy)
        m_busy->hide(true);
    m_busy = nullptr;
}

// Pulls ----------------------------------------------------------------------

void VEXOSortView::scrollViewDidScroll(platform::ScrollView* scrollView)
{
    if (scrollView != m_table)
        return;
    const qreal y = m_table->contentOffset().y();
    if (y < 0 || !m_footer) {
        m_header->lumRefreshScrollViewDidScroll(m_table);
        return;
    }
    // A list shorter than the table pages only when pulled past the table's
    // own foot, not past the foot of its few rows.
    const qreal h = m_table->height();
    const qreal c = m_table->contentSize().height();
    const bool past = y + h > qMax(c, h) + kPullThreshold;
    if (past || m_footer->state() != LumRefreshNormal)
        m_footer->lumRefreshScrollViewDidScroll(m_table);
    if (!past && c < h && m_footer->state() == LumRefreshPulling)
        m_footer->setState(LumRefreshNormal);
}

void VEXOSortView::scrollViewDidEndDragging(platform::ScrollView* scrollView, bool)
{
    if (scrollView != m_table)
        return;
    const qreal y = m_table->contentOffset().y();
    if (y < 0 || !m_footer) {
        m_header->lumRefreshScrollViewDidEndDragging(m_table);
        return;
    }
    const qreal h = m_table->height();
    const qreal c = m_table->contentSize().height();
    if (y + h > qMax(c, h) + kPullThreshold)
        m_footer->lumRefreshScrollViewDidEndDragging(m_table);
}

void VEXOSortView::lumRefreshTableHeaderDidTriggerRefresh(LumRefreshTableHeaderView* view)
{
    const bool down = view == m_header;
    if (down)
        m_reloading = true;
    else
        m_reloadingUp = true;
    m_pullDown = down;
    m_pullTimer.start(platform::scaledMilliseconds(0.3));
}

bool VEXOSortView::lumRefreshTableHeaderDataSourceIsLoading(LumRefreshTableHeaderView* view)
{
    // No next page while the list starts over: its first page would be
    // cancelled by the next one.
    return view == m_header ? m_reloading : (m_reloading || m_reloadingUp);
}

std::optional<QDateTime> VEXOSortView::lumRefreshTableHeaderDataSourceLastUpdated(LumRefreshTableHeaderView*)
{
    return QDateTime::currentDateTime();
}

// Comics --------------------------------------------------------------------

void VEXOSortView::executeDown(QWidget*, const VEXOSortDTO& sortDTO)
{
    closemenuView();
    openComic(sortDTO);
}

void VEXOSortView::openComic(const VEXOSortDTO& comic)
{
    VEXOCatalogueUtility::openComic(this, comic.comicId(), this);
}

void VEXOSortView::removeComicHomePage(QWidget* comicHomePage)
{
    VEXOCatalogueUtility::removeComicPage(comicHomePage, delegate());
}

void VEXOSortView::sortToOrientation(int orientation)
{
    m_orientation = orientation;
    m_table->setGeometry(tableFrame());
    m_table->reloadData();
    VEXOCatalogueUtility::relayComicPage(orientation);
}

// Table ---------------------------------------------------------------------

int VEXOSortView::numberOfRowsInSection(platform::TableView*, int)
{
    if (m_sortTableType == 1)
        return int(m_list.size());
    return int((m_list.size() + 2) / 3);
}

qreal VEXOSortView::heightForRowAtIndexPath(platform::TableView*, const platform::IndexPath&)
{
    return m_sortTableType == 1 ? VEXOSortCell::kRowHeight : kGridRowHeight;
}

platform::TableViewCell* VEXOSortView::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    return m_sortTableType == 1 ? listCell(tableView, indexPath.row) : gridCell(tableView, indexPath.row);
}

platform::TableViewCell* VEXOSortView::listCell(platform::TableView* tableView, int row)
{
    auto* cell = qobject_cast<VEXOSortCell*>(tableView->dequeueReusableCell(kListCellId));
    if (!cell) {
        cell = new VEXOSortCell(kListCellId);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::Gray);
    }
    cell->setIsFinshHidden(m_comicCategory == 2 && m_comicSerial == 1);
    cell->setBand(row % 3);
    if (row >= 0 && row < m_list.size())
        cell->setComicList(m_list.at(row));
    return cell;
}

platform::TableViewCell* VEXOSortView::gridCell(platform::TableView* tableView, int row)
{
    platform::TableViewCell* cell = tableView->dequeueReusableCell(kGridCellId);
    if (!cell) {
        cell = new platform::TableViewCell(kGridCellId);
        cell->setBackgroundColor(Qt::white);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        auto* band = new platform::ImageView(cell->contentView());
        platform::setTag(band, kGridBandTag);
        band->setGeometry(0, 147, width(), 53);
        static constexpr qreal kX[] = { 47, 184.4, 321.8 };
        for (int i = 0; i < 3; ++i) {
            auto* item = new VEXOCommonCell(
                VEXOCatalogueUtility::frame(kX[i], 10, VEXOCommonCell::kWidth, VEXOCommonCell::kHeight),
                cell->contentView());
            platform::setTag(item, kFirstGridItemTag + i);
            item->setDelegate(this);
        }
    }
    static const QString kBands[] = { QStringLiteral("fboytableline.png"), QStringLiteral("boolshelfline1.png"),
        QStringLiteral("boytableline.png") };
    static constexpr qreal kY[] = { 9, 11, 9 };
    auto* band = static_cast<platform::ImageView*>(platform::viewWithTag(cell->contentView(), kGridBandTag));
    band->setGeometry(0, 147, width(), 53);
    VEXOCataloguePictures::showPicture(band, kBands[row % 3]);
    for (int i = 0; i < 3; ++i) {
        auto* item = static_cast<VEXOCommonCell*>(platform::viewWithTag(cell->contentView(), kFirstGridItemTag + i));
        static constexpr qreal kX[] = { 47, 184.4, 321.8 };
        item->setGeometry(VEXOCatalogueUtility::frame(kX[i], kY[row % 3], VEXOCommonCell::kWidth,
            VEXOCommonCell::kHeight));
        const int index = row * 3 + i;
        // A spare item of the last row shows and opens nothing.
        if (index < m_list.size())
            item->setclick(m_list.at(index));
        else
            item->clearRecord();
        item->raise();
    }
    return cell;
}

void VEXOSortView::didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath)
{
    if (m_sortTableType != 1)
        return;
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_list.size())
        return;
    openComic(m_list.at(indexPath.row));
}
