#pragma once

#include "platform/AlertView.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class VEXOCheckBuyService;

// The VIP and coin orders sent to the web payment page whose payment the
// app has not yet seen confirmed. They belong to the app, not to the
// purchase screen that placed them: the buyer may leave that screen, or quit
// the app, before the browser hands the return back. So the orders are kept
// in the user defaults, the browser's return is heard here for the whole
// run, and a start asks again for the orders still waiting.
//
// An order id proves nothing by itself, and neither does a return: only the
// site's status answer for an order of the signed-in user (stateCode 2)
// refreshes the user, posts "UserViewPostInfo" and "BuyVIPorCoinSuccess"
// and says "购买成功", over whatever screen is shown. A paid order leaves the
// list, so the same return handed over twice buys nothing twice. Main thread
// only.
class VEXOPaymentOrders : public QObject,
                          public platform::AlertViewDelegate,
                          public VEXOHttpBaseWebServiceDelegate {
    Q_OBJECT
public:
    static constexpr int kFailureAlertTag = 1000;
    static constexpr int kReturnedAlertTag = 2000;
    static constexpr int kPageFailedAlertTag = 3000;
    // At most this many orders wait; a newer one pushes the oldest out.
    static constexpr int kMaxOrders = 5;
    // An unpaid order older than this is given up when a start asks for it:
    // its payment page has long expired.
    static constexpr qint64 kKeepSeconds = 24 * 3600;

    struct Order {
        QString orderId;
        int kind = 0;       // 1 VIP, 2 coins
        QString userId;     // who ordered it
        qint64 placedAt = 0; // seconds since 1970
    };

    static VEXOPaymentOrders& shared();

    // The "stateCode" and "returnData" of a payment server answer under
    // "data" (0 and empty for no answer).
    static int stateCode(const std::optional<QJsonObject>& reply);
    static QJsonObject returnDataOf(const std::optional<QJsonObject>& reply);
    ~VEXOPaymentOrders() override;

    // An order the site accepted, about to be paid in the browser: kept
    // (and stored) until it is paid or given up. `done` is told on the main
    // thread, while `context` lives, whether the order is stored; one that
    // could not be stored (a full disk) is not kept either.
    void placed(const QString& orderId, int kind, QObject* context = nullptr,
        std::function<void(bool stored)> done = {});
    // All orders kept, oldest first.
    QList<Order> orders() const;
    bool isWaiting(const QString& orderId) const;
    // Whether an order of the signed-in user waits for the browser's return.
    bool hasPending() const;
    // A status question runs, or its return alert is up.
    bool isChecking() const { return m_checking || m_returnAlertOpen; }

    // The payment page's return ("safariSuccess": its JSON text). Ignored
    // while no order of the signed-in user waits or one is being checked.
    void paymentReturned(const QString& answer);
    // At start, once the user is known: asks quietly for the signed-in
    // user's waiting orders; only a paid one is told.
    void checkAtStart();

    void alertView(platform::AlertView* alertView, int buttonIndex) override;
    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

    // The user-defaults key the orders are kept under.
    static QString storageKey();

signals:
    // An alert about the browser's return is up; a screen that shows what
    // the buyer chose keeps it in sight.
    void returnAlertShown(platform::AlertView* alert);

private:
    explicit VEXOPaymentOrders(QObject* parent);
    void save(const QList<Order>& orders, QObject* context = nullptr, std::function<void(bool)> done = {}) const;
    void remove(const QString& orderId);
    // Asks the site about each order of the signed-in user in turn.
    void startCheck(bool quiet);
    void askNext();
    void finishCheck();

    // Orders paid or given up in this run: gone from the list even when the
    // list could not be stored without them.
    QSet<QString> m_settled;
    bool m_returnAlertOpen = false;
    bool m_checking = false;
    bool m_quiet = false;
    bool m_busyShown = false;
    QStringList m_toAsk;
    std::optional<QJsonObject> m_paidAnswer;
    bool m_transferFailed = false;
    std::unique_ptr<VEXOCheckBuyService> m_checkService;
};
