/*
 * Shows the user agreement page in a web view below a 50-point title band that holds a back
 * button. viewDidLoad builds the band, the title and the button. It then creates the web view
 * under the band, makes this controller its delegate and starts loading the license address. The
 * delegate calls show a progress overlay while a page loads, remove every overlay when loading
 * finishes or fails, and add a timed notice on failure. The back button pops this controller when
 * it has a navigation controller.
 */
#include "account/VEXOUserTermsWebViewController.h"

#include "account/VEXOAccountAddresses.h"
#include "common/VEXOGetLabel.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/NavigationController.h"
#include "platform/ProgressHUD.h"
#include "platform/ViewStyle.h"

VEXOUserTermsWebViewController::VEXOUserTermsWebViewController()
{
    platform::setBackgroundColor(this, Qt::white);
}

VEXOUserTermsWebViewController::~VEXOUserTermsWebViewController() = default;

void VEXOUserTermsWebViewController::viewDidLoad()
{
    // Every frame here is computed from width() and height() as they stand when viewDidLoad runs.
    auto* band = new platform::ImageView(this);
    band->setImageNamed(QStringLiteral("userupbackground.png"));
    band->setGeometry(0, 0, width(), 50);
    auto* title = VEXOGetLabel::getNomalLabel_18();
    title->setParent(this);
    title->setText(QStringLiteral("墨狐社用户协议"));
    title->setTextColor(Qt::white);
    title->setAlignment(Qt::AlignCenter);
    // The title is inset 64 points on each side, hence the width minus 128, so it clears the back
    // button at x 10 to 64.
    title->setGeometry(64, 0, width() - 128, 45);

    m_backButton = new platform::ImageButton(this);
    m_backButton->setTitle(QStringLiteral("返回"));
    m_backButton->setTitleColor(Qt::white);
    m_backButton->setFont(platform::Fonts::helveticaBold(15));
    m_backButton->setBackgroundImageNamed(QStringLiteral("sendbackground.png"));
    m_backButton->setBackgroundImageNamed(QStringLiteral("sendbackgroundpressed.png"),
        platform::ImageButton::State::Highlighted);
    m_backButton->setGeometry(10, 7, 54, 31);
    connect(m_backButton, &QAbstractButton::clicked, this, &VEXOUserTermsWebViewController::backButtonAction);

    m_webView = new platform::WebView(this);
    // The web view starts at y 50, just under the band, and takes the rest of the height.
    m_webView->setGeometry(0, 50, width(), height() - 50);
    m_webView->setScalesPageToFit(true);
    m_webView->setDelegate(this);
    m_webView->loadRequest(VEXOAccountAddresses::licensePage());
}

void VEXOUserTermsWebViewController::backButtonAction()
{
    // Without a navigation controller the button does nothing.
    if (platform::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void VEXOUserTermsWebViewController::webViewDidStartLoad(platform::WebView* webView)
{
    platform::ProgressHUD::showHUDAddedTo(webView, true);
}

void VEXOUserTermsWebViewController::webViewDidFinishLoad(platform::WebView* webView)
{
    // The loop repeats until hideHUDForView reports nothing hidden, so overlays stacked by several
    // start-load calls are all cleared, not only the last one.
    while (platform::ProgressHUD::hideHUDForView(webView, true)) { }
}

void VEXOUserTermsWebViewController::didFailLoadWithError(platform::WebView* webView, const QString& error)
{
    Q_UNUSED(error);
    while (platform::ProgressHUD::hideHUDForView(webView, true)) { }
    // The error text is ignored; every failure shows the same fixed notice, with 2 as its duration
    // argument.
    platform::ProgressHUD::showText(webView, QStringLiteral("请求服务器失败，网络信号不是太好哟~"), 2);
}
