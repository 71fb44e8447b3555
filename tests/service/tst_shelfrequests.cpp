#include "service/VEXOBookShelfInfoSynchronizationService.h"
#include "service/VEXOCheckComicUpdateService.h"
#include "model/VEXOReplyValue.h"
#include "support/TestHome.h"

#include <devsite/DevSite.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

// The two shelf requests against the stand-in site, run blocking on a worker
// as the update check runs them: what the site receives, byte for byte after
// its form decoding, and what the request makes of the answer.

namespace {

// Runs `body` on a new thread while the main thread's event loop (and with
// it the site) keeps running.
void onWorker(const std::function<void()>& body)
{
    std::unique_ptr<QThread> worker(QThread::create(body));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    QVERIFY(worker->wait(1000));
}

// Appends to `records` one record the site cannot use (an id of Chinese
// characters), placed so that the Base64 text of the whole holds "+" and
// "/", the two Base64 characters a form body must escape.
QString withAwkwardBase64(const QString& records)
{
    for (int pad = 0; pad < 3; ++pad) {
        const QString text = records + QString(pad, QLatin1Char('x')) + QStringLiteral("举丿|add|1||");
        const QByteArray b64 = text.toUtf8().toBase64();
        if (b64.contains('+') && b64.contains('/'))
            return text;
    }
    return {};
}

} // namespace

class TestShelfRequests : public QObject {
    Q_OBJECT
    QTemporaryDir m_siteData;
    devsite::DevSite m_site;
    std::unique_ptr<testsupport::TestHome> m_home;

    VEXOHttpBaseWebService::CommonItems commonItems(const std::optional<QString>& key = std::nullopt) const
    {
        VEXOHttpBaseWebService::CommonItems items;
        items.webServiceUrlBase = m_site.appBaseUrl().toString();
        items.key = key;
        items.version = QStringLiteral("7");
        items.deviceId = QStringLiteral("device-1");
        return items;
    }

    devsite::RequestRecord lastRequestTo(const QString& path) const
    {
        const QList<devsite::RequestRecord> log = m_site.requestLog();
        for (auto it = log.crbegin(); it != log.crend(); ++it) {
            if (it->path == path)
                return *it;
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_siteData.isValid());
        QVERIFY2(m_site.start(0, m_siteData.path()), qPrintable(m_site.errorString()));
        m_home = std::make_unique<testsupport::TestHome>();
    }

    void checkSendsItsRecordsUnchanged()
    {
        // Ids that a form body would mangle if it were not escaped.
        const QStringList ids { "a+b", "c&d=e", "漫画 1" };
        const QStringList times { "100", "200", "300" };
        std::optional<QJsonObject> data;
        QString error;
        onWorker([&] {
            VEXOCheckComicUpdateService service;
            service.setCommonItems(commonItems());
            service.setComicIdList(ids);
            service.setUpdateTimeList(times);
            service.synchronousRequest();
            error = service.error();
            data = service.data();
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const devsite::RequestRecord sent = lastRequestTo("ios/pad/check_update.php");
        QCOMPARE(sent.method, QString("POST"));
        QCOMPARE(sent.form.value("post_data"), QString("a+b|100||c&d=e|200||漫画 1|300||"));
        QVERIFY(!sent.query.contains("post_data"));
        // The site knows none of them: a reply without news.
        QVERIFY(data.has_value());
        QVERIFY(VEXOReplyValue::list(*data, "data").isEmpty());
    }

    void syncSendsBase64ThatSurvivesTheFormBody()
    {
        const devsite::DemoAccount reader = m_site.account("reader");
        const QString key = m_site.loginKey("reader");
        QVERIFY(!key.isEmpty());
        const QStringList comics = m_site.comicIds();
        const QString first = comics.at(0);
        const QString second = comics.at(1);
        const QString records
            = withAwkwardBase64(first + "|add|1700000000||" + second + "|add|1700000001||");
        QVERIFY(!records.isEmpty());

        std::optional<QJsonObject> data;
        QString error;
        onWorker([&] {
            VEXOBookShelfInfoSynchronizationService service;
            service.setCommonItems(commonItems(key));
            service.setComicIdsDate(records);
            service.synchronousRequest();
            error = service.error();
            data = service.data();
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));

        const devsite::RequestRecord sent = lastRequestTo("ios/pad/fav.php");
        QCOMPARE(sent.form.value("data"), QString::fromLatin1(records.toUtf8().toBase64()));
        QVERIFY(sent.keyPresent);
        QCOMPARE(sent.userId, reader.userId);

        // The site read the records: the two comics are on the reader's web
        // shelf and in the answer.
        QVERIFY(data.has_value());
        QCOMPARE(VEXOReplyValue::integer(*data, "code"), 1);
        QStringList answered;
        for (const QJsonValue& row : VEXOReplyValue::list(*data, "data"))
            answered << VEXOReplyValue::text(VEXOReplyValue::object(row), "comic_id");
        QVERIFY(answered.contains(first));
        QVERIFY(answered.contains(second));
        const QStringList stored = m_site.webShelf(reader.userId);
        QVERIFY(stored.contains(first));
        QVERIFY(stored.contains(second));
    }
};

QTEST_GUILESS_MAIN(TestShelfRequests)
#include "tst_shelfrequests.moc"
