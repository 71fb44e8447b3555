// When the download engine asks for a chapter's page list: the next
// chapter's list goes out while the chapter before it still has page images
// on their way, even when no worker is free to take the list's reply, so
// the two transfer slots never wait for a chapter's start. Against the
// stand-in site, whose request log is the witness.

#include "common/VEXOUtility.h"
#include "library/DownloadScreenFixture.h"
#include "library/VEXODownloadManager.h"
#include "platform/NotificationCenter.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "state/VEXOAppGlobalData.h"
#include "support/SyncCount.h"
#include "support/TestHome.h"

#include "devsite/DevSite.h"

#include <QTest>

#include <memory>

class TestDownloadScheduling : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_caseHome;
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<devsite::DevSite> m_site;
    std::unique_ptr<VEXODatabaseManager> m_db;
    std::unique_ptr<VEXODownloadManager> m_engine;
    QStringList m_notices;

    QList<devsite::RequestRecord> pageListRequests(const QString& chapterId) const
    {
        QList<devsite::RequestRecord> list;
        for (const devsite::RequestRecord& r : m_site->requestLog()) {
            if (r.path == QLatin1String("ios/pad/chapter_127.php") && r.query.value("chapter_id") == chapterId)
                list << r;
        }
        return list;
    }

    QList<devsite::RequestRecord> requestsOf(const QString& path) const
    {
        QList<devsite::RequestRecord> list;
        for (const devsite::RequestRecord& r : m_site->requestLog()) {
            if (r.path == path)
                list << r;
        }
        return list;
    }

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_caseHome = std::make_unique<testsupport::TestHome>();
        VEXOAppGlobalData::shareAppGlobalData();
        m_site = std::make_unique<devsite::DevSite>();
        QVERIFY(m_site->start(0, m_caseHome->filePath(QStringLiteral("site")), 1, true));
        qputenv("INKFOX_APP_SERVER", m_site->appBaseUrl().toString().toUtf8());
    }

    void init()
    {
        m_home = std::make_unique<testsupport::TestHome>();
        m_site->clearFaults();
        m_site->clearRequestLog();
        QVERIFY(VEXODatabaseManager::initializeDB(VEXOPersistenceManager::dbFile()));
        m_db = std::make_unique<VEXODatabaseManager>(VEXOPersistenceManager::dbFile());
        m_notices.clear();
        m_engine = std::make_unique<VEXODownloadManager>();
        connect(m_engine.get(), &VEXODownloadManager::statusBarNotice, this,
            [this](const QString& text) { m_notices << text; });
    }

    void cleanup()
    {
        testsupport::syncs::stop();
        if (m_engine) {
            QTRY_COMPARE_WITH_TIMEOUT(m_engine->operationCount(), 0, 60000);
            m_engine->shutdown();
        }
        m_engine.reset();
        m_db.reset();
        m_home.reset();
    }

    void cleanupTestCase() { m_site.reset(); }

    // Five chapters in a row while the disk holds every sync of their
    // files: each of the first three is finished at once, but its worker
    // stays to make its files durable (the row keeps its mark until then),
    // and the one worker left takes the fourth chapter's images, the last of
    // which the site holds back. The fifth chapter's page list still goes
    // out beside that image, not once a worker is free after it. Afterwards
    // every chapter finishes, in order, each page list asked once.
    void nextPageListGoesOutWhileNoWorkerIsFree()
    {
        if (!testsupport::syncs::available())
            QSKIP("the sanitizers take the calls this case holds");
        const QList<devsite::ChapterRef> chapters = downloadtest::freeChapters(*m_site, 5, 3);
        QCOMPARE(chapters.size(), 5);
        const QList<VEXODownloadChapterInfoDTO> records = downloadtest::addQueuedRows(*m_db, chapters);
        constexpr int kSlowMs = 8000;
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = kSlowMs;
        slow.count = 1;
        const QString heldImage = QUrl(chapters[3].pages.last().url).path().mid(1);
        m_site->setFault(heldImage, slow);
        // The chapters' files only, not the store's: a chapter's end waits
        // for them, nothing else does.
        testsupport::syncs::watch(VEXOUtility::comicBookDirectory());
        testsupport::syncs::hold(60000);
        m_site->clearRequestLog();

        m_engine->beginDownloadChapterList(records);
        QTRY_COMPARE_WITH_TIMEOUT(requestsOf(heldImage).size(), 1, 30000);
        // Any ask for the list before the image's answer: the engine did not
        // wait for a worker, however slow the machine is meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(!pageListRequests(chapters[4].chapterId).isEmpty(), kSlowMs);
        const qint64 listAsked = pageListRequests(chapters[4].chapterId).first().timeMs;
        const qint64 imageAsked = requestsOf(heldImage).first().timeMs;
        QVERIFY2(listAsked - imageAsked < kSlowMs,
            qPrintable(QStringLiteral("the page list went out %1 ms after the held image").arg(listAsked - imageAsked)));
        // The first three chapters are told finished while their files'
        // syncs still wait; the last two are downloading.
        QTRY_COMPARE(m_notices.size(), 3);
        QCOMPARE(testsupport::syncs::holdExpired(), false);
        QCOMPARE(m_engine->downloadChaperList().size(), 2);
        QCOMPARE(m_engine->downloadChaperList().first().chapterId(), chapters[3].chapterId);

        testsupport::syncs::release();
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->downloadChaperList().isEmpty(), 60000);
        QStringList finished;
        for (const devsite::ChapterRef& c : chapters) {
            QVERIFY(m_db->getDownloadChapterWithChapterId(c.chapterId)->isFinishDownload());
            QCOMPARE(pageListRequests(c.chapterId).size(), 1);
            finished << QStringLiteral("'%1'下载完成!").arg(c.name);
        }
        QCOMPARE(m_notices, finished);
    }
};

QTEST_MAIN(TestDownloadScheduling)
#include "tst_downloadscheduling.moc"
