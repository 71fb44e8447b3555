#pragma once

#include "account/VEXOUserRootView.h"
#include "account/VEXOSignUpViewControllerDelegate.h"
#include "common/VEXOUserTopUser.h"
#include "platform/QQClient.h"
#include "platform/ViewController.h"
#include "platform/WebView.h"
#include "service/VEXOHttpBaseWebServiceDelegate.h"

#include <QPointer>

#include <memory>
#include <optional>

class QAbstractButton;
class QLineEdit;
class VEXOGetAuthenticateInkfoxUserService;
class VEXOOpenLoginService;
class VEXOTianluLoginService;

namespace platform {
class ImageButton;
}

// The login screen of the user panel: the site's own account (name and
// password), QQ, Sina Weibo and the partner service's web login; links to
// registration (the title bar's "注册") and to password recovery. A good
// sign-in fills and saves the current user, announces it with
// "UserViewPostInfo" and moves the panel on: it closes when it was opened to
// sign in for an action elsewhere, else it shows the user centre.
class VEXOUserViewController : public platform::ViewController,
                               public VEXOUserTopUserDelegate,
                               public VEXOSignUpViewControllerDelegate,
                               public VEXOHttpBaseWebServiceDelegate,
                               public platform::QQClientDelegate,
                               public platform::WebViewDelegate {
    Q_OBJECT
public:
    static constexpr int kTopUserTag = 90000;
    static constexpr int kLogoTag = 90001;
    static constexpr int kForgetPasswordTag = 90012;

    VEXOUserViewController();
    ~VEXOUserViewController() override;

    VEXOUserRootView* userRootView() const { return m_userRootView; }
    void setUserRootView(VEXOUserRootView* view) { m_userRootView = view; }
    // 1 the panel's first screen, 0 pushed by the user centre after a
    // log-out.
    int userloginControllerState() const { return m_userloginControllerState; }
    void setUserloginControllerState(int state) { m_userloginControllerState = state; }

    QLineEdit* nameField() const { return m_nameField; }
    QLineEdit* passwordField() const { return m_passwordField; }
    platform::ImageButton* loginButton() const { return m_loginButton; }
    platform::ImageButton* forgetPasswordButton() const { return m_forgetButton; }
    // Only while purchasing is on; null otherwise.
    platform::ImageButton* qqButton() const { return m_qqButton; }
    platform::ImageButton* weiboButton() const { return m_weiboButton; }
    QAbstractButton* tianluButton() const { return m_tianluButton; }
    VEXOUserTopUser* topUser() const { return m_topUser; }
    platform::QQClient* tencentOAuth() const { return m_tencentOAuth.get(); }
    VEXOGetAuthenticateInkfoxUserService* authenticateService() const { return m_authenticateService.get(); }
    VEXOTianluLoginService* tianluService() const { return m_tianluService.get(); }
    VEXOOpenLoginService* openLoginService() const { return m_openLoginService.get(); }

    // The QQ permissions asked for.
    static QStringList qqPermissions();
    // The partner's ticket when `url` is the site's home page (the
    // partner's return address) carrying one; none for any other address.
    static std::optional<QString> partnerTicket(const QUrl& url);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // ---- Actions ----
    // Own account: checks both fields, then sends the sign-in.
    void loginButtonClick();
    // Alerts the first empty field; true when both are filled.
    bool checkSignInAccount();
    void qqLoginButtonClick();
    void weiboLoginButtonClick();
    void tlLoginButtonClick();
    void showTluWapLoginPopover();
    // Sends the partner sign-in with the ticket set on the partner request.
    void tianluRequestData();
    void forgetPassword();
    // Moves the panel on after a sign-in.
    void moveOnAfterSignIn();

    // VEXOUserTopUserDelegate: "关闭" closes the panel, "注册" pushes the
    // registration screen.
    void backLastpage() override;
    void cancelExecute() override;
    // VEXOSignUpViewControllerDelegate
    void backToRootView() override;
    // VEXOHttpBaseWebServiceDelegate: the own-account, QQ and partner
    // sign-ins.
    void requestDidFinishWithService(VEXOHttpBaseWebService* service, const QString& error) override;
    // platform::QQClientDelegate
    void tencentDidLogin(platform::QQClient* client) override;
    void tencentDidNotLogin(platform::QQClient* client, bool cancelled) override;
    void tencentDidNotNetWork(platform::QQClient* client) override;
    void getUserInfoResponse(platform::QQClient* client, const platform::QQApiResponse& response) override;
    // platform::WebViewDelegate: the partner web login's pages.
    bool shouldStartLoadWithRequest(platform::WebView* webView, const QUrl& url,
        platform::WebViewDelegate::NavigationType type) override;
    void webViewDidStartLoad(platform::WebView* webView) override;
    void webViewDidFinishLoad(platform::WebView* webView) override;
    void didFailLoadWithError(platform::WebView* webView, const QString& error) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildOtherWaysIn(int top);
    void sendQQSignIn();
    // Hands a stored QQ session to the QQ client.
    void restoreQQSession();
    void closeKeyboard();

    QPointer<VEXOUserRootView> m_userRootView;
    int m_userloginControllerState = 1;
    QLineEdit* m_nameField = nullptr;
    QLineEdit* m_passwordField = nullptr;
    platform::ImageButton* m_loginButton = nullptr;
    platform::ImageButton* m_forgetButton = nullptr;
    platform::ImageButton* m_qqButton = nullptr;
    platform::ImageButton* m_weiboButton = nullptr;
    QAbstractButton* m_tianluButton = nullptr;
    VEXOUserTopUser* m_topUser = nullptr;
    std::unique_ptr<platform::QQClient> m_tencentOAuth;
    std::unique_ptr<VEXOGetAuthenticateInkfoxUserService> m_authenticateService;
    std::unique_ptr<VEXOTianluLoginService> m_tianluService;
    std::unique_ptr<VEXOOpenLoginService> m_openLoginService;
};
