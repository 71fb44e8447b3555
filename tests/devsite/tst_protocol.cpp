// The reply shape of every path the app sends: envelope, field names and
// JSON types (ids and other texts as strings, integers as numbers, times as
// whole seconds), over real loopback HTTP.

#include "JsonShape.h"
#include "SiteClient.h"

#include <QTest>

class TestProtocol : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void replyShape_data();
    void replyShape();
    void commonItemsAndTrailingAmpersandAreTolerated();
    void wrongMethodIsRefusedInTheEnvelope();
    void unknownPathIsA404();

private:
    QString fill(QString text) const;

    SiteFixture m_fx;
    QMap<QString, QString> m_tokens;
};

void TestProtocol::initTestCase()
{
    QVERIFY2(m_fx.start(), qPrintable(m_fx.site.errorString()));
    const QString freeComic = m_fx.site.comicIdsOfKind(0).first();
    const auto comic = m_fx.site.comic(freeComic);
    QVERIFY(comic && !comic->chapters.isEmpty());
    const auto chapter = m_fx.site.chapter(comic->chapters.first().chapterId);
    QVERIFY(chapter && !chapter->pages.isEmpty());
    m_tokens.insert(QStringLiteral("free"), freeComic);
    m_tokens.insert(QStringLiteral("thread"), comic->threadId);
    m_tokens.insert(QStringLiteral("chapter"), chapter->chapterId);
    m_tokens.insert(QStringLiteral("page"), chapter->pages.first().pageId);
    m_tokens.insert(QStringLiteral("paid"), m_fx.site.comicIdsOfKind(1).first());

    // Two page comments of the demo reader, for the edit and delete rows.
    SiteClient reader = m_fx.client(QStringLiteral("reader"));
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
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("params"); // "k=v&k=v", values already escaped
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("shape");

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
    QTest::newRow("comic_127 signed in") << "GET" << "ios/pad/comic_127.php" << "comic_id={paid}" << "reader"
                                         << QStringList{"comic:object", "chapter_list[0].buyed:int"};
    QTest::newRow("chapter_127")
        << "GET" << "ios/pad/chapter_127.php" << "chapter_id={chapter}&webp=0" << ""
        << QStringList{"data:array+", "data[0].image_id:numtext", "data[0].location:string", "data[0].width:int",
                       "data[0].height:int", "data[0].total_tucao:int"};
    QTest::newRow("get_tucao")
        << "GET" << "ios/pad/get_tucao.php" << "image_id={page}&last_id=100000000&page_size=200&type=next_page" << ""
        << QStringList{"list:array+", "list[0].tucao_id:numtext", "list[0].content:string", "list[0].user_id:numtext",
                       "list[0].nickname:string", "list[0].height:int", "list[0].width:int", "list[0].x:int",
                       "list[0].y:int", "list[0].color:int", "list[0].back:int", "list[0].ceate_time:int"};
    QTest::newRow("add_tucao") << "POST" << "ios/pad/add_tucao.php"
                               << "image_id={page}&content=abc&color=0&back=0&create_time=1&x=1&y=1&w=50&h=20"
                               << "reader" << (envelopeB + QStringList{"tucao_id:numtext"});
    QTest::newRow("edit_tucao") << "GET" << "ios/pad/edit_tucao.php"
                                << "tucao_id={ownTucao}&x=5&y=6&width=70&height=20" << "reader" << envelopeB;
    QTest::newRow("delete_tucao") << "GET" << "ios/pad/delete_tucao.php" << "tucao_id={ownTucao2}&comic_id={free}"
                                  << "reader" << envelopeB;
    QTest::newRow("image_log") << "POST" << "ios/pad/image_log.php"
                               << "image_ids=eyJjb3VudCI6IjEiLCJjMTAxIjp7ImkxIjoiMF8xIn19" << "reader"
                               << QStringList{"code:int"};
    QTest::newRow("buyChapter/buy") << "GET" << "v3/app/ios/pad/buyChapter/buy" << "comicId={paid}&chapter=%5B%5D"
                                    << "reader" << envelopeA;
    QTest::newRow("buy_chapter.php") << "POST" << "ios/pad/buy_chapter.php" << "comic_id={paid}&chapter=[]"
                                     << "reader" << envelopeB;
    QTest::newRow("grade get") << "GET" << "ios/pad/grade.php" << "act=get&comic_id={free}&grade=0" << ""
                               << (envelopeB + QStringList{"count:int", "score:string"});
    QTest::newRow("ticket get") << "POST" << "ios/pad/ticket.php" << "act=get&comic_id={free}&ticket_num=0"
                                << "member" << (envelopeB + QStringList{"ticket:int"});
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
    for (const QString& pair : fill(params).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        pairs.append({pair.left(eq), pair.mid(eq + 1)});
    }
    SiteAnswer a;
    if (method == QLatin1String("GET")) {
        a = client.get(path, pairs);
    } else {
        for (auto& p : pairs) // the form encoder escapes; give it the plain text
            p.second = QUrl::fromPercentEncoding(p.second.toUtf8());
        a = client.post(path, pairs);
    }
    QCOMPARE(a.status, 200);
    QVERIFY2(a.isJsonObject, a.body.left(200).constData());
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
    QCOMPARE(a.status, 405);
    QVERIFY(a.code() < 0);
    QVERIFY(a.json.value(QStringLiteral("message")).isString());
    const SiteAnswer b = client.post(QStringLiteral("v3/app/ios/pad/buyChapter/buy"),
                                     {{QStringLiteral("comicId"), m_tokens.value(QStringLiteral("paid"))}});
    QCOMPARE(b.code(), 1);
    QVERIFY(b.stateCode() < 0);
}

void TestProtocol::unknownPathIsA404()
{
    const SiteAnswer a = m_fx.client().get(QStringLiteral("ios/pad/nothing_here.php"));
    QCOMPARE(a.status, 404);
    QVERIFY(!a.isJsonObject);
}

QTEST_MAIN(TestProtocol)
#include "tst_protocol.moc"
