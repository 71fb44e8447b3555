#include "catalogue/VEXORecommentView.h"

#include "catalogue/VEXOCatalogueUtility.h"
#include "catalogue/VEXOCataloguePictures.h"
#include "catalogue/VEXORecommendSvrollVIew.h"
#include "common/VEXORootScreen.h"
#include "platform/Animation.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/ProgressHUD.h"
#include "platform/TimeOutScale.h"
#include "platform/ViewStyle.h"
#include "platform/ViewTag.h"

namespace {

const QString kCellId = QStringLiteral("recommentCell");
const QColor kChosenTabColour = platform::rgb(102, 166, 1);

struct Tab {
    int tag;
    const char16_t* title;
    qreal x;
    int category;
    int value;
};

// The filter of each tab: hot by weekly popularity, new by page comments,
// then serialising and finished.
constexpr Tab kTabs[] = {
    { 2000, u"热门", 50, 3, 5 },
    { 2001, u"新作", 164, 3, 2 },
    { 2002, u"连载", 278, 2, 0 },
    { 2003, u"完结", 392, 2, 1 },
};

const Tab* tabOf(int tag)
{
    for (const Tab& t : kTabs) {
        if (t.tag == tag)
            return &t;
    }
    return nullptr;
}

} // namespace

VEXORecommentView::VEXORecommentView(const QRect& frame, VEXORootScreen* rootController, QWidget* parent)
    : VEXOFatherView(frame, parent)
    , m_root(rootController)
{
    m_highlight = new platform::ImageView(headView());
    m_highlight->setImageNamed(QStringLiteral("recommendbtnbackground.png"));
    m_highlight->setGeometry(VEXOCatalogueUtility::frame(50.1, 9.5, 68, 28));
    for (const Tab& t : kTabs) {
        auto* label = new VEXORecommendButton(headView());
        platform::setTag(label, t.tag);
        label->setText(QString::fromUtf16(t.title));
        label->setGeometry(VEXOCatalogueUtility::frame(t.x, 8.5, 68, 28));
        label->setDelegate(this);
        m_tabs.append(label);
    }
    markChosenTab();

    m_table = new platform::TableView(this);
    m_table->setGeometry(tableFrame());
    m_table->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_table->setAlwaysBounceVertical(true);
    platform::setBackgroundColor(m_table, Qt::white);

    for (QTimer* timer : { &m_pullTimer, &m_retryTimer })
        timer->setSingleShot(true);
    connect(&m_pullTimer, &QTimer::timeout, this, &VEXORecommentView::begainRequestData);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        hideBusy();
        switchRecommentView(m_retryTab);
    });
    // A build under a sanitizer draws each turn's slide so slowly that a
    // banner turning every five seconds of real time would never rest: its
    // time on show grows with the build, as a notice's does.
    m_bannerTimer.setInterval(platform::scaledTimeOut(kBannerIntervalMs));
    connect(&m_bannerTimer, &QTimer::timeout, this, &VEXORecommentView::timerTurnNext);

    m_header = new LumRefreshTableHeaderView(QRect(0, -65, m_table->width(), 65));
    m_header->setIsPullDownAndUp(true);
    m_header->setDelegate(this);
    m_table->addEdgeView(m_header, QRectF(0, -65, m_table->width(), 65), true);
    m_header->refreshLastUpdatedDate();
    switchRecommentView(kFirstTab);
}

VEXORecommentView::~VEXORecommentView()
{
    m_bannerTimer.stop();
    m_request.cancelRequest();
}

int VEXORecommentView::headBarBottom() const
{
    return headView()->y() + headView()->height();
}

QRect VEXORecommentView::tableFrame() const
{
    return QRect(0, headBarBottom() + 1, width(), height() - headBarBottom() - 1);
}

VEXORecommendButton* VEXORecommentView::tabLabel(int tag) const
{
    for (VEXORecommendButton* label : m_tabs) {
        if (platform::tag(label) == tag)
            return label;
    }
    return nullptr;
}

VEXONetWorkNoLinking* VEXORecommentView::placeholder() const
{
    for (QObject* child : children()) {
        auto* view = qobject_cast<VEXONetWorkNoLinking*>(child);
        if (view && platform::tag(view) == kPlaceholderTag)
            return view;
    }
    return nullptr;
}

// Tabs and requests ----------------------------------------------------------

void VEXORecommentView::switchRecommentView(int tag)
{
    // Every load here is one a person asked for (a tab, a pull, a retry) or
    // the screen's first: the network is asked afresh, never taken from an
    // answer older than the wish. Only the newest ask goes on.
    const int asked = ++m_askedLoads;
    m_askingLoad = asked;
    VEXOCatalogueUtility::probeNetworkAfresh(this, [this, tag, asked](bool reachable) {
        if (asked != m_askedLoads)
            return;
        m_askingLoad = 0;
        sendTab(tag, reachable);
    });
}

void VEXORecommentView::sendTab(int tag, bool reachable)
{
    if (!reachable) {
        showPlaceholder(QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"), tag);
        endLoading();
        return;
    }
    if (const Tab* t = tabOf(tag)) {
        m_request.setComicCategory(t->category);
        if (t->category == 3)
            m_request.setComicSort(t->value);
        else
            m_request.setComicSerial(t->value);
    }
    m_sentTab = tag;
    m_request.asynchronousRequestWithDelegate(this);
    // From the first moment: a slow answer never leaves a blank home.
    if (!m_reloadingUp)
        m_wait.show(this);
}

void VEXORecommentView::recommendLabel(VEXORecommendButton*, int labelTag)
{
    if (labelTag == m_currentTab || !tabOf(labelTag))
        return;
    m_currentTab = labelTag;
    markChosenTab();
    const QRect to = VEXOCatalogueUtility::frame(50.1 + 114.1 * (labelTag - kFirstTab), 10.5, 68, 28);
    platform::animate(this, 0.2, platform::Curve::EaseInOut,
        [&](platform::Animator& a) { a.geometry(m_highlight, to); });
    // The list of the tab before stays until this tab's reply replaces it.
    switchRecommentView(labelTag);
}

void VEXORecommentView::markChosenTab()
{
    // The other tabs are white on the green bar; the chosen one lies on the
    // white highlight, where white would not show.
    for (VEXORecommendButton* label : m_tabs)
        label->setTextColor(platform::tag(label) == m_currentTab ? kChosenTabColour : QColor(Qt::white));
}

void VEXORecommentView::begainRequestData()
{
    switchRecommentView(m_currentTab);
}

void VEXORecommentView::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    if (service != &m_request)
        return;
    // Only the highlighted tab's comics are ever shown.
    if (m_sentTab != m_currentTab) {
        endLoading();
        return;
    }
    // An answer that is no comic list (an error page, a cut-off or wrongly
    // shaped answer) fails like a lost connection, never as an empty home.
    if (!error.isEmpty() || !m_request.hasUsableReply()) {
        showPlaceholder(QStringLiteral("请求服务器失败，网络信号不是太好哟~"), m_currentTab);
        endLoading();
        return;
    }
    m_list = m_request.recommentArray();
    m_slides = m_request.slideArray();
    // The pictures are always those of the slides a tap opens.
    if (m_banner)
        initScrollPage();
    else
        initHeadView();
    if (!m_bound) {
        m_bound = true;
        m_table->setDataSource(this);
        m_table->setDelegate(this);
    }
    m_table->reloadData();
    endLoading();
    if (VEXONetWorkNoLinking* view = placeholder()) {
        view->hide();
        view->deleteLater();
    }
}

void VEXORecommentView::endLoading()
{
    m_wait.hide();
    const bool wasLoading = m_reloadingUp;
    m_reloadingUp = false;
    if (wasLoading || m_table->contentInset().top() > 0) {
        // Out of its loading state first: taking the inset back scrolls the
        // table, and a header still loading would put it back.
        m_header->setState(LumRefreshNormal);
        m_header->lumRefreshScrollViewDataSourceDidFinishedLoading(m_table);
    }
}

void VEXORecommentView::showPlaceholder(const QString& message, int tab)
{
    VEXONetWorkNoLinking* view = placeholder();
    if (!view) {
        view = new VEXONetWorkNoLinking(
            QRect(0, headBarBottom(), width(), height() - headView()->height()), this);
        view->setDelegate(this);
        platform::setTag(view, kPlaceholderTag);
        view->show();
    }
    view->raise();
    view->contextLabel()->setText(message);
    view->setAtag(tab);
}

void VEXORecommentView::siteCameBack(VEXONetWorkNoLinking* view)
{
    // A load the person asked for meanwhile (a tab, a pull, a retry) is on
    // its way: its answer replaces the placeholder.
    if (m_askingLoad != 0 || m_request.isRunning() || m_retryTimer.isActive())
        return;
    removeNetWorkNoLinkingView(view);
}

void VEXORecommentView::removeNetWorkNoLinkingView(VEXONetWorkNoLinking* view)
{
    m_retryTab = view ? view->atag() : m_currentTab;
    showBusy();
    m_retryTimer.start(platform::scaledMilliseconds(2.0));
    if (view) {
        view->hide();
        view->deleteLater();
    }
}

void VEXORecommentView::showBusy()
{
    if (!m_busy) {
        m_busy = platform::ProgressHUD::showHUDAddedTo(this, true);
        m_busy->setMode(platform::ProgressHUD::Mode::Indeterminate);
        m_busy->setLabelText(QStringLiteral("加载中..."));
        m_busy->setDimBackground(false);
    }
    m_busy->raise();
}

void VEXORecommentView::hideBusy()
{
    if (m_busy)
        m_busy->hide(true);
    m_busy = nullptr;
}

// Pull-down -------------------------------------------------------------------

void VEXORecommentView::lumRefreshTableHeaderDidTriggerRefresh(LumRefreshTableHeaderView*)
{
    m_reloadingUp = true;
    m_pullTimer.start(platform::scaledMilliseconds(0.3));
}

bool VEXORecommentView::lumRefreshTableHeaderDataSourceIsLoading(LumRefreshTableHeaderView*)
{
    return m_reloadingUp;
}

std::optional<QDateTime> VEXORecommentView::lumRefreshTableHeaderDataSourceLastUpdated(LumRefreshTableHeaderView*)
{
    return QDateTime::currentDateTime();
}

void VEXORecommentView::scrollViewDidEndDragging(platform::ScrollView* scrollView, bool)
{
    if (scrollView == m_table)
        m_header->lumRefreshScrollViewDidEndDragging(m_table);
}

// Comics ---------------------------------------------------------------------

void VEXORecommentView::touchImageView(const VEXORecommentDTO& recommentDTO)
{
    VEXOCatalogueUtility::openComic(this, recommentDTO.comicId(), this);
}

void VEXORecommentView::removeComicHomePage(QWidget* comicHomePage)
{
    VEXOCatalogueUtility::removeComicPage(comicHomePage, delegate());
}

void VEXORecommentView::recommendToOrientation(int orientation)
{
    m_orientation = orientation;
    m_table->setGeometry(tableFrame());
    VEXOCatalogueUtility::relayComicPage(orientation);
    m_table->reloadData();
}

// Table ---------------------------------------------------------------------

int VEXORecommentView::numberOfRowsInSection(platform::TableView*, int)
{
    return int((m_list.size() + 2) / 3);
}

qreal VEXORecommentView::heightForRowAtIndexPath(platform::TableView*, const platform::IndexPath&)
{
    return kRowHeight;
}

platform::TableViewCell* VEXORecommentView::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    static constexpr qreal kMadeX[] = { 49, 186.4, 323.8 };
    static constexpr qreal kX[] = { 47, 184.4, 321.8 };
    static constexpr qreal kWidths[] = { 142.4, 142, 142.4 };
    static constexpr qreal kTileHeight = 177.65;
    platform::TableViewCell* cell = tableView->dequeueReusableCell(kCellId);
    if (!cell) {
        cell = new platform::TableViewCell(kCellId);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        cell->setBackgroundColor(Qt::white);
        auto* band = new platform::ImageView(cell->contentView());
        platform::setTag(band, kRowBandTag);
        for (int i = 0; i < 3; ++i) {
            auto* tile = new VEXORecommentCell(
                VEXOCatalogueUtility::frame(kMadeX[i], 10, kWidths[i], kTileHeight), cell->contentView());
            platform::setTag(tile, kFirstTileTag + i);
            tile->setDelegate(this);
        }
    }
    const int row = indexPath.row;
    static const QString kBands[] = { QStringLiteral("boolshelfline1.png"), QStringLiteral("boytableline.png"),
        QStringLiteral("fboytableline.png") };
    static constexpr qreal kY[] = { 10.5, 8, 8 };
    auto* band = static_cast<platform::ImageView*>(platform::viewWithTag(cell->contentView(), kRowBandTag));
    band->setGeometry(0, 147, width(), 53);
    VEXOCataloguePictures::showPicture(band, kBands[row % 3]);
    for (int i = 0; i < 3; ++i) {
        auto* tile = static_cast<VEXORecommentCell*>(platform::viewWithTag(cell->contentView(), kFirstTileTag + i));
        tile->setGeometry(VEXOCatalogueUtility::frame(kX[i], kY[row % 3], kWidths[i], kTileHeight));
        const int index = row * 3 + i;
        // A spare tile of the last row shows and opens nothing.
        if (index < m_list.size())
            tile->setRecommentDTO(m_list.at(index));
        else
            tile->clearRecord();
        tile->raise();
    }
    return cell;
}
