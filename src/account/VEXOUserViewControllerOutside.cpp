// The login screen's ways in through other services: QQ, Sina Weibo and the
// partner service's web login.

#include "account/VEXOUserViewController.h"

#include "account/VEXOSignInAnswer.h"
#include "account/VEXOTlLoginViewController.h"
#include "account/VEXOUserRootView.h"
#include "account/VEXOWeiboSignIn.h"
#include "common/VEXORootScreen.h"
#include "common/VEXOUtility.h"
#include "platform/Fonts.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/OutsideServiceSettings.h"
#include "platform/ProgressHUD.h"
#include "platform/WeiboClient.h"
#include "service/VEXOOpenLoginService.h"
#include "service/VEXOTianluLoginService.h"
#include "state/VEXOQQLoginRecord.h"

#include <QPushButton>
#include <QUrlQuery>

#include "account/VEXOAccountAddresses.h"

// The QQ client exists only once this has run, which viewDidLoad does only in one case. Each
// button copies the login button's frame, so m_loginButton must already exist.
void VEXOUserViewController::buildOtherWaysIn(int top)
{
    m_tencentOAuth = std::make_unique<platform::QQClient>(platform::OutsideServiceSettings::qqAppId(), this);

    auto makeButton = [this](const QString& title, int y) {
        auto* button = new platform::ImageButton(this);
        button->setBackgroundImageNamed(QStringLiteral("tianlu.png"));
        button->setBackgroundImageNamed(QStringLiteral("tianlupressed.png"), platform::ImageButton::State::Highlighted);
        button->setTitle(title);
        button->setTitleColor(Qt::black);
        button->setFont(platform::Fonts::helveticaBold(18));
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(m_loginButton->x(), y, m_loginButton->width(), m_loginButton->height());
        return button;
    };
    // With top 354 (loginTop 310 plus 44), the QQ button sits at y 374 and ends at 417, so the
    // Weibo button lands at 417 + 1 + 10 = 428.
    m_qqButton = makeButton(QStringLiteral("QQ登录"), top + 20);
    connect(m_qqButton, &QAbstractButton::clicked, this, &VEXOUserViewController::qqLoginButtonClick);
    m_weiboButton = makeButton(QStringLiteral("微博登录"), m_qqButton->geometry().bottom() + 1 + 10);
    connect(m_weiboButton, &QAbstractButton::clicked, this, &VEXOUserViewController::weiboLoginButtonClick);

    // A plain underlined text, right-aligned under the two buttons.
    auto* tianlu = new QPushButton(QStringLiteral("天路登录"), this);
    tianlu->setFlat(true);
    tianlu->setFocusPolicy(Qt::NoFocus);
    tianlu->setCursor(Qt::PointingHandCursor);
    QFont font = platform::Fonts::helvetica(15);
    font.setUnderline(true);
    tianlu->setFont(font);
    tianlu->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: #333333; "
                                         "text-align: right; } QPushButton:pressed { color: #999999; }"));
    // The text button takes the last 100 points of the Weibo button's row span, x = 418 + 1 - 100
    // = 319, and sits 10 points under it at y 482.
    tianlu->setGeometry(m_weiboButton->geometry().right() + 1 - 100, m_weiboButton->geometry().bottom() + 1 + 10, 100,
        25);
    connect(tianlu, &QAbstractButton::clicked, this, &VEXOUserViewController::tlLoginButtonClick);
    m_tianluButton = tianlu;
}

// QQ ---------------------------------------------------------------------------------

void VEXOUserViewController::restoreQQSession()
{
    // Null when buildOtherWaysIn never ran.
    if (!m_tencentOAuth)
        return;
    const std::optional<VEXOQQLoginRecord> record = VEXOQQLoginRecord::load();
    // A record is used only with a token, an open id and a valid expiration date; otherwise the
    // client keeps whatever it had.
    if (!record || record->accessToken.isEmpty() || !record->expirationDate.isValid() || record->openId.isEmpty())
        return;
    m_tencentOAuth->setAccessToken(record->accessToken);
    m_tencentOAuth->setOpenId(record->openId);
    m_tencentOAuth->setExpirationDate(record->expirationDate);
}

void VEXOUserViewController::qqLoginButtonClick()
{
    // The share type is set before the null check, so it changes even when there is no QQ client.
    VEXOApplicationShell::shared().setComicShareType(2);
    if (!m_tencentOAuth)
        return;
    // With a valid session the sign-in is sent at once. Otherwise authorisation starts, and a
    // failure to start it shows a status-bar failure notice.
    if (!m_tencentOAuth->isSessionValid()) {
        // The answers come to the QQ client's delegate calls below.
        if (!m_tencentOAuth->authorize(qqPermissions()))
            VEXOUtility::noticeFailureWithStatusBarWithString(QStringLiteral("登陆失败"));
        return;
    }
    sendQQSignIn();
}

void VEXOUserViewController::sendQQSignIn()
{
    VEXOApplicationShell::shared().showOrvoProgressHUD(QStringLiteral("QQ登录中..."));
    // Replacing the unique_ptr destroys any earlier service, and requestDidFinishWithService
    // compares answers against the current one.
    m_openLoginService = std::make_unique<VEXOOpenLoginService>();
    m_openLoginService->setOpen_id(m_tencentOAuth->openId());
    m_openLoginService->setAccess_token(m_tencentOAuth->accessToken());
    m_openLoginService->setSite_mark(QStringLiteral("qq"));
    m_openLoginService->asynchronousRequestWithDelegate(this);
}

// Authorisation flow: authorize, then this call, then getUserInfo. getUserInfoResponse saves the
// record and calls qqLoginButtonClick again, which checks the session once more with the client's
// new token.
void VEXOUserViewController::tencentDidLogin(platform::QQClient* client)
{
    if (client->accessToken().isEmpty()) {
        VEXOSignInAnswer::alert(QStringLiteral("登录不成功,没有获得正确的授权"));
        return;
    }
    // A getUserInfo call that cannot be started is alerted here; its answer otherwise arrives in
    // getUserInfoResponse.
    if (!client->getUserInfo())
        VEXOSignInAnswer::alert(QStringLiteral("获得用户信息失败，请从新登录"));
}

void VEXOUserViewController::tencentDidNotLogin(platform::QQClient* client, bool cancelled)
{
    Q_UNUSED(client);
    // Neither is a success: no check mark.
    VEXOUtility::noticeFailureWithStatusBarWithString(cancelled ? QStringLiteral("取消登陆") : QStringLiteral("登陆失败"));
}

void VEXOUserViewController::tencentDidNotNetWork(platform::QQClient* client)
{
    Q_UNUSED(client);
    VEXOSignInAnswer::alert(QStringLiteral("网络死掉了，请揉捏客户端或刷新重试"));
}

void VEXOUserViewController::getUserInfoResponse(platform::QQClient* client, const platform::QQApiResponse& response)
{
    // A nonzero return code or a missing nickname ends the flow with an alert, and no record is
    // saved.
    if (response.retCode != 0) {
        VEXOSignInAnswer::alert(QStringLiteral("qq授权失败，请从新授权"));
        return;
    }
    if (!response.jsonResponse.contains(QStringLiteral("nickname"))) {
        VEXOSignInAnswer::alert(QStringLiteral("qq数据获取失败，请从新获取"));
        return;
    }
    VEXOQQLoginRecord record;
    record.openId = client->openId();
    record.nickName = response.jsonResponse.value(QStringLiteral("nickname")).toString();
    record.accessToken = client->accessToken();
    record.expirationDate = client->expirationDate();
    // The record is saved before the sign-in is sent, so restoreQQSession finds it on the next
    // appearance.
    record.save();
    qqLoginButtonClick();
}

// Sina Weibo ---------------------------------------------------------------------------

void VEXOUserViewController::weiboLoginButtonClick()
{
    VEXOApplicationShell& shell = VEXOApplicationShell::shared();
    // Asked for inside the reader without the Weibo app: the reader closes
    // itself for the authorisation and opens again after the sign-in.
    const bool detour = !platform::WeiboClient::isWeiboAppInstalled() && shell.isWeiboLogin();
    // listen runs on both paths. With detour set, the listener does not follow this screen's
    // destruction, so it stays subscribed after the screen is gone.
    VEXOWeiboSignIn::shared().listen(this, detour);
    if (detour) {
        // On the detour this screen sends no authorisation request itself; it only posts the
        // notification and returns.
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("weiboLogin"));
        return;
    }
    // The authorisation's answer comes back as the notification VEXOWeiboSignIn listens for, not
    // as a call on this screen.
    platform::WeiboClient::shared().sendAuthorizeRequest(platform::OutsideServiceSettings::shareRedirectUrl(),
        QStringLiteral("all"));
}

// Partner web login ---------------------------------------------------------------------

void VEXOUserViewController::tlLoginButtonClick()
{
    showTluWapLoginPopover();
}

void VEXOUserViewController::showTluWapLoginPopover()
{
    if (platform::NavigationController* nav = navigationController())
        nav->pushViewController(new VEXOTlLoginViewController(this), true);
}

void VEXOUserViewController::tianluRequestData()
{
    VEXOApplicationShell::shared().showOrvoProgressHUD(QStringLiteral("天路登陆中..."));
    // The partner service sends whatever session id it holds; shouldStartLoadWithRequest sets it
    // from the ticket just before calling here.
    m_tianluService->asynchronousRequestWithDelegate(this);
}

std::optional<QString> VEXOUserViewController::partnerTicket(const QUrl& url)
{
    // Only the partner's return address carries the ticket; any other page
    // (the partner's own forms included) is none of ours.
    const QUrl home = VEXOAccountAddresses::siteHome();
    // An empty path counts as "/", so an address with no path and the same address ending in "/"
    // both match.
    const auto pathOf = [](const QUrl& u) { return u.path().isEmpty() ? QStringLiteral("/") : u.path(); };
    // Ports fall back to 443 for https and 80 otherwise, so an address without a port matches the
    // same address with :443 given explicitly. The host is compared without case; the query plays
    // no part in this test.
    if (url.scheme() != home.scheme() || url.host().compare(home.host(), Qt::CaseInsensitive) != 0
        || url.port(url.scheme() == QLatin1String("https") ? 443 : 80)
            != home.port(home.scheme() == QLatin1String("https") ? 443 : 80)
        || pathOf(url) != pathOf(home))
        return std::nullopt;
    const QUrlQuery query(url);
    // Example: home with "?ticket=abc" gives "abc"; with "?ticket=" the item exists and an empty
    // string comes back.
    if (!query.hasQueryItem(QStringLiteral("ticket")))
        return std::nullopt;
    // FullyDecoded returns the value with its percent-escapes decoded.
    return query.queryItemValue(QStringLiteral("ticket"), QUrl::FullyDecoded);
}

bool VEXOUserViewController::shouldStartLoadWithRequest(platform::WebView* webView, const QUrl& url,
    platform::WebViewDelegate::NavigationType type)
{
    Q_UNUSED(webView);
    Q_UNUSED(type);
    const std::optional<QString> ticket = partnerTicket(url);
    // Any other address loads normally.
    if (!ticket)
        return true;
    // The partner sends the browser home with its ticket: that page is not
    // shown; a ticket, when there is one, buys the site sign-in.
    if (!ticket->isEmpty()) {
        m_tianluService->setSessionId(*ticket);
        tianluRequestData();
    }
    // The return address is always refused, also when its ticket is empty and no sign-in is sent.
    return false;
}

void VEXOUserViewController::webViewDidStartLoad(platform::WebView* webView)
{
    platform::ProgressHUD::showHUDAddedTo(webView, true);
}

void VEXOUserViewController::webViewDidFinishLoad(platform::WebView* webView)
{
    // The loop runs until nothing more is hidden, clearing every stacked overlay.
    while (platform::ProgressHUD::hideHUDForView(webView, true)) { }
}

void VEXOUserViewController::didFailLoadWithError(platform::WebView* webView, const QString& error)
{
    Q_UNUSED(error);
    while (platform::ProgressHUD::hideHUDForView(webView, true)) { }
    platform::ProgressHUD* notice
        = platform::ProgressHUD::showText(webView, QStringLiteral("请求服务器失败，网络信号不是太好哟~"), 2);
    // showText's result is used directly here to set a bold 13-point font on the notice.
    notice->setLabelFont(platform::Fonts::helveticaBold(13));
}
