// The reading log: batches of ten distinct pages, the page that fills a batch
// kept for the next, one comic per batch, and the batch as the stand-in site
// decodes it.

#include "reader/VEXOReadLog.h"
#include "reader/VEXOReadLogUploader.h"
#include "state/VEXOAppGlobalData.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

QJsonObject parse(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

} // namespace

class TestReadLog : public QObject {
    Q_OBJECT

private slots:
    void batchJsonIsExact()
    {
        const QString json = VEXOReadLog::batchJson(QStringLiteral("901"),
            { QStringLiteral("0_5120"), QStringLiteral("1_5120") }, { QStringLiteral("i88016"), QStringLiteral("i88017") });
        const QJsonObject expected {
            { QStringLiteral("count"), QStringLiteral("2") },
            { QStringLiteral("c901"),
                QJsonObject { { QStringLiteral("i88016"), QStringLiteral("0_5120") },
                    { QStringLiteral("i88017"), QStringLiteral("1_5120") } } },
        };
        QCOMPARE(parse(json), expected);
    }

    void batchesOfTenDistinctPages_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }
    void batchesOfTenDistinctPages()
    {
        QFETCH(bool, signedIn);
        VEXOReadLog log;
        const QString comic = QStringLiteral("7");
        const QString chapter = QStringLiteral("70");
        for (int i = 0; i < 10; ++i) {
            QVERIFY(!log.addReadPage(comic, i, chapter, QString::number(1000 + i), signedIn));
            // Turning back over a page records it once.
            QVERIFY(!log.addReadPage(comic, 0, chapter, QStringLiteral("1000"), signedIn));
        }
        QCOMPARE(log.keys().size(), 10);
        const std::optional<QString> batch = log.addReadPage(comic, 10, chapter, QStringLiteral("1010"), signedIn);
        QCOMPARE(batch.has_value(), signedIn);
        if (batch) {
            const QJsonObject pages = parse(*batch).value(QStringLiteral("c7")).toObject();
            QCOMPARE(parse(*batch).value(QStringLiteral("count")).toString(), QStringLiteral("10"));
            QCOMPARE(pages.size(), 10);
            QCOMPARE(pages.value(QStringLiteral("i1009")).toString(), QStringLiteral("9_70"));
            QVERIFY(!pages.contains(QStringLiteral("i1010")));
        }
        // The eleventh page starts the next batch instead of being lost.
        QCOMPARE(log.keys(), QStringList { QStringLiteral("10_70") });
        QCOMPARE(log.values(), QStringList { QStringLiteral("i1010") });
    }

    // Pages of several chapters share a batch; another comic closes it under
    // the comic it was read in.
    void oneComicPerBatch()
    {
        VEXOReadLog log;
        QVERIFY(!log.addReadPage(QStringLiteral("1"), 0, QStringLiteral("10"), QStringLiteral("100"), true));
        QVERIFY(!log.addReadPage(QStringLiteral("1"), 0, QStringLiteral("11"), QStringLiteral("110"), true));
        const std::optional<QString> batch
            = log.addReadPage(QStringLiteral("2"), 0, QStringLiteral("20"), QStringLiteral("200"), true);
        QVERIFY(batch);
        const QJsonObject root = parse(*batch);
        QCOMPARE(root.value(QStringLiteral("count")).toString(), QStringLiteral("2"));
        QCOMPARE(root.value(QStringLiteral("c1")).toObject().value(QStringLiteral("i110")).toString(),
            QStringLiteral("0_11"));
        QVERIFY(!root.contains(QStringLiteral("c2")));
        QCOMPARE(log.comicId(), QStringLiteral("2"));
        QCOMPARE(log.takeBatch().has_value(), true);
        QVERIFY(!log.takeBatch());
    }

    // The uploader sends what it is given; the stand-in decodes the Base64
    // form and keeps the batches. Two batches in quick succession both
    // arrive.
    void batchesReachTheSite()
    {
        testsupport::TestHome home;
        testsupport::StandInSite site;
        QVERIFY2(site.start(3, true), qPrintable(site.errorString()));
        // The site keeps batches of signed-in readers only.
        VEXOAppGlobalData::shareAppGlobalData().user().setKey(site.loginKey(QStringLiteral("reader")));
        const QString first = VEXOReadLog::batchJson(QStringLiteral("901"), { QStringLiteral("0_5120") },
            { QStringLiteral("i88016") });
        const QString second = VEXOReadLog::batchJson(QStringLiteral("901"), { QStringLiteral("1_5120") },
            { QStringLiteral("i88017") });
        VEXOReadLogUploader::shared().upload(first);
        VEXOReadLogUploader::shared().upload(second);
        QTRY_COMPARE(site.readLogBatches().size(), 2);
        QCOMPARE(site.readLogBatches().at(0), parse(first));
        QCOMPARE(site.readLogBatches().at(1), parse(second));
        QTRY_COMPARE(VEXOReadLogUploader::shared().inFlight(), 0);
    }
};

QTEST_MAIN(TestReadLog)
#include "tst_readlog.moc"
