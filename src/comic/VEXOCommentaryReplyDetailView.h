#pragma once

#include "comic/VEXORootCommentOrShareView.h"
#include "common/VEXOSiteWait.h"
#include "model/VEXOCommentInfoDTO.h"
#include "platform/DelegatePointer.h"
#include "platform/TableView.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QJsonArray>
#include <QWidget>

#include <memory>
#include <optional>

class VEXOComicRepleListService;
class VEXOCommentaryReplyDetailView;

namespace platform {
class ImageButton;
class ImageView;
}

class VEXOCommentaryReplyDetailViewDelegate {
public:
    virtual ~VEXOCommentaryReplyDetailViewDelegate() = default;
    // The thread has slid out; the opener takes its mask away. The thread
    // removes itself.
    virtual void removeCommmentaryReplyDetailView(VEXOCommentaryReplyDetailView* view) = 0;
};

// One comment with all its replies, over the right of the screen: the
// comment as the table's header, one row per reply.
class VEXOCommentaryReplyDetailView : public QWidget,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public RootCommentOrShareViewDelegate,
                                      public VEXOHttpBaseWebServiceDelegate {
    Q_OBJECT
public:
    VEXOCommentaryReplyDetailView(const QRect& frame, const VEXOCommentDetailInfoDTO& commentDetail,
        const std::optional<VEXOCommentInfoDTO>& commentInfo, QWidget* parent = nullptr);
    ~VEXOCommentaryReplyDetailView() override;

    void setDelegate(VEXOCommentaryReplyDetailViewDelegate* delegate) { m_delegate.reset(delegate); }
    // Lays the thread out for the orientation (1 or 2 portrait) and reloads.
    void commentrayReplyDetailToOrientation(int orientation);
    int commentOrientation() const { return m_commentOrientation; }

    // Asks for the replies (one page).
    void begainRequestData();
    static QList<VEXOCommentReplyInfoDTO> paserData(const QJsonArray& replies);
    // The header's time text: hours ago, up to six, else "很早以前".
    static QString headerTimeText(const QDateTime& created, const QDateTime& now);

    // The close button and a right swipe slide the thread out.
    void animateCloseView();
    // Slides to `end` in `seconds`, fading `alsoFade` with it, then removes
    // itself; once, whichever close came first.
    void slideOut(const QRect& end, double seconds, QWidget* alsoFade = nullptr);

    const VEXOCommentDetailInfoDTO& commentDetail() const { return m_commentDetail; }
    const QList<VEXOCommentReplyInfoDTO>& showReplyList() const { return m_showReplyList; }
    platform::TableView* showReplyTableView() const { return m_table; }
    platform::ImageButton* closeButton() const { return m_closeButton; }
    platform::ImageButton* replyButton() const { return m_replyButton; }

    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
        const platform::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(platform::TableView* tableView, const platform::IndexPath& indexPath) override;

    // The reply button opens the compose panel (tag 955564) for a reply to
    // the shown comment; a posted reply asks for the replies again.
    void inputReplyBtnClick();
    void createRootComment(int viewType);
    void removeRootCommentOrShareView() override;
    void refreshUpView(int type) override;

    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

signals:
    // An answer was handled (or a request ended without one).
    void repliesFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tableviewHeadView();
    void removeSelfView();
    bool isPortrait() const { return m_commentOrientation == 1 || m_commentOrientation == 2; }

    VEXOCommentDetailInfoDTO m_commentDetail;
    std::optional<VEXOCommentInfoDTO> m_commentInfo;
    int m_commentOrientation = 1;
    platform::DelegatePointer<VEXOCommentaryReplyDetailViewDelegate> m_delegate;
    std::unique_ptr<VEXOComicRepleListService> m_comicRepleService;
    // Shown while the replies are on their way.
    VEXOSiteWait m_wait;
    QList<VEXOCommentReplyInfoDTO> m_showReplyList;
    platform::TableView* m_table = nullptr;
    platform::ImageView* m_topBar = nullptr;
    platform::ImageButton* m_closeButton = nullptr;
    platform::ImageButton* m_replyButton = nullptr;
    bool m_shown = false;
    bool m_closing = false;
    bool m_removed = false;
};
