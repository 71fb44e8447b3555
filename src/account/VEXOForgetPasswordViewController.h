#pragma once

#include "common/VEXOUserTopUser.h"
#include "platform/WebView.h"

#include <QWidget>

// The site's password-recovery page, full screen under a title bar
// ("返回", "找回密码"); the page does the rest. The login screen has the
// root screen present it; the back button dismisses it. It follows the
// screen's turns and lays itself out again without reloading the page.
class VEXOForgetPasswordViewController : public QWidget,
                                         public VEXOUserTopUserDelegate,
                                         public platform::WebViewDelegate {
    Q_OBJECT
public:
    static constexpr int kHeaderTag = 14090201;
    static constexpr int kTopUserTag = 14090202;
    static constexpr int kWebViewTag = 14090203;

    VEXOForgetPasswordViewController();
    ~VEXOForgetPasswordViewController() override;

    VEXOUserTopUser* topUser() const { return m_topUser; }
    platform::WebView* webView() const { return m_webView; }

    // VEXOUserTopUserDelegate: "返回" dismisses the screen; the right
    // button is hidden.
    void backLastpage() override;
    void cancelExecute() override { }

    void webViewDidStartLoad(platform::WebView* webView) override;
    void webViewDidFinishLoad(platform::WebView* webView) override;
    void didFailLoadWithError(platform::WebView* webView, const QString& error) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutForSize();

    QWidget* m_header = nullptr;
    VEXOUserTopUser* m_topUser = nullptr;
    platform::WebView* m_webView = nullptr;
    QWidget* m_watchedParent = nullptr;
    // 0 before the first layout, then 1 portrait or 3 landscape.
    int m_orientation = 0;
};
