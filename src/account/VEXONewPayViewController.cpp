#include "account/VEXONewPayViewController.h"

#include "account/VEXOPaymentBrowser.h"
#include "account/VEXOPurchasePrice.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOUtility.h"
#include "model/VEXOReplyValue.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/RemoteImageView.h"
#include "platform/ViewTag.h"
#include "service/VEXOBuyCoinVipService.h"
#include "service/VEXOCheckBuyService.h"
#include "service/VEXOSafariPayService.h"
#include "state/VEXOAppGlobalData.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcPurchase, "inkfox.account.purchase")

namespace {

const QColor kTextColour(33, 33, 33);
const QColor kCaptionColour(102, 102, 102);
const QColor kPriceColour(230, 90, 20);

// Every purchase screen alive, for the question whether an order waits for
// the browser (main thread only).
QSet<VEXONewPayViewController*>& liveScreens()
{
    static QSet<VEXONewPayViewController*> screens;
    return screens;
}

platform::Label* makeLabel(QWidget* parent, const QFont& font, const QColor& colour, const QRect& frame)
{
    auto* label = new platform::Label(parent);
    label->setFont(font);
    label->setTextColor(colour);
    label->setGeometry(frame);
    return label;
}

// The returnData of a paid order with the level read as a sign-in reads it:
// a member's level is the membership level.
QJsonObject withSignInLevel(QJsonObject returnData)
{
    QJsonObject user = VEXOReplyValue::object(returnData, QStringLiteral("user"));
    if (VEXOReplyValue::text(user, QStringLiteral("group_user")) != QLatin1String("0")
        && user.contains(QStringLiteral("vip_level"))) {
        user.insert(QStringLiteral("level"), user.value(QStringLiteral("vip_level")));
        returnData.insert(QStringLiteral("user"), user);
    }
    return returnData;
}

int stateCode(const std::optional<QJsonObject>& reply)
{
    return reply ? VEXOReplyValue::integer(VEXOReplyValue::object(*reply, QStringLiteral("data")),
                       QStringLiteral("stateCode"))
                 : 0;
}

QJsonObject returnDataOf(const std::optional<QJsonObject>& reply)
{
    const QJsonObject data = reply ? VEXOReplyValue::object(*reply, QStringLiteral("data")) : QJsonObject();
    return VEXOReplyValue::object(data, QStringLiteral("returnData"));
}

} // namespace

VEXONewPayViewController::VEXONewPayViewController(int buyType, VEXOUserRootView* rootView)
    : m_buyType(buyType)
    , m_rootView(rootView)
{
    liveScreens().insert(this);
}

VEXONewPayViewController::~VEXONewPayViewController()
{
    liveScreens().remove(this);
    // The requests go with their objects and answer no more; an overlay
    // they had raised must not outlive them.
    closeBusy();
}

bool VEXONewPayViewController::isAnyOrderPending()
{
    for (const VEXONewPayViewController* screen : liveScreens()) {
        if (screen->isOrderPending())
            return true;
    }
    return false;
}

bool VEXONewPayViewController::isOrderPending() const
{
    return !m_order_id.isEmpty() && !m_returnAlertOpen;
}

platform::ImageButton* VEXONewPayViewController::optionButton(int index) const
{
    return m_buttons.value(index);
}

void VEXONewPayViewController::viewDidLoad()
{
    buildViews();
    m_userTopView->titleLabel()->show();
    m_userTopView->backButton()->setTitle(QStringLiteral("返回"));
    m_userTopView->cancelButton()->hide();
    m_userTopView->setDelegate(this);
    m_buyService = std::make_unique<VEXOBuyCoinVipService>();
    m_checkService = std::make_unique<VEXOCheckBuyService>();
    if (m_buyType == 1)
        sendRules(true);
    platform::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("safariSuccess"),
        [this](const platform::Notification& n) {
            safariBuy(n.userInfo.value(QStringLiteral("object")).toString());
        });
    setViewInfo();
}

void VEXONewPayViewController::buildViews()
{
    auto* background = new platform::ImageView(this);
    background->setImageNamed(QStringLiteral("userbackground.png"));
    background->setGeometry(0, 0, 539, 622);
    auto* band = new platform::ImageView(background);
    band->setImageNamed(QStringLiteral("userupbackground.png"));
    band->setGeometry(0, 0, 539, 50);

    m_userTopView = new VEXOUserTopUser(QRect(0, 0, 539, 45), this);

    // Who buys.
    m_userPhoto = new platform::RemoteImageView(this);
    m_userPhoto->setGeometry(30, 65, 60, 60);
    m_nickNameLabel = makeLabel(this, platform::Fonts::helveticaBold(17), kTextColour, QRect(105, 63, 400, 22));
    makeLabel(this, platform::Fonts::helvetica(14), kCaptionColour, QRect(105, 86, 40, 20))
        ->setText(QStringLiteral("账号:"));
    m_accountNumber = makeLabel(this, platform::Fonts::helvetica(14), kCaptionColour, QRect(145, 86, 360, 20));
    makeLabel(this, platform::Fonts::helvetica(14), kCaptionColour, QRect(105, 106, 40, 20))
        ->setText(QStringLiteral("等级:"));
    m_VIPNum = makeLabel(this, platform::Fonts::helvetica(14), kCaptionColour, QRect(145, 106, 360, 20));

    auto* line = new platform::ImageView(this);
    line->setImageNamed(QStringLiteral("tablespaceline"));
    line->setGeometry(0, 140, 539, 2);

    // What is bought.
    m_typeImg = new platform::ImageView(this);
    m_typeImg->setGeometry(30, 160, 60, 60);
    m_payTitleLabel = makeLabel(this, platform::Fonts::helveticaBold(18), kTextColour, QRect(105, 175, 400, 30));
    for (int i = 0; i < 4; ++i) {
        auto* button = new platform::ImageButton(this);
        button->setGeometry(32 + i * 122, 245, 110, 36);
        button->setBackgroundImageNamed(QStringLiteral("textfieldbackground"));
        button->setBackgroundImageNamed(QStringLiteral("btn_pay_sel.png"), platform::ImageButton::State::Selected);
        button->setTitleColor(kTextColour);
        button->setTitleColor(Qt::white, platform::ImageButton::State::Selected);
        button->setFont(platform::Fonts::helvetica(15));
        platform::setTag(button, kFirstOptionTag + i);
        connect(button, &QAbstractButton::clicked, this, [this, button] { selectBtnMethod(button); });
        m_buttons.append(button);
    }
    m_payTypeLabel = makeLabel(this, platform::Fonts::helvetica(16), kTextColour, QRect(32, 305, 110, 30));
    m_labelPrice = makeLabel(this, platform::Fonts::helveticaBold(16), kPriceColour, QRect(142, 305, 370, 30));

    auto* line2 = new platform::ImageView(this);
    line2->setImageNamed(QStringLiteral("tablespaceline"));
    line2->setGeometry(0, 355, 539, 2);

    m_payButton = new platform::ImageButton(this);
    m_payButton->setGeometry(20, 380, 499, 40);
    m_payButton->setBackgroundImageNamed(QStringLiteral("alix_pay"));
    m_payButton->setTitle(QStringLiteral("支付宝"));
    m_payButton->setTitleColor(Qt::black);
    m_payButton->setFont(platform::Fonts::helvetica(16));
    connect(m_payButton, &QAbstractButton::clicked, this, [this] { payBtnMethod(); });
}

void VEXONewPayViewController::setViewInfo()
{
    static const QStringList vipTitles { QStringLiteral("一个月"), QStringLiteral("三个月"), QStringLiteral("六个月"),
        QStringLiteral("十二个月") };
    static const QStringList coinTitles { QStringLiteral("12元"), QStringLiteral("50元"), QStringLiteral("98元"),
        QStringLiteral("518元") };
    if (m_buyType == 1 || m_buyType == 2) {
        const bool vip = m_buyType == 1;
        m_userTopView->titleLabel()->setText(vip ? QStringLiteral("成为VIP") : QStringLiteral("墨狐币充值"));
        m_typeImg->setImageNamed(vip ? QStringLiteral("vip_pay") : QStringLiteral("coin_pay"));
        for (int i = 0; i < m_buttons.size(); ++i)
            m_buttons[i]->setTitle((vip ? vipTitles : coinTitles).at(i));
        m_payTitleLabel->setText(vip ? QStringLiteral("一秒变身VIP哦!") : QStringLiteral("充值墨狐币"));
        m_payTypeLabel->setText(vip ? QStringLiteral("价格:") : QStringLiteral("墨狐币个数:"));
    }
    setUserInfo();
}

void VEXONewPayViewController::setUserInfo()
{
    const VEXOUser& user = VEXOAppGlobalData::shareAppGlobalData().user();
    m_accountNumber->setText(user.userName());
    m_VIPNum->setText(QString::number(user.level()));
    m_nickNameLabel->setText(user.nickName());
    m_userPhoto->setImageUrl(user.faceImage(), QStringLiteral("userface.png"));
}

// Choosing and ordering --------------------------------------------------------------

void VEXONewPayViewController::selectBtnMethod(platform::ImageButton* button)
{
    const int tag = platform::tag(button);
    const int i = tag - kFirstOptionTag;
    if (i < 0 || i >= m_buttons.size())
        return;
    m_selectTag = tag;
    VEXOPurchaseQuote quote;
    if (m_buyType != 1) {
        m_coin = m_coinArr.at(i);
        quote = VEXOPurchasePrice::coinQuote(m_coin);
    } else {
        m_month = m_monthArr.at(i);
        quote = VEXOPurchasePrice::vipQuote(m_rultArr, m_basePrice, m_month);
    }
    m_labelPrice->setText(quote.label);
    m_priceStr = quote.rmb;
    for (platform::ImageButton* b : std::as_const(m_buttons))
        b->setSelected(b == button);
}

void VEXONewPayViewController::payBtnMethod()
{
    // One order or status question at a time.
    if (m_buyService->isRunning() || m_checkService->isRunning() || m_returnAlertOpen)
        return;
    if (m_buyType == 1 && m_month == 0) {
        VEXOUtility::requestAtlerMessage(QStringLiteral("您没有选择开通时长"), QStringLiteral("提示"), nullptr);
        return;
    }
    if (m_buyType != 1 && m_coin == 0) {
        VEXOUtility::requestAtlerMessage(QStringLiteral("您没有选择相应的墨狐币"), QStringLiteral("提示"), nullptr);
        return;
    }
    if (m_buyType == 1) {
        m_buyService->setProduct(QStringLiteral("vip"));
        m_buyService->setProduct_num(m_month);
    } else {
        m_buyService->setProduct(QStringLiteral("coin"));
        m_buyService->setProduct_num(m_coin);
    }
    m_buyService->setRmb(m_priceStr);
    m_buyService->asynchronousRequestWithDelegate(this);
    showBusy();
}

// The payment page's return ------------------------------------------------------------

void VEXONewPayViewController::safariBuy(const QString& answer)
{
    // Anything may call the app's address: only a return to an order of
    // this screen counts, and it proves nothing until the site confirms.
    if (!isOrderPending())
        return;
    const QJsonObject reply = QJsonDocument::fromJson(answer.toUtf8()).object();
    const int code = VEXOReplyValue::integer(reply, QStringLiteral("code"));
    if (code < 1) {
        VEXOUtility::requestAlertMessage(QStringLiteral("支付宝购买失败!"), QStringLiteral("提示"), kPageFailedAlertTag,
            QString(), QStringLiteral("完成"), this);
        return;
    }
    m_returnAlertOpen = true;
    VEXOUtility::requestAlertMessage(QStringLiteral("支付页面已返回，点击“完成”向服务器确认支付结果"),
        QStringLiteral("提示"), kReturnedAlertTag, QString(), QStringLiteral("完成"), this);
}

void VEXONewPayViewController::sendStatus()
{
    m_checkService->setOrder_id(m_order_id);
    m_checkService->asynchronousRequestWithDelegate(this);
    showBusy();
}

void VEXONewPayViewController::alertView(platform::AlertView* alertView, int buttonIndex)
{
    switch (alertView->tag()) {
    case kFailureAlertTag:
        if (buttonIndex == 1 && m_buyType == 1)
            sendRules(false);
        break;
    case kReturnedAlertTag:
        sendStatus();
        break;
    default:
        break;
    }
}

// Answers ------------------------------------------------------------------------------

void VEXONewPayViewController::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    closeBusy();
    if (service == m_payService.get())
        answerRules(error);
    else if (service == m_buyService.get())
        answerOrder(error);
    else if (service == m_checkService.get())
        answerStatus(error);
}

void VEXONewPayViewController::sendRules(bool withOverlay)
{
    m_payService = std::make_unique<VEXOSafariPayService>();
    m_payService->asynchronousRequestWithDelegate(this);
    if (withOverlay)
        showBusy();
}

void VEXONewPayViewController::answerRules(const QString& error)
{
    if (!error.isEmpty()) {
        showFailureAlert();
        return;
    }
    // A new answer replaces the rules of an earlier one.
    m_rultArr = VEXOPurchasePrice::rulesFromReply(returnDataOf(m_payService->data()), &m_basePrice);
    // A price already on show follows the new rules.
    if (m_month != 0)
        selectBtnMethod(optionButton(m_monthArr.indexOf(m_month)));
}

void VEXONewPayViewController::answerOrder(const QString& error)
{
    if (!error.isEmpty()) {
        showFailureAlert();
        return;
    }
    const std::optional<QJsonObject>& reply = m_buyService->data();
    if (stateCode(reply) != 1) {
        const QJsonObject data = reply ? VEXOReplyValue::object(*reply, QStringLiteral("data")) : QJsonObject();
        VEXOUtility::requestAtlerMessage(VEXOReplyValue::text(data, QStringLiteral("message")), QStringLiteral("提示"),
            nullptr);
        return;
    }
    const QJsonObject returnData = returnDataOf(reply);
    const QString orderId = VEXOReplyValue::text(returnData, QStringLiteral("order_id"));
    const QString page = VEXOReplyValue::text(returnData, QStringLiteral("url"));
    if (orderId.isEmpty() || !VEXOPaymentBrowser::isPaymentPage(page)) {
        qCWarning(lcPurchase) << "the order answer names no usable payment page";
        VEXOUtility::requestAtlerMessage(QStringLiteral("支付宝购买失败!"), QStringLiteral("提示"), nullptr);
        return;
    }
    m_order_id = orderId;
    VEXOPaymentBrowser::open(page);
}

void VEXONewPayViewController::answerStatus(const QString& error)
{
    m_returnAlertOpen = false;
    if (!error.isEmpty()) {
        showFailureAlert();
        return;
    }
    const std::optional<QJsonObject>& reply = m_checkService->data();
    if (stateCode(reply) != 2) {
        // Not paid (or a return that no payment made): the order keeps
        // waiting for a real return, and nothing else changes.
        VEXOUtility::requestAtlerMessage(QStringLiteral("购买失败"), QStringLiteral("提示"), nullptr);
        return;
    }
    m_order_id.clear();
    VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
    VEXOUtility::saveUserWithReturnData(withSignInLevel(returnDataOf(reply)), QString(), global.user().userType(),
        QString());
    const QPointer<VEXONewPayViewController> self(this);
    platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter();
    centre.postNotification(QStringLiteral("UserViewPostInfo"));
    centre.postNotification(QStringLiteral("BuyVIPorCoinSuccess"));
    VEXOUtility::requestAtlerMessage(QStringLiteral("购买成功"), QStringLiteral("提示"), nullptr);
    // A listener may have closed the panel that holds this screen.
    if (self)
        setUserInfo();
}

void VEXONewPayViewController::showFailureAlert()
{
    VEXOUtility::requestAlertMessage(QStringLiteral("请求失败,请到优质的网络环境下使用手机"), QStringLiteral("请求失败"),
        kFailureAlertTag, QStringLiteral("返回"), QStringLiteral("重试"), this);
}

void VEXONewPayViewController::showBusy()
{
    m_busy = true;
    VEXOApplicationShell::shared().showOrvoProgressHUD(QStringLiteral("请等待"));
}

void VEXONewPayViewController::closeBusy()
{
    if (!m_busy)
        return;
    m_busy = false;
    VEXOApplicationShell::shared().closeOrvoProgressHUD();
}

// Title bar ----------------------------------------------------------------------------

void VEXONewPayViewController::backLastpage()
{
    const QPointer<VEXOUserRootView> panel = m_rootView;
    if (platform::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(false);
    if (panel)
        panel->backRootView();
}
