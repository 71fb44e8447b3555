/*
 * Keeps the payment orders still awaiting confirmation in the user defaults and runs the status
 * questions about them. placed() and remove() rewrite the stored list, while orders() rereads it
 * on every call and hides ids settled in this run. A "safariSuccess" return, once its alert is
 * confirmed, or checkAtStart starts a check: startCheck collects the signed-in user's orders,
 * askNext sends one VEXOCheckBuyService at a time, and requestDidFinishWithService records each
 * answer before asking the next. finishCheck then applies a paid answer to the user, or, unless
 * the check was quiet, reports the failure.
 */
#include "account/VEXOPaymentOrders.h"

#include "common/VEXORootScreen.h"
#include "common/VEXOUtility.h"
#include "model/VEXOReplyValue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "service/VEXOCheckBuyService.h"
#include "state/VEXOAppGlobalData.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcPaymentOrders, "inkfox.account.orders")

namespace {

// Keys of each stored entry; orders() and save() must use the same ones.
const QString kOrderId = QStringLiteral("order_id");
const QString kKind = QStringLiteral("kind");
const QString kUserId = QStringLiteral("user_id");
const QString kPlacedAt = QStringLiteral("placed");

// An id as the site hands it out; anything longer is no order of ours.
bool plausibleOrderId(const QString& id)
{
    // An empty id or one over 128 characters is neither stored by placed() nor read back by
    // orders().
    return !id.isEmpty() && id.size() <= 128;
}

const VEXOUser& currentUser()
{
    return VEXOAppGlobalData::shareAppGlobalData().user();
}

bool ofSignedInUser(const VEXOPaymentOrders::Order& order)
{
    const VEXOUser& user = currentUser();
    // A signed-out user owns no order, even one stored with an empty user id.
    return user.isLogin() && order.userId == user.userId();
}

// The returnData of a paid order with the level read as a sign-in reads it:
// a member's level is the membership level.
QJsonObject withSignInLevel(QJsonObject returnData)
{
    // Only a user whose group_user text is not "0" and who carries vip_level gets level
    // overwritten; otherwise returnData comes back unchanged.
    QJsonObject user = VEXOReplyValue::object(returnData, QStringLiteral("user"));
    if (VEXOReplyValue::text(user, QStringLiteral("group_user")) != QLatin1String("0")
        && user.contains(QStringLiteral("vip_level"))) {
        user.insert(QStringLiteral("level"), user.value(QStringLiteral("vip_level")));
        returnData.insert(QStringLiteral("user"), user);
    }
    return returnData;
}

} // namespace

int VEXOPaymentOrders::stateCode(const std::optional<QJsonObject>& reply)
{
    // No reply reads as 0, so a missing answer never counts as paid, which here is stateCode 2.
    return reply ? VEXOReplyValue::integer(VEXOReplyValue::object(*reply, QStringLiteral("data")),
                       QStringLiteral("stateCode"))
                 : 0;
}

QJsonObject VEXOPaymentOrders::returnDataOf(const std::optional<QJsonObject>& reply)
{
    const QJsonObject data = reply ? VEXOReplyValue::object(*reply, QStringLiteral("data")) : QJsonObject();
    return VEXOReplyValue::object(data, QStringLiteral("returnData"));
}


QString VEXOPaymentOrders::storageKey()
{
    return QStringLiteral("PendingPaymentOrders");
}

VEXOPaymentOrders& VEXOPaymentOrders::shared()
{
    // Belongs to the application object, so it goes before the notification
    // centre does.
    static QPointer<VEXOPaymentOrders> instance;
    // The QPointer reads null once the application object has deleted the instance, so a later
    // call builds a new one.
    if (!instance)
        instance = new VEXOPaymentOrders(QCoreApplication::instance());
    return *instance;
}

VEXOPaymentOrders::VEXOPaymentOrders(QObject* parent)
    : QObject(parent)
{
    // Registered once at construction, so every "safariSuccess" post reaches paymentReturned
    // whichever screen placed the order.
    platform::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("safariSuccess"),
        [this](const platform::Notification& n) {
            paymentReturned(n.userInfo.value(QStringLiteral("object")).toString());
        });
}

VEXOPaymentOrders::~VEXOPaymentOrders()
{
    // Without this, a check still running at destruction would leave the busy overlay up.
    if (m_busyShown)
        VEXOApplicationShell::shared().closeOrvoProgressHUD();
}

// The list ------------------------------------------------------------------------------

QList<VEXOPaymentOrders::Order> VEXOPaymentOrders::orders() const
{
    QList<Order> out;
    // The file may have been edited or damaged: only whole entries count.
    for (const QVariant& item : platform::UserDefaults::standard().value(storageKey()).toList()) {
        const QVariantMap map = item.toMap();
        Order order;
        order.orderId = map.value(kOrderId).toString();
        order.kind = map.value(kKind).toInt();
        order.userId = map.value(kUserId).toString();
        order.placedAt = map.value(kPlacedAt).toLongLong();
        // The id must be plausible and the kind 1 or 2; ids in m_settled are hidden, so a settled
        // order vanishes even when the stored list still holds it.
        if (plausibleOrderId(order.orderId) && (order.kind == 1 || order.kind == 2)
            && !m_settled.contains(order.orderId))
            out.append(order);
    }
    return out;
}

void VEXOPaymentOrders::save(const QList<Order>& orders, QObject* context, std::function<void(bool)> done) const
{
    QVariantList list;
    for (const Order& order : orders) {
        list.append(QVariantMap { { kOrderId, order.orderId }, { kKind, order.kind }, { kUserId, order.userId },
            { kPlacedAt, order.placedAt } });
    }
    platform::UserDefaults::standard().setValue(
        storageKey(), list.isEmpty() ? QVariant() : QVariant(list), context, std::move(done));
}

void VEXOPaymentOrders::placed(const QString& orderId, int kind, QObject* context, std::function<void(bool)> done)
{
    if (!plausibleOrderId(orderId))
        return;
    // Placing an id again un-settles it, and any older entry with that id is dropped, so each id
    // appears once.
    m_settled.remove(orderId);
    QList<Order> list = orders();
    list.removeIf([&](const Order& o) { return o.orderId == orderId; });
    Order order;
    order.orderId = orderId;
    // Any kind other than 1 is kept as 2.
    order.kind = kind == 1 ? 1 : 2;
    order.userId = currentUser().userId();
    order.placedAt = QDateTime::currentSecsSinceEpoch();
    list.append(order);
    // Oldest first, so with kMaxOrders at 5 a sixth order pushes out the first entry.
    while (list.size() > kMaxOrders)
        list.removeFirst();
    // The list lives only in storage, since orders() rereads it, so an order that failed to store
    // is not kept; the result is only logged and passed on.
    save(list, context, [done = std::move(done)](bool stored) {
        if (!stored)
            qCWarning(lcPaymentOrders) << "the order could not be stored";
        if (done)
            done(stored);
    });
}

void VEXOPaymentOrders::remove(const QString& orderId)
{
    // Settled for this run whatever the disk says; a list that cannot be
    // stored without it is asked about once more at the next start.
    m_settled.insert(orderId);
    // orders() already leaves out the settled id, so saving its result drops the entry from
    // storage.
    QList<Order> list = orders();
    save(list);
}

bool VEXOPaymentOrders::isWaiting(const QString& orderId) const
{
    // Counts an order of any user, whereas hasPending counts only the signed-in user's.
    for (const Order& order : orders()) {
        if (order.orderId == orderId)
            return true;
    }
    return false;
}

bool VEXOPaymentOrders::hasPending() const
{
    for (const Order& order : orders()) {
        if (ofSignedInUser(order))
            return true;
    }
    return false;
}

// The browser's return ----------------------------------------------------------------------

void VEXOPaymentOrders::paymentReturned(const QString& answer)
{
    // Anything may call the app's address: a return counts only while an
    // order waits, proves nothing until the site confirms, and one that
    // comes again while the first is being checked adds nothing.
    if (!hasPending() || isChecking())
        return;
    const QJsonObject reply = QJsonDocument::fromJson(answer.toUtf8()).object();
    // A code below 1 means the page itself reports failure: only that alert is shown, no check
    // starts, and the orders keep waiting.
    if (VEXOReplyValue::integer(reply, QStringLiteral("code")) < 1) {
        platform::AlertView* alert = VEXOUtility::requestAlertMessage(QStringLiteral("支付宝购买失败!"),
            QStringLiteral("提示"), kPageFailedAlertTag, QString(), QStringLiteral("完成"), this);
        if (alert)
            emit returnAlertShown(alert);
        return;
    }
    // Set before the alert, so isChecking() drops further returns until the buyer presses the
    // button; the status question starts only from alertView.
    m_returnAlertOpen = true;
    platform::AlertView* alert = VEXOUtility::requestAlertMessage(
        QStringLiteral("支付页面已返回，点击“完成”向服务器确认支付结果"), QStringLiteral("提示"), kReturnedAlertTag,
        QString(), QStringLiteral("完成"), this);
    if (alert)
        emit returnAlertShown(alert);
}

void VEXOPaymentOrders::checkAtStart()
{
    if (isChecking())
        return;
    // Quiet: no busy overlay, and only a paid answer is reported.
    startCheck(true);
}

void VEXOPaymentOrders::alertView(platform::AlertView* alertView, int buttonIndex)
{
    switch (alertView->tag()) {
    case kReturnedAlertTag:
        // The flag is cleared first so that startCheck can run; with no orders left to ask, it
        // does nothing.
        m_returnAlertOpen = false;
        startCheck(false);
        break;
    case kFailureAlertTag:
        // Only button index 1 retries; the other button closes the alert and the orders keep
        // waiting.
        if (buttonIndex == 1)
            startCheck(false);
        break;
    default:
        break;
    }
}

// Asking the site -----------------------------------------------------------------------------

void VEXOPaymentOrders::startCheck(bool quiet)
{
    // A check in flight absorbs the new request instead of asking twice.
    if (m_checking)
        return;
    // Each check takes a fresh snapshot of the signed-in user's orders and clears the results of
    // the previous check.
    m_toAsk.clear();
    for (const Order& order : orders()) {
        if (ofSignedInUser(order))
            m_toAsk.append(order.orderId);
    }
    // Nothing to ask means no overlay and no alert at all.
    if (m_toAsk.isEmpty())
        return;
    m_checking = true;
    m_quiet = quiet;
    m_paidAnswer.reset();
    m_transferFailed = false;
    if (!quiet) {
        m_busyShown = true;
        VEXOApplicationShell::shared().showOrvoProgressHUD(QStringLiteral("请等待"));
    }
    askNext();
}

void VEXOPaymentOrders::askNext()
{
    if (m_toAsk.isEmpty()) {
        finishCheck();
        return;
    }
    // Each order gets its own service object, and the answer is matched against this pointer.
    m_checkService = std::make_unique<VEXOCheckBuyService>();
    m_checkService->setOrder_id(m_toAsk.first());
    m_checkService->asynchronousRequestWithDelegate(this);
}

void VEXOPaymentOrders::requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error)
{
    // Answers from any other service, or arriving after the queue has emptied, are ignored.
    if (service != m_checkService.get() || m_toAsk.isEmpty())
        return;
    // The queue head is the order this answer belongs to, because orders are asked one at a time
    // in queue order.
    const QString orderId = m_toAsk.takeFirst();
    if (!error.isEmpty()) {
        // A transfer error leaves the order waiting and only marks the check, so later orders are
        // still asked.
        m_transferFailed = true;
    } else if (stateCode(m_checkService->data()) == 2) {
        // When several orders are paid, only the last paid answer is kept and applied.
        m_paidAnswer = returnDataOf(m_checkService->data());
        remove(orderId);
    } else if (m_quiet) {
        // Asked at start and still unpaid: an order this old will not be
        // paid any more.
        for (const Order& order : orders()) {
            // Example: an order placed 90000 s before this answer is past kKeepSeconds (86400) and
            // is removed; one placed 3600 s ago stays.
            if (order.orderId == orderId && QDateTime::currentSecsSinceEpoch() - order.placedAt > kKeepSeconds)
                remove(orderId);
        }
    }
    // Goes on to the next order; an empty queue ends the check.
    askNext();
}

void VEXOPaymentOrders::finishCheck()
{
    m_checking = false;
    m_checkService.reset();
    if (m_busyShown) {
        m_busyShown = false;
        VEXOApplicationShell::shared().closeOrvoProgressHUD();
    }
    // A payment wins over any transfer failure in the same check and is reported even by a quiet
    // start check.
    if (m_paidAnswer) {
        VEXOAppGlobalData& global = VEXOAppGlobalData::shareAppGlobalData();
        // The user is saved from the paid answer with the current user type; the two notifications
        // then let screens refresh.
        VEXOUtility::saveUserWithReturnData(withSignInLevel(*m_paidAnswer), QString(), global.user().userType(),
            QString());
        m_paidAnswer.reset();
        platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter();
        centre.postNotification(QStringLiteral("UserViewPostInfo"));
        centre.postNotification(QStringLiteral("BuyVIPorCoinSuccess"));
        VEXOUtility::requestAtlerMessage(QStringLiteral("购买成功"), QStringLiteral("提示"), nullptr);
        return;
    }
    // A start's quiet question tells only of a payment; the orders wait on.
    if (m_quiet)
        return;
    // Retry from this alert comes back through alertView with kFailureAlertTag.
    if (m_transferFailed) {
        VEXOUtility::requestAlertMessage(QStringLiteral("请求失败,请到优质的网络环境下使用手机"),
            QStringLiteral("请求失败"), kFailureAlertTag, QStringLiteral("返回"), QStringLiteral("重试"), this);
        return;
    }
    // Not paid (or a return that no payment made): the orders keep waiting
    // for a real return, and nothing else changes.
    VEXOUtility::requestAtlerMessage(QStringLiteral("购买失败"), QStringLiteral("提示"), nullptr);
}
