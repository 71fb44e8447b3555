/*
 * Sends each request class to a local HTTP server and checks what arrives there: every table row
 * builds a service, sends it asynchronously, and compares the method, path and decoded parameters
 * with the row. Each row then checks what the service made of its canned reply. initTestCase
 * points the app at the server through an environment variable before any row runs, and every row
 * shares that one server. A second test checks each request's effective deadline against a scaled
 * thirty seconds. A third checks that purchase chapter text is percent-encoded exactly once.
 */
#include "state/VEXOAppGlobalData.h"
#include "state/VEXOSystemConfig.h"
#include "model/VEXOComicInfoDTO.h"
#include "model/VEXOPageInfoDTO.h"
#include "platform/HttpClient.h"
#include "platform/TimeOutScale.h"
#include "service/VEXOAddComicCommentReplySerVice.h"
#include "service/VEXOAddComicCommentSerVice.h"
#include "service/VEXOAddTucaoService.h"
#include "service/VEXOAutoLoginService.h"
#include "service/VEXOBookShelfInfoSynchronizationService.h"
#include "service/VEXOBuyChapterService.h"
#include "service/VEXOCheckComicUpdateService.h"
#include "service/VEXOCheckVersionService.h"
#include "service/VEXOComicBuy_ChapterService.h"
#include "service/VEXOComicCommentListService.h"
#include "service/VEXOComicGradeService.h"
#include "service/VEXOComicRepleListService.h"
#include "service/VEXOComicYuePiaoService.h"
#include "service/VEXODeleteTucaoService.h"
#include "service/VEXOGetChapterInfoService.h"
#include "service/VEXOGetComicBasicInfoService.h"
#include "service/VEXOGetTucaoService.h"
#include "service/VEXOPushmessageService.h"
#include "model/VEXOReplyValue.h"
#include "service/VEXOUpdateTucaoService.h"
#include "service/VEXOUploadReadLogSerVice.h"
#include "support/ServiceRecorder.h"
#include "support/LocalHttpServer.h"
#include "support/TestHome.h"

#include <QJsonArray>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using testsupport::LocalHttpServer;
using testsupport::ReceivedRequest;
using Items = QList<QPair<QString, QString>>;

namespace {

// JSON text written with single quotes, for readability.
QByteArray J(const char* text)
{
    // Turns every single quote into a double quote, so J("{'a':1}") yields {"a":1}; a value that
    // needs a literal apostrophe cannot be written with it.
    return QByteArray(text).replace('\'', '"');
}

// One request class as the server must see it, and what it makes of a
// canned reply.
struct Case {
    const char* name;
    // Called anew by each test, so every run gets a fresh, unsent service; the deadline test calls
    // it too.
    std::function<std::unique_ptr<VEXOHttpBaseWebService>()> make;
    // Compared with service->path(); a leading slash is added to route the canned reply on the
    // server.
    QString path;
    QByteArray method;
    // Compared after sorting both lists, so order is free but the count and duplicates must match.
    // For GET these are the query items after the first three; for POST they are the body items.
    Items parameters; // decoded, in any order
    // Served as given; some rows send HTML so the service's parse-failure path runs.
    QByteArray reply;
    std::function<void(VEXOHttpBaseWebService*)> check;
};

// T must be named explicitly: a generic lambda cannot deduce it, and converting it to
// std::function<void(T&)> fixes its auto parameter as T&.
template <typename T>
std::function<std::unique_ptr<VEXOHttpBaseWebService>()> make(std::function<void(T&)> fill)
{
    // fill is captured by value, so the factory stays usable after the row's temporaries are gone.
    return [fill] {
        auto service = std::make_unique<T>();
        fill(*service);
        // Ownership passes to the caller as the base type that the test loop works with.
        return std::unique_ptr<VEXOHttpBaseWebService>(std::move(service));
    };
}

template <typename T>
std::function<void(VEXOHttpBaseWebService*)> check(std::function<void(T&)> body)
{
    return [body](VEXOHttpBaseWebService* service) {
        // A row whose make and check name different classes gets a null here; QVERIFY then fails
        // the row and returns before body runs.
        auto* typed = dynamic_cast<T*>(service);
        QVERIFY(typed);
        body(*typed);
    };
}

using Recorder = testsupport::ServiceRecorder;

// Mixes value types on purpose: is_vip is the string '1', the first chapter_id is a string, and
// the second is a number; the detail row checks how each is read.
const QByteArray kComicReply = J(
    "{'comic': {'name': '海贼王', 'author_name': '尾田', 'is_vip': '1', 'series_status': 1,"
    "           'thread': {'name': 't', 'thread_id': 't1'}, 'last_update_time': 1700000000},"
    " 'chapter_list': ["
    "   {'chapter_id': '5120', 'name': '第1话', 'image_total': 20, 'size': '300', 'buyed': -1,"
    "    'type': 2, 'is_view': 0, 'price': 5, 'pass_time': 1690000000, 'release_time': 0},"
    "   {'chapter_id': 5121, 'name': '第2话'}"
    " ],"
    " 'top4': []}");

// Rebuilt on every call; requestAndParse picks a row by the index from requestAndParse_data, so
// the order of rows must stay the same between calls.
QList<Case> cases()
{
    return {
        { "push token",
            make<VEXOPushmessageService>([](auto& s) {
                s.setIpadToken("a1b2c3");
                s.setAppId("app-9");
                s.setUserId("u7");
            }),
            "ios/pad/token.php", "GET", { { "token", "a1b2c3" }, { "appid", "app-9" }, { "user_id", "u7" } },
            J("{'code':1}"),
            check<VEXOPushmessageService>([](auto& s) {
                QVERIFY(s.data());
                QCOMPARE(VEXOReplyValue::integer(*s.data(), "code"), 1);
            }) },
        { "shelf update check",
            make<VEXOCheckComicUpdateService>([](auto& s) {
                // The expected post_data "12|100||34|200||" pairs each id with the update time at
                // the same position, joined by "|", with "||" ending each pair.
                s.setComicIdList({ "12", "34" });
                s.setUpdateTimeList({ "100", "200" });
            }),
            "ios/pad/check_update.php", "POST", { { "post_data", "12|100||34|200||" } },
            J("{'data':[{'comic_id':'12','name':'A','last_update_time':1700000000}]}"),
            check<VEXOCheckComicUpdateService>([](auto& s) {
                QVERIFY(s.data());
                const QJsonArray list = VEXOReplyValue::list(*s.data(), "data");
                QCOMPARE(list.size(), 1);
                QCOMPARE(VEXOReplyValue::text(list.at(0).toObject(), "comic_id"), QStringLiteral("12"));
            }) },
        { "empty shelf update check",
            make<VEXOCheckComicUpdateService>([](auto&) {}),
            "ios/pad/check_update.php", "POST", { { "post_data", "" } },
            J("[]"),
            check<VEXOCheckComicUpdateService>([](auto& s) { QVERIFY(!s.data()); }) },
        { "shelf sync",
            make<VEXOBookShelfInfoSynchronizationService>([](auto& s) {
                // The row expects a data value different from this text, so the service transforms
                // the text before sending it.
                s.setComicIdsDate("901|add|1700000000||902|add|1700000001||");
            }),
            "ios/pad/fav.php", "POST",
            { { "data", "OTAxfGFkZHwxNzAwMDAwMDAwfHw5MDJ8YWRkfDE3MDAwMDAwMDF8fA==" } },
            J("{'code':1,'data':[{'comic_id':'901'}]}"),
            check<VEXOBookShelfInfoSynchronizationService>([](auto& s) {
                QVERIFY(s.data());
                QCOMPARE(VEXOReplyValue::list(*s.data(), "data").size(), 1);
            }) },
        { "chapter pages",
            make<VEXOGetChapterInfoService>([](auto& s) { s.setChapterId("5120"); }),
            "ios/pad/chapter_127.php", "GET", { { "chapter_id", "5120" }, { "webp", "0" } },
            J("{'data':[{'image_id':'88016','location':'http://x/1.png','width':800,'height':'1200','total_tucao':3},                         {'image_id':'88017','location':'http://x/2.png'}]}"),
            check<VEXOGetChapterInfoService>([](auto& s) {
                QVERIFY(s.chapterData());
                // Pages are built from the chapter reply's data list, not read from the service
                // directly.
                const QList<VEXOPageInfoDTO> pages = VEXOPageInfoDTO::listFromChapterReply(*s.chapterData());
                QCOMPARE(pages.size(), 2);
                // The reply gives height as the string '1200', and it still reads as 1200.
                QCOMPARE(pages.at(0).height(), 1200);
                QCOMPARE(pages.at(1).pageId(), QStringLiteral("88017"));
                // The reply carries no index field; the second entry gets 1, its position in the
                // list.
                QCOMPARE(pages.at(1).index(), 1);
            }) },
        { "chapter pages in webp",
            make<VEXOGetChapterInfoService>([](auto& s) {
                s.setChapterId("5120");
                // Turning webp on changes the webp parameter from "0" to "1". The HTML reply then
                // leaves chapterData null, while requestAndParse still expects an empty error.
                s.setIsWebp(true);
            }),
            "ios/pad/chapter_127.php", "GET", { { "chapter_id", "5120" }, { "webp", "1" } },
            "<html>500</html>",
            check<VEXOGetChapterInfoService>([](auto& s) { QVERIFY(!s.chapterData()); }) },
        { "page comments after an id",
            make<VEXOGetTucaoService>([](auto& s) {
                s.setPageId("88016");
                s.setLastId("100000000");
                s.setPageSize(200);
                // With isNext set, last_id and type next_page are sent; the next row shows the
                // other case.
                s.setIsNext(true);
            }),
            "ios/pad/get_tucao.php", "GET",
            { { "image_id", "88016" }, { "last_id", "100000000" }, { "page_size", "200" }, { "type", "next_page" } },
            J("{'list':[{'tucao_id':'1','content':'哈哈','ceate_time':0}]}"),
            check<VEXOGetTucaoService>([](auto& s) {
                QCOMPARE(VEXOReplyValue::list(s.jsonTucao().toObject(), "list").size(), 1);
            }) },
        { "page comments before an id",
            make<VEXOGetTucaoService>([](auto& s) {
                s.setPageId("88016");
                s.setFirstId("42");
                s.setLastId("100000000");
                // Without setIsNext, the row expects first_id and type prev_page, and last_id is
                // not sent even though it was set.
                s.setPageSize(100);
            }),
            "ios/pad/get_tucao.php", "GET",
            { { "image_id", "88016" }, { "first_id", "42" }, { "page_size", "100" }, { "type", "prev_page" } },
            J("[1,2]"),
            check<VEXOGetTucaoService>([](auto& s) {
                // Whatever JSON value arrives is kept.
                QVERIFY(s.jsonTucao().isArray());
                QCOMPARE(s.jsonTucao().toArray().size(), 2);
            }) },
        { "add page comment",
            make<VEXOAddTucaoService>([](auto& s) {
                s.setObjectId("88016");
                // The "&" and "+" must survive form encoding; requestAndParse rejects any raw "+"
                // in the body.
                s.setContent("笑死 & +1");
                // Sent as whole seconds since the epoch, 1700000000.
                s.setCreateTime(QDateTime::fromSecsSinceEpoch(1700000000));
                s.setX(10);
                s.setY(20);
                s.setWidth(300);
                // Width and height go out as w and h here, but as width and height in the move
                // row.
                s.setHeight(40);
            }),
            "ios/pad/add_tucao.php", "POST",
            { { "image_id", "88016" }, { "content", "笑死 & +1" }, { "color", "0" }, { "back", "0" },
                { "create_time", "1700000000" }, { "x", "10" }, { "y", "20" }, { "w", "300" }, { "h", "40" } },
            J("{'code':1,'message':'发表成功','tucao_id':'555'}"),
            check<VEXOAddTucaoService>([](auto& s) {
                QCOMPARE(s.code(), 1);
                QCOMPARE(s.message(), QStringLiteral("发表成功"));
                QCOMPARE(s.tucaoId(), QStringLiteral("555"));
            }) },
        { "add page comment, id as a number",
            make<VEXOAddTucaoService>([](auto& s) { s.setObjectId("88016"); }),
            "ios/pad/add_tucao.php", "POST",
            { { "image_id", "88016" }, { "content", "" }, { "color", "0" }, { "back", "0" },
                { "create_time", "0" }, { "x", "0" }, { "y", "0" }, { "w", "0" }, { "h", "0" } },
            J("{'code':'1','message':7,'tucao_id':555}"),
            check<VEXOAddTucaoService>([](auto& s) {
                // A code given as the string '1' still reads as 1, while a message given as the
                // number 7 reads as an empty string.
                QCOMPARE(s.code(), 1);
                QCOMPARE(s.message(), QString());
                // A number still names the new comment.
                QCOMPARE(s.tucaoId(), QStringLiteral("555"));
            }) },
        { "move page comment",
            make<VEXOUpdateTucaoService>([](auto& s) {
                s.setTucaoId("555");
                s.setX(1);
                s.setY(2);
                s.setWidth(3);
                s.setHeight(4);
            }),
            "ios/pad/edit_tucao.php", "GET",
            { { "tucao_id", "555" }, { "x", "1" }, { "y", "2" }, { "width", "3" }, { "height", "4" } },
            J("{'code':1,'message':null}"),
            check<VEXOUpdateTucaoService>([](auto& s) {
                QCOMPARE(s.code(), 1);
                // A null message reads as an empty string.
                QCOMPARE(s.message(), QString());
            }) },
        { "delete page comment",
            make<VEXODeleteTucaoService>([](auto& s) {
                s.setTucaoId("555");
                s.setComicId("901");
            }),
            "ios/pad/delete_tucao.php", "GET", { { "tucao_id", "555" }, { "comic_id", "901" } },
            "<html>error</html>",
            check<VEXODeleteTucaoService>([](auto& s) {
                // An HTML reply leaves code at 0 and message empty without raising an error.
                QCOMPARE(s.code(), 0);
                QCOMPARE(s.message(), QString());
            }) },
        { "reading log",
            make<VEXOUploadReadLogSerVice>([](auto& s) {
                // The expected image_ids value differs from this text, so the text is transformed
                // before sending.
                s.setImage_ids(J("{'count':'2','c901':{'i88016':'0_5120','i88017':'1_5120'}}"));
            }),
            "ios/pad/image_log.php", "POST",
            { { "image_ids", "eyJjb3VudCI6IjIiLCJjOTAxIjp7Imk4ODAxNiI6IjBfNTEyMCIsImk4ODAxNyI6IjFfNTEyMCJ9fQ==" } },
            J("{'code':1}"),
            check<VEXOUploadReadLogSerVice>([](auto& s) { QVERIFY(s.json()); }) },
        { "comic detail",
            make<VEXOGetComicBasicInfoService>([](auto& s) { s.setComicId("901"); }),
            "ios/pad/comic_127.php", "GET", { { "comic_id", "901" } },
            kComicReply,
            check<VEXOGetComicBasicInfoService>([](auto& s) {
                QVERIFY(s.data());
                // The comic id comes from the service, not from the reply.
                const auto comic = VEXOComicInfoDTO::fromComicReply(*s.data(), s.comicId());
                QVERIFY(comic);
                QCOMPARE(comic->name(), QStringLiteral("海贼王"));
                QCOMPARE(comic->is_vip(), 1);
                QCOMPARE(comic->chapterList().size(), 2);
                QCOMPARE(comic->chapterList().at(0).price(), 5);
                QCOMPARE(comic->chapterList().at(1).chapterId(), QString()); // a number is no id
            }) },
        { "chapter purchase",
            make<VEXOBuyChapterService>([](auto& s) {
                // The integer 901 goes out as "901". The chapter text goes out unchanged as the
                // chapter item, percent-encoded once in the query.
                s.setComic_id(901);
                s.setChapter(J("['5120','5121']"));
            }),
            "v3/app/ios/pad/buyChapter/buy", "GET", { { "comicId", "901" }, { "chapter", J("['5120','5121']") } },
            J("{'code':1,'data':{'stateCode':1,'message':'购买成功'}}"),
            check<VEXOBuyChapterService>([](auto& s) {
                QVERIFY(s.data());
                const QJsonObject data = VEXOReplyValue::object(*s.data(), "data");
                QCOMPARE(VEXOReplyValue::integer(data, "stateCode"), 1);
            }) },
        { "older chapter purchase",
            make<VEXOComicBuy_ChapterService>([](auto& s) {
                s.setComicId("901");
                // The id list is sent as JSON array text, ["5120"], in the POST body.
                s.setChapterIdArray({ "5120" });
            }),
            "ios/pad/buy_chapter.php", "POST", { { "comic_id", "901" }, { "chapter", J("['5120']") } },
            J("{'code':0,'message':'余额不足'}"),
            check<VEXOComicBuy_ChapterService>([](auto& s) {
                QVERIFY(s.data());
                QCOMPARE(VEXOReplyValue::text(*s.data(), "message"), QStringLiteral("余额不足"));
            }) },
        { "comment list",
            make<VEXOComicCommentListService>([](auto& s) {
                s.setThread_id("t1");
                s.setObject_id("901");
                s.setPage("1");
            }),
            "ios/pad/comment_list.php", "GET", { { "thread_id", "t1" }, { "object_id", "901" }, { "page", "1" } },
            J("{'total_comment':0,'data':null}"),
            check<VEXOComicCommentListService>([](auto& s) {
                // A null data field reads as an empty list, not a failure.
                QVERIFY(s.data());
                QCOMPARE(VEXOReplyValue::list(*s.data(), "data").size(), 0);
            }) },
        { "reply list",
            make<VEXOComicRepleListService>([](auto& s) {
                s.setThread_id("t1");
                s.setComment_id("c9");
                s.setPage(2);
                // Page size 30 is set, but the expected items hold only thread_id, comment_id and
                // page.
                s.setPage_num(30);
            }),
            "v3/app/ios/pad/comment/replylist", "GET", { { "thread_id", "t1" }, { "comment_id", "c9" }, { "page", "2" } },
            J("{'data':{'stateCode':0,'returnData':{'replyList':[{'content':'同意'}]}}}"),
            check<VEXOComicRepleListService>([](auto& s) {
                QVERIFY(s.data());
                const QJsonObject data = VEXOReplyValue::object(*s.data(), "data");
                QCOMPARE(VEXOReplyValue::list(VEXOReplyValue::object(data, "returnData"), "replyList").size(), 1);
            }) },
        { "add comment",
            make<VEXOAddComicCommentSerVice>([](auto& s) {
                s.setThread_id("t1");
                s.setContent("好看 & 1+1=2 #棒");
            }),
            "ios/pad/comment_add.php", "POST", { { "thread_id", "t1" }, { "content", "好看 & 1+1=2 #棒" } },
            J("{'code':1,'message':'ok'}"),
            check<VEXOAddComicCommentSerVice>([](auto& s) { QVERIFY(s.data()); }) },
        { "add comment reply",
            make<VEXOAddComicCommentReplySerVice>([](auto& s) {
                s.setComment_id("c9");
                // Sent as thread_id despite the setter's spelling.
                s.setTread_id("t1");
                s.setContent("+1");
            }),
            "ios/pad/comment_reply.php", "POST", { { "comment_id", "c9" }, { "thread_id", "t1" }, { "content", "+1" } },
            J("{'code':1,'message':'ok'}"),
            check<VEXOAddComicCommentReplySerVice>([](auto& s) { QVERIFY(s.data()); }) },
        { "rating",
            make<VEXOComicGradeService>([](auto& s) {
                s.setAct("add");
                s.setComic_id("901");
                // Sent under the name grade.
                s.setComic_grade("5");
            }),
            "ios/pad/grade.php", "GET", { { "act", "add" }, { "comic_id", "901" }, { "grade", "5" } },
            J("{'code':1,'count':12,'score':'9.1'}"),
            check<VEXOComicGradeService>([](auto& s) {
                QVERIFY(s.data());
                QCOMPARE(VEXOReplyValue::integer(*s.data(), "count"), 12);
                QCOMPARE(VEXOReplyValue::text(*s.data(), "score"), QStringLiteral("9.1"));
            }) },
        { "monthly tickets with a message",
            make<VEXOComicYuePiaoService>([](auto& s) {
                s.setAct("cast");
                s.setComic_id("901");
                // Only ticket_content differs from what was set; the other items go out unchanged.
                s.setTicket_content("这漫画真好看~~");
                s.setTicket_num("2");
            }),
            "ios/pad/ticket.php", "POST",
            { { "act", "cast" }, { "comic_id", "901" }, { "ticket_content", "6L+Z5ryr55S755yf5aW955yLfn4=" },
                { "ticket_num", "2" } },
            J("{'code':1,'ticket':'3'}"),
            check<VEXOComicYuePiaoService>([](auto& s) {
                QVERIFY(s.data());
                // The string '3' reads as the integer 3.
                QCOMPARE(VEXOReplyValue::integer(*s.data(), "ticket"), 3);
            }) },
        { "monthly tickets without a message",
            make<VEXOComicYuePiaoService>([](auto& s) {
                s.setAct("get");
                s.setComic_id("901");
                // With no message set, the row expects no ticket_content item at all.
                s.setTicket_num("0");
            }),
            "ios/pad/ticket.php", "POST", { { "act", "get" }, { "comic_id", "901" }, { "ticket_num", "0" } },
            J("{'code':1}"),
            check<VEXOComicYuePiaoService>([](auto& s) { QVERIFY(s.data()); }) },
        { "auto-login",
            make<VEXOAutoLoginService>([](auto& s) { s.setBuildVersion("1.2.3"); }),
            "v3/app/ios/pad/member/autologin", "GET", { { "v", "1.2.3" }, { "from", "appstore4" } },
            J("{'code':1,'data':{'stateCode':1,'returnData':{'key':'k','user':{'nickname':'阿狸'}}}}"),
            check<VEXOAutoLoginService>([](auto& s) {
                QVERIFY(s.data());
                const QJsonObject data = VEXOReplyValue::object(*s.data(), "data");
                QCOMPARE(VEXOReplyValue::text(VEXOReplyValue::object(data, "returnData"), "key"), QStringLiteral("k"));
            }) },
        { "version check",
            make<VEXOCheckVersionService>([](auto& s) { s.setTarget("Inkfox"); }),
            "v3/app/ios/pad/version/newVersion", "GET",
            { { "target", "Inkfox" }, { "from", VEXOSystemConfig::buildVersion() } },
            J("{'code':1,'data':{'stateCode':'1','returnData':{'from':0,'auto_update':1,'name':'2.0'}}}"),
            check<VEXOCheckVersionService>([](auto& s) {
                // Across the three version rows, returnData is filled when code is 1 and stateCode
                // is the text '1', and stays null when either is 0.
                QVERIFY(s.returnData());
                QCOMPARE(VEXOReplyValue::integer(*s.returnData(), "from"), 0);
                QCOMPARE(VEXOReplyValue::text(*s.returnData(), "name"), QStringLiteral("2.0"));
            }) },
        { "version check refused",
            make<VEXOCheckVersionService>([](auto& s) { s.setTarget("Inkfox"); }),
            "v3/app/ios/pad/version/newVersion", "GET",
            { { "target", "Inkfox" }, { "from", VEXOSystemConfig::buildVersion() } },
            J("{'code':1,'data':{'stateCode':0,'returnData':{'from':0}}}"),
            check<VEXOCheckVersionService>([](auto& s) { QVERIFY(!s.returnData()); }) },
        { "version check not handled",
            make<VEXOCheckVersionService>([](auto& s) { s.setTarget("Inkfox"); }),
            "v3/app/ios/pad/version/newVersion", "GET",
            { { "target", "Inkfox" }, { "from", VEXOSystemConfig::buildVersion() } },
            J("{'code':0,'data':{'stateCode':1,'returnData':{'from':0}}}"),
            check<VEXOCheckVersionService>([](auto& s) { QVERIFY(!s.returnData()); }) },
    };
}

// Takes a copy; QPair's ordering compares the key, then the value, so equal lists sort alike.
Items sorted(Items items)
{
    std::sort(items.begin(), items.end());
    return items;
}

} // namespace

class TestRequestClasses : public QObject {
    Q_OBJECT
private slots:
    // Runs before any row, so every service built later reads the local server's address from the
    // environment.
    void initTestCase()
    {
        m_server = std::make_unique<LocalHttpServer>();
        qputenv("INKFOX_APP_SERVER", m_server->url("/").toEncoded());
        // Clears any login key first, so the expected items do not depend on a signed-in user.
        VEXOAppGlobalData::shareAppGlobalData().user().setKey(std::nullopt);
    }
    void cleanupTestCase()
    {
        // The server goes down before the variable is removed; no request runs in between.
        m_server.reset();
        qunsetenv("INKFOX_APP_SERVER");
    }

    void requestAndParse_data()
    {
        // Rows carry only an index, because Case holds std::function members that QTest cannot
        // store as column data.
        QTest::addColumn<int>("index");
        const QList<Case> all = cases();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all.at(i).name) << i;
    }
    void requestAndParse()
    {
        QFETCH(int, index);
        const Case c = cases().at(index);
        // Replaces the reply for this path. Clearing the received list means exactly one request
        // must arrive for this row.
        m_server->serveCanned("/" + c.path, c.reply);
        m_server->clearReceived();

        std::unique_ptr<VEXOHttpBaseWebService> service = c.make();
        QCOMPARE(service->path(), c.path);
        Recorder recorder;
        // Returns at once; QTRY_COMPARE runs the event loop until the recorder has been called
        // once, or the wait times out.
        service->asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);
        // An empty error is expected even for HTML or odd replies: a reply the service cannot use
        // is not a transport failure.
        QCOMPARE(recorder.error, QString());

        QCOMPARE(m_server->received().size(), 1);
        const ReceivedRequest request = m_server->received().at(0);
        QCOMPARE(request.method, c.method);
        const Items query = testsupport::decodeForm(request.rawQuery);
        // The first three query items are common to every request: version comes first and time
        // third, and the second is not checked. A row's own items start at index 3.
        QVERIFY(query.size() >= 3);
        QCOMPARE(query.at(0).first, QStringLiteral("version"));
        QCOMPARE(query.at(2).first, QStringLiteral("time"));
        Items own = query.mid(3);
        // A POST must carry nothing beyond the common items in its query; its own items are read
        // from the body.
        if (c.method == "POST") {
            QVERIFY2(own.isEmpty(), request.rawQuery.constData());
            own = testsupport::decodeForm(request.body);
            // "+" must travel escaped, or the server reads a space.
            QVERIFY(!request.body.contains('+'));
        }
        // The GET query gets the same rule as the POST body: a raw "+" would be read as a space.
        QVERIFY(!request.rawQuery.contains('+'));
        QCOMPARE(sorted(own), sorted(c.parameters));

        // Runs last, after the reply has been stored on the service.
        c.check(service.get());
    }

    // Whatever the site does, nobody waits on a request longer than thirty
    // seconds before the screen tells of the failure and offers its retry:
    // a reply dripping a byte now and then is ended by then.
    void noRequestIsWaitedOnLongerThanThirtySeconds()
    {
        // No request is sent here; getRequest only builds the request so its deadline can be read.
        for (const Case& c : cases()) {
            const std::unique_ptr<VEXOHttpBaseWebService> service = c.make();
            const std::optional<platform::HttpRequest> request = service->getRequest();
            QVERIFY(request);
            // The client's transfer deadline is passed in, so the check covers whichever limit
            // ends the request first.
            const int deadline = request->effectiveDeadlineMs(platform::HttpClient::transferDeadline());
            // A sanitizer build grows every limit of the app alike.
            QVERIFY2(deadline > 0 && deadline <= platform::scaledTimeOut(30000), qPrintable(QStringLiteral("%1: %2 ms").arg(c.name).arg(deadline)));
        }
    }

    // Chapter text ['a&b'] becomes ["a&b"], and encoding it once gives %5B%22a%26b%22%5D. A second
    // encoding would turn each "%" into "%25" and fail the match.
    void purchaseChapterTextIsEscapedOnlyOnce()
    {
        // Any reply is enough here; only the raw query is checked.
        m_server->serveCanned("/v3/app/ios/pad/buyChapter/buy", "{}");
        m_server->clearReceived();
        VEXOBuyChapterService service;
        service.setComic_id(1);
        service.setChapter(J("['a&b']"));
        Recorder recorder;
        service.asynchronousRequestWithDelegate(&recorder);
        QTRY_COMPARE(recorder.calls, 1);
        // The trailing "&" shows that another item follows the chapter item in the query.
        QVERIFY(m_server->received().at(0).rawQuery.contains("chapter=%5B%22a%26b%22%5D&"));
    }

private:
    testsupport::TestHome m_home;
    std::unique_ptr<LocalHttpServer> m_server;
};

QTEST_MAIN(TestRequestClasses)
#include "tst_requestclasses.moc"
