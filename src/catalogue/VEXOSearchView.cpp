#include "catalogue/VEXOSearchView.h"

#include "catalogue/VEXOCatalogueUtility.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOSaveFailure.h"
#include "common/VEXOUtility.h"
#include "model/VEXOHistory.h"
#include "platform/Fonts.h"
#include "platform/ThreadHandOff.h"
#include "store/VEXOPersistenceManager.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

const QString VEXOSearchView::kPlaceholder
    = QStringLiteral("搜索你喜欢的作品或作者......") + QString(66, QLatin1Char(' '));

VEXOSearchView::VEXOSearchView(const QRect& frame, VEXORootScreen* rootViewController, QWidget* parent)
    : VEXOFatherView(frame, parent)
    , m_root(rootViewController)
{
    // The history panel comes first, under the cloud and the results.
    m_searchHistoryView = new VEXOSearchHistoryView(areaBelowHeadBar(), this);
    m_searchHistoryView->setDelegate(this);
    m_searchHistoryView->show();
    m_history = &VEXOPersistenceManager::getPersistenceManager().loadSearchHistory();

    // The search bar: a rounded white field over the head bar's own
    // background.
    m_searchBarView = new QWidget(headView());
    m_searchField = new QLineEdit(m_searchBarView);
    // The spaces that follow the text served to push it to the left of a
    // centring bar; this field is left-aligned, and with them the text would
    // be cut short with an ellipsis.
    m_searchField->setPlaceholderText(kPlaceholder.trimmed());
    m_searchField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_searchField->setClearButtonEnabled(true);
    // Only a tap puts the caret here. Focus handed on along the window's
    // chain (an alert or panel closing over another screen) would select the
    // whole text and show it highlighted behind that screen.
    m_searchField->setFocusPolicy(Qt::ClickFocus);
    m_searchField->setFont(platform::Fonts::helvetica(15));
    m_searchField->setStyleSheet(QStringLiteral(
        "QLineEdit { background: white; border: 1px solid rgb(190, 190, 190); border-radius: 14px; "
        "padding: 0 10px; color: black; }"));
    connect(m_searchField, &QLineEdit::textEdited, this, &VEXOSearchView::textDidChange);
    connect(m_searchField, &QLineEdit::returnPressed, this, &VEXOSearchView::searchBarSearchButtonClicked);
    layoutSearchBar();
    qApp->installEventFilter(this);
}

VEXOSearchView::~VEXOSearchView()
{
    m_getCloudTagSerVice.cancelRequest();
    m_getSearchKeyword.cancelRequest();
}

QRect VEXOSearchView::areaBelowHeadBar() const
{
    const int top = headView()->y() + headView()->height();
    return QRect(0, top, width(), height() - top);
}

void VEXOSearchView::layoutSearchBar()
{
    m_searchBarView->setGeometry(headView()->rect());
    m_searchField->setGeometry(m_searchBarView->rect().adjusted(8, 8, -8, -8));
}

void VEXOSearchView::resizeEvent(QResizeEvent* event)
{
    VEXOFatherView::resizeEvent(event);
    if (m_searchBarView)
        layoutSearchBar();
}

void VEXOSearchView::hideKeyboard()
{
    m_searchField->clearFocus();
}

bool VEXOSearchView::eventFilter(QObject* watched, QEvent* event)
{
    // A touch that ends anywhere on this screen but the search bar puts the
    // keyboard away.
    // Filters every event of the main thread's loop, queued calls of other
    // threads among them (see deliveredEventType).
    if (platform::deliveredEventType(event) == QEvent::MouseButtonRelease && m_searchField->hasFocus()) {
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && isAncestorOf(target) && target != m_searchField && !m_searchField->isAncestorOf(target))
            hideKeyboard();
    }
    return VEXOFatherView::eventFilter(watched, event);
}

void VEXOSearchView::begainRequestData()
{
    m_getCloudTagSerVice.asynchronousRequestWithDelegate(this);
    m_wait.show(this);
}

void VEXOSearchView::begainRequestSearchListData(const QString& keyword)
{
    m_getSearchKeyword.setPage(1);
    m_getSearchKeyword.setKeywordString(keyword);
    m_getSearchKeyword.asynchronousRequestWithDelegate(this);
    m_wait.show(this);
}

void VEXOSearchView::textDidChange(const QString& text)
{
    if (text.isEmpty()) {
        if (m_cloudTagView) {
            m_cloudTagView->show();
            m_cloudTagView->raise();
        }
        return;
    }
    // The whole history, whatever was typed.
    m_searchHistoryView->setSearchHistoryArray(m_history->getAllSearchHistory());
    if (m_history->getAllSearchHistory().isEmpty())
        return;
    m_searchHistoryView->positionWithRect(QRect(33, 0, m_searchHistoryView->width() - 66, 195));
    m_searchHistoryView->show();
    m_searchHistoryView->raise();
}

void VEXOSearchView::searchBarSearchButtonClicked()
{
    hideKeyboard();
    const QString keyword = m_searchField->text();
    const QStringList kept = m_history->historyListArray();
    m_history->addSearchKey(keyword);
    const QStringList added = m_history->historyListArray();
    // Saved off the main thread; the notice comes after the search's wait
    // mark, so that it lies over it.
    VEXOPersistenceManager::getPersistenceManager().saveSearchHistoryLater(this, [this, kept, added](bool stored) {
        if (stored)
            return;
        // The history shows what the next start reads.
        if (m_history->historyListArray() == added)
            m_history->setHistoryListArray(kept);
        VEXOSaveFailure::showOncePerRun(this, QStringLiteral("搜索记录未能保存"), QStringLiteral("搜索记录保存失败"));
    });
    begainRequestSearchListData(keyword);
    m_searchHistoryView->hide();
}

void VEXOSearchView::enterComicList(const QString& keyword)
{
    hideKeyboard();
    begainRequestSearchListData(keyword);
    m_searchField->setText(keyword);
}

void VEXOSearchView::enterComicListHistory(const QString& keyword)
{
    enterComicList(keyword);
}

void VEXOSearchView::clearnAllSearchHistory()
{
    clearSearchHistory();
}

void VEXOSearchView::clearSearchHistory()
{
    const QStringList kept = m_history->historyListArray();
    m_history->cleanAllSearchHistory();
    m_searchHistoryView->setSearchHistoryArray(m_history->getAllSearchHistory());
    // Saved off the main thread: the list is empty at once, and back when
    // the clear could not be kept.
    VEXOPersistenceManager::getPersistenceManager().saveSearchHistoryLater(this, [this, kept](bool stored) {
        if (stored || !m_history->historyListArray().isEmpty())
            return;
        // Still there at the next start: the list shows it.
        m_history->setHistoryListArray(kept);
        m_searchHistoryView->setSearchHistoryArray(kept);
        // Its clear button back, where it was.
        m_searchHistoryView->positionWithRect(m_searchHistoryView->searchHistoryTable()->geometry());
        VEXOSaveFailure::show(this, QStringLiteral("未能清空搜索记录"), QStringLiteral("清空搜索记录失败，请稍后重试"));
    });
}

void VEXOSearchView::comicListInView()
{
    // The opener has already slid the root screen aside. Behind the page the
    // field shows no selection.
    hideKeyboard();
    m_searchField->deselect();
}

void VEXOSearchView::comiclistOutView()
{
    hideKeyboard();
    if (VEXOFatherViewDelegate* father = delegate())
        father->fatherToucuOutView();
}

void VEXOSearchView::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    // An answer that is no list (an error page, a cut-off or wrongly shaped
    // answer) is the server's fault: said as such, never shown as "nothing
    // found" or an empty cloud.
    if (!m_getCloudTagSerVice.isRunning() && !m_getSearchKeyword.isRunning())
        m_wait.hide();
    if (error.isEmpty() && !service->hasUsableReply()) {
        VEXOUtility::requestAtlerMessage(QStringLiteral("请求服务器失败，网络信号不是太好哟~"),
            QStringLiteral("温馨提醒"), nullptr);
        return;
    }
    if (!error.isEmpty()) {
        const bool online = VEXOCatalogueUtility::isExistenceNetwork();
        VEXOUtility::requestAtlerMessage(online ? QStringLiteral("请求服务器失败，网络信号不是太好哟~")
                                                : QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"),
            QStringLiteral("温馨提醒"), nullptr);
        return;
    }
    if (service == &m_getCloudTagSerVice) {
        m_getCloudTagArray = m_getCloudTagSerVice.tagList();
        if (!m_cloudTagView) {
            m_cloudTagView = new VEXOCloudTagView(areaBelowHeadBar(), this);
            m_cloudTagView->setDelegate(this);
            m_cloudTagView->show();
        }
        m_cloudTagView->setComicCloudTagList(m_getCloudTagArray);
        m_cloudTagView->cloudViewToOrientation(m_orientation);
        m_cloudTagView->raise();
        return;
    }
    if (service == &m_getSearchKeyword) {
        m_getSearchListArray = m_getSearchKeyword.searchArray();
        if (!m_comicListView) {
            const QRect area = areaBelowHeadBar();
            m_comicListView = new VEXOComicListView(
                QRect(0, area.y(), headView()->width(), area.height()), m_root, this);
            m_comicListView->setDelegate(this);
            m_comicListView->show();
        }
        // The results belong to the keyword that was sent, whatever the bar
        // holds by now.
        m_comicListView->setKeyString(m_getSearchKeyword.keywordString());
        m_comicListView->setComicListArray(m_getSearchListArray);
        m_comicListView->comicListToOrientation(m_orientation);
        m_comicListView->raise();
    }
}

void VEXOSearchView::searchToOrientation(int orientation)
{
    m_orientation = orientation;
    const QRect area = areaBelowHeadBar();
    // The history panel follows the screen's height too, so that nothing
    // behind it shows below it.
    m_searchHistoryView->setGeometry(area);
    if (m_cloudTagView) {
        m_cloudTagView->setGeometry(area);
        m_cloudTagView->cloudViewToOrientation(orientation);
    }
    if (m_comicListView) {
        m_comicListView->setGeometry(0, area.y(), headView()->width(), area.height());
        m_comicListView->comicListToOrientation(orientation);
    }
}
