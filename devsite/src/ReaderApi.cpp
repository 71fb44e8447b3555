// The chapter page list, page comments and the reading log.

#include "Api.h"

#include <QHash>
#include <QJsonDocument>

namespace devsite {

namespace {

// Page list of a chapter. A bad id, chapter or comic gives code 0 with an empty data array. A
// chapter still locked for this user gives -1; a request without login is checked as user 0. On
// success the reply holds only data.
SiteReply chapterPages(const Api& api, const SiteRequest& r)
{
    const auto id = Api::number(r, QStringLiteral("chapter_id"));
    const auto chapter = id ? api.content.chapter(*id) : std::nullopt;
    const auto comic = chapter ? api.content.comic(chapter->comicId) : std::nullopt;
    if (!chapter || !comic) {
        QJsonObject reply = envelopeB(0, QStringLiteral("章节不存在"));
        reply.insert(QStringLiteral("data"), QJsonArray());
        return SiteReply::fromJson(reply);
    }
    // The page list of a paid chapter is the site's to guard: only an owner
    // gets it.
    const auto user = api.user(r);
    if (api.content.isLockedForPurchase(*comic, *chapter, user ? user->id : 0)) {
        QJsonObject reply = envelopeB(-1, QStringLiteral("请先购买本章节"));
        reply.insert(QStringLiteral("data"), QJsonArray());
        return SiteReply::fromJson(reply);
    }
    // webp=1 asks for webp images; otherwise the comic's own format is used.
    const QString format = r.param(QStringLiteral("webp")) == QLatin1String("1") ? QStringLiteral("webp") : comic->format;
    // Counts are fetched once for the whole chapter; a page with no comments gets 0 from value()'s
    // default.
    const QHash<qint64, int> comments = api.tucao.countsForChapter(*chapter);
    QJsonArray pages;
    // Page ids come from the chapter id and an index from 0 to pages - 1.
    for (int i = 0; i < chapter->pages; ++i) {
        const qint64 pageId = Content::pageId(chapter->id, i);
        const QSize size = api.content.pageSize(pageId);
        pages.append(QJsonObject{
            {QStringLiteral("image_id"), idText(pageId)},
            {QStringLiteral("location"), api.content.pageUrl(pageId, format)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
            {QStringLiteral("total_tucao"), comments.value(pageId)},
        });
    }
    return SiteReply::fromJson(QJsonObject{{QStringLiteral("data"), pages}});
}

// Comments of one page in pages of results, highest id first. Without image_id the list is empty.
// page_size defaults to 20 and is clamped to 1..500, so 0 becomes 1 and 1000 becomes 500.
SiteReply tucaoList(const Api& api, const SiteRequest& r)
{
    const auto pageId = Api::number(r, QStringLiteral("image_id"));
    QJsonArray list;
    if (pageId) {
        const auto firstId = Api::number(r, QStringLiteral("first_id"));
        const auto lastId = Api::number(r, QStringLiteral("last_id"));
        const qint64 pageSize = qBound(qint64(1), Api::number(r, QStringLiteral("page_size")).value_or(20), qint64(500));
        QList<TucaoItem> items = api.tucao.forPage(*pageId); // highest id first
        QList<TucaoItem> picked;
        // Walks from the lowest id up, prepending so the result stays highest first. Example: ids
        // 9, 7, 5, 3 with first_id 4 and page_size 2 walk 3, 5, 7 and give [7, 5].
        if (firstId) {
            // The page before: the comments newer than first_id, nearest first.
            for (auto it = items.rbegin(); it != items.rend() && picked.size() < pageSize; ++it) {
                if (it->id > *firstId)
                    picked.prepend(*it);
            }
        } else {
            // Takes ids below last_id, or below 100000000 when it is absent. Example: ids 9, 7, 5,
            // 3 with last_id 7 and page_size 2 give [5, 3].
            const qint64 below = lastId.value_or(100000000);
            for (const TucaoItem& t : items) {
                if (t.id < below && picked.size() < pageSize)
                    picked.append(t);
            }
        }
        // Each distinct author is looked up once; an unknown user gets an empty nickname.
        QHash<qint64, QString> nicknames;
        for (const TucaoItem& t : picked) {
            if (!nicknames.contains(t.userId)) {
                const auto u = api.accounts().user(t.userId);
                nicknames.insert(t.userId, u ? u->nickname : QString());
            }
            list.append(QJsonObject{
                {QStringLiteral("tucao_id"), idText(t.id)},
                {QStringLiteral("content"), t.content},
                {QStringLiteral("user_id"), idText(t.userId)},
                {QStringLiteral("nickname"), nicknames.value(t.userId)},
                {QStringLiteral("height"), t.h},
                {QStringLiteral("width"), t.w},
                {QStringLiteral("x"), t.x},
                {QStringLiteral("y"), t.y},
                {QStringLiteral("color"), t.color},
                {QStringLiteral("back"), t.back},
                {QStringLiteral("ceate_time"), t.createTime},
            });
        }
    }
    return SiteReply::fromJson(QJsonObject{{QStringLiteral("list"), list}});
}

// True when the page's chapter exists and the page index lies inside its page count.
bool pageExists(const Api& api, qint64 pageId)
{
    const auto chapter = api.content.chapter(Content::chapterOfPage(pageId));
    const int index = Content::indexOfPage(pageId);
    return chapter && index >= 0 && index < chapter->pages;
}

// Checks run in order: login (-1), page (-3), empty text (-2), then position (-2). color and back
// default to 0. A store id of 0 or less answers code 0.
SiteReply addTucao(const Api& api, const SiteRequest& r)
{
    const auto user = api.user(r);
    if (!user)
        return failure(Envelope::B, -1, QStringLiteral("请先登录"));
    const auto pageId = Api::number(r, QStringLiteral("image_id"));
    if (!pageId || !pageExists(api, *pageId))
        return failure(Envelope::B, -3, QStringLiteral("图片不存在"));
    // The app sends any text that is not empty, of any length, and any
    // rectangle the reader made (it may reach past the page's edges).
    const QString content = r.param(QStringLiteral("content"));
    if (content.isEmpty())
        return failure(Envelope::B, -2, QStringLiteral("吐槽内容不能为空"));
    const auto x = Api::number(r, QStringLiteral("x"));
    const auto y = Api::number(r, QStringLiteral("y"));
    const auto w = Api::number(r, QStringLiteral("w"));
    const auto h = Api::number(r, QStringLiteral("h"));
    // All four of x, y, w and h must be numbers; they are narrowed to int.
    if (!x || !y || !w || !h)
        return failure(Envelope::B, -2, QStringLiteral("吐槽位置不正确"));
    TucaoItem t;
    t.pageId = *pageId;
    t.userId = user->id;
    t.content = content;
    t.x = int(*x);
    t.y = int(*y);
    t.w = int(*w);
    t.h = int(*h);
    t.color = int(Api::number(r, QStringLiteral("color")).value_or(0));
    t.back = int(Api::number(r, QStringLiteral("back")).value_or(0));
    t.createTime = api.ctx.now();
    const qint64 id = api.tucao.add(t);
    if (id <= 0)
        return failure(Envelope::B, 0, QStringLiteral("吐槽失败，请稍后再试"));
    QJsonObject reply = envelopeB(1, QStringLiteral("吐槽成功"));
    reply.insert(QStringLiteral("tucao_id"), idText(id));
    return SiteReply::fromJson(reply);
}

// The comment named by "tucao_id" when the key's user wrote it, or the
// refusal to send.
std::variant<TucaoItem, SiteReply> ownTucao(const Api& api, const SiteRequest& r)
{
    const auto user = api.user(r);
    if (!user)
        return failure(Envelope::B, -1, QStringLiteral("请先登录"));
    const auto id = Api::number(r, QStringLiteral("tucao_id"));
    const auto item = id ? api.tucao.find(*id) : std::nullopt;
    // A missing or unreadable id is answered the same as an unknown comment.
    if (!item)
        return failure(Envelope::B, -3, QStringLiteral("吐槽不存在"));
    if (item->userId != user->id)
        return failure(Envelope::B, -2, QStringLiteral("只能修改自己的吐槽"));
    return *item;
}

// Moves or resizes only, with no text change. This request names the size "width" and "height",
// where adding uses "w" and "h".
SiteReply editTucao(const Api& api, const SiteRequest& r)
{
    auto own = ownTucao(api, r);
    if (auto* refusal = std::get_if<SiteReply>(&own))
        return *refusal;
    const TucaoItem item = std::get<TucaoItem>(own);
    const auto x = Api::number(r, QStringLiteral("x"));
    const auto y = Api::number(r, QStringLiteral("y"));
    const auto w = Api::number(r, QStringLiteral("width"));
    const auto h = Api::number(r, QStringLiteral("height"));
    if (!x || !y || !w || !h)
        return failure(Envelope::B, -4, QStringLiteral("吐槽位置不正确"));
    api.tucao.move(item, int(*x), int(*y), int(*w), int(*h));
    return SiteReply::fromJson(envelopeB(1, QStringLiteral("更新成功")));
}

SiteReply deleteTucao(const Api& api, const SiteRequest& r)
{
    auto own = ownTucao(api, r);
    if (auto* refusal = std::get_if<SiteReply>(&own))
        return *refusal;
    const TucaoItem item = std::get<TucaoItem>(own);
    // comic_id is optional. When given, it must match, as text, the comic of the comment's page; a
    // mismatch answers as if the comment did not exist.
    if (r.has(QStringLiteral("comic_id"))) {
        const auto chapter = api.content.chapter(Content::chapterOfPage(item.pageId));
        if (!chapter || idText(chapter->comicId) != r.param(QStringLiteral("comic_id")))
            return failure(Envelope::B, -3, QStringLiteral("吐槽不存在"));
    }
    api.tucao.remove(item);
    return SiteReply::fromJson(envelopeB(1, QStringLiteral("删除成功")));
}

// Stores a batch of read pages. Every key but "count" must start with 'c' and hold an object, and
// "count" must be the text of their total size. Example:
// {"c1":{"a":1,"b":2},"c2":{"x":3},"count":"3"} passes; a number 3 fails.
SiteReply readLog(const Api& api, const SiteRequest& r)
{
    const auto user = api.user(r);
    if (!user)
        return failure(Envelope::C, -1, QStringLiteral("请先登录"));
    // image_ids is base64 of a JSON object. Any decoding error gives no value, and so -2.
    const auto decoded = QByteArray::fromBase64Encoding(r.param(QStringLiteral("image_ids")).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    QJsonParseError error;
    const QJsonDocument doc = decoded ? QJsonDocument::fromJson(*decoded, &error) : QJsonDocument();
    if (!decoded || !doc.isObject())
        return failure(Envelope::C, -2, QStringLiteral("数据格式错误"));
    const QJsonObject batch = doc.object();
    // "count" is text and must equal the number of pages listed.
    int listed = 0;
    for (auto it = batch.begin(); it != batch.end(); ++it) {
        if (it.key() == QLatin1String("count"))
            continue;
        if (!it.key().startsWith(QLatin1Char('c')) || !it.value().isObject())
            return failure(Envelope::C, -2, QStringLiteral("数据格式错误"));
        listed += int(it.value().toObject().size());
    }
    const QJsonValue count = batch.value(QStringLiteral("count"));
    if (!count.isString() || count.toString() != QString::number(listed))
        return failure(Envelope::C, -2, QStringLiteral("数据格式错误"));
    // Stores the decoded JSON whole as text.
    api.ctx.store.exec(QStringLiteral("INSERT INTO read_log(user_id, payload, time) VALUES(?, ?, ?)"),
                       {user->id, QString::fromUtf8(*decoded), api.ctx.now()});
    return SiteReply::fromJson(envelopeB(1, QStringLiteral("ok")));
}

} // namespace

// Adding a comment and the read log use POST; listing, editing and deleting use GET.
void registerReaderApi(Router& router, const Api& api)
{
    router.add(QStringLiteral("ios/pad/chapter_127.php"), Get, Envelope::C,
               [api](const SiteRequest& r) { return chapterPages(api, r); });
    router.add(QStringLiteral("ios/pad/get_tucao.php"), Get, Envelope::C,
               [api](const SiteRequest& r) { return tucaoList(api, r); });
    router.add(QStringLiteral("ios/pad/add_tucao.php"), Post, Envelope::B,
               [api](const SiteRequest& r) { return addTucao(api, r); });
    router.add(QStringLiteral("ios/pad/edit_tucao.php"), Get, Envelope::B,
               [api](const SiteRequest& r) { return editTucao(api, r); });
    router.add(QStringLiteral("ios/pad/delete_tucao.php"), Get, Envelope::B,
               [api](const SiteRequest& r) { return deleteTucao(api, r); });
    router.add(QStringLiteral("ios/pad/image_log.php"), Post, Envelope::C,
               [api](const SiteRequest& r) { return readLog(api, r); });
}

} // namespace devsite
