// The reader's page loading against the stand-in site over real HTTP: the
// loader window, the page cache, the comment fetch as a second update, and
// that stale results never arrive.

#include "reader/VEXOPageCache.h"
#include "reader/VEXOPageLoadPool.h"
#include "reader/VEXOPageLoaderWindow.h"
#include "model/VEXOPageScrambler.h"
#include "store/VEXOPersistenceManager.h"
#include "support/EndlessBodyServer.h"
#include "support/StandInSite.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

constexpr int kHigh = 1234;
constexpr int kLow = 98765;

struct Delivery {
    int index = -1;
    QImage image;
    std::optional<QList<VEXOTucao>> tucao;
};

// The screen's side of the window: records what arrives, in order.
class Recorder : public VEXOPageLoaderWindowDelegate {
public:
    void pageLoadDidFinished(const QImage& image, const std::optional<QList<VEXOTucao>>& tucao, int index) override
    {
        images.append({ index, image, tucao });
        order.append(QStringLiteral("image %1").arg(index));
    }
    void pageTucaoDidFinished(const std::optional<QList<VEXOTucao>>& tucao, int index) override
    {
        tucaos.append({ index, {}, tucao });
        order.append(QStringLiteral("tucao %1").arg(index));
    }
    bool hasImage(int index) const
    {
        for (const Delivery& d : images) {
            if (d.index == index && !d.image.isNull())
                return true;
        }
        return false;
    }
    bool hasFailure(int index) const
    {
        for (const Delivery& d : images) {
            if (d.index == index && d.image.isNull())
                return true;
        }
        return false;
    }
    const Delivery* imageOf(int index) const
    {
        for (const Delivery& d : images) {
            if (d.index == index && !d.image.isNull())
                return &d;
        }
        return nullptr;
    }
    const Delivery* tucaoOf(int index) const
    {
        for (const Delivery& d : tucaos) {
            if (d.index == index)
                return &d;
        }
        return nullptr;
    }
    void clear()
    {
        images.clear();
        tucaos.clear();
        order.clear();
    }

    QList<Delivery> images;
    QList<Delivery> tucaos;
    QStringList order;
};

} // namespace

class TestPageLoader : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<testsupport::StandInSite> m_site;
    devsite::ChapterRef m_chapter;

    VEXOPageLoadInput chapterInput(bool downloaded = false) const
    {
        VEXOPageLoadInput input;
        input.comicId = m_chapter.comicId;
        input.chapterId = m_chapter.chapterId;
        input.downloaded = downloaded;
        input.encryptHighId = kHigh;
        input.encryptLowId = kLow;
        input.commonItems.webServiceUrlBase = m_site->appBaseUrl().toString();
        input.commonItems.version = QStringLiteral("1.2.0");
        input.commonItems.deviceId = QStringLiteral("reader-test");
        return input;
    }

    QList<VEXOPageInfoDTO> pages() const
    {
        QList<VEXOPageInfoDTO> list;
        for (const devsite::PageRef& p : m_chapter.pages) {
            VEXOPageInfoDTO page;
            page.setPageId(p.pageId);
            page.setUrl(p.url);
            page.setWidth(p.width);
            page.setHeight(p.height);
            page.setIndex(p.index);
            list << page;
        }
        return list;
    }

    int imageRequests() const
    {
        int n = 0;
        for (const devsite::RequestRecord& r : m_site->requestLog())
            n += r.path.startsWith(QLatin1String("img/page/")) ? 1 : 0;
        return n;
    }
    int requestsFor(const QString& path) const
    {
        int n = 0;
        for (const devsite::RequestRecord& r : m_site->requestLog())
            n += r.path == path ? 1 : 0;
        return n;
    }
    QString imagePath(int index) const
    {
        return QUrl(m_chapter.pages.at(index).url).path().mid(1);
    }
    // The process's threads, as the kernel lists them.
    static int threadCount()
    {
        return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    }
    static void waitForIdlePool()
    {
        QTRY_COMPARE_WITH_TIMEOUT(VEXOPageLoadPool::shared().jobCount(), 0, 10000);
        QVERIFY(VEXOPageLoadPool::shared().threadPool().waitForDone(10000));
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<testsupport::TestHome>();
        m_site = std::make_unique<testsupport::StandInSite>();
        QVERIFY2(m_site->start(7, true), qPrintable(m_site->errorString()));
        for (const QString& comicId : m_site->comicIdsOfKind(0)) {
            const devsite::ComicRef comic = *m_site->comic(comicId);
            for (const devsite::ChapterRef& c : comic.chapters) {
                const auto full = m_site->chapter(c.chapterId);
                if (full && full->pageCount >= 8 && full->pageCount <= 20) {
                    m_chapter = *full;
                    break;
                }
            }
            if (!m_chapter.chapterId.isEmpty())
                break;
        }
        QVERIFY(!m_chapter.chapterId.isEmpty());
        m_site->warmChapterImages(m_chapter.chapterId);
    }

    void init()
    {
        QDir(QFileInfo(VEXOPersistenceManager::pageCacheFileWithPageId(QStringLiteral("1"))).absolutePath())
            .removeRecursively();
        m_site->clearFaults();
        m_site->clearRequestLog();
    }

    void cleanup() { waitForIdlePool(); }

    void windowOrder_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("opened at the first page") << 0 << 0 << 10 << QList<int> { 0, 1, 2 };
        QTest::newRow("forward 3 to 4") << 4 << 3 << 10 << QList<int> { 4, 5, 6, 3, 2 };
        QTest::newRow("backward 5 to 4") << 4 << 5 << 10 << QList<int> { 4, 3, 2, 5, 6 };
        QTest::newRow("page 1 holds page 0") << 1 << 0 << 10 << QList<int> { 1, 2, 3, 0 };
        QTest::newRow("two pages opened at the last") << 1 << 0 << 2 << QList<int> { 1, 0 };
        QTest::newRow("last page of ten") << 9 << 0 << 10 << QList<int> { 9, 8, 7 };
        QTest::newRow("outside the pages") << 10 << 0 << 10 << QList<int> {};
        QTest::newRow("below the pages") << -1 << 0 << 10 << QList<int> {};
    }
    void windowOrder()
    {
        QFETCH(int, index);
        QFETCH(int, last);
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        QCOMPARE(VEXOPageLoaderWindow::windowIndexes(index, last, count), expected);
    }

    // A miss fetches, caches the page scrambled and shows it; a second
    // reading comes from the cache with no fetch.
    void onlinePagesAreCachedScrambled()
    {
        Recorder recorder;
        {
            VEXOPageLoaderWindow window(chapterInput(), pages(), &recorder);
            window.getPageWithIndex(0);
            QCOMPARE(window.windowPageIds(),
                (QStringList { m_chapter.pages[0].pageId, m_chapter.pages[1].pageId, m_chapter.pages[2].pageId }));
            QTRY_VERIFY(recorder.hasImage(0) && recorder.hasImage(1) && recorder.hasImage(2));
            QTRY_VERIFY(recorder.tucaoOf(0) && recorder.tucaoOf(1) && recorder.tucaoOf(2));
        }
        QCOMPARE(imageRequests(), 3);
        for (int i = 0; i < 3; ++i) {
            const QString pageId = m_chapter.pages[i].pageId;
            QFile file(VEXOPersistenceManager::pageCacheFileWithPageId(pageId));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray stored = file.readAll();
            const QByteArray served = m_site->pageImage(pageId);
            QVERIFY(stored != served);
            QCOMPARE(VEXOPageScrambler::decryptData(stored, kHigh, kLow), served);
            QCOMPARE(recorder.imageOf(i)->image, QImage::fromData(served));
        }
        waitForIdlePool();

        m_site->clearRequestLog();
        recorder.clear();
        VEXOPageLoaderWindow again(chapterInput(), pages(), &recorder);
        again.getPageWithIndex(0);
        QTRY_VERIFY(recorder.hasImage(0) && recorder.hasImage(1) && recorder.hasImage(2));
        QCOMPARE(imageRequests(), 0);
        QCOMPARE(recorder.imageOf(0)->image, QImage::fromData(m_site->pageImage(m_chapter.pages[0].pageId)));
    }

    // What is not a whole image with a 2xx status is neither shown nor
    // cached; the reload fetches again.
    // A failure tells whether the site's picture is at fault: an answer
    // that is no picture is; no answer or an error status is not.
    void failedFetchesAreNotCached_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("damagedPicture");
        QTest::newRow("HTML 500") << int(devsite::Fault::Http500) << false;
        QTest::newRow("truncated image") << int(devsite::Fault::Truncated) << true;
        QTest::newRow("connection reset") << int(devsite::Fault::Reset) << false;
        QTest::newRow("HTML with status 200") << int(devsite::Fault::NotJson) << true;
    }
    void failedFetchesAreNotCached()
    {
        QFETCH(int, fault);
        QFETCH(bool, damagedPicture);
        devsite::FaultRule rule;
        rule.mode = devsite::Fault(fault);
        m_site->setFault(imagePath(0), rule);

        Recorder recorder;
        VEXOPageLoaderWindow window(chapterInput(), pages(), &recorder);
        window.getPageWithIndex(0);
        QTRY_VERIFY(recorder.hasFailure(0));
        QVERIFY(!recorder.hasImage(0));
        QCOMPARE(window.isPictureDamaged(0), damagedPicture);
        QVERIFY(!QFile::exists(VEXOPersistenceManager::pageCacheFileWithPageId(m_chapter.pages[0].pageId)));
        QTRY_VERIFY(recorder.hasImage(1));
        QVERIFY(!window.isPictureDamaged(1));

        m_site->clearFaults();
        m_site->clearRequestLog();
        window.getPageWithIndex(0);
        QTRY_VERIFY(recorder.hasImage(0));
        QVERIFY(!window.isPictureDamaged(0));
        QCOMPARE(requestsFor(imagePath(0)), 1);
        QVERIFY(QFile::exists(VEXOPersistenceManager::pageCacheFileWithPageId(m_chapter.pages[0].pageId)));
    }

    // A page body past the page cap, sent without a length, is cut off as
    // it arrives (not read to its end), told as the picture's fault and
    // never cached.
    void pagePastTheCapIsCutOff()
    {
        testsupport::EndlessBodyServer server(qint64(64) * 1024 * 1024);
        QVERIFY(server.listen());
        QList<VEXOPageInfoDTO> list = pages();
        list[0].setUrl(server.url(QStringLiteral("/page.jpg")).toString());
        Recorder recorder;
        VEXOPageLoaderWindow window(chapterInput(), list, &recorder);
        window.getPageWithIndex(0);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.hasFailure(0), 20000);
        QVERIFY(window.isPictureDamaged(0));
        QVERIFY(!QFile::exists(VEXOPersistenceManager::pageCacheFileWithPageId(m_chapter.pages[0].pageId)));
        QTRY_COMPARE(server.endedConnections(), 1);
        QCOMPARE(server.requests(), 1);
        // A cap that fits an honest page, and what the sockets between held
        // aside: four loaders at once stay within tens of MB.
        QVERIFY2(server.sentBytes() <= qint64(16) * 1024 * 1024, qPrintable(QString::number(server.sentBytes())));
    }

    // A cached file that does not decode is dropped and fetched again.
    void damagedCacheFileIsFetchedAgain()
    {
        const QString file = VEXOPersistenceManager::pageCacheFileWithPageId(m_chapter.pages[0].pageId);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QSaveFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(VEXOPageScrambler::encryptData(QByteArray(5000, 'x'), kHigh, kLow));
        QVERIFY(out.commit());

        Recorder recorder;
        VEXOPageLoaderWindow window(chapterInput(), pages(), &recorder);
        window.getPageWithIndex(0);
        QTRY_VERIFY(recorder.hasImage(0));
        QCOMPARE(requestsFor(imagePath(0)), 1);
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(VEXOPageScrambler::decryptData(stored.readAll(), kHigh, kLow),
            m_site->pageImage(m_chapter.pages[0].pageId));
    }

    // Forward from page 3 to 4: pages 2 to 5 kept, page 1 dropped, page 6 new.
    void turnKeepsTheWindowsPages()
    {
        Recorder recorder;
        VEXOPageLoaderWindow window(chapterInput(), pages(), &recorder);
        window.getPageWithIndex(3);
        for (int i = 1; i <= 5; ++i)
            QTRY_VERIFY(recorder.hasImage(i));
        QHash<QString, VEXOPageDownloadManager*> before;
        for (VEXOPageDownloadManager* loader : window.loaders())
            before.insert(loader->pageId(), loader);
        const auto id = [this](int i) { return m_chapter.pages[i].pageId; };
        QCOMPARE(window.windowPageIds(), (QStringList { id(3), id(4), id(5), id(2), id(1) }));

        recorder.clear();
        m_site->clearRequestLog();
        window.getPageWithIndex(4);
        QCOMPARE(window.windowPageIds(), (QStringList { id(4), id(5), id(6), id(3), id(2) }));
        for (int i = 2; i <= 5; ++i)
            QCOMPARE(window.loaderForPage(id(i)), before.value(id(i)));
        QVERIFY(!window.loaderForPage(id(1)));
        // The kept pages are handed again at once, before page 6 arrives.
        QVERIFY(recorder.hasImage(4) && recorder.hasImage(2) && recorder.hasImage(5));
        QTRY_VERIFY(recorder.hasImage(6));
        QCOMPARE(imageRequests(), 1);
        QCOMPARE(requestsFor(imagePath(6)), 1);

        // The same index again hands everything again and starts nothing.
        recorder.clear();
        window.getPageWithIndex(4);
        QCOMPARE(recorder.images.size(), 5);
        waitForIdlePool();
        QCOMPARE(imageRequests(), 1);
    }

    // A page whose image the site holds back: a quick turn away or closing
    // the window never lets its result arrive.
    void staleResultsNeverArrive_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("quick turn away") << false;
        QTest::newRow("window closed") << true;
    }
    void staleResultsNeverArrive()
    {
        QFETCH(bool, close);
        devsite::FaultRule rule;
        rule.mode = devsite::Fault::Delay;
        rule.delayMs = 400;
        m_site->setFault(imagePath(0), rule);
        m_site->setFault(imagePath(1), rule);

        Recorder recorder;
        auto window = std::make_unique<VEXOPageLoaderWindow>(chapterInput(), pages(), &recorder);
        window->getPageWithIndex(0);
        QTRY_VERIFY(requestsFor(imagePath(0)) == 1);
        if (close)
            window.reset();
        else
            window->getPageWithIndex(int(m_chapter.pages.size()) - 1);
        waitForIdlePool();
        QTest::qWait(0);
        // Pages 0 and 1, held back by the site, never arrive; page 2 may
        // have come before the turn.
        for (const Delivery& d : recorder.images)
            QVERIFY2(d.index != 0 && d.index != 1, qPrintable(QString::number(d.index)));
        QVERIFY(!recorder.tucaoOf(0) && !recorder.tucaoOf(1));
    }

    // A page that leaves the window and comes back while its fetch runs
    // joins that fetch.
    void reenteringPageJoinsItsFetch()
    {
        devsite::FaultRule rule;
        rule.mode = devsite::Fault::Delay;
        rule.delayMs = 300;
        m_site->setFault(imagePath(0), rule);
        Recorder recorder;
        VEXOPageLoaderWindow window(chapterInput(), pages(), &recorder);
        window.getPageWithIndex(0);
        QTRY_VERIFY(requestsFor(imagePath(0)) == 1);
        window.getPageWithIndex(5);
        window.getPageWithIndex(0);
        QTRY_VERIFY(recorder.hasImage(0));
        waitForIdlePool();
        QCOMPARE(requestsFor(imagePath(0)), 1);
    }

    // The image is shown before its comments, which come as a second update;
    // comments that fail three times leave the page without a list.
    void commentsFollowTheImage()
    {
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = 300;
        m_site->setFault(QStringLiteral("ios/pad/get_tucao.php"), slow);
        Recorder recorder;
        {
            VEXOPageLoaderWindow window(chapterInput(), pages(), &recorder);
            window.getPageWithIndex(0);
            QTRY_VERIFY(recorder.tucaoOf(0));
            QVERIFY(recorder.order.indexOf(QStringLiteral("image 0")) < recorder.order.indexOf(QStringLiteral("tucao 0")));
            QVERIFY(recorder.tucaoOf(0)->tucao.has_value());
            waitForIdlePool();
        }

        m_site->clearFaults();
        devsite::FaultRule reset;
        reset.mode = devsite::Fault::Reset;
        m_site->setFault(QStringLiteral("ios/pad/get_tucao.php"), reset);
        m_site->clearRequestLog();
        recorder.clear();
        QList<VEXOPageInfoDTO> one = pages().mid(0, 1);
        VEXOPageLoaderWindow window(chapterInput(), one, &recorder);
        window.getPageWithIndex(0);
        QTRY_VERIFY(recorder.tucaoOf(0));
        QVERIFY(!recorder.tucaoOf(0)->tucao.has_value());
        QVERIFY(recorder.hasImage(0));
        // Three sends; the network stack may send a GET once more itself when
        // a kept-alive connection is reset under it.
        const int sends = requestsFor(QStringLiteral("ios/pad/get_tucao.php"));
        QVERIFY2(sends >= 3 && sends <= 6, qPrintable(QString::number(sends)));
    }

    // Leaving the reader ends its workers (and their network managers)
    // soon after their last page, not after the pool's expiry time.
    void leavingEndsTheWorkers()
    {
        waitForIdlePool();
        const int before = threadCount();
        Recorder recorder;
        {
            VEXOPageLoaderWindow window(chapterInput(), pages(), &recorder);
            window.getPageWithIndex(0);
            QTRY_VERIFY(recorder.hasImage(0) && recorder.hasImage(1) && recorder.hasImage(2));
            QTRY_VERIFY(recorder.tucaoOf(0) && recorder.tucaoOf(1) && recorder.tucaoOf(2));
            QVERIFY(threadCount() > before);
        }
        // Threads of earlier work (a pool thread reaching its expiry) may
        // end meanwhile too: none of the reader's may stay.
        QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= before, 5000);
    }

    // The cache keeps the most recently used files within its bound.
    void cacheDropsLeastRecentlyUsed()
    {
        QTemporaryDir dir;
        const QDateTime base = QDateTime::currentDateTimeUtc().addSecs(-100);
        for (int i = 0; i < 5; ++i) {
            QFile f(dir.filePath(QStringLiteral("%1.png").arg(i)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1000, char('a' + i)));
            f.close();
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.setFileTime(base.addSecs(i * (i == 1 ? 50 : 1)), QFileDevice::FileModificationTime);
        }
        VEXOPageCache::trim(dir.path(), 3000);
        QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(left, (QStringList { QStringLiteral("1.png"), QStringLiteral("3.png"), QStringLiteral("4.png") }));
    }

    // A downloaded chapter reads from its scrambled files with the site
    // stopped: no request, the images as stored, comments from ".txt".
    void downloadedPagesReadOffline()
    {
        const QList<VEXOPageInfoDTO> list = pages().mid(0, 3);
        VEXOTucao note;
        note.setTucaoId(QStringLiteral("77"));
        note.setContent(QStringLiteral("<b>不是标签</b>"));
        note.setX(10);
        note.setY(20);
        note.setWidth(30);
        note.setHeight(40);
        QVERIFY(QDir().mkpath(VEXOPersistenceManager::chapterDirWithComicId(m_chapter.comicId, m_chapter.chapterId)));
        for (const VEXOPageInfoDTO& page : list) {
            QSaveFile out(
                VEXOPersistenceManager::pageFileWithComicId(m_chapter.comicId, m_chapter.chapterId, page.pageId()));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(VEXOPageScrambler::encryptData(m_site->pageImage(page.pageId()), kHigh, kLow));
            QVERIFY(out.commit());
        }
        QVERIFY(VEXOPersistenceManager::saveTucao({ note },
            VEXOPersistenceManager::tucaoFileWithComicId(m_chapter.comicId, m_chapter.chapterId, list[0].pageId())));

        QList<QByteArray> served;
        for (const VEXOPageInfoDTO& page : list)
            served << m_site->pageImage(page.pageId());
        // Runs last: the site stays stopped.
        m_site->stop();
        Recorder recorder;
        VEXOPageLoaderWindow window(chapterInput(true), list, &recorder);
        window.getPageWithIndex(0);
        QTRY_VERIFY(recorder.tucaoOf(0) && recorder.tucaoOf(1) && recorder.tucaoOf(2));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(recorder.imageOf(i)->image, QImage::fromData(served[i]));
        QCOMPARE(recorder.tucaoOf(0)->tucao.value(), QList<VEXOTucao> { note });
        QCOMPARE(recorder.tucaoOf(1)->tucao.value(), QList<VEXOTucao> {});
        QVERIFY(!QDir(QFileInfo(VEXOPersistenceManager::pageCacheFileWithPageId(list[0].pageId())).absolutePath())
                     .exists(list[0].pageId() + QStringLiteral(".png")));
    }

};

QTEST_MAIN(TestPageLoader)
#include "tst_pageloader.moc"
