// The demo content: the same for the same seed, different for another,
// kept by its data folder, and every kind of image decodes at the size the
// replies announce.

#include "SiteClient.h"

#include <QImage>
#include <QTest>

namespace {

// A reply with the site's times taken out: they follow the moment the site
// started, not the seed.
QJsonValue withoutTimes(const QJsonValue& v)
{
    // Keys are matched exactly and at every depth of a reply, so a time stored under any other
    // name stays in the digest and is compared.
    static const QStringList times{QStringLiteral("last_update_time"), QStringLiteral("release_time"),
                                   QStringLiteral("pass_time"), QStringLiteral("create_time"), QStringLiteral("ceate_time")};
    // Arrays and objects are rebuilt item by item through the same function, so nested entries
    // lose their times too; any other value falls through unchanged at the end.
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : v.toArray())
            out.append(withoutTimes(item));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            // The key is left out rather than set to null, so the compact text of two digests can
            // be compared byte for byte.
            if (!times.contains(it.key()))
                out.insert(it.key(), withoutTimes(it.value()));
        }
        return out;
    }
    return v;
}

// Replies of the content paths with the host part of URLs taken out.
QByteArray contentDigest(SiteFixture& fx)
{
    SiteClient client = fx.client();
    QByteArray all;
    // Each reply is stripped of its times, written as compact JSON, and its base URL is swapped
    // for "BASE/", so two sites with different base URLs still give equal text. One line per reply
    // keeps the order of the calls visible in the digest.
    auto add = [&](const SiteAnswer& a) {
        QByteArray text = QJsonDocument(withoutTimes(a.json).toObject()).toJson(QJsonDocument::Compact);
        text.replace(fx.site.appBaseUrl().toString().toUtf8(), "BASE/");
        all += text + '\n';
    };
    // For every comic, in the order of comicIds, four replies are added: its details, the first
    // comment page of its thread, its first chapter's page list and the page comments of that
    // chapter's first page. This needs every comic to have a chapter and every first chapter to
    // have a page.
    for (const QString& id : fx.site.comicIds()) {
        add(client.get(QStringLiteral("ios/pad/comic_127.php"), {{QStringLiteral("comic_id"), id}}));
        const auto comic = fx.site.comic(id);
        add(client.get(QStringLiteral("ios/pad/comment_list.php"), {{QStringLiteral("thread_id"), comic->threadId}, {QStringLiteral("page"), QStringLiteral("1")}}));
        const auto chapter = fx.site.chapter(comic->chapters.first().chapterId);
        add(client.get(QStringLiteral("ios/pad/chapter_127.php"), {{QStringLiteral("chapter_id"), chapter->chapterId}}));
        add(client.get(QStringLiteral("ios/pad/get_tucao.php"), {{QStringLiteral("image_id"), chapter->pages.first().pageId}}));
    }
    // The home list with slides and the hot keywords are added once, after all comics, for content
    // that no single comic covers.
    add(client.get(QStringLiteral("ios/pad/list.php"), {{QStringLiteral("slide"), QStringLiteral("1")}, {QStringLiteral("size"), QStringLiteral("100")}}));
    add(client.get(QStringLiteral("ios/pad/hot_keywords.php"), {{QStringLiteral("num"), QStringLiteral("50")}}));
    return all;
}

} // namespace

class TestContent : public QObject {
    Q_OBJECT
private slots:
    void sameSeedSameContent();
    void folderKeepsItsSeed();
    void everyImageKindDecodes();
    void pageImagesFollowTheSizeSetting();
    void warmedChapterServesTheSameImages();
};

void TestContent::sameSeedSameContent()
{
    // Sites a and b share seed 7 and must give the same digest; c uses seed 8 and must give a
    // different one.
    SiteFixture a;
    SiteFixture b;
    SiteFixture c;
    QVERIFY(a.start(7));
    QVERIFY(b.start(7));
    QVERIFY(c.start(8));
    const QByteArray digestA = contentDigest(a);
    // The size floor keeps the equality from passing on two nearly empty digests, such as two runs
    // of failed requests.
    QVERIFY(digestA.size() > 10000);
    QCOMPARE(digestA, contentDigest(b));
    QVERIFY(digestA != contentDigest(c));
    // Release times, not only the texts, follow the seed: they stand at the
    // same distances from each other (each site counts from its own start).
    const auto comicA = a.site.comic(QStringLiteral("104"));
    const auto comicB = b.site.comic(QStringLiteral("104"));
    QCOMPARE(comicA->chapters.size(), comicB->chapters.size());
    // Subtracting chapter 0's time cancels each site's own start: if a started at T and b at T+3,
    // chapter i minus chapter 0 gives the same number on both.
    for (int i = 1; i < comicA->chapters.size(); ++i)
        QCOMPARE(comicA->chapters[i].releaseTime - comicA->chapters[0].releaseTime,
                 comicB->chapters[i].releaseTime - comicB->chapters[0].releaseTime);
    // The same page is the same picture.
    const QString page = a.site.chapter(comicA->chapters.first().chapterId)->pages.at(2).pageId;
    // pageImage returns the encoded bytes, so the drawing itself must repeat exactly for a seed,
    // not just its size. Index 2 needs the first chapter to hold at least three pages.
    QCOMPARE(a.site.pageImage(page), b.site.pageImage(page));
}

void TestContent::folderKeepsItsSeed()
{
    QTemporaryDir dir;
    devsite::DevSite site;
    // The temporary folder starts empty, so this first start takes seed 7.
    QVERIFY(site.start(0, dir.path(), 7));
    const QString name = site.comic(QStringLiteral("101"))->name;
    site.stop();
    QVERIFY(!site.isRunning());
    // The restart asks for seed 9 on the same folder, yet the seed reported is 7 and comic "101"
    // keeps its name: the folder's seed wins over the argument.
    QVERIFY(site.start(0, dir.path(), 9));
    QCOMPARE(site.seed(), quint32(7));
    QCOMPARE(site.comic(QStringLiteral("101"))->name, name);
}

void TestContent::everyImageKindDecodes()
{
    SiteFixture fx;
    QVERIFY(fx.start());
    SiteClient client = fx.client();
    // Fetched in parallel, as the app does: drawings run on the site's pool.
    QNetworkAccessManager& manager = client.manager();
    // Each entry keeps a pending reply together with the exact size and decoder format its image
    // must have. All requests are started before any is waited on.
    struct Expect {
        QNetworkReply* reply;
        QSize size;
        QByteArray format;
    };
    QList<Expect> expects;
    auto want = [&](const QString& url, QSize size, const QByteArray& format) {
        expects.append({manager.get(QNetworkRequest(QUrl(url))), size, format});
    };
    // WebP when the page list is asked for with webp=1. Asked before the
    // pictures are: the client's blocking request would otherwise wait for
    // a connection behind all of them, as long as the site takes to draw
    // them, and that is the build's speed, not the site's answer.
    const auto first = fx.site.comic(fx.site.comicIds().first());
    const SiteAnswer webp = client.get(QStringLiteral("ios/pad/chapter_127.php"),
                                       {{QStringLiteral("chapter_id"), first->chapters.first().chapterId}, {QStringLiteral("webp"), QStringLiteral("1")}});
    // The error and status go into the failure message, because a failed request leaves the JSON
    // empty and the lookups below would fail without saying why.
    QVERIFY2(webp.error == QNetworkReply::NoError, qPrintable(QStringLiteral("page list: error %1, status %2").arg(int(webp.error)).arg(webp.status)));
    const QJsonObject webpPage = webp.json.value(QStringLiteral("data")).toArray().first().toObject();
    QVERIFY(webpPage.value(QStringLiteral("location")).toString().endsWith(QLatin1String(".webp")));
    const QString base = fx.site.appBaseUrl().toString();
    for (const QString& id : fx.site.comicIds()) {
        const auto comic = fx.site.comic(id);
        // Every comic has a 180x240 cover and a 450x600 original, both JPEG.
        want(base + QStringLiteral("img/cover/%1.jpg").arg(id), QSize(180, 240), "jpeg");
        want(base + QStringLiteral("img/ori/%1.jpg").arg(id), QSize(450, 600), "jpeg");
        // These are the first page of the first chapter and the last page of the last chapter.
        // With only one chapter, both refs match the first chapter, so its first page is requested
        // twice.
        for (const auto& ref : {comic->chapters.first(), comic->chapters.last()}) {
            const auto chapter = fx.site.chapter(ref.chapterId);
            const devsite::PageRef& page = ref.chapterId == comic->chapters.first().chapterId ? chapter->pages.first() : chapter->pages.last();
            // The format is chosen from the URL's suffix: ".png" means PNG and anything else is
            // decoded as JPEG.
            const QByteArray format = page.url.endsWith(QLatin1String(".png")) ? "png" : "jpeg";
            want(page.url, QSize(page.width, page.height), format);
        }
    }
    // The expected size is taken from the reply, so this checks that the size announced in the
    // WebP page list matches the picture that is served.
    want(webpPage.value(QStringLiteral("location")).toString(),
         QSize(webpPage.value(QStringLiteral("width")).toInt(), webpPage.value(QStringLiteral("height")).toInt()), "webp");
    // Five slides are checked, each 640x280.
    for (int slide = 1; slide <= 5; ++slide)
        want(base + QStringLiteral("img/slide/%1.jpg").arg(slide), QSize(640, 280), "jpeg");
    // One 96x96 PNG face for each demo account, named by its user id.
    for (const devsite::DemoAccount& account : fx.site.demoAccounts())
        want(base + QStringLiteral("img/face/%1.png").arg(account.userId), QSize(96, 96), "png");

    for (const Expect& e : expects) {
        // Replies are waited on in the order they were added. The 20 s bound applies to each one,
        // and later replies keep loading while earlier ones are awaited.
        QVERIFY(QTest::qWaitFor([&] { return e.reply->isFinished(); }, 20000));
        QCOMPARE(e.reply->error(), QNetworkReply::NoError);
        const QByteArray bytes = e.reply->readAll();
        QImage image;
        // With an explicit format the loader does not guess, so a PNG served where a JPEG is
        // expected fails here.
        QVERIFY2(image.loadFromData(bytes, e.format.constData()), qPrintable(e.reply->url().toString()));
        QCOMPARE(image.size(), e.size);
        // deleteLater frees the reply once control returns to the event loop.
        e.reply->deleteLater();
    }
    // Unknown pictures are 404s.
    QCOMPARE(client.fetch(QUrl(base + QStringLiteral("img/page/999901.png"))).status, 404);
    // A ".gif" page and cover id 1 are refused with 404 as well.
    QCOMPARE(client.fetch(QUrl(base + QStringLiteral("img/page/500101.gif"))).status, 404);
    QCOMPARE(client.fetch(QUrl(base + QStringLiteral("img/cover/1.jpg"))).status, 404);
}

void TestContent::pageImagesFollowTheSizeSetting()
{
    SiteFixture fx;
    QVERIFY(fx.start());
    // The size is set after start. Both the width and height announced in the page list and the
    // decoded image must then follow 120x170.
    fx.site.setPageImageSize(QSize(120, 170));
    const auto comic = fx.site.comic(QStringLiteral("101"));
    const SiteAnswer pages = fx.client().get(QStringLiteral("ios/pad/chapter_127.php"),
                                             {{QStringLiteral("chapter_id"), comic->chapters.first().chapterId}});
    const QJsonObject page = pages.json.value(QStringLiteral("data")).toArray().first().toObject();
    QCOMPARE(page.value(QStringLiteral("width")).toInt(), 120);
    QCOMPARE(page.value(QStringLiteral("height")).toInt(), 170);
    const SiteAnswer image = fx.client().fetch(QUrl(page.value(QStringLiteral("location")).toString()));
    // fromData is given no format, so Qt detects it from the bytes.
    QCOMPARE(QImage::fromData(image.body).size(), QSize(120, 170));
}

void TestContent::warmedChapterServesTheSameImages()
{
    SiteFixture fx;
    QVERIFY(fx.start());
    fx.site.setPageImageSize(QSize(90, 130));
    const auto comic = fx.site.comic(QStringLiteral("103")); // a comic drawn as JPEG
    const auto chapter = fx.site.chapter(comic->chapters.first().chapterId);
    // warmChapterImages returns the number of pages it prepared, which must equal the chapter's
    // page count. Chapter id "1" prepares nothing and returns 0.
    QCOMPARE(fx.site.warmChapterImages(chapter->chapterId), chapter->pageCount);
    QCOMPARE(fx.site.warmChapterImages(QStringLiteral("1")), 0);
    SiteClient client = fx.client();
    // Each served page must match, byte for byte, what pageImage draws for "jpg", so a warmed
    // chapter serves the same bytes as one drawn on request.
    for (const devsite::PageRef& page : chapter->pages) {
        const SiteAnswer a = client.fetch(QUrl(page.url));
        QCOMPARE(a.contentType, QByteArray("image/jpeg"));
        QCOMPARE(a.body, fx.site.pageImage(page.pageId, QStringLiteral("jpg")));
    }
}

QTEST_MAIN(TestContent)
#include "tst_content.moc"
