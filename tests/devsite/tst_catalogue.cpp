// Lists, search, the shelf update check, the web shelf and the reading log
// as the site answers them.

#include "SiteClient.h"

#include <QSet>
#include <QTest>

namespace {

// Collects comic_id from each row of the answer's data array in order; an answer without data
// gives an empty list.
QStringList ids(const SiteAnswer& a)
{
    QStringList out;
    for (const QJsonValue& v : a.json.value(QStringLiteral("data")).toArray())
        out.append(v.toObject().value(QStringLiteral("comic_id")).toString());
    return out;
}

// Same escaping as in the accounts tests: reserved characters are percent-encoded so a search text
// cannot add query parameters.
QString escaped(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listFilters_data();
    void listFilters();
    void listPagesThroughTheWholeCategory();
    void bannerSlidesFollowTheTestControls_data();
    void bannerSlidesFollowTheTestControls();
    void everyThemeAndKindIsListed();
    void searchMatchesNameOrAuthor();
    void updateCheckListsOnlyNewerComics();
    void webShelfAddsAndDeletes();
    void base64FormFieldsMustBeEscaped();
    void readingLogBatchesAreKept();

private:
    // Shared by every slot, so settings changed through the test controls must be put back before
    // a slot ends.
    SiteFixture m_fx;
};

void TestCatalogue::initTestCase()
{
    QVERIFY2(m_fx.start(), qPrintable(m_fx.site.errorString()));
}

void TestCatalogue::listFilters_data()
{
    QTest::addColumn<QString>("argname");
    QTest::addColumn<QString>("argval");
    // field picks which property of a seeded comic is compared with argval.
    QTest::addColumn<int>("field"); // 0 cate, 1 serial, 2 theme
    // One row for each category 1 to 4.
    for (int cate = 1; cate <= 4; ++cate)
        QTest::addRow("cate %d", cate) << "cate" << QString::number(cate) << 0;
    QTest::newRow("serial ongoing") << "serial" << "0" << 1;
    QTest::newRow("serial finished") << "serial" << "1" << 1;
    QTest::newRow("theme 11") << "theme" << "11" << 2;
}

void TestCatalogue::listFilters()
{
    QFETCH(QString, argname);
    QFETCH(QString, argval);
    QFETCH(int, field);
    const SiteAnswer a = m_fx.client().get(QStringLiteral("ios/pad/list.php"),
                                           {{QStringLiteral("argname"), argname}, {QStringLiteral("argval"), argval},
                                            {QStringLiteral("from"), QStringLiteral("appstore4")},
                                            {QStringLiteral("page"), QStringLiteral("0")}, {QStringLiteral("size"), QStringLiteral("30")}});
    const QStringList listed = ids(a);
    // An empty page would make the per-comic check below pass vacuously, so at least one comic
    // must be listed.
    QVERIFY(!listed.isEmpty());
    int expected = 0;
    // Counts every seeded comic that fits the filter, and checks that every listed comic fits it;
    // total must equal that count, even though only the first 30 rows are returned.
    for (const QString& id : m_fx.site.comicIds()) {
        const auto c = m_fx.site.comic(id);
        // Categories and serial state are single numbers compared as text; themes are a list, and
        // any theme equal to argval matches.
        const bool match = field == 0 ? QString::number(c->cate) == argval
                           : field == 1 ? QString::number(c->serial) == argval
                                        : c->themes.contains(argval);
        expected += match ? 1 : 0;
        if (listed.contains(id))
            QVERIFY2(match, qPrintable(id));
    }
    QCOMPARE(a.json.value(QStringLiteral("total")).toInt(), expected);
    // Newest update first.
    qint64 previous = std::numeric_limits<qint64>::max();
    for (const QJsonValue& v : a.json.value(QStringLiteral("data")).toArray()) {
        const qint64 t = v.toObject().value(QStringLiteral("last_update_time")).toString().toLongLong();
        QVERIFY(t <= previous);
        previous = t;
    }
}

void TestCatalogue::listPagesThroughTheWholeCategory()
{
    SiteClient client = m_fx.client();
    QSet<QString> seen;
    int page = 0;
    int total = -1;
    // Walks pages of 7 until one comes back empty; with 36 comics, pages 0 to 4 hold 35, page 5
    // holds 1 and page 6 ends the loop.
    for (;; ++page) {
        const SiteAnswer a = client.get(QStringLiteral("ios/pad/list.php"),
                                        {{QStringLiteral("argname"), QStringLiteral("sort")}, {QStringLiteral("argval"), QStringLiteral("9")},
                                         {QStringLiteral("page"), QString::number(page)}, {QStringLiteral("size"), QStringLiteral("7")}});
        // total is read on every page, so the value kept is from the final, empty page.
        total = a.json.value(QStringLiteral("total")).toInt();
        const QStringList got = ids(a);
        if (got.isEmpty())
            break; // past the end: an empty list
        QVERIFY(got.size() <= 7);
        // No comic may appear on two pages; the union of all pages must then cover every seeded
        // comic.
        for (const QString& id : got)
            QVERIFY2(!seen.contains(id), "a comic listed twice");
        seen.unite(QSet<QString>(got.begin(), got.end()));
    }
    QCOMPARE(seen.size(), total);
    QCOMPARE(total, int(m_fx.site.comicIds().size()));
    // An unknown sort lists nothing.
    QVERIFY(ids(client.get(QStringLiteral("ios/pad/list.php"),
                           {{QStringLiteral("argname"), QStringLiteral("sort")}, {QStringLiteral("argval"), QStringLiteral("2")}}))
                .isEmpty());
}

void TestCatalogue::bannerSlidesFollowTheTestControls_data()
{
    QTest::addColumn<QString>("slides");
    QTest::addColumn<QString>("slideData");
    // slides -1 means the site's stored set of slides, which has 5; slide_data 0 leaves the field
    // out.
    QTest::addColumn<int>("count"); // -1: no "slide_data"
    QTest::newRow("stored") << "-1" << "1" << 5;
    QTest::newRow("none") << "0" << "1" << 0;
    QTest::newRow("three") << "3" << "1" << 3;
    QTest::newRow("seven") << "7" << "1" << 7;
    QTest::newRow("left out") << "-1" << "0" << -1;
}

void TestCatalogue::bannerSlidesFollowTheTestControls()
{
    QFETCH(QString, slides);
    QFETCH(QString, slideData);
    QFETCH(int, count);
    SiteClient client = m_fx.client();
    // The test controls endpoint must answer ok:true before the list is fetched.
    QVERIFY(client.get(QStringLiteral("__control/settings"),
                       {{QStringLiteral("slides"), slides}, {QStringLiteral("slide_data"), slideData}})
                .json.value(QStringLiteral("ok"))
                .toBool());
    const SiteAnswer a = client.get(QStringLiteral("ios/pad/list.php"),
                                    {{QStringLiteral("argname"), QStringLiteral("sort")}, {QStringLiteral("argval"), QStringLiteral("7")},
                                     {QStringLiteral("page"), QStringLiteral("0")}, {QStringLiteral("size"), QStringLiteral("30")},
                                     {QStringLiteral("slide"), QStringLiteral("1")}});
    // Settings are reset before any check, so a failing check cannot leave changed slides for
    // later rows and tests.
    client.get(QStringLiteral("__control/settings"), {{QStringLiteral("slides"), QStringLiteral("-1")},
                                                      {QStringLiteral("slide_data"), QStringLiteral("1")}});
    QVERIFY(!ids(a).isEmpty());
    if (count < 0) {
        QVERIFY(!a.json.contains(QStringLiteral("slide_data")));
        return;
    }
    const QJsonArray list = a.json.value(QStringLiteral("slide_data")).toArray();
    QCOMPARE(list.size(), count);
    QSet<QString> comics;
    for (const QJsonValue& v : list) {
        const QJsonObject slide = v.toObject();
        const QString type = slide.value(QStringLiteral("type")).toString();
        // Slides are only of type "0" or "1"; each must link to the local site.
        QVERIFY(type == QLatin1String("0") || type == QLatin1String("1"));
        QVERIFY(slide.value(QStringLiteral("url")).toString().startsWith(QStringLiteral("http://127.0.0.1:")));
        // Type "0" slides point at a comic, which must be a known comic and may be promoted only
        // once in the list.
        if (type == QLatin1String("0")) {
            const QString id = slide.value(QStringLiteral("comic_id")).toString();
            QVERIFY(m_fx.site.comic(id));
            QVERIFY2(!comics.contains(id), "a comic promoted twice");
            comics.insert(id);
        }
        // Every slide has its picture.
        QCOMPARE(client.get(QUrl(slide.value(QStringLiteral("image")).toString()).path().mid(1)).status, 200);
    }
}

void TestCatalogue::everyThemeAndKindIsListed()
{
    QSet<QString> themes;
    QSet<int> kinds;
    QSet<int> cates;
    QSet<int> accredits;
    QSet<int> serials;
    bool freshSealedChapter = false;
    // Gathers every theme, kind, category, accredit value and serial state found in the seeded
    // comics, and checks chapter and page counts on the way.
    for (const QString& id : m_fx.site.comicIds()) {
        const auto c = m_fx.site.comic(id);
        themes.unite(QSet<QString>(c->themes.begin(), c->themes.end()));
        kinds.insert(c->kind);
        cates.insert(c->cate);
        accredits.insert(c->accredit);
        serials.insert(c->serial);
        QVERIFY(c->chapters.size() >= 3 && c->chapters.size() <= 30);
        for (const devsite::ChapterRef& ch : c->chapters) {
            QVERIFY(ch.pageCount >= 8 && ch.pageCount <= 40);
            // Whole days since the chapter's release; a chapter counts as fresh from 0 to 6 days,
            // so a release time in the future (negative days) does not count.
            const qint64 days = (m_fx.site.now() - ch.releaseTime) / 86400;
            if (c->kind == 3 && days >= 0 && days <= 6)
                freshSealedChapter = true;
        }
    }
    // Theme "10" is not required; all the other listed themes must occur on at least one comic.
    for (const QString t : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "11"})
        QVERIFY2(themes.contains(t), qPrintable(t));
    QCOMPARE(kinds, (QSet<int>{0, 1, 2, 3}));
    QCOMPARE(cates, (QSet<int>{1, 2, 3, 4}));
    QCOMPARE(accredits, (QSet<int>{0, 1, 2}));
    QCOMPARE(serials, (QSet<int>{0, 1}));
    QVERIFY(freshSealedChapter);
    // At least 36 comics, so the paging test above gets several pages of 7.
    QVERIFY(m_fx.site.comicIds().size() >= 36);
}

void TestCatalogue::searchMatchesNameOrAuthor()
{
    SiteClient client = m_fx.client();
    const auto comic = m_fx.site.comic(QStringLiteral("101"));
    auto search = [&](const QString& q) {
        return client.get(QStringLiteral("ios/pad/search.php"),
                          {{QStringLiteral("q"), escaped(q)}, {QStringLiteral("page"), QStringLiteral("1")},
                           {QStringLiteral("from"), QStringLiteral("appstore4")}});
    };
    // Comic 101 must be found both by its name and by its author.
    QVERIFY(ids(search(comic->name)).contains(comic->comicId));
    const SiteAnswer byAuthor = search(comic->author);
    QVERIFY(ids(byAuthor).contains(comic->comicId));
    // Every row found by author must carry that author's name in nick_name, and total must equal
    // the number of rows.
    for (const QJsonValue& v : byAuthor.json.value(QStringLiteral("data")).toArray())
        QCOMPARE(v.toObject().value(QStringLiteral("nick_name")).toString(), comic->author);
    QCOMPARE(byAuthor.json.value(QStringLiteral("total")).toInt(), int(ids(byAuthor).size()));
    // "+", "&", "=" and spaces travel escaped inside q, arrive decoded once
    // and match nothing here.
    const SiteAnswer odd = search(QStringLiteral("a+b&c=d e"));
    QCOMPARE(m_fx.site.requestLog().last().query.value(QStringLiteral("q")), QStringLiteral("a+b&c=d e"));
    QCOMPARE(m_fx.site.requestLog().last().query.size(), 3 + 3); // q, page, from and version, android_id, time
    // An odd text that matches nothing still answers with a data array and a total of 0.
    QCOMPARE(odd.json.value(QStringLiteral("total")).toInt(), 0);
    QVERIFY(odd.json.value(QStringLiteral("data")).isArray());
    // An empty query lists nothing.
    QVERIFY(ids(search(QString())).isEmpty());
}

void TestCatalogue::updateCheckListsOnlyNewerComics()
{
    const auto a = m_fx.site.comic(QStringLiteral("101"));
    const auto b = m_fx.site.comic(QStringLiteral("103"));
    const qint64 aLast = a->chapters.last().releaseTime;
    const qint64 bLast = b->chapters.last().releaseTime;
    // Records are "id|time" ending in "||": 101 is sent 10 seconds older than its last chapter,
    // 103 exactly at its last chapter, and one record is unreadable.
    const QString postData = QStringLiteral("101|%1||103|%2||garbage||").arg(aLast - 10).arg(bLast);
    const SiteAnswer r = m_fx.client().post(QStringLiteral("ios/pad/check_update.php"), {{QStringLiteral("post_data"), postData}});
    // Only 101 comes back: a time equal to the last release counts as up to date, and the
    // unreadable record is skipped instead of failing the whole request.
    QCOMPARE(ids(r), QStringList{QStringLiteral("101")});
    const QJsonObject item = r.json.value(QStringLiteral("data")).toArray().first().toObject();
    QCOMPARE(item.value(QStringLiteral("last_update_chapter_id")).toString(), a->chapters.last().chapterId);
    // The row names the latest chapter and its release time, both taken from comic 101's last
    // chapter.
    QCOMPARE(item.value(QStringLiteral("last_update_time")).toInteger(), aLast);
    // An empty post_data lists nothing.
    QVERIFY(ids(m_fx.client().post(QStringLiteral("ios/pad/check_update.php"), {{QStringLiteral("post_data"), QString()}})).isEmpty());
}

void TestCatalogue::webShelfAddsAndDeletes()
{
    SiteClient reader = m_fx.client(QStringLiteral("reader"));
    const QString readerId = m_fx.site.account(QStringLiteral("reader")).userId;
    // The reader's stored shelf is read first so that the size of the answer can be checked
    // against it.
    const QStringList before = m_fx.site.webShelf(readerId);
    QVERIFY(!before.contains(QStringLiteral("120")));
    // Records are "id|action|time" ending in "||", sent as UTF-8 and then Base64.
    auto send = [&](const QString& records) {
        return reader.post(QStringLiteral("ios/pad/fav.php"), {{QStringLiteral("data"), QString::fromLatin1(records.toUtf8().toBase64())}});
    };
    const SiteAnswer added = send(QStringLiteral("120|add|1700000000||121|add|1700000100||"));
    QCOMPARE(added.code(), 1);
    QVERIFY(ids(added).contains(QStringLiteral("120")));
    QVERIFY(ids(added).contains(QStringLiteral("121")));
    // The answer lists the whole shelf after the change: the earlier comics plus the two added.
    QCOMPARE(ids(added).size(), before.size() + 2);
    // Rows carry the web shelf's reading state.
    bool sawUnread = false;
    // At least one row must have sort 1.
    for (const QJsonValue& v : added.json.value(QStringLiteral("data")).toArray())
        sawUnread = sawUnread || v.toObject().value(QStringLiteral("sort")).toInt() == 1;
    QVERIFY(sawUnread);
    // Deleting 120 removes it from both the answer and the site's stored shelf.
    const SiteAnswer deleted = send(QStringLiteral("120|delete|1700000000||"));
    QCOMPARE(deleted.code(), 1);
    QVERIFY(!ids(deleted).contains(QStringLiteral("120")));
    QVERIFY(!m_fx.site.webShelf(readerId).contains(QStringLiteral("120")));
    // Another user's shelf is untouched.
    QVERIFY(!m_fx.site.webShelf(m_fx.site.account(QStringLiteral("member")).userId).contains(QStringLiteral("121")));
}

void TestCatalogue::base64FormFieldsMustBeEscaped()
{
    // A "+" of a Base64 text sent without escaping reads as a space in a form
    // body; the site refuses such a text instead of guessing.
    SiteClient member = m_fx.client(QStringLiteral("member"));
    const QString memberId = m_fx.site.account(QStringLiteral("member")).userId;
    const QByteArray words = QStringLiteral("这部作品太赞了").toUtf8().toBase64();
    // This text's Base64 holds a "+", which the raw body below sends unescaped.
    QVERIFY(words.contains('+'));
    const QUrl url(m_fx.site.appBaseUrl().toString() + QStringLiteral("ios/pad/ticket.php?") + member.commonItems());
    const int tickets = m_fx.site.tickets(memberId);
    // Sent raw, the "+" reads as a space and the cast is refused without taking a ticket.
    QVERIFY(member.postTo(url, "act=cast&comic_id=101&ticket_num=1&ticket_content=" + words).code() < 0);
    QCOMPARE(m_fx.site.tickets(memberId), tickets);
    // Escaped, the same text is accepted and costs exactly one ticket.
    QCOMPARE(member.postTo(url, "act=cast&comic_id=101&ticket_num=1&ticket_content=" + QUrl::toPercentEncoding(QString::fromLatin1(words))).code(), 1);
    QCOMPARE(m_fx.site.tickets(memberId), tickets - 1);

    SiteClient reader = m_fx.client(QStringLiteral("reader"));
    // fav.php refuses data that is plain records and not Base64.
    QVERIFY(reader.post(QStringLiteral("ios/pad/fav.php"), {{QStringLiteral("data"), QStringLiteral("101|add|1||")}}).code() < 0);
}

void TestCatalogue::readingLogBatchesAreKept()
{
    SiteClient reader = m_fx.client(QStringLiteral("reader"));
    // The count field must equal the number of image entries: here "2" for two entries under c101.
    const QByteArray batch = R"({"count":"2","c101":{"i500101":"0_5001","i500102":"1_5001"}})";
    QCOMPARE(reader.post(QStringLiteral("ios/pad/image_log.php"), {{QStringLiteral("image_ids"), QString::fromLatin1(batch.toBase64())}}).code(), 1);
    const QList<QJsonObject> batches = m_fx.site.readLogBatches();
    // One batch is stored, with its entries kept as sent.
    QCOMPARE(batches.size(), 1);
    QCOMPARE(batches.first().value(QStringLiteral("c101")).toObject().value(QStringLiteral("i500102")).toString(), QStringLiteral("1_5001"));
    // A count of "3" with only one entry is refused.
    const QByteArray miscounted = R"({"count":"3","c101":{"i500101":"0_5001"}})";
    QVERIFY(reader.post(QStringLiteral("ios/pad/image_log.php"), {{QStringLiteral("image_ids"), QString::fromLatin1(miscounted.toBase64())}}).code() < 0);
    // The same JSON sent without Base64 is refused too; neither refusal adds a batch, so the count
    // stays 1.
    QVERIFY(reader.post(QStringLiteral("ios/pad/image_log.php"), {{QStringLiteral("image_ids"), QString::fromLatin1(batch)}}).code() < 0);
    QCOMPARE(m_fx.site.readLogBatches().size(), 1);
}

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
