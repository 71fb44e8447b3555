// The reply shape of every path the app sends: envelope, field names and
// JSON types (ids and other texts as strings, integers as numbers, times as
// whole seconds), over real loopback HTTP.

#include "JsonShape.h"
#include "SiteClient.h"

#include <QTcpSocket>
#include <QTest>

// Every replyShape row runs against one site started in initTestCase. m_tokens holds the ids and
// secrets created there, and fill puts them into rows that write them as "{name}".
class TestProtocol : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void replyShape_data();
    void replyShape();
    void commonItemsAndTrailingAmpersandAreTolerated();
    void wrongMethodIsRefusedInTheEnvelope();
    void unknownPathIsA404();
    void brokenRequestIsRefusedAtOnce_data();
    void brokenRequestIsRefusedAtOnce();

private:
    // Each "{key}" is replaced by its token by plain text replacement; a name with no token is
    // sent as written.
    QString fill(QString text) const;

    SiteFixture m_fx;
    // Maps each token name to a value found or created in initTestCase.
    QMap<QString, QString> m_tokens;
};

void TestProtocol::initTestCase()
{
    QVERIFY2(m_fx.start(), qPrintable(m_fx.site.errorString()));
    // The first kind-0 comic serves as the "free" token and the first kind-1 comic as "paid".
    const QString freeComic = m_fx.site.comicIdsOfKind(0).first();
    const auto comic = m_fx.site.comic(freeComic);
    // These checks stop the test case early, since the first() calls below need a chapter and a
    // page.
    QVERIFY(comic && !comic->chapters.isEmpty());
    const auto chapter = m_fx.site.chapter(comic->chapters.first().chapterId);
    QVERIFY(chapter && !chapter->pages.isEmpty());
    m_tokens.insert(QStringLiteral("free"), freeComic);
    m_tokens.insert(QStringLiteral("thread"), comic->threadId);
    // The name is percent-encoded because row params are already escaped; the search row sends it
    // as q.
    m_tokens.insert(QStringLiteral("name"), QString::fromLatin1(QUrl::toPercentEncoding(comic->name)));
    m_tokens.insert(QStringLiteral("chapter"), chapter->chapterId);
    m_tokens.insert(QStringLiteral("page"), chapter->pages.first().pageId);
    m_tokens.insert(QStringLiteral("paid"), m_fx.site.comicIdsOfKind(1).first());

    // A comment with replies, a texted code, a pending order, a partner ticket
    // and an outside identity for the account rows.
    SiteClient anyone = m_fx.client();
    // The thread must hold at least one comment, whose id the reply rows use.
    const SiteAnswer comments = anyone.get(QStringLiteral("ios/pad/comment_list.php"),
                                           {{QStringLiteral("thread_id"), comic->threadId},
                                            {QStringLiteral("object_id"), freeComic},
                                            {QStringLiteral("page"), QStringLiteral("1")}});
    QVERIFY(!comments.json.value(QStringLiteral("data")).toArray().isEmpty());
    m_tokens.insert(QStringLiteral("comment"),
                    comments.json.value(QStringLiteral("data")).toArray().first().toObject().value(QStringLiteral("comment_id")).toString());
    // Asking for a text code makes the site record one for that number. lastSmsCode reads it back
    // for the mobilereg row, which uses the same number.
    QCOMPARE(anyone.get(QStringLiteral("v3/app/ios/pad/member/getmessage"), {{QStringLiteral("mobile"), QStringLiteral("13800138000")}}).stateCode(), 1);
    m_tokens.insert(QStringLiteral("sms"), m_fx.site.lastSmsCode(QStringLiteral("13800138000")));
    SiteClient member = m_fx.client(QStringLiteral("member"));
    // member creates an order here, giving the alipayStatus row, which also runs as member, an
    // order to look up.
    const SiteAnswer order = member.get(QStringLiteral("v3/app/ios/pad/pay/alipay"),
                                        {{QStringLiteral("android_id"), QStringLiteral("d")}, {QStringLiteral("product"), QStringLiteral("coin")},
                                         {QStringLiteral("product_num"), QStringLiteral("12")}, {QStringLiteral("rmb"), QStringLiteral("12")}});
    QCOMPARE(order.stateCode(), 1);
    m_tokens.insert(QStringLiteral("order"), order.returnData().toObject().value(QStringLiteral("order_id")).toString());
    // These supply the tlulogin and openLogin rows; the first outside identity is used.
    m_tokens.insert(QStringLiteral("ticket"), m_fx.site.issuePartnerTicket());
    const devsite::OpenIdentity qq = m_fx.site.openIdentities().first();
    m_tokens.insert(QStringLiteral("openid"), qq.openId);
    m_tokens.insert(QStringLiteral("opentoken"), qq.accessToken);

    // Two page comments of the demo reader, for the edit and delete rows.
    SiteClient reader = m_fx.client(QStringLiteral("reader"));
    // Two own comments are posted so that edit uses one and delete removes the other; neither row
    // depends on the other running first.
    for (const QString name : {QStringLiteral("ownTucao"), QStringLiteral("ownTucao2")}) {
        const SiteAnswer a = reader.post(QStringLiteral("ios/pad/add_tucao.php"),
                                         {{QStringLiteral("image_id"), chapter->pages.first().pageId},
                                          {QStringLiteral("content"), QStringLiteral("好看")},
                                          {QStringLiteral("color"), QStringLiteral("0")},
                                          {QStringLiteral("back"), QStringLiteral("0")},
                                          {QStringLiteral("create_time"), QStringLiteral("1700000000")},
                                          {QStringLiteral("x"), QStringLiteral("10")},
                                          {QStringLiteral("y"), QStringLiteral("20")},
                                          {QStringLiteral("w"), QStringLiteral("100")},
                                          {QStringLiteral("h"), QStringLiteral("30")}});
        QCOMPARE(a.code(), 1);
        // tucao_id is read as a string, in line with ids being strings.
        m_tokens.insert(name, a.json.value(QStringLiteral("tucao_id")).toString());
    }
}

QString TestProtocol::fill(QString text) const
{
    for (auto it = m_tokens.begin(); it != m_tokens.end(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return text;
}

void TestProtocol::replyShape_data()
{
    // params are "k=v" pairs joined by "&"; role is the account the client signs in as, empty for
    // signed out; shape lists "path:type" entries for shapeMismatch, with paths dotted and [n]
    // marking a list item.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("params"); // "k=v&k=v", values already escaped
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("shape");

    // envelopeA nests stateCode and message inside data, while envelopeB puts message beside code
    // at the root. Rows append their own fields to one of these.
    const QStringList envelopeA{QStringLiteral("code:int"), QStringLiteral("data:object"),
                                QStringLiteral("data.stateCode:int"), QStringLiteral("data.message:string")};
    const QStringList envelopeB{QStringLiteral("code:int"), QStringLiteral("message:string")};

    QTest::newRow("comic_127 signed out")
        << "GET" << "ios/pad/comic_127.php" << "comic_id={free}" << ""
        << QStringList{"comic:object", "comic.name:string", "comic.author_name:string", "comic.cover:string",
                       "comic.ori:string", "comic.theme_ids:string", "comic.series_status:int", "comic.read_order:int",
                       "comic.first_letter:string", "comic.description:string", "comic.click_total:int",
                       "comic.total_tucao:int", "comic.comment_total:int", "comic.total_ticket:int",
                       "comic.is_vip:int", "comic.group_ids:string", "comic.last_update_chapter_id:numtext",
                       "comic.last_update_chapter_name:string", "comic.thread:object",
                       "comic.thread.name:string", "comic.thread.thread_id:numtext", "comic.last_update_time:int",
                       "chapter_list:array+", "chapter_list[0].chapter_id:numtext", "chapter_list[0].name:string",
                       "chapter_list[0].image_total:int", "chapter_list[0].size:int", "chapter_list[0].buyed:int",
                       "chapter_list[0].type:int", "chapter_list[0].is_view:int", "chapter_list[0].price:int",
                       "chapter_list[0].pass_time:int|null", "chapter_list[0].release_time:int", "top4:array+",
                       "top4[0].comic_id:numtext", "top4[0].chapter_id:numtext", "top4[0].location:string"};
    // Signed in as reader on the paid comic, only the presence of the object and the buyed field's
    // type are checked.
    QTest::newRow("comic_127 signed in") << "GET" << "ios/pad/comic_127.php" << "comic_id={paid}" << "reader"
                                         << QStringList{"comic:object", "chapter_list[0].buyed:int"};
    // webp=0 asks for the normal page list.
    QTest::newRow("chapter_127")
        << "GET" << "ios/pad/chapter_127.php" << "chapter_id={chapter}&webp=0" << ""
        << QStringList{"data:array+", "data[0].image_id:numtext", "data[0].location:string", "data[0].width:int",
                       "data[0].height:int", "data[0].total_tucao:int"};
    QTest::newRow("get_tucao")
        << "GET" << "ios/pad/get_tucao.php" << "image_id={page}&last_id=100000000&page_size=200&type=next_page" << ""
        << QStringList{"list:array+", "list[0].tucao_id:numtext", "list[0].content:string", "list[0].user_id:numtext",
                       "list[0].nickname:string", "list[0].height:int", "list[0].width:int", "list[0].x:int",
                       "list[0].y:int", "list[0].color:int", "list[0].back:int", "list[0].ceate_time:int"};
    // A POST row: its values are decoded before sending so that the form encoder escapes them
    // once.
    QTest::newRow("add_tucao") << "POST" << "ios/pad/add_tucao.php"
                               << "image_id={page}&content=abc&color=0&back=0&create_time=1&x=1&y=1&w=50&h=20"
                               << "reader" << (envelopeB + QStringList{"tucao_id:numtext"});
    // Edit uses the first own comment from initTestCase; delete removes the second.
    QTest::newRow("edit_tucao") << "GET" << "ios/pad/edit_tucao.php"
                                << "tucao_id={ownTucao}&x=5&y=6&width=70&height=20" << "reader" << envelopeB;
    QTest::newRow("delete_tucao") << "GET" << "ios/pad/delete_tucao.php" << "tucao_id={ownTucao2}&comic_id={free}"
                                  << "reader" << envelopeB;
    // Only code is checked for image_log; the value is sent exactly as written.
    QTest::newRow("image_log") << "POST" << "ios/pad/image_log.php"
                               << "image_ids=eyJjb3VudCI6IjEiLCJjMTAxIjp7ImkxIjoiMF8xIn19" << "reader"
                               << QStringList{"code:int"};
    // The GET form of the purchase sends "[]" escaped as "%5B%5D"; the POST row writes "[]"
    // plainly, which decoding leaves unchanged.
    QTest::newRow("buyChapter/buy") << "GET" << "v3/app/ios/pad/buyChapter/buy" << "comicId={paid}&chapter=%5B%5D"
                                    << "reader" << envelopeA;
    QTest::newRow("buy_chapter.php") << "POST" << "ios/pad/buy_chapter.php" << "comic_id={paid}&chapter=[]"
                                     << "reader" << envelopeB;
    // A score sent as 0 with act=get only reads the rating: count comes back as a number, score as
    // a string.
    QTest::newRow("grade get") << "GET" << "ios/pad/grade.php" << "act=get&comic_id={free}&grade=0" << ""
                               << (envelopeB + QStringList{"count:int", "score:string"});
    QTest::newRow("ticket get") << "POST" << "ios/pad/ticket.php" << "act=get&comic_id={free}&ticket_num=0"
                                << "member" << (envelopeB + QStringList{"ticket:int"});

    // Fields shared by the list and search rows, checked on the first item.
    const QStringList comicItem{"data[0].comic_id:numtext", "data[0].name:string", "data[0].cover:string",
                                "data[0].description:string", "data[0].accredit:numtext"};
    // The category list has no slide_data key; the home list with slide=1 does.
    QTest::newRow("list category")
        << "GET" << "ios/pad/list.php" << "argname=cate&argval=1&from=appstore4&page=0&size=30" << ""
        << (comicItem + QStringList{"total:int", "data:array+", "data[0].author_name:string",
                                    "data[0].click_total:int", "data[0].last_update_time:numtext", "slide_data:absent"});
    // slide_data[3] is checked too, so the home list needs at least four slides.
    QTest::newRow("list home")
        << "GET" << "ios/pad/list.php" << "argname=serial&argval=1&con=2&from=appstore4&page=0&size=30&slide=1" << ""
        << (comicItem + QStringList{"data:array+", "slide_data:array+", "slide_data[0].comic_id:numtext",
                                    "slide_data[0].comic_name:string", "slide_data[0].image:string",
                                    "slide_data[0].title:string", "slide_data[0].url:string", "slide_data[0].sort:int",
                                    "slide_data[0].type:numtext", "slide_data[3].type:numtext",
                                    "slide_data[3].url:string"});
    QTest::newRow("hot_keywords") << "GET" << "ios/pad/hot_keywords.php" << "num=15" << ""
                                  << QStringList{"data:array+", "data[0].search_num:numtext", "data[0].tag:string"};
    // Searching for the free comic's own name must find at least one result.
    QTest::newRow("search") << "GET" << "ios/pad/search.php" << "q={name}&page=1&from=appstore4" << ""
                            << (comicItem + QStringList{"total:int", "data:array+", "data[0].nick_name:string",
                                                        "data[0].last_update_time:int"});
    QTest::newRow("check_update") << "POST" << "ios/pad/check_update.php" << "post_data={free}|0||" << ""
                                  << QStringList{"data:array+", "data[0].comic_id:numtext", "data[0].name:string",
                                                 "data[0].cover:string", "data[0].last_update_time:int",
                                                 "data[0].last_update_chapter_id:numtext",
                                                 "data[0].last_update_chapter_name:string"};
    // "data=" gives data an empty value, and the reader's favorites list must still be nonempty.
    QTest::newRow("fav") << "POST" << "ios/pad/fav.php" << "data=" << "reader"
                         << (envelopeB + QStringList{"data:array+", "data[0].comic_id:numtext", "data[0].name:string",
                                                     "data[0].cover:string", "data[0].first_letter:string",
                                                     "data[0].last_update_time:int",
                                                     "data[0].last_update_chapter_id:numtext",
                                                     "data[0].last_update_chapter_name:string",
                                                     "data[0].last_read_chapter_id:string",
                                                     "data[0].last_read_chapter_name:string", "data[0].sort:int"});
    // These comment fields are prefixed with "data[0]." and added to the comment list's shape
    // below.
    const QStringList commentItem{"comment_id:numtext", "face:string", "content_filter:string", "nickname:string",
                                  "create_time:int", "floor:int", "group_user:int", "level:object", "level.level:int",
                                  "sex:string"};
    QStringList commentList{"object_id:numtext", "thread_id:numtext", "total_comment:int", "pages:object",
                            "pages.total_page:int", "data:array+", "data[0].total_reply:int", "data[0].reply:array"};
    // Each item becomes, for example, "data[0].floor:int".
    for (const QString& item : commentItem)
        commentList << QStringLiteral("data[0].") + item;
    QTest::newRow("comment_list") << "GET" << "ios/pad/comment_list.php" << "thread_id={thread}&object_id={free}&page=1"
                                  << "" << commentList;
    // The reply list needs only the envelope and an array, which may be empty.
    QStringList replies = envelopeA + QStringList{"data.returnData:object", "data.returnData.replyList:array"};
    QTest::newRow("comment/replylist") << "GET" << "v3/app/ios/pad/comment/replylist"
                                       << "thread_id={thread}&comment_id={comment}&page=1" << "" << replies;
    QTest::newRow("comment_add") << "POST" << "ios/pad/comment_add.php" << "thread_id={thread}&content=%E5%A5%BD"
                                 << "reader" << envelopeB;
    QTest::newRow("comment_reply") << "POST" << "ios/pad/comment_reply.php"
                                   << "comment_id={comment}&thread_id={thread}&content=%E5%A5%BD" << "reader"
                                   << envelopeB;

    // The same user fields sit under "user." in envelope B logins and under
    // "data.returnData.user." in envelope A sign-ins.
    const QStringList user{"site:string", "nickname:string", "user_id:numtext", "username:string",
                           "group_user:numtext", "face:string", "coin:int", "level:int", "vip_level:int", "ticket:int"};
    QStringList loginB = envelopeB + QStringList{"key:string", "user:object"};
    QStringList signInA = envelopeA + QStringList{"data.returnData:object", "data.returnData.key:string",
                                                  "data.returnData.user:object"};
    for (const QString& field : user) {
        loginB << QStringLiteral("user.") + field;
        signInA << QStringLiteral("data.returnData.user.") + field;
    }
    // The demo reader's own name and password.
    QTest::newRow("login.php") << "GET" << "ios/pad/login.php" << "username=reader&password=reader123" << "" << loginB;
    QTest::newRow("member/openLogin") << "GET" << "v3/app/ios/pad/member/openLogin"
                                      << "open_id={openid}&access_token={opentoken}&site_mark=qq" << "" << signInA;
    QTest::newRow("member/tlulogin") << "GET" << "v3/app/ios/pad/member/tlulogin" << "session_id={ticket}" << ""
                                     << signInA;
    QTest::newRow("member/autologin") << "GET" << "v3/app/ios/pad/member/autologin" << "v=120&from=appstore4"
                                      << "member" << signInA;
    QTest::newRow("version/newVersion")
        << "GET" << "v3/app/ios/pad/version/newVersion" << "target=Inkfox&from=120" << ""
        << (envelopeA + QStringList{"data.returnData.from:int", "data.returnData.auto_update:int",
                                    "data.returnData.name:string", "data.returnData.update_content:string"});
    // A new username, so registration does not collide with a demo account.
    QTest::newRow("member/reg") << "GET" << "v3/app/ios/pad/member/reg"
                                << "username=newfox42&password=secret99&device_id=d1" << "" << signInA;
    // Uses the code texted in initTestCase to this number; the getmessage row asks for a different
    // number.
    QTest::newRow("member/mobilereg") << "GET" << "v3/app/ios/pad/member/mobilereg"
                                      << "mobile=13800138000&code={sms}&password=secret99&device_id=d1" << ""
                                      << signInA;
    QTest::newRow("member/getmessage") << "GET" << "v3/app/ios/pad/member/getmessage" << "mobile=13900139000" << ""
                                       << envelopeA;
    // token.php is checked only for its code.
    QTest::newRow("token.php") << "GET" << "ios/pad/token.php" << "token=abc&appid=1&user_id=1002" << "member"
                               << QStringList{"code:int"};
    // type 1 lists tickets the account cast and type 2 those it received, and the two have
    // differently shaped items.
    QTest::newRow("ticket_log cast") << "GET" << "android/phone/ticket_log.php" << "page=1&type=1" << "member"
                                     << (envelopeB + QStringList{"data:array+", "data[0].comic_id:numtext",
                                                                 "data[0].create_time:int", "data[0].name:string",
                                                                 "data[0].ori_value:int"});
    QTest::newRow("ticket_log received") << "GET" << "android/phone/ticket_log.php" << "page=1&type=2" << "member"
                                         << (envelopeB + QStringList{"data:array+", "data[0].type_name:string",
                                                                     "data[0].create_time:int",
                                                                     "data[0].change_ticket:int"});
    QTest::newRow("coin_log") << "GET" << "ios/pad/coin_log.php" << "page=1" << "reader"
                              << (envelopeB + QStringList{"data:array+", "data[0].coin:int"});
    QTest::newRow("recharge_log") << "GET" << "ios/pad/recharge_log.php" << "page=1" << "member"
                                  << (envelopeB + QStringList{"data:array+", "data[0].order_id:string"});
    // No params at all. The discount is "number" rather than "int", so a fraction passes.
    QTest::newRow("vip/vipDiscount")
        << "GET" << "v3/app/ios/phone/vip/vipDiscount" << "" << "member"
        << (envelopeA + QStringList{"data.returnData.amount:int", "data.returnData.rule:array+",
                                    "data.returnData.rule[0].min:int", "data.returnData.rule[0].max:int",
                                    "data.returnData.rule[1].discount:number"});
    // rmb carries decimals, which the order must accept.
    QTest::newRow("pay/alipay") << "GET" << "v3/app/ios/pad/pay/alipay"
                                << "android_id=d&product=vip&product_num=3&rmb=40.50" << "member"
                                << (envelopeA + QStringList{"data.returnData.url:string", "data.returnData.order_id:string"});
    QTest::newRow("pay/alipayStatus") << "GET" << "v3/app/ios/pad/pay/alipayStatus" << "order_id={order}" << "member"
                                      << envelopeA;
    // This path sits outside the app's ios and v3 prefixes.
    QTest::newRow("pay server api/index.php")
        << "POST" << "pay/api/index.php" << "product=coin&product_num=1000&total_money=10&way=alipay&contact=" << "member"
        << envelopeB;
}

void TestProtocol::replyShape()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, params);
    QFETCH(QString, role);
    QFETCH(QStringList, shape);

    SiteClient client = m_fx.client(role);
    QList<QPair<QString, QString>> pairs;
    // Params are filled, then split at "&" with empty pieces skipped. Each piece splits at its
    // first "=", so a value may itself contain "=".
    for (const QString& pair : fill(params).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        pairs.append({pair.left(eq), pair.mid(eq + 1)});
    }
    SiteAnswer a;
    // GET rows pass their values still escaped, as written.
    if (method == QLatin1String("GET")) {
        a = client.get(path, pairs);
    } else {
        // Without decoding, "%E5%A5%BD" would be escaped again and arrive as the literal percent
        // text.
        for (auto& p : pairs) // the form encoder escapes; give it the plain text
            p.second = QUrl::fromPercentEncoding(p.second.toUtf8());
        a = client.post(path, pairs);
    }
    QCOMPARE(a.status, 200);
    // The first 200 bytes of the body are shown when it is not a JSON object.
    QVERIFY2(a.isJsonObject, a.body.left(200).constData());
    // An empty result means every entry matched; otherwise the message names the first mismatch,
    // followed by the start of the body.
    const QString mismatch = shapeMismatch(a.json, shape);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch + QStringLiteral(" in ") + QString::fromUtf8(a.body.left(600))));
}

void TestProtocol::commonItemsAndTrailingAmpersandAreTolerated()
{
    // The app's shape: common items first, every item closed by "&", a
    // duplicate android_id (the order request carries it twice).
    SiteClient client = m_fx.client();
    const SiteAnswer a = client.get(QStringLiteral("ios/pad/comic_127.php"),
                                    {{QStringLiteral("android_id"), QStringLiteral("again")},
                                     {QStringLiteral("comic_id"), m_tokens.value(QStringLiteral("free"))}});
    QVERIFY(a.json.value(QStringLiteral("comic")).isObject());
    // The bare URL, without the client's common items or a trailing "&", must be served as well.
    const QUrl bare(m_fx.site.appBaseUrl().toString() + QStringLiteral("ios/pad/comic_127.php?comic_id=")
                    + m_tokens.value(QStringLiteral("free")));
    QVERIFY(client.fetch(bare).json.value(QStringLiteral("comic")).isObject());
}

void TestProtocol::wrongMethodIsRefusedInTheEnvelope()
{
    SiteClient client = m_fx.client(QStringLiteral("reader"));
    // add_tucao is a form POST: the same fields in a GET query are refused.
    const SiteAnswer a = client.get(QStringLiteral("ios/pad/add_tucao.php"),
                                    {{QStringLiteral("image_id"), m_tokens.value(QStringLiteral("page"))},
                                     {QStringLiteral("content"), QStringLiteral("x")}});
    // The 405 still carries the JSON envelope, with a negative code and a message.
    QCOMPARE(a.status, 405);
    QVERIFY(a.code() < 0);
    QVERIFY(a.json.value(QStringLiteral("message")).isString());
    // Envelope A refuses differently: code stays 1 and the refusal is a negative stateCode inside
    // data.
    const SiteAnswer b = client.post(QStringLiteral("v3/app/ios/pad/buyChapter/buy"),
                                     {{QStringLiteral("comicId"), m_tokens.value(QStringLiteral("paid"))}});
    QCOMPARE(b.code(), 1);
    QVERIFY(b.stateCode() < 0);
}

void TestProtocol::unknownPathIsA404()
{
    // An unknown path gives 404 with a body that is not a JSON object.
    const SiteAnswer a = m_fx.client().get(QStringLiteral("ios/pad/nothing_here.php"));
    QCOMPARE(a.status, 404);
    QVERIFY(!a.isJsonObject);
}

void TestProtocol::brokenRequestIsRefusedAtOnce_data()
{
    // request holds the raw bytes sent; refused says whether a 400 is expected.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("refused");
    // The head of a form POST, left open so each row adds its own length or chunked framing.
    const QByteArray post = "POST /ios/pad/add_tucao.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\n";
    // Content-Length promises 100 bytes but only 13 follow; the site must not wait for the rest.
    QTest::newRow("body shorter than its length") << post + "Content-Length: 100\r\n\r\ncontent=short" << true;
    QTest::newRow("broken chunk size") << post + "Transfer-Encoding: chunked\r\n\r\nzz\r\ncontent=x\r\n0\r\n\r\n"
                                       << true;
    QTest::newRow("chunked body that stops") << post + "Transfer-Encoding: chunked\r\n\r\n9\r\nconte" << true;
    QTest::newRow("head that stops") << QByteArray("GET /ios/pad/hot_keywords.php HTTP/1.1\r\nHost: 127.0.0.1\r\n")
                                     << true;
    // Chunk size 5 is followed by 9 bytes, so the framing does not add up.
    QTest::newRow("chunk longer than its size") << post + "Transfer-Encoding: chunked\r\n\r\n5\r\ncontent=x\r\n0\r\n\r\n"
                                       << true;
    QTest::newRow("junk in the chunk size") << post + "Transfer-Encoding: chunked\r\n\r\n9 z\r\ncontent=x\r\n0\r\n\r\n"
                                       << true;
    // Content-Length 9 matches "content=x" exactly, so this request is whole and must not get a
    // 400.
    QTest::newRow("whole body") << post + "Content-Length: 9\r\n\r\ncontent=x" << false;
    QTest::newRow("whole chunked body") << post + "Transfer-Encoding: chunked\r\n\r\n9\r\ncontent=x\r\n0\r\n\r\n"
                                        << false;
}

// A request that is not whole, or cannot be read, gets a 400 and a closed
// connection well before a client's time-out instead of holding the
// connection; a whole one is answered as usual.
void TestProtocol::brokenRequestIsRefusedAtOnce()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, refused);
    // A raw socket is used so that the malformed bytes reach the site unchanged.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_fx.site.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(request);
    QByteArray answer;
    // Each poll appends what has arrived, until the end of the reply head is seen.
    QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains("\r\n\r\n"), 5000);
    // A 400 status line is required for broken requests and forbidden for whole ones.
    QVERIFY2(answer.startsWith("HTTP/1.1 400 ") == refused, answer.left(200).constData());
    if (refused)
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
}

QTEST_MAIN(TestProtocol)
#include "tst_protocol.moc"
