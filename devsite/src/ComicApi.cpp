// The comic record, chapter purchases, rating and monthly tickets.

#include "Api.h"

#include <QJsonDocument>

namespace devsite {

namespace {

// purchase() returns this result, and both buy endpoints wrap it in their own envelope.
struct PurchaseOutcome {
    int code = 1; // 1 bought; -1 sign in; -2 coins short; -3 bad request; -4 unknown chapter
    QString message;
    int cost = 0;
    int coinsLeft = 0;
};

// Buys the listed chapters for the user. The price is the site's own: the
// sum of the prices of the paid chapters among them that the user does not
// own yet, readable ones included; free-type and owned chapters cost
// nothing. A paid chapter of price 0 is recorded as bought too.
PurchaseOutcome purchase(const Api& api, const UserRow& user, qint64 comicId, const QJsonArray& ids)
{
    PurchaseOutcome out;
    const auto comic = api.content.comic(comicId);
    // An unknown comic is reported as -4, the same code as an unknown chapter.
    if (!comic) {
        out.code = -4;
        out.message = QStringLiteral("漫画不存在");
        return out;
    }
    // An empty id list is rejected before any chapter lookup or charge.
    if (ids.isEmpty()) {
        out.code = -3;
        out.message = QStringLiteral("请选择要购买的章节");
        return out;
    }
    QList<ChapterRow> toBuy;
    for (const QJsonValue& v : ids) {
        bool ok = false;
        // Ids must be JSON strings holding integers. A numeric JSON value leaves ok false and is
        // reported as an unknown chapter. The first bad id stops the request before anything is
        // charged.
        const qint64 chapterId = v.isString() ? v.toString().toLongLong(&ok) : 0;
        const auto chapter = ok ? api.content.chapter(chapterId) : std::nullopt;
        if (!chapter || chapter->comicId != comicId) {
            out.code = -4;
            out.message = QStringLiteral("章节不存在");
            return out;
        }
        // A chapter is bought only when isForSale says so, and a repeated id counts once. With
        // ["7","7","8"], both for sale at 5 coins, the cost is 10.
        if (api.content.isForSale(*comic, *chapter, user.id)
            && std::none_of(toBuy.begin(), toBuy.end(), [&](const ChapterRow& c) { return c.id == chapterId; }))
            toBuy.append(*chapter);
    }
    for (const ChapterRow& c : toBuy)
        out.cost += c.price;
    // The balance is checked against the coin value in the user row already loaded. A cost of 0
    // always passes and still records the chapters.
    if (user.coin < out.cost) {
        out.code = -2;
        out.message = QStringLiteral("墨狐币余额不足，请充值");
        out.coinsLeft = user.coin;
        return out;
    }
    Store& db = api.ctx.store;
    // The coin deduction, the purchase rows and one negative coin-log entry per chapter are
    // written in a single transaction. INSERT OR IGNORE keeps any earlier purchase row of the same
    // chapter.
    db.transaction();
    db.exec(QStringLiteral("UPDATE users SET coin = coin - ? WHERE id = ?"), {out.cost, user.id});
    for (const ChapterRow& c : toBuy) {
        db.exec(QStringLiteral("INSERT OR IGNORE INTO purchases(user_id, chapter_id, price, time) VALUES(?, ?, ?, ?)"),
                {user.id, c.id, c.price, api.ctx.now()});
        db.exec(QStringLiteral("INSERT INTO coin_log(user_id, comic_id, chapter_id, coin, note, create_time, age) "
                               "VALUES(?, ?, ?, ?, ?, ?, NULL)"),
                {user.id, comicId, c.id, -c.price, QStringLiteral("购买章节"), api.ctx.now()});
    }
    db.commit();
    // The balance reported back is derived from the loaded row rather than read again from the
    // store.
    out.coinsLeft = user.coin - out.cost;
    out.message = QStringLiteral("购买成功");
    return out;
}

// Accepts only a JSON array whose elements are all strings, such as ["101","102"]. A parse error
// or any other element gives nullopt, which the callers answer with -3. An empty array passes here
// and is refused by purchase().
std::optional<QJsonArray> chapterIdList(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isString())
            return std::nullopt;
    }
    return doc.array();
}

SiteReply comicRecord(const Api& api, const SiteRequest& r)
{
    // A missing or unknown comic_id gives code 0 in envelope C.
    const auto id = Api::number(r, QStringLiteral("comic_id"));
    const auto comic = id ? api.content.comic(*id) : std::nullopt;
    if (!comic)
        return failure(Envelope::C, 0, QStringLiteral("漫画不存在"));
    const auto user = api.user(r);
    const QList<ChapterRow> chapters = api.content.chapters(comic->id);
    QJsonArray list;
    for (const ChapterRow& c : chapters) {
        const qint64 release = c.releaseTime(api.ctx);
        // buyed is -1 when nobody is signed in; otherwise it is 1 or 0 depending on whether the
        // user owns the chapter.
        const int buyed = !user ? -1 : (api.content.boughtBy(user->id, c.id) ? 1 : 0);
        list.append(QJsonObject{
            {QStringLiteral("chapter_id"), idText(c.id)},
            {QStringLiteral("name"), c.name},
            {QStringLiteral("image_total"), c.pages},
            {QStringLiteral("size"), c.sizeKb()},
            {QStringLiteral("buyed"), buyed},
            {QStringLiteral("type"), c.type},
            {QStringLiteral("is_view"), c.isView},
            {QStringLiteral("price"), c.price},
            {QStringLiteral("pass_time"), c.passShift ? QJsonValue(release + *c.passShift) : QJsonValue()},
            {QStringLiteral("release_time"), release},
        });
    }
    // top4 lists up to the first four pages of the first chapter in the order content.chapters
    // returns; the last update fields below use the last chapter of that same order.
    QJsonArray top;
    if (!chapters.isEmpty()) {
        const ChapterRow& first = chapters.first();
        for (int i = 0; i < qMin(4, first.pages); ++i) {
            top.append(QJsonObject{
                {QStringLiteral("comic_id"), idText(comic->id)},
                {QStringLiteral("chapter_id"), idText(first.id)},
                {QStringLiteral("location"), api.content.pageUrl(Content::pageId(first.id, i), comic->format)},
            });
        }
    }
    const qint64 commentTotal =
        api.ctx.store
            .scalar(QStringLiteral("SELECT COUNT(*) FROM comments WHERE comic_id = ? AND parent_id = 0"), {comic->id})
            .toLongLong();
    // A tucao row counts toward this comic when its page_id divided by 100, in integer division,
    // equals one of the comic's chapter ids.
    const qint64 addedTucao =
        api.ctx.store
            .scalar(QStringLiteral("SELECT COUNT(*) FROM tucao WHERE page_id / 100 IN "
                                   "(SELECT id FROM chapters WHERE comic_id = ?)"),
                    {comic->id})
            .toLongLong();
    // With no chapters, a default row leaves the last chapter name empty, and the id field is set
    // to an empty string explicitly.
    const ChapterRow last = chapters.isEmpty() ? ChapterRow() : chapters.last();
    // total_tucao adds 37 per chapter to the stored rows, matching the per-chapter weight of list
    // sort "20". For example, 4 chapters and 3 rows give 151.
    QJsonObject record{
        {QStringLiteral("name"), comic->name},
        {QStringLiteral("author_name"), comic->author},
        {QStringLiteral("cover"), api.content.coverUrl(comic->id)},
        {QStringLiteral("ori"), api.content.oriUrl(comic->id)},
        {QStringLiteral("theme_ids"), comic->themes},
        {QStringLiteral("series_status"), comic->serial},
        {QStringLiteral("read_order"), comic->readOrder},
        {QStringLiteral("first_letter"), comic->firstLetter},
        {QStringLiteral("description"), comic->description},
        {QStringLiteral("click_total"), comic->clickTotal},
        {QStringLiteral("total_tucao"), qint64(chapters.size()) * 37 + addedTucao},
        {QStringLiteral("comment_total"), commentTotal},
        {QStringLiteral("total_ticket"), comic->tickets},
        {QStringLiteral("is_vip"), comic->kind},
        {QStringLiteral("group_ids"), QString::number(comic->cate)},
        {QStringLiteral("last_update_chapter_id"), chapters.isEmpty() ? QString() : idText(last.id)},
        {QStringLiteral("last_update_chapter_name"), last.name},
        {QStringLiteral("thread"),
         QJsonObject{{QStringLiteral("name"), comic->name}, {QStringLiteral("thread_id"), comic->threadId}}},
        {QStringLiteral("last_update_time"), api.content.lastUpdateTime(*comic)},
    };
    return SiteReply::fromJson(QJsonObject{{QStringLiteral("comic"), record},
                                           {QStringLiteral("chapter_list"), list},
                                           {QStringLiteral("top4"), top}});
}

// The newer buy endpoint reads comicId. It answers in envelope A and adds the remaining coins and
// the cost only on success.
SiteReply buyChapters(const Api& api, const SiteRequest& r)
{
    const auto user = api.user(r);
    if (!user)
        return failure(Envelope::A, -1, QStringLiteral("请先登录"));
    const auto comicId = Api::number(r, QStringLiteral("comicId"));
    const auto ids = chapterIdList(r.param(QStringLiteral("chapter")));
    if (!comicId || !ids)
        return failure(Envelope::A, -3, QStringLiteral("参数错误"));
    const PurchaseOutcome out = purchase(api, *user, *comicId, *ids);
    QJsonObject data;
    if (out.code == 1)
        data = QJsonObject{{QStringLiteral("coin"), out.coinsLeft}, {QStringLiteral("cost"), out.cost}};
    return SiteReply::fromJson(envelopeA(out.code, out.message, data));
}

// The older buy endpoint reads comic_id and answers in envelope B with only the code and message,
// never the balance.
SiteReply buyChaptersOlder(const Api& api, const SiteRequest& r)
{
    const auto user = api.user(r);
    if (!user)
        return failure(Envelope::B, -1, QStringLiteral("请先登录"));
    const auto comicId = Api::number(r, QStringLiteral("comic_id"));
    const auto ids = chapterIdList(r.param(QStringLiteral("chapter")));
    if (!comicId || !ids)
        return failure(Envelope::B, -3, QStringLiteral("参数错误"));
    const PurchaseOutcome out = purchase(api, *user, *comicId, *ids);
    return SiteReply::fromJson(envelopeB(out.code, out.message));
}

// The comic is checked before act, so an unknown comic gives -3 even for "get". Any act other than
// "get" or "add" gives -9.
SiteReply grade(const Api& api, const SiteRequest& r)
{
    const QString act = r.param(QStringLiteral("act"));
    const auto comicId = Api::number(r, QStringLiteral("comic_id"));
    auto comic = comicId ? api.content.comic(*comicId) : std::nullopt;
    if (!comic)
        return failure(Envelope::B, -3, QStringLiteral("漫画不存在"));
    if (act == QLatin1String("add")) {
        const auto user = api.user(r);
        if (!user)
            return failure(Envelope::B, -1, QStringLiteral("请先登录"));
        const auto stars = Api::number(r, QStringLiteral("grade"));
        // A grade is accepted only from 1 to 5 stars.
        if (!stars || *stars < 1 || *stars > 5)
            return failure(Envelope::B, -2, QStringLiteral("请选择评分"));
        // The old grade is read before the replace so that the totals can be adjusted by the
        // difference. grade_sum stores twice the stars: changing 3 to 5 adds 4 and leaves the
        // count alone, while a first grade of 4 adds 8 and raises the count by 1.
        const QVariant old = api.ctx.store.scalar(
            QStringLiteral("SELECT grade FROM grades WHERE user_id = ? AND comic_id = ?"), {user->id, comic->id});
        api.ctx.store.exec(QStringLiteral("INSERT OR REPLACE INTO grades(user_id, comic_id, grade) VALUES(?, ?, ?)"),
                           {user->id, comic->id, *stars});
        if (old.isValid())
            api.ctx.store.exec(QStringLiteral("UPDATE comics SET grade_sum = grade_sum + ? WHERE id = ?"),
                               {(*stars - old.toLongLong()) * 2, comic->id});
        else
            api.ctx.store.exec(
                QStringLiteral("UPDATE comics SET grade_sum = grade_sum + ?, grade_count = grade_count + 1 WHERE id = ?"),
                {*stars * 2, comic->id});
        // The comic is reloaded so that count and score reflect the new grade.
        comic = api.content.comic(comic->id);
    } else if (act != QLatin1String("get")) {
        return failure(Envelope::B, -9, QStringLiteral("参数错误"));
    }
    QJsonObject reply = envelopeB(1, act == QLatin1String("add") ? QStringLiteral("评分成功，谢谢参与！")
                                                                  : QStringLiteral("ok"));
    reply.insert(QStringLiteral("count"), comic->gradeCount);
    reply.insert(QStringLiteral("score"), api.content.score(*comic));
    return SiteReply::fromJson(reply);
}

SiteReply ticket(const Api& api, const SiteRequest& r)
{
    // Sign-in is required even for "get", because the answer is the user's own ticket count.
    const auto user = api.user(r);
    if (!user)
        return failure(Envelope::B, -1, QStringLiteral("请先登录"));
    const QString act = r.param(QStringLiteral("act"));
    const auto comicId = Api::number(r, QStringLiteral("comic_id"));
    const auto comic = comicId ? api.content.comic(*comicId) : std::nullopt;
    if (!comic)
        return failure(Envelope::B, -4, QStringLiteral("漫画不存在"));
    int left = user->ticket;
    QString message = QStringLiteral("ok");
    if (act == QLatin1String("cast")) {
        const auto count = Api::number(r, QStringLiteral("ticket_num"));
        // One cast takes 1 to 3 tickets.
        if (!count || *count < 1 || *count > 3)
            return failure(Envelope::B, -2, QStringLiteral("请选择月票数量"));
        // When tickets are short, the message depends on groupUser: "1" gets the shortage text and
        // every other value gets the VIP-only text.
        if (user->ticket < *count)
            return failure(Envelope::B, -3,
                           user->groupUser == QLatin1String("1") ? QStringLiteral("月票不足")
                                                                 : QStringLiteral("只有VIP用户才拥有月票哦"));
        QString words;
        // The message is optional. When present it must be strict Base64 of UTF-8 text, or the
        // answer is -5; when absent it is stored as an empty string.
        if (r.has(QStringLiteral("ticket_content"))) {
            const auto decoded = QByteArray::fromBase64Encoding(r.param(QStringLiteral("ticket_content")).toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return failure(Envelope::B, -5, QStringLiteral("寄语格式错误"));
            words = QString::fromUtf8(*decoded);
        }
        Store& db = api.ctx.store;
        // The user's tickets, the comic's total and the log entry change together in one
        // transaction.
        db.transaction();
        db.exec(QStringLiteral("UPDATE users SET ticket = ticket - ? WHERE id = ?"), {*count, user->id});
        db.exec(QStringLiteral("UPDATE comics SET tickets = tickets + ? WHERE id = ?"), {*count, comic->id});
        db.exec(QStringLiteral("INSERT INTO ticket_log(user_id, kind, comic_id, amount, type_name, message, "
                               "create_time, age) VALUES(?, 1, ?, ?, '', ?, ?, NULL)"),
                {user->id, comic->id, *count, words, api.ctx.now()});
        db.commit();
        // The count reported back comes from the loaded row: 3 tickets held and 2 cast leave 1.
        left -= int(*count);
        message = QStringLiteral("投票成功，感谢支持！");
    } else if (act != QLatin1String("get")) {
        return failure(Envelope::B, -9, QStringLiteral("参数错误"));
    }
    QJsonObject reply = envelopeB(1, message);
    reply.insert(QStringLiteral("ticket"), left);
    return SiteReply::fromJson(reply);
}

} // namespace

// Each route lambda captures api by value. Only the newer buy path uses envelope A.
void registerComicApi(Router& router, const Api& api)
{
    router.add(QStringLiteral("ios/pad/comic_127.php"), Get, Envelope::C,
               [api](const SiteRequest& r) { return comicRecord(api, r); });
    router.add(QStringLiteral("v3/app/ios/pad/buyChapter/buy"), Get, Envelope::A,
               [api](const SiteRequest& r) { return buyChapters(api, r); });
    router.add(QStringLiteral("ios/pad/buy_chapter.php"), Post, Envelope::B,
               [api](const SiteRequest& r) { return buyChaptersOlder(api, r); });
    router.add(QStringLiteral("ios/pad/grade.php"), Get, Envelope::B,
               [api](const SiteRequest& r) { return grade(api, r); });
    router.add(QStringLiteral("ios/pad/ticket.php"), Post, Envelope::B,
               [api](const SiteRequest& r) { return ticket(api, r); });
}

} // namespace devsite
