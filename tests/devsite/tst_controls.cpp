// The test controls: the request log, fault modes per path and the clock
// offset, through the C++ side and the "__control/" paths.

#include "SiteClient.h"

#include <QElapsedTimer>
#include <QStringDecoder>
#include <QTest>

// The whole class shares one site, started once in initTestCase. init clears its faults and
// request log before each test function and each faultModes row, so no fault or log entry carries
// over to the next.
class TestControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void requestLogKeepsRequestsWithoutSecrets();
    void requestLogCountsConcurrentRequests();
    void controlPathsExistOnlyWithTestControls();
    void faultModes_data();
    void faultModes();
    void faultCountAndPrefix();
    void faultOfOneParameter();
    void faultsThroughTheControlPath();
    void clockOffsetMovesTheSitesTimes();

private:
    // The shared site has test controls. Tests that need a site without them start their own
    // fixture.
    SiteFixture m_fx;
    // m_chapter and m_pageCount are the first chapter of the first kind-0 comic and its page
    // count, read once. The fault tests compare replies against this normal page count.
    QString m_chapter;
    int m_pageCount = 0;
};

void TestControls::initTestCase()
{
    // errorString goes into the failure message so that a failed start says why.
    QVERIFY2(m_fx.start(), qPrintable(m_fx.site.errorString()));
    const auto comic = m_fx.site.comic(m_fx.site.comicIdsOfKind(0).first());
    m_chapter = comic->chapters.first().chapterId;
    m_pageCount = comic->chapters.first().pageCount;
}

void TestControls::init()
{
    m_fx.site.clearFaults();
    m_fx.site.clearRequestLog();
}

void TestControls::requestLogKeepsRequestsWithoutSecrets()
{
    // Because init cleared the log, the two requests below are the only entries expected in it.
    SiteClient reader = m_fx.client(QStringLiteral("reader"));
    reader.get(QStringLiteral("ios/pad/login.php"), {{QStringLiteral("username"), QStringLiteral("reader")},
                                                     {QStringLiteral("password"), QStringLiteral("reader123")}});
    reader.post(QStringLiteral("ios/pad/comment_add.php"), {{QStringLiteral("thread_id"), QStringLiteral("700101")},
                                                           {QStringLiteral("content"), QStringLiteral("日志 & 测试")}});
    const QList<devsite::RequestRecord> log = m_fx.site.requestLog();
    QCOMPARE(log.size(), 2);
    const devsite::RequestRecord& login = log.at(0);
    QCOMPARE(login.method, QStringLiteral("GET"));
    QCOMPARE(login.path, QStringLiteral("ios/pad/login.php"));
    QCOMPARE(login.query.value(QStringLiteral("username")), QStringLiteral("reader"));
    // password and key are replaced by "<redacted>", while keyPresent still records that a key was
    // sent. android_id, which the client adds itself, is kept as sent.
    QCOMPARE(login.query.value(QStringLiteral("password")), QStringLiteral("<redacted>"));
    QCOMPARE(login.query.value(QStringLiteral("key")), QStringLiteral("<redacted>"));
    QCOMPARE(login.query.value(QStringLiteral("android_id")), QStringLiteral("test-device-0001"));
    QVERIFY(login.keyPresent);
    // The login record carries the reader account's user id.
    QCOMPARE(login.userId, m_fx.site.account(QStringLiteral("reader")).userId);
    // timeMs is wall-clock milliseconds; one minute of slack allows for a slow machine.
    QVERIFY(qAbs(login.timeMs - QDateTime::currentMSecsSinceEpoch()) < 60000);
    const devsite::RequestRecord& comment = log.at(1);
    QCOMPARE(comment.method, QStringLiteral("POST"));
    // A POST's form fields are logged apart from its query. The non-ASCII text containing "&"
    // comes through the form encoding unchanged.
    QVERIFY(!comment.query.contains(QStringLiteral("content")));
    QCOMPARE(comment.form.value(QStringLiteral("content")), QStringLiteral("日志 & 测试"));

    // The same log as JSON on the control path; control requests are not logged.
    const SiteAnswer a = m_fx.client().get(QStringLiteral("__control/log"));
    const QJsonArray requests = a.json.value(QStringLiteral("requests")).toArray();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).toObject().value(QStringLiteral("form")).toObject().value(QStringLiteral("content")).toString(),
             QStringLiteral("日志 & 测试"));
    // The whole JSON body is searched, so the password must not appear in it anywhere.
    QVERIFY(!a.body.contains("reader123"));
    // The log still holds two entries after the control request, so control paths are not logged.
    QCOMPARE(m_fx.site.requestLog().size(), 2);
}

void TestControls::requestLogCountsConcurrentRequests()
{
    // A 1000 ms delay keeps each request open inside the site long enough for all four to overlap.
    devsite::FaultRule slow;
    slow.mode = devsite::Fault::Delay;
    slow.delayMs = 1000; // long enough for all four to arrive on a busy machine
    m_fx.site.setFault(QStringLiteral("ios/pad/hot_keywords.php"), slow);
    QNetworkAccessManager manager;
    QList<QNetworkReply*> replies;
    // A plain QNetworkAccessManager is used instead of SiteClient so that the four gets run in
    // parallel. Qt opens up to six connections per host, which is enough for four.
    for (int i = 0; i < 4; ++i)
        replies.append(manager.get(QNetworkRequest(QUrl(m_fx.site.appBaseUrl().toString() + QStringLiteral("ios/pad/hot_keywords.php?num=3&")))));
    for (QNetworkReply* r : replies) {
        if (!r->isFinished())
            QVERIFY(QTest::qWaitFor([r] { return r->isFinished(); }, 5000));
        QCOMPARE(r->error(), QNetworkReply::NoError);
        r->deleteLater();
    }
    // Each record stores how many requests and connections were open when it arrived. The peak of
    // requests in flight must be exactly 4; connections are only bounded from below.
    int peakInFlight = 0;
    int peakConnections = 0;
    for (const devsite::RequestRecord& rec : m_fx.site.requestLog()) {
        peakInFlight = qMax(peakInFlight, rec.inFlight);
        peakConnections = qMax(peakConnections, rec.connections);
    }
    QCOMPARE(peakInFlight, 4);
    QVERIFY(peakConnections >= 4);
}

void TestControls::controlPathsExistOnlyWithTestControls()
{
    // This second site starts with seed 1 and its test controls turned off.
    SiteFixture plain;
    QVERIFY(plain.start(1, false));
    // Without controls these paths do not exist: both give 404 and the clock offset stays 0. The
    // shared site, which has controls, answers the log with 200.
    QCOMPARE(plain.client().get(QStringLiteral("__control/log")).status, 404);
    QCOMPARE(plain.client().get(QStringLiteral("__control/clock"), {{QStringLiteral("offset"), QStringLiteral("99")}}).status, 404);
    QCOMPARE(plain.site.clockOffset(), qint64(0));
    QCOMPARE(m_fx.client().get(QStringLiteral("__control/log")).status, 200);
}

void TestControls::faultModes_data()
{
    // Each row holds a mode name for the control path, an amount whose meaning depends on the
    // mode, and a pattern. The amount is pages removed for short-pages, pages added for
    // long-pages, MB for large and ms per byte for drip. The pattern is the id template for
    // unsafe-id or the field name for drop-field.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("delay") << "delay" << 0 << "";
    QTest::newRow("http500") << "http500" << 0 << "";
    QTest::newRow("http404") << "http404" << 0 << "";
    QTest::newRow("reset") << "reset" << 0 << "";
    QTest::newRow("invalid-utf8") << "invalid-utf8" << 0 << "";
    QTest::newRow("numbers") << "numbers" << 0 << "";
    // The two unsafe-id rows differ only in pattern: empty gives ids starting "../", "a/%1" gives
    // ids starting "a/".
    QTest::newRow("unsafe-id ../") << "unsafe-id" << 0 << "";
    QTest::newRow("unsafe-id slash") << "unsafe-id" << 0 << "a/%1";
    QTest::newRow("short-pages") << "short-pages" << 3 << "";
    QTest::newRow("long-pages") << "long-pages" << 2 << "";
    QTest::newRow("not-json") << "not-json" << 0 << "";
    QTest::newRow("array-root") << "array-root" << 0 << "";
    QTest::newRow("truncated") << "truncated" << 0 << "";
    QTest::newRow("wrong-shape") << "wrong-shape" << 0 << "";
    QTest::newRow("large") << "large" << 2 << "";
    QTest::newRow("drip") << "drip" << 2 << "";
    QTest::newRow("drop-field") << "drop-field" << 0 << "location";
}

void TestControls::faultModes()
{
    QFETCH(QString, mode);
    QFETCH(int, amount);
    QFETCH(QString, pattern);
    const QString path = QStringLiteral("ios/pad/chapter_127.php");
    // The fault is set through the control path, so every mode name is also parsed there. ms is
    // 400 only for delay. The pattern is percent-encoded by hand because it may contain "/" or
    // "%".
    const SiteAnswer setting = m_fx.client().get(
        QStringLiteral("__control/fault"),
        {{QStringLiteral("path"), path}, {QStringLiteral("mode"), mode}, {QStringLiteral("amount"), QString::number(amount)},
         {QStringLiteral("ms"), mode == QLatin1String("delay") ? QStringLiteral("400") : QStringLiteral("0")},
         {QStringLiteral("pattern"), QString::fromLatin1(QUrl::toPercentEncoding(pattern))}});
    QCOMPARE(setting.json.value(QStringLiteral("ok")).toBool(), true);

    QElapsedTimer timer;
    timer.start();
    // webp=0 asks for the normal page list, whose length m_pageCount is the baseline.
    const SiteAnswer a = m_fx.client().get(path, {{QStringLiteral("chapter_id"), m_chapter}, {QStringLiteral("webp"), QStringLiteral("0")}});
    const qint64 elapsed = timer.elapsed();
    const QJsonArray pages = a.json.value(QStringLiteral("data")).toArray();

    if (mode == QLatin1String("delay")) {
        // 390 ms instead of 400 leaves room for timer granularity.
        QVERIFY(elapsed >= 390);
        QCOMPARE(pages.size(), m_pageCount);
    } else if (mode == QLatin1String("http500") || mode == QLatin1String("http404")) {
        QCOMPARE(a.status, mode == QLatin1String("http500") ? 500 : 404);
        // Error statuses come back as an HTML page, not JSON.
        QVERIFY(a.contentType.startsWith("text/html"));
        QVERIFY(a.body.contains("<html>"));
    } else if (mode == QLatin1String("reset")) {
        QVERIFY(a.error != QNetworkReply::NoError);
        // reset ends the connection, so the client sees a network error and no body.
        QVERIFY(a.body.isEmpty());
    } else if (mode == QLatin1String("invalid-utf8")) {
        QCOMPARE(a.status, 200);
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(a.body);
        // The body must fail UTF-8 decoding yet still decode to some text, so the bad bytes sit
        // inside otherwise readable content.
        QVERIFY(decoder.hasError());
        QVERIFY(!text.isEmpty());
    } else if (mode == QLatin1String("numbers")) {
        // numbers mode sends image_id as a JSON number instead of a string.
        QVERIFY(pages.first().toObject().value(QStringLiteral("image_id")).isDouble());
    } else if (mode == QLatin1String("unsafe-id")) {
        const QString id = pages.first().toObject().value(QStringLiteral("image_id")).toString();
        QVERIFY2(pattern.isEmpty() ? id.startsWith(QStringLiteral("../")) : id.startsWith(QStringLiteral("a/")), qPrintable(id));
    } else if (mode == QLatin1String("short-pages")) {
        // With 10 pages, for example, short-pages 3 lists 7 and long-pages 2 lists 12.
        QCOMPARE(pages.size(), m_pageCount - 3);
    } else if (mode == QLatin1String("long-pages")) {
        QCOMPARE(pages.size(), m_pageCount + 2);
        // The extra pages are served too.
        const SiteAnswer image = m_fx.client().fetch(QUrl(pages.last().toObject().value(QStringLiteral("location")).toString()));
        // The added page's location must lead to a real image, not a 404.
        QCOMPARE(image.status, 200);
        QVERIFY(!QImage::fromData(image.body).isNull());
    } else if (mode == QLatin1String("not-json")) {
        QCOMPARE(a.status, 200);
        // Status 200 but not a JSON object: the body cannot be parsed as one.
        QVERIFY(!a.isJsonObject);
    } else if (mode == QLatin1String("array-root")) {
        QVERIFY(!a.isJsonObject);
        QVERIFY(QJsonDocument::fromJson(a.body).isArray());
    } else if (mode == QLatin1String("truncated")) {
        QCOMPARE(a.status, 200);
        QVERIFY(!a.isJsonObject);
        // The truncated body still starts with "{", so it is cut-off JSON rather than other text.
        QVERIFY(a.body.startsWith("{"));
    } else if (mode == QLatin1String("wrong-shape")) {
        // Valid JSON of the right root, but its list is an object now.
        QVERIFY(a.isJsonObject);
        // The list turns into an object keyed "0", "1", ... with as many entries as there are
        // pages.
        const QJsonObject data = a.json.value(QStringLiteral("data")).toObject();
        QCOMPARE(data.size(), m_pageCount);
        QVERIFY(data.value(QStringLiteral("0")).toObject().contains(QStringLiteral("image_id")));
    } else if (mode == QLatin1String("large")) {
        // At least `amount` MB of valid JSON, the page list repeated.
        QVERIFY(a.body.size() >= 2 * 1024 * 1024);
        QVERIFY(a.isJsonObject);
        QVERIFY(pages.size() > m_pageCount);
        // The list is made of whole copies of the page list: its length is a multiple of
        // m_pageCount, and entry m_pageCount repeats entry 0.
        QCOMPARE(pages.size() % m_pageCount, 0);
        QCOMPARE(pages.at(m_pageCount), pages.at(0));
    } else if (mode == QLatin1String("drip")) {
        // Whole, but slow: at least a hundred bytes at 2 ms each.
        QCOMPARE(a.status, 200);
        // Drip delivers the whole list, just slowly: 100 bytes at 2 ms each is 200 ms.
        QCOMPARE(pages.size(), m_pageCount);
        QVERIFY2(elapsed >= 200, qPrintable(QString::number(elapsed)));
    } else if (mode == QLatin1String("drop-field")) {
        QCOMPARE(pages.size(), m_pageCount);
        // drop-field removes only the named field from each page; image_id stays.
        QVERIFY(!pages.first().toObject().contains(QStringLiteral("location")));
        QVERIFY(pages.first().toObject().contains(QStringLiteral("image_id")));
    }
}

void TestControls::faultCountAndPrefix()
{
    // count 2 makes the fault fire on two requests and then lapse. The trailing "*" matches any
    // path under img/page/.
    devsite::FaultRule once;
    once.mode = devsite::Fault::Http500;
    once.count = 2;
    m_fx.site.setFault(QStringLiteral("img/page/*"), once);
    const QString url = m_fx.site.chapter(m_chapter)->pages.first().url;
    SiteClient client = m_fx.client();
    QCOMPARE(client.fetch(QUrl(url)).status, 500);
    QCOMPARE(client.fetch(QUrl(url)).status, 500);
    const SiteAnswer third = client.fetch(QUrl(url));
    QCOMPARE(third.status, 200);
    // The third fetch gets through and returns a decodable image.
    QVERIFY(!QImage::fromData(third.body).isNull());
    // Other paths were never touched.
    QCOMPARE(client.get(QStringLiteral("ios/pad/hot_keywords.php")).status, 200);
}

// A fault set for one value of a parameter hits only the requests that
// carry it, before the path's own fault.
void TestControls::faultOfOneParameter()
{
    // A rule keyed by the path plus "?num=3" and a rule for the bare path. A request with num=3
    // gets 500 from the parameter rule even though the path rule also matches; other values get
    // the path rule's 404.
    devsite::FaultRule broken;
    broken.mode = devsite::Fault::Http500;
    m_fx.site.setFault(QStringLiteral("ios/pad/hot_keywords.php?num=3"), broken);
    devsite::FaultRule gone;
    gone.mode = devsite::Fault::Http404;
    m_fx.site.setFault(QStringLiteral("ios/pad/hot_keywords.php"), gone);
    SiteClient client = m_fx.client();
    QCOMPARE(client.get(QStringLiteral("ios/pad/hot_keywords.php"), {{QStringLiteral("num"), QStringLiteral("3")}}).status,
        500);
    QCOMPARE(client.get(QStringLiteral("ios/pad/hot_keywords.php"), {{QStringLiteral("num"), QStringLiteral("4")}}).status,
        404);
    // A default FaultRule on the path clears that rule, so num=4 gets through again.
    m_fx.site.setFault(QStringLiteral("ios/pad/hot_keywords.php"), devsite::FaultRule());
    QCOMPARE(client.get(QStringLiteral("ios/pad/hot_keywords.php"), {{QStringLiteral("num"), QStringLiteral("4")}}).status,
        200);
}

void TestControls::faultsThroughTheControlPath()
{
    SiteClient control = m_fx.client();
    // An unknown mode is refused with 400 before any fault is set.
    QCOMPARE(control.get(QStringLiteral("__control/fault"), {{QStringLiteral("path"), QStringLiteral("x")},
                                                             {QStringLiteral("mode"), QStringLiteral("explode")}}).status, 400);
    control.get(QStringLiteral("__control/fault"), {{QStringLiteral("path"), QStringLiteral("ios/pad/hot_keywords.php")},
                                                    {QStringLiteral("mode"), QStringLiteral("http500")}});
    // Without a count the fault stays until cleared.
    QCOMPARE(control.get(QStringLiteral("ios/pad/hot_keywords.php")).status, 500);
    // The second 500 shows the fault did not lapse after one use.
    QCOMPARE(control.get(QStringLiteral("ios/pad/hot_keywords.php")).status, 500);
    // Clearing through the control path removes the rule, as clearFaults does on the C++ side.
    control.get(QStringLiteral("__control/faults/clear"));
    QCOMPARE(control.get(QStringLiteral("ios/pad/hot_keywords.php")).status, 200);
}

void TestControls::clockOffsetMovesTheSitesTimes()
{
    SiteClient client = m_fx.client();
    const QString comicId = m_fx.site.comicIdsOfKind(0).first();
    // Reads the release_time of the first entry in chapter_list from the comic's reply.
    auto releaseOfFirst = [&] {
        return client.get(QStringLiteral("ios/pad/comic_127.php"), {{QStringLiteral("comic_id"), comicId}})
            .json.value(QStringLiteral("chapter_list")).toArray().first().toObject()
            .value(QStringLiteral("release_time")).toInteger();
    };
    const qint64 before = releaseOfFirst();
    // The offset is in seconds: -604800 is seven days back. It moves now() and the release times
    // by the same amount.
    const SiteAnswer set = client.get(QStringLiteral("__control/clock"), {{QStringLiteral("offset"), QStringLiteral("-604800")}});
    QCOMPARE(set.json.value(QStringLiteral("offset")).toInteger(), qint64(-604800));
    QCOMPARE(m_fx.site.clockOffset(), qint64(-604800));
    // One second of slack covers a second boundary passed between the two reads.
    QVERIFY(qAbs(m_fx.site.now() - (QDateTime::currentSecsSinceEpoch() - 604800)) <= 1);
    QCOMPARE(releaseOfFirst(), before - 604800);
    m_fx.site.setClockOffset(0);
    // Setting the offset back to 0 from C++ restores the original times, so the offset is applied
    // when replies are made and is not stored in the content.
    QCOMPARE(releaseOfFirst(), before);
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
