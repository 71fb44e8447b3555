/*
 * Sells VIP months (buy type 1) or coin packs (any other type) through an order and a browser
 * payment page. Four option buttons set m_month or m_coin, and showQuote turns the choice into a
 * price line and the price string that the order will carry. For VIP, the price comes from rules
 * fetched by a fresh VEXOSafariPayService. payBtnMethod sends the order, and answerOrder records
 * it with VEXOPaymentOrders before the payment page opens. One busy overlay, tracked by m_busy,
 * covers both requests and is closed before any answer is handled.
 */
#include "account/VEXONewPayViewController.h"

#include "account/VEXOPaymentBrowser.h"
#include "account/VEXOPaymentOrders.h"
#include "account/VEXOPurchasePrice.h"
#include "common/VEXOCountText.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOSaveFailure.h"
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
#include "service/VEXOSafariPayService.h"
#include "state/VEXOAppGlobalData.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPurchase, "inkfox.account.purchase")

namespace {

const QColor kTextColour(33, 33, 33);
const QColor kCaptionColour(102, 102, 102);
const QColor kPriceColour(230, 90, 20);

platform::Label* makeLabel(QWidget* parent, const QFont& font, const QColor& colour, const QRect& frame)
{
    auto* label = new platform::Label(parent);
    label->setFont(font);
    label->setTextColor(colour);
    label->setGeometry(frame);
    return label;
}

} // namespace

VEXONewPayViewController::VEXONewPayViewController(int buyType, VEXOUserRootView* rootView)
    : m_buyType(buyType)
    , m_rootView(rootView)
{
}

VEXONewPayViewController::~VEXONewPayViewController()
{
    // The requests go with their objects and answer no more; an overlay
    // they had raised must not outlive them.
    closeBusy();
}

bool VEXONewPayViewController::isOrderPending() const
{
    // A screen that has placed no order is never pending. After an order is placed, pending
    // follows the shared order registry.
    return !m_order_id.isEmpty() && VEXOPaymentOrders::shared().isWaiting(m_order_id);
}

platform::ImageButton* VEXONewPayViewController::optionButton(int index) const
{
    // QList::value gives nullptr for an index outside the four buttons.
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
    // Only VIP prices depend on the rules, so only buy type 1 asks for them on load.
    if (m_buyType == 1)
        sendRules(true);
    // A payment confirmed while the screen is open shows here too.
    platform::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("UserViewPostInfo"),
        [this](const platform::Notification&) { setUserInfo(); });
    connect(&VEXOPaymentOrders::shared(), &VEXOPaymentOrders::returnAlertShown, this,
        &VEXONewPayViewController::keepChoiceInSight);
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
        // The buttons sit at x 32, 154, 276 and 398, so the last one ends at 508 on the 539-wide
        // screen. Each button's tag, kFirstOptionTag + i, is how selectBtnMethod finds its index.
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
    // Types other than 1 and 2 leave the titles and option labels empty, although the user block
    // is still filled.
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
    m_VIPNum->setText(VEXOCountText::accountCount(user.level()));
    m_nickNameLabel->setText(user.nickName());
    m_userPhoto->setImageUrl(user.faceImage(), QStringLiteral("userface.png"));
}

// Choosing and ordering --------------------------------------------------------------

void VEXONewPayViewController::selectBtnMethod(platform::ImageButton* button)
{
    const int tag = platform::tag(button);
    // A button whose tag does not fall within the four options is ignored, and the current choice
    // stays as it was.
    const int i = tag - kFirstOptionTag;
    if (i < 0 || i >= m_buttons.size())
        return;
    m_selectTag = tag;
    // Only the array that matches the buy type is read, so a coin screen keeps m_month at 0 and a
    // VIP screen keeps m_coin at 0.
    if (m_buyType != 1)
        m_coin = m_coinArr.at(i);
    else
        m_month = m_monthArr.at(i);
    showQuote();
    for (platform::ImageButton* b : std::as_const(m_buttons))
        b->setSelected(b == button);
}

void VEXONewPayViewController::showQuote()
{
    if (m_buyType != 1) {
        // 0 means nothing has been chosen yet, so the price line keeps its text.
        if (m_coin == 0)
            return;
        const VEXOPurchaseQuote quote = VEXOPurchasePrice::coinQuote(m_coin);
        m_labelPrice->setText(quote.label);
        m_priceStr = quote.rmb;
        return;
    }
    if (m_month == 0)
        return;
    const VEXOPurchaseQuote quote = VEXOPurchasePrice::vipQuote(m_rultArr, m_basePrice, m_month);
    const bool asking = m_payService && m_payService->isRunning();
    // With no price and the rules request still running, the line reads as loading. Otherwise it
    // shows the quote's own label, which may say that no price could be had.
    m_labelPrice->setText(!quote.priced && asking ? VEXOPurchasePrice::loadingLabel() : quote.label);
    // One text for the line and the order: without a price there is none.
    m_priceStr = quote.priced ? quote.rmb : QString();
}

void VEXONewPayViewController::payBtnMethod()
{
    // One order or price question at a time.
    if (m_buyService->isRunning() || (m_payService && m_payService->isRunning()))
        return;
    if (m_buyType == 1 && m_month == 0) {
        VEXOUtility::requestAtlerMessage(QStringLiteral("您没有选择开通时长"), QStringLiteral("提示"), nullptr);
        return;
    }
    if (m_buyType != 1 && m_coin == 0) {
        VEXOUtility::requestAtlerMessage(QStringLiteral("您没有选择相应的墨狐币"), QStringLiteral("提示"), nullptr);
        return;
    }
    if (m_buyType == 1 && m_priceStr.isEmpty()) {
        // No price from the site's rules: ask again; the buyer orders once
        // he has seen the price.
        sendRules(true);
        // sendRules has just started a request, so showQuote sees it running and shows the loading
        // label, not the no-price label.
        showQuote();
        return;
    }
    if (m_buyType == 1) {
        m_buyService->setProduct(QStringLiteral("vip"));
        m_buyService->setProduct_num(m_month);
    } else {
        m_buyService->setProduct(QStringLiteral("coin"));
        m_buyService->setProduct_num(m_coin);
    }
    // The order carries the same price text that the price line showed.
    m_buyService->setRmb(m_priceStr);
    m_buyService->asynchronousRequestWithDelegate(this);
    showBusy();
}

// Alerts ---------------------------------------------------------------------------------

void VEXONewPayViewController::alertView(platform::AlertView* alertView, int buttonIndex)
{
    switch (alertView->tag()) {
    case kFailureAlertTag:
        // Index 1 is the retry button of the failure alert. Only a VIP screen re-asks for rules
        // here, without the overlay; a failed coin order is not resent from this alert.
        if (buttonIndex == 1 && m_buyType == 1) {
            sendRules(false);
            showQuote();
        }
        break;
    default:
        break;
    }
}

// Answers ------------------------------------------------------------------------------

void VEXONewPayViewController::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    // The overlay closes before the dispatch, whichever request answered, because both raise the
    // same overlay.
    closeBusy();
    if (service == m_payService.get())
        answerRules(error);
    else if (service == m_buyService.get())
        answerOrder(error);
}

void VEXONewPayViewController::sendRules(bool withOverlay)
{
    // Each call builds a new service, so m_payService always refers to the latest rules request,
    // and requestDidFinishWithService matches answers against it alone.
    m_payService = std::make_unique<VEXOSafariPayService>();
    m_payService->asynchronousRequestWithDelegate(this);
    if (withOverlay)
        showBusy();
}

void VEXONewPayViewController::answerRules(const QString& error)
{
    if (!error.isEmpty()) {
        // Rules of an earlier answer stay; without any the line says the
        // price could not be had.
        showQuote();
        showFailureAlert();
        return;
    }
    // A new answer replaces the rules of an earlier one, and a price on
    // show follows them before anything is ordered at it.
    m_rultArr = VEXOPurchasePrice::rulesFromReply(VEXOPaymentOrders::returnDataOf(m_payService->data()), &m_basePrice);
    showQuote();
}

void VEXONewPayViewController::answerOrder(const QString& error)
{
    if (!error.isEmpty()) {
        showFailureAlert();
        return;
    }
    const std::optional<QJsonObject>& reply = m_buyService->data();
    if (VEXOPaymentOrders::stateCode(reply) != 1) {
        // A refusal's message is read from the reply's "data" object. A missing reply gives an
        // empty message.
        const QJsonObject data = reply ? VEXOReplyValue::object(*reply, QStringLiteral("data")) : QJsonObject();
        VEXOUtility::requestAtlerMessage(VEXOReplyValue::text(data, QStringLiteral("message")), QStringLiteral("提示"),
            nullptr);
        return;
    }
    const QJsonObject returnData = VEXOPaymentOrders::returnDataOf(reply);
    const QString orderId = VEXOReplyValue::text(returnData, QStringLiteral("order_id"));
    const QString page = VEXOReplyValue::text(returnData, QStringLiteral("url"));
    // An order without an id, or with a page that is not accepted as a payment page, stops here.
    // Nothing is recorded and no browser opens.
    if (orderId.isEmpty() || !VEXOPaymentBrowser::isPaymentPage(page)) {
        qCWarning(lcPurchase) << "the order answer names no usable payment page";
        VEXOUtility::requestAtlerMessage(QStringLiteral("支付宝购买失败!"), QStringLiteral("提示"), nullptr);
        return;
    }
    // The order waits for its payment whatever becomes of this screen, and
    // even when no browser opens: the buyer may still reach the page. An
    // order the app cannot keep would not be asked about again once the app
    // is gone (a tablet may end it while the browser is in front), so its
    // page is not opened: nobody pays for an order the app forgot.
    m_order_id = orderId;
    // The registry is told the product kind, 1 for VIP and 2 for coins. The page opens only from
    // the callback, and only once the order has been stored.
    VEXOPaymentOrders::shared().placed(orderId, m_buyType == 1 ? 1 : 2, this, [this, page](bool stored) {
        if (!stored) {
            VEXOSaveFailure::show(this, QStringLiteral("订单未能保存，支付页面没有打开"),
                QStringLiteral("订单保存失败，支付页面没有打开，请稍后重试"));
            return;
        }
        VEXOPaymentBrowser::open(page, this, [] {
            qCWarning(lcPurchase) << "no browser could be opened for the payment page";
            VEXOUtility::requestAtlerMessage(
                QStringLiteral("无法打开浏览器，支付页面没有打开。请检查系统的默认浏览器后重试"), QStringLiteral("提示"),
                nullptr);
        });
    });
}

void VEXONewPayViewController::keepChoiceInSight(platform::AlertView* alert)
{
    QWidget* host = alert ? alert->parentWidget() : nullptr;
    // Only an alert whose host contains this visible screen is moved. The pay button must exist,
    // because it is the anchor.
    if (!host || !host->isAncestorOf(this) || !isVisible() || !m_payButton)
        return;
    if (m_returnAlert != alert) {
        m_returnAlert = alert;
        // A turn centres the alert again, and the panel that holds this
        // screen slides after it: both place the alert anew.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            w->installEventFilter(this);
            if (w == host)
                break;
        }
    }
    // Centred on the window the alert would lie over the options and the
    // price: it goes under the pay button instead, centred on this screen.
    const QPoint below = m_payButton->mapTo(host, QPoint(0, m_payButton->height() + 10));
    const int x = mapTo(host, QPoint(0, 0)).x() + (width() - alert->width()) / 2;
    // y is clamped so the alert stays inside the host. For example, with a host 768 high, an alert
    // 200 high and the button's lower edge at 700, y becomes min(700, 568) = 568. Both coordinates
    // are kept at 0 or more.
    const int y = qMin(below.y(), host->height() - alert->height());
    alert->move(qMax(0, x), qMax(0, y));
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
    // Only an overlay that this screen raised is closed, so the destructor and repeated answers
    // close the shared overlay at most once.
    if (!m_busy)
        return;
    m_busy = false;
    VEXOApplicationShell::shared().closeOrvoProgressHUD();
}

bool VEXONewPayViewController::eventFilter(QObject* watched, QEvent* event)
{
    const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (moved && m_returnAlert && widget && widget->isAncestorOf(this)) {
        // Placement is deferred to the next turn of the event loop, so it runs after the handlers
        // that re-centre the alert for the same move or resize. The alert is checked again because
        // it may be gone by then.
        QTimer::singleShot(0, this, [this] {
            if (m_returnAlert)
                keepChoiceInSight(m_returnAlert);
        });
    }
    return platform::ViewController::eventFilter(watched, event);
}

// Title bar ----------------------------------------------------------------------------

void VEXONewPayViewController::backLastpage()
{
    // The panel is read into a local QPointer before the pop, so it can still be reached if the
    // pop ends this screen. It is null if the panel itself is gone.
    const QPointer<VEXOUserRootView> panel = m_rootView;
    if (platform::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(false);
    if (panel)
        panel->backRootView();
}
