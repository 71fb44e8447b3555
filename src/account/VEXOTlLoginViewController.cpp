/*
 * Shows the partner login page in a web view below a title band with a back button, letting the
 * delegate passed to the constructor decide each page load. viewDidLoad starts a partner logout
 * request before creating the web view, and that request's answer only clears m_logoutRequest. The
 * destructor cancels the request if it is still pending and detaches the delegate from the web
 * view. The back button pops this screen off the navigation stack.
 */
#include "account/VEXOTlLoginViewController.h"

#include "account/VEXOAccountAddresses.h"
#include "common/VEXOGetLabel.h"
#include "platform/Fonts.h"
#include "platform/HttpClient.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/ViewStyle.h"

VEXOTlLoginViewController::VEXOTlLoginViewController(platform::WebViewDelegate* webviewDelegate)
    : m_webViewDelegate(webviewDelegate)
{
    platform::setBackgroundColor(this, Qt::white);
}

VEXOTlLoginViewController::~VEXOTlLoginViewController()
{
    // The logout callback resets m_logoutRequest to zero, so only a request still waiting for its
    // answer is cancelled here.
    if (m_logoutRequest != 0)
        platform::HttpClient::shared().cancel(m_logoutRequest, true);
    // The login screen hears nothing more of this page.
    if (m_webView)
        m_webView->setDelegate(nullptr);
}

void VEXOTlLoginViewController::viewDidLoad()
{
    auto* band = new platform::ImageView(this);
    band->setImageNamed(QStringLiteral("userupbackground.png"));
    // The band's 50-point height matches the web view's top edge at y 50, whose height of height()
    // - 50 fills the rest.
    band->setGeometry(0, 0, width(), 50);
    auto* title = VEXOGetLabel::getNomalLabel_18();
    title->setParent(this);
    title->setText(QStringLiteral("天路登录"));
    title->setTextColor(Qt::white);
    title->setAlignment(Qt::AlignCenter);
    // The title is inset 64 points on each side, clearing the back button, which spans x 10 to 64.
    title->setGeometry(64, 0, width() - 128, 45);

    m_backButton = new platform::ImageButton(this);
    m_backButton->setTitle(QStringLiteral("返回"));
    m_backButton->setTitleColor(Qt::white);
    m_backButton->setFont(platform::Fonts::helveticaBold(15));
    m_backButton->setBackgroundImageNamed(QStringLiteral("sendbackground.png"));
    m_backButton->setBackgroundImageNamed(QStringLiteral("sendbackgroundpressed.png"),
        platform::ImageButton::State::Highlighted);
    m_backButton->setGeometry(10, 7, 54, 31);
    connect(m_backButton, &QAbstractButton::clicked, this, &VEXOTlLoginViewController::backButtonClick);

    // An earlier partner session is signed out first; whatever the partner
    // answers is not read.
    m_logoutRequest = platform::HttpClient::shared().start(
        platform::HttpRequest::get(VEXOAccountAddresses::partnerLogoutPage()), this,
        [this](const platform::HttpResult&) { m_logoutRequest = 0; });

    m_webView = new platform::WebView(this);
    m_webView->setGeometry(0, 50, width(), height() - 50);
    m_webView->setScalesPageToFit(true);
    // The partner's login form is its own and may need its scripts; the
    // site's static pages run none.
    m_webView->setJavaScriptEnabled(true);
    m_webView->setDelegate(m_webViewDelegate.get());
    m_webView->loadRequest(VEXOAccountAddresses::partnerLoginPage());
}

void VEXOTlLoginViewController::backButtonClick()
{
    // Without a navigation controller the click does nothing.
    if (platform::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}
