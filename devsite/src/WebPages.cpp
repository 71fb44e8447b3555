// The site's web pages that the app opens or shows in a web view: the front
// page, terms, password recovery, the client download page, comic share
// links (also on the mobile site under "m/"), banner link pages, the partner
// service's login and logout, the
// outside sign-in services' authorisation and the feedback sink.

#include "Api.h"

#include "DemoContent.h"

#include <QUrlQuery>

namespace devsite {

namespace {

// Wraps a body in a minimal UTF-8 page whose title fills both the title tag and the h1. Only the
// title is escaped here, so callers escape any stored or request text before putting it in the
// body.
QString htmlPage(const QString& title, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width\"><title>%1</title></head>"
                          "<body><h1>%1</h1>%2</body></html>")
        .arg(title.toHtmlEscaped(), body);
}

// Accepts only a valid URL with an http or https scheme and a non-empty host. A relative path such
// as "home" or a host-less text fails, so the callers show their plain page instead of
// redirecting.
bool isWebUrl(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
           && !url.host().isEmpty();
}

SiteReply frontPage(const Api& api, const SiteRequest&)
{
    QString list;
    // Lists the first ten comics by id. The "c/<id>" links are relative, so they resolve against
    // the page's own address.
    for (const ComicRow& c : api.content.comics(QStringLiteral("ORDER BY id LIMIT 10")))
        list += QStringLiteral("<li><a href=\"c/%1\">%2</a> — %3</li>").arg(c.id).arg(c.name.toHtmlEscaped(),
                                                                                       c.author.toHtmlEscaped());
    QString accounts;
    for (const DemoAccount& a : DemoContent::accounts()) {
        // Accounts with an empty password are left out of the list.
        if (!a.password.isEmpty())
            accounts += QStringLiteral("<li>%1 / %2 (%3)</li>").arg(a.username, a.password, a.nickname.toHtmlEscaped());
    }
    return SiteReply::html(htmlPage(QStringLiteral("墨狐社漫画（本地演示站）"),
                                    QStringLiteral("<p>应用服务器：%1 · 支付服务器：%1pay/</p><ul>%2</ul>"
                                                   "<h2>演示账号</h2><ul>%3</ul>")
                                        .arg(api.ctx.base.toString(), list, accounts)));
}

SiteReply license(const Api&, const SiteRequest&)
{
    return SiteReply::html(htmlPage(QStringLiteral("墨狐社用户协议"),
                                    QStringLiteral("<p>欢迎使用墨狐社漫画。使用本服务即表示您同意遵守本协议。</p>"
                                                   "<p>请勿发布违法、侵权或不友善的内容。</p>")));
}

SiteReply recovery(const Api&, const SiteRequest& r)
{
    // Any POST gets the same neutral answer, whatever account was entered. The form has no action,
    // so it posts back to this address, which is registered for GET or POST.
    if (r.method == QLatin1String("POST"))
        return SiteReply::html(htmlPage(QStringLiteral("找回密码"),
                                        QStringLiteral("<p>如果该账号存在，重置密码的方法已发送到绑定的邮箱或手机。</p>")));
    return SiteReply::html(htmlPage(QStringLiteral("找回密码"),
                                    QStringLiteral("<form method=\"post\"><label>用户名或手机号 "
                                                   "<input name=\"account\"></label> <button>下一步</button></form>")));
}

SiteReply downloadPage(const Api&, const SiteRequest&)
{
    return SiteReply::html(htmlPage(QStringLiteral("墨狐社漫画 iPad 版"),
                                    QStringLiteral("<p>在 iPad 上看漫画，离线下载、吐槽互动。</p>")));
}

SiteReply comicPageOf(const Api& api, const QString& idText)
{
    bool ok = false;
    // Text that is not a number, such as "abc" or "", leaves ok false. Then no lookup is made and
    // the answer is not found, as it is for an id with no comic.
    const qint64 id = idText.toLongLong(&ok);
    const auto comic = ok ? api.content.comic(id) : std::nullopt;
    if (!comic)
        return SiteReply::notFound();
    return SiteReply::html(htmlPage(comic->name, QStringLiteral("<p>作者：%1</p><p>%2</p><img src=\"%3\">")
                                                     .arg(comic->author.toHtmlEscaped(),
                                                          comic->description.toHtmlEscaped(),
                                                          api.content.coverUrl(comic->id))));
}

SiteReply comicPage(const Api& api, const SiteRequest& r)
{
    // Drops the two characters "c/" that the router matched, so "c/42" looks up "42".
    return comicPageOf(api, r.path.mid(2));
}

// The mobile site under "m/": a comic as "m/c/<id>" (the links shares
// carry) and as "m/<id>.html" (the page the sharing partners are given).
SiteReply mobilePage(const Api& api, const SiteRequest& r)
{
    // "m/c/42" gives rest "c/42" and then "42", and "m/42.html" gives "42" once the five
    // characters ".html" are chopped. "m/c/42.html" takes the first branch, so "42.html" fails to
    // parse and is not found.
    const QString rest = r.path.mid(2);
    if (rest.startsWith(QLatin1String("c/")))
        return comicPageOf(api, rest.mid(2));
    if (rest.endsWith(QLatin1String(".html")))
        return comicPageOf(api, rest.chopped(5));
    return SiteReply::notFound();
}

SiteReply eventPage(const Api&, const SiteRequest& r)
{
    return SiteReply::html(htmlPage(QStringLiteral("墨狐社活动"),
                                    QStringLiteral("<p>活动页面 %1</p>").arg(r.path.toHtmlEscaped())));
}

// The partner service's mobile login page. A good login sends the browser to
// returnURL with "ticket=" added to its query.
SiteReply partnerLoginPage(const Api&, const SiteRequest& r)
{
    const QString returnUrl = r.param(QStringLiteral("returnURL"));
    // Only the exact value "1", which partnerLogin puts in its retry address, shows the error
    // line.
    const QString error = r.param(QStringLiteral("error")) == QLatin1String("1")
                              ? QStringLiteral("<p class=\"error\">账号或密码错误</p>")
                              : QString();
    return SiteReply::html(htmlPage(
        QStringLiteral("天路账号登录"),
        error
            + QStringLiteral("<form method=\"post\" action=\"login\">"
                             "<input type=\"hidden\" name=\"returnURL\" value=\"%1\">"
                             "<input type=\"hidden\" name=\"appId\" value=\"%2\">"
                             "<label>账号 <input name=\"username\"></label> "
                             "<label>密码 <input name=\"password\" type=\"password\"></label> "
                             "<button>登录</button></form>")
                  .arg(returnUrl.toHtmlEscaped(), r.param(QStringLiteral("appId")).toHtmlEscaped())));
}

SiteReply partnerLogin(const Api& api, const SiteRequest& r)
{
    QUrl back(r.param(QStringLiteral("returnURL")));
    // The return address is checked before any account lookup, so a bad one answers 400 without
    // touching the store.
    if (!isWebUrl(back))
        return SiteReply::html(htmlPage(QStringLiteral("天路账号登录"), QStringLiteral("<p>返回地址无效</p>")), 400);
    QSqlQuery q = api.ctx.store.run(
        QStringLiteral("SELECT salt, pw_hash, user_id FROM partner_accounts WHERE username = ?"),
        {r.param(QStringLiteral("username"))});
    // An unknown username, a failed query or a wrong password all leave ok false. The password is
    // hashed with the row's salt and compared with the stored hash.
    const bool ok = q.isActive() && q.next()
                    && Accounts::hashPassword(q.value(0).toByteArray(), r.param(QStringLiteral("password")))
                           == q.value(1).toByteArray();
    if (!ok) {
        QUrl again = api.ctx.url(QStringLiteral("partner/wap/"));
        QUrlQuery query;
        // The return address is percent-encoded whole, so its own '&' and '=' become %26 and %3D
        // and cannot split into separate items of the retry query.
        query.addQueryItem(QStringLiteral("returnURL"), QString::fromUtf8(QUrl::toPercentEncoding(back.toString())));
        query.addQueryItem(QStringLiteral("error"), QStringLiteral("1"));
        again.setQuery(query);
        return SiteReply::redirect(again.toEncoded());
    }
    const QString ticket = QStringLiteral("ST-") + Accounts::randomToken(12);
    // The ticket row starts with used = 0 and the current time.
    api.ctx.store.exec(QStringLiteral("INSERT INTO partner_tickets(ticket, user_id, used, created) VALUES(?, ?, 0, ?)"),
                       {ticket, q.value(2).toLongLong(), api.ctx.now()});
    QUrlQuery query(back);
    query.addQueryItem(QStringLiteral("ticket"), ticket);
    back.setQuery(query);
    return SiteReply::redirect(back.toEncoded());
}

SiteReply partnerLogout(const Api&, const SiteRequest& r)
{
    const QUrl next(r.param(QStringLiteral("url")));
    // Only an http or https address with a host is followed. Anything else, including no "url",
    // shows the signed-out page.
    if (isWebUrl(next))
        return SiteReply::redirect(next.toEncoded());
    return SiteReply::html(htmlPage(QStringLiteral("已退出"), QStringLiteral("<p>您已退出天路账号。</p>")));
}

// What the QQ and Sina Weibo sign-in services hand the app after it was
// authorised: the demo identity of that service.
SiteReply openAuthorize(const Api& api, const QString& site)
{
    // The first identity whose site mark matches wins. user_id repeats the open id, and an unknown
    // site is not found.
    for (const OpenIdentity& id : DemoContent::identities(api.ctx.seed)) {
        if (id.siteMark == site)
            return SiteReply::fromJson(QJsonObject{{QStringLiteral("open_id"), id.openId},
                                                   {QStringLiteral("access_token"), id.accessToken},
                                                   {QStringLiteral("user_id"), id.openId},
                                                   {QStringLiteral("nickname"), id.nickname},
                                                   {QStringLiteral("expires_in"), 7776000}});
    }
    return SiteReply::notFound();
}

// What QQ answers about the user of a token: "ret" 0 with the nickname for
// the demo identity's open id and token, a non-zero "ret" otherwise.
SiteReply qqUserInfo(const Api& api, const SiteRequest& r)
{
    const QString token = r.param(QStringLiteral("access_token"));
    const QString openId = r.param(QStringLiteral("openid"));
    for (const OpenIdentity& id : DemoContent::identities(api.ctx.seed)) {
        // All three must hold: the qq mark, a non-empty token equal to the identity's, and the
        // same open id. An empty token never matches.
        if (id.siteMark == QLatin1String("qq") && !token.isEmpty() && id.accessToken == token && id.openId == openId)
            return SiteReply::fromJson(QJsonObject{{QStringLiteral("ret"), 0},
                                                   {QStringLiteral("msg"), QString()},
                                                   {QStringLiteral("nickname"), id.nickname}});
    }
    return SiteReply::fromJson(
        QJsonObject{{QStringLiteral("ret"), 100016}, {QStringLiteral("msg"), QStringLiteral("access token check failed")}});
}

SiteReply feedback(const Api& api, const SiteRequest& r)
{
    const QString content = r.param(QStringLiteral("content")).trimmed();
    // Whitespace-only content counts as empty after trimming, and is refused with code -2 before
    // anything is stored.
    if (content.isEmpty())
        return failure(Envelope::B, -2, QStringLiteral("反馈内容不能为空"));
    const auto user = api.user(r);
    api.ctx.store.exec(QStringLiteral("INSERT INTO feedback(user_id, content, time) VALUES(?, ?, ?)"),
                       {user ? user->id : 0, content.left(2000), api.ctx.now()});
    return SiteReply::fromJson(envelopeB(1, QStringLiteral("感谢您的反馈")));
}

} // namespace

void registerWebPages(Router& router, const Api& api)
{
    // Each lambda captures its own copy of api by value. The empty path and "index.html" both
    // serve the front page.
    router.add(QString(), Get, Envelope::Page, [api](const SiteRequest& r) { return frontPage(api, r); });
    router.add(QStringLiteral("index.html"), Get, Envelope::Page, [api](const SiteRequest& r) { return frontPage(api, r); });
    router.add(QStringLiteral("z/help/license.html"), Get, Envelope::Page,
               [api](const SiteRequest& r) { return license(api, r); });
    router.add(QStringLiteral("member/forgot_begin.php"), GetOrPost, Envelope::Page,
               [api](const SiteRequest& r) { return recovery(api, r); });
    router.add(QStringLiteral("z/app/mobile/ipad.html"), Get, Envelope::Page,
               [api](const SiteRequest& r) { return downloadPage(api, r); });
    // Prefix routes take the form that hands its reply to done instead of returning it. The
    // handler strips the prefix from r.path.
    router.addPrefix(QStringLiteral("c/"), Get, Envelope::Page,
                     [api](const SiteRequest& r, ReplyFn done) { done(comicPage(api, r)); });
    router.addPrefix(QStringLiteral("m/"), Get, Envelope::Page,
                     [api](const SiteRequest& r, ReplyFn done) { done(mobilePage(api, r)); });
    router.addPrefix(QStringLiteral("z/event/"), Get, Envelope::Page,
                     [api](const SiteRequest& r, ReplyFn done) { done(eventPage(api, r)); });
    router.add(QStringLiteral("partner/wap/"), Get, Envelope::Page,
               [api](const SiteRequest& r) { return partnerLoginPage(api, r); });
    // The login form posts here. Only POST is registered, so a GET of this path never reaches
    // partnerLogin.
    router.add(QStringLiteral("partner/wap/login"), Post, Envelope::Page,
               [api](const SiteRequest& r) { return partnerLogin(api, r); });
    router.add(QStringLiteral("partner/cas/logout"), Get, Envelope::Page,
               [api](const SiteRequest& r) { return partnerLogout(api, r); });
    // The sign-in service routes use envelope C, and feedback uses envelope B, the envelope its
    // failure replies name.
    router.add(QStringLiteral("open/qq/authorize"), Get, Envelope::C,
               [api](const SiteRequest&) { return openAuthorize(api, QStringLiteral("qq")); });
    router.add(QStringLiteral("open/qq/user_info"), Get, Envelope::C,
               [api](const SiteRequest& r) { return qqUserInfo(api, r); });
    router.add(QStringLiteral("open/sina/authorize"), Get, Envelope::C,
               [api](const SiteRequest&) { return openAuthorize(api, QStringLiteral("sina")); });
    router.add(QStringLiteral("outside/feedback"), Post, Envelope::B,
               [api](const SiteRequest& r) { return feedback(api, r); });
}

} // namespace devsite
