/*
 * Registers the test routes under "__control/". Each route answers with a JSON object whose "ok"
 * field reports success, and a refusal uses status 400 with an error text. Handlers reach the
 * server's request log and fault rules through a captured pointer, and the site context (clock
 * offset, settings, store) through the copied Api. Outside actions, such as paying an order or
 * issuing a login key, go through the hooks. A settings change is followed by a call to
 * settingsChanged when that hook is set.
 */
#include "ControlApi.h"

#include "PageImages.h"

#include <QJsonDocument>

namespace devsite {

// Turns one request record into JSON. The query and form maps become objects with string values,
// in the map's sorted key order.
QJsonObject recordToJson(const RequestRecord& rec)
{
    auto toObject = [](const QMap<QString, QString>& values) {
        QJsonObject o;
        for (auto it = values.begin(); it != values.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    };
    return QJsonObject{
        {QStringLiteral("method"), rec.method},
        {QStringLiteral("path"), rec.path},
        {QStringLiteral("query"), toObject(rec.query)},
        {QStringLiteral("form"), toObject(rec.form)},
        {QStringLiteral("key_present"), rec.keyPresent},
        {QStringLiteral("user_id"), rec.userId},
        {QStringLiteral("time_ms"), rec.timeMs},
        {QStringLiteral("connections"), rec.connections},
        {QStringLiteral("in_flight"), rec.inFlight},
    };
}

namespace {

// Sets "ok" to true on the given object, replacing any "ok" already in it.
SiteReply ok(QJsonObject extra = {})
{
    extra.insert(QStringLiteral("ok"), true);
    return SiteReply::fromJson(extra);
}

// Answers with status 400, "ok" false and the reason text.
SiteReply refuse(const QString& why)
{
    return SiteReply::fromJson(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), why}}, 400);
}

} // namespace

void registerControlApi(Router& router, SiteServer& server, const Api& api, const ControlHooks& hooks)
{
    // The lambdas keep this pointer, not a copy, so they act on the live server and need it to
    // outlive the routes.
    SiteServer* s = &server;
    router.add(QStringLiteral("__control/log"), GetOrPost, Envelope::C, [s](const SiteRequest&) {
        QJsonArray list;
        for (const RequestRecord& rec : s->requestLog())
            list.append(recordToJson(rec));
        return ok(QJsonObject{{QStringLiteral("requests"), list}});
    });
    router.add(QStringLiteral("__control/log/clear"), GetOrPost, Envelope::C, [s](const SiteRequest&) {
        s->clearRequestLog();
        return ok();
    });
    // Needs a path and a mode name that faultFromName knows; anything else is refused without
    // touching the existing rules.
    router.add(QStringLiteral("__control/fault"), GetOrPost, Envelope::C, [s](const SiteRequest& r) {
        const QString path = r.param(QStringLiteral("path"));
        const auto mode = faultFromName(r.param(QStringLiteral("mode")));
        if (path.isEmpty() || !mode)
            return refuse(QStringLiteral("need path and a known mode"));
        FaultRule rule;
        rule.mode = *mode;
        // A missing or non-numeric ms gives 0 through toInt.
        rule.delayMs = r.param(QStringLiteral("ms")).toInt();
        // An absent count becomes -1 and an absent amount becomes 1. A present but non-numeric
        // value gives 0 for either.
        rule.count = r.has(QStringLiteral("count")) ? r.param(QStringLiteral("count")).toInt() : -1;
        rule.amount = r.has(QStringLiteral("amount")) ? r.param(QStringLiteral("amount")).toInt() : 1;
        rule.pattern = r.param(QStringLiteral("pattern"));
        rule.text = r.param(QStringLiteral("text"));
        s->faults().set(path, rule);
        return ok();
    });
    router.add(QStringLiteral("__control/faults/clear"), GetOrPost, Envelope::C, [s](const SiteRequest&) {
        s->faults().clear();
        return ok();
    });
    // Changes the offset only when one is given, then reports the offset and the resulting now, so
    // a call without an offset just reads the clock.
    router.add(QStringLiteral("__control/clock"), GetOrPost, Envelope::C, [api](const SiteRequest& r) {
        if (r.has(QStringLiteral("offset")))
            api.ctx.clockOffset = r.param(QStringLiteral("offset")).toLongLong();
        return ok(QJsonObject{{QStringLiteral("offset"), api.ctx.clockOffset}, {QStringLiteral("now"), api.ctx.now()}});
    });
    // Returns the code stored for the mobile number. This route answers ok even when no code is
    // stored.
    router.add(QStringLiteral("__control/sms"), GetOrPost, Envelope::C, [api](const SiteRequest& r) {
        const QString code = api.ctx.store
                                 .scalar(QStringLiteral("SELECT code FROM sms_codes WHERE mobile = ?"),
                                         {r.param(QStringLiteral("mobile"))})
                                 .toString();
        return ok(QJsonObject{{QStringLiteral("code"), code}});
    });
    // Success depends only on what the payOrder hook returns for the order id.
    router.add(QStringLiteral("__control/order/pay"), GetOrPost, Envelope::C, [hooks](const SiteRequest& r) {
        return hooks.payOrder(r.param(QStringLiteral("order_id"))) ? ok() : refuse(QStringLiteral("no pending order"));
    });
    // An empty key from the hook means the role is unknown.
    router.add(QStringLiteral("__control/key"), GetOrPost, Envelope::C, [hooks](const SiteRequest& r) {
        const QString key = hooks.loginKey(r.param(QStringLiteral("role")));
        return key.isEmpty() ? refuse(QStringLiteral("unknown role")) : ok(QJsonObject{{QStringLiteral("key"), key}});
    });
    // Returns every read-log batch in insertion order. A payload that isn't a JSON object comes
    // back as an empty object.
    router.add(QStringLiteral("__control/readlog"), GetOrPost, Envelope::C, [api](const SiteRequest&) {
        QJsonArray batches;
        QSqlQuery q = api.ctx.store.run(QStringLiteral("SELECT user_id, payload FROM read_log ORDER BY id"));
        while (q.isActive() && q.next())
            batches.append(QJsonObject{{QStringLiteral("user_id"), q.value(0).toString()},
                                       {QStringLiteral("batch"), QJsonDocument::fromJson(q.value(1).toByteArray()).object()}});
        return ok(QJsonObject{{QStringLiteral("batches"), batches}});
    });
    // Missing numbers become 0. When parent_id is set, comic_id is ignored, because storeComment
    // takes the parent's comic.
    router.add(QStringLiteral("__control/comment"), GetOrPost, Envelope::C, [api](const SiteRequest& r) {
        const auto id = storeComment(api, Api::number(r, QStringLiteral("comic_id")).value_or(0),
                                     Api::number(r, QStringLiteral("user_id")).value_or(0),
                                     r.param(QStringLiteral("content")),
                                     Api::number(r, QStringLiteral("parent_id")).value_or(0));
        return id ? ok(QJsonObject{{QStringLiteral("comment_id"), QString::number(*id)}})
                  : refuse(QStringLiteral("unknown comic, comment or user"));
    });
    // Changes only the fields whose parameters are present, then calls the hook if one is set,
    // even if nothing changed, and echoes the settings. purchases_off becomes true only for "1",
    // and slide_data becomes false only for "0".
    router.add(QStringLiteral("__control/settings"), GetOrPost, Envelope::C, [api, hooks](const SiteRequest& r) {
        SiteSettings& st = api.ctx.settings;
        if (r.has(QStringLiteral("purchases_off")))
            st.purchasesOff = r.param(QStringLiteral("purchases_off")) == QLatin1String("1");
        if (r.has(QStringLiteral("version")))
            st.newestVersion = r.param(QStringLiteral("version"));
        if (r.has(QStringLiteral("update_content")))
            st.updateContent = r.param(QStringLiteral("update_content"));
        if (r.has(QStringLiteral("auto_update")))
            st.autoUpdate = r.param(QStringLiteral("auto_update")).toInt();
        // Giving just page_width sets the height to 0, which makes the size empty, so
        // Content::pageSize falls back to hashed sizes.
        if (r.has(QStringLiteral("page_width")) || r.has(QStringLiteral("page_height")))
            st.pageSize = QSize(r.param(QStringLiteral("page_width")).toInt(), r.param(QStringLiteral("page_height")).toInt());
        if (r.has(QStringLiteral("slides")))
            st.slideCount = r.param(QStringLiteral("slides")).toInt();
        if (r.has(QStringLiteral("slide_data")))
            st.slideData = r.param(QStringLiteral("slide_data")) != QLatin1String("0");
        if (hooks.settingsChanged)
            hooks.settingsChanged();
        return ok(QJsonObject{{QStringLiteral("purchases_off"), st.purchasesOff},
                              {QStringLiteral("version"), st.newestVersion},
                              {QStringLiteral("auto_update"), st.autoUpdate},
                              {QStringLiteral("page_width"), st.pageSize.width()},
                              {QStringLiteral("page_height"), st.pageSize.height()},
                              {QStringLiteral("slides"), st.slideCount},
                              {QStringLiteral("slide_data"), st.slideData}});
    });
}

} // namespace devsite
