/*
 * Loads comics and chapters from the store into ComicRow and ChapterRow values, and derives from
 * them what the replies need: scores, last update times, page sizes, image URLs, and whether a
 * chapter is locked or for sale to a user. Each query is a fixed column list with a clause
 * appended. A helper then maps the columns by position. All methods go through the one shared
 * SiteContext.
 */
#include "Content.h"

#include "Rng.h"

namespace devsite {

namespace {

// Column order must match the indexes in readComic and readChapter. The trailing space lets a
// clause be appended directly.
const QString kComicColumns = QStringLiteral(
    "SELECT id, name, author, first_letter, description, cate, themes, serial, accredit, kind, read_order, "
    "click_total, weekly, favourites, tickets, grade_sum, grade_count, thread_id, format FROM comics ");
const QString kChapterColumns = QStringLiteral(
    "SELECT id, comic_id, position, name, pages, type, price, is_view, release_age, pass_shift FROM chapters ");

// Reads the row the query currently stands on, so the caller must already have called next().
ComicRow readComic(const QSqlQuery& q)
{
    ComicRow c;
    c.id = q.value(0).toLongLong();
    c.name = q.value(1).toString();
    c.author = q.value(2).toString();
    c.firstLetter = q.value(3).toString();
    c.description = q.value(4).toString();
    c.cate = q.value(5).toInt();
    c.themes = q.value(6).toString();
    c.serial = q.value(7).toInt();
    c.accredit = q.value(8).toInt();
    c.kind = q.value(9).toInt();
    c.readOrder = q.value(10).toInt();
    c.clickTotal = q.value(11).toLongLong();
    c.weekly = q.value(12).toLongLong();
    c.favourites = q.value(13).toLongLong();
    c.tickets = q.value(14).toLongLong();
    c.gradeSum = q.value(15).toLongLong();
    c.gradeCount = q.value(16).toLongLong();
    c.threadId = q.value(17).toString();
    c.format = q.value(18).toString();
    return c;
}

ChapterRow readChapter(const QSqlQuery& q)
{
    ChapterRow c;
    c.id = q.value(0).toLongLong();
    c.comicId = q.value(1).toLongLong();
    c.position = q.value(2).toInt();
    c.name = q.value(3).toString();
    c.pages = q.value(4).toInt();
    c.type = q.value(5).toInt();
    c.price = q.value(6).toInt();
    c.isView = q.value(7).toInt();
    c.releaseAge = q.value(8).toLongLong();
    // A NULL pass_shift leaves passShift empty, so null stays distinct from a shift of 0.
    if (!q.value(9).isNull())
        c.passShift = q.value(9).toLongLong();
    return c;
}

} // namespace

std::optional<ComicRow> Content::comic(qint64 id) const
{
    QSqlQuery q = m_ctx.store.run(kComicColumns + QStringLiteral("WHERE id = ?"), {id});
    if (!q.isActive() || !q.next())
        return std::nullopt;
    return readComic(q);
}

// An empty clause returns every comic. The values fill the clause's placeholders in order.
QList<ComicRow> Content::comics(const QString& where, const QVariantList& values) const
{
    QList<ComicRow> out;
    QSqlQuery q = m_ctx.store.run(kComicColumns + where, values);
    while (q.isActive() && q.next())
        out.append(readComic(q));
    return out;
}

std::optional<ChapterRow> Content::chapter(qint64 id) const
{
    QSqlQuery q = m_ctx.store.run(kChapterColumns + QStringLiteral("WHERE id = ?"), {id});
    if (!q.isActive() || !q.next())
        return std::nullopt;
    return readChapter(q);
}

QList<ChapterRow> Content::chapters(qint64 comicId) const
{
    QList<ChapterRow> out;
    QSqlQuery q = m_ctx.store.run(kChapterColumns + QStringLiteral("WHERE comic_id = ? ORDER BY position"), {comicId});
    while (q.isActive() && q.next())
        out.append(readChapter(q));
    return out;
}

// Highest position wins, so this is the newest chapter.
std::optional<ChapterRow> Content::lastChapter(qint64 comicId) const
{
    QSqlQuery q = m_ctx.store.run(
        kChapterColumns + QStringLiteral("WHERE comic_id = ? ORDER BY position DESC LIMIT 1"), {comicId});
    if (!q.isActive() || !q.next())
        return std::nullopt;
    return readChapter(q);
}

int Content::chapterCount(qint64 comicId) const
{
    return m_ctx.store.scalar(QStringLiteral("SELECT COUNT(*) FROM chapters WHERE comic_id = ?"), {comicId}).toInt();
}

// Returns the release time of the highest-position chapter, which is the anchor minus its
// releaseAge. A comic with no chapters reports the anchor itself.
qint64 Content::lastUpdateTime(const ComicRow& comic) const
{
    const auto last = lastChapter(comic.id);
    return last ? last->releaseTime(m_ctx) : m_ctx.anchor();
}

// Returns the mean grade with one decimal: 43 over 5 gives "8.6". A count of zero or less gives
// "0" and avoids dividing by zero.
QString Content::score(const ComicRow& comic) const
{
    if (comic.gradeCount <= 0)
        return QStringLiteral("0");
    return QString::number(double(comic.gradeSum) / double(comic.gradeCount), 'f', 1);
}

// A configured size wins, capped at 4000 by 6000. Otherwise the seed and page id fix the size, so
// a page always reports the same one: width 860 to 940, height 1240 to 1360.
QSize Content::pageSize(qint64 pageId) const
{
    // QSize counts as empty when either side is 0 or less, so setting only one side falls back to
    // the hashed size.
    if (!m_ctx.settings.pageSize.isEmpty())
        return m_ctx.settings.pageSize.boundedTo(QSize(4000, 6000));
    const quint64 h = Rng::hash(m_ctx.seed, quint64(pageId), 7);
    return QSize(860 + int(h % 81), 1240 + int((h >> 16) % 121));
}

// Page 500101 with format "png" becomes img/page/500101.png under the site URL.
QString Content::pageUrl(qint64 pageId, const QString& format) const
{
    return m_ctx.url(QStringLiteral("img/page/%1.%2").arg(pageId).arg(format));
}

QString Content::coverUrl(qint64 comicId) const
{
    return m_ctx.url(QStringLiteral("img/cover/%1.jpg").arg(comicId));
}

QString Content::oriUrl(qint64 comicId) const
{
    return m_ctx.url(QStringLiteral("img/ori/%1.jpg").arg(comicId));
}

// A user id of 0 or less never owns anything; otherwise one purchase row is enough.
bool Content::boughtBy(qint64 userId, qint64 chapterId) const
{
    if (userId <= 0)
        return false;
    return m_ctx.store
        .scalar(QStringLiteral("SELECT COUNT(*) FROM purchases WHERE user_id = ? AND chapter_id = ?"),
                {userId, chapterId})
        .toInt()
        > 0;
}

// The checks run in this order: a chapter readable for now, a comic of any kind but 1 or 2, a
// chapter that isn't type 2, and a price of 0 each leave the chapter unlocked. Only after all of
// them does ownership decide.
bool Content::isLockedForPurchase(const ComicRow& comic, const ChapterRow& chapter, qint64 userId) const
{
    if (chapter.isView != 0)
        return false;
    if (comic.kind != 1 && comic.kind != 2)
        return false;
    if (chapter.type != 2 || chapter.price == 0)
        return false;
    return !boughtBy(userId, chapter.id);
}

// Unlike the lock check, this ignores isView and price, so a free or readable-for-now paid chapter
// is still for sale until bought.
bool Content::isForSale(const ComicRow& comic, const ChapterRow& chapter, qint64 userId) const
{
    if (comic.kind != 1 && comic.kind != 2)
        return false;
    return chapter.type == 2 && !boughtBy(userId, chapter.id);
}

} // namespace devsite
