#pragma once

#include "devsite/DevSite.h"

#include "Accounts.h"
#include "Api.h"
#include "Content.h"
#include "PageImages.h"
#include "SiteServer.h"
#include "Tucao.h"

#include <memory>

namespace devsite {

// Everything that exists while the site runs.
struct RunningSite {
    SiteContext ctx;
    std::unique_ptr<Accounts> accounts;
    std::unique_ptr<Content> content;
    std::unique_ptr<Tucao> tucao;
    std::unique_ptr<PageImages> images;
    std::unique_ptr<SiteServer> server;
    quint16 port = 0;

    Api api() { return Api{ctx, *content, *tucao}; }
};

class DevSitePrivate {
public:
    std::unique_ptr<RunningSite> site;
    QString error;
    // Settings made before start() carry over to the running site.
    SiteSettings settings;
    qint64 clockOffset = 0;

    bool payOrder(const QString& orderId);
};

} // namespace devsite
