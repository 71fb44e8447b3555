/*
 * Starts and stops one local test copy of the site and answers simple questions about the running
 * one. start builds a RunningSite piece by piece: it opens the database in the data folder,
 * ensures the demo content, creates the content and image helpers, binds a loopback listener, then
 * registers every route group on the router. The new site is stored in d only after every step has
 * succeeded, so isRunning stays false after any failure. stop keeps the settings and clock offset
 * in d, so a later start carries them over.
 */
#include "DevSitePrivate.h"

#include "ControlApi.h"
#include "DemoContent.h"
#include "RequestWatch.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpServer>

namespace devsite {

DevSite::DevSite(QObject* parent) : QObject(parent), d(std::make_unique<DevSitePrivate>()) {}

DevSite::~DevSite()
{
    stop();
}

bool DevSite::start(quint16 port, const QString& dataDir, quint32 seed, bool testControls)
{
    // A second start first tears down any running site, which also saves its settings and clock
    // offset into d for the lines below.
    stop();
    d->error.clear();
    if (!QDir().mkpath(dataDir)) {
        d->error = QStringLiteral("cannot create the data folder %1").arg(dataDir);
        return false;
    }
    auto s = std::make_unique<RunningSite>();
    s->ctx.dataDir = QDir(dataDir).absolutePath();
    s->ctx.startWall = QDateTime::currentSecsSinceEpoch();
    // These are the values saved by the last stop, or d's initial values on the first start.
    s->ctx.clockOffset = d->clockOffset;
    s->ctx.settings = d->settings;
    QString error;
    if (!s->ctx.store.open(QDir(s->ctx.dataDir).filePath(QStringLiteral("devsite.sqlite")), &error)) {
        d->error = QStringLiteral("cannot open the site database: %1").arg(error);
        return false;
    }
    s->accounts = std::make_unique<Accounts>(s->ctx);
    // Must be set before DemoContent::ensure, which receives the same ctx.
    s->ctx.accounts = s->accounts.get();
    if (!DemoContent::ensure(s->ctx, seed, &error)) {
        d->error = error;
        return false;
    }
    s->content = std::make_unique<Content>(s->ctx);
    s->tucao = std::make_unique<Tucao>(s->ctx, *s->content);
    s->images = std::make_unique<PageImages>();
    s->ctx.images = s->images.get();
    s->server = std::make_unique<SiteServer>(s->ctx);

    // Its own listener, so that requests left incomplete are answered.
    auto* listener = new RequestWatchServer(s->server.get());
    // serverPort gives the port actually bound, so port 0 lets Qt pick a free one; a failed listen
    // yields 0.
    const quint16 bound = listener->listen(QHostAddress::LocalHost, port) ? listener->serverPort() : 0;
    if (bound != 0)
        s->server->bind(listener);
    if (bound == 0) {
        d->error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
        return false;
    }
    s->port = bound;
    // The base URL uses the bound port, not the requested one, so a start with port 0 still
    // reports a usable address.
    s->ctx.base = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(bound));

    Router& router = s->server->router();
    const Api api = s->api();
    registerComicApi(router, api);
    registerReaderApi(router, api);
    registerImageRoutes(router, api);
    registerCatalogueApi(router, api);
    registerCommentApi(router, api);
    registerAccountApi(router, api);
    registerPaymentApi(router, api);
    registerWebPages(router, api);
    if (testControls) {
        // The raw pointer stays valid because the hooks are registered on this site's own router,
        // which is destroyed together with the site.
        RunningSite* raw = s.get();
        ControlHooks hooks;
        hooks.payOrder = [this](const QString& id) { return payOrder(id); };
        hooks.loginKey = [this](const QString& role) { return loginKey(role); };
        // Clears the page image cache when the test controls change settings.
        hooks.settingsChanged = [raw] { raw->images->clear(); };
        registerControlApi(router, *s->server, api, hooks);
    }
    d->site = std::move(s);
    return true;
}

void DevSite::stop()
{
    if (!d->site)
        return;
    d->settings = d->site->ctx.settings;
    d->clockOffset = d->site->ctx.clockOffset;
    // Open connections are dropped before the site and its database are destroyed.
    d->site->server->dropConnections();
    d->site.reset();
}

bool DevSite::isRunning() const
{
    return d->site != nullptr;
}

QString DevSite::errorString() const
{
    return d->error;
}

quint16 DevSite::port() const
{
    return d->site ? d->site->port : 0;
}

QUrl DevSite::baseUrl() const
{
    return d->site ? d->site->ctx.base : QUrl();
}

QUrl DevSite::appBaseUrl() const
{
    return baseUrl();
}

QUrl DevSite::payBaseUrl() const
{
    return d->site ? QUrl(d->site->ctx.url(QStringLiteral("pay/"))) : QUrl();
}

quint32 DevSite::seed() const
{
    return d->site ? d->site->ctx.seed : 0;
}

} // namespace devsite
