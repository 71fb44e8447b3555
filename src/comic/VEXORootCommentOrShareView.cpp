/*
 * Builds one rounded panel that composes a comment, a reply or a share of a comic, chosen by the
 * view type given at construction. All three share the text box and its counter. A comment or
 * reply goes through sendText to one of two add services, and its answer returns in
 * requestDidFinishWithService, which passes the result to the delegate. A share hands the text and
 * the cover image to the share client and closes once the client answers. Sending needs the page
 * record with its thread id, and for a reply the comment record, to be set beforehand. Closing
 * goes through backLastpage: the delegate removes the panel, or without one slideAway animates it
 * away and deletes it once.
 */
#include "comic/VEXORootCommentOrShareView.h"

#include "comic/VEXOComposeTextView.h"
#include "comic/VEXOShareAddresses.h"
#include "common/VEXOGetLabel.h"
#include "common/VEXOHeaderImageAndBackgroundImage.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOUtility.h"
#include "common/VEXOViewTags.h"
#include "model/VEXOReplyValue.h"
#include "platform/Animation.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/OutsideServiceSettings.h"
#include "platform/RemoteImageView.h"
#include "platform/ShareClient.h"
#include "platform/ViewTag.h"
#include "service/VEXOAddComicCommentReplySerVice.h"
#include "service/VEXOAddComicCommentSerVice.h"
#include "state/VEXOAppGlobalData.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>

namespace {

// The root view switches to the panel with this tag when signInJump sends a signed-out reader to
// log in.
constexpr int kUserPanelTag = 109;
// Shown when the network check before sending fails; the next constant is the title of every alert
// this panel raises.
const QString kNoNetwork = QStringLiteral("网络死掉了，请揉捏客户端或刷新重试");
const QString kAlertTitle = QStringLiteral("温馨提醒");
const QColor kCounterGrey(148, 148, 148);

// Indexed by tag minus kFirstPlatformTag, so both arrays must keep the same order; a button's icon
// and the name it posts under come from the same index.
const char* const kPlatformNames[] = { "wxtimeline", "wxsession", "qzone", "qq", "sina", "renren" };
const char* const kPlatformIcons[] = { "share_wxtimeline", "share_wxsession", "share_qzone", "share_qq",
    "share_sina", "share_renren" };

// Share leaves room at the left for the cover, which spans x 35 to 141, so its text starts at 171.
// The counter sits at the box's bottom right: the comment frame 30,75,540,180 puts it at 506,228.
QRect textViewFrame(int type)
{
    switch (type) {
    case VEXORootCommentOrShareView::Share:
        return QRect(171, 75, 394, 140);
    case VEXORootCommentOrShareView::Reply:
        return QRect(55, 75, 490, 180);
    default:
        return QRect(30, 75, 540, 180);
    }
}

QString titleOf(int type)
{
    switch (type) {
    case VEXORootCommentOrShareView::Share:
        return QStringLiteral("分享");
    case VEXORootCommentOrShareView::Reply:
        return QStringLiteral("写回复");
    default:
        return QStringLiteral("写评论");
    }
}

// Sent only as extra data for the platform named "renren".
QString appNameText()
{
    return QStringLiteral("墨狐社漫画HD");
}

} // namespace

VEXORootCommentOrShareView::VEXORootCommentOrShareView(const QRect& frame, int viewType,
    const VEXOComicDTO& comicDTO, QWidget* parent)
    : QWidget(parent)
    , m_type(viewType)
    , m_comicDTO(comicDTO)
{
    setGeometry(frame);
    build();
}

// With no comic, the share text and the links are built from empty strings.
VEXORootCommentOrShareView::VEXORootCommentOrShareView(const QRect& frame, int viewType, QWidget* parent)
    : QWidget(parent)
    , m_type(viewType)
{
    setGeometry(frame);
    build();
}

VEXORootCommentOrShareView::~VEXORootCommentOrShareView()
{
    // Both services exist from build onward. Cancelling them here keeps an answer from reaching a
    // deleted panel.
    m_addCommentService->cancelRequest();
    m_addCommentReplyService->cancelRequest();
}

void VEXORootCommentOrShareView::build()
{
    QPainterPath corners;
    // Clips the panel to corners of radius 10; the mask is fixed to the size at build time.
    corners.addRoundedRect(QRectF(rect()), 10, 10);
    setMask(QRegion(corners.toFillPolygon().toPolygon()));

    auto* background = new platform::ImageView(this);
    background->setImageNamed(QStringLiteral("userbackground"));
    background->setGeometry(rect());
    auto* strip = new platform::ImageView(background);
    strip->setImageNamed(QStringLiteral("userupbackground"));
    strip->setGeometry(0, 0, width(), 50);

    m_titleBar = new VEXOUserTopUser(QRect(0, 0, width(), 50), this);
    m_titleBar->setDelegate(this);
    platform::setTag(m_titleBar, kTitleBarTag);
    m_titleBar->titleLabel()->setText(titleOf(m_type));
    m_titleBar->titleLabel()->show();
    // The title bar's cancel button is the send action. It reads as send for a comment or reply
    // and is hidden for a share, whose sends go through the platform buttons.
    m_titleBar->cancelButton()->setTitle(m_type == Share ? QStringLiteral("分享") : QStringLiteral("发表"));
    m_titleBar->cancelButton()->setVisible(m_type != Share);

    const QRect textFrame = textViewFrame(m_type);
    m_commentShareTextView = new VEXOComposeTextView(this);
    m_commentShareTextView->setGeometry(textFrame);
    m_commentShareTextView->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: white; color: black; border: 1px solid rgb(211, 211, 211); }"));
    if (m_type == Share) {
        m_commentShareTextView->setFont(platform::Fonts::helveticaBold(16));
        // A share starts with a filled-in text naming the comic, with the download page linked;
        // the reader may edit or clear it.
        m_commentShareTextView->setPlainText(shareStartText(m_comicDTO ? m_comicDTO->comicName() : QString()));
    }
    // Typing and refused insertions both refresh the counter, so it stays current even when
    // nothing changed.
    connect(m_commentShareTextView, &QPlainTextEdit::textChanged, this, &VEXORootCommentOrShareView::refreshCounter);
    connect(m_commentShareTextView, &VEXOComposeTextView::insertionRefused, this,
        &VEXORootCommentOrShareView::refreshCounter);

    m_addCommentService = std::make_unique<VEXOAddComicCommentSerVice>();
    m_addCommentReplyService = std::make_unique<VEXOAddComicCommentReplySerVice>();

    m_contentLabel = VEXOGetLabel::getNomalLabel_12();
    m_contentLabel->setParent(this);
    m_contentLabel->setTextColor(kCounterGrey);
    m_contentLabel->setAlignment(Qt::AlignCenter);
    m_contentLabel->setGeometry(textFrame.x() + textFrame.width() - 64, textFrame.y() + textFrame.height() - 27, 64, 27);
    refreshCounter();

    if (m_type == Share)
        buildShareRow();
    m_commentShareTextView->setFocus();
}

// Lays out the cover at the left, a divider 15 px below the text box, and one button per platform
// spaced 49 px from the text's left edge. With the share frame, the divider sits at y 230 and the
// buttons at 171, 220, 269 and onward, at y 240.
void VEXORootCommentOrShareView::buildShareRow()
{
    m_headImageView = new VEXOHeaderImageAndBackgroundImage(QRect(35, 75, 106, 140),
        m_comicDTO ? m_comicDTO->coverUrl() : QString(), QSizeF(11, 10.5), this);
    const QRect textFrame = textViewFrame(m_type);
    const int textBottom = textFrame.y() + textFrame.height();
    auto* divider = new platform::ImageView(this);
    divider->setImageNamed(QStringLiteral("tablespaceline"));
    divider->setGeometry(35, textBottom + 15, width() - 70, 2);
    for (int i = 0; i < kPlatformCount; ++i) {
        auto* button = new platform::ImageButton(this);
        button->setBackgroundImageNamed(QString::fromLatin1(kPlatformIcons[i]));
        button->setGeometry(textFrame.x() + 49 * i, divider->y() + 10, 41, 41);
        const int tag = kFirstPlatformTag + i;
        platform::setTag(button, tag);
        // Each button captures its own tag, so shareBtnClick learns which platform was chosen
        // without asking the sender.
        connect(button, &QAbstractButton::clicked, this, [this, tag] { shareBtnClick(tag); });
        m_platformButtons.append(button);
    }
    platform::Label* choose = VEXOGetLabel::getNomalLabel_16();
    choose->setParent(this);
    choose->setTextColor(QColor(102, 102, 102));
    choose->setText(QStringLiteral("选择分享平台:"));
    choose->setGeometry(textFrame.x() - 120, textBottom + 32, 120, 20);
}

platform::ImageButton* VEXORootCommentOrShareView::platformButton(int tag) const
{
    // QList::value returns a null pointer for a tag outside the row, including on a comment or
    // reply panel, which has no buttons.
    return m_platformButtons.value(tag - kFirstPlatformTag);
}

// Text ------------------------------------------------------------------------

QString VEXORootCommentOrShareView::counterText() const
{
    // Shows what is left out of 130, not what was typed: an empty box reads "130/130", and 140
    // characters read "-10/130".
    return QStringLiteral("%1/130").arg(m_residual_WordCount);
}

void VEXORootCommentOrShareView::refreshCounter()
{
    m_residual_WordCount = m_commentShareTextView->residualWordCount();
    m_contentLabel->setText(counterText());
    // Over the limit the counter says why the text cannot go.
    m_contentLabel->setTextColor(m_residual_WordCount < 0 ? QColor(216, 58, 46) : kCounterGrey);
}

// An empty or blank text goes too: the site answers why it takes none, and
// that answer is shown, so the tap never passes without a word.
bool VEXORootCommentOrShareView::canSendText() const
{
    // The bound matches the text view's limit, so exactly 130 characters pass and 131 do not.
    return m_commentShareTextView->toPlainText().size() <= VEXOComposeTextView::kLimit;
}

void VEXORootCommentOrShareView::mousePressEvent(QMouseEvent* event)
{
    // A touch beside the text puts the keyboard away.
    m_commentShareTextView->clearFocus();
    QWidget::mousePressEvent(event);
}

// Sending ---------------------------------------------------------------------

void VEXORootCommentOrShareView::cancelExecute()
{
    if (m_type == Share) {
        shareAdjustType();
        return;
    }
    if (!VEXOAppGlobalData::shareAppGlobalData().user().isLogin()) {
        signInJump();
        m_commentShareTextView->clearFocus();
        return;
    }
    beginRequestData();
    m_commentShareTextView->clearFocus();
}

// The user panel opens on its login page; the panel keeps its text so that
// the reader can send it after signing in.
void VEXORootCommentOrShareView::signInJump()
{
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    global.user().setUserViewJumpType(1);
    global.user().setUserViewJumpIsTopupType(2);
    // The jump types are saved later, before the root switches to the user panel that reads them.
    global.saveUserLater();
    if (VEXORootScreen* root = VEXORootScreen::rootViewController())
        root->btnSwitchView(kUserPanelTag);
}

// The checks run in order: share panels never send here; an over-long text only refreshes the
// counter; a missing thread id, or a reply without its comment record, stops quietly. The network
// is then asked asynchronously, and sendText runs only if it is reachable.
void VEXORootCommentOrShareView::beginRequestData()
{
    if (m_type == Share)
        return;
    // An over-long text stays here; the counter shows it in red.
    if (!canSendText()) {
        refreshCounter();
        return;
    }
    // Without the list's page record there is no thread to write into.
    const QString threadId = m_commentInfoDTO ? m_commentInfoDTO->commentThread_id() : QString();
    if (threadId.isEmpty() || (m_type == Reply && !m_commentDetailInfoDTO))
        return;
    VEXOUtility::askNetworkForRequest(this, [this, threadId](bool reachable) {
        if (!reachable) {
            VEXOUtility::requestAtlerMessage(kNoNetwork, kAlertTitle, nullptr);
            return;
        }
        sendText(threadId);
    });
}

// The guard is repeated because the text or the records may have changed while the asynchronous
// network check ran.
void VEXORootCommentOrShareView::sendText(const QString& threadId)
{
    // The text and the record may have changed while the network was asked.
    if (!canSendText() || (m_type == Reply && !m_commentDetailInfoDTO))
        return;
    // This progress HUD is closed in requestDidFinishWithService, which closes it for either
    // service's answer.
    VEXOApplicationShell::shared().showOrvoProgressHUD(QStringLiteral("加载中..."));
    const QString content = m_commentShareTextView->toPlainText();
    if (m_type == Reply) {
        m_addCommentReplyService->setComment_id(m_commentDetailInfoDTO->comment_id());
        m_addCommentReplyService->setTread_id(threadId);
        m_addCommentReplyService->setContent(content);
        m_addCommentReplyService->asynchronousRequestWithDelegate(this);
    } else {
        m_addCommentService->setThread_id(threadId);
        m_addCommentService->setContent(content);
        m_addCommentService->asynchronousRequestWithDelegate(this);
    }
}

// Answers from other services are ignored. For the two add services, an empty error with code 1
// shows the site's message as a notice and tells the delegate; any other code shows the message in
// an alert. A missing reply reads as an empty object, so it takes the alert branch with an empty
// message.
void VEXORootCommentOrShareView::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    const bool reply = service == m_addCommentReplyService.get();
    if (!reply && service != m_addCommentService.get())
        return;
    // refreshUpView may delete this panel, so the guard stops removeRootCommentOrShareView from
    // being called for a panel that is gone.
    QPointer<VEXORootCommentOrShareView> self(this);
    if (error.isEmpty()) {
        const std::optional<QJsonObject>& data = reply ? m_addCommentReplyService->data() : m_addCommentService->data();
        const QJsonObject object = data.value_or(QJsonObject());
        const QJsonValue messageValue = object.value(QStringLiteral("message"));
        const QString message = messageValue.isString() ? messageValue.toString() : QString();
        if (VEXOReplyValue::integer(object, QStringLiteral("code")) == 1) {
            VEXOUtility::noticeWithStatusBarWithString(message);
            if (RootCommentOrShareViewDelegate* d = m_delegate.get()) {
                d->refreshUpView(reply ? Reply : Comment);
                if (self)
                    d->removeRootCommentOrShareView();
            }
        } else {
            VEXOUtility::requestAtlerMessage(message, kAlertTitle, nullptr);
        }
    }
    VEXOApplicationShell::shared().closeOrvoProgressHUD();
}

// Sharing ---------------------------------------------------------------------

QString VEXORootCommentOrShareView::shareStartText(const QString& comicName)
{
    // This text links the download page with its scheme and fills the box when the panel opens;
    // shareDefaultText links it without the scheme and is used only when the reader has emptied
    // the box.
    return QStringLiteral("我在用墨狐社漫画ipad版看《%1》,ipad也能看漫画，客户端下载地址：").arg(comicName)
        + VEXOShareAddresses::clientDownloadPage();
}

QString VEXORootCommentOrShareView::shareDefaultText(const QString& comicName)
{
    return QStringLiteral("我在用墨狐社漫画ipad版看《%1》,ipad也能看漫画，客户端下载地址：").arg(comicName)
        + VEXOShareAddresses::clientDownloadPageWithoutScheme();
}

QString VEXORootCommentOrShareView::platformName(int tag)
{
    // A tag outside the platform row falls back to the first name rather than reading past the
    // array.
    const int index = tag - kFirstPlatformTag;
    return QString::fromLatin1(kPlatformNames[index >= 1 && index < kPlatformCount ? index : 0]);
}

void VEXORootCommentOrShareView::shareBtnClick(int tag)
{
    // One share at a time: the panel closes when the client has answered.
    if (m_sharing || m_closing || m_type != Share)
        return;
    const QString comicId = m_comicDTO ? m_comicDTO->comicId() : QString();
    const QString comicName = m_comicDTO ? m_comicDTO->comicName() : QString();
    const QString name = platformName(tag);
    const QString link = VEXOShareAddresses::comicLink(comicId);
    platform::ShareClient& client = platform::ShareClient::shared();
    // The extra data depends on the platform: "renren" gets the link and app name, "sina" gets
    // none, and every other platform gets a title with the comic name and the link.
    if (name == QLatin1String("renren")) {
        client.setExtraData(name, { { QStringLiteral("url"), link }, { QStringLiteral("appName"), appNameText() } });
    } else if (name != QLatin1String("sina")) {
        client.setExtraData(name, { { QStringLiteral("title"), QStringLiteral("墨狐社漫画:《%1》").arg(comicName) },
            { QStringLiteral("url"), link } });
    }
    QString content = m_commentShareTextView->toPlainText();
    if (content.isEmpty())
        content = shareDefaultText(comicName);
    const QString pageLink = VEXOShareAddresses::comicPageLink(comicId);
    namespace settings = platform::OutsideServiceSettings;
    client.setWXAppId(settings::weChatAppId(), settings::weChatAppSecret(), pageLink);
    client.setQQAppId(settings::qqAppId(), settings::value(QStringLiteral("QQAppKey")), pageLink);

    // Setting the flag and disabling every button blocks a second share until shareAnswer runs.
    m_sharing = true;
    for (platform::ImageButton* button : std::as_const(m_platformButtons))
        button->setEnabled(false);
    const QImage image = m_headImageView->contentImageView()->image().toImage();
    QPointer<VEXORootCommentOrShareView> self(this);
    // The callback holds only a guarded pointer, so it may outlive the panel: the log line and any
    // failure alert still appear, but shareAnswer runs only if the panel remains.
    client.postSNS({ name }, content, image, [self](int code) {
        if (code == 200) {
            qInfo().noquote() << QStringLiteral("分享成功！");
        } else {
            qInfo().noquote() << QStringLiteral("分享失败！%1").arg(code);
            // The reader hears of it even when the panel has gone meanwhile.
            VEXOUtility::requestAtlerMessage(QStringLiteral("分享失败"), kAlertTitle, nullptr);
        }
        if (self)
            self->shareAnswer(code);
    });
}

void VEXORootCommentOrShareView::shareAnswer(int code)
{
    // The flag is cleared before shareAnswered is emitted and the panel closes, so the panel is
    // not left locked.
    m_sharing = false;
    emit shareAnswered(code);
    backLastpage();
}

// Closing ---------------------------------------------------------------------

void VEXORootCommentOrShareView::backLastpage()
{
    m_commentShareTextView->clearFocus();
    if (m_closing)
        return;
    if (RootCommentOrShareViewDelegate* d = m_delegate.get()) {
        d->removeRootCommentOrShareView();
        return;
    }
    // The opener has gone: the panel leaves by itself, with the root mask.
    QWidget* root = parentWidget();
    const QSize screen = root ? root->size() : QSize(768, 1024);
    QWidget* mask = root ? platform::viewWithTag(root, VEXOViewTag::kMask) : nullptr;
    slideAway(QRect((screen.width() - 600) / 2, screen.height(), 600, 300), 0.35, mask);
}

// Runs once: m_closing ignores later closes. Clearing the tag stops lookups by tag from finding
// the panel during the slide. m_removed keeps the finish block from hiding and deleting the panel
// twice.
void VEXORootCommentOrShareView::slideAway(const QRect& end, double seconds, QWidget* mask)
{
    if (m_closing)
        return;
    m_closing = true;
    m_commentShareTextView->clearFocus();
    platform::setTag(this, 0);
    QPointer<QWidget> fade(mask);
    platform::animate(this, seconds, platform::Curve::Linear,
        [this, end, fade](platform::Animator& a) {
            a.geometry(this, end);
            if (fade)
                a.alpha(fade, 0);
        },
        [this, fade](bool) {
            // The mask is hidden after fading, and only if it still exists, because the guarded
            // pointer may have cleared during the animation.
            if (fade)
                fade->hide();
            if (m_removed)
                return;
            m_removed = true;
            hide();
            deleteLater();
        });
}
