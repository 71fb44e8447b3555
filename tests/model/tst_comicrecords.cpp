/*
 * Tests the comic record types in three ways: archiving to JSON and reading back, parsing the
 * site's comic and chapter replies, and converting to the lighter comic and download-chapter rows.
 * The helpers build records whose fields are all derived from small inputs, so each expected value
 * can be traced by hand. throughText sends every archive through compact JSON text, as a stored
 * file would be. The raw-string replies mix well-formed elements with nulls, numbers where texts
 * belong and non-objects. The tests then check which elements are skipped and which fields fall
 * back to absent or 0. No test shares state with another.
 */
#include "model/VEXOChapterInfoDTO.h"
#include "model/VEXOComicDTO.h"
#include "model/VEXOComicInfoDTO.h"
#include "model/VEXOComicTopInfoDTO.h"
#include "model/VEXODownloadChapterDTO.h"
#include "model/VEXOPageInfoDTO.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

namespace {

// Every date is built in UTC from whole seconds, because the archive stores lastUpdateTime as an
// integer count of seconds (see archiveKeysAreTheFieldNames).
QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Each field is derived from index so that no two chapters are equal. For example, index 2 gives
// name 第3话, pass_time 1600000000 + 2*86400 = 1600172800, imageCount 22, imageSize 2050 and is_view
// 0.
VEXOChapterInfoDTO chapter(int index, const QString& id, int buyed)
{
    VEXOChapterInfoDTO c;
    c.setComicId(QStringLiteral("9001"));
    c.setChapterId(id);
    c.setName(QStringLiteral("第%1话").arg(index + 1));
    c.setPass_time(at(1600000000 + index * 86400));
    c.setImageCount(20 + index);
    c.setImageSize(2048 + index);
    c.setIndex(index);
    c.setBuyed(buyed);
    c.setType(2);
    // is_view alternates with the index: odd positions give 1, which chapterRowFromChapter relies
    // on with index 3.
    c.setIs_view(index % 2);
    c.setPrice(15);
    return c;
}

VEXOComicTopInfoDTO top(const QString& chapterId, const QString& url)
{
    VEXOComicTopInfoDTO t;
    // The comic id matches fullComic's, so preview records agree with the comic they belong to.
    t.setComicId(QStringLiteral("9001"));
    t.setChapterId(chapterId);
    t.setUrlLocation(url);
    return t;
}

// A comic record with every field set to a value other than its default.
VEXOComicInfoDTO fullComic()
{
    VEXOComicInfoDTO c;
    c.setComicId(QStringLiteral("9001"));
    c.setName(QStringLiteral("狐狸的书"));
    c.setNameFirstLetter(QStringLiteral("H"));
    c.setAuthorName(QStringLiteral("作者"));
    c.setComicDescription(QStringLiteral("一段简介\n第二行"));
    c.setTheme(QStringLiteral("1,4"));
    c.setType(QStringLiteral("2"));
    c.setCoverUrl(QStringLiteral("http://img.example/c.jpg"));
    c.setOriCoverUrl(QStringLiteral("http://img.example/c-big.jpg"));
    c.setLastUpdateTime(at(1700000000));
    c.setLastUpdateChapterId(QStringLiteral("c3"));
    c.setLastUpdateChapterName(QStringLiteral("第3话"));
    c.setAccredit(2);
    c.setReadOrder(1);
    c.setSerialStatus(1);
    c.setTicketTotal(11);
    c.setTucaoTotal(12);
    c.setClickTotal(13);
    c.setCommentTotal(14);
    c.setIs_vip(3);
    // buyed values of -1, 0 and 5 cover a negative, a zero and a positive purchase state in one
    // round trip.
    c.setChapterList({chapter(0, QStringLiteral("c1"), -1), chapter(1, QStringLiteral("c2"), 0),
                      chapter(2, QStringLiteral("c3"), 5)});
    c.setTopList({top(QStringLiteral("c1"), QStringLiteral("http://img.example/t1.jpg")),
                  top(QStringLiteral("c2"), QStringLiteral("http://img.example/t2.jpg"))});
    c.setThread_id(QStringLiteral("t77"));
    c.setThreadName(QStringLiteral("讨论"));
    return c;
}

// Writes the archive out as JSON text and reads it back, as a file would.
QJsonObject throughText(const QJsonObject& archive)
{
    // If the text could not be parsed, fromJson would give an empty object. A round trip through
    // it would then fail on comparison instead of crashing.
    return QJsonDocument::fromJson(QJsonDocument(archive).toJson(QJsonDocument::Compact)).object();
}

// Keys are compared as sets, so the checks ignore the order in which QJsonObject lists them.
QSet<QString> keysOf(const QJsonObject& o)
{
    const QStringList keys = o.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

QSet<QString> setOf(const QStringList& keys)
{
    return QSet<QString>(keys.begin(), keys.end());
}

// The replies write "/" in addresses as "\/" (the same JSON text): moc
// takes "//" inside a raw string literal for the start of a comment.
const char* const comicReply = R"({
  "comic": {
    "name": "狐狸的书", "author_name": null, "cover": "http:\/\/img.example/c.jpg",
    "theme_ids": "1,4", "series_status": "1", "read_order": 1,
    "first_letter": "H", "description": 42, "click_total": "345", "total_tucao": 6,
    "comment_total": 7, "total_ticket": null, "is_vip": 2, "group_ids": "2",
    "last_update_chapter_id": 103, "last_update_chapter_name": "第3话",
    "thread": {"name": "讨论", "thread_id": "t77"},
    "last_update_time": 1700000000, "accredit": "2"
  },
  "chapter_list": [
    {"chapter_id": "c1", "name": "第1话", "image_total": "20", "size": 2048, "buyed": -1,
     "type": 2, "is_view": 0, "price": 15, "pass_time": null, "release_time": 1600000000},
    "not a chapter",
    {"chapter_id": 102, "name": null, "image_total": null, "size": null, "buyed": "5",
     "type": "2", "is_view": "1", "price": null,
     "pass_time": 1600086400, "release_time": 1600000000},
    {"chapter_id": "c3", "pass_time": 1599913600, "release_time": 1600000000}
  ],
  "top4": [
    {"comic_id": "9001", "chapter_id": "c1", "location": "http:\/\/img.example/t1.jpg"},
    7,
    {"comic_id": 9001, "chapter_id": null}
  ]
})";

// Here comicId is a number and clickTotal and lastUpdateTime are texts, each where the other kind
// belongs. chapterList holds two non-objects, and topList is an object rather than an array. The
// archive reader must fall back per field rather than reject the whole record.
const char* const damagedArchive = R"({
  "comicId": 9001, "name": "n", "clickTotal": "12", "lastUpdateTime": "soon",
  "chapterList": [{"chapterId": "c1", "index": 0}, 5, null], "topList": {"a": 1}
})";

// The null element is dropped, leaving two pages. image_id 2 is a number, so it reads as an absent
// text. width "wide" reads as 0, while height "1200", a numeric text, reads as 1200.
const char* const chapterReply = R"({"data": [
  {"image_id": "p1", "location": "http:\/\/img.example/p1.png", "width": 800, "height": "1200",
   "total_tucao": 4},
  null,
  {"image_id": 2, "location": null, "width": "wide", "total_tucao": null}
]})";

// data is an object rather than an array, so no page can be listed.
const char* const chapterReplyWithoutList = R"({"data": {"a": 1}})";

} // namespace

class TestComicRecords : public QObject {
    Q_OBJECT
private slots:
    // A record archived and read back is equal field for field, including
    // the chapter and preview lists in their order.
    void comicArchiveRoundTrip()
    {
        const VEXOComicInfoDTO original = fullComic();
        // The size, chapter id and date checks come before the whole-record comparison, so a
        // failure points at the list or date that broke.
        const VEXOComicInfoDTO back = VEXOComicInfoDTO::fromArchive(throughText(original.toArchive()));
        QCOMPARE(back.chapterList().size(), 3);
        QCOMPARE(back.chapterList().at(2).chapterId(), QStringLiteral("c3"));
        QCOMPARE(back.topList().size(), 2);
        QCOMPARE(back.lastUpdateTime(), at(1700000000));
        QVERIFY(back == original);
    }

    void recordArchiveRoundTrips()
    {
        const VEXOChapterInfoDTO c = chapter(4, QStringLiteral("c5"), 1);
        // chapter(4, ...) gives is_view 0 and buyed 1, values that differ from the chapters inside
        // fullComic.
        QVERIFY(VEXOChapterInfoDTO::fromArchive(throughText(c.toArchive())) == c);

        VEXOPageInfoDTO p;
        p.setPageId(QStringLiteral("p88"));
        p.setUrl(QStringLiteral("http://img.example/p88.webp"));
        p.setWidth(800);
        p.setHeight(1200);
        p.setTucaoTotal(3);
        p.setIndex(7);
        QVERIFY(VEXOPageInfoDTO::fromArchive(throughText(p.toArchive())) == p);

        const VEXOComicTopInfoDTO t = top(QStringLiteral("c9"), QStringLiteral("http://img.example/t9.jpg"));
        QVERIFY(VEXOComicTopInfoDTO::fromArchive(throughText(t.toArchive())) == t);
    }

    // Every field is stored under its own name, and nothing else is stored.
    void archiveKeysAreTheFieldNames()
    {
        const QJsonObject comic = fullComic().toArchive();
        // The key set is exact: a field added without archiving, an extra key, or a renamed key
        // fails here.
        QCOMPARE(keysOf(comic),
                 setOf({"comicId", "name", "nameFirstLetter", "authorName", "comicDescription", "theme", "type",
                        "coverUrl", "oriCoverUrl", "lastUpdateTime", "lastUpdateChapterId",
                        "lastUpdateChapterName", "thread_id", "threadName", "accredit", "readOrder",
                        "serialStatus", "ticketTotal", "tucaoTotal", "clickTotal", "commentTotal", "is_vip",
                        "chapterList", "topList"}));
        // The date is stored as integer seconds, not as text.
        QCOMPARE(comic.value("lastUpdateTime").toInteger(), qint64(1700000000));
        QVERIFY(comic.value("chapterList").isArray());

        QCOMPARE(keysOf(chapter(0, "c1", 0).toArchive()),
                 setOf({"comicId", "chapterId", "name", "pass_time", "imageCount", "imageSize", "index", "buyed",
                        "type", "is_view", "price"}));
        QCOMPARE(keysOf(VEXOPageInfoDTO().toArchive()),
                 setOf({"pageId", "url", "height", "width", "tucaoTotal", "index"}));
        QCOMPARE(keysOf(VEXOComicTopInfoDTO().toArchive()), setOf({"comicId", "chapterId", "urlLocation"}));
    }

    // An empty record keeps absent texts and no dates through an archive,
    // and an empty text stays an empty text.
    void absentValuesSurviveTheArchive()
    {
        // Absent texts and invalid dates are written as JSON null rather than as empty strings or
        // 0. This is what lets reading tell null apart from empty.
        const QJsonObject archive = VEXOComicInfoDTO().toArchive();
        QVERIFY(archive.value("lastUpdateTime").isNull());
        QVERIFY(archive.value("name").isNull());
        const VEXOComicInfoDTO back = VEXOComicInfoDTO::fromArchive(throughText(archive));
        QVERIFY(back.name().isNull());
        QVERIFY(!back.lastUpdateTime().isValid());
        QVERIFY(back.chapterList().isEmpty());

        VEXOComicTopInfoDTO t;
        // An empty text must come back empty but not null, while the never-set comicId must come
        // back null.
        t.setUrlLocation(QStringLiteral(""));
        const VEXOComicTopInfoDTO tBack = VEXOComicTopInfoDTO::fromArchive(throughText(t.toArchive()));
        QVERIFY(!tBack.urlLocation().isNull());
        QVERIFY(tBack.comicId().isNull());
    }

    void comicArchiveRangeChecks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("read");
        // Out-of-range values read back as 0: accredit 3 and -1, readOrder 2, serialStatus 2.
        // is_vip 3 is kept as stored.
        QTest::newRow("accredit 0") << "accredit" << 0 << 0;
        QTest::newRow("accredit 2") << "accredit" << 2 << 2;
        QTest::newRow("accredit 3") << "accredit" << 3 << 0;
        QTest::newRow("accredit -1") << "accredit" << -1 << 0;
        QTest::newRow("readOrder 1") << "readOrder" << 1 << 1;
        QTest::newRow("readOrder 2") << "readOrder" << 2 << 0;
        QTest::newRow("serialStatus 1") << "serialStatus" << 1 << 1;
        QTest::newRow("serialStatus 2") << "serialStatus" << 2 << 0;
        QTest::newRow("is_vip 3 is not range checked") << "is_vip" << 3 << 3;
    }
    void comicArchiveRangeChecks()
    {
        QFETCH(QString, key);
        QFETCH(int, stored);
        QFETCH(int, read);
        QJsonObject archive = fullComic().toArchive();
        // The value replaces one key of a full archive. Reading it back through toArchive lets one
        // key string address any field without a per-field accessor.
        archive.insert(key, stored);
        const VEXOComicInfoDTO back = VEXOComicInfoDTO::fromArchive(archive);
        const QJsonObject again = back.toArchive();
        QCOMPARE(again.value(key).toInt(), read);
        // The other fields are read as stored.
        QCOMPARE(back.chapterList().size(), 3);
        QCOMPARE(back.name(), fullComic().name());
    }

    // Missing keys and values of the wrong kind read as absent or 0.
    void damagedArchiveReadsAsDefaults()
    {
        const QJsonObject archive = QJsonDocument::fromJson(damagedArchive).object();
        const VEXOComicInfoDTO back = VEXOComicInfoDTO::fromArchive(archive);
        // comicId was stored as the number 9001, so it reads as null. clickTotal "12" reads as 0:
        // unlike reply parsing below, archive reading takes no numeric text.
        QVERIFY(back.comicId().isNull());
        QCOMPARE(back.name(), QStringLiteral("n"));
        QCOMPARE(back.clickTotal(), 0);
        QVERIFY(!back.lastUpdateTime().isValid());
        // Only the one object element of chapterList is kept; 5 and null are skipped.
        QCOMPARE(back.chapterList().size(), 1);
        QCOMPARE(back.chapterList().at(0).chapterId(), QStringLiteral("c1"));
        QVERIFY(back.topList().isEmpty());
        QCOMPARE(back.ticketTotal(), 0);
    }

    void comicReplyParse()
    {
        const QJsonObject reply = QJsonDocument::fromJson(comicReply).object();
        // The comic id comes from the argument, not from the reply, which carries none inside
        // "comic".
        const std::optional<VEXOComicInfoDTO> parsed =
            VEXOComicInfoDTO::fromComicReply(reply, QStringLiteral("9001"));
        QVERIFY(parsed.has_value());
        const VEXOComicInfoDTO& c = *parsed;

        QCOMPARE(c.comicId(), QStringLiteral("9001"));
        QCOMPARE(c.name(), QStringLiteral("狐狸的书"));
        QCOMPARE(c.authorName(), QString());     // null
        QCOMPARE(c.oriCoverUrl(), QString());    // missing
        QCOMPARE(c.comicDescription(), QString()); // a number where a text belongs
        // last_update_chapter_id is the number 103, and a number where a text belongs reads as
        // empty.
        QCOMPARE(c.lastUpdateChapterId(), QString());
        QCOMPARE(c.lastUpdateChapterName(), QStringLiteral("第3话"));
        QCOMPARE(c.theme(), QStringLiteral("1,4"));
        QCOMPARE(c.type(), QStringLiteral("2"));
        QCOMPARE(c.nameFirstLetter(), QStringLiteral("H"));
        QCOMPARE(c.serialStatus(), 1);           // numeric text
        QCOMPARE(c.readOrder(), 1);
        // clickTotal "345" is numeric text and is read as 345, while null total_ticket reads as 0.
        QCOMPARE(c.clickTotal(), 345);
        QCOMPARE(c.tucaoTotal(), 6);
        QCOMPARE(c.commentTotal(), 7);
        QCOMPARE(c.ticketTotal(), 0);
        QCOMPARE(c.is_vip(), 2);
        QCOMPARE(c.threadName(), QStringLiteral("讨论"));
        QCOMPARE(c.thread_id(), QStringLiteral("t77"));
        QCOMPARE(c.lastUpdateTime(), at(1700000000));
        QCOMPARE(c.accredit(), 0);               // replies never fill it

        // The non-object element is skipped; positions count kept chapters.
        const QList<VEXOChapterInfoDTO> chapters = c.chapterList();
        // Four elements minus "not a chapter" leaves three. Indexes count kept chapters, so c3
        // gets index 2, not 3. Every chapter takes the comic id passed in.
        QCOMPARE(chapters.size(), 3);
        for (int i = 0; i < chapters.size(); ++i) {
            QCOMPARE(chapters.at(i).index(), i);
            QCOMPARE(chapters.at(i).comicId(), QStringLiteral("9001"));
        }
        const VEXOChapterInfoDTO& first = chapters.at(0);
        QCOMPARE(first.chapterId(), QStringLiteral("c1"));
        QCOMPARE(first.imageCount(), 20);
        QCOMPARE(first.imageSize(), 2048);
        QCOMPARE(first.buyed(), -1);
        QCOMPARE(first.type(), 2);
        QCOMPARE(first.price(), 15);
        QCOMPARE(first.pass_time(), at(1600000000)); // null pass_time: the release time

        const VEXOChapterInfoDTO& second = chapters.at(1);
        // chapter_id 102 is a number and reads as empty. buyed "5", type "2" and is_view "1" are
        // numeric texts and read as numbers.
        QCOMPARE(second.chapterId(), QString());
        QCOMPARE(second.name(), QString());
        QCOMPARE(second.imageCount(), 0);
        QCOMPARE(second.buyed(), 5);
        QCOMPARE(second.type(), 2);
        QCOMPARE(second.is_view(), 1);
        QCOMPARE(second.pass_time(), at(1600086400)); // a day after release: the later one

        QCOMPARE(chapters.at(2).pass_time(), at(1600000000)); // a day before release: the release

        const QList<VEXOComicTopInfoDTO> tops = c.topList();
        // The element 7 is skipped. The last entry is kept, but its numeric comic_id and null
        // chapter_id read as empty.
        QCOMPARE(tops.size(), 2);
        QCOMPARE(tops.at(0).urlLocation(), QStringLiteral("http://img.example/t1.jpg"));
        QCOMPARE(tops.at(1).comicId(), QString());
        QCOMPARE(tops.at(1).urlLocation(), QString());
    }

    void comicReplyEdgeCases()
    {
        QJsonObject reply = QJsonDocument::fromJson(comicReply).object();
        QJsonObject comic = reply.value("comic").toObject();

        // series_status 2 and read_order 5 are out of range. thread is a text instead of an
        // object, chapter_list is an object and top4 is gone. Each falls back on its own, and the
        // parse still succeeds.
        comic.insert("series_status", 2);
        comic.insert("read_order", 5);
        comic.insert("thread", QStringLiteral("t77"));
        reply.insert("comic", comic);
        reply.insert("chapter_list", QJsonObject{{"0", 1}});
        reply.remove("top4");
        const auto parsed = VEXOComicInfoDTO::fromComicReply(reply, QStringLiteral("9001"));
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->serialStatus(), 0);
        QCOMPARE(parsed->readOrder(), 0);
        QCOMPARE(parsed->threadName(), QString());
        QCOMPARE(parsed->thread_id(), QString());
        QVERIFY(parsed->chapterList().isEmpty());
        QVERIFY(parsed->topList().isEmpty());

        // The reply is refused only when "comic" is not an object, or when the reply is empty.
        reply.insert("comic", QStringLiteral("not an object"));
        QVERIFY(!VEXOComicInfoDTO::fromComicReply(reply, QStringLiteral("9001")).has_value());
        QVERIFY(!VEXOComicInfoDTO::fromComicReply(QJsonObject(), QStringLiteral("9001")).has_value());
    }

    // The reader leaves the comment thread, the comment count and the
    // previews unset, and reads everything else alike.
    void comicReplyForTheReader()
    {
        const QJsonObject reply = QJsonDocument::fromJson(comicReply).object();
        const auto all = VEXOComicInfoDTO::fromComicReply(reply, QStringLiteral("9001"));
        const auto reader =
            VEXOComicInfoDTO::fromComicReply(reply, QStringLiteral("9001"), VEXOComicInfoDTO::ReplyFields::Reader);
        QVERIFY(all && reader);
        QCOMPARE(reader->commentTotal(), 0);
        QCOMPARE(reader->threadName(), QString());
        QCOMPARE(reader->thread_id(), QString());
        QVERIFY(reader->topList().isEmpty());

        // Comparing with a full parse that has the four fields cleared catches any other field the
        // Reader mode drops or reads differently.
        VEXOComicInfoDTO expected = *all;
        expected.setCommentTotal(0);
        expected.setThreadName(QString());
        expected.setThread_id(QString());
        expected.setTopList({});
        QVERIFY(*reader == expected);
    }

    void pageListFromChapterReply()
    {
        const QJsonObject reply = QJsonDocument::fromJson(chapterReply).object();
        const QList<VEXOPageInfoDTO> pages = VEXOPageInfoDTO::listFromChapterReply(reply);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(0).pageId(), QStringLiteral("p1"));
        QCOMPARE(pages.at(0).url(), QStringLiteral("http://img.example/p1.png"));
        QCOMPARE(pages.at(0).width(), 800);
        QCOMPARE(pages.at(0).height(), 1200);
        QCOMPARE(pages.at(0).tucaoTotal(), 4);
        QCOMPARE(pages.at(0).index(), 0);
        QCOMPARE(pages.at(1).pageId(), QString());
        QCOMPARE(pages.at(1).url(), QString());
        QCOMPARE(pages.at(1).width(), 0);
        QCOMPARE(pages.at(1).height(), 0);
        QCOMPARE(pages.at(1).index(), 1);

        QVERIFY(VEXOPageInfoDTO::listFromChapterReply(QJsonDocument::fromJson(chapterReplyWithoutList).object())
                    .isEmpty());
        QVERIFY(VEXOPageInfoDTO::listFromChapterReply(QJsonObject()).isEmpty());
    }

    void lightComicFromComicRecord()
    {
        VEXOComicInfoDTO info = fullComic();
        info.setSerialStatus(1);
        // The second argument sets isInBookshelf. The counts 13, 12 and 11 are fullComic's click,
        // tucao and ticket totals carried over.
        const VEXOComicDTO page = VEXOComicDTO::fromComicInfo(info, true);
        QCOMPARE(page.comicId(), info.comicId());
        QCOMPARE(page.comicName(), info.name());
        QCOMPARE(page.authorName(), info.authorName());
        QCOMPARE(page.comicDescription(), info.comicDescription());
        QCOMPARE(page.theme(), info.theme());
        QCOMPARE(page.type(), info.type());
        QVERIFY(page.isInBookshelf());
        QCOMPARE(page.serialStatus(), 1);
        QCOMPARE(page.coverUrl(), info.coverUrl());
        QCOMPARE(page.oriCoverUrl(), info.oriCoverUrl());
        QCOMPARE(page.clickTotal(), 13);
        QCOMPARE(page.tucaoTotal(), 12);
        QCOMPARE(page.ticketTotal(), 11);
        QCOMPARE(page.is_vip(), 3);
        QCOMPARE(page.threadName(), QStringLiteral("讨论"));
        QCOMPARE(page.thread_id(), QStringLiteral("t77"));

        // With the third argument false, both thread fields are left empty while the name still
        // carries over.
        const VEXOComicDTO reader = VEXOComicDTO::fromComicInfo(info, false, false);
        QVERIFY(!reader.isInBookshelf());
        QCOMPARE(reader.threadName(), QString());
        QCOMPARE(reader.thread_id(), QString());
        QCOMPARE(reader.comicName(), info.name());
    }

    void chapterRowFromChapter()
    {
        const VEXODownloadChapterDTO fresh;
        // A default row is not downloaded and at 0 percent; conversion from a chapter must keep
        // both.
        QCOMPARE(fresh.downloadStatus(), int(VEXODownloadChapterStatusNotDownloaded));
        QCOMPARE(fresh.downloadPercent(), 0);

        const VEXOChapterInfoDTO c = chapter(3, QStringLiteral("c4"), 5);
        const VEXODownloadChapterDTO row = VEXODownloadChapterDTO::fromChapterInfo(c);
        QCOMPARE(row.chapterId(), c.chapterId());
        QCOMPARE(row.name(), c.name());
        QCOMPARE(row.pass_time(), c.pass_time());
        // imageCount and imageSize become the download counts (23 and 2051 for chapter(3, ...)),
        // and index becomes chapterIndex.
        QCOMPARE(row.downloadImageCount(), c.imageCount());
        QCOMPARE(row.downloadImageSize(), c.imageSize());
        QCOMPARE(row.chapterIndex(), 3);
        QCOMPARE(row.buyed(), 5);
        QCOMPARE(row.type(), 2);
        QCOMPARE(row.is_view(), 1);
        QCOMPARE(row.price(), 15);
        QCOMPARE(row.downloadStatus(), int(VEXODownloadChapterStatusNotDownloaded));
        QCOMPARE(row.downloadPercent(), 0);
    }

    void chapterRowsSortByIndex()
    {
        auto row = [](int index, const QString& id) {
            VEXODownloadChapterDTO r;
            r.setChapterIndex(index);
            r.setChapterId(id);
            return r;
        };
        // Two rows share index 0 ("b" before "d") to expose whether equal rows keep their input
        // order.
        const QList<VEXODownloadChapterDTO> rows{row(2, "a"), row(0, "b"), row(1, "c"), row(0, "d")};
        auto ids = [](const QList<VEXODownloadChapterDTO>& list) {
            QStringList out;
            for (const auto& r : list)
                out << r.chapterId();
            return out;
        };
        // Rows with equal positions keep their order in both directions.
        QCOMPARE(ids(VEXODownloadChapterDTO::sortedByChapterIndex(rows, true)), QStringList({"b", "d", "c", "a"}));
        // Descending order is not the ascending order reversed: "b" still comes before "d".
        QCOMPARE(ids(VEXODownloadChapterDTO::sortedByChapterIndex(rows, false)), QStringList({"a", "c", "b", "d"}));
        // Sorting returns a new list; the input keeps its order.
        QCOMPARE(ids(rows), QStringList({"a", "b", "c", "d"}));
        // chapterIndexCompare returns -1, 0 or 1 by index alone, ignoring the chapter ids.
        QCOMPARE(row(0, "x").chapterIndexCompare(row(2, "y")), -1);
        QCOMPARE(row(2, "x").chapterIndexCompare(row(2, "y")), 0);
        QCOMPARE(row(3, "x").chapterIndexCompare(row(2, "y")), 1);
    }
};

// The records need no windows, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestComicRecords)
#include "tst_comicrecords.moc"
