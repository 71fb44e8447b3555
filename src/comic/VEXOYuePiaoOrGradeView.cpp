/*
 * A rounded 600-wide panel that either rates a comic (Grade) or casts monthly tickets (Tickets);
 * any other type value counts as Tickets. Construction builds the title bar, starts a "get"
 * request and then builds the controls for the chosen type. The title bar's send button issues
 * "add" or "cast". requestDidFinishWithService handles the answers from both services: it fills
 * the labels, and after a send it closes the panel, either through the delegate or through
 * slideAway. m_isGrade separates the opening fetch from a send, and m_closing with m_removed make
 * closing run only once.
 */
#include "comic/VEXOYuePiaoOrGradeView.h"

#include "common/VEXOCountText.h"
#include "common/VEXOGetLabel.h"
#include "common/VEXOHeaderImageAndBackgroundImage.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOUtility.h"
#include "common/VEXOViewTags.h"
#include "model/VEXOReplyValue.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageLibrary.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/ViewTag.h"
#include "service/VEXOComicGradeService.h"
#include "service/VEXOComicYuePiaoService.h"
#include "state/VEXOAppGlobalData.h"

#include <QMouseEvent>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegion>

namespace {

constexpr int kUserPanelTag = 109;
const QString kAlertTitle = QStringLiteral("温馨提醒");
const QColor kGrey(148, 148, 148);

// Reparents and places an already-created label, adds vertical centring to the given horizontal
// alignment, and returns the label so the caller can keep it.
platform::Label* label(platform::Label* made, QWidget* parent, const QRect& frame, const QColor& colour,
    Qt::Alignment alignment, const QString& text = QString())
{
    made->setParent(parent);
    made->setGeometry(frame);
    made->setTextColor(colour);
    made->setAlignment(alignment | Qt::AlignVCenter);
    made->setText(text);
    return made;
}

// "message" as text: null, missing or a number read as the empty text.
QString messageOf(const QJsonObject& reply)
{
    const QJsonValue value = reply.value(QStringLiteral("message"));
    return value.isString() ? value.toString() : QString();
}

} // namespace

VEXOYuePiaoOrGradeView::VEXOYuePiaoOrGradeView(const QRect& frame, int yuePiaoOrGrade,
    const VEXOComicDTO& comicDTO, QWidget* parent)
    : QWidget(parent)
    , m_comicGradeService(std::make_unique<VEXOComicGradeService>())
    , m_comicYuePiaoService(std::make_unique<VEXOComicYuePiaoService>())
    , m_yuePiaoOrGradeType(yuePiaoOrGrade == Grade ? Grade : Tickets)
    , m_comicDTO(comicDTO)
{
    setGeometry(frame);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(245, 245, 245));
    setPalette(colours);
    // The rounded-corner mask comes from the size set just above and is computed only once, here.
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), 10, 10);
    setMask(QRegion(corners.toFillPolygon().toPolygon()));

    auto* header = new platform::ImageView(this);
    header->setImageNamed(QStringLiteral("userupbackground.png"));
    header->setGeometry(0, 0, 600, 50);
    m_titleBar = new VEXOUserTopUser(QRect(0, 0, 600, 50), this);
    m_titleBar->setDelegate(this);
    m_titleBar->titleLabel()->setText(m_yuePiaoOrGradeType == Grade ? QStringLiteral("评分") : QStringLiteral("投月票"));
    m_titleBar->titleLabel()->show();
    m_titleBar->cancelButton()->setTitle(m_yuePiaoOrGradeType == Grade ? QStringLiteral("发送") : QStringLiteral("提交"));

    // The opening answer arrives after the controls exist.
    begainRequestData(QStringLiteral("get"));
    if (m_yuePiaoOrGradeType == Grade)
        buildGrade();
    else
        buildTickets();
}

VEXOYuePiaoOrGradeView::~VEXOYuePiaoOrGradeView()
{
    // Both services exist whatever the panel type, so both are cancelled.
    m_comicGradeService->cancelRequest();
    m_comicYuePiaoService->cancelRequest();
}

void VEXOYuePiaoOrGradeView::buildGrade()
{
    m_cover = new VEXOHeaderImageAndBackgroundImage(QRect(25, 70, 150, 200), m_comicDTO.coverUrl(),
        QSizeF(13.5, 13.5), this);
    m_scoreLabel = label(VEXOGetLabel::getNomalLabel_35(), this, QRect(200, 70, 400, 50), QColor(216, 30, 30),
        Qt::AlignHCenter);
    platform::setTag(m_scoreLabel, kScoreTag);
    m_ratersLabel = label(VEXOGetLabel::getNomalLabel_16(), this, QRect(200, 120, 400, 30), Qt::black, Qt::AlignHCenter);
    platform::setTag(m_ratersLabel, kRatersTag);
    // Taps on the stars reach tapDidRateView through this delegate, and that stores the count sent
    // as comic_grade.
    m_starRating = new platform::StarRating(this);
    m_starRating->setGeometry(200, 135, 400, 100);
    m_starRating->setStarImages(platform::ImageLibrary::pixmap(QStringLiteral("gradestar.png")),
        platform::ImageLibrary::pixmap(QStringLiteral("gradestar_pressed.png")));
    m_starRating->setDelegate(this);
    platform::setTag(m_starRating, kStarsTag);
    label(VEXOGetLabel::getNomalLabel_16(), this, QRect(200, 235, 400, 30), kGrey, Qt::AlignHCenter,
        QStringLiteral("注册用户一周限评一次"));
}

void VEXOYuePiaoOrGradeView::buildTickets()
{
    label(VEXOGetLabel::getNomalLabel_16(), this, QRect(40, 50, 470, 30), Qt::black, Qt::AlignRight,
        QStringLiteral("正能量~这部作品太赞了，月票献上。 你的当前月票数为: "));
    m_balanceLabel = label(VEXOGetLabel::getNomalLabel_16(), this, QRect(510, 50, 50, 30), QColor(216, 30, 30),
        Qt::AlignLeft);
    platform::setTag(m_balanceLabel, kBalanceTag);
    const QStringList titles { QStringLiteral("1张月票"), QStringLiteral("2张月票"), QStringLiteral("3张月票") };
    // Three buttons for one to three tickets, spaced 95 apart. Each is tagged
    // kFirstTicketButtonTag + i, and yuePiaoBtnClick maps that tag back to a count.
    for (int i = 0; i < 3; ++i) {
        auto* button = new platform::ImageButton(this);
        button->setGeometry(170 + 95 * i, 90, 70, 28);
        button->setTitle(titles.at(i));
        button->setFont(platform::Fonts::helvetica(14));
        platform::setTag(button, kFirstTicketButtonTag + i);
        connect(button, &QAbstractButton::clicked, this, [this, button] { yuePiaoBtnClick(button); });
        m_ticketButtons.append(button);
    }
    m_messageBox = new QPlainTextEdit(this);
    m_messageBox->setGeometry(40, 128, 520, 100);
    m_messageBox->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: white; color: black; border: 1px solid rgb(211, 211, 211); }"));
    m_messageBox->setTabChangesFocus(true);
    platform::setTag(m_messageBox, kMessageTag);
    label(VEXOGetLabel::getNomalLabel_12(), this, QRect(40, 228, 520, 20), kGrey, Qt::AlignLeft,
        QStringLiteral("你可以输入6-300个寄语给作者，如果你不填写则你的投票记录将不会在评论区显示。"));
    label(VEXOGetLabel::getNomalLabel_12(), this, QRect(40, 248, 520, 20), Qt::black, Qt::AlignLeft,
        QStringLiteral("只有VIP用户才拥有月票。"));
    m_vipButton = new platform::ImageButton(this);
    m_vipButton->setGeometry(220, 248, 130, 30);
    m_vipButton->setBackgroundImageNamed(QStringLiteral("btn_pay_sel.png"));
    m_vipButton->setTitle(QStringLiteral("成为VIP会员"));
    m_vipButton->setTitleColor(Qt::white);
    m_vipButton->setFont(platform::Fonts::helvetica(12));
    // The VIP button is hidden only when fromAppStore() returns 1.
    m_vipButton->setVisible(VEXOAppGlobalData::shareAppGlobalData().appStatus().fromAppStore() != 1);
    connect(m_vipButton, &QAbstractButton::clicked, this, &VEXOYuePiaoOrGradeView::becomeBtnClick);
    m_messageBox->setFocus();
    // Preselecting the first button makes m_yuePiaoNum start at 1 and shows one button as pressed.
    yuePiaoBtnClick(m_ticketButtons.first());
}

// Choices -----------------------------------------------------------------------

void VEXOYuePiaoOrGradeView::tapDidRateView(platform::StarRating*, int rating)
{
    m_ratInter = rating;
}

void VEXOYuePiaoOrGradeView::initBtnImage()
{
    for (platform::ImageButton* button : std::as_const(m_ticketButtons)) {
        button->setBackgroundImageNamed(QStringLiteral("yuepiaobtn.png"));
        button->setTitleColor(Qt::black);
    }
}

void VEXOYuePiaoOrGradeView::yuePiaoBtnClick(platform::ImageButton* button)
{
    // All buttons are reset before the tapped one is highlighted, so exactly one shows as pressed.
    initBtnImage();
    button->setBackgroundImageNamed(QStringLiteral("yuepiaobtn_pressed.png"));
    button->setTitleColor(Qt::white);
    const int tag = platform::tag(button);
    // A tag of kFirstTicketButtonTag + 1 gives 2; every tag other than the first two gives 3.
    m_yuePiaoNum = tag == kFirstTicketButtonTag ? 1 : tag == kFirstTicketButtonTag + 1 ? 2 : 3;
}

void VEXOYuePiaoOrGradeView::becomeBtnClick()
{
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    global.user().setUserViewJumpType(1);
    global.user().setUserViewJumpIsTopupType(2);
    global.saveUserLater();
    // Without a root view controller nothing switches, but the jump state set above has already
    // been saved.
    if (VEXORootScreen* root = VEXORootScreen::rootViewController()) {
        root->setIsRefurbish(true);
        root->btnSwitchView(kUserPanelTag);
    }
}

void VEXOYuePiaoOrGradeView::mouseReleaseEvent(QMouseEvent* event)
{
    // A touch beside the message box puts the keyboard away.
    if (m_messageBox)
        m_messageBox->clearFocus();
    QWidget::mouseReleaseEvent(event);
}

// Requests ------------------------------------------------------------------------

// "发送" sends the stars that are lit: those of the comic's score until the
// reader taps others. With none lit (the opening answer failed) the site
// answers why it takes no rating, so the tap is never silent.
void VEXOYuePiaoOrGradeView::cancelExecute()
{
    // Grade panels send act "add" and ticket panels "cast"; either way the answer then closes the
    // panel.
    begainRequestData(m_yuePiaoOrGradeType == Grade ? QStringLiteral("add") : QStringLiteral("cast"));
}

void VEXOYuePiaoOrGradeView::begainRequestData(const QString& act)
{
    // When the network is unreachable, only the alert shows: no request goes out and no progress
    // HUD opens.
    VEXOUtility::askNetworkForRequest(this, [this, act](bool reachable) {
        if (!reachable) {
            VEXOUtility::requestAtlerMessage(QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"), kAlertTitle, nullptr);
            return;
        }
        sendRequest(act);
    });
}

void VEXOYuePiaoOrGradeView::sendRequest(const QString& act)
{
    VEXOApplicationShell::shared().showOrvoProgressHUD(QStringLiteral("加载中..."));
    // This is true for "add" and "cast" and false for the opening "get"; the answer handler closes
    // the panel only when it is true.
    m_isGrade = act != QLatin1String("get");
    if (m_yuePiaoOrGradeType == Grade) {
        m_comicGradeService->setAct(act);
        // The current star count is sent with every grade request, the opening "get" included.
        m_comicGradeService->setComic_grade(QString::number(m_ratInter));
        m_comicGradeService->setComic_id(m_comicDTO.comicId());
        m_comicGradeService->asynchronousRequestWithDelegate(this);
    } else {
        m_comicYuePiaoService->setAct(act);
        m_comicYuePiaoService->setComic_id(m_comicDTO.comicId());
        m_comicYuePiaoService->setTicket_content(m_messageBox ? m_messageBox->toPlainText() : QString());
        m_comicYuePiaoService->setTicket_num(QString::number(m_yuePiaoNum));
        m_comicYuePiaoService->asynchronousRequestWithDelegate(this);
    }
}

int VEXOYuePiaoOrGradeView::starsForScore(const QString& score)
{
    // The leading whole number: "8.5" reads as 8.
    const QString trimmed = score.trimmed();
    // Only leading digits count. "8.5" reads as 8 and gives 4 stars; an empty or non-numeric score
    // reads as 0 and gives 1 star.
    int end = 0;
    while (end < trimmed.size() && trimmed.at(end).isDigit())
        ++end;
    const int s = trimmed.left(end).toInt();
    // The thresholds: 9 and up gives 5 stars, 7–8 gives 4, 5–6 gives 3, 3–4 gives 2, and anything
    // lower gives 1.
    if (s >= 9)
        return 5;
    if (s >= 7)
        return 4;
    if (s >= 5)
        return 3;
    if (s >= 3)
        return 2;
    return 1;
}

void VEXOYuePiaoOrGradeView::refreshview(int count, const QString& score)
{
    // The stars of the score are lit as if tapped: "发送" sends them unless
    // the reader taps others.
    m_starRating->tapButtonTag(starsForScore(score));
    m_ratersLabel->setText(VEXOCountText::raterCount(count));
    m_scoreLabel->setText(score);
}

void VEXOYuePiaoOrGradeView::refreshYuePiao(int tickets)
{
    m_balanceLabel->setText(VEXOCountText::ticketBalance(tickets));
}

void VEXOYuePiaoOrGradeView::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    // Answers are matched to a service by pointer, and those from any other service are ignored.
    const bool grade = service == m_comicGradeService.get();
    if (!grade && service != m_comicYuePiaoService.get())
        return;
    // The delegate's removal may destroy the panel during handling, so the final emit runs only if
    // it still exists.
    QPointer<VEXOYuePiaoOrGradeView> self(this);
    if (!error.isEmpty()) {
        VEXOUtility::requestAtlerMessage(QStringLiteral("请求服务器失败，网络信号不是太好哟~"), kAlertTitle, nullptr);
    } else {
        const QJsonObject reply
            = (grade ? m_comicGradeService->data() : m_comicYuePiaoService->data()).value_or(QJsonObject());
        const QString message = messageOf(reply);
        // Any code other than 1 shows the site's message as an alert, and the labels stay
        // unchanged.
        if (VEXOReplyValue::integer(reply, QStringLiteral("code")) != 1) {
            VEXOUtility::requestAtlerMessage(message, kAlertTitle, nullptr);
        } else if (grade) {
            // The score may come as a number or as a string: 8.5 becomes "8.5", and a string is
            // kept as it is.
            const QJsonValue score = reply.value(QStringLiteral("score"));
            refreshview(int(VEXOReplyValue::integer(reply, QStringLiteral("count"))),
                score.isDouble() ? QString::number(score.toDouble()) : score.toString());
            // Only a send closes the panel; the opening "get" just fills the labels.
            if (m_isGrade) {
                VEXOUtility::noticeWithStatusBarWithString(message);
                // The grade path closes only through the delegate, so a grade panel without a
                // delegate stays open. The ticket path below uses backLastpage, which slides the
                // panel away on its own when there is no delegate.
                if (VEXOYuePiaoOrGradeViewDelegate* d = m_delegate.get())
                    d->removeYuePiaoOrGradeView(this);
            }
        } else {
            refreshYuePiao(int(VEXOReplyValue::integer(reply, QStringLiteral("ticket"))));
            if (m_isGrade) {
                VEXOUtility::noticeWithStatusBarWithString(message);
                backLastpage();
            }
        }
    }
    // The progress HUD is closed on every path, errors and refusals included.
    VEXOApplicationShell::shared().closeOrvoProgressHUD();
    if (self)
        emit answered();
}

// Closing -------------------------------------------------------------------------

void VEXOYuePiaoOrGradeView::backLastpage()
{
    // Focus is cleared before the closing check, so the keyboard goes away even when the panel is
    // already closing.
    if (m_messageBox)
        m_messageBox->clearFocus();
    if (m_closing)
        return;
    if (VEXOYuePiaoOrGradeViewDelegate* d = m_delegate.get()) {
        d->removeYuePiaoOrGradeView(this);
        return;
    }
    // The opener has gone: the panel leaves by itself, with the root mask.
    QWidget* root = parentWidget();
    // With no parent, a 768 by 1024 screen is assumed and no mask is faded.
    const QSize screen = root ? root->size() : QSize(768, 1024);
    QWidget* mask = root ? platform::viewWithTag(root, VEXOViewTag::kMask) : nullptr;
    // The end frame is centred horizontally just below the bottom edge; on a 768 by 1024 screen
    // that is (84, 1024, 600, 300).
    slideAway(QRect((screen.width() - 600) / 2, screen.height(), 600, 300), 0.4, mask);
}

void VEXOYuePiaoOrGradeView::slideAway(const QRect& end, double seconds, QWidget* mask)
{
    if (m_closing)
        return;
    m_closing = true;
    // Clearing the tag keeps tag lookups from returning a panel that is on its way out.
    platform::setTag(this, 0);
    // The mask is held weakly, so the fade and the hide are skipped if the mask is deleted during
    // the animation.
    QPointer<QWidget> fade(mask);
    platform::animate(this, seconds, platform::Curve::Linear,
        [this, end, fade](platform::Animator& a) {
            a.geometry(this, end);
            if (fade)
                a.alpha(fade, 0);
        },
        [this, fade](bool) {
            if (fade)
                fade->hide();
            // m_removed keeps the hide and the deletion from running twice.
            if (m_removed)
                return;
            m_removed = true;
            hide();
            // deleteLater defers destruction until control returns to the event loop, because this
            // runs inside the animation's own completion callback.
            deleteLater();
        });
}
