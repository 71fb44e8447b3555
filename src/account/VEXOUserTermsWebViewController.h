#pragma once

#include "platform/ViewController.h"
#include "platform/WebView.h"

namespace platform {
class ImageButton;
}

// The site's user agreement in a web view, pushed by the registration
// screen; its back button returns there.
class VEXOUserTermsWebViewController : public platform::ViewController, public platform::WebViewDelegate {
    Q_OBJECT
public:
    VEXOUserTermsWebViewController();
    ~VEXOUserTermsWebViewController() override;

    platform::WebView* webView() const { return m_webView; }
    platform::ImageButton* backButton() const { return m_backButton; }

    void viewDidLoad() override;
    void backButtonAction();

    void webViewDidStartLoad(platform::WebView* webView) override;
    void webViewDidFinishLoad(platform::WebView* webView) override;
    void didFailLoadWithError(platform::WebView* webView, const QString& error) override;

private:
    platform::WebView* m_webView = nullptr;
    platform::ImageButton* m_backButton = nullptr;
};
