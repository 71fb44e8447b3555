#pragma once

#include "account/VEXOUserRootView.h"
#include "account/VEXOSignUpViewControllerDelegate.h"
#include "platform/DelegatePointer.h"
#include "platform/ViewController.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QPointer>
#include <QTimer>

#include <memory>

class QCheckBox;
class QLineEdit;
class VEXOCreateMoHuSheUserService;
class VEXOGetPhoneVerifyCodeService;

namespace platform {
class ImageButton;
class Label;
}

// Registers a new site account inside the user panel. What the user types
// as the name chooses the mode when the name field ends editing: a mainland
// mobile number gives phone mode (a code texted to it, then a password),
// anything else account mode (a custom name or an e-mail address and the
// password twice). The fields are checked on the device in a fixed order;
// a good registration signs the new user in and shows the user centre.
class VEXOSignUpViewController : public platform::ViewController, public VEXOHttpBaseWebServiceDelegate {
    Q_OBJECT
public:
    // The code countdown, in seconds.
    static constexpr int kCountdownSeconds = 60;

    VEXOSignUpViewController();
    ~VEXOSignUpViewController() override;

    // Not owned; a QObject delegate is tracked.
    void setDelegate(VEXOSignUpViewControllerDelegate* delegate) { m_delegate.reset(delegate); }
    VEXOSignUpViewControllerDelegate* delegate() const { return m_delegate.get(); }
    VEXOUserRootView* userRootView() const { return m_userRootView; }
    void setUserRootView(VEXOUserRootView* view) { m_userRootView = view; }

    // The outlets.
    QLineEdit* userNameTextField() const { return m_userNameTextField; }
    // Account mode: the password; phone mode: the code.
    QLineEdit* userPasswordTextField() const { return m_userPasswordTextField; }
    // Account mode: the password again; phone mode: the password.
    QLineEdit* userPasswordComfirmTextField() const { return m_userPasswordComfirmTextField; }
    platform::Label* userNameAlertLabel() const { return m_userNameAlertLabel; }
    platform::Label* userPasswordAlertLabel() const { return m_userPasswordAlertLabel; }
    platform::ImageButton* getVerifyCodeButton() const { return m_getVerifyCodeButton; }
    // The agreement box: checked means agreed; a tap flips it.
    QCheckBox* agreeTermsButton() const { return m_agreeTermsButton; }
    platform::ImageButton* registerButton() const { return m_registerButton; }
    platform::ImageButton* backButton() const { return m_backButton; }
    platform::ImageButton* closeButton() const { return m_closeButton; }
    QAbstractButton* userTermsButton() const { return m_userTermsButton; }

    bool isNormalRegister() const { return m_isNormalRegister; }
    // The width of the code/password field: full in account mode, leaving
    // room for the code button in phone mode.
    int userPasswordTextFiledHeight() const;
    double totalCountTime() const { return m_totalCountTime; }
    bool isCountingDown() const { return m_countDownTimer.isActive(); }
    VEXOCreateMoHuSheUserService* userRegisterService() const { return m_userRegisterService.get(); }
    VEXOGetPhoneVerifyCodeService* verifyCodeService() const { return m_verifyCodeService.get(); }

    void viewDidLoad() override;

    // ---- Actions ----
    void registerButtonAction();
    void closeButtonAction();
    void backButtonAction();
    void getVerifyCodeButtonAction();
    void userTermsButtonAction();

    // The name field ended editing: switches the mode by what it holds.
    void textFieldShouldEndEditing();
    // The first failing rule's message, or the empty text when all pass.
    QString registerInfoProblem() const;
    // Alerts the first failing rule; true when all pass.
    bool checkRegisterInfo();
    // One tick of the code countdown.
    void countdownToWaitGetCodeAgain();
    void turnVerifyCodeButtonToNormal();

    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setPhoneMode(bool phone);
    void closeKeyboard();

    platform::DelegatePointer<VEXOSignUpViewControllerDelegate> m_delegate;
    QPointer<VEXOUserRootView> m_userRootView;
    QLineEdit* m_userNameTextField = nullptr;
    QLineEdit* m_userPasswordTextField = nullptr;
    QLineEdit* m_userPasswordComfirmTextField = nullptr;
    platform::Label* m_userNameAlertLabel = nullptr;
    platform::Label* m_userPasswordAlertLabel = nullptr;
    platform::ImageButton* m_getVerifyCodeButton = nullptr;
    QCheckBox* m_agreeTermsButton = nullptr;
    QAbstractButton* m_userTermsButton = nullptr;
    platform::ImageButton* m_registerButton = nullptr;
    platform::ImageButton* m_backButton = nullptr;
    platform::ImageButton* m_closeButton = nullptr;
    bool m_isNormalRegister = true;
    int m_textFieldNormalWidth = 0;
    QTimer m_countDownTimer;
    double m_totalCountTime = kCountdownSeconds;
    std::unique_ptr<VEXOGetPhoneVerifyCodeService> m_verifyCodeService;
    std::unique_ptr<VEXOCreateMoHuSheUserService> m_userRegisterService;
};
