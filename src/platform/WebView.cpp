#include "platform/WebView.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace platform {

namespace {

WebViewDelegate::NavigationType navigationType(QWebEnginePage::NavigationType type)
{
    using T = WebViewDelegate::NavigationType;
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked: return T::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted: return T::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return T::BackForward;
    case QWebEnginePage::NavigationTypeReload: return T::Reload;
    case QWebEnginePage::NavigationTypeRedirect: return T::Redirect;
    default: return T::Other;
    }
}

bool isWebUrl(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace

class WebView::Page : public QWebEnginePage {
public:
    Page(WebView* owner, QObject* parent)
        : QWebEnginePage(parent)
        , m_owner(owner)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return m_owner ? m_owner->askDelegate(url, int(type), isMainFrame) : false;
    }
    // A page's console may name addresses that carry tickets: never logged.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override { }

private:
    QPointer<WebView> m_owner;
};

WebView::WebView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    auto* page = new Page(this, m_view);
    m_view->setPage(page);
    // A page that fails to load leaves the view blank for the screen's own
    // message: the engine's error pages speak English and name addresses.
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    setAutoFillBackground(true);
    QPalette blank = palette();
    blank.setColor(QPalette::Window, Qt::white);
    setPalette(blank);
    layout->addWidget(m_view);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        loadingChanged(int(info.status()), info.errorString());
    });
}

WebView::~WebView()
{
    // The engine view and its page go first, while this object is whole: no
    // report of theirs reaches the delegate any more.
    m_delegate.reset();
    m_view->page()->disconnect(this);
    delete m_view;
}

bool WebView::askDelegate(const QUrl& url, int type, bool isMainFrame)
{
    if (!isMainFrame)
        return true;
    WebViewDelegate* d = m_delegate.get();
    return !d || d->shouldStartLoadWithRequest(this, url, navigationType(QWebEnginePage::NavigationType(type)));
}

void WebView::loadingChanged(int status, const QString& error)
{
    switch (QWebEngineLoadingInfo::LoadStatus(status)) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_loading = true;
        m_view->show();
        if (WebViewDelegate* d = m_delegate.get())
            d->webViewDidStartLoad(this);
        emit loadStarted();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_loading = false;
        if (WebViewDelegate* d = m_delegate.get())
            d->webViewDidFinishLoad(this);
        emit loadFinished(true);
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // Whatever the engine kept of the failed load is not shown.
        m_view->hide();
        m_loading = false;
        if (WebViewDelegate* d = m_delegate.get())
            d->didFailLoadWithError(this, error);
        emit loadFinished(false);
        break;
    }
}

void WebView::loadRequest(const QUrl& url)
{
    if (!isWebUrl(url)) {
        QTimer::singleShot(0, this, [this] {
            if (WebViewDelegate* d = m_delegate.get())
                d->didFailLoadWithError(this, QStringLiteral("unsupported address"));
            emit loadFinished(false);
        });
        return;
    }
    m_view->load(url);
}

void WebView::stopLoading()
{
    m_view->stop();
}

QUrl WebView::url() const
{
    return m_view->url();
}

QString WebView::title() const
{
    return m_view->title();
}

void WebView::evaluateJavaScript(const QString& script, std::function<void(const QVariant&)> done)
{
    QPointer<WebView> self = this;
    m_view->page()->runJavaScript(script, [self, done](const QVariant& result) {
        if (self && done)
            done(result);
    });
}

} // namespace platform
