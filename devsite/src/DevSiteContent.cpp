/*
 * Exposes the running site's comics, chapters and pages as plain reference structs for tests. It
 * also adds a few direct changes: prepending chapters, posting comments and pre-rendering page
 * images. Each method goes through the shared Content helper and Store, and returns an empty value
 * when no site is running.
 */
#include "DevSitePrivate.h"

// What tests read of the site's comics and chapters, and the few changes they make to them.
namespace devsite {

QStringList DevSite::comicIds() const
{
    QStringList out;
    if (!d->site)
        return out;
    // The argument is an SQL tail appended to the comic query, so ordering or filtering happens in
    // the database.
    for (const ComicRow& c : d->site->content->comics(QStringLiteral("ORDER BY id")))
        out.append(idText(c.id));
    return out;
}

QStringList DevSite::comicIdsOfKind(int kind) const
{
    QStringList out;
    if (!d->site)
        return out;
    for (const ComicRow& c : d->site->content->comics(QStringLiteral("WHERE kind = ? ORDER BY id"), {kind}))
        out.append(idText(c.id));
    return out;
}

namespace {

// Copies one chapter row into a ChapterRef and resolves its release time against the site's clock.
ChapterRef toChapterRef(RunningSite& s, const ChapterRow& c)
{
    ChapterRef ref;
    ref.comicId = idText(c.comicId);
    ref.chapterId = idText(c.id);
    ref.name = c.name;
    ref.index = c.position;
    ref.pageCount = c.pages;
    ref.sizeKb = c.sizeKb();
    ref.type = c.type;
    ref.price = c.price;
    ref.isView = c.isView;
    ref.releaseTime = c.releaseTime(s.ctx);
    // A pass time exists only when the row has a shift, and it is measured from the release time.
    if (c.passShift)
        ref.passTime = ref.releaseTime + *c.passShift;
    return ref;
}

} // namespace

std::optional<ComicRef> DevSite::comic(const QString& comicId) const
{
    if (!d->site)
        return std::nullopt;
    RunningSite& s = *d->site;
    const auto row = s.content->comic(comicId.toLongLong());
    if (!row)
        return std::nullopt;
    ComicRef ref;
    ref.comicId = idText(row->id);
    ref.name = row->name;
    ref.author = row->author;
    ref.cate = row->cate;
    // Themes are stored comma-separated; SkipEmptyParts turns "a,,b" into two entries.
    ref.themes = row->themes.split(QLatin1Char(','), Qt::SkipEmptyParts);
    ref.serial = row->serial;
    ref.accredit = row->accredit;
    ref.kind = row->kind;
    ref.threadId = row->threadId;
    for (const ChapterRow& c : s.content->chapters(row->id))
        ref.chapters.append(toChapterRef(s, c));
    return ref;
}

std::optional<ChapterRef> DevSite::chapter(const QString& chapterId) const
{
    if (!d->site)
        return std::nullopt;
    RunningSite& s = *d->site;
    const auto row = s.content->chapter(chapterId.toLongLong());
    if (!row)
        return std::nullopt;
    ChapterRef ref = toChapterRef(s, *row);
    const auto comic = s.content->comic(row->comicId);
    // A chapter whose comic is missing still gets page URLs, in png.
    const QString format = comic ? comic->format : QStringLiteral("png");
    for (int i = 0; i < row->pages; ++i) {
        // Each page's id is derived from the chapter id and the zero-based page index, matching
        // what the image routes decode.
        const qint64 pageId = Content::pageId(row->id, i);
        const QSize size = s.content->pageSize(pageId);
        ref.pages.append(PageRef{idText(pageId), i, size.width(), size.height(), s.content->pageUrl(pageId, format)});
    }
    return ref;
}

QByteArray DevSite::pageImage(const QString& pageId, const QString& format) const
{
    if (!d->site)
        return {};
    // Uses the same job builder as the image routes, so the result and its cache key match what an
    // HTTP request would get.
    const auto job = pageImageJob(d->site->api(), pageId.toLongLong(), format);
    if (!job)
        return {};
    return d->site->images->get(job->key, job->render);
}

int DevSite::extendComic(const QString& comicId, int chapterCount)
{
    if (!d->site)
        return 0;
    RunningSite& s = *d->site;
    const auto comic = s.content->comic(comicId.toLongLong());
    if (!comic)
        return 0;
    const QList<ChapterRow> chapters = s.content->chapters(comic->id);
    // A comic with no chapters has no first chapter to copy, so it is left as is. Reaching the
    // target count also returns without change.
    if (chapters.isEmpty() || chapters.size() >= chapterCount)
        return int(chapters.size());
    // Older chapters a week apart before the first one, with fresh ids
    // above every existing chapter; the list keeps its newest chapter last.
    Store& db = s.ctx.store;
    // New ids start above the largest chapter id of any comic, so they never collide.
    qint64 nextId = db.scalar(QStringLiteral("SELECT MAX(id) FROM chapters")).toLongLong() + 1;
    const int added = chapterCount - int(chapters.size());
    // The position shift and the inserts run in one transaction, so a partial failure cannot leave
    // positions out of step.
    db.transaction();
    // Example: 3 chapters and a target of 5 give added = 2, so positions 0,1,2 become 2,3,4,
    // freeing 0 and 1.
    db.exec(QStringLiteral("UPDATE chapters SET position = position + ? WHERE comic_id = ?"), {added, comic->id});
    const ChapterRow& first = chapters.first();
    for (int i = 0; i < added; ++i, ++nextId) {
        db.exec(QStringLiteral("INSERT INTO chapters(id, comic_id, position, name, pages, type, price, is_view, "
                               "release_age, pass_shift) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {nextId, comic->id, i, QStringLiteral("序章%1").arg(i + 1), first.pages, first.type, first.price,
                 first.isView, first.releaseAge + qint64(added - i) * 7 * 86400, QVariant(qint64(0))});
    }
    db.commit();
    // The count is read again from the database instead of being assumed to equal chapterCount.
    return int(s.content->chapters(comic->id).size());
}

QString DevSite::postComment(const QString& comicId, const QString& userId, const QString& content,
                             const QString& parentCommentId)
{
    if (!d->site)
        return {};
    const std::optional<qint64> id = storeComment(d->site->api(), comicId.toLongLong(), userId.toLongLong(), content,
                                                  parentCommentId.toLongLong());
    // An empty string signals that storeComment returned no id.
    return id ? QString::number(*id) : QString();
}

int DevSite::warmChapterImages(const QString& chapterId, bool webp)
{
    if (!d->site)
        return 0;
    RunningSite& s = *d->site;
    const auto chapter = s.content->chapter(chapterId.toLongLong());
    // The comic is looked up only when the chapter exists.
    const auto comic = chapter ? s.content->comic(chapter->comicId) : std::nullopt;
    if (!chapter || !comic)
        return 0;
    // The webp flag overrides the comic's own image format.
    const QString format = webp ? QStringLiteral("webp") : comic->format;
    QList<QPair<QString, PageImages::Render>> jobs;
    for (int i = 0; i < chapter->pages; ++i) {
        ImageJob job = pageImageJob(s.api(), *comic, *chapter, i, format);
        jobs.append({job.key, job.render});
    }
    s.images->warm(jobs);
    // Returns the page count handed to warm, not a count of images actually rendered.
    return chapter->pages;
}

} // namespace devsite
