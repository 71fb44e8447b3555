// The web view's page engine over Qt WebEngine, built as a library of its
// own (libinkfox_webengine) that platform::WebView loads on first use.

#include "platform/WebViewEngine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

// The engine's own set-up, which it runs by itself only when it is linked
// into the program: it makes the GL context that all its pages share and
// marks it as the application's shared context. (QtWebEngineQuick's
// initialize() does the same; this library does not need that module.)
namespace QtWebEngineCore {
Q_DECL_IMPORT void initialize();
}

namespace {

using platform::WebViewEngineHost;

// Loaded after the application object exists: the shared context the
// engine needs is made now, on the main thread, before the first page.
// The app does not make it at start, where it would load the GL driver
// before the first frame.
void initializeEngineOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (QQuickWindow::graphicsApi() == QSGRendererInterface::Unknown)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
    QtWebEngineCore::initialize();
}

WebViewEngineHost::Navigation navigation(QWebEnginePage::NavigationType type)
{
    using N = WebViewEngineHost::Navigation;
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked: return N::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted: return N::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return N::BackForward;
    case QWebEnginePage::NavigationTypeReload: return N::Reload;
    case QWebEnginePage::NavigationTypeRedirect: return N::Redirect;
    default: return N::Other;
    }
}

class Page : public QWebEnginePage {
public:
    Page(WebViewEngineHost* host, QObject* parent)
        : QWebEnginePage(parent)
        , m_host(host)
    {
    }
    void forgetHost() { m_host = nullptr; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return m_host ? m_host->engineAsksToNavigate(url, navigation(type), isMainFrame) : false;
    }
    // A page's console may name addresses that carry tickets: never logged.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override { }

private:
    WebViewEngineHost* m_host;
};

class WebEngineBackend : public platform::WebViewEngine {
public:
    WebEngineBackend(WebViewEngineHost* host, QWidget* parent)
        : m_view(new QWebEngineView(parent))
        , m_page(new Page(host, m_view))
    {
        m_view->setPage(m_page);
        // The screens show their own message over a blank page instead of
        // the engine's error pages.
        m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        QObject::connect(m_page, &QWebEnginePage::loadingChanged, m_view, [host](const QWebEngineLoadingInfo& info) {
            switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                host->engineLoadStarted();
                break;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                host->engineLoadFinished();
                break;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                host->engineLoadFailed(info.errorString());
                break;
            }
        });
    }
    ~WebEngineBackend() override
    {
        // The page goes with the view; no report of theirs reaches the host
        // any more.
        m_page->forgetHost();
        m_page->disconnect(m_view);
        delete m_view;
    }

    QWidget* widget() const override { return m_view; }
    void load(const QUrl& url) override { m_view->load(url); }
    void stop() override { m_view->stop(); }
    QUrl url() const override { return m_view->url(); }
    QString title() const override { return m_view->title(); }
    void setJavaScriptEnabled(bool on) override
    {
        m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, on);
    }
    void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) override
    {
        QPointer<QWebEngineView> view = m_view;
        // The app's own scripts run apart from the page's, and whether or
        // not the page may run its own.
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [view, done](const QVariant& result) {
            if (view && done)
                done(result);
        });
    }

private:
    QWebEngineView* m_view;
    Page* m_page;
};

} // namespace

extern "C" Q_DECL_EXPORT platform::WebViewEngine* inkfox_create_web_view_engine(
    platform::WebViewEngineHost* host, QWidget* parent)
{
    initializeEngineOnce();
    return new WebEngineBackend(host, parent);
}
