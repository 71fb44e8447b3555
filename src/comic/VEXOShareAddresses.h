#pragma once

#include <QString>

// The site addresses that shares carry. Both bases are settings in the user
// defaults ("Share/SiteWebUrl", "Share/MobileSiteUrl"); without them they
// point at the application server, where the stand-in site serves the pages
// (its mobile site under "m/"). Bases end in "/".
namespace VEXOShareAddresses {

// The web site and the mobile web site.
QString siteWeb();
QString mobileSite();

// The client download page: the web site with "z/app/mobile/ipad.html",
// and the same address written without its scheme.
QString clientDownloadPage();
QString clientDownloadPageWithoutScheme();
// A comic on the mobile site: "c/" and the comic id; and the page the
// WeChat and QQ handlers are given: the comic id and ".html".
QString comicLink(const QString& comicId);
QString comicPageLink(const QString& comicId);

} // namespace VEXOShareAddresses
