/*
 * Builds the older coin top-up form and sends its order. viewDidLoad lays out fixed-position
 * labels, a digits-only amount field and the Alipay button. When editing of the amount ends, the
 * conversion line is rewritten and centred together with the range line beside it. The Alipay
 * button leads to beginRequestData, which sends a guest to the login screen; otherwise it checks
 * the amount and fills the payment service before sending it. requestDidFinishWithService only
 * reports a refusal from the server. backLastpage either pops the screen or closes the panel,
 * depending on viewSourceType.
 */
#include "account/VEXOFoxMenoyTopUpViewController.h"

#include "account/VEXOUserViewController.h"
#include "common/VEXOGetLabel.h"
#include "common/VEXOUtility.h"
#include "model/VEXOReplyValue.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/ViewTag.h"
#include "service/VEXOVipOrInkfoxPayAiaxService.h"
#include "state/VEXOAppGlobalData.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// Builds a left-aligned 16-point label as a child of parent, with the given text and frame.
// Callers keep the result only when they change the label later.
platform::Label* label16(QWidget* parent, const QString& text, const QRect& frame)
{
    platform::Label* label = VEXOGetLabel::getNomalLabel_16();
    label->setParent(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(text);
    label->setGeometry(frame);
    return label;
}

// The width a line of the label's text takes, at most `limit`. Measured in
// the label's own (bold) face, so the text is never cut.
int textWidth(const platform::Label* label, int limit)
{
    // The text is laid out in one line cut at the tail within limit. The ceiling keeps a
    // fractional width from losing the last pixel of the text.
    return qCeil(VEXOUtility::heightForText(label->text(), label->font(), platform::LineBreakMode::TruncateTail, limit)
                     .width());
}

// The amount as typed, in whole yuan; 0 for an empty field or one too long
// to be a number.
qint64 amountOf(const QLineEdit* field)
{
    // toLongLong fails both on an empty field and on digits beyond the qint64 range, and either
    // failure becomes 0. That 0 then falls outside the 1 to 10000 range checked before ordering.
    bool ok = false;
    const qint64 a = field->text().toLongLong(&ok);
    return ok ? a : 0;
}

} // namespace

VEXOFoxMenoyTopUpViewController::VEXOFoxMenoyTopUpViewController()
    : m_alixService(std::make_unique<VEXOVipOrInkfoxPayAiaxService>())
{
}

VEXOFoxMenoyTopUpViewController::~VEXOFoxMenoyTopUpViewController() = default;

void VEXOFoxMenoyTopUpViewController::viewDidLoad()
{
    auto* background = new platform::ImageView(this);
    background->setImageNamed(QStringLiteral("userbackground"));
    background->setGeometry(0, 0, 539, 622);
    background->lower();
    auto* band = new platform::ImageView(background);
    band->setImageNamed(QStringLiteral("userupbackground"));
    band->setGeometry(0, 0, 539, 50);

    m_topUser = new VEXOUserTopUser(QRect(0, 0, 539, 45), this);
    platform::setTag(m_topUser, kTopUserTag);
    m_topUser->titleLabel()->setText(QStringLiteral("墨狐币充值"));
    m_topUser->titleLabel()->show();
    m_topUser->cancelButton()->hide();
    m_topUser->setDelegate(this);

    m_zhanghaoLabel = label16(this,
        QStringLiteral("充值账号: %1").arg(VEXOAppGlobalData::shareAppGlobalData().user().nickName()),
        QRect(140, 60, 300, 30));
    // 70 points do not hold the caption in the bold face: it starts a little
    // further left and still ends at the field.
    label16(this, QStringLiteral("充值金额:"), QRect(130, 110, 80, 30));
    auto* fieldFrame = new platform::ImageView(this);
    fieldFrame->setImageNamed(QStringLiteral("textfieldbackground"));
    fieldFrame->setGeometry(210, 110, 150, 30);

    m_jineTextField = new QLineEdit(this);
    m_jineTextField->setGeometry(211, 111, 148, 28);
    m_jineTextField->setPlaceholderText(QStringLiteral("任意"));
    m_jineTextField->setFont(platform::Fonts::helvetica(16));
    m_jineTextField->setAlignment(Qt::AlignCenter);
    m_jineTextField->setFrame(false);
    m_jineTextField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_jineTextField->setInputMethodHints(Qt::ImhDigitsOnly);
    // Digits alone: a typed letter, or a pasted text with one, is refused
    // whole; deleting always passes.
    m_jineTextField->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_jineTextField));
    // Ending the edit, by focus loss or by Return, refreshes the conversion line.
    connect(m_jineTextField, &QLineEdit::editingFinished, this, [this] { textFieldShouldEndEditing(); });
    // Return drops focus, which ends editing, so the on-screen keyboard closes as well.
    connect(m_jineTextField, &QLineEdit::returnPressed, m_jineTextField, &QWidget::clearFocus);

    label16(this, QStringLiteral("元"), QRect(364, 110, 100, 30));

    m_inkfoxMoneyLabel = label16(this, QStringLiteral("(10元 = 1000墨狐币)"), QRect(100, 160, 0, 30));
    m_inkfoxMoneyLabel->setTextColor(Qt::red);
    m_moneyHuanSuan = label16(this, QStringLiteral("（充值范围为1~~10000元）"), QRect(0, 160, 0, 30));
    m_moneyHuanSuan->setTextColor(QColor(148, 148, 148));
    m_inkfoxMoneyLabel->resize(textWidth(m_inkfoxMoneyLabel, 300), 30);
    m_moneyHuanSuan->setGeometry(m_inkfoxMoneyLabel->geometry().right() + 1, 160, textWidth(m_moneyHuanSuan, 250), 30);

    auto* line = new platform::ImageView(this);
    line->setImageNamed(QStringLiteral("tablespaceline"));
    line->setGeometry(0, 210, 539, 2);
    label16(this, QStringLiteral("选择充值方式:"), QRect(20, 222, 499, 30));

    m_alixBtn = new platform::ImageButton(this);
    m_alixBtn->setGeometry(20, 262, 499, 40);
    m_alixBtn->setTitle(QStringLiteral("支付宝"));
    m_alixBtn->setTitleColor(Qt::black);
    m_alixBtn->setBackgroundImageNamed(QStringLiteral("alix_pay"));
    connect(m_alixBtn, &QAbstractButton::clicked, this, [this] { alixBtnClick(); });
}

void VEXOFoxMenoyTopUpViewController::viewWillAppear(bool)
{
    // The screen can be shown again, for example after the pushed login screen returns. The back
    // title and the nickname are therefore reset on each appearance rather than once at load.
    m_topUser->backButton()->setTitle(m_viewSourceType == 1 ? QStringLiteral("返回") : QStringLiteral("关闭"));
    m_zhanghaoLabel->setText(
        QStringLiteral("充值账号: %1").arg(VEXOAppGlobalData::shareAppGlobalData().user().nickName()));
}

void VEXOFoxMenoyTopUpViewController::textFieldShouldEndEditing()
{
    const qint64 a = amountOf(m_jineTextField);
    // One yuan buys 100 coins. Typing 25 gives "(25元=2500墨狐币)", and an empty field gives
    // "(0元=0墨狐币)".
    m_inkfoxMoneyLabel->setText(QStringLiteral("(%1元=%2墨狐币)").arg(a).arg(a * 100));
    centreConversionLines();
}

void VEXOFoxMenoyTopUpViewController::centreConversionLines()
{
    const int w1 = textWidth(m_inkfoxMoneyLabel, 300);
    const int w2 = textWidth(m_moneyHuanSuan, 250);
    // The two lines are centred as one block on the 539-wide form. For example, widths 150 and 180
    // give x = (539 - 330) / 2 = 104, so the range line starts at 254.
    const int x = (539 - (w1 + w2)) / 2;
    m_inkfoxMoneyLabel->setGeometry(x, m_inkfoxMoneyLabel->y(), w1, m_inkfoxMoneyLabel->height());
    m_moneyHuanSuan->setGeometry(x + w1, m_moneyHuanSuan->y(), w2, m_moneyHuanSuan->height());
}

void VEXOFoxMenoyTopUpViewController::mousePressEvent(QMouseEvent* event)
{
    // Taking focus away fires editingFinished, so a tap anywhere on the form also updates the
    // conversion line.
    m_jineTextField->clearFocus();
    platform::ViewController::mousePressEvent(event);
}

void VEXOFoxMenoyTopUpViewController::alixBtnClick()
{
    beginRequestData();
}

void VEXOFoxMenoyTopUpViewController::beginRequestData()
{
    if (!VEXOAppGlobalData::shareAppGlobalData().user().isLogin()) {
        // An order needs its owner: a guest signs in first. (A second press
        // while the login screen slides in pushes nothing more.)
        platform::NavigationController* nav = navigationController();
        // A login screen is pushed only while this screen is on top. A second press during the
        // push finds the login screen on top and adds nothing.
        if (nav && nav->topViewController() == this) {
            auto* login = new VEXOUserViewController;
            login->setUserRootView(m_userRootView);
            login->setUserloginControllerState(0);
            nav->pushViewController(login, true);
        }
        return;
    }
    const qint64 a = amountOf(m_jineTextField);
    // An amount outside 1 to 10000, including an empty field, is dropped silently, with no alert
    // and no request.
    if (a < 1 || a > 10000)
        return;
    m_alixService->setProduct(QStringLiteral("coin"));
    // The coin count and the price in cents are both a * 100, because 1 yuan is 100 coins and also
    // 100 cents. For example, 25 yuan sends 2500 coins and 2500 cents.
    m_alixService->setProduct_num(int(a * 100));
    m_alixService->setTotal_money_cents(a * 100);
    m_alixService->setWay(QStringLiteral("alipay"));
    m_alixService->setContact(QString());
    m_alixService->asynchronousRequestWithDelegate(this);
}

void VEXOFoxMenoyTopUpViewController::requestDidFinishWithService(VEXOHttpBaseWebService* service,
    const QString& error)
{
    // Answers from any other service, and transport failures, are ignored here; a failed request
    // shows nothing.
    if (service != m_alixService.get() || !error.isEmpty())
        return;
    const QJsonObject reply = m_alixService->data().value_or(QJsonObject());
    // Only a reply whose code is not 1 gives feedback: the server's own message, shown in an
    // alert. A code of 1 ends here with no further step on this screen.
    if (VEXOReplyValue::integer(reply, QStringLiteral("code")) != 1) {
        VEXOUtility::requestAtlerMessage(VEXOReplyValue::text(reply, QStringLiteral("message")),
            QStringLiteral("温馨提醒"), nullptr);
    }
}

void VEXOFoxMenoyTopUpViewController::backLastpage()
{
    // Type 1 means the screen was pushed, so back pops it. Any other type asks the user panel to
    // return to its root. If that panel is gone, the QPointer is null and nothing happens.
    if (m_viewSourceType == 1) {
        if (platform::NavigationController* nav = navigationController())
            nav->popViewControllerAnimated(true);
        return;
    }
    if (m_userRootView)
        m_userRootView->backRootView();
}
