// What the site checks around comics: the login key where a user is needed,
// chapter purchases (coins, "buyed", the guarded page list), page comments
// only by their author, comments, rating and monthly tickets.

#include "SiteClient.h"

#include <QTest>

namespace {

QJsonObject chapterIn(const SiteAnswer& comic, const QString& chapterId)
{
    for (const QJsonValue& v : comic.json.value(QStringLiteral("chapter_list")).toArray()) {
        if (v.toObject().value(QStringLiteral("chapter_id")).toString() == chapterId)
            return v.toObject();
    }
    return {};
}

QString jsonList(const QStringList& ids)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
}

// Percent-encodes the UTF-8 of the text, leaving only unreserved characters as they are, so
// ["5010"] becomes %5B%225010%22%5D, the same text the buyChapter row of keyIsRequired_data writes
// by hand.
QString escaped(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// Every slot uses the one fixture that initTestCase starts, and nothing here resets it between
// slots. Qt Test runs slots in the order they are declared, so coins, purchases, comments and
// tickets changed by one slot are still changed when later slots run, and counts are read before
// each change rather than assumed.
class TestComics : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void keyIsRequired_data();
    void keyIsRequired();
    void purchaseLowersCoinsAndMarksChaptersBought();
    void purchaseRefusals();
    void wholeBookChargesEveryUnboughtPaidChapter();
    void pageCommentsChangeOnlyByTheirAuthor();
    void newPageComments_data();
    void newPageComments();
    void pageCommentListPages();
    void commentsAndRepliesPage();
    void ratingAddsOneRaterPerUser();
    void monthlyTicketsAreSpent();

private:
    // Started once in initTestCase. Its site member is also read directly (coins, hasBought,
    // tickets, account) to check the stored state behind each HTTP answer.
    SiteFixture m_fx;
    // A comic whose kind initTestCase requires to be 1; the purchase tests choose their chapters
    // from it.
    QString m_paidComic;
    // The first comic of kind 0. Page comments, rating and tickets are aimed at it, and
    // purchaseRefusals sends a paid comic's chapter under this id to get a refusal.
    QString m_freeComic;
    // Page id of the first page of the first chapter of m_freeComic; the page comment tests add
    // to, move and delete from this page.
    QString m_page;
};

// Preconditions for every later slot: the site must start, and the demo data must hold at least
// one kind-0 comic with a chapter that has a page, because first() is taken on each list.
void TestComics::initTestCase()
{
    QVERIFY2(m_fx.start(), qPrintable(m_fx.site.errorString()));
    m_paidComic = QStringLiteral("102"); // the demo reader owns two of its chapters
    // Fails the whole run early if comic 102 is not of kind 1, since the purchase tests depend on
    // it being that kind.
    QCOMPARE(m_fx.site.comic(m_paidComic)->kind, 1);
    m_freeComic = m_fx.site.comicIdsOfKind(0).first();
    m_page = m_fx.site.chapter(m_fx.site.comic(m_freeComic)->chapters.first().chapterId)->pages.first().pageId;
}

// Each row is an action that needs a signed-in user: its HTTP method, path, form text and answer
// layout. envelopeA is true for the v3 routes, which refuse with code 1 and a negative stateCode
// plus a message inside data. It is false for the others, which refuse with a negative top-level
// code and a top-level message.
void TestComics::keyIsRequired_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("envelopeA");

    // The form text is sent exactly as written here; keyIsRequired splits it on & and = without
    // decoding. So this row carries its chapter list already percent-encoded, while the
    // buy_chapter.php row below carries raw brackets and quotes.
    QTest::newRow("buyChapter/buy") << "GET" << "v3/app/ios/pad/buyChapter/buy" << "comicId=102&chapter=%5B%225010%22%5D" << true;
    QTest::newRow("buy_chapter.php") << "POST" << "ios/pad/buy_chapter.php" << "comic_id=102&chapter=[\"5010\"]" << false;
    QTest::newRow("add_tucao") << "POST" << "ios/pad/add_tucao.php" << "image_id=500101&content=x&x=1&y=1&w=9&h=9" << false;
    QTest::newRow("edit_tucao") << "GET" << "ios/pad/edit_tucao.php" << "tucao_id=5001010&x=1&y=1&width=9&height=9" << false;
    QTest::newRow("delete_tucao") << "GET" << "ios/pad/delete_tucao.php" << "tucao_id=5001010&comic_id=101" << false;
    QTest::newRow("comment_add") << "POST" << "ios/pad/comment_add.php" << "thread_id=700101&content=x" << false;
    QTest::newRow("comment_reply") << "POST" << "ios/pad/comment_reply.php" << "comment_id=1&thread_id=700101&content=x" << false;
    QTest::newRow("grade add") << "GET" << "ios/pad/grade.php" << "act=add&comic_id=101&grade=5" << false;
    QTest::newRow("ticket get") << "POST" << "ios/pad/ticket.php" << "act=get&comic_id=101&ticket_num=0" << false;
    QTest::newRow("ticket cast") << "POST" << "ios/pad/ticket.php" << "act=cast&comic_id=101&ticket_num=1" << false;
    // "data=" gives the pair ("data", ""). SkipEmptyParts drops only empty pieces between & signs,
    // so an empty value after = is still sent.
    QTest::newRow("fav") << "POST" << "ios/pad/fav.php" << "data=" << false;
    QTest::newRow("image_log") << "POST" << "ios/pad/image_log.php" << "image_ids=eyJjb3VudCI6IjAifQ==" << false;
    QTest::newRow("ticket_log") << "GET" << "android/phone/ticket_log.php" << "page=1&type=1" << false;
    QTest::newRow("pay/alipay") << "GET" << "v3/app/ios/pad/pay/alipay" << "product=coin&product_num=12&rmb=12" << true;
    QTest::newRow("pay/alipayStatus") << "GET" << "v3/app/ios/pad/pay/alipayStatus" << "order_id=D20240001" << true;
    QTest::newRow("pay server") << "POST" << "pay/api/index.php" << "product=coin&product_num=1000&total_money=10&way=alipay" << false;
    QTest::newRow("autologin") << "GET" << "v3/app/ios/pad/member/autologin" << "v=1&from=appstore4" << true;
}

// Sends each row twice: first with an empty key, then with a well-formed 32-hex-digit key. Each
// answer must be a JSON object refusing the call with a message. The coins of account 1001 must be
// the same afterwards, so neither refused buy nor refused pay call charged that account.
void TestComics::keyIsRequired()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, params);
    QFETCH(bool, envelopeA);

    const int coinsBefore = m_fx.site.coins(QStringLiteral("1001"));
    for (const QString& key : {QString(), QStringLiteral("0123456789abcdef0123456789abcdef")}) {
        SiteClient client = m_fx.client();
        client.key = key; // none, then one the site never handed out
        QList<QPair<QString, QString>> pairs;
        // Splits at the first '=', so a value that contains '=' keeps it. For example, the
        // image_log row's value keeps its trailing "==". A piece with no '=' gives eq = -1, and
        // left(-1) and mid(0) then give the whole piece as both name and value.
        for (const QString& pair : params.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            pairs.append({pair.left(eq), pair.mid(eq + 1)});
        }
        // Any method other than "GET" is posted.
        const SiteAnswer a = method == QLatin1String("GET") ? client.get(path, pairs) : client.post(path, pairs);
        // The raw body is the failure message, so a non-JSON answer shows what the site really
        // returned.
        QVERIFY2(a.isJsonObject, a.body.constData());
        if (envelopeA) {
            QCOMPARE(a.code(), 1);
            // The v3 layout keeps its outer code at 1 even on refusal; only the stateCode inside
            // data marks the failure.
            QVERIFY2(a.stateCode() < 0, a.body.constData());
            QVERIFY(!a.data().value(QStringLiteral("message")).toString().isEmpty());
        } else {
            QVERIFY2(a.code() < 0, a.body.constData());
            QVERIFY(!a.json.value(QStringLiteral("message")).toString().isEmpty());
        }
    }
    QCOMPARE(m_fx.site.coins(QStringLiteral("1001")), coinsBefore);
}

// Walks one purchase end to end. It checks the "buyed" flag as seen by the owner, a signed-out
// client and another user, the withheld and then released page list, the exact coin charge, and
// that buying the same chapter again charges nothing.
void TestComics::purchaseLowersCoinsAndMarksChaptersBought()
{
    SiteClient reader = m_fx.client(QStringLiteral("reader"));
    const QString readerId = m_fx.site.account(QStringLiteral("reader")).userId;
    const auto comic = m_fx.site.comic(m_paidComic);
    // The first paid, priced, unreadable chapter the reader does not own.
    devsite::ChapterRef target;
    // Picks the first chapter of type 2 with a positive price, isView 0, and no purchase by the
    // reader in the site's store. If none matches, target stays default with an empty chapterId,
    // and the check below fails.
    for (const devsite::ChapterRef& c : comic->chapters) {
        if (c.type == 2 && c.price > 0 && c.isView == 0 && !m_fx.site.hasBought(readerId, c.chapterId)) {
            target = c;
            break;
        }
    }
    QVERIFY(!target.chapterId.isEmpty());

    const SiteAnswer before = reader.get(QStringLiteral("ios/pad/comic_127.php"), {{QStringLiteral("comic_id"), m_paidComic}});
    QCOMPARE(chapterIn(before, target.chapterId).value(QStringLiteral("buyed")).toInt(), 0);
    // The client made without an account name sees -1 where the signed-in reader sees 0, so
    // "buyed" has three states: -1 without a user, 0 not owned, and non-zero owned.
    const SiteAnswer signedOut = m_fx.client().get(QStringLiteral("ios/pad/comic_127.php"), {{QStringLiteral("comic_id"), m_paidComic}});
    QCOMPARE(chapterIn(signedOut, target.chapterId).value(QStringLiteral("buyed")).toInt(), -1);
    // The page list of an unbought paid chapter is withheld.
    const SiteAnswer locked = reader.get(QStringLiteral("ios/pad/chapter_127.php"),
                                         {{QStringLiteral("chapter_id"), target.chapterId}, {QStringLiteral("webp"), QStringLiteral("0")}});
    // While unbought, chapter_127.php answers with an empty data array rather than a refusal code,
    // so the test checks the array itself.
    QVERIFY(locked.json.value(QStringLiteral("data")).toArray().isEmpty());

    // Read right before buying so the next check measures this purchase alone. For example, 50
    // coins and a price of 3 must leave 47.
    const int coins = m_fx.site.coins(readerId);
    const SiteAnswer bought = reader.get(QStringLiteral("v3/app/ios/pad/buyChapter/buy"),
                                         {{QStringLiteral("comicId"), m_paidComic},
                                          {QStringLiteral("chapter"), escaped(jsonList({target.chapterId}))}});
    // A successful v3 buy has both the outer code and the inner stateCode at 1.
    QCOMPARE(bought.code(), 1);
    QCOMPARE(bought.stateCode(), 1);
    QCOMPARE(m_fx.site.coins(readerId), coins - target.price);

    const SiteAnswer after = reader.get(QStringLiteral("ios/pad/comic_127.php"), {{QStringLiteral("comic_id"), m_paidComic}});
    // Only non-zero is required here. wholeBookChargesEveryUnboughtPaidChapter checks for exactly
    // 1.
    QVERIFY(chapterIn(after, target.chapterId).value(QStringLiteral("buyed")).toInt() != 0);
    const SiteAnswer pages = reader.get(QStringLiteral("ios/pad/chapter_127.php"),
                                        {{QStringLiteral("chapter_id"), target.chapterId}, {QStringLiteral("webp"), QStringLiteral("0")}});
    // After purchase, the page list has one entry per page, matching pageCount in the site's own
    // chapter record.
    QCOMPARE(pages.json.value(QStringLiteral("data")).toArray().size(), target.pageCount);
    // Another user still does not own it.
    const SiteAnswer other = m_fx.client(QStringLiteral("member"))
                                 .get(QStringLiteral("ios/pad/comic_127.php"), {{QStringLiteral("comic_id"), m_paidComic}});
    QCOMPARE(chapterIn(other, target.chapterId).value(QStringLiteral("buyed")).toInt(), 0);

    // Buying it again costs nothing.
    const SiteAnswer again = reader.get(QStringLiteral("v3/app/ios/pad/buyChapter/buy"),
                                        {{QStringLiteral("comicId"), m_paidComic},
                                         {QStringLiteral("chapter"), escaped(jsonList({target.chapterId}))}});
    // A repeat purchase still reports stateCode 1, while the coins stay at their value after the
    // first purchase, so owned chapters are skipped rather than charged again.
    QCOMPARE(again.stateCode(), 1);
    QCOMPARE(m_fx.site.coins(readerId), coins - target.price);
}

// Every refusal here must leave the poor account's coins and ownership exactly as they were.
void TestComics::purchaseRefusals()
{
    const auto comic = m_fx.site.comic(m_paidComic);
    QString priced;
    // There is no break, so the last matching chapter is kept. The price above 5 is meant to
    // exceed the poor account's coins, which the -2 check below depends on.
    for (const devsite::ChapterRef& c : comic->chapters) {
        if (c.type == 2 && c.price > 5 && c.isView == 0)
            priced = c.chapterId;
    }
    QVERIFY(!priced.isEmpty());
    SiteClient poor = m_fx.client(QStringLiteral("poor"));
    const QString poorId = m_fx.site.account(QStringLiteral("poor")).userId;
    const int coins = m_fx.site.coins(poorId);
    // All four attempts go through the same v3 buy call as the poor account, varying only the
    // comic id and the chapter text.
    const auto buy = [&](const QString& comicId, const QString& chapter) {
        return poor.get(QStringLiteral("v3/app/ios/pad/buyChapter/buy"),
                        {{QStringLiteral("comicId"), comicId}, {QStringLiteral("chapter"), chapter}});
    };
    const SiteAnswer shortOfCoins = buy(m_paidComic, escaped(jsonList({priced})));
    QCOMPARE(shortOfCoins.code(), 1);
    // -2 is the stateCode for too few coins; it comes with code 1 and a non-empty message inside
    // data.
    QCOMPARE(shortOfCoins.stateCode(), -2);
    QVERIFY(!shortOfCoins.data().value(QStringLiteral("message")).toString().isEmpty());
    // A chapter of another comic, ids as numbers, and text that is no JSON.
    QVERIFY(buy(m_freeComic, escaped(jsonList({priced}))).stateCode() < 0);
    // [%1] puts the id in as a bare JSON number, e.g. [5010], which is refused even though it is
    // valid JSON.
    QVERIFY(buy(m_paidComic, escaped(QStringLiteral("[%1]").arg(priced))).stateCode() < 0);
    // Sent without escaping and not JSON at all, so the chapter list cannot be parsed.
    QVERIFY(buy(m_paidComic, QStringLiteral("abc")).stateCode() < 0);
    QVERIFY(!m_fx.site.hasBought(poorId, priced));
    QCOMPARE(m_fx.site.coins(poorId), coins);
}

// Sends every chapter id of a kind-2 comic in one request. The charge must equal the sum of prices
// over all type-2 chapters, including readable ones and ones priced 0. For example, type-2 prices
// 0, 3 and 5 plus one free-type chapter must cost 8.
void TestComics::wholeBookChargesEveryUnboughtPaidChapter()
{
    // Comic 106 is a paid comic of kind 2; the member owns none of it. Its
    // first paid chapter is readable for now and is sold with the rest.
    const QString comicId = m_fx.site.comicIdsOfKind(2).first();
    const auto comic = m_fx.site.comic(comicId);
    SiteClient member = m_fx.client(QStringLiteral("member"));
    const QString memberId = m_fx.site.account(QStringLiteral("member")).userId;
    // all goes into the request, including chapters that are not type 2; paid records the ids that
    // must come out bought.
    QStringList all;
    QStringList paid;
    int expected = 0;
    bool readablePaid = false;
    for (const devsite::ChapterRef& c : comic->chapters) {
        all.append(c.chapterId);
        if (c.type == 2) {
            expected += c.price;
            paid.append(c.chapterId);
            // Records whether some type-2 chapter is both readable (isView non-zero) and priced.
            // The test needs one, to show that readability does not exempt a chapter from the
            // whole-book charge.
            readablePaid = readablePaid || (c.isView != 0 && c.price > 0);
        }
    }
    QVERIFY(readablePaid);
    const int coins = m_fx.site.coins(memberId);
    // The member must be able to afford the whole book, or a refusal would make the coin check
    // below meaningless.
    QVERIFY(coins >= expected);
    const SiteAnswer a = member.get(QStringLiteral("v3/app/ios/pad/buyChapter/buy"),
                                    {{QStringLiteral("comicId"), comicId}, {QStringLiteral("chapter"), escaped(jsonList(all))}});
    QCOMPARE(a.stateCode(), 1);
    QCOMPARE(m_fx.site.coins(memberId), coins - expected);
    // Every paid chapter now reads as bought, free of price or not; the
    // free-type ones were not sold.
    const SiteAnswer after = member.get(QStringLiteral("ios/pad/comic_127.php"), {{QStringLiteral("comic_id"), comicId}});
    for (const devsite::ChapterRef& c : comic->chapters) {
        // Exactly 1 for every type-2 chapter, including those priced 0, and 0 for the rest. The
        // store's hasBought must agree chapter by chapter.
        QCOMPARE(chapterIn(after, c.chapterId).value(QStringLiteral("buyed")).toInt(), paid.contains(c.chapterId) ? 1 : 0);
        QCOMPARE(m_fx.site.hasBought(memberId, c.chapterId), paid.contains(c.chapterId));
    }
}

// Follows one page comment from creation through refused foreign edits, its author's moves,
// including out-of-page coordinates, to its deletion. It ends by checking that the reader cannot
// delete any other user's comment on the page.
void TestComics::pageCommentsChangeOnlyByTheirAuthor()
{
    SiteClient reader = m_fx.client(QStringLiteral("reader"));
    SiteClient member = m_fx.client(QStringLiteral("member"));
    const SiteAnswer added = reader.post(QStringLiteral("ios/pad/add_tucao.php"),
                                         {{QStringLiteral("image_id"), m_page}, {QStringLiteral("content"), QStringLiteral("前方高能")},
                                          {QStringLiteral("color"), QStringLiteral("0")}, {QStringLiteral("back"), QStringLiteral("0")},
                                          {QStringLiteral("create_time"), QStringLiteral("1700000000")},
                                          {QStringLiteral("x"), QStringLiteral("30")}, {QStringLiteral("y"), QStringLiteral("40")},
                                          {QStringLiteral("w"), QStringLiteral("120")}, {QStringLiteral("h"), QStringLiteral("30")}});
    QCOMPARE(added.code(), 1);
    // The new comment's id comes back as a JSON string at the top level of the answer.
    const QString id = added.json.value(QStringLiteral("tucao_id")).toString();
    QVERIFY(!id.isEmpty());

    // Lists the page through a client with no account. A last_id of 100000000 with next_page
    // starts from the newest comment, as pageCommentListPages shows. An empty object means the id
    // is not among the first 200, which the test treats as deleted.
    auto find = [&](const QString& tucaoId) {
        const SiteAnswer list = m_fx.client().get(QStringLiteral("ios/pad/get_tucao.php"),
                                                  {{QStringLiteral("image_id"), m_page}, {QStringLiteral("last_id"), QStringLiteral("100000000")},
                                                   {QStringLiteral("page_size"), QStringLiteral("200")}, {QStringLiteral("type"), QStringLiteral("next_page")}});
        for (const QJsonValue& v : list.json.value(QStringLiteral("list")).toArray()) {
            if (v.toObject().value(QStringLiteral("tucao_id")).toString() == tucaoId)
                return v.toObject();
        }
        return QJsonObject();
    };
    QCOMPARE(find(id).value(QStringLiteral("user_id")).toString(), m_fx.site.account(QStringLiteral("reader")).userId);
    QCOMPARE(find(id).value(QStringLiteral("content")).toString(), QStringLiteral("前方高能"));

    // edit_tucao.php names the size width and height, while add_tucao.php uses w and h.
    const QList<QPair<QString, QString>> move{{QStringLiteral("tucao_id"), id}, {QStringLiteral("x"), QStringLiteral("50")},
                                             {QStringLiteral("y"), QStringLiteral("60")}, {QStringLiteral("width"), QStringLiteral("90")},
                                             {QStringLiteral("height"), QStringLiteral("25")}};
    const SiteAnswer foreignEdit = member.get(QStringLiteral("ios/pad/edit_tucao.php"), move);
    QVERIFY(foreignEdit.code() < 0);
    // The refused edit left x at 30, the value it was created with.
    QCOMPARE(find(id).value(QStringLiteral("x")).toInt(), 30);
    const SiteAnswer foreignDelete = member.get(QStringLiteral("ios/pad/delete_tucao.php"), {{QStringLiteral("tucao_id"), id}, {QStringLiteral("comic_id"), m_freeComic}});
    QVERIFY(foreignDelete.code() < 0);
    QVERIFY(!find(id).isEmpty());

    // The author's edit with the same form succeeds, and x and width take the new values 50 and
    // 90.
    QCOMPARE(reader.get(QStringLiteral("ios/pad/edit_tucao.php"), move).code(), 1);
    QCOMPARE(find(id).value(QStringLiteral("x")).toInt(), 50);
    QCOMPARE(find(id).value(QStringLiteral("width")).toInt(), 90);
    // The reader may drag a comment past the page's edges: the site keeps
    // what it is sent.
    QCOMPARE(reader.get(QStringLiteral("ios/pad/edit_tucao.php"),
                        {{QStringLiteral("tucao_id"), id}, {QStringLiteral("x"), QStringLiteral("-5")}, {QStringLiteral("y"), QStringLiteral("99999")},
                         {QStringLiteral("width"), QStringLiteral("10")}, {QStringLiteral("height"), QStringLiteral("10")}})
                 .code(),
             1);
    QCOMPARE(find(id).value(QStringLiteral("x")).toInt(), -5);
    QCOMPARE(find(id).value(QStringLiteral("y")).toInt(), 99999);
    // Without its numbers a move is refused.
    QVERIFY(reader.get(QStringLiteral("ios/pad/edit_tucao.php"), {{QStringLiteral("tucao_id"), id}, {QStringLiteral("x"), QStringLiteral("1")}})
                .code()
            < 0);
    // Deleting needs only the author; comic_id is sent here but left out by later deletes that
    // also succeed.
    QCOMPARE(reader.get(QStringLiteral("ios/pad/delete_tucao.php"), {{QStringLiteral("tucao_id"), id}, {QStringLiteral("comic_id"), m_freeComic}}).code(), 1);
    QVERIFY(find(id).isEmpty());

    // The demo comments of other readers cannot be deleted by this one.
    const SiteAnswer list = m_fx.client().get(QStringLiteral("ios/pad/get_tucao.php"),
                                              {{QStringLiteral("image_id"), m_page}, {QStringLiteral("last_id"), QStringLiteral("100000000")},
                                               {QStringLiteral("page_size"), QStringLiteral("200")}, {QStringLiteral("type"), QStringLiteral("next_page")}});
    // Skips the reader's own comments. If every comment on the page is the reader's, this loop
    // checks nothing.
    for (const QJsonValue& v : list.json.value(QStringLiteral("list")).toArray()) {
        const QJsonObject t = v.toObject();
        if (t.value(QStringLiteral("user_id")).toString() == m_fx.site.account(QStringLiteral("reader")).userId)
            continue;
        QVERIFY(reader.get(QStringLiteral("ios/pad/delete_tucao.php"), {{QStringLiteral("tucao_id"), t.value(QStringLiteral("tucao_id")).toString()}}).code() < 0);
    }
}

// Rectangle values are kept as strings so that a row can send empty w and h. accepted says whether
// add_tucao.php must answer with code 1.
void TestComics::newPageComments_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("rect"); // x, y, w, h
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a short text on the page") << "前方高能" << QStringList{"10", "20", "60", "15"} << true;
    // 300 copies of a single character, with a tall rectangle.
    QTest::newRow("a text of 300 characters") << QString(300, QChar(0x54C8)) << QStringList{"0", "0", "100", "300"} << true;
    QTest::newRow("left of and above the page") << "x" << QStringList{"-40", "-3", "50", "12"} << true;
    QTest::newRow("past the page's end") << "x" << QStringList{"5000", "90000", "50", "12"} << true;
    // Whitespace-only text is accepted; only fully empty text is refused.
    QTest::newRow("a line of spaces") << "   " << QStringList{"1", "1", "10", "10"} << true;
    QTest::newRow("no text") << "" << QStringList{"1", "1", "10", "10"} << false;
    QTest::newRow("no size") << "x" << QStringList{"1", "1", "", ""} << false;
}

void TestComics::newPageComments()
{
    // The site keeps what the app can send and refuses only what has no
    // text or no rectangle.
    QFETCH(QString, content);
    QFETCH(QStringList, rect);
    QFETCH(bool, accepted);
    SiteClient reader = m_fx.client(QStringLiteral("reader"));
    const SiteAnswer added = reader.post(QStringLiteral("ios/pad/add_tucao.php"),
                                         {{QStringLiteral("image_id"), m_page}, {QStringLiteral("content"), content},
                                          {QStringLiteral("color"), QStringLiteral("0")}, {QStringLiteral("back"), QStringLiteral("0")},
                                          {QStringLiteral("create_time"), QStringLiteral("1700000000")},
                                          {QStringLiteral("x"), rect[0]}, {QStringLiteral("y"), rect[1]},
                                          {QStringLiteral("w"), rect[2]}, {QStringLiteral("h"), rect[3]}});
    // Compares success with the row's expectation; refused rows stop here because they produce no
    // id to look up.
    QCOMPARE(added.code() == 1, accepted);
    if (!accepted)
        return;
    const QString id = added.json.value(QStringLiteral("tucao_id")).toString();
    // Lists without last_id or type, with page_size 500 so that comments added by earlier rows and
    // slots should not push this one out.
    const SiteAnswer list = m_fx.client().get(QStringLiteral("ios/pad/get_tucao.php"),
                                              {{QStringLiteral("image_id"), m_page}, {QStringLiteral("page_size"), QStringLiteral("500")}});
    QJsonObject stored;
    for (const QJsonValue& v : list.json.value(QStringLiteral("list")).toArray()) {
        if (v.toObject().value(QStringLiteral("tucao_id")).toString() == id)
            stored = v.toObject();
    }
    // Each field must come back exactly as sent. For example, x "-40" is stored as -40, and w and
    // h are read back as width and height.
    QCOMPARE(stored.value(QStringLiteral("content")).toString(), content);
    QCOMPARE(stored.value(QStringLiteral("x")).toInt(), rect[0].toInt());
    QCOMPARE(stored.value(QStringLiteral("y")).toInt(), rect[1].toInt());
    QCOMPARE(stored.value(QStringLiteral("width")).toInt(), rect[2].toInt());
    QCOMPARE(stored.value(QStringLiteral("height")).toInt(), rect[3].toInt());
}

// Checks paging order in both directions, that the per-page total_tucao in the chapter list
// matches the comment list, and that deletions, including of a demo comment, lower that total.
void TestComics::pageCommentListPages()
{
    // Five comments on one page, fetched two at a time in both directions.
    SiteClient reader = m_fx.client(QStringLiteral("reader"));
    const QString page = m_fx.site.chapter(m_fx.site.comic(m_freeComic)->chapters.last().chapterId)->pages.last().pageId;
    QStringList ids;
    // The ids are kept in creation order, so ids[4] is the newest. The listings below return
    // newest first.
    for (int i = 0; i < 5; ++i) {
        const SiteAnswer a = reader.post(QStringLiteral("ios/pad/add_tucao.php"),
                                         {{QStringLiteral("image_id"), page}, {QStringLiteral("content"), QString::number(i)},
                                          {QStringLiteral("x"), QStringLiteral("1")}, {QStringLiteral("y"), QStringLiteral("1")},
                                          {QStringLiteral("w"), QStringLiteral("10")}, {QStringLiteral("h"), QStringLiteral("10")}});
        ids.append(a.json.value(QStringLiteral("tucao_id")).toString());
    }
    auto fetch = [&](const QString& which, const QString& id, const QString& type) {
        QStringList out;
        const SiteAnswer a = m_fx.client().get(QStringLiteral("ios/pad/get_tucao.php"),
                                               {{QStringLiteral("image_id"), page}, {which, id},
                                                {QStringLiteral("page_size"), QStringLiteral("2")}, {QStringLiteral("type"), type}});
        for (const QJsonValue& v : a.json.value(QStringLiteral("list")).toArray())
            out.append(v.toObject().value(QStringLiteral("tucao_id")).toString());
        return out;
    };
    // From 100000000, next_page gives the two newest, [4] and [3]. From last_id ids[3] it gives
    // the next two older, [2] and [1]. From first_id ids[1], prev_page gives the two newer ones,
    // still newest first: [3] and [2].
    QCOMPARE(fetch(QStringLiteral("last_id"), QStringLiteral("100000000"), QStringLiteral("next_page")), (QStringList{ids[4], ids[3]}));
    QCOMPARE(fetch(QStringLiteral("last_id"), ids[3], QStringLiteral("next_page")), (QStringList{ids[2], ids[1]}));
    QCOMPARE(fetch(QStringLiteral("first_id"), ids[1], QStringLiteral("prev_page")), (QStringList{ids[3], ids[2]}));
    // The page list counts the same comments, deleted ones left out.
    const auto chapter = m_fx.site.chapter(m_fx.site.comic(m_freeComic)->chapters.last().chapterId);
    const SiteAnswer all = m_fx.client().get(QStringLiteral("ios/pad/get_tucao.php"),
                                             {{QStringLiteral("image_id"), page}, {QStringLiteral("page_size"), QStringLiteral("500")}});
    const SiteAnswer list = m_fx.client().get(QStringLiteral("ios/pad/chapter_127.php"), {{QStringLiteral("chapter_id"), chapter->chapterId}});
    // The chapter list's last entry must be this same page, and its total_tucao must equal the
    // length of the 500-per-page listing.
    const QJsonObject last = list.json.value(QStringLiteral("data")).toArray().last().toObject();
    QCOMPARE(last.value(QStringLiteral("image_id")).toString(), page);
    QCOMPARE(last.value(QStringLiteral("total_tucao")).toInt(), int(all.json.value(QStringLiteral("list")).toArray().size()));
    // Deleting ids[0] without comic_id is accepted for its author, and the page's total_tucao
    // falls by exactly 1.
    QCOMPARE(reader.get(QStringLiteral("ios/pad/delete_tucao.php"), {{QStringLiteral("tucao_id"), ids[0]}}).code(), 1);
    const SiteAnswer fewer = m_fx.client().get(QStringLiteral("ios/pad/chapter_127.php"), {{QStringLiteral("chapter_id"), chapter->chapterId}});
    QCOMPARE(fewer.json.value(QStringLiteral("data")).toArray().last().toObject().value(QStringLiteral("total_tucao")).toInt(),
             last.value(QStringLiteral("total_tucao")).toInt() - 1);
    // The reader's own demo comments can be deleted, and leave the count too.
    const QString readerId = m_fx.site.account(QStringLiteral("reader")).userId;
    const auto firstChapter = m_fx.site.chapter(m_fx.site.comic(QStringLiteral("101"))->chapters.first().chapterId);
    bool deletedOne = false;
    // Looks through the pages of comic 101's first chapter for the first comment by the reader.
    // deletedOne makes sure only that one is deleted; every later entry is skipped.
    for (const devsite::PageRef& p : firstChapter->pages) {
        const SiteAnswer onPage = m_fx.client().get(QStringLiteral("ios/pad/get_tucao.php"), {{QStringLiteral("image_id"), p.pageId}});
        for (const QJsonValue& v : onPage.json.value(QStringLiteral("list")).toArray()) {
            if (deletedOne || v.toObject().value(QStringLiteral("user_id")).toString() != readerId)
                continue;
            // Counted from a default listing without page_size, so the check below assumes that
            // listing holds every comment on the page.
            const int before = int(onPage.json.value(QStringLiteral("list")).toArray().size());
            QCOMPARE(reader.get(QStringLiteral("ios/pad/delete_tucao.php"),
                                {{QStringLiteral("tucao_id"), v.toObject().value(QStringLiteral("tucao_id")).toString()}})
                         .code(),
                     1);
            const SiteAnswer pagesNow = m_fx.client().get(QStringLiteral("ios/pad/chapter_127.php"), {{QStringLiteral("chapter_id"), firstChapter->chapterId}});
            // p.index is taken as the page's position in the data array of chapter_127.php.
            QCOMPARE(pagesNow.json.value(QStringLiteral("data")).toArray().at(p.index).toObject().value(QStringLiteral("total_tucao")).toInt(),
                     before - 1);
            deletedOne = true;
        }
    }
    // The demo data must give the reader at least one comment in that chapter, or this deletion
    // path goes untested.
    QVERIFY(deletedOne);
    // An unknown page has an empty list.
    const SiteAnswer none = m_fx.client().get(QStringLiteral("ios/pad/get_tucao.php"), {{QStringLiteral("image_id"), QStringLiteral("999")}});
    // An unknown image id gives an empty list array, not a missing field or a refusal.
    QVERIFY(none.json.value(QStringLiteral("list")).isArray());
    QVERIFY(none.json.value(QStringLiteral("list")).toArray().isEmpty());
}

// Pages hold 10 comments, newest first, so page 3 holds total - 20 of them. With 24 comments, page
// 3 holds 4 and page 9 none. A new comment goes to the top of page 1 and raises total_comment by
// one.
void TestComics::commentsAndRepliesPage()
{
    // The first comic has 24 comments, the oldest with 40 replies.
    const auto comic = m_fx.site.comic(QStringLiteral("101"));
    SiteClient anyone = m_fx.client();
    auto page = [&](int n) {
        return anyone.get(QStringLiteral("ios/pad/comment_list.php"),
                          {{QStringLiteral("thread_id"), comic->threadId}, {QStringLiteral("object_id"), comic->comicId},
                           {QStringLiteral("page"), QString::number(n)}});
    };
    const SiteAnswer first = page(1);
    const int total = first.json.value(QStringLiteral("total_comment")).toInt();
    QCOMPARE(first.json.value(QStringLiteral("data")).toArray().size(), 10);
    QCOMPARE(page(3).json.value(QStringLiteral("data")).toArray().size(), total - 20);
    QVERIFY(page(9).json.value(QStringLiteral("data")).toArray().isEmpty());
    // The last entry of page 3 is the oldest comment, at floor 1. Its 40 replies appear only 2 at
    // a time inline, and replylist page 1 returns 30 of them.
    const QJsonObject oldest = page(3).json.value(QStringLiteral("data")).toArray().last().toObject();
    QCOMPARE(oldest.value(QStringLiteral("floor")).toInt(), 1);
    QCOMPARE(oldest.value(QStringLiteral("total_reply")).toInt(), 40);
    QCOMPARE(oldest.value(QStringLiteral("reply")).toArray().size(), 2);
    const QString oldestId = oldest.value(QStringLiteral("comment_id")).toString();
    const SiteAnswer replies = anyone.get(QStringLiteral("v3/app/ios/pad/comment/replylist"),
                                          {{QStringLiteral("thread_id"), comic->threadId}, {QStringLiteral("comment_id"), oldestId},
                                           {QStringLiteral("page"), QStringLiteral("1")}});
    QCOMPARE(replies.stateCode(), 1);
    QCOMPARE(replies.returnData().toObject().value(QStringLiteral("replyList")).toArray().size(), 30);
    // An unknown comment_id is refused with a negative stateCode, here without a page field.
    QVERIFY(anyone.get(QStringLiteral("v3/app/ios/pad/comment/replylist"),
                       {{QStringLiteral("thread_id"), comic->threadId}, {QStringLiteral("comment_id"), QStringLiteral("999999")}})
                .stateCode()
            < 0);

    // A new comment is the newest of page 1; a reply lands in its thread.
    SiteClient reader = m_fx.client(QStringLiteral("reader"));
    // The content holds an ampersand and spaces, and must come back unchanged in content_filter,
    // so form encoding does not split it.
    QCOMPARE(reader.post(QStringLiteral("ios/pad/comment_add.php"),
                         {{QStringLiteral("thread_id"), comic->threadId}, {QStringLiteral("content"), QStringLiteral("新评论 & 测试")}})
                 .code(),
             1);
    const QJsonObject newest = page(1).json.value(QStringLiteral("data")).toArray().first().toObject();
    QCOMPARE(newest.value(QStringLiteral("content_filter")).toString(), QStringLiteral("新评论 & 测试"));
    // The new comment carries the nickname of the account that posted it.
    QCOMPARE(newest.value(QStringLiteral("nickname")).toString(), m_fx.site.account(QStringLiteral("reader")).nickname);
    QCOMPARE(page(1).json.value(QStringLiteral("total_comment")).toInt(), total + 1);
    const QString newId = newest.value(QStringLiteral("comment_id")).toString();
    QCOMPARE(reader.post(QStringLiteral("ios/pad/comment_reply.php"),
                         {{QStringLiteral("comment_id"), newId}, {QStringLiteral("thread_id"), comic->threadId},
                          {QStringLiteral("content"), QStringLiteral("自己回复")}})
                 .code(),
             1);
    const SiteAnswer thread = anyone.get(QStringLiteral("v3/app/ios/pad/comment/replylist"),
                                         {{QStringLiteral("thread_id"), comic->threadId}, {QStringLiteral("comment_id"), newId},
                                          {QStringLiteral("page"), QStringLiteral("1")}});
    // The new comment's thread holds exactly the one reply just posted.
    QCOMPARE(thread.returnData().toObject().value(QStringLiteral("replyList")).toArray().size(), 1);
    // Empty text, a text past the app's 130 characters (the refusal names
    // that number) and an unknown thread are refused; 130 characters pass.
    QVERIFY(reader.post(QStringLiteral("ios/pad/comment_add.php"), {{QStringLiteral("thread_id"), comic->threadId}, {QStringLiteral("content"), QString()}}).code() < 0);
    // 131 characters are refused with a fixed message, and exactly 130 are accepted, so the limit
    // allows 130.
    const SiteAnswer tooLong = reader.post(QStringLiteral("ios/pad/comment_add.php"),
                                           {{QStringLiteral("thread_id"), comic->threadId}, {QStringLiteral("content"), QString(131, QChar(0x597D))}});
    QVERIFY(tooLong.code() < 0);
    QCOMPARE(tooLong.json.value(QStringLiteral("message")).toString(), QStringLiteral("评论内容不能为空，且不能超过130字"));
    QCOMPARE(reader.post(QStringLiteral("ios/pad/comment_add.php"),
                         {{QStringLiteral("thread_id"), comic->threadId}, {QStringLiteral("content"), QString(130, QChar(0x597D))}})
                 .code(),
             1);
    // Missing thread_id is refused.
    QVERIFY(reader.post(QStringLiteral("ios/pad/comment_add.php"), {{QStringLiteral("content"), QStringLiteral("x")}}).code() < 0);
}

// One rating per user: the count rises by one on the first add, stays the same when the same user
// rates again, a grade of 6 is refused, and the score stays above 0 and at most 10.
void TestComics::ratingAddsOneRaterPerUser()
{
    SiteClient reader = m_fx.client(QStringLiteral("reader"));
    auto grade = [&](const QString& act, int stars) {
        return reader.get(QStringLiteral("ios/pad/grade.php"),
                          {{QStringLiteral("act"), act}, {QStringLiteral("comic_id"), m_freeComic}, {QStringLiteral("grade"), QString::number(stars)}});
    };
    // act=get reads the current count; the grade value sent with it is 0.
    const int raters = grade(QStringLiteral("get"), 0).json.value(QStringLiteral("count")).toInt();
    const SiteAnswer first = grade(QStringLiteral("add"), 5);
    QCOMPARE(first.code(), 1);
    QCOMPARE(first.json.value(QStringLiteral("count")).toInt(), raters + 1);
    QCOMPARE(grade(QStringLiteral("add"), 2).json.value(QStringLiteral("count")).toInt(), raters + 1);
    QVERIFY(grade(QStringLiteral("add"), 6).code() < 0);
    // score comes back as a JSON string and is converted to a number for the range check.
    const QString score = grade(QStringLiteral("get"), 0).json.value(QStringLiteral("score")).toString();
    QVERIFY(score.toDouble() > 0 && score.toDouble() <= 10);
}

// Spending must lower the stored tickets and the reported remainder alike, and log the cast.
// Refused casts, and any cast by the reader, must change nothing.
void TestComics::monthlyTicketsAreSpent()
{
    SiteClient member = m_fx.client(QStringLiteral("member"));
    const QString memberId = m_fx.site.account(QStringLiteral("member")).userId;
    const int tickets = m_fx.site.tickets(memberId);
    QVERIFY(tickets >= 2);
    // ticket_content is added only when words is not null. QString() leaves it out, while an empty
    // but non-null string would still send it.
    auto cast = [&](SiteClient& c, const QString& count, const QString& words) {
        QList<QPair<QString, QString>> form{{QStringLiteral("act"), QStringLiteral("cast")}, {QStringLiteral("comic_id"), m_freeComic},
                                            {QStringLiteral("ticket_num"), count}};
        if (!words.isNull())
            form.append({QStringLiteral("ticket_content"), words});
        return c.post(QStringLiteral("ios/pad/ticket.php"), form);
    };
    // The words are sent as base64 of their UTF-8 bytes; text that is not base64 is refused below.
    const SiteAnswer a = cast(member, QStringLiteral("2"), QString::fromLatin1(QStringLiteral("太赞了！").toUtf8().toBase64()));
    QCOMPARE(a.code(), 1);
    // The answer's ticket field is the member's remaining count, matching the site's store.
    QCOMPARE(a.json.value(QStringLiteral("ticket")).toInt(), tickets - 2);
    QCOMPARE(m_fx.site.tickets(memberId), tickets - 2);
    const SiteAnswer log = member.get(QStringLiteral("android/phone/ticket_log.php"), {{QStringLiteral("page"), QStringLiteral("1")}, {QStringLiteral("type"), QStringLiteral("1")}});
    // The first entry of ticket_log type 1 is the newest cast, recording the comic and the 2
    // tickets spent.
    const QJsonObject latest = log.json.value(QStringLiteral("data")).toArray().first().toObject();
    QCOMPARE(latest.value(QStringLiteral("comic_id")).toString(), m_freeComic);
    QCOMPARE(latest.value(QStringLiteral("ori_value")).toInt(), 2);

    // A cast of 4 and a cast with text that is not base64 are both refused, and the count stays at
    // tickets - 2.
    QVERIFY(cast(member, QStringLiteral("4"), QString()).code() < 0);
    QVERIFY(cast(member, QStringLiteral("1"), QStringLiteral("not base64!")).code() < 0);
    QCOMPARE(m_fx.site.tickets(memberId), tickets - 2);
    SiteClient reader = m_fx.client(QStringLiteral("reader")); // no tickets: not a member
    QVERIFY(cast(reader, QStringLiteral("1"), QString()).code() < 0);
}

// QTEST_MAIN provides main(), and the moc include is needed because TestComics declares Q_OBJECT
// inside this .cpp file.
QTEST_MAIN(TestComics)
#include "tst_comics.moc"
