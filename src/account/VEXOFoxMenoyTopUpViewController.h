#pragma once

#include "account/VEXOUserRootView.h"
#include "common/VEXOUserTopUser.h"
#include "platform/ViewController.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QPointer>

#include <memory>

class QLineEdit;
class VEXOVipOrInkfoxPayAiaxService;

namespace platform {
class ImageButton;
class Label;
}

// The older coin top-up: the user types a whole number of yuan from 1 to
// 10000 and sends a coin order by Alipay to the payment server. The user
// panel shows it first when the stored top-up type is 0; a guest who
// presses the Alipay button gets the login screen, since an order needs its
// owner.
class VEXOFoxMenoyTopUpViewController : public platform::ViewController,
                                        public VEXOHttpBaseWebServiceDelegate,
                                        public VEXOUserTopUserDelegate {
    Q_OBJECT
public:
    static constexpr int kTopUserTag = 999999;

    VEXOFoxMenoyTopUpViewController();
    ~VEXOFoxMenoyTopUpViewController() override;

    // 1 pushed (back returns), 2 the panel's first screen (back closes it).
    int viewSourceType() const { return m_viewSourceType; }
    void setViewSourceType(int type) { m_viewSourceType = type; }
    VEXOUserRootView* userRootView() const { return m_userRootView; }
    void setUserRootView(VEXOUserRootView* view) { m_userRootView = view; }

    VEXOUserTopUser* topUser() const { return m_topUser; }
    QLineEdit* jineTextField() const { return m_jineTextField; }
    platform::Label* zhanghaoLabel() const { return m_zhanghaoLabel; }
    platform::Label* inkfoxMoneyLabel() const { return m_inkfoxMoneyLabel; }
    platform::Label* moneyHuanSuan() const { return m_moneyHuanSuan; }
    platform::ImageButton* alixBtn() const { return m_alixBtn; }
    VEXOVipOrInkfoxPayAiaxService* alixService() const { return m_alixService.get(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The amount field has ended editing: the conversion line follows it.
    void textFieldShouldEndEditing();
    // The Alipay button.
    void alixBtnClick();
    void beginRequestData();

    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;
    void backLastpage() override;
    void cancelExecute() override { }

protected:
    // A touch outside the field ends its editing.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void centreConversionLines();

    platform::Label* m_zhanghaoLabel = nullptr;
    platform::Label* m_inkfoxMoneyLabel = nullptr;
    QLineEdit* m_jineTextField = nullptr;
    platform::ImageButton* m_alixBtn = nullptr;
    platform::Label* m_moneyHuanSuan = nullptr;
    std::unique_ptr<VEXOVipOrInkfoxPayAiaxService> m_alixService;
    int m_viewSourceType = 1;
    QPointer<VEXOUserRootView> m_userRootView;
    VEXOUserTopUser* m_topUser = nullptr;
};
