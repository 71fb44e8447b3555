#pragma once

#include "platform/DelegatePointer.h"
#include "platform/ViewController.h"
#include "platform/WebView.h"

namespace platform {
class ImageButton;
}

// The partner account service's mobile login page in a web view inside the
// user panel. The login screen that opened it decides each page load: it
// takes the partner's ticket out of the redirect back to the site and signs
// in with it. Before the page loads, the partner is asked to sign any
// earlier partner session out (its answer is not read).
class VEXOTlLoginViewController : public platform::ViewController {
    Q_OBJECT
public:
    // `webviewDelegate` (not owned) decides the web view's page loads.
    explicit VEXOTlLoginViewController(platform::WebViewDelegate* webviewDelegate);
    ~VEXOTlLoginViewController() override;

    platform::WebView* webView() const { return m_webView; }
    platform::ImageButton* backButton() const { return m_backButton; }

    void viewDidLoad() override;
    // Back to the login screen.
    void backButtonClick();

private:
    platform::DelegatePointer<platform::WebViewDelegate> m_webViewDelegate;
    platform::WebView* m_webView = nullptr;
    platform::ImageButton* m_backButton = nullptr;
    quint64 m_logoutRequest = 0;
};
