#pragma once

#include "comic/VEXOCommentaryReplyDetailView.h"
#include "comic/VEXORootCommentOrShareView.h"
#include "common/LumRefreshTableHeaderView.h"
#include "common/VEXONetWorkNoLinking.h"
#include "common/VEXOSiteWait.h"
#include "model/VEXOComicDTO.h"
#include "model/VEXOCommentInfoDTO.h"
#include "platform/DelegatePointer.h"
#include "platform/TableView.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class VEXOComicCommentListService;
class VEXOCommentaryCell;
class VEXOCommentaryView;

namespace platform {
class ImageButton;
class ImageView;
class ProgressHUD;
}

class VEXOCommentaryViewDelegate {
public:
    virtual ~VEXOCommentaryViewDelegate() = default;
    // The list has slid out; the opener takes its mask away. The list
    // removes itself.
    virtual void removeCommentaryView(VEXOCommentaryView* view) = 0;
};

// The comments of one comic, over the right of the root view: it slides in
// from the right, lists the comments page by page (pull down to reload, pull
// up for the next page) and slides out by its close tab or a right swipe.
class VEXOCommentaryView : public QWidget,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public LumRefreshTableHeaderDelegate,
                           public VEXOCommentaryReplyDetailViewDelegate,
                           public RootCommentOrShareViewDelegate,
                           public VEXONetWorkNoLinkingDelegate,
                           public VEXOHttpBaseWebServiceDelegate {
    Q_OBJECT
public:
    VEXOCommentaryView(const QRect& frame, const VEXOComicDTO& comicDTO, QWidget* parent = nullptr);
    ~VEXOCommentaryView() override;

    void setDelegate(VEXOCommentaryViewDelegate* delegate) { m_delegate.reset(delegate); }
    // Builds the bar, the write button, the close tab, the table and its
    // pull-down header.
    void loadView();
    // Lays the panel out for the orientation (1 or 2 portrait).
    void commentaryViewOrientation(int orientation);
    int commentOrientation() const { return m_commentOrientation; }

    // Asks for the first page again.
    void beginRequestData();
    // Asks for the page after the last one that arrived (after 1.3 s).
    void requestNextPageData();
    // One reply object read as a page; nothing without an object.
    static std::optional<VEXOCommentInfoDTO> parseData(const std::optional<QJsonObject>& reply);

    // The close tab and a right swipe: slides out, then removes itself.
    void commentaryBtnClick();
    void handleSwipeForm();
    // Slides to `end` in `seconds`, fading `alsoFade` out with it, then
    // removes itself; once, whichever close came first.
    void slideOut(const QRect& end, double seconds, QWidget* alsoFade = nullptr);

    const QList<VEXOCommentDetailInfoDTO>& commentList() const { return m_commentList; }
    const std::optional<VEXOCommentInfoDTO>& commentInfo() const { return m_commentInfo; }
    // The last page that arrived.
    int requestDataInt() const { return m_requestDataInt; }
    bool isPullDownRefresh() const { return m_isPullDownRefresh; }
    bool isPullUpRefresh() const { return m_isPullUpRefresh; }
    platform::TableView* tableView() const { return m_table; }
    LumRefreshTableHeaderView* pullDownRefreshView() const { return m_pullDown; }
    LumRefreshTableHeaderView* pullUpRefreshView() const { return m_pullUp; }
    platform::ImageButton* writeButton() const { return m_writeButton; }
    platform::ImageButton* closeTab() const { return m_closeTab; }

    // Table.
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView* scrollView, bool willDecelerate) override;

    // Pull strips.
    void lumRefreshTableHeaderDidTriggerRefresh(LumRefreshTableHeaderView* view) override;
    bool lumRefreshTableHeaderDataSourceIsLoading(LumRefreshTableHeaderView* view) override;
    std::optional<QDateTime> lumRefreshTableHeaderDataSourceLastUpdated(LumRefreshTableHeaderView* view) override;

    // Reply thread: a tap on a row with replies opens it over a dark mask;
    // a tap on the mask slides it out.
    void mengbanBtnClick();
    void removeCommmentaryReplyDetailView(VEXOCommentaryReplyDetailView* view) override;

    // Compose panel (tag 1000008): the write button opens it for a comment,
    // a row's reply button for a reply to that row's comment. Writing waits
    // for the first page, which gives the thread id.
    void inputBtnClick();
    void inputReplyBtnClick(int row);
    void createRootComment(int viewType);
    void removeRootCommentOrShareView() override;
    // A comment or reply was posted: page 1 again.
    void refreshUpView(int type) override;

    // A tap on the failure line with the network up: the first page again.
    void removeNetWorkNoLinkingView(VEXONetWorkNoLinking* view) override;

    // Request.
    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

signals:
    // A page was shown (or a request ended without one).
    void pageFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sendPage(int page);
    void sendNextPage();
    void finishLoading();
    // A page that did not arrive: said over the empty list with a tap to
    // retry, or by a short notice over the rows that stay.
    void pageFailed(const QString& error);
    void tellFailure(const QString& error);
    void removeFailureView();
    LumRefreshTableHeaderView* routedStrip() const;
    void removeCommentView();
    void refreshWriteButton();
    bool isPortrait() const { return m_commentOrientation == 1 || m_commentOrientation == 2; }

    VEXOComicDTO m_comicDTO;
    platform::DelegatePointer<VEXOCommentaryViewDelegate> m_delegate;
    std::unique_ptr<VEXOComicCommentListService> m_comicCommentListService;
    std::optional<VEXOCommentInfoDTO> m_commentInfo;
    QList<VEXOCommentDetailInfoDTO> m_commentList;
    int m_commentOrientation = 1;
    int m_requestDataInt = 1;
    bool m_isPullDownRefresh = false;
    bool m_isPullUpRefresh = false;
    bool m_shown = false;
    bool m_closing = false;
    bool m_removed = false;
    // The delayed calls of the pulls and of the next page belong to the list.
    QTimer m_pullDownTimer;
    QTimer m_pullUpTimer;
    QTimer m_nextPageTimer;

    QWidget* m_background = nullptr;
    platform::ImageView* m_topBar = nullptr;
    platform::ImageButton* m_writeButton = nullptr;
    platform::ImageButton* m_closeTab = nullptr;
    platform::TableView* m_table = nullptr;
    LumRefreshTableHeaderView* m_pullDown = nullptr;
    LumRefreshTableHeaderView* m_pullUp = nullptr;
    QPointer<platform::ProgressHUD> m_loadingHUD;
    QPointer<VEXONetWorkNoLinking> m_failureView;
    // Shown while a page of comments is on its way, unless a pull strip
    // shows it.
    VEXOSiteWait m_wait;
};
