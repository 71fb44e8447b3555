#pragma once

#include "platform/DelegatePointer.h"
#include "platform/WebViewEngine.h"

#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {

class WebView;

// Decides the web view's page loads and hears how they go. Not owned by the
// view; a QObject delegate is tracked.
class WebViewDelegate {
public:
    enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, Redirect, Other };

    virtual ~WebViewDelegate() = default;
    // Asked before the page's main frame goes to `url` (typed loads, links,
    // form posts and server redirects alike); false keeps the page as it
    // is. A yes does not take the view off its site (see WebView); frames
    // inside the page are not asked about.
    virtual bool shouldStartLoadWithRequest(WebView* webView, const QUrl& url, NavigationType type)
    {
        Q_UNUSED(webView);
        Q_UNUSED(url);
        Q_UNUSED(type);
        return true;
    }
    virtual void webViewDidStartLoad(WebView* webView) { Q_UNUSED(webView); }
    // Also after a load that was stopped or refused.
    virtual void webViewDidFinishLoad(WebView* webView) { Q_UNUSED(webView); }
    virtual void didFailLoadWithError(WebView* webView, const QString& error)
    {
        Q_UNUSED(webView);
        Q_UNUSED(error);
    }
};

// The toolkit's web view over Qt WebEngine: shows web pages and lets its
// delegate decide every page load of the main frame. Pages run in the
// default profile, which keeps nothing on disk. URLs are never logged (they
// may carry tickets).
//
// A view stays on the site (scheme, host and port) of the page last given
// to loadRequest: a link, a form, a redirect or a frame inside the page
// that leads anywhere else is refused, in the main frame after the
// delegate has been asked (a partner's return address, which carries its
// ticket, is one the delegate takes and refuses itself). The pages' own
// scripts do not run unless the screen turns them on.
//
// The engine lives in a library of its own (libinkfox_webengine, beside the
// app's core library) that the first web view loads; until then the
// process maps none of WebEngine and its Quick, Qml, Positioning and
// PrintSupport companions. Without that library a load fails like any
// other failed load.
//
// Loading and starting the engine holds the main thread for seconds the
// first time in a run. A view makes its engine only once it has been drawn
// (or a moment after it was made, when it is not shown), so its screen is
// on screen first, white and with whatever it put over the view. A page
// asked for before that counts as loading from the call: the delegate hears
// webViewDidStartLoad at once (and once), and the engine takes the page
// when it is made.
//
// Chromium's sandbox does not run as root: QTWEBENGINE_DISABLE_SANDBOX=1
// must be in the environment then (scripts and tests set it).
class WebView : public QWidget, private WebViewEngineHost {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    void setDelegate(WebViewDelegate* delegate) { m_delegate.reset(delegate); }
    WebViewDelegate* delegate() const { return m_delegate.get(); }

    // Loads an http or https page; other schemes are refused as a failed
    // load.
    void loadRequest(const QUrl& url);
    void stopLoading();
    bool isLoading() const { return m_loading; }
    // The address of the page shown.
    QUrl url() const;
    QString title() const;

    // The pages here carry their own viewport; the flag is kept for the
    // screens that set it.
    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool on) { m_scalesPageToFit = on; }

    // Off by default: static pages need none of their scripts. Takes
    // effect from the next page loaded.
    bool isJavaScriptEnabled() const { return m_javaScriptEnabled; }
    void setJavaScriptEnabled(bool on);

    // Runs a script in the page, apart from the page's own scripts (it sees
    // the document, not their variables) and whether or not they may run;
    // `done` hears its result on the main thread unless this view is gone
    // first.
    void evaluateJavaScript(const QString& script, std::function<void(const QVariant&)> done = {});

    // The engine's own widget that draws the pages (none before the engine
    // has been made for this view, or when it could not be loaded).
    QWidget* engineView() const;

    // Whether the engine library has been loaded in this process.
    static bool isEngineLoaded();

signals:
    void loadStarted();
    // ok is false only for a load that failed (not one that was stopped).
    void loadFinished(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Makes this view's engine (once) and hands it the page asked for
    // meanwhile.
    void makeEngine();
    void scheduleEngine();
    bool engineAsksToNavigate(const QUrl& url, Navigation type, bool isMainFrame) override;
    void engineLoadStarted() override;
    void engineLoadFinished() override;
    void engineLoadFailed(const QString& error) override;
    void failSoon(const QString& error);
    bool isOnSite(const QUrl& url) const;

    std::unique_ptr<WebViewEngine> m_engine;
    bool m_engineMade = false;
    bool m_engineScheduled = false;
    // The page asked for before the engine was made.
    QUrl m_pendingUrl;
    // The delegate has heard of the pending load's start already.
    bool m_startTold = false;
    DelegatePointer<WebViewDelegate> m_delegate;
    // The site of the page last asked for: scheme, host and port.
    QUrl m_site;
    bool m_loading = false;
    bool m_scalesPageToFit = false;
    bool m_javaScriptEnabled = false;
};

} // namespace platform
