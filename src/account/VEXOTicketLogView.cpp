#include "account/VEXOTicketLogView.h"

#include "account/VEXOTicketLogCell.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOUtility.h"
#include "model/VEXOReplyValue.h"
#include "platform/ViewStyle.h"
#include "service/VEXOTicket_logService.h"

#include <QPointer>

namespace {

constexpr int kStripHeight = 65;
constexpr int kPullDelayMs = 500;
constexpr int kRowHeight = 45;
// The site answers this many records a page; a list that holds exactly
// this many offers the next page.
constexpr int kPageSize = 30;

} // namespace

VEXOTicketLogView::VEXOTicketLogView(const QRect& frame, const VEXOTicketLogTexts& texts, QWidget* parent)
    : QWidget(parent)
    , m_texts(texts)
    , m_service(std::make_unique<VEXOTicket_logService>())
{
    setGeometry(frame);
    for (QTimer* t : { &m_pullDownTimer, &m_pullUpTimer }) {
        t->setSingleShot(true);
        t->setInterval(kPullDelayMs);
    }
    connect(&m_pullDownTimer, &QTimer::timeout, this, &VEXOTicketLogView::firstPageLoad);
    connect(&m_pullUpTimer, &QTimer::timeout, this, &VEXOTicketLogView::nextPageLoad);
}

VEXOTicketLogView::~VEXOTicketLogView()
{
    // The request goes with the list and no answer will close the
    // window-wide busy indicator of its load.
    if (m_pageInFlight != 0)
        VEXOApplicationShell::shared().closeOrvoProgressHUD();
}

bool VEXOTicketLogView::isLoading() const
{
    return m_pageInFlight != 0 || m_isPullDownRefresh || m_isPullUpRefresh || m_pullDownTimer.isActive()
        || m_pullUpTimer.isActive();
}

// Loads ---------------------------------------------------------------------

void VEXOTicketLogView::beginFirstPageRequest()
{
    if (isLoading())
        return;
    firstPageLoad();
}

void VEXOTicketLogView::beginNextPageRequest()
{
    if (isLoading())
        return;
    nextPageLoad();
}

void VEXOTicketLogView::firstPageLoad()
{
    // Only the first ask after the list was made (or pulled down, or after a
    // first page that did not come) is sent: a tab selected again shows
    // what its list holds.
    ++m_curRequestDataInt;
    if (m_curRequestDataInt > 1) {
        // A pull that led here must not stay in its loading state.
        if (m_isPullDownRefresh || m_isPullUpRefresh)
            doneWithRequest();
        return;
    }
    sendPage(1, m_texts.firstPageBusy);
}

void VEXOTicketLogView::nextPageLoad()
{
    const int page = m_requestDataInt + 1;
    QString busy = m_texts.nextPageBusy;
    busy.replace(QStringLiteral("%ld"), QString::number(page));
    sendPage(page, busy);
}

void VEXOTicketLogView::sendPage(int page, const QString& busyText)
{
    m_pageInFlight = page;
    appOrvoProgressHub(busyText);
    m_service->setTicketpage(page);
    m_service->setTicketType(m_texts.ticketType);
    m_service->asynchronousRequestWithDelegate(this);
}

void VEXOTicketLogView::appOrvoProgressHub(const QString& text)
{
    VEXOApplicationShell::shared().showOrvoProgressHUD(text);
}

void VEXOTicketLogView::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    if (service != m_service.get() || m_pageInFlight == 0)
        return;
    const int page = m_pageInFlight;
    m_pageInFlight = 0;
    if (!m_table)
        makeTable();
    VEXOApplicationShell& shell = VEXOApplicationShell::shared();

    if (!error.isEmpty() || !m_service->hasUsableReply()) {
        // Nothing usable arrived: the rows and the page counter stay, the
        // pull that asked ends, and a first page is asked for again next
        // time. An answer that is no record list (an error page, a cut-off
        // or wrongly shaped answer) is the server's fault: said as such,
        // never shown as an empty record list.
        if (page == 1)
            m_curRequestDataInt = 0;
        reloadData();
        doneWithRequest();
        shell.closeOrvoProgressHUD();
        if (error.isEmpty())
            VEXOUtility::requestAtlerMessage(QStringLiteral("请求服务器失败，网络信号不是太好哟~"),
                QStringLiteral("温馨提醒"), nullptr);
        emit loadFinished();
        return;
    }

    const std::optional<QJsonObject>& reply = m_service->data();
    if (page == 1) {
        clearRecords();
        m_requestDataInt = 0;
    }
    const QJsonObject object = reply.value_or(QJsonObject());
    if (VEXOReplyValue::integer(object, QStringLiteral("code")) != 1) {
        if (page == 1)
            m_curRequestDataInt = 0;
        VEXOUtility::requestAtlerMessage(VEXOReplyValue::text(object, QStringLiteral("message")),
            QStringLiteral("温馨提醒"), nullptr);
    } else {
        const int added = appendRecords(object);
        m_requestDataInt = page;
        if (recordCount() == kPageSize)
            initWithUpRefreshView();
        if (added == 0 && page != 1)
            shell.openOrvoProgressHUDView(m_texts.noMore, 1);
    }
    reloadData();
    doneWithRequest();
    shell.closeOrvoProgressHUD();
    emit loadFinished();
}

void VEXOTicketLogView::reloadData()
{
    if (!m_table)
        return;
    // The empty-state row fills the list and does not scroll.
    m_table->setScrollEnabled(recordCount() > 0);
    m_table->reloadData();
}

// The table and its strips ----------------------------------------------------

void VEXOTicketLogView::makeTable()
{
    m_table = new platform::TableView(this);
    m_table->setGeometry(0, 0, width(), height());
    m_table->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    platform::setBackgroundColor(m_table, Qt::transparent);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->show();
    initWithDownRefreshView();
}

void VEXOTicketLogView::initWithDownRefreshView()
{
    if (!m_pullDown) {
        const QRect frame(0, -kStripHeight, m_table->width(), kStripHeight);
        m_pullDown = new LumRefreshTableHeaderView(frame);
        m_pullDown->setDelegate(this);
        m_pullDown->setIsPullDownAndUp(true);
        m_table->addEdgeView(m_pullDown, QRectF(frame), true);
    }
    m_pullDown->refreshLastUpdatedDate();
}

void VEXOTicketLogView::initWithUpRefreshView()
{
    if (m_pullUp)
        return;
    const QRect frame(0, 0, m_table->width(), kStripHeight);
    m_pullUp = new LumRefreshTableHeaderView(frame);
    m_pullUp->setDelegate(this);
    m_pullUp->setIsPullDownAndUp(false);
    m_table->addEdgeView(m_pullUp, QRectF(frame), true);
}

LumRefreshTableHeaderView* VEXOTicketLogView::stripForDirection() const
{
    if (!m_table)
        return nullptr;
    return m_table->contentOffset().y() < 0 ? m_pullDown : m_pullUp;
}

void VEXOTicketLogView::doneWithRequest()
{
    m_isPullDownRefresh = false;
    m_isPullUpRefresh = false;
    if (m_pullDown && m_pullDown->state() == LumRefreshLoading)
        m_pullDown->lumRefreshScrollViewDataSourceDidFinishedLoading(m_table);
    // The footer also goes below the last row after every load.
    if (m_pullUp)
        m_pullUp->lumRefreshScrollViewDataSourceDidFinishedLoading(m_table);
}

void VEXOTicketLogView::scrollViewDidScroll(platform::ScrollView* scrollView)
{
    if (LumRefreshTableHeaderView* strip = stripForDirection())
        strip->lumRefreshScrollViewDidScroll(scrollView);
}

void VEXOTicketLogView::scrollViewDidEndDragging(platform::ScrollView* scrollView, bool)
{
    if (LumRefreshTableHeaderView* strip = stripForDirection())
        strip->lumRefreshScrollViewDidEndDragging(scrollView);
}

void VEXOTicketLogView::lumRefreshTableHeaderDidTriggerRefresh(LumRefreshTableHeaderView* view)
{
    // The strip that was let go tells the direction; its load starts half a
    // second later.
    if (view == m_pullDown) {
        m_curRequestDataInt = 0;
        m_isPullDownRefresh = true;
        m_pullDownTimer.start();
    } else {
        m_isPullUpRefresh = true;
        m_pullUpTimer.start();
    }
}

bool VEXOTicketLogView::lumRefreshTableHeaderDataSourceIsLoading(LumRefreshTableHeaderView*)
{
    // Either strip waits while any load of the list runs: one at a time.
    return isLoading();
}

std::optional<QDateTime> VEXOTicketLogView::lumRefreshTableHeaderDataSourceLastUpdated(LumRefreshTableHeaderView*)
{
    return QDateTime::currentDateTime();
}

// Rows ------------------------------------------------------------------------

int VEXOTicketLogView::numberOfRowsInSection(platform::TableView*, int)
{
    return qMax(1, recordCount());
}

platform::TableViewCell* VEXOTicketLogView::cellForRowAtIndexPath(platform::TableView* tableView,
    const platform::IndexPath& indexPath)
{
    if (recordCount() == 0) {
        platform::TableViewCell* cell = tableView->dequeueReusableCell(VEXOTicketLogEmptyCell::reuseIdentifier());
        return cell ? cell
                    : new VEXOTicketLogEmptyCell(tableView->width(), m_texts.emptyFirstLine, m_texts.emptySecondLine);
    }
    auto* cell = qobject_cast<VEXOTicketLogCell*>(tableView->dequeueReusableCell(VEXOTicketLogCell::reuseIdentifier()));
    if (!cell)
        cell = new VEXOTicketLogCell(width());
    const int row = indexPath.row;
    if (row >= 0 && row < recordCount())
        cell->setRecord(recordDate(row), recordName(row), recordNumber(row));
    return cell;
}

qreal VEXOTicketLogView::heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath&)
{
    return recordCount() > 0 ? kRowHeight : tableView->height();
}
