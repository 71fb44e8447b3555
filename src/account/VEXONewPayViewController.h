#pragma once

#include "account/VEXOUserRootView.h"
#include "common/VEXOUserTopUser.h"
#include "model/VEXOSafariInfoDTO.h"
#include "platform/AlertView.h"
#include "platform/ViewController.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class VEXOBuyCoinVipService;
class VEXOSafariPayService;

namespace platform {
class ImageButton;
class ImageView;
class Label;
class RemoteImageView;
struct Notification;
}

// The purchase screen of the user panel: VIP membership by months (kind 1)
// or coins by fixed amounts (kind 2). The user picks an option, sees its
// price and orders; the site's payment page opens in the system browser.
// The order then belongs to the app (VEXOPaymentOrders), which hears the
// browser's return wherever the buyer is by then and asks the site whether
// it is paid; this screen shows the refreshed user when it is. Nothing is
// ordered without a price from the site's rules: the price shown is the
// price ordered.
class VEXONewPayViewController : public platform::ViewController,
                                 public platform::AlertViewDelegate,
                                 public VEXOHttpBaseWebServiceDelegate,
                                 public VEXOUserTopUserDelegate {
    Q_OBJECT
public:
    static constexpr int kFailureAlertTag = 1000;
    static constexpr int kFirstOptionTag = 100; // to 103

    // `rootView`: the panel, when the screen was opened for a purchase from
    // outside it; its back button then closes the whole panel.
    explicit VEXONewPayViewController(int buyType, VEXOUserRootView* rootView = nullptr);
    ~VEXONewPayViewController() override;

    int buyType() const { return m_buyType; }
    VEXOUserRootView* rootView() const { return m_rootView; }

    // Whether the last order of this screen still waits to be paid.
    bool isOrderPending() const;
    QString orderId() const { return m_order_id; }
    QString priceStr() const { return m_priceStr; }
    int basePrice() const { return m_basePrice; }
    QList<VEXOSafariInfoDTO> rules() const { return m_rultArr; }

    VEXOUserTopUser* topUser() const { return m_userTopView; }
    platform::ImageButton* optionButton(int index) const;
    platform::ImageButton* payButton() const { return m_payButton; }
    platform::Label* labelPrice() const { return m_labelPrice; }
    platform::Label* payTitleLabel() const { return m_payTitleLabel; }
    platform::Label* payTypeLabel() const { return m_payTypeLabel; }
    platform::Label* nickNameLabel() const { return m_nickNameLabel; }
    platform::Label* vipNumLabel() const { return m_VIPNum; }
    platform::Label* accountNumberLabel() const { return m_accountNumber; }

    void viewDidLoad() override;

    // The option with the tag 100 to 103 was tapped.
    void selectBtnMethod(platform::ImageButton* button);
    // The pay button: sends the order of the chosen option; without a price
    // it asks for the price rules again instead.
    void payBtnMethod();

    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;
    void alertView(platform::AlertView* alertView, int buttonIndex) override;
    void backLastpage() override;
    void cancelExecute() override { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViews();
    void setViewInfo();
    void setUserInfo();
    // The first load shows the busy overlay; a retry does not.
    void sendRules(bool withOverlay);
    void answerRules(const QString& error);
    void answerOrder(const QString& error);
    // Shows the price of the chosen option (none chosen: nothing).
    void showQuote();
    void showFailureAlert();
    // Moves an alert about the payment's return clear of the options and
    // the price, so that the buyer sees what he chose while he confirms.
    void keepChoiceInSight(platform::AlertView* alert);
    void showBusy();
    void closeBusy();

    std::unique_ptr<VEXOSafariPayService> m_payService;
    std::unique_ptr<VEXOBuyCoinVipService> m_buyService;
    int m_buyType = 0;
    QPointer<VEXOUserRootView> m_rootView;
    // The price of the chosen option as shown; empty while there is none.
    QString m_priceStr;
    // The last order this screen sent to the payment page.
    QString m_order_id;
    int m_basePrice = 0;
    int m_month = 0;
    int m_coin = 0;
    int m_selectTag = 0;
    QList<VEXOSafariInfoDTO> m_rultArr;
    const QList<int> m_monthArr { 1, 3, 6, 12 };
    const QList<int> m_coinArr { 12, 50, 98, 518 };
    bool m_busy = false;
    // The alert about the payment's return kept clear of the choice.
    QPointer<platform::AlertView> m_returnAlert;

    VEXOUserTopUser* m_userTopView = nullptr;
    platform::ImageView* m_typeImg = nullptr;
    platform::Label* m_labelPrice = nullptr;
    platform::Label* m_nickNameLabel = nullptr;
    platform::Label* m_VIPNum = nullptr;
    platform::Label* m_accountNumber = nullptr;
    platform::RemoteImageView* m_userPhoto = nullptr;
    QList<platform::ImageButton*> m_buttons;
    platform::ImageButton* m_payButton = nullptr;
    platform::Label* m_payTitleLabel = nullptr;
    platform::Label* m_payTypeLabel = nullptr;
};
