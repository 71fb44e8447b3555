#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

namespace platform {

// What a web view hears from the engine that draws its pages. Implemented
// by WebView; the engine calls it on the main thread.
class WebViewEngineHost {
public:
    // Mirrors WebViewDelegate::NavigationType, in the same order.
    enum class Navigation { LinkClicked, FormSubmitted, BackForward, Reload, Redirect, Other };

    virtual ~WebViewEngineHost() = default;
    virtual bool engineAsksToNavigate(const QUrl& url, Navigation type, bool isMainFrame) = 0;
    virtual void engineLoadStarted() = 0;
    // Stopped loads count as finished.
    virtual void engineLoadFinished() = 0;
    virtual void engineLoadFailed(const QString& error) = 0;
};

// The page engine behind a web view. The one implementation, over Qt
// WebEngine, lives in a library of its own that the web view loads when the
// first page is opened, so that a start that shows no web page never loads
// the engine and the many libraries it needs.
class WebViewEngine {
public:
    virtual ~WebViewEngine() = default;
    // The widget that shows the pages; owned by the engine object.
    virtual QWidget* widget() const = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void stop() = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    // Whether the pages' own scripts run (the app's runJavaScript calls
    // are not the pages' scripts).
    virtual void setJavaScriptEnabled(bool on) = 0;
    // `done` is called on the main thread unless the engine is gone first.
    virtual void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
};

// The entry point the engine library exports (C linkage, by this name):
// makes an engine whose widget is a child of `parent`, reporting to `host`.
using CreateWebViewEngine = WebViewEngine* (*)(WebViewEngineHost* host, QWidget* parent);
inline constexpr const char* kCreateWebViewEngineSymbol = "inkfox_create_web_view_engine";

} // namespace platform
