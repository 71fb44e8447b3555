// Sign-in, registration, version check, push tokens and the account logs.

#include "Api.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace devsite {

namespace {

// Rows per page in the three account logs; page N skips (N-1)*30 rows, so page 3 starts at row 60.
constexpr int kLogPageSize = 30;
// Seconds a stored text code stays usable; sent at 1000 it still passes at 1600 and fails at 1601,
// because registerMobile compares with <=.
constexpr qint64 kSmsLifetime = 600;
// Seconds before a second code may be sent to the same number; sent at 1000, a request at 1059 is
// refused and one at 1060 passes.
constexpr qint64 kSmsInterval = 60;

// Eleven digits, a leading 1 and a second digit from 3 to 9: 13812345678 passes, 12812345678 does
// not.
bool validMobile(const QString& mobile)
{
    static const QRegularExpression re(QStringLiteral("^1[3-9][0-9]{9}$"));
    return re.match(mobile).hasMatch();
}

// Counts UTF-16 code units, 6 to 16 inclusive; an empty password fails.
bool validPassword(const QString& password)
{
    return password.size() >= 6 && password.size() <= 16;
}

// Sign-in in envelope B: both fields must be present, the password is checked against the stored
// salted hash, and the key and user are inserted at the top level of the reply instead of being
// passed as the envelope's data.
SiteReply login(const Api& api, const SiteRequest& r)
{
    const QString username = r.param(QStringLiteral("username"));
    const QString password = r.param(QStringLiteral("password"));
    if (username.isEmpty() || password.isEmpty())
        return failure(Envelope::B, -1, QStringLiteral("请输入用户名和密码"));
    // None both for an unknown name and a wrong password, so the reply does not say which one
    // failed.
    const auto user = api.accounts().checkPassword(username, password);
    if (!user)
        return failure(Envelope::B, -1, QStringLiteral("用户名或密码错误"));
    QJsonObject reply = envelopeB(1, QStringLiteral("登录成功"));
    // signIn inserts a new session row on every success, so each login gets a fresh key; earlier
    // keys stay in the table.
    const QJsonObject signIn = api.accounts().signIn(user->id);
    reply.insert(QStringLiteral("key"), signIn.value(QStringLiteral("key")));
    reply.insert(QStringLiteral("user"), signIn.value(QStringLiteral("user")));
    return SiteReply::fromJson(reply);
}

// Accepts only the sites "qq" and "sina"; the open_id must already be linked in identities and the
// request's access_token must equal the stored one. No link is created here.
SiteReply openLogin(const Api& api, const SiteRequest& r)
{
    const QString site = r.param(QStringLiteral("site_mark"));
    if (site != QLatin1String("qq") && site != QLatin1String("sina"))
        return SiteReply::fromJson(envelopeA(-2, QStringLiteral("不支持的登录方式")));
    QSqlQuery q = api.ctx.store.run(
        QStringLiteral("SELECT user_id, access_token FROM identities WHERE site = ? AND open_id = ?"),
        {site, r.param(QStringLiteral("open_id"))});
    // An empty token is refused even when the stored token is also empty, so leaving out the
    // parameter cannot match a blank column.
    if (!q.isActive() || !q.next() || q.value(1).toString() != r.param(QStringLiteral("access_token"))
        || r.param(QStringLiteral("access_token")).isEmpty())
        return SiteReply::fromJson(envelopeA(-1, QStringLiteral("授权验证失败，请重新授权")));
    return SiteReply::fromJson(envelopeA(1, QStringLiteral("登录成功"), api.accounts().signIn(q.value(0).toLongLong())));
}

// A partner ticket is good for one sign-in.
SiteReply partnerLogin(const Api& api, const SiteRequest& r)
{
    const QString ticket = r.param(QStringLiteral("session_id"));
    QSqlQuery q = api.ctx.store.run(QStringLiteral("SELECT user_id FROM partner_tickets WHERE ticket = ? AND used = 0"),
                                    {ticket});
    // The used = 0 filter makes an already used ticket find no row; an empty ticket is refused as
    // well.
    if (ticket.isEmpty() || !q.isActive() || !q.next())
        return SiteReply::fromJson(envelopeA(-1, QStringLiteral("天路登录凭证无效")));
    const qint64 userId = q.value(0).toLongLong();
    // Marking the ticket used before signing in makes a repeat request with the same session_id
    // fail at the select above.
    api.ctx.store.exec(QStringLiteral("UPDATE partner_tickets SET used = 1 WHERE ticket = ?"), {ticket});
    return SiteReply::fromJson(envelopeA(1, QStringLiteral("登录成功"), api.accounts().signIn(userId)));
}

// Resumes a session: the request's key must map to a user through sessions, no new session is
// made, and the same key is returned with the current user object.
SiteReply autoLogin(const Api& api, const SiteRequest& r)
{
    const auto user = api.user(r);
    if (!user)
        return SiteReply::fromJson(envelopeA(-1, QStringLiteral("登录已过期，请重新登录")));
    const QJsonObject data{{QStringLiteral("key"), r.key()}, {QStringLiteral("user"), api.accounts().userJson(*user)}};
    return SiteReply::fromJson(envelopeA(1, QStringLiteral("ok"), data));
}

// The request is not read; "from" is 1 when purchases are switched off and 0 otherwise.
SiteReply newVersion(const Api& api, const SiteRequest&)
{
    const SiteSettings& st = api.ctx.settings;
    return SiteReply::fromJson(envelopeA(1, QStringLiteral("ok"),
                                         QJsonObject{{QStringLiteral("from"), st.purchasesOff ? 1 : 0},
                                                     {QStringLiteral("auto_update"), st.autoUpdate},
                                                     {QStringLiteral("name"), st.newestVersion},
                                                     {QStringLiteral("update_content"), st.updateContent}}));
}

SiteReply registerAccount(const Api& api, const SiteRequest& r)
{
    // A name of letters and digits, or an e-mail address, as the app's
    // registration screen accepts them.
    static const QRegularExpression nameRule(QStringLiteral("^[A-Za-z0-9]{4,26}$"));
    // An address must end in a dot and two to four letters.
    static const QRegularExpression mailRule(QStringLiteral("^[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}$"));
    const QString username = r.param(QStringLiteral("username"));
    const QString password = r.param(QStringLiteral("password"));
    // The name passes as 4 to 26 letters or digits, or as an address of at most 64 characters;
    // "abc" fails both rules, "reader01" passes the first.
    if (!nameRule.match(username).hasMatch() && !(username.size() <= 64 && mailRule.match(username).hasMatch()))
        return SiteReply::fromJson(envelopeA(-1, QStringLiteral("用户名只能使用数字或者字母（4-26位）或邮箱地址")));
    if (!validPassword(password))
        return SiteReply::fromJson(envelopeA(-4, QStringLiteral("密码长度为6-16位")));
    // Looking up the name first gives the -2 reply for a taken name; an insert that fails for
    // another reason still ends in the 0 reply below.
    if (api.accounts().userByName(username))
        return SiteReply::fromJson(envelopeA(-2, QStringLiteral("用户名已被注册")));
    // The name doubles as nickname and the site stays empty; createUser starts the account in
    // group "0", level 1, with no coins or tickets.
    const qint64 id = api.accounts().createUser(username, password, username, QString());
    if (id <= 0)
        return SiteReply::fromJson(envelopeA(0, QStringLiteral("注册失败，请稍后再试")));
    return SiteReply::fromJson(envelopeA(1, QStringLiteral("注册成功"), api.accounts().signIn(id)));
}

// A number counts as taken when any user has it as mobile or as username, since registerMobile
// stores it in both columns.
bool mobileTaken(const Api& api, const QString& mobile)
{
    return api.ctx.store
               .scalar(QStringLiteral("SELECT COUNT(*) FROM users WHERE mobile = ? OR username = ?"), {mobile, mobile})
               .toInt()
           > 0;
}

// The order of checks fixes the error: format -1, taken -2, code -3, password -4. A good code with
// a bad password is not consumed, so it can be tried again while still fresh.
SiteReply registerMobile(const Api& api, const SiteRequest& r)
{
    const QString mobile = r.param(QStringLiteral("mobile"));
    const QString code = r.param(QStringLiteral("code"));
    const QString password = r.param(QStringLiteral("password"));
    if (!validMobile(mobile))
        return SiteReply::fromJson(envelopeA(-1, QStringLiteral("手机号码格式不正确")));
    if (mobileTaken(api, mobile))
        return SiteReply::fromJson(envelopeA(-2, QStringLiteral("该手机号已注册")));
    QSqlQuery q = api.ctx.store.run(QStringLiteral("SELECT code, sent FROM sms_codes WHERE mobile = ?"), {mobile});
    // The stored code must equal the given one and be at most kSmsLifetime seconds old; sent at
    // 1000 and checked at 1700, the age 700 exceeds 600 and it is refused. An empty code never
    // passes.
    const bool codeOk = q.isActive() && q.next() && !code.isEmpty() && q.value(0).toString() == code
                        && api.ctx.now() - q.value(1).toLongLong() <= kSmsLifetime;
    if (!codeOk)
        return SiteReply::fromJson(envelopeA(-3, QStringLiteral("验证码错误或已过期")));
    if (!validPassword(password))
        return SiteReply::fromJson(envelopeA(-4, QStringLiteral("密码长度为6-16位")));
    // The number is both username and mobile; the nickname is a fixed prefix plus the number's
    // last four digits.
    const qint64 id = api.accounts().createUser(mobile, password, QStringLiteral("墨狐") + mobile.right(4), QString(), mobile);
    if (id <= 0)
        return SiteReply::fromJson(envelopeA(0, QStringLiteral("注册失败，请稍后再试")));
    // The code is deleted only once the account exists, so the same code cannot register again.
    api.ctx.store.exec(QStringLiteral("DELETE FROM sms_codes WHERE mobile = ?"), {mobile});
    return SiteReply::fromJson(envelopeA(1, QStringLiteral("注册成功"), api.accounts().signIn(id)));
}

// No text message leaves this machine: the code goes to "sms-outbox.txt" in
// the data folder (the phone's inbox of the demo) and to the test controls.
SiteReply sendCode(const Api& api, const SiteRequest& r)
{
    const QString mobile = r.param(QStringLiteral("mobile"));
    if (!validMobile(mobile))
        return SiteReply::fromJson(envelopeA(-1, QStringLiteral("手机号码格式不正确")));
    if (mobileTaken(api, mobile))
        return SiteReply::fromJson(envelopeA(-2, QStringLiteral("该手机号已注册")));
    // No row gives an invalid QVariant, which lets the first request for a number through.
    const QVariant sent = api.ctx.store.scalar(QStringLiteral("SELECT sent FROM sms_codes WHERE mobile = ?"), {mobile});
    if (sent.isValid() && api.ctx.now() - sent.toLongLong() < kSmsInterval)
        return SiteReply::fromJson(envelopeA(-3, QStringLiteral("发送太频繁，请稍后再试")));
    // A number from 0 to 999999 from the system generator, zero-padded to six digits: 4821 becomes
    // "004821".
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    // The stored time is what both the interval check above and the lifetime check in
    // registerMobile read.
    api.ctx.store.exec(QStringLiteral("INSERT OR REPLACE INTO sms_codes(mobile, code, sent) VALUES(?, ?, ?)"),
                       {mobile, code, api.ctx.now()});
    QFile outbox(QDir(api.ctx.dataDir).filePath(QStringLiteral("sms-outbox.txt")));
    // If the outbox cannot be opened, the code is still stored and the reply still reports it as
    // sent; each line holds the ISO time, the number and the code.
    if (outbox.open(QIODevice::Append | QIODevice::Text))
        outbox.write(QStringLiteral("%1 %2 %3\n").arg(QDateTime::currentDateTime().toString(Qt::ISODate), mobile, code).toUtf8());
    return SiteReply::fromJson(envelopeA(1, QStringLiteral("验证码已发送，请注意查收")));
}

// Adds a row per call with the token, appid and user_id parameters as given and the current time,
// then replies 1.
SiteReply pushToken(const Api& api, const SiteRequest& r)
{
    api.ctx.store.exec(QStringLiteral("INSERT INTO push_tokens(token, appid, user_id, time) VALUES(?, ?, ?, ?)"),
                       {r.param(QStringLiteral("token")), r.param(QStringLiteral("appid")),
                        r.param(QStringLiteral("user_id")), api.ctx.now()});
    return SiteReply::fromJson(envelopeB(1, QStringLiteral("ok")));
}

SiteReply ticketLog(const Api& api, const SiteRequest& r)
{
    const auto user = api.user(r);
    if (!user)
        return failure(Envelope::B, -1, QStringLiteral("请先登录"));
    // A missing or non-numeric type becomes 0, which the check below rejects with -2.
    const qint64 type = Api::number(r, QStringLiteral("type")).value_or(0);
    if (type != 1 && type != 2)
        return failure(Envelope::B, -2, QStringLiteral("参数错误"));
    // A missing page or one below 1 becomes 1, so the offset is never negative.
    const qint64 page = qMax(qint64(1), Api::number(r, QStringLiteral("page")).value_or(1));
    // Rows without create_time take anchor minus their age: anchor 5000 and age 300 give 4700.
    // Equal times fall back to id, newest first, so rows keep one order across pages.
    QSqlQuery q = api.ctx.store.run(
        QStringLiteral("SELECT comic_id, amount, type_name, COALESCE(create_time, ? - age) AS t FROM ticket_log "
                       "WHERE user_id = ? AND kind = ? ORDER BY t DESC, id DESC LIMIT ? OFFSET ?"),
        {api.ctx.anchor(), user->id, type, kLogPageSize, (page - 1) * kLogPageSize});
    QJsonArray data;
    while (q.isActive() && q.next()) {
        // Type 1 rows show the comic name and ori_value, type 2 rows show type_name and
        // change_ticket; both carry the computed time from column 3.
        if (type == 1) {
            // A comic id the content store does not know leaves the name empty but keeps the row.
            const auto comic = api.content.comic(q.value(0).toLongLong());
            data.append(QJsonObject{{QStringLiteral("comic_id"), q.value(0).toString()},
                                    {QStringLiteral("create_time"), q.value(3).toLongLong()},
                                    {QStringLiteral("name"), comic ? comic->name : QString()},
                                    {QStringLiteral("ori_value"), q.value(1).toInt()}});
        } else {
            data.append(QJsonObject{{QStringLiteral("type_name"), q.value(2).toString()},
                                    {QStringLiteral("create_time"), q.value(3).toLongLong()},
                                    {QStringLiteral("change_ticket"), q.value(1).toInt()}});
        }
    }
    QJsonObject reply = envelopeB(1, QStringLiteral("ok"));
    reply.insert(QStringLiteral("data"), data);
    return SiteReply::fromJson(reply);
}

// Lists coin movements newest first, with the same paging and time rule as ticketLog.
SiteReply coinLog(const Api& api, const SiteRequest& r)
{
    const auto user = api.user(r);
    if (!user)
        return failure(Envelope::B, -1, QStringLiteral("请先登录"));
    const qint64 page = qMax(qint64(1), Api::number(r, QStringLiteral("page")).value_or(1));
    QSqlQuery q = api.ctx.store.run(
        QStringLiteral("SELECT comic_id, chapter_id, coin, note, COALESCE(create_time, ? - age) AS t FROM coin_log "
                       "WHERE user_id = ? ORDER BY t DESC, id DESC LIMIT ? OFFSET ?"),
        {api.ctx.anchor(), user->id, kLogPageSize, (page - 1) * kLogPageSize});
    QJsonArray data;
    while (q.isActive() && q.next()) {
        const auto comic = api.content.comic(q.value(0).toLongLong());
        data.append(QJsonObject{{QStringLiteral("comic_id"), q.value(0).toString()},
                                {QStringLiteral("chapter_id"), q.value(1).toString()},
                                {QStringLiteral("name"), comic ? comic->name : q.value(3).toString()},
                                {QStringLiteral("coin"), q.value(2).toInt()},
                                {QStringLiteral("create_time"), q.value(4).toLongLong()}});
    }
    QJsonObject reply = envelopeB(1, QStringLiteral("ok"));
    reply.insert(QStringLiteral("data"), data);
    return SiteReply::fromJson(reply);
}

// Lists the user's orders newest by time, 30 per page.
SiteReply rechargeLog(const Api& api, const SiteRequest& r)
{
    const auto user = api.user(r);
    if (!user)
        return failure(Envelope::B, -1, QStringLiteral("请先登录"));
    const qint64 page = qMax(qint64(1), Api::number(r, QStringLiteral("page")).value_or(1));
    QSqlQuery q = api.ctx.store.run(
        QStringLiteral("SELECT id, product, price_cents, coins, months, state, COALESCE(create_time, ? - age) AS t "
                       "FROM orders WHERE user_id = ? ORDER BY t DESC LIMIT ? OFFSET ?"),
        {api.ctx.anchor(), user->id, kLogPageSize, (page - 1) * kLogPageSize});
    QJsonArray data;
    while (q.isActive() && q.next()) {
        data.append(QJsonObject{{QStringLiteral("order_id"), q.value(0).toString()},
                                {QStringLiteral("product"), q.value(1).toString()},
                                {QStringLiteral("money"), QString::number(q.value(2).toLongLong() / 100.0, 'f', 2)},
                                {QStringLiteral("coin"), q.value(3).toInt()},
                                {QStringLiteral("months"), q.value(4).toInt()},
                                {QStringLiteral("state"), q.value(5).toInt()},
                                {QStringLiteral("create_time"), q.value(6).toLongLong()}});
    }
    QJsonObject reply = envelopeB(1, QStringLiteral("ok"));
    reply.insert(QStringLiteral("data"), data);
    return SiteReply::fromJson(reply);
}

} // namespace

// Each lambda copies api, which holds only references, so the context, content and tucao objects
// must outlive the router.
void registerAccountApi(Router& router, const Api& api)
{
    // Sign-in and registration carry passwords: besides the GET query the
    // app's requests use, a form POST is accepted so that the app can keep
    // them out of URLs.
    router.add(QStringLiteral("ios/pad/login.php"), GetOrPost, Envelope::B,
               [api](const SiteRequest& r) { return login(api, r); });
    router.add(QStringLiteral("v3/app/ios/pad/member/openLogin"), GetOrPost, Envelope::A,
               [api](const SiteRequest& r) { return openLogin(api, r); });
    router.add(QStringLiteral("v3/app/ios/pad/member/tlulogin"), GetOrPost, Envelope::A,
               [api](const SiteRequest& r) { return partnerLogin(api, r); });
    router.add(QStringLiteral("v3/app/ios/pad/member/autologin"), Get, Envelope::A,
               [api](const SiteRequest& r) { return autoLogin(api, r); });
    router.add(QStringLiteral("v3/app/ios/pad/version/newVersion"), Get, Envelope::A,
               [api](const SiteRequest& r) { return newVersion(api, r); });
    router.add(QStringLiteral("v3/app/ios/pad/member/reg"), GetOrPost, Envelope::A,
               [api](const SiteRequest& r) { return registerAccount(api, r); });
    router.add(QStringLiteral("v3/app/ios/pad/member/mobilereg"), GetOrPost, Envelope::A,
               [api](const SiteRequest& r) { return registerMobile(api, r); });
    router.add(QStringLiteral("v3/app/ios/pad/member/getmessage"), Get, Envelope::A,
               [api](const SiteRequest& r) { return sendCode(api, r); });
    router.add(QStringLiteral("ios/pad/token.php"), Get, Envelope::C,
               [api](const SiteRequest& r) { return pushToken(api, r); });
    router.add(QStringLiteral("android/phone/ticket_log.php"), Get, Envelope::B,
               [api](const SiteRequest& r) { return ticketLog(api, r); });
    router.add(QStringLiteral("ios/pad/coin_log.php"), Get, Envelope::B,
               [api](const SiteRequest& r) { return coinLog(api, r); });
    router.add(QStringLiteral("ios/pad/recharge_log.php"), Get, Envelope::B,
               [api](const SiteRequest& r) { return rechargeLog(api, r); });
}

} // namespace devsite
