/*
 * Serves page comments from two sources. Demo comments are generated on demand from the site seed
 * and the page id, and comments added through the site are rows in the tucao table. A move or
 * deletion of a demo comment is stored in tucao_change and applied over the generated list in
 * drawn, while stored rows are updated or deleted directly. forPage lists stored rows first, then
 * demo ones, each by id descending, and find and countsForChapter use the same isDrawn split.
 */
#include "Tucao.h"

#include "DemoContent.h"
#include "Rng.h"

namespace devsite {

QList<TucaoItem> Tucao::drawn(qint64 pageId) const
{
    QList<TucaoItem> out;
    const auto chapter = m_content.chapter(Content::chapterOfPage(pageId));
    const int index = Content::indexOfPage(pageId);
    // An unknown chapter, or an index outside the chapter's page count, has no demo comments.
    if (!chapter || index < 0 || index >= chapter->pages)
        return out;
    const QSize size = m_content.pageSize(pageId);
    const QList<qint64> authors = DemoContent::commenterIds();
    const QStringList& texts = DemoContent::tucaoTexts();
    const int count = drawnCount(pageId);
    for (int k = 0; k < count; ++k) {
        // Each comment gets its own generator from seed, page and slot 100 + k. The same comment
        // therefore comes out identical on every call, whatever the comments before it drew.
        Rng r(Rng::hash(m_ctx.seed, quint64(pageId), 100 + k));
        TucaoItem t;
        // Page 1234, slot 3 gives id 12343, and find recovers the page as 12343 / 10 = 1234. With
        // at most 4 slots, the ids of different pages never collide.
        t.id = pageId * 10 + k;
        t.pageId = pageId;
        t.userId = authors.at(r.range(0, int(authors.size()) - 1));
        t.content = texts.at(r.range(0, int(texts.size()) - 1));
        // Width is page width times a 12–30 draw over 100, at least 40. A page 800 wide with a
        // draw of 20 gives 160. Height uses 3–6, at least 20.
        t.w = qMax(40, size.width() * r.range(12, 30) / 100);
        t.h = qMax(20, size.height() * r.range(3, 6) / 100);
        // Keeps the box on the page; a box wider than the page collapses the range to 0.
        t.x = r.range(0, qMax(0, size.width() - t.w));
        t.y = r.range(0, qMax(0, size.height() - t.h));
        // Created 10 minutes to 200 days before the anchor, so the time moves with the clock
        // offset.
        t.createTime = m_ctx.anchor() - r.range(600, 200 * 86400);
        out.append(t);
    }
    QSqlQuery q = m_ctx.store.run(
        QStringLiteral("SELECT tucao_id, x, y, w, h, deleted FROM tucao_change WHERE page_id = ?"), {pageId});
    while (q.isActive() && q.next()) {
        const qint64 id = q.value(0).toLongLong();
        for (int i = 0; i < out.size(); ++i) {
            if (out[i].id != id)
                continue;
            // Column 5 is the deleted flag. A deleted comment is dropped; otherwise the stored box
            // replaces the drawn one.
            if (q.value(5).toInt() != 0) {
                out.removeAt(i);
            } else {
                out[i].x = q.value(1).toInt();
                out[i].y = q.value(2).toInt();
                out[i].w = q.value(3).toInt();
                out[i].h = q.value(4).toInt();
            }
            // Ids are unique in the list, so the search stops at the first match.
            break;
        }
    }
    return out;
}

int Tucao::drawnCount(qint64 pageId) const
{
    // Hashes with salt 11, apart from the per-comment salts 100 + k, and yields 0 to 4.
    return int(Rng::hash(m_ctx.seed, quint64(pageId), 11) % 5);
}

QHash<qint64, int> Tucao::countsForChapter(const ChapterRow& chapter) const
{
    QHash<qint64, int> counts;
    // Both queries below filter by the page ids of indexes 0 to 98, whatever chapter.pages is.
    const qint64 first = Content::pageId(chapter.id, 0);
    const qint64 last = Content::pageId(chapter.id, 98);
    for (int i = 0; i < chapter.pages; ++i)
        counts.insert(Content::pageId(chapter.id, i), drawnCount(Content::pageId(chapter.id, i)));
    QSqlQuery added = m_ctx.store.run(
        QStringLiteral("SELECT page_id, COUNT(*) FROM tucao WHERE page_id BETWEEN ? AND ? GROUP BY page_id"), {first, last});
    while (added.isActive() && added.next())
        counts[added.value(0).toLongLong()] += added.value(1).toInt();
    QSqlQuery deleted = m_ctx.store.run(QStringLiteral("SELECT page_id, COUNT(*) FROM tucao_change WHERE deleted = 1 "
                                                       "AND page_id BETWEEN ? AND ? GROUP BY page_id"),
                                        {first, last});
    while (deleted.isActive() && deleted.next())
        counts[deleted.value(0).toLongLong()] -= deleted.value(1).toInt();
    return counts;
}

QList<TucaoItem> Tucao::forPage(qint64 pageId) const
{
    QList<TucaoItem> out;
    QSqlQuery q = m_ctx.store.run(QStringLiteral("SELECT id, user_id, content, x, y, w, h, color, back, create_time "
                                                 "FROM tucao WHERE page_id = ? ORDER BY id DESC"),
                                  {pageId});
    while (q.isActive() && q.next()) {
        TucaoItem t;
        t.id = q.value(0).toLongLong();
        t.pageId = pageId;
        t.userId = q.value(1).toLongLong();
        t.content = q.value(2).toString();
        t.x = q.value(3).toInt();
        t.y = q.value(4).toInt();
        t.w = q.value(5).toInt();
        t.h = q.value(6).toInt();
        t.color = q.value(7).toInt();
        t.back = q.value(8).toInt();
        t.createTime = q.value(9).toLongLong();
        out.append(t);
    }
    QList<TucaoItem> seeded = drawn(pageId);
    // Demo comments come after the stored ones, and are sorted highest id first within their
    // group.
    std::sort(seeded.begin(), seeded.end(), [](const TucaoItem& a, const TucaoItem& b) { return a.id > b.id; });
    out.append(seeded);
    return out;
}

std::optional<TucaoItem> Tucao::find(qint64 tucaoId) const
{
    qint64 pageId = 0;
    // A demo id carries its page as id / 10; a stored one needs a lookup of its page_id.
    if (isDrawn(tucaoId)) {
        pageId = tucaoId / 10;
    } else {
        const QVariant v = m_ctx.store.scalar(QStringLiteral("SELECT page_id FROM tucao WHERE id = ?"), {tucaoId});
        if (!v.isValid())
            return std::nullopt;
        pageId = v.toLongLong();
    }
    // Searching the full page list returns a moved demo comment with its stored box, and a deleted
    // one is not found.
    const QList<TucaoItem> items = forPage(pageId);
    for (const TucaoItem& t : items) {
        if (t.id == tucaoId)
            return t;
    }
    return std::nullopt;
}

qint64 Tucao::add(const TucaoItem& t) const
{
    QSqlQuery q = m_ctx.store.run(QStringLiteral("INSERT INTO tucao(page_id, user_id, content, x, y, w, h, color, "
                                                 "back, create_time) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                  {t.pageId, t.userId, t.content, t.x, t.y, t.w, t.h, t.color, t.back, t.createTime});
    // Gives 0 when the insert fails.
    return q.isActive() ? q.lastInsertId().toLongLong() : 0;
}

bool Tucao::move(const TucaoItem& t, int x, int y, int w, int h) const
{
    // A demo comment is never a row in tucao, so its move is written to tucao_change with deleted
    // 0, which drawn applies.
    if (isDrawn(t.id))
        return m_ctx.store.exec(QStringLiteral("INSERT OR REPLACE INTO tucao_change(tucao_id, page_id, x, y, w, h, "
                                               "deleted) VALUES(?, ?, ?, ?, ?, ?, 0)"),
                                {t.id, t.pageId, x, y, w, h});
    return m_ctx.store.exec(QStringLiteral("UPDATE tucao SET x = ?, y = ?, w = ?, h = ? WHERE id = ?"),
                            {x, y, w, h, t.id});
}

bool Tucao::remove(const TucaoItem& t) const
{
    // A demo deletion is written with the current box and deleted 1, and drawn then filters the
    // comment out.
    if (isDrawn(t.id))
        return m_ctx.store.exec(QStringLiteral("INSERT OR REPLACE INTO tucao_change(tucao_id, page_id, x, y, w, h, "
                                               "deleted) VALUES(?, ?, ?, ?, ?, ?, 1)"),
                                {t.id, t.pageId, t.x, t.y, t.w, t.h});
    return m_ctx.store.exec(QStringLiteral("DELETE FROM tucao WHERE id = ?"), {t.id});
}

} // namespace devsite
