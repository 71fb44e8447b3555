#include "platform/WebView.h"

#include "platform/Animation.h"
#include "platform/OwnModule.h"

#include <QMutex>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace platform {

namespace {

bool isWebUrl(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

struct EngineLibrary {
    QMutex mutex;
    bool tried = false;
    CreateWebViewEngine create = nullptr;
};

EngineLibrary& engineLibrary()
{
    static EngineLibrary library;
    return library;
}

// Loads the engine library once; it stays loaded for the rest of the run
// (its code may run until the process ends).
CreateWebViewEngine engineFactory()
{
    EngineLibrary& lib = engineLibrary();
    QMutexLocker lock(&lib.mutex);
    if (lib.tried)
        return lib.create;
    lib.tried = true;
    lib.create = reinterpret_cast<CreateWebViewEngine>(
        resolveInOwnModule(QStringLiteral("libinkfox_webengine.so"), kCreateWebViewEngineSymbol));
    if (!lib.create)
        qWarning("web view: the web engine library could not be loaded");
    return lib.create;
}

static_assert(int(WebViewEngineHost::Navigation::Other) == int(WebViewDelegate::NavigationType::Other)
    && int(WebViewEngineHost::Navigation::Redirect) == int(WebViewDelegate::NavigationType::Redirect));

WebViewDelegate::NavigationType delegateNavigation(WebViewEngineHost::Navigation type)
{
    return WebViewDelegate::NavigationType(int(type));
}

// How long a view that is not drawn waits before it makes its engine.
constexpr int kUndrawnEngineDelayMs = 500;
// How long a drawn view waits before it makes its engine: what the screen
// laid over it (its spinner fades in) is whole on screen by then, and stays
// so while the engine holds the main thread.
constexpr double kSettleSeconds = 0.3;

int portOf(const QUrl& url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

WebView::WebView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Until its page shows, and when a page fails to load, the view is
    // blank for the screen's spinner or message: the engine's error pages
    // speak English and name addresses.
    setAutoFillBackground(true);
    QPalette blank = palette();
    blank.setColor(QPalette::Window, Qt::white);
    setPalette(blank);
    // A view that is never drawn still gets its engine.
    QTimer::singleShot(kUndrawnEngineDelayMs, this, [this] {
        if (!m_engineScheduled)
            makeEngine();
    });
}

void WebView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    scheduleEngine();
}

void WebView::scheduleEngine()
{
    if (m_engineMade || m_engineScheduled)
        return;
    m_engineScheduled = true;
    // After this frame has reached the screen: the engine holds the main
    // thread while it starts.
    QTimer::singleShot(scaledMilliseconds(kSettleSeconds), this, &WebView::makeEngine);
}

void WebView::makeEngine()
{
    if (m_engineMade)
        return;
    m_engineMade = true;
    if (const CreateWebViewEngine create = engineFactory()) {
        // Made apart from the window, which shows the screen as it was
        // while the engine starts; put in only then. (Putting it in makes
        // the window draw through GL from then on, and the window is blank
        // until its first such frame.)
        m_engine.reset(create(this, nullptr));
        m_engine->setJavaScriptEnabled(m_javaScriptEnabled);
        layout()->addWidget(m_engine->widget());
        // Under what the screen laid over the view (its spinner).
        m_engine->widget()->lower();
    }
    const QUrl pending = std::exchange(m_pendingUrl, QUrl());
    if (pending.isEmpty())
        return;
    if (!m_engine) {
        m_loading = false;
        m_startTold = false;
        failSoon(QStringLiteral("no web engine"));
        return;
    }
    m_engine->load(pending);
}

WebView::~WebView()
{
    // The engine goes first, while this object is whole: no report of its
    // reaches the delegate any more.
    m_delegate.reset();
    m_engine.reset();
}

bool WebView::isEngineLoaded()
{
    EngineLibrary& lib = engineLibrary();
    QMutexLocker lock(&lib.mutex);
    return lib.create != nullptr;
}

bool WebView::isOnSite(const QUrl& url) const
{
    return isWebUrl(url) && url.scheme() == m_site.scheme()
        && url.host().compare(m_site.host(), Qt::CaseInsensitive) == 0 && portOf(url) == portOf(m_site);
}

bool WebView::engineAsksToNavigate(const QUrl& url, Navigation type, bool isMainFrame)
{
    if (isMainFrame) {
        // The delegate hears of every page first, even one off the site
        // that it will not be allowed to show.
        WebViewDelegate* d = m_delegate.get();
        if (d && !d->shouldStartLoadWithRequest(this, url, delegateNavigation(type)))
            return false;
    }
    return isOnSite(url);
}

void WebView::setJavaScriptEnabled(bool on)
{
    m_javaScriptEnabled = on;
    if (m_engine)
        m_engine->setJavaScriptEnabled(on);
}

QWidget* WebView::engineView() const
{
    return m_engine ? m_engine->widget() : nullptr;
}

void WebView::engineLoadStarted()
{
    m_loading = true;
    if (m_engine)
        m_engine->widget()->show();
    // The start of a page asked for before the engine was made has been
    // told already.
    if (std::exchange(m_startTold, false))
        return;
    if (WebViewDelegate* d = m_delegate.get())
        d->webViewDidStartLoad(this);
    emit loadStarted();
}

void WebView::engineLoadFinished()
{
    m_loading = false;
    m_startTold = false;
    if (WebViewDelegate* d = m_delegate.get())
        d->webViewDidFinishLoad(this);
    emit loadFinished(true);
}

void WebView::engineLoadFailed(const QString& error)
{
    // Whatever the engine kept of the failed load is not shown.
    if (m_engine)
        m_engine->widget()->hide();
    m_loading = false;
    m_startTold = false;
    if (WebViewDelegate* d = m_delegate.get())
        d->didFailLoadWithError(this, error);
    emit loadFinished(false);
}

void WebView::failSoon(const QString& error)
{
    QTimer::singleShot(0, this, [this, error] {
        if (WebViewDelegate* d = m_delegate.get())
            d->didFailLoadWithError(this, error);
        emit loadFinished(false);
    });
}

void WebView::loadRequest(const QUrl& url)
{
    if (!isWebUrl(url)) {
        failSoon(QStringLiteral("unsupported address"));
        return;
    }
    if (m_engineMade && !m_engine) {
        failSoon(QStringLiteral("no web engine"));
        return;
    }
    m_site = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (m_engine) {
        m_engine->load(url);
        return;
    }
    // Loading from now on: the screen shows its spinner in its first frame.
    m_pendingUrl = url;
    if (m_loading)
        return;
    m_loading = true;
    m_startTold = true;
    if (WebViewDelegate* d = m_delegate.get())
        d->webViewDidStartLoad(this);
    emit loadStarted();
}

void WebView::stopLoading()
{
    if (m_engine) {
        m_engine->stop();
        return;
    }
    if (m_pendingUrl.isEmpty())
        return;
    // As the engine reports a stopped load: finished.
    m_pendingUrl = QUrl();
    engineLoadFinished();
}

QUrl WebView::url() const
{
    return m_engine ? m_engine->url() : QUrl();
}

QString WebView::title() const
{
    return m_engine ? m_engine->title() : QString();
}

void WebView::evaluateJavaScript(const QString& script, std::function<void(const QVariant&)> done)
{
    makeEngine();
    if (!m_engine)
        return;
    QPointer<WebView> self = this;
    m_engine->runJavaScript(script, [self, done](const QVariant& result) {
        if (self && done)
            done(result);
    });
}

} // namespace platform
