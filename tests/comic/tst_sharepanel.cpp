// The comic page's share panel against the stand-in site and the sharing
// client's outbox: each platform button posts once with the panel's text,
// the platform's title and link; an empty text sends the default text; the
// links resolve on the site; a failed share tells the reader and the panel
// closes only after the client has answered.

#include "ComicPageFixture.h"
#include "support/Person.h"

#include "comic/VEXOComposeTextView.h"
#include "comic/VEXORootCommentOrShareView.h"
#include "platform/ImageButton.h"
#include "platform/Label.h"
#include "platform/OutsideServiceSettings.h"
#include "platform/ShareClient.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>

using namespace comictest;

namespace {

// The tag under which panel() finds the share panel in the root window. Because the lookup runs on
// every call, a panel that has closed and been deleted reads as null.
constexpr int kSharePanelTag = 999999;

// Reads the share client's outbox file as one JSON object per non-blank line. If the file cannot
// be opened, the result is an empty list, so a count taken before the first post starts at zero. A
// line that is not valid JSON becomes an empty object.
QList<QJsonObject> outbox()
{
    QList<QJsonObject> posts;
    QFile file(platform::ShareClient::outboxFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return posts;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            posts.append(QJsonDocument::fromJson(line).object());
    }
    return posts;
}

// The body and status of a GET on the stand-in.
std::pair<int, QString> fetch(const QString& url)
{
    // A local manager is used for each call, and the wait is capped at 10 s. On timeout the result
    // is {0, empty}, which fails both the 200 and the 404 comparisons in shareLinksResolve.
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!done.wait(10000))
        return { 0, QString() };
    // A reply that carries no HTTP status, such as a refused connection, converts to 0 here.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString body = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return { status, body };
}

} // namespace

// Every test works on the same comic, picked once in initTestCase. cleanup deletes the panel and
// the page and empties the storage folder, so the next openShare builds a fresh page.
class TestSharePanel : public QObject {
    Q_OBJECT
    Fixture m_f;
    QPointer<VEXOComicHomePageView> m_page;
    QString m_comicId;
    QString m_comicName;

    VEXORootCommentOrShareView* panel()
    {
        return qobject_cast<VEXORootCommentOrShareView*>(platform::viewWithTag(&m_f.root.window, kSharePanelTag));
    }

    // Returns null if the page did not open, its share button is hidden, or the tap failed. The
    // panel is found by its tag only after the tap.
    VEXORootCommentOrShareView* openShare()
    {
        m_page = m_f.openPage(m_comicId);
        if (!m_page || !m_page->shareButton()->isVisible())
            return nullptr;
        if (!person::tap(m_page->shareButton()))
            return nullptr;
        return panel();
    }

    QString link() const { return m_f.site->baseUrl().toString() + QStringLiteral("m/c/") + m_comicId; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_f.start());
        m_comicId = m_f.site->comicIds().at(1);
        m_comicName = m_f.site->comic(m_comicId)->name;
    }
    void cleanupTestCase() { m_f.stop(); }
    void cleanup()
    {
        dismissAlerts();
        // Undoes failedShareTellsTheReader's folder under a plain file, so later shares and
        // outbox() reads do not use that path.
        platform::OutsideServiceSettings::setStorageFolder(QString());
        delete panel();
        delete m_page;
    }

    void eachPlatformPostsOnce_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("titled");
        QTest::addColumn<bool>("linked");
        // The last two columns say whether the platform's entry under "extra" carries a title and
        // a url. The "sina" row expects neither, and the "renren" row expects only the url.
        QTest::newRow("WeChat moments") << 888 << QStringLiteral("wxtimeline") << true << true;
        QTest::newRow("WeChat chat") << 889 << QStringLiteral("wxsession") << true << true;
        QTest::newRow("Qzone") << 890 << QStringLiteral("qzone") << true << true;
        QTest::newRow("QQ") << 891 << QStringLiteral("qq") << true << true;
        QTest::newRow("Sina Weibo") << 892 << QStringLiteral("sina") << false << false;
        QTest::newRow("Renren") << 893 << QStringLiteral("renren") << false << true;
    }
    void eachPlatformPostsOnce()
    {
        QFETCH(int, tag);
        QFETCH(QString, platform);
        QFETCH(bool, titled);
        QFETCH(bool, linked);
        QPointer<VEXORootCommentOrShareView> share = openShare();
        QVERIFY(share);
        QCOMPARE(share->geometry(), QRect(84, 362, 600, 300));
        QCOMPARE(share->titleBar()->titleLabel()->text(), QStringLiteral("分享"));
        QVERIFY(!share->titleBar()->cancelButton()->isVisible());
        const QString text = QStringLiteral("我在用墨狐社漫画ipad版看《%1》,ipad也能看漫画，客户端下载地址：").arg(m_comicName)
            + m_f.site->baseUrl().toString() + QStringLiteral("z/app/mobile/ipad.html");
        QCOMPARE(share->textView()->toPlainText(), text);

        // The count is taken first, so exactly one new post is checked whatever earlier tests left
        // in the outbox.
        const qsizetype before = outbox().size();
        QSignalSpy answered(share.data(), &VEXORootCommentOrShareView::shareAnswered);
        QVERIFY(person::tap(share->platformButton(tag)));
        // The answer can be emitted during the tap itself. The spy is checked before waiting,
        // because wait() only returns on a new emission and would time out.
        QVERIFY(!answered.isEmpty() || answered.wait(5000));
        QCOMPARE(answered.first().first().toInt(), 200);
        // The panel closes only after the answer, so its deletion is polled rather than checked at
        // once.
        QTRY_VERIFY(!share);

        const QList<QJsonObject> posts = outbox();
        QCOMPARE(posts.size(), before + 1);
        const QJsonObject post = posts.last();
        QCOMPARE(post.value(QStringLiteral("platforms")).toArray(), QJsonArray { platform });
        QCOMPARE(post.value(QStringLiteral("text")).toString(), text);
        QVERIFY(!post.value(QStringLiteral("image")).toString().isEmpty());
        const QJsonObject extra = post.value(QStringLiteral("extra")).toObject().value(platform).toObject();
        QCOMPARE(extra.value(QStringLiteral("title")).toString(),
            titled ? QStringLiteral("墨狐社漫画:《%1》").arg(m_comicName) : QString());
        QCOMPARE(extra.value(QStringLiteral("url")).toString(), linked ? link() : QString());
        QCOMPARE(extra.value(QStringLiteral("appName")).toString(),
            platform == QLatin1String("renren") ? QStringLiteral("墨狐社漫画HD") : QString());
        QVERIFY(platform::AlertView::visibleAlerts().isEmpty());
    }

    // An emptied text sends the default text, its address without scheme;
    // the WeChat handler is given the id from the settings, and its secret
    // reaches no log.
    void emptyTextSendsTheDefault()
    {
        platform::OutsideServiceSettings::setValue(QStringLiteral("WeChatAppId"), QStringLiteral("wxsetting42"));
        platform::OutsideServiceSettings::setValue(QStringLiteral("WeChatAppSecret"), QStringLiteral("s3cret-wx-7781"));
        // The list is static because the handler must be a capture-less lambda to convert to a
        // plain function pointer.
        static QStringList logged;
        logged.clear();
        // Every message logged while the share runs is collected here, so the loop below can scan
        // them all for the secret value.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { logged.append(text); });
        QPointer<VEXORootCommentOrShareView> share = openShare();
        QVERIFY(share);
        share->textView()->clear();
        QSignalSpy answered(share.data(), &VEXORootCommentOrShareView::shareAnswered);
        QVERIFY(person::tap(share->platformButton(889)));
        QVERIFY(!answered.isEmpty() || answered.wait(5000));
        const QString address = m_f.site->baseUrl().toString().mid(QStringLiteral("http://").size())
            + QStringLiteral("z/app/mobile/ipad.html");
        QCOMPARE(outbox().last().value(QStringLiteral("text")).toString(),
            QStringLiteral("我在用墨狐社漫画ipad版看《%1》,ipad也能看漫画，客户端下载地址：").arg(m_comicName) + address);
        qInstallMessageHandler(previous);
        QVERIFY(platform::ShareClient::shared().handleOpenURL(QUrl(QStringLiteral("wxsetting42://oauth"))));
        QVERIFY(logged.contains(QStringLiteral("分享成功！")));
        for (const QString& line : std::as_const(logged))
            QVERIFY2(!line.contains(QStringLiteral("s3cret-wx-7781")), qPrintable(line));
        platform::OutsideServiceSettings::setValue(QStringLiteral("WeChatAppId"), QString());
        platform::OutsideServiceSettings::setValue(QStringLiteral("WeChatAppSecret"), QString());
    }

    // The comic links that shares carry answer on the site with the comic.
    void shareLinksResolve_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("link") << QStringLiteral("m/c/%1");
        QTest::newRow("partner page") << QStringLiteral("m/%1.html");
    }
    void shareLinksResolve()
    {
        QFETCH(QString, suffix);
        const auto [status, body] = fetch(m_f.site->baseUrl().toString() + suffix.arg(m_comicId));
        QCOMPARE(status, 200);
        QVERIFY(body.contains(m_comicName.toHtmlEscaped()));
        // An id with no comic must answer 404. This shows the 200 above came from the comic's own
        // page and not from a catch-all.
        QCOMPARE(fetch(m_f.site->baseUrl().toString() + suffix.arg(QStringLiteral("999999999"))).first, 404);
    }

    // A share the client cannot deliver tells the reader; the panel waits
    // for the answer before it closes, and takes no second share meanwhile.
    void failedShareTellsTheReader()
    {
        // The temporary file is a regular file, so a folder path beneath it cannot be created. The
        // client's outbox write therefore fails, and the answer is expected to be 500.
        QTemporaryFile blocker;
        QVERIFY(blocker.open());
        platform::OutsideServiceSettings::setStorageFolder(blocker.fileName() + QStringLiteral("/outbox/"));
        QPointer<VEXORootCommentOrShareView> share = openShare();
        QVERIFY(share);
        QSignalSpy answered(share.data(), &VEXORootCommentOrShareView::shareAnswered);
        // The state between the tap and the client's answer is what this
        // looks at: the tap goes straight to the button, so that no answer
        // can come in between.
        QTest::mouseClick(share->platformButton(891), Qt::LeftButton);
        // The panel is still present right after the click, before any answer arrives.
        QVERIFY(share);
        QVERIFY(share->isSharing());
        QVERIFY(!share->isClosing());
        // Another platform's button is disabled while sharing, which is how a second share is kept
        // out until the answer arrives.
        QVERIFY(!share->platformButton(892)->isEnabled());
        QVERIFY(answered.wait(5000));
        // Exactly one answer is expected for the single tap.
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.first().first().toInt(), 500);
        QVERIFY(topAlert());
        QCOMPARE(topAlert()->message(), QStringLiteral("分享失败"));
        QTRY_VERIFY(!share);
    }

    // The close button and the page going both take the panel away once.
    void closeOnce()
    {
        QPointer<VEXORootCommentOrShareView> share = openShare();
        QVERIFY(share);
        // The back button starts the close. The two calls that follow repeat the close on a panel
        // already closing, and the panel must still go away only once.
        QVERIFY(person::tap(share->titleBar()->backButton()));
        QVERIFY(share->isClosing());
        share->backLastpage();
        m_page->removeRootCommentOrShareView();
        QTRY_VERIFY(!share);

        share = openShare();
        QVERIFY(share);
        // Deleting the page while its panel is open must also start the panel's close.
        delete m_page;
        QVERIFY(share->isClosing());
        QTRY_VERIFY(!share);
    }
};

QTEST_MAIN(TestSharePanel)
#include "tst_sharepanel.moc"
