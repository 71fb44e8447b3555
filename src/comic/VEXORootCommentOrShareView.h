#pragma once

#include "common/VEXOUserTopUser.h"
#include "model/VEXOComicDTO.h"
#include "model/VEXOCommentInfoDTO.h"
#include "platform/DelegatePointer.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class VEXOAddComicCommentReplySerVice;
class VEXOAddComicCommentSerVice;
class VEXOComposeTextView;
class VEXOHeaderImageAndBackgroundImage;

namespace platform {
class ImageButton;
class Label;
}

// Told by the compose and share panel that it asks to be closed, and that
// a comment (1) or a reply (2) was posted.
class RootCommentOrShareViewDelegate {
public:
    virtual ~RootCommentOrShareViewDelegate() = default;
    virtual void removeRootCommentOrShareView() = 0;
    virtual void refreshUpView(int type) { Q_UNUSED(type); }
};

// One 600 by 300 panel that writes a comment on a comic (type 1), a reply
// to a comment (type 2) or shares a comic to a social platform (type 0).
// Its opener lays it on the root view, slides it in over the dimming mask
// and removes it (slideAway); the panel posts the text itself and hands a
// share to the sharing client. Main thread.
class VEXORootCommentOrShareView : public QWidget,
                                   public VEXOUserTopUserDelegate,
                                   public VEXOHttpBaseWebServiceDelegate {
    Q_OBJECT
public:
    enum ViewType { Share = 0, Comment = 1, Reply = 2 };
    static constexpr int kTitleBarTag = 123;
    // The platform buttons 888 to 893: WeChat moments, WeChat chat, Qzone,
    // QQ, Sina Weibo, Renren.
    static constexpr int kFirstPlatformTag = 888;
    static constexpr int kPlatformCount = 6;

    VEXORootCommentOrShareView(const QRect& frame, int viewType, const VEXOComicDTO& comicDTO,
        QWidget* parent = nullptr);
    VEXORootCommentOrShareView(const QRect& frame, int viewType, QWidget* parent = nullptr);
    ~VEXORootCommentOrShareView() override;

    int rootCommentOrShareViewType() const { return m_type; }
    void setDelegate(RootCommentOrShareViewDelegate* delegate) { m_delegate.reset(delegate); }
    // The page record that gives the thread id, and the comment replied to.
    void setCommentInfoDTO(const std::optional<VEXOCommentInfoDTO>& info) { m_commentInfoDTO = info; }
    void setCommentDetailInfoDTO(const VEXOCommentDetailInfoDTO& detail) { m_commentDetailInfoDTO = detail; }
    const std::optional<VEXOCommentInfoDTO>& commentInfoDTO() const { return m_commentInfoDTO; }
    const std::optional<VEXOCommentDetailInfoDTO>& commentDetailInfoDTO() const { return m_commentDetailInfoDTO; }

    // The title bar's buttons: "关闭" asks the opener to close the panel;
    // "发表" sends the text (a guest is sent to sign in first).
    void backLastpage() override;
    void cancelExecute() override;
    // Sends the comment or the reply when the text can go.
    void beginRequestData();
    // A platform button: shares the text to that platform; the panel closes
    // once the sharing client has answered.
    void shareBtnClick(int tag);
    // The hidden right button of the share panel: nothing.
    void shareAdjustType() { }

    // Whether the text can be sent: not over the limit (an empty one goes,
    // and the site says why it takes none).
    bool canSendText() const;
    // The counter's text, "%ld/130".
    QString counterText() const;
    // The text of a fresh share panel for the comic: the default share text
    // with the client download page's address.
    static QString shareStartText(const QString& comicName);
    // The text a share sends when the panel's text is empty.
    static QString shareDefaultText(const QString& comicName);
    // The sharing client's name of the platform of a button tag (others
    // count as WeChat moments).
    static QString platformName(int tag);

    // Slides to `end` in `seconds` while `mask` fades out, then hides the
    // mask and removes itself; once, whichever close came first.
    void slideAway(const QRect& end, double seconds, QWidget* mask);
    bool isClosing() const { return m_closing; }
    bool isSharing() const { return m_sharing; }

    VEXOUserTopUser* titleBar() const { return m_titleBar; }
    VEXOComposeTextView* textView() const { return m_commentShareTextView; }
    platform::Label* contentLabel() const { return m_contentLabel; }
    VEXOHeaderImageAndBackgroundImage* headImageView() const { return m_headImageView; }
    platform::ImageButton* platformButton(int tag) const;

    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

signals:
    // The sharing client answered (200 delivered).
    void shareAnswered(int responseCode);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The send itself, once the network has answered.
    void sendText(const QString& threadId);
    void build();
    void buildShareRow();
    void refreshCounter();
    void signInJump();
    void shareAnswer(int code);

    int m_type = Comment;
    std::optional<VEXOComicDTO> m_comicDTO;
    std::optional<VEXOCommentInfoDTO> m_commentInfoDTO;
    std::optional<VEXOCommentDetailInfoDTO> m_commentDetailInfoDTO;
    platform::DelegatePointer<RootCommentOrShareViewDelegate> m_delegate;
    std::unique_ptr<VEXOAddComicCommentSerVice> m_addCommentService;
    std::unique_ptr<VEXOAddComicCommentReplySerVice> m_addCommentReplyService;
    int m_residual_WordCount = 130;
    bool m_closing = false;
    bool m_removed = false;
    bool m_sharing = false;

    VEXOUserTopUser* m_titleBar = nullptr;
    VEXOComposeTextView* m_commentShareTextView = nullptr;
    platform::Label* m_contentLabel = nullptr;
    VEXOHeaderImageAndBackgroundImage* m_headImageView = nullptr;
    QList<platform::ImageButton*> m_platformButtons;
};
