#pragma once

#include "common/VEXOUserTopUser.h"
#include "model/VEXOComicDTO.h"
#include "platform/DelegatePointer.h"
#include "platform/StarRating.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QList>
#include <QWidget>

#include <memory>

class QPlainTextEdit;
class VEXOComicGradeService;
class VEXOComicYuePiaoService;
class VEXOHeaderImageAndBackgroundImage;
class VEXOYuePiaoOrGradeView;

namespace platform {
class ImageButton;
class Label;
}

class VEXOYuePiaoOrGradeViewDelegate {
public:
    virtual ~VEXOYuePiaoOrGradeViewDelegate() = default;
    // The panel asks to be slid away and removed.
    virtual void removeYuePiaoOrGradeView(VEXOYuePiaoOrGradeView* view) = 0;
};

// The 600 by 300 panel in which a signed-in reader rates a comic with one
// to five stars (kind 1) or gives it one to three monthly tickets with an
// optional message (kind 0). It asks for the comic's score or the reader's
// ticket balance when it is made; its right button sends the rating or the
// tickets; a successful send shows the server's message and asks the
// opener to take the panel away. Main thread.
class VEXOYuePiaoOrGradeView : public QWidget,
                               public VEXOUserTopUserDelegate,
                               public platform::StarRatingDelegate,
                               public VEXOHttpBaseWebServiceDelegate {
    Q_OBJECT
public:
    enum Kind { Tickets = 0, Grade = 1 };
    static constexpr int kStarsTag = 4666666;
    static constexpr int kScoreTag = 4666667;
    static constexpr int kRatersTag = 4666668;
    static constexpr int kBalanceTag = 4777777;
    static constexpr int kFirstTicketButtonTag = 4777778;
    static constexpr int kMessageTag = 4777781;

    VEXOYuePiaoOrGradeView(const QRect& frame, int yuePiaoOrGrade, const VEXOComicDTO& comicDTO,
        QWidget* parent = nullptr);
    ~VEXOYuePiaoOrGradeView() override;

    void setDelegate(VEXOYuePiaoOrGradeViewDelegate* delegate) { m_delegate.reset(delegate); }
    int yuePiaoOrGradeType() const { return m_yuePiaoOrGradeType; }

    // Sends the panel's request with the act ("get", "add" or "cast").
    void begainRequestData(const QString& act);
    // The title bar: "发送"/"提交" sends, "关闭" asks to be closed.
    void cancelExecute() override;
    void backLastpage() override;
    // A star the reader tapped.
    void tapDidRateView(platform::StarRating* view, int rating) override;
    // A ticket button: 1, 2 or 3 tickets.
    void yuePiaoBtnClick(platform::ImageButton* button);
    void initBtnImage();
    // "成为VIP会员": the user panel opens over the panel.
    void becomeBtnClick();
    // Shows the score: the stars it stands for, the raters and the score.
    void refreshview(int count, const QString& score);
    void refreshYuePiao(int tickets);
    // The stars a score stands for (its leading whole number).
    static int starsForScore(const QString& score);

    int ratInter() const { return m_ratInter; }
    int yuePiaoNum() const { return m_yuePiaoNum; }
    bool isGrade() const { return m_isGrade; }

    // Slides to `end` in `seconds` while `mask` fades out, then hides the
    // mask and removes itself; once, whichever close came first.
    void slideAway(const QRect& end, double seconds, QWidget* mask);
    bool isClosing() const { return m_closing; }

    VEXOUserTopUser* titleBar() const { return m_titleBar; }
    platform::StarRating* starRating() const { return m_starRating; }
    platform::Label* scoreLabel() const { return m_scoreLabel; }
    platform::Label* ratersLabel() const { return m_ratersLabel; }
    platform::Label* balanceLabel() const { return m_balanceLabel; }
    platform::ImageButton* ticketButton(int count) const { return m_ticketButtons.value(count - 1); }
    QPlainTextEdit* messageBox() const { return m_messageBox; }
    platform::ImageButton* vipButton() const { return m_vipButton; }

    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

signals:
    // An answer was handled (or a transfer ended without one).
    void answered();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The request itself, once the network has answered.
    void sendRequest(const QString& act);
    void buildGrade();
    void buildTickets();

    std::unique_ptr<VEXOComicGradeService> m_comicGradeService;
    std::unique_ptr<VEXOComicYuePiaoService> m_comicYuePiaoService;
    bool m_isGrade = false;
    int m_yuePiaoOrGradeType = Grade;
    platform::DelegatePointer<VEXOYuePiaoOrGradeViewDelegate> m_delegate;
    VEXOComicDTO m_comicDTO;
    int m_ratInter = 0;
    int m_yuePiaoNum = 0;
    bool m_closing = false;
    bool m_removed = false;

    VEXOUserTopUser* m_titleBar = nullptr;
    VEXOHeaderImageAndBackgroundImage* m_cover = nullptr;
    platform::StarRating* m_starRating = nullptr;
    platform::Label* m_scoreLabel = nullptr;
    platform::Label* m_ratersLabel = nullptr;
    platform::Label* m_balanceLabel = nullptr;
    QList<platform::ImageButton*> m_ticketButtons;
    QPlainTextEdit* m_messageBox = nullptr;
    platform::ImageButton* m_vipButton = nullptr;
};
