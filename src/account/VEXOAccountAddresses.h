#pragma once

#include <QUrl>

// The web addresses the account screens use. Each is a setting in the user
// defaults ("Account/<name>"); without one it points at the application
// server, where the stand-in site serves the pages. Addresses end in "/".
namespace VEXOAccountAddresses {

// The site's home page: the partner service sends the browser back there
// with its ticket ("SiteHomeUrl").
QUrl siteHome();
// The host of the site's web pages, such as the user agreement
// ("SiteWebUrl").
QUrl siteWeb();
// The host of the site's account pages, such as password recovery
// ("SiteAccountUrl").
QUrl siteAccount();
// The partner account service's login host ("PartnerLoginUrl") and account
// host ("PartnerAccountUrl").
QUrl partnerLogin();
QUrl partnerAccount();
// The program's application id at the partner ("PartnerAppId").
QString partnerAppId();

// The pages themselves.
QUrl licensePage();         // "z/help/license.html" on the site's web host
QUrl passwordRecoveryPage(); // "member/forgot_begin.php" on the account host
// "wap/" on the partner's login host with appId, areaId 1, autoLogin 0 and
// returnURL the site's home page.
QUrl partnerLoginPage();
// "cas/logout" on the partner's account host with url = the site's home.
QUrl partnerLogoutPage();

} // namespace VEXOAccountAddresses
