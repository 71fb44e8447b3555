// Image routes: pages, covers, banner pictures and faces, all drawn on demand.

#include "Api.h"

#include "Artwork.h"
#include "PageImages.h"

namespace devsite {

namespace {

// "123.png" -> (123, "png")
std::optional<QPair<qint64, QString>> splitName(const QString& name)
{
    // A dot at index 0 or no dot at all is rejected. The part before the dot must be a positive
    // number and the extension png, jpg or webp in any case, so "12.PNG" gives (12, "png").
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return std::nullopt;
    bool ok = false;
    const qint64 id = name.left(dot).toLongLong(&ok);
    const QString ext = name.mid(dot + 1).toLower();
    if (!ok || id <= 0 || (ext != QLatin1String("png") && ext != QLatin1String("jpg") && ext != QLatin1String("webp")))
        return std::nullopt;
    return qMakePair(id, ext);
}

void serve(const Api& api, std::optional<ImageJob> job, ReplyFn done)
{
    // A request that names no drawable image is answered with 404.
    if (!job) {
        done(SiteReply::notFound());
        return;
    }
    // The mime type is copied out first, because the render function is moved out of the job in
    // the next call.
    const QByteArray mime = job->mime;
    // The cache draws the image or reuses it; an empty result, meaning the drawing failed, also
    // answers 404.
    api.ctx.images->fetch(job->key, std::move(job->render), [done, mime](const QByteArray& bytes) {
        done(bytes.isEmpty() ? SiteReply::notFound() : SiteReply::bytes(bytes, mime));
    });
}

std::optional<ImageJob> coverJob(const Api& api, qint64 comicId, bool large)
{
    const auto comic = api.content.comic(comicId);
    if (!comic)
        return std::nullopt;
    // large gives the 450x600 "ori" image and otherwise the 180x240 "cover"; each has its own
    // cache key.
    const QSize size = large ? QSize(450, 600) : QSize(180, 240);
    const QString name = comic->name;
    const QString author = comic->author;
    const quint32 seed = api.ctx.seed;
    // The render lambda captures copies of the row's values and the seed, so it can run on a
    // worker thread without going back to the Api.
    return ImageJob{QStringLiteral("%1/%2").arg(large ? QStringLiteral("ori") : QStringLiteral("cover")).arg(comicId),
                    "image/jpeg", [=] { return encodeImage(drawCover(comicId, name, author, size, seed), QStringLiteral("jpg")); }};
}

std::optional<ImageJob> slideJob(const Api& api, qint64 slide)
{
    const QVariant title = api.ctx.store.scalar(QStringLiteral("SELECT title FROM slides WHERE id = ?"), {slide});
    // Slides beyond the stored ones (the banner's test controls) are drawn
    // with the title the list gives them.
    if (!title.isValid() && (slide < 1 || slide > 99))
        return std::nullopt;
    const QString text = title.isValid() ? title.toString() : QStringLiteral("推荐 %1").arg(slide);
    const quint32 seed = api.ctx.seed;
    return ImageJob{QStringLiteral("slide/%1").arg(slide), "image/jpeg", [=] {
                        return encodeImage(drawBanner(int(slide), text, QSize(640, 280), seed), QStringLiteral("jpg"));
                    }};
}

std::optional<ImageJob> faceJob(const Api& api, qint64 userId)
{
    const auto user = api.accounts().user(userId);
    if (!user)
        return std::nullopt;
    const QString nickname = user->nickname;
    // The nickname is part of the key, so a renamed user gets a newly drawn face instead of the
    // cached one.
    return ImageJob{QStringLiteral("face/%1/%2").arg(userId).arg(nickname), "image/png",
                    [=] { return encodeImage(drawFace(userId, nickname, QSize(96, 96)), QStringLiteral("png")); }};
}

using JobFor = std::function<std::optional<ImageJob>(const Api&, qint64, const QString&)>;

void addImageRoute(Router& router, const Api& api, const QString& prefix, JobFor jobFor)
{
    router.addPrefix(prefix, Get, Envelope::Page, [api, prefix, jobFor](const SiteRequest& r, ReplyFn done) {
        // The file name is the part after the prefix, so "img/cover/7.jpg" gives id 7. The
        // extension is passed on, but the cover, slide and face jobs ignore it.
        const auto name = splitName(r.path.mid(prefix.size()));
        serve(api, name ? jobFor(api, name->first, name->second) : std::nullopt, std::move(done));
    });
}

} // namespace

ImageJob pageImageJob(const Api& api, const ComicRow& comic, const ChapterRow& chapter, int index, const QString& format)
{
    // index is 0-based, while pageNumber is 1-based for the drawing.
    const qint64 pageId = Content::pageId(chapter.id, index);
    PageArt art;
    art.pageId = pageId;
    art.comicName = comic.name;
    art.chapterName = chapter.name;
    art.pageNumber = index + 1;
    art.pageCount = chapter.pages;
    art.size = api.content.pageSize(pageId);
    art.seed = api.ctx.seed;
    // The key includes the page id, format and size, such as "page/42.png/800x1200", so a change
    // of size draws the page anew instead of reusing an old entry.
    const QString key = QStringLiteral("page/%1.%2/%3x%4").arg(pageId).arg(format).arg(art.size.width()).arg(art.size.height());
    return ImageJob{key, mimeOf(format), [art, format] { return encodeImage(drawPage(art), format); }};
}

std::optional<ImageJob> pageImageJob(const Api& api, qint64 pageId, const QString& format)
{
    const auto chapter = api.content.chapter(Content::chapterOfPage(pageId));
    const int index = Content::indexOfPage(pageId);
    // Pages past the chapter's count are drawn too, for the long page list fault.
    if (!chapter || index < 0 || index >= 99)
        return std::nullopt;
    // The format is checked again here, because callers other than the route may pass any string.
    if (format != QLatin1String("png") && format != QLatin1String("jpg") && format != QLatin1String("webp"))
        return std::nullopt;
    const auto comic = api.content.comic(chapter->comicId);
    if (!comic)
        return std::nullopt;
    return pageImageJob(api, *comic, *chapter, index, format);
}

void registerImageRoutes(Router& router, const Api& api)
{
    const QString pagePrefix = QStringLiteral("img/page/");
    router.addPrefix(pagePrefix, Get, Envelope::Page, [api, pagePrefix](const SiteRequest& r, ReplyFn done) {
        const auto name = splitName(r.path.mid(pagePrefix.size()));
        // Bytes set through setPageImageBytes are served as they are, without drawing or caching,
        // with a mime type taken from the requested extension.
        if (name && api.ctx.settings.pageBytes.contains(name->first)) {
            done(SiteReply::bytes(api.ctx.settings.pageBytes.value(name->first), mimeOf(name->second)));
            return;
        }
        // Otherwise the page is drawn and cached; a bad name or a page that cannot be drawn gives
        // 404.
        serve(api, name ? pageImageJob(api, name->first, name->second) : std::nullopt, std::move(done));
    });
    addImageRoute(router, api, QStringLiteral("img/cover/"),
                  [](const Api& a, qint64 id, const QString&) { return coverJob(a, id, false); });
    addImageRoute(router, api, QStringLiteral("img/ori/"),
                  [](const Api& a, qint64 id, const QString&) { return coverJob(a, id, true); });
    addImageRoute(router, api, QStringLiteral("img/slide/"),
                  [](const Api& a, qint64 id, const QString&) { return slideJob(a, id); });
    addImageRoute(router, api, QStringLiteral("img/face/"),
                  [](const Api& a, qint64 id, const QString&) { return faceJob(a, id); });
}

} // namespace devsite
