// The catalogue's four requests against the stand-in site: what they send
// (read back from the site's request log) and how they read the answers,
// the loose forms of the answers included; and the search history record.

#include "model/VEXOHistory.h"
#include "service/VEXOGetCloudTagService.h"
#include "service/VEXOGetRcommentService.h"
#include "service/VEXOGetSearchKeyword.h"
#include "service/VEXOSortWebService.h"
#include "support/LocalHttpServer.h"
#include "support/ServiceRecorder.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QTest>

#include <memory>

namespace {

// Sends the request and waits for its answer; false on a transfer failure.
bool send(VEXOHttpBaseWebService& service)
{
    // The recorder counts delegate callbacks and keeps the error text. The wait ends at the first
    // callback or after ten seconds; a timeout fails the same way as a non-empty error.
    testsupport::ServiceRecorder recorder;
    service.asynchronousRequestWithDelegate(&recorder);
    if (!QTest::qWaitFor([&] { return recorder.calls > 0; }, 10000))
        return false;
    return recorder.error.isEmpty();
}

// The request's own parameters as the site read them (the common items
// left out).
QMap<QString, QString> ownQuery(const devsite::RequestRecord& record)
{
    // Removes the parameters that every request carries (key, version, android_id, time), so
    // comparisons see only what this request adds.
    QMap<QString, QString> query = record.query;
    for (const char* common : { "key", "version", "android_id", "time" })
        query.remove(QString::fromLatin1(common));
    return query;
}

} // namespace

class TestCatalogueRequests : public QObject {
    Q_OBJECT
#ifdef INKFOX_HAVE_DEVSITE
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;

    // Newest logged request. With an empty log it returns a default record, so a test that sent
    // nothing compares empty fields instead of calling last() on an empty list.
    devsite::RequestRecord lastRequest() const
    {
        const QList<devsite::RequestRecord> log = m_site->requestLog();
        return log.isEmpty() ? devsite::RequestRecord() : log.last();
    }
#endif

private slots:
    void initTestCase()
    {
#ifndef INKFOX_HAVE_DEVSITE
        QSKIP("the stand-in site is not part of this build");
#else
        m_home = std::make_unique<testsupport::TestHome>();
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(1, true), qPrintable(m_site->errorString()));
#endif
    }

    void cleanup()
    {
#ifdef INKFOX_HAVE_DEVSITE
        // Faults and slide settings live in the shared site, so each test's changes are undone
        // here before the next one runs.
        m_site->clearFaults();
        m_site->setSlides(-1, true);
#endif
    }

    void cleanupTestCase()
    {
#ifdef INKFOX_HAVE_DEVSITE
        // The site is stopped before the test home it may depend on is removed.
        m_site.reset();
        m_home.reset();
#endif
    }

#ifdef INKFOX_HAVE_DEVSITE
    void listRequestSendsItsFilterAndPage_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("argname");
        QTest::addColumn<QString>("argval");
        // The category decides which setter's value is sent: category 1 with 4 sends cate=3,
        // category 3 with 7 sends sort=23, category 0 with 513 sends theme=8, category 2 with 1
        // sends serial=1, and category 9 adds no argname/argval pair.
        QTest::addRow("danmei type") << 1 << 4 << "cate" << "3";
        QTest::addRow("monthly tickets") << 3 << 7 << "sort" << "23";
        QTest::addRow("sports theme") << 0 << 513 << "theme" << "8";
        QTest::addRow("finished") << 2 << 1 << "serial" << "1";
        QTest::addRow("no filter") << 9 << 1 << "" << "";
    }

    void listRequestSendsItsFilterAndPage()
    {
        QFETCH(int, category);
        QFETCH(int, value);
        QFETCH(QString, argname);
        QFETCH(QString, argval);
        // The same value goes to every setter, so only the category decides which one reaches the
        // query.
        VEXOSortWebService request;
        request.setComicCategory(category);
        request.setComicType(value);
        request.setComicSort(value);
        request.setComicTheme(value);
        request.setComicSerial(value);
        request.setPage(1);
        request.setSize(30);
        QVERIFY(send(request));
        // from, page and size are always sent; the filter pair is added only when the row names
        // one.
        QMap<QString, QString> expected { { "from", "appstore4" }, { "page", "1" }, { "size", "30" } };
        if (!argname.isEmpty()) {
            expected.insert("argname", argname);
            expected.insert("argval", argval);
        }
        QCOMPARE(lastRequest().path, QStringLiteral("ios/pad/list.php"));
        QCOMPARE(ownQuery(lastRequest()), expected);
    }

    void listReplyFillsRecords()
    {
        VEXOSortWebService request;
        request.setComicCategory(1);
        request.setComicType(1);
        QVERIFY(send(request));
        const QList<VEXOSortDTO> comics = request.comicList();
        QVERIFY(!comics.isEmpty());
        // One type in the site holds fewer comics than a page, so the total equals the number
        // received.
        QCOMPARE(request.totalCount(), comics.size()); // fewer than a page in one type
        for (const VEXOSortDTO& comic : comics) {
            const std::optional<devsite::ComicRef> site = m_site->comic(comic.comicId());
            QVERIFY2(site, qPrintable(comic.comicId()));
            QCOMPARE(site->cate, 1);
            QCOMPARE(comic.comicName(), site->name);
            QCOMPARE(comic.comicAuthor(), site->author);
            QCOMPARE(comic.comicAccredit(), site->accredit);
            // Covers point at the local site, and update times must be real times, not the epoch
            // default.
            QVERIFY(comic.comicCover().startsWith(QStringLiteral("http://127.0.0.1")));
            QVERIFY(comic.comicLastUpdate().toSecsSinceEpoch() > 1'000'000'000);
            bool digits = false;
            comic.comicClickTotal().toLongLong(&digits);
            QVERIFY(digits);
        }

        // A second page past the end is empty, and so is the list.
        request.setPage(5);
        // Page 5 lies past the end and must come back empty rather than as an error.
        QVERIFY(send(request));
        QVERIFY(request.comicList().isEmpty());
    }

    // Counts and times arrive as numbers or as numeric texts alike, and
    // marks compare as texts; ids sent as numbers read as no id, and a list
    // whose comics all lack their ids is no list.
    void numbersForTextsKeepTimesAndCounts()
    {
        VEXOSortWebService texts;
        texts.setComicCategory(1);
        texts.setComicType(2);
        QVERIFY(send(texts));
        QVERIFY(!texts.comicList().isEmpty());

        // The fault sends fields as numbers except those matching the pattern, so comic_id stays
        // text and the list survives. Times and counts must read the same either way, while the
        // accredit mark arrives as a number and reads as 0.
        devsite::FaultRule numbersButIds { devsite::Fault::NumbersForTexts };
        numbersButIds.pattern = QStringLiteral("comic_id");
        m_site->setFault(QStringLiteral("ios/pad/list.php"), numbersButIds);
        VEXOSortWebService numbers;
        numbers.setComicCategory(1);
        numbers.setComicType(2);
        QVERIFY(send(numbers));
        QCOMPARE(numbers.comicList().size(), texts.comicList().size());
        for (int i = 0; i < numbers.comicList().size(); ++i) {
            const VEXOSortDTO& a = texts.comicList().at(i);
            const VEXOSortDTO& b = numbers.comicList().at(i);
            QCOMPARE(b.comicId(), a.comicId());
            QCOMPARE(b.comicLastUpdate(), a.comicLastUpdate());
            QCOMPARE(b.comicClickTotal(), a.comicClickTotal());
            QCOMPARE(b.comicAccredit(), 0);
            QCOMPARE(b.comicName(), a.comicName());
        }

        // Without a pattern the ids turn into numbers too. Every comic then loses its id, the list
        // is empty and the reply is judged unusable.
        m_site->setFault(QStringLiteral("ios/pad/list.php"), { devsite::Fault::NumbersForTexts });
        QVERIFY(send(numbers));
        QVERIFY(numbers.comicList().isEmpty());
        QVERIFY(!numbers.hasUsableReply());
    }

    // What each list keeps of a reply's items: only comics with their ids.
    // A list whose items were all dropped is no list; an empty one is.
    void listsKeepOnlyComicsWithIds_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("usable");
        // The rows separate a list that is empty from one whose items were all dropped: only "[]"
        // and the row that keeps 12 and 13 count as usable.
        QTest::newRow("all null") << QByteArray("[null, null, null]") << QStringList() << false;
        QTest::newRow("no ids") << QByteArray(R"([{"name": "a"}, {"comic_id": "", "name": "b"}])") << QStringList() << false;
        QTest::newRow("numbers for ids") << QByteArray(R"([{"comic_id": 7, "name": "a"}])") << QStringList() << false;
        QTest::newRow("some kept") << QByteArray(R"([null, {"comic_id": "12", "name": "a"}, {"name": "b"}, {"comic_id": "13"}])")
                                   << QStringList { "12", "13" } << true;
        QTest::newRow("empty") << QByteArray("[]") << QStringList() << true;
    }
    void listsKeepOnlyComicsWithIds()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, kept);
        QFETCH(bool, usable);
        // The same body wraps every row: a total of 4, the row's data array and a slide list
        // holding only null.
        const QString reply = QString::fromUtf8(R"({"total": 4, "data": )" + data + R"(, "slide_data": [null]})");
        auto idsOf = [](const auto& list) {
            QStringList ids;
            for (const auto& comic : list)
                ids << comic.comicId();
            return ids;
        };
        // The same reply from a server of its own, for the three lists.
        testsupport::LocalHttpServer server;
        server.serveCanned(QStringLiteral("/ios/pad/list.php"), reply.toUtf8());
        server.serveCanned(QStringLiteral("/ios/pad/search.php"), reply.toUtf8());
        // The services read their server from INKFOX_APP_SERVER. The old value is saved and put
        // back before any check can abort the test, so a failed send cannot leave the override in
        // place.
        const QByteArray site = qgetenv("INKFOX_APP_SERVER");
        qputenv("INKFOX_APP_SERVER", server.url(QStringLiteral("/")).toEncoded());
        VEXOSortWebService category;
        VEXOGetRcommentService home;
        VEXOGetSearchKeyword search;
        search.setKeywordString(QStringLiteral("a"));
        // The && stops at the first failed send, and the later services are then not sent.
        const bool sent = send(category) && send(home) && send(search);
        qputenv("INKFOX_APP_SERVER", site);
        QVERIFY(sent);
        QCOMPARE(idsOf(category.comicList()), kept);
        QCOMPARE(idsOf(home.recommentArray()), kept);
        QCOMPARE(idsOf(search.searchArray()), kept);
        QCOMPARE(category.hasUsableReply(), usable);
        QCOMPARE(home.hasUsableReply(), usable);
        QCOMPARE(search.hasUsableReply(), usable);
        QVERIFY(home.slideArray().isEmpty()); // a null slide is no slide
    }

    void answersThatAreNoObjectGiveNothing_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addRow("array root") << int(devsite::Fault::ArrayRoot);
        QTest::addRow("not json") << int(devsite::Fault::NotJson);
    }

    void answersThatAreNoObjectGiveNothing()
    {
        QFETCH(int, fault);
        VEXOSortWebService list;
        list.setComicCategory(3);
        QVERIFY(send(list));
        // Good answers come first, so the empty results after the fault show the services reset
        // their state rather than keeping old data.
        QVERIFY(list.totalCount() > 0);
        VEXOGetRcommentService home;
        QVERIFY(send(home));
        QVERIFY(!home.slideArray().isEmpty());
        VEXOGetSearchKeyword search;
        search.setKeywordString(m_site->comic(m_site->comicIds().first())->name);
        QVERIFY(send(search));
        QVERIFY(search.countTotal() > 0);

        // The pattern covers every ios/pad path, so all three services receive the same bad
        // answer.
        m_site->setFault(QStringLiteral("ios/pad/*"), { devsite::Fault(fault) });
        QVERIFY(send(list));
        QCOMPARE(list.totalCount(), 0);
        QVERIFY(list.comicList().isEmpty());
        QVERIFY(send(home));
        QVERIFY(home.recommentArray().isEmpty());
        QVERIFY(home.slideArray().isEmpty());
        QVERIFY(send(search));
        QCOMPARE(search.countTotal(), 0);
        QVERIFY(search.searchArray().isEmpty());
    }

    void homeTabRequest_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("argname");
        QTest::addColumn<QString>("argval");
        QTest::addColumn<bool>("con");
        // Hot with 5 sends sort=7 and new with 2 sends sort=20; the serial tabs send serial=0 or 1
        // and also con=2. Every tab asks for page 0, size 30 and slide 1.
        QTest::addRow("hot") << 3 << 5 << "sort" << "7" << false;
        QTest::addRow("new") << 3 << 2 << "sort" << "20" << false;
        QTest::addRow("serialising") << 2 << 0 << "serial" << "0" << true;
        QTest::addRow("finished") << 2 << 1 << "serial" << "1" << true;
    }

    void homeTabRequest()
    {
        QFETCH(int, category);
        QFETCH(int, value);
        QFETCH(QString, argname);
        QFETCH(QString, argval);
        QFETCH(bool, con);
        VEXOGetRcommentService request;
        request.setComicCategory(category);
        request.setComicSort(value);
        request.setComicSerial(value);
        QVERIFY(send(request));
        QMap<QString, QString> expected { { "argname", argname }, { "argval", argval }, { "from", "appstore4" },
            { "page", "0" }, { "size", "30" }, { "slide", "1" } };
        if (con)
            expected.insert("con", "2");
        QCOMPARE(ownQuery(lastRequest()), expected);
        QVERIFY(!request.recommentArray().isEmpty());
        // The site's default banner holds five slides.
        QCOMPARE(request.slideArray().size(), 5);
    }

    void slidesOfBothKinds()
    {
        VEXOGetRcommentService request;
        QVERIFY(send(request));
        int comics = 0;
        int links = 0;
        for (const VEXOSlideComicDTO& slide : request.slideArray()) {
            QVERIFY(slide.comicCover().startsWith(QStringLiteral("http://")));
            if (slide.slideType() == VEXOSlideComicDTO::ComicSlide) {
                ++comics;
                QVERIFY(m_site->comic(slide.comicId()));
            } else {
                ++links;
                QVERIFY(slide.comicUrl().startsWith(QStringLiteral("http://")));
            }
        }
        QVERIFY(comics > 0 && links > 0);

        // The test controls shape the banner.
        m_site->setSlides(7);
        QVERIFY(send(request));
        QCOMPARE(request.slideArray().size(), 7);
        m_site->setSlides(0);
        QVERIFY(send(request));
        QCOMPARE(request.slideArray().size(), 0);
        m_site->setSlides(-1, false);
        QVERIFY(send(request));
        QVERIFY(request.slideArray().isEmpty());
        QVERIFY(!request.recommentArray().isEmpty());
    }

    void searchKeywordTravelsOnce_data()
    {
        QTest::addColumn<QString>("keyword");
        // The keyword must arrive once, exactly as typed. "%41" would turn into "A" and "+" into a
        // space if it were decoded twice or never encoded.
        QTest::addRow("spaces and signs") << QStringLiteral("a b&c=d?e");
        QTest::addRow("chinese") << QStringLiteral("星海 守护者");
        QTest::addRow("percent") << QStringLiteral("100%41+1");
        QTest::addRow("empty") << QString();
    }

    void searchKeywordTravelsOnce()
    {
        QFETCH(QString, keyword);
        VEXOGetSearchKeyword request;
        request.setPage(1);
        request.setKeywordString(keyword);
        QVERIFY(send(request));
        // A null keyword is still sent as an empty q parameter.
        const QMap<QString, QString> expected { { "q", keyword.isNull() ? QString("") : keyword }, { "page", "1" },
            { "from", "appstore4" } };
        QCOMPARE(lastRequest().path, QStringLiteral("ios/pad/search.php"));
        QCOMPARE(ownQuery(lastRequest()), expected);
    }

    void searchFindsNamesAndAuthors()
    {
        // Searching by the fourth comic's author must return only that author's comics, that comic
        // among them, with the total matching the list's length.
        const devsite::ComicRef comic = *m_site->comic(m_site->comicIds().at(3));
        VEXOGetSearchKeyword request;
        request.setPage(1);
        request.setKeywordString(comic.author);
        QVERIFY(send(request));
        QVERIFY(request.countTotal() >= 1);
        QCOMPARE(request.searchArray().size(), request.countTotal());
        bool seen = false;
        for (const VEXOSearchListDTO& found : request.searchArray()) {
            QCOMPARE(found.comicAuthor(), comic.author);
            seen = seen || found.comicId() == comic.comicId;
            QVERIFY(found.lastUpdate().toSecsSinceEpoch() > 1'000'000'000);
        }
        QVERIFY(seen);
        const int first = int(request.searchArray().size());

        // The same object starts again from an empty list.
        request.setKeywordString(QStringLiteral("没有这样的漫画"));
        QVERIFY(send(request));
        QCOMPARE(request.countTotal(), 0);
        QVERIFY(request.searchArray().isEmpty());
        QVERIFY(first > 0);
    }

    void hotKeywords()
    {
        VEXOGetCloudTagService request;
        QVERIFY(send(request));
        // The hot-keyword request sends only num=15 besides the common items, and gets fifteen
        // tags, each with a keyword and a positive count.
        QCOMPARE(ownQuery(lastRequest()), (QMap<QString, QString> { { "num", "15" } }));
        QCOMPARE(request.tagList().size(), 15);
        for (const VEXOCloudTagDTO& tag : request.tagList()) {
            QVERIFY(!tag.cloudTag().isEmpty());
            QVERIFY(tag.cloudNum().toInt() > 0);
        }
    }
#endif

    void historyKeepsFiveNewestWithoutRepeats()
    {
        VEXOHistory history;
        for (const char* k : { "a", "b", "c", "d", "e", "f" })
            history.addSearchKey(QString::fromLatin1(k));
        // The history keeps the five newest keywords, newest first. Adding a stored one moves it
        // to the front instead of duplicating it, so "c" jumps ahead of "f".
        QCOMPARE(history.getAllSearchHistory(), (QStringList { "f", "e", "d", "c", "b" }));
        history.addSearchKey(QStringLiteral("c"));
        QCOMPARE(history.getAllSearchHistory(), (QStringList { "c", "f", "e", "d", "b" }));
        // Letter case makes another keyword; the empty one changes nothing.
        history.addSearchKey(QStringLiteral("C"));
        history.addSearchKey(QString());
        // "C" is kept next to "c" and pushes "b" out, the empty key is ignored, and clearing
        // leaves an empty history.
        QCOMPARE(history.getAllSearchHistory(), (QStringList { "C", "c", "f", "e", "d" }));
        history.cleanAllSearchHistory();
        QVERIFY(history.getAllSearchHistory().isEmpty());
    }
};

QTEST_MAIN(TestCatalogueRequests)
#include "tst_cataloguerequests.moc"
