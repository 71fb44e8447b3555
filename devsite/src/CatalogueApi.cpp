// Comic lists, the home banner, search, hot keywords, the shelf update check
// and the web shelf.

#include "Api.h"

#include <QSet>

namespace devsite {

namespace {

// The list's sort keys as the list request sends them.
QList<ComicRow> sorted(const Api& api, QList<ComicRow> comics, const QString& sort)
{
    // by() reorders the local copy so that larger keys come first. stable_sort keeps comics with
    // equal keys in the order they arrived. When called from filtered, that order is ascending id,
    // so ties end up sorted by id.
    auto by = [&](auto key) {
        std::stable_sort(comics.begin(), comics.end(),
                         [&](const ComicRow& a, const ComicRow& b) { return key(a) > key(b); });
    };
    // Each sort code picks one key. Code "5" uses the average grade scaled by 1000 in integer
    // arithmetic: a grade sum of 17 over 2 votes gives 8500. A comic with no votes gets 0, which
    // avoids dividing by zero.
    if (sort == QLatin1String("1"))
        by([&](const ComicRow& c) { return qint64(api.content.chapterCount(c.id)); });
    else if (sort == QLatin1String("20"))
        by([&](const ComicRow& c) {
            // For example, 3 chapters and a click total of 12345 give 3*37 + 345 = 456. The click
            // part never exceeds 999.
            return api.content.chapterCount(c.id) * 37
                   + (c.clickTotal % 1000); // page comments: no exact count is kept per comic
        });
    else if (sort == QLatin1String("4"))
        by([](const ComicRow& c) { return c.favourites; });
    else if (sort == QLatin1String("5"))
        by([](const ComicRow& c) { return c.gradeCount > 0 ? c.gradeSum * 1000 / c.gradeCount : 0; });
    else if (sort == QLatin1String("7"))
        by([](const ComicRow& c) { return c.weekly; });
    else if (sort == QLatin1String("9"))
        by([](const ComicRow& c) { return c.clickTotal; });
    else if (sort == QLatin1String("23"))
        by([](const ComicRow& c) { return c.tickets; });
    else // "0" and no sort: latest update first
        by([&](const ComicRow& c) { return api.content.lastUpdateTime(c); });
    // comics was taken by value, so the caller's list keeps its own order.
    return comics;
}

// An unknown argname gives nullopt, which comicList answers with total 0. A known argname with no
// match, or an unknown sort code, gives an empty list instead. An empty argname returns every
// comic in plain id order, without sorting by update time.
std::optional<QList<ComicRow>> filtered(const Api& api, const QString& argname, const QString& argval)
{
    // Every comic is loaded in id order, and all filtering and sorting then happen in memory.
    QList<ComicRow> all = api.content.comics(QStringLiteral("ORDER BY id"));
    if (argname.isEmpty())
        return all;
    QList<ComicRow> out;
    if (argname == QLatin1String("theme")) {
        for (const ComicRow& c : all) {
            // themes is split on commas and each item must equal argval exactly. "3,12" matches
            // "12" but not "1", and a space around an item stops it from matching.
            if (c.themes.split(QLatin1Char(',')).contains(argval))
                out.append(c);
        }
    } else if (argname == QLatin1String("cate")) {
        for (const ComicRow& c : all) {
            // The comparison is on decimal text, so argval "03" does not match cate 3.
            if (QString::number(c.cate) == argval)
                out.append(c);
        }
    } else if (argname == QLatin1String("serial")) {
        for (const ComicRow& c : all) {
            if (QString::number(c.serial) == argval)
                out.append(c);
        }
    } else if (argname == QLatin1String("sort")) {
        // This is the same set of codes that sorted() handles; "0" falls into its update-time
        // branch.
        static const QSet<QString> sorts{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("20"),
                                         QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("7"),
                                         QStringLiteral("9"), QStringLiteral("23")};
        if (!sorts.contains(argval))
            return QList<ComicRow>();
        // The "sort" argname filters nothing; it returns the whole catalogue in the chosen order.
        return sorted(api, all, argval);
    } else {
        return std::nullopt;
    }
    // Theme, category and serial results come out with the latest update first.
    return sorted(api, out, QStringLiteral("0"));
}

// One entry of the list answer. Unlike the slides and search results, last_update_time is sent
// here as text.
QJsonObject listItem(const Api& api, const ComicRow& c)
{
    return QJsonObject{
        {QStringLiteral("comic_id"), idText(c.id)},
        {QStringLiteral("name"), c.name},
        {QStringLiteral("cover"), api.content.coverUrl(c.id)},
        {QStringLiteral("author_name"), c.author},
        {QStringLiteral("description"), c.description},
        {QStringLiteral("click_total"), c.clickTotal},
        {QStringLiteral("accredit"), QString::number(c.accredit)},
        // The category list reads this time only as text.
        {QStringLiteral("last_update_time"), QString::number(api.content.lastUpdateTime(c))},
    };
}

// id only names the slide image file, while comic.id builds the link and the comic_id field.
QJsonObject comicSlide(const Api& api, qint64 id, const ComicRow& comic, const QString& title, int sort)
{
    return QJsonObject{
        {QStringLiteral("comic_id"), idText(comic.id)},
        {QStringLiteral("comic_name"), comic.name},
        {QStringLiteral("image"), api.ctx.url(QStringLiteral("img/slide/%1.jpg").arg(id))},
        {QStringLiteral("title"), title},
        {QStringLiteral("url"), api.ctx.url(QStringLiteral("c/%1").arg(comic.id))},
        {QStringLiteral("sort"), sort},
        {QStringLiteral("type"), QStringLiteral("0")},
        {QStringLiteral("last_update_time"), api.content.lastUpdateTime(comic)},
    };
}

// The stored slides, cut to or filled up to the count the test controls
// ask for (extra slides promote further comics).
QJsonArray bannerSlides(const Api& api)
{
    QJsonArray slides;
    QSet<qint64> promoted;
    // Stored slides come in ascending sort order, and the trimming below removes from the end of
    // that order.
    QSqlQuery q = api.ctx.store.run(QStringLiteral("SELECT id, comic_id, title, url, sort, type FROM slides ORDER BY sort"));
    while (q.isActive() && q.next()) {
        const qint64 id = q.value(0).toLongLong();
        const qint64 comicId = q.value(1).toLongLong();
        // A comic is looked up only for a positive comic_id, so 0 or a negative value always
        // counts as no comic.
        const auto comic = comicId > 0 ? api.content.comic(comicId) : std::nullopt;
        // A row whose type is not 1 and whose comic exists becomes a comic slide. Its comic is
        // remembered so the filling loop does not promote it a second time. Type 1 rows, and rows
        // whose comic is missing, become link slides built from the stored url.
        if (q.value(5).toInt() != 1 && comic) {
            promoted.insert(comicId);
            slides.append(comicSlide(api, id, *comic, q.value(2).toString(), q.value(4).toInt()));
            continue;
        }
        // In a link slide, the comic fields are empty strings when no comic was found, and the
        // time falls back to ctx.anchor().
        slides.append(QJsonObject{
            {QStringLiteral("comic_id"), comic ? idText(comicId) : QString()},
            {QStringLiteral("comic_name"), comic ? comic->name : QString()},
            {QStringLiteral("image"), api.ctx.url(QStringLiteral("img/slide/%1.jpg").arg(id))},
            {QStringLiteral("title"), q.value(2).toString()},
            {QStringLiteral("url"), api.ctx.url(q.value(3).toString())},
            {QStringLiteral("sort"), q.value(4).toInt()},
            {QStringLiteral("type"), QStringLiteral("1")},
            {QStringLiteral("last_update_time"), comic ? api.content.lastUpdateTime(*comic) : api.ctx.anchor()},
        });
    }
    // A negative count leaves the stored slides untouched. A count of 0 empties the banner.
    const int wanted = api.ctx.settings.slideCount;
    if (wanted < 0)
        return slides;
    while (slides.size() > wanted)
        slides.removeLast();
    // Slides are filled from comics in id order, skipping promoted ones and numbering each new
    // slide by its position. With 5 wanted and 3 stored slides that promote comic 2, slide 4 uses
    // comic 1 and slide 5 uses comic 3, with titles "推荐 4" and "推荐 5".
    for (const ComicRow& c : api.content.comics(QStringLiteral("ORDER BY id"))) {
        if (slides.size() >= wanted)
            break;
        if (promoted.contains(c.id))
            continue;
        const int n = int(slides.size()) + 1;
        slides.append(comicSlide(api, n, c, QStringLiteral("推荐 %1").arg(n), n));
    }
    return slides;
}

// Serves list.php. An unknown filter name gives an empty answer rather than a failure.
SiteReply comicList(const Api& api, const SiteRequest& r)
{
    const QString argname = r.param(QStringLiteral("argname"));
    const auto comics = filtered(api, argname, r.param(QStringLiteral("argval")));
    if (!comics)
        return SiteReply::fromJson(QJsonObject{{QStringLiteral("total"), 0}, {QStringLiteral("data"), QJsonArray()}});
    // Pages count from 0 here, and a negative page is treated as 0.
    const qint64 page = qMax(qint64(0), Api::number(r, QStringLiteral("page")).value_or(0));
    // Size defaults to 30 and is clamped to 1..100. Page 2 with size 30 covers indices 60 to 89,
    // and a page past the end yields an empty data array while total still holds the full count.
    const qint64 size = qBound(qint64(1), Api::number(r, QStringLiteral("size")).value_or(30), qint64(100));
    QJsonArray data;
    for (qint64 i = page * size; i < qMin(qint64(comics->size()), (page + 1) * size); ++i)
        data.append(listItem(api, comics->at(i)));
    QJsonObject reply{{QStringLiteral("total"), qint64(comics->size())}, {QStringLiteral("data"), data}};
    // slide_data is added only when the request asks with slide=1 and the settings allow it.
    if (r.param(QStringLiteral("slide")) == QLatin1String("1") && api.ctx.settings.slideData)
        reply.insert(QStringLiteral("slide_data"), bannerSlides(api));
    return SiteReply::fromJson(reply);
}

SiteReply hotKeywords(const Api& api, const SiteRequest& r)
{
    // The count defaults to 15 and is clamped to 1..50. search_num goes out as text.
    const qint64 num = qBound(qint64(1), Api::number(r, QStringLiteral("num")).value_or(15), qint64(50));
    QJsonArray data;
    QSqlQuery q = api.ctx.store.run(QStringLiteral("SELECT tag, search_num FROM keywords ORDER BY search_num DESC LIMIT ?"),
                                    {num});
    while (q.isActive() && q.next())
        data.append(QJsonObject{{QStringLiteral("search_num"), q.value(1).toString()},
                                {QStringLiteral("tag"), q.value(0).toString()}});
    return SiteReply::fromJson(QJsonObject{{QStringLiteral("data"), data}});
}

SiteReply search(const Api& api, const SiteRequest& r)
{
    // The query is trimmed first, so a query of only spaces matches nothing and counts nothing.
    const QString q = r.param(QStringLiteral("q")).trimmed();
    QList<ComicRow> found;
    if (!q.isEmpty()) {
        for (const ComicRow& c : api.content.comics(QStringLiteral("ORDER BY id"))) {
            // The match is a case-insensitive substring of either the name or the author.
            if (c.name.contains(q, Qt::CaseInsensitive) || c.author.contains(q, Qt::CaseInsensitive))
                found.append(c);
        }
        // Only keyword rows that already exist are counted; a new query adds no row, so hot
        // keywords only ever shows stored tags.
        api.ctx.store.exec(QStringLiteral("UPDATE keywords SET search_num = search_num + 1 WHERE tag = ?"), {q});
    }
    // Unlike list.php, pages count from 1 here, and 0 or a negative page means 1. Page 2 covers
    // indices 30 to 59 of the fixed page size of 30.
    const qint64 page = qMax(qint64(1), Api::number(r, QStringLiteral("page")).value_or(1));
    const qint64 size = 30;
    QJsonArray data;
    for (qint64 i = (page - 1) * size; i < qMin(qint64(found.size()), page * size); ++i) {
        const ComicRow& c = found.at(i);
        data.append(QJsonObject{
            {QStringLiteral("comic_id"), idText(c.id)},
            {QStringLiteral("name"), c.name},
            {QStringLiteral("cover"), api.content.coverUrl(c.id)},
            {QStringLiteral("description"), c.description},
            {QStringLiteral("nick_name"), c.author},
            {QStringLiteral("accredit"), QString::number(c.accredit)},
            {QStringLiteral("last_update_time"), api.content.lastUpdateTime(c)},
        });
    }
    return SiteReply::fromJson(QJsonObject{{QStringLiteral("total"), qint64(found.size())}, {QStringLiteral("data"), data}});
}

// "post_data": "comicId|updateSecs||" per shelf comic; the answer lists the
// comics updated after the time the app knows.
SiteReply checkUpdate(const Api& api, const SiteRequest& r)
{
    QJsonArray data;
    // Records are split on "||" and empty pieces are dropped. The record "5|100" asks about comic
    // 5, which the app last saw updated at 100.
    const QStringList records = r.param(QStringLiteral("post_data")).split(QStringLiteral("||"), Qt::SkipEmptyParts);
    QSet<qint64> seen;
    for (const QString& record : records) {
        const QStringList parts = record.split(QLatin1Char('|'));
        bool idOk = false;
        bool timeOk = false;
        const qint64 comicId = parts.value(0).toLongLong(&idOk);
        const qint64 known = parts.value(1).toLongLong(&timeOk);
        // A record needs exactly two numeric parts. A comic id already handled is skipped, and
        // only valid records mark an id as seen.
        if (parts.size() != 2 || !idOk || !timeOk || seen.contains(comicId))
            continue;
        seen.insert(comicId);
        const auto comic = api.content.comic(comicId);
        // A comic with no chapters has no update time, so it is left out along with unknown
        // comics.
        const auto last = comic ? api.content.lastChapter(comicId) : std::nullopt;
        if (!comic || !last)
            continue;
        const qint64 updated = last->releaseTime(api.ctx);
        // Only updates strictly newer than the known time are reported; an equal time counts as
        // already seen.
        if (updated <= known)
            continue;
        data.append(QJsonObject{
            {QStringLiteral("comic_id"), idText(comicId)},
            {QStringLiteral("name"), comic->name},
            {QStringLiteral("cover"), api.content.coverUrl(comicId)},
            {QStringLiteral("last_update_time"), updated},
            {QStringLiteral("last_update_chapter_id"), idText(last->id)},
            {QStringLiteral("last_update_chapter_name"), last->name},
        });
    }
    return SiteReply::fromJson(QJsonObject{{QStringLiteral("data"), data}});
}

// The web shelf: "data" is Base64 of "comicId|add|secs||..." or one
// "comicId|delete|secs||"; the answer is the user's whole web shelf.
SiteReply webShelf(const Api& api, const SiteRequest& r)
{
    // Sign-in is checked before the data is read, so an anonymous request fails with -1 even when
    // its data is malformed.
    const auto user = api.user(r);
    if (!user)
        return failure(Envelope::B, -1, QStringLiteral("请先登录"));
    // Decoding aborts on any invalid Base64 character, and then the answer is -2 with nothing
    // changed.
    const auto decoded = QByteArray::fromBase64Encoding(r.param(QStringLiteral("data")).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return failure(Envelope::B, -2, QStringLiteral("数据格式错误"));
    Store& db = api.ctx.store;
    const QStringList records = QString::fromUtf8(*decoded).split(QStringLiteral("||"), Qt::SkipEmptyParts);
    // All records are applied in one transaction. A record is skipped when it does not have
    // exactly three parts, when its id is not a number or when its comic is unknown. Actions other
    // than "add" and "delete" are ignored.
    db.transaction();
    for (const QString& record : records) {
        const QStringList parts = record.split(QLatin1Char('|'));
        bool ok = false;
        const qint64 comicId = parts.value(0).toLongLong(&ok);
        if (parts.size() != 3 || !ok || !api.content.comic(comicId))
            continue;
        if (parts[1] == QLatin1String("add")) {
            // INSERT OR IGNORE keeps the first add time of a comic already on the shelf. The time
            // part is parsed without a check, so non-numeric text is stored as 0.
            db.exec(QStringLiteral("INSERT OR IGNORE INTO shelf(user_id, comic_id, add_time, last_read_chapter_id, sort) "
                                   "VALUES(?, ?, ?, 0, 0)"),
                    {user->id, comicId, parts[2].toLongLong()});
        } else if (parts[1] == QLatin1String("delete")) {
            db.exec(QStringLiteral("DELETE FROM shelf WHERE user_id = ? AND comic_id = ?"), {user->id, comicId});
        }
    }
    db.commit();
    QJsonArray rows;
    // The answer holds the user's whole shelf, newest additions first and ties by comic id. Rows
    // whose comic no longer exists are skipped below.
    QSqlQuery q = db.run(QStringLiteral("SELECT comic_id, last_read_chapter_id, sort FROM shelf WHERE user_id = ? "
                                        "ORDER BY add_time DESC, comic_id"),
                         {user->id});
    while (q.isActive() && q.next()) {
        const auto comic = api.content.comic(q.value(0).toLongLong());
        if (!comic)
            continue;
        const auto last = api.content.lastChapter(comic->id);
        // The chapter fields in the answer become empty strings when no chapter is found for the
        // stored id.
        const auto read = api.content.chapter(q.value(1).toLongLong());
        rows.append(QJsonObject{
            {QStringLiteral("comic_id"), idText(comic->id)},
            {QStringLiteral("name"), comic->name},
            {QStringLiteral("cover"), api.content.coverUrl(comic->id)},
            {QStringLiteral("first_letter"), comic->firstLetter},
            {QStringLiteral("last_update_time"), api.content.lastUpdateTime(*comic)},
            {QStringLiteral("last_update_chapter_id"), last ? idText(last->id) : QString()},
            {QStringLiteral("last_update_chapter_name"), last ? last->name : QString()},
            {QStringLiteral("last_read_chapter_id"), read ? idText(read->id) : QString()},
            {QStringLiteral("last_read_chapter_name"), read ? read->name : QString()},
            {QStringLiteral("sort"), q.value(2).toInt()},
        });
    }
    QJsonObject reply = envelopeB(1, QStringLiteral("同步成功"));
    reply.insert(QStringLiteral("data"), rows);
    return SiteReply::fromJson(reply);
}

} // namespace

// Each route lambda captures api by value, so the registered handlers hold their own copy of it.
void registerCatalogueApi(Router& router, const Api& api)
{
    router.add(QStringLiteral("ios/pad/list.php"), Get, Envelope::C,
               [api](const SiteRequest& r) { return comicList(api, r); });
    router.add(QStringLiteral("ios/pad/hot_keywords.php"), Get, Envelope::C,
               [api](const SiteRequest& r) { return hotKeywords(api, r); });
    router.add(QStringLiteral("ios/pad/search.php"), Get, Envelope::C,
               [api](const SiteRequest& r) { return search(api, r); });
    router.add(QStringLiteral("ios/pad/check_update.php"), Post, Envelope::C,
               [api](const SiteRequest& r) { return checkUpdate(api, r); });
    router.add(QStringLiteral("ios/pad/fav.php"), Post, Envelope::B,
               [api](const SiteRequest& r) { return webShelf(api, r); });
}

} // namespace devsite
