#include "comic/VEXOComicHomePageView.h"
#include "common/VEXOUtility.h"
#include "library/DownloadScreenFixture.h"
#include "library/VEXODownloadDetailView.h"
#include "library/VEXODownloadHeadState.h"
#include "library/VEXODownloadItemTask.h"
#include "library/VEXODownloadManager.h"
#include "library/VEXODownloadNetwork.h"
#include "platform/KeyedArchive.h"
#include "platform/DiskSpace.h"
#include "platform/NotificationCenter.h"
#include "platform/PersistentStoreCoordinator.h"
#include "platform/ViewTag.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "state/VEXOAppGlobalData.h"
#include "support/TestHome.h"

#include "devsite/DevSite.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QProcess>
#include <QDirIterator>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

struct Posted {
    QString name;
    QVariantMap info;
};

QByteArray jpegOf(const QImage& picture, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    return bytes;
}

// `bytes` with `count` bytes from `at` on turned over.
QByteArray flipped(QByteArray bytes, qsizetype at, qsizetype count)
{
    for (qsizetype i = at; i < at + count && i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ 0x5a);
    return bytes;
}

QStringList filesUnder(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace

class TestDownloadManager : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_caseHome;
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<devsite::DevSite> m_site;
    std::unique_ptr<VEXODatabaseManager> m_db;
    std::unique_ptr<VEXODownloadManager> m_engine;
    QObject m_observer;
    QList<Posted> m_posted;
    QStringList m_notices;

    // Free chapters of the demo content with `pages` pages if there are
    // such, else the nearest sizes.
    QList<devsite::ChapterRef> freeChapters(int count, int pages = 12)
    {
        QList<devsite::ChapterRef> all;
        for (const QString& comicId : m_site->comicIdsOfKind(0)) {
            const std::optional<devsite::ComicRef> comic = m_site->comic(comicId);
            for (const devsite::ChapterRef& c : comic->chapters) {
                if (c.isView != 0 || c.type != 2)
                    all << *m_site->chapter(c.chapterId);
            }
        }
        std::stable_sort(all.begin(), all.end(), [pages](const auto& a, const auto& b) {
            return qAbs(a.pageCount - pages) < qAbs(b.pageCount - pages);
        });
        return all.mid(0, count);
    }

    VEXODownloadChapterInfoDTO row(const QString& chapterId)
    {
        return m_db->getDownloadChapterWithChapterId(chapterId).value_or(VEXODownloadChapterInfoDTO());
    }

    QList<devsite::RequestRecord> requests(const QString& pathPrefix) const
    {
        QList<devsite::RequestRecord> list;
        for (const devsite::RequestRecord& r : m_site->requestLog()) {
            if (r.path.startsWith(pathPrefix))
                list << r;
        }
        return list;
    }

    // The requests of one chapter's download: its page list, its images
    // and its pages' comment lists.
    QList<devsite::RequestRecord> requestsOf(const devsite::ChapterRef& c) const
    {
        QSet<QString> images, pageIds;
        for (const devsite::PageRef& p : c.pages) {
            images.insert(QUrl(p.url).path().mid(1));
            pageIds.insert(p.pageId);
        }
        QList<devsite::RequestRecord> list;
        for (const devsite::RequestRecord& r : m_site->requestLog()) {
            if ((r.path == QLatin1String("ios/pad/chapter_127.php") && r.query.value("chapter_id") == c.chapterId)
                || images.contains(r.path)
                || (r.path == QLatin1String("ios/pad/get_tucao.php") && pageIds.contains(r.query.value("image_id"))))
                list << r;
        }
        return list;
    }

    QList<Posted> posted(const QString& name) const
    {
        QList<Posted> list;
        for (const Posted& p : m_posted) {
            if (p.name == name)
                list << p;
        }
        return list;
    }

    // The chapter queue is empty (every head finished or failed).
    void waitIdle(int timeoutMs = 60000)
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->downloadChaperList().isEmpty(), timeoutMs);
    }

    // Every task has ended, stale ones included, and what they reported
    // has been handled.
    void waitTasksEnded(int timeoutMs = 60000)
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->operationCount(), 0, timeoutMs);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // The image's path on the site, as the page list names it.
    QString imagePath(const devsite::PageRef& page) { return QUrl(page.url).path().mid(1); }

    // Every page of the chapter stored: the image unscrambles to the
    // served bytes and the comment file reads.
    void verifyChapterFiles(const devsite::ChapterRef& c, const QList<devsite::PageRef>& pages)
    {
        const VEXOAppStatus& status = VEXOAppGlobalData::shareAppGlobalData().appStatus();
        for (const devsite::PageRef& p : pages) {
            const QString image = VEXOPersistenceManager::pageFileWithComicId(c.comicId, c.chapterId, p.pageId);
            QFile f(image);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(p.pageId));
            QCOMPARE(VEXOUtility::decryptWithData(f.readAll(), status.encryptHighId(), status.encryptLowId()),
                m_site->pageImage(p.pageId, QFileInfo(QUrl(p.url).path()).suffix()));
            QVERIFY(QFile::exists(VEXOPersistenceManager::tucaoFileWithComicId(c.comicId, c.chapterId, p.pageId)));
            // The comment file is the archive the reader reads: a list under
            // "Tucao".
            const std::optional<QJsonValue> comments = platform::KeyedArchive::unarchiveRootObject(
                QStringLiteral("Tucao"), VEXOPersistenceManager::tucaoFileWithComicId(c.comicId, c.chapterId, p.pageId));
            QVERIFY2(comments && comments->isArray(), qPrintable(p.pageId));
        }
        // Pages are written beside their name and renamed: nothing is left
        // half-way.
        if (!pages.isEmpty()) {
            const QDir folder = QFileInfo(VEXOPersistenceManager::pageFileWithComicId(c.comicId, c.chapterId,
                                              pages.first().pageId))
                                    .dir();
            QCOMPARE(folder.entryList({ QStringLiteral("*.part") }, QDir::Files), QStringList());
        }
    }

    void makeEngine()
    {
        m_engine = std::make_unique<VEXODownloadManager>();
        connect(m_engine.get(), &VEXODownloadManager::statusBarNotice, this,
            [this](const QString& text) { m_notices << text; });
    }

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        // The app's global data (scrambler numbers, device id) is made once,
        // in a home of its own.
        m_caseHome = std::make_unique<testsupport::TestHome>();
        VEXOAppGlobalData::shareAppGlobalData();
        m_site = std::make_unique<devsite::DevSite>();
        QVERIFY(m_site->start(0, m_caseHome->filePath(QStringLiteral("site")), 1, true));
        qputenv("INKFOX_APP_SERVER", m_site->appBaseUrl().toString().toUtf8());
        const QStringList names { "DownloadUpdateNotification", "DownloadFinishNotification",
            "DownloadFailNotification", "DownloadCountChangeNotification", "DownloadDetailUpdateNotification",
            "DownloadDetailFinishNotification", "DownloadDetailFailNotification",
            "ComicHomePageViewUpdateNotification", "ComicHomePageViewFailNotification" };
        for (const QString& name : names) {
            platform::NotificationCenter::defaultCenter().addObserver(&m_observer, name,
                [this](const platform::Notification& n) {
                    QVERIFY(QThread::currentThread() == qApp->thread());
                    m_posted << Posted { n.name, n.userInfo };
                });
        }
    }

    void init()
    {
        m_home = std::make_unique<testsupport::TestHome>();
        m_site->clearFaults();
        m_site->clearRequestLog();
        QVERIFY(VEXODatabaseManager::initializeDB(VEXOPersistenceManager::dbFile()));
        m_db = std::make_unique<VEXODatabaseManager>(VEXOPersistenceManager::dbFile());
        m_posted.clear();
        m_notices.clear();
        makeEngine();
    }

    void cleanup()
    {
        // Every task of the case ends (stopped ones included), so that none
        // of its requests reaches the site's log during the next case.
        if (m_engine) {
            waitTasksEnded();
            m_engine->shutdown();
        }
        m_engine.reset();
        m_db.reset();
        m_home.reset();
    }

    void cleanupTestCase() { m_site.reset(); }

    void statusLookUp_data()
    {
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("status");
        const QStringList abc { "a", "b", "c" };
        QTest::newRow("finished, queued as head") << abc << "a" << true << 4;
        QTest::newRow("finished, not queued") << QStringList() << "z" << true << 4;
        QTest::newRow("empty queue (also every chapter after a restart)") << QStringList() << "a" << false << 3;
        QTest::newRow("head") << abc << "a" << false << 1;
        QTest::newRow("waiting") << abc << "c" << false << 2;
        QTest::newRow("head queued twice") << QStringList { "a", "b", "a" } << "a" << false << 1;
        QTest::newRow("not queued") << abc << "z" << false << 3;
    }
    void statusLookUp()
    {
        QFETCH(QStringList, queue);
        QFETCH(QString, chapter);
        QFETCH(bool, finished);
        QFETCH(int, status);
        QList<VEXODownloadChapterInfoDTO> records;
        for (const QString& id : queue) {
            VEXODownloadChapterInfoDTO r;
            r.setComicId(QStringLiteral("status"));
            r.setChapterId(id);
            records << r;
        }
        // The engine's own queue; no event is handled before the look-up,
        // so the head's page-list report cannot move the queue meanwhile.
        m_engine->beginDownloadChapterList(records);
        QCOMPARE(m_engine->downloadChaperList().size(), queue.size());
        VEXODownloadChapterInfoDTO r;
        r.setChapterId(chapter);
        r.setIsFinishDownload(finished);
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(r)), status);
        QCOMPARE(int(VEXODownloadManager::downloadStatus(records, r)), status);
    }

    // What counts as a fetched page image: a whole image of a known format;
    // an error page or a transfer cut short does not.
    void wholeImageCheck_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        QImage picture(300, 420, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 3) % 256, (x * y) % 256));
        }
        for (const char* format : { "png", "jpg", "webp" }) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(picture.save(&buffer, format));
            QTest::addRow("%s whole", format) << bytes << true;
            QTest::addRow("%s cut short", format) << bytes.left(bytes.size() - 200) << false;
            QTest::addRow("%s header only", format) << bytes.left(64) << false;
            if (qstrcmp(format, "webp") == 0)
                continue; // lossy WebP carries no check of its data
            // Damage inside the compressed data, the end intact: only a
            // decoder that reads every byte sees it.
            QByteArray damaged = bytes;
            for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
                damaged[i] = char(damaged[i] ^ 0x5a);
            QTest::addRow("%s damaged in the middle", format) << damaged << false;
            // Bytes lost in the middle: libjpeg only warns and pads the
            // image, which then reads as whole unless the warning counts.
            QTest::addRow("%s with bytes lost in the middle", format)
                << QByteArray(bytes).remove(bytes.size() / 2, 64) << false;
        }
        // JPEG pages are decoded at an eighth of their size: damage anywhere
        // in the coded data still counts, of a baseline or a progressive
        // stream.
        for (const bool progressive : { false, true }) {
            const char* kind = progressive ? "progressive jpg" : "baseline jpg";
            const QByteArray bytes = jpegOf(picture, progressive);
            QTest::addRow("%s whole", kind) << bytes << true;
            QTest::addRow("%s cut in the middle", kind) << bytes.left(bytes.size() / 2) << false;
            // (JPEG carries no checksum: a few changed bytes may still decode
            // as valid codes that end exactly at the end mark, at any size;
            // 64 changed bytes do not.)
            QTest::addRow("%s damaged at a quarter", kind) << flipped(bytes, bytes.size() / 4, 64) << false;
            QTest::addRow("%s damaged near the end", kind) << flipped(bytes, bytes.size() * 7 / 8, 64) << false;
            QTest::addRow("%s without its end mark", kind) << bytes.left(bytes.size() - 2) << false;
        }
        // A large page (the JPEG read at a reduced size) reads whole.
        QImage large(1600, 2300, QImage::Format_RGB32);
        large.fill(Qt::white);
        for (int y = 0; y < large.height(); y += 7) {
            for (int x = 0; x < large.width(); ++x)
                large.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
        }
        QByteArray largeJpeg;
        QBuffer largeBuffer(&largeJpeg);
        largeBuffer.open(QIODevice::WriteOnly);
        QVERIFY(large.save(&largeBuffer, "jpg"));
        QTest::newRow("large jpg whole") << largeJpeg << true;
        QTest::newRow("HTML error page") << QByteArray("<html><body><h1>500 Internal Server Error</h1></body></html>")
                                         << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void wholeImageCheck()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QCOMPARE(VEXODownloadPageTask::isWholeImage(bytes), whole);
    }

    // The JPEG check does not depend on Qt's log: with the decoder's
    // warnings switched off by logging rules and another message handler
    // installed, damaged pages still fail.
    void jpegCheckIgnoresTheLog()
    {
        QImage picture(240, 320, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 5) % 256, (y * 11) % 256, (x + y) % 256));
        }
        const QByteArray bytes = jpegOf(picture, false);
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg.warning=false\n"
                                                        "qt.gui.imageio.jpeg.debug=false"));
        static int heard = 0;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                                                     const QString&) { ++heard; });
        const bool whole = VEXODownloadPageTask::isWholeImage(bytes);
        const bool damaged = VEXODownloadPageTask::isWholeImage(flipped(bytes, bytes.size() / 2, 64));
        const bool bytesLost = VEXODownloadPageTask::isWholeImage(QByteArray(bytes).remove(bytes.size() / 2, 64));
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(whole);
        QVERIFY(!damaged);
        QVERIFY(!bytesLost);
    }

    // A whole chapter: the page list, every image, then every comment list,
    // never more than two at once; the files, the row and the counters.
    void downloadsAChapter()
    {
        QWidget root;
        auto* comicPage = new VEXOComicHomePageView(QRect(363, 0, 661, 768), &root);
        platform::setTag(comicPage, 300000);
        m_engine->setRootView(&root);

        const devsite::ChapterRef c = freeChapters(1).first();
        const int n = c.pageCount;
        const QList<VEXODownloadChapterInfoDTO> records = downloadtest::addQueuedRows(*m_db, { c });
        // The first image is answered late, so the other worker's transfers
        // overlap it: the log must show two at once, and never three.
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = 1500;
        slow.count = 1;
        m_site->setFault(imagePath(c.pages.first()), slow);
        m_site->clearRequestLog();
        m_engine->beginDownloadChapter(records.first());
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(records.first())), 1);
        waitIdle();

        const QList<devsite::RequestRecord> all = requestsOf(c);
        QCOMPARE(all.size(), m_site->requestLog().size());
        QStringList kinds;
        int maxInFlight = 0;
        for (const devsite::RequestRecord& r : all) {
            maxInFlight = qMax(maxInFlight, r.inFlight);
            kinds << (r.path == QLatin1String("ios/pad/chapter_127.php") ? "list"
                    : r.path.startsWith(QLatin1String("img/page/")) ? "image"
                    : r.path == QLatin1String("ios/pad/get_tucao.php") ? "tucao"
                                                                       : r.path);
        }
        QCOMPARE(all.size(), 1 + 2 * n);
        QCOMPARE(kinds.count("list"), 1);
        QCOMPARE(kinds.count("image"), n);
        QCOMPARE(kinds.count("tucao"), n);
        QCOMPARE(kinds.first(), QStringLiteral("list"));
        // Images first; the first comment list may go out beside the last
        // image still on its way, never beside two.
        QVERIFY(kinds.indexOf("tucao") > 0 && kinds.mid(kinds.indexOf("tucao")).count("image") <= 1);
        QVERIFY(maxInFlight <= 2);
        QCOMPARE(maxInFlight, 2);
        const devsite::RequestRecord tucao = requests(QStringLiteral("ios/pad/get_tucao.php")).first();
        QCOMPARE(tucao.query.value("page_size"), QStringLiteral("100"));
        QCOMPARE(tucao.query.value("last_id"), QStringLiteral("100000000"));
        QCOMPARE(tucao.query.value("type"), QStringLiteral("next_page"));

        verifyChapterFiles(c, c.pages);
        const QList<VEXOPageInfoDTO> stored = VEXOPersistenceManager::loadChapterInfoWithFile(
            VEXOPersistenceManager::chapterInfoFileWithComicId(c.comicId, c.chapterId));
        QCOMPARE(stored.size(), n);
        QCOMPARE(stored.first().pageId(), c.pages.first().pageId);

        const VEXODownloadChapterInfoDTO done = row(c.chapterId);
        QVERIFY(done.isFinishDownload());
        QCOMPARE(done.pageCompleteCount(), n);
        QCOMPARE(done.tucaoCompleteCount(), n);
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(done)), 4);
        QCOMPARE(downloadtest::countersOf(*m_db->getDownloadComicWithComic(c.comicId)),
            (QList<int> { 1, n, c.sizeKb, 0, 0, 0, 0, 0 }));

        // Notifications: one update per stored item, with its type; the
        // comic page hears them (and the finish); no detail panel is open.
        const QList<Posted> updates = posted("DownloadUpdateNotification");
        QCOMPARE(updates.size(), 2 * n);
        QStringList types;
        for (const Posted& p : updates)
            types << p.info.value("DownloadUpdateType").toString();
        QCOMPARE(types.count(QStringLiteral("DownloadUpdateTypeDownloadPage")), n);
        QCOMPARE(types.count(QStringLiteral("DownloadUpdateTypeDownloadTucao")), n);
        QCOMPARE(updates.first().info.value("DownloadUpdateComicId").toString(), c.comicId);
        QCOMPARE(updates.first().info.value("DownloadUpdateChapterId").toString(), c.chapterId);
        QCOMPARE(posted("ComicHomePageViewUpdateNotification").size(), 2 * n);
        QCOMPARE(posted("DownloadFinishNotification").size(), 1);
        QVERIFY(!posted("DownloadFinishNotification").first().info.contains("DownloadUpdateType"));
        QCOMPARE(posted("ComicHomePageViewFailNotification").size(), 1);
        QCOMPARE(posted("DownloadDetailUpdateNotification").size(), 0);
        QCOMPARE(posted("DownloadDetailFinishNotification").size(), 0);
        QStringList counts;
        for (const Posted& p : posted("DownloadCountChangeNotification"))
            counts << p.info.value("DownloadCount").toString();
        QCOMPARE(counts, (QStringList { "1", "0" }));
        QCOMPARE(m_notices, QStringList { QStringLiteral("'%1'下载完成!").arg(c.name) });
    }

    // The comment lists follow the images in the queue's order: the first
    // one goes out as soon as a transfer slot is free, while the chapter's
    // last image is still on its way, not after every image has arrived.
    void commentListsDoNotWaitForTheLastImage()
    {
        const devsite::ChapterRef c = freeChapters(1, 8).first();
        const QList<VEXODownloadChapterInfoDTO> records = downloadtest::addQueuedRows(*m_db, { c });
        constexpr int kSlowMs = 3000;
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = kSlowMs;
        slow.count = 1;
        const QString lastImage = imagePath(c.pages.last());
        m_site->setFault(lastImage, slow);
        m_site->clearRequestLog();
        m_engine->beginDownloadChapter(records.first());
        waitIdle();
        QVERIFY(row(c.chapterId).isFinishDownload());

        const QList<devsite::RequestRecord> all = requestsOf(c);
        QStringList kinds;
        qint64 lastImageAsked = -1;
        qint64 firstTucaoAsked = -1;
        int maxInFlight = 0;
        for (const devsite::RequestRecord& r : all) {
            maxInFlight = qMax(maxInFlight, r.inFlight);
            if (r.path == lastImage)
                lastImageAsked = r.timeMs;
            if (r.path == QLatin1String("ios/pad/get_tucao.php") && firstTucaoAsked < 0)
                firstTucaoAsked = r.timeMs;
            kinds << (r.path.startsWith(QLatin1String("img/page/")) ? "image"
                    : r.path == QLatin1String("ios/pad/get_tucao.php") ? "tucao"
                                                                       : "list");
        }
        // Still images first: the first comment list may go out beside the
        // slow last image, never beside two; two transfers at once.
        QVERIFY(kinds.indexOf("tucao") > 0 && kinds.mid(kinds.indexOf("tucao")).count("image") <= 1);
        QCOMPARE(maxInFlight, 2);
        QVERIFY(lastImageAsked >= 0 && firstTucaoAsked >= 0);
        // An engine that waited for the image could ask for the list only
        // after its answer, which the site holds back kSlowMs: any earlier
        // ask shows it did not wait, however slow the machine is meanwhile.
        QVERIFY2(firstTucaoAsked - lastImageAsked < kSlowMs,
            qPrintable(QStringLiteral("the first comment list went out %1 ms after the last image")
                           .arg(firstTucaoAsked - lastImageAsked)));
        verifyChapterFiles(c, c.pages);
    }

    // The next chapter's page list goes out while the head's last image is
    // still arriving, and only once, and its images follow without waiting
    // for that image: a slot left by the head is never idle. The screens
    // see what they saw before: the head downloading, the next chapter
    // waiting, until the head ends.
    void nextPageListGoesOutBeforeTheHeadEnds()
    {
        const QList<devsite::ChapterRef> chapters = freeChapters(2, 8);
        const QList<VEXODownloadChapterInfoDTO> r = downloadtest::addQueuedRows(*m_db, chapters);
        constexpr int kSlowMs = 5000;
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = kSlowMs;
        slow.count = 1;
        const QString lastImage = imagePath(chapters[0].pages.last());
        m_site->setFault(lastImage, slow);
        m_site->clearRequestLog();
        const auto listRequests = [this](const QString& chapterId) {
            QList<devsite::RequestRecord> list;
            for (const devsite::RequestRecord& rec : requests(QStringLiteral("ios/pad/chapter_127.php"))) {
                if (rec.query.value("chapter_id") == chapterId)
                    list << rec;
            }
            return list;
        };

        const auto nextImagesAsked = [&] {
            int asked = 0;
            for (const devsite::PageRef& p : chapters[1].pages)
                asked += int(requests(imagePath(p)).size());
            return asked;
        };

        m_engine->beginDownloadChapterList(r);
        QTRY_VERIFY_WITH_TIMEOUT(!listRequests(r[1].chapterId()).isEmpty(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(nextImagesAsked() >= 2, 2000);
        QCOMPARE(requests(lastImage).size(), 1);
        QVERIFY(!row(r[0].chapterId()).isFinishDownload());
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(row(r[0].chapterId()))), 1);
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(row(r[1].chapterId()))), 2);
        QVERIFY(posted("DownloadFinishNotification").isEmpty());
        waitIdle();

        QCOMPARE(listRequests(r[1].chapterId()).size(), 1);
        for (const devsite::ChapterRef& c : chapters) {
            QVERIFY(row(c.chapterId).isFinishDownload());
            verifyChapterFiles(c, c.pages);
            QCOMPARE(VEXOPersistenceManager::loadChapterInfoWithFile(
                         VEXOPersistenceManager::chapterInfoFileWithComicId(c.comicId, c.chapterId))
                         .size(),
                c.pageCount);
        }
        QCOMPARE(m_notices, (QStringList { QStringLiteral("'%1'下载完成!").arg(r[0].chapterName()),
                                QStringLiteral("'%1'下载完成!").arg(r[1].chapterName()) }));
    }

    // The next chapter's page list goes out behind the head's page images
    // and before its comment lists, so that the next chapter's items are
    // queued while the head's comment lists still go out and no slot waits
    // for the list at the chapter's end. Each chapter's images still go
    // before its comment lists, and every chapter finishes whole, in order.
    void nextPageListGoesOutBeforeTheHeadsCommentLists()
    {
        const QList<devsite::ChapterRef> chapters = freeChapters(2, 8);
        const QList<VEXODownloadChapterInfoDTO> r = downloadtest::addQueuedRows(*m_db, chapters);
        m_site->clearRequestLog();
        m_engine->beginDownloadChapterList(r);
        waitIdle();

        // The site answers on one thread: its log is in the order the
        // requests arrived.
        qsizetype nextList = -1;
        qsizetype lastHeadImage = -1;
        QList<qsizetype> headTucaos;
        const QList<devsite::RequestRecord> log = m_site->requestLog();
        QSet<QString> headImages, headPages;
        for (const devsite::PageRef& p : chapters[0].pages) {
            headImages.insert(imagePath(p));
            headPages.insert(p.pageId);
        }
        for (qsizetype i = 0; i < log.size(); ++i) {
            const devsite::RequestRecord& rec = log.at(i);
            if (rec.path == QLatin1String("ios/pad/chapter_127.php") && rec.query.value("chapter_id") == r[1].chapterId())
                nextList = nextList < 0 ? i : nextList;
            else if (headImages.contains(rec.path))
                lastHeadImage = i;
            else if (rec.path == QLatin1String("ios/pad/get_tucao.php") && headPages.contains(rec.query.value("image_id")))
                headTucaos << i;
        }
        QVERIFY(nextList >= 0);
        QCOMPARE(headTucaos.size(), chapters[0].pageCount);
        // Two transfers at once: at most the last image goes out beside the
        // list, and at most the list beside the first comment list.
        QVERIFY2(nextList > lastHeadImage - 2,
            qPrintable(QStringLiteral("the list went out at %1, the head's last image at %2").arg(nextList).arg(lastHeadImage)));
        const qsizetype tucaosAfter
            = std::count_if(headTucaos.cbegin(), headTucaos.cend(), [&](qsizetype i) { return i > nextList; });
        QVERIFY2(tucaosAfter >= headTucaos.size() - 1,
            qPrintable(QStringLiteral("%1 of the head's %2 comment lists went out after the next page list")
                           .arg(tucaosAfter)
                           .arg(headTucaos.size())));

        for (const devsite::ChapterRef& c : chapters) {
            QVERIFY(row(c.chapterId).isFinishDownload());
            verifyChapterFiles(c, c.pages);
        }
        QCOMPARE(requests(QStringLiteral("ios/pad/chapter_127.php")).size(), 2);
        QCOMPARE(m_notices, (QStringList { QStringLiteral("'%1'下载完成!").arg(r[0].chapterName()),
                                QStringLiteral("'%1'下载完成!").arg(r[1].chapterName()) }));
    }

    // The head's comment lists go out after the next chapter's page list
    // came in, so the head is a chapter whose end was taken while they are
    // stored: they reach its row within the write interval all the same,
    // not only with its finish, so a kill then does not cost them.
    void commentListsAfterTheHeadsEndReachItsRow()
    {
        const QList<devsite::ChapterRef> chapters = freeChapters(2, 8);
        const QList<VEXODownloadChapterInfoDTO> r = downloadtest::addQueuedRows(*m_db, chapters);
        constexpr int kSlowMs = 6000;
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = kSlowMs;
        slow.count = 1;
        m_site->setFault(QStringLiteral("ios/pad/get_tucao.php"), slow);
        m_site->clearRequestLog();
        m_engine->beginDownloadChapterList(r);
        // The head's first comment list is held; the other seven come while
        // it is.
        QSet<QString> headPages;
        for (const devsite::PageRef& p : chapters[0].pages)
            headPages.insert(p.pageId);
        const auto headTucaosAsked = [&] {
            int asked = 0;
            for (const devsite::RequestRecord& rec : requests(QStringLiteral("ios/pad/get_tucao.php")))
                asked += headPages.contains(rec.query.value("image_id")) ? 1 : 0;
            return asked;
        };
        QTRY_COMPARE_WITH_TIMEOUT(headTucaosAsked(), chapters[0].pageCount, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(row(r[0].chapterId()).tucaoCompleteCount(), chapters[0].pageCount - 1,
            VEXODownloadHeadState::kWriteIntervalMs * 4);
        QVERIFY(!row(r[0].chapterId()).isFinishDownload());
        QVERIFY(!requests(QStringLiteral("ios/pad/chapter_127.php")).isEmpty());
        waitIdle();
        for (const devsite::ChapterRef& c : chapters) {
            QVERIFY(row(c.chapterId).isFinishDownload());
            verifyChapterFiles(c, c.pages);
        }
    }

    // Queue operations while a head works: appends wait, stops of waiting
    // chapters leave the head alone, the same chapter twice is two entries,
    // cancel from another thread empties the queue on the main thread.
    void queueOperations()
    {
        const QList<devsite::ChapterRef> chapters = freeChapters(3, 8);
        const QList<VEXODownloadChapterInfoDTO> r = downloadtest::addQueuedRows(*m_db, chapters);
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = 1000;
        m_site->setFault(QStringLiteral("ios/pad/chapter_127.php"), slow);

        m_engine->beginDownloadChapter(r[0]);
        m_engine->beginDownloadChapterList({ r[1], r[2], r[1] });
        m_engine->beginDownloadChapterList({});
        QCOMPARE(m_engine->downloadChaperList().size(), 4);
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(r[1])), 2);
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(r[0])), 1);

        VEXODownloadChapterInfoDTO stranger;
        stranger.setChapterId(QStringLiteral("not-queued"));
        m_engine->stopDownloadChapterList({ stranger });
        m_engine->stopDownloadChapter(r[1]); // both entries
        QCOMPARE(m_engine->downloadChaperList().size(), 2);
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(r[1])), 3);
        QCOMPARE(m_engine->downloadChaperList().first().chapterId(), r[0].chapterId());

        std::unique_ptr<QThread> other(QThread::create([this] { m_engine->cancelAllDownload(); }));
        other->start();
        QVERIFY(other->wait(5000));
        QTRY_VERIFY(m_engine->downloadChaperList().isEmpty());
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(r[0])), 3);

        QStringList counts;
        for (const Posted& p : posted("DownloadCountChangeNotification"))
            counts << p.info.value("DownloadCount").toString();
        QCOMPARE(counts, (QStringList { "1", "4", "4", "4", "2", "0" }));

        // The cancelled head's page-list task ends without a trace.
        waitTasksEnded();
        QVERIFY(posted("DownloadFailNotification").isEmpty());
        QVERIFY(posted("DownloadFinishNotification").isEmpty());
        QVERIFY(!row(r[0].chapterId()).isFinishDownload());
    }

    // Stop the head mid-chapter and start it again: the restart completes
    // with every id once; the stopped run's task still running at the stop
    // ends late and changes nothing, and late reports of the stopped
    // generation are ignored.
    void stopAndRestartTheHead()
    {
        const devsite::ChapterRef c = freeChapters(1, 12).first();
        const QList<VEXODownloadChapterInfoDTO> r = downloadtest::addQueuedRows(*m_db, { c });
        // One image of the first run hangs: the chapter cannot finish before
        // the stop, and that task is still running when the chapter starts
        // again.
        const devsite::PageRef hanging = c.pages.at(5);
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = 3000;
        slow.count = 1;
        m_site->setFault(imagePath(hanging), slow);

        m_engine->beginDownloadChapter(r[0]);
        QTRY_VERIFY_WITH_TIMEOUT(
            requests(imagePath(hanging)).size() == 1 && row(c.chapterId).pageCompleteCount() >= 3, 30000);
        const quint64 oldGeneration = m_engine->headGeneration();
        m_engine->stopDownloadChapter(r[0]);
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(r[0])), 3);
        QCOMPARE(m_engine->headGeneration(), quint64(0));
        m_engine->beginDownloadChapter(r[0]);
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(r[0])), 1);
        QVERIFY(m_engine->headGeneration() != oldGeneration);

        // Late reports of the stopped run, of every kind.
        VEXODownloadTaskReport late;
        late.generation = oldGeneration;
        late.chapter = r[0];
        late.page.setPageId(hanging.pageId);
        late.pageTaskList = { late.page };
        late.tucaoTaskList = { late.page };
        late.completesChapter = true;
        m_engine->downloadPageTaskFail(late);
        m_engine->downloadTucaoTaskFail(late);
        m_engine->getDownloadTaskFail(late);
        m_engine->downloadChapterTaskFinish(late);
        m_engine->downloadItemTaskEnded(late);
        m_engine->getDownloadTaskFinish(late);
        QCOMPARE(m_engine->downloadChaperList().size(), 1);
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(r[0])), 1);
        QVERIFY(posted("DownloadFailNotification").isEmpty());
        QVERIFY(posted("DownloadFinishNotification").isEmpty());

        waitIdle();
        const int updatesAtFinish = int(posted("DownloadUpdateNotification").size());
        // The stopped run's hanging task ends now: it writes and reports
        // nothing.
        waitTasksEnded();
        QCOMPARE(requests(imagePath(hanging)).size(), 2);
        QCOMPARE(posted("DownloadUpdateNotification").size(), updatesAtFinish);
        QCOMPARE(posted("DownloadFinishNotification").size(), 1);
        QVERIFY(posted("DownloadFailNotification").isEmpty());

        const VEXODownloadChapterInfoDTO done = row(c.chapterId);
        QVERIFY(done.isFinishDownload());
        const QStringList pageIds = done.pageCompleteIds().split(',');
        const QStringList tucaoIds = done.tucaoCompleteIds().split(',');
        QCOMPARE(pageIds.size(), c.pageCount);
        QCOMPARE(QSet<QString>(pageIds.cbegin(), pageIds.cend()).size(), c.pageCount);
        QCOMPARE(tucaoIds.size(), c.pageCount);
        QCOMPARE(QSet<QString>(tucaoIds.cbegin(), tucaoIds.cend()).size(), c.pageCount);
        QCOMPARE(done.downloadPercent(), 100);
        QCOMPARE(downloadtest::countersOf(*m_db->getDownloadComicWithComic(c.comicId)),
            (QList<int> { 1, c.pageCount, c.sizeKb, 0, 0, 0, 0, 0 }));
        verifyChapterFiles(c, c.pages);
    }

    // One page's image fails every attempt (an HTML error page, a reset):
    // three attempts, then the chapter fails and the next one downloads.
    void failingPageDropsTheChapter_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("500 with HTML") << int(devsite::Fault::Http500);
        QTest::newRow("reset") << int(devsite::Fault::Reset);
        QTest::newRow("not an image") << int(devsite::Fault::NotJson);
    }
    void failingPageDropsTheChapter()
    {
        QFETCH(int, mode);
        const QList<devsite::ChapterRef> chapters = freeChapters(2, 8);
        const QList<VEXODownloadChapterInfoDTO> r = downloadtest::addQueuedRows(*m_db, chapters);
        const devsite::PageRef bad = chapters[0].pages.at(2);
        const QString badPage = bad.pageId;
        devsite::FaultRule fault;
        fault.mode = devsite::Fault(mode);
        m_site->setFault(imagePath(bad), fault);
        m_site->clearRequestLog();

        m_engine->beginDownloadChapterList(r);
        waitIdle();
        // The network stack may resend a request whose connection was reset
        // once by itself; the task's own attempts are three.
        if (devsite::Fault(mode) == devsite::Fault::Reset)
            QVERIFY(requests(imagePath(bad)).size() >= 3 && requests(imagePath(bad)).size() <= 6);
        else
            QCOMPARE(requests(imagePath(bad)).size(), 3);
        QVERIFY(!row(r[0].chapterId()).isFinishDownload());
        QVERIFY(!row(r[0].chapterId()).pageCompleteIds().split(',').contains(badPage));
        QVERIFY(!QFile::exists(VEXOPersistenceManager::pageFileWithComicId(r[0].comicId(), r[0].chapterId(), badPage)));
        QVERIFY(row(r[1].chapterId()).isFinishDownload());

        const QList<Posted> fails = posted("DownloadFailNotification");
        QCOMPARE(fails.size(), 1);
        QCOMPARE(fails.first().info.value("DownloadUpdateChapterId").toString(), r[0].chapterId());
        QCOMPARE(fails.first().info.value("DownloadUpdateType").toString(), QStringLiteral("DownloadUpdateTypeDownloadPage"));
        QCOMPARE(m_notices, (QStringList { QStringLiteral("'%1'下载失败，下载漫画失败!").arg(r[0].chapterName()),
                                QStringLiteral("'%1'下载完成!").arg(r[1].chapterName()) }));
    }

    // Every run of one page's comment request answers an error page: the
    // chapter fails with the comment notice (the chapter panel and the comic
    // page hear nothing of it), nothing is stored as an empty comment list,
    // and the next chapter downloads (which they do hear of).
    void failingCommentListDropsTheChapter()
    {
        QWidget root;
        auto* comicPage = new VEXOComicHomePageView(QRect(363, 0, 661, 768), &root);
        platform::setTag(comicPage, 300000);
        auto* panel = new VEXODownloadDetailView(QRect(0, 0, 1024, 768), &root);
        platform::setTag(panel, 300001);
        m_engine->setRootView(&root);

        const QList<devsite::ChapterRef> chapters = freeChapters(2, 8);
        const QList<VEXODownloadChapterInfoDTO> r = downloadtest::addQueuedRows(*m_db, chapters);
        // The first chapter's comment lists, and those alone, answer an
        // error page.
        devsite::FaultRule fault;
        fault.mode = devsite::Fault::Http500;
        for (const devsite::PageRef& p : chapters[0].pages)
            m_site->setFault(QStringLiteral("ios/pad/get_tucao.php?image_id=") + p.pageId, fault);

        m_engine->beginDownloadChapterList(r);
        waitIdle();
        waitTasksEnded();
        QVERIFY(!row(r[0].chapterId()).isFinishDownload());
        // The images went first: every image but the last one, which may be
        // on its way beside the first comment list, was asked for before
        // any comment list. Those still being checked and stored when the
        // chapter failed are recorded all the same; those whose replies were
        // in, or on their way, before a worker took them (up to the
        // network's replies ahead) are dropped with the chapter's queued
        // tasks: on a busy machine the workers fall behind the network by
        // that much.
        QStringList order;
        for (const devsite::RequestRecord& rec : requestsOf(chapters[0])) {
            if (rec.path != QLatin1String("ios/pad/chapter_127.php"))
                order << (rec.path == QLatin1String("ios/pad/get_tucao.php") ? "tucao" : "image");
        }
        QCOMPARE(order.count("image"), chapters[0].pageCount);
        QVERIFY(order.indexOf("tucao") > 0 && order.mid(order.indexOf("tucao")).count("image") <= 1);
        const int recorded = row(r[0].chapterId()).pageCompleteCount();
        QVERIFY2(recorded >= chapters[0].pageCount - 3 - VEXODownloadNetwork::kAhead,
            qPrintable(QStringLiteral("%1 pages recorded").arg(recorded)));
        QCOMPARE(row(r[0].chapterId()).tucaoCompleteIds(), QString());
        for (const devsite::PageRef& p : chapters[0].pages)
            QVERIFY(!QFile::exists(VEXOPersistenceManager::tucaoFileWithComicId(r[0].comicId(), r[0].chapterId(), p.pageId)));
        QVERIFY(row(r[1].chapterId()).isFinishDownload());

        const QList<Posted> fails = posted("DownloadFailNotification");
        QCOMPARE(fails.size(), 1);
        QCOMPARE(fails.first().info.value("DownloadUpdateType").toString(), QStringLiteral("DownloadUpdateTypeDownloadTucao"));
        QCOMPARE(m_notices.first(), QStringLiteral("'%1'下载失败，下载吐槽信息失败!").arg(r[0].chapterName()));
        QVERIFY(posted("DownloadDetailFailNotification").isEmpty());
        QCOMPARE(posted("ComicHomePageViewFailNotification").size(), 1); // the second chapter's finish
        QCOMPARE(posted("ComicHomePageViewFailNotification").first().info.value("DownloadUpdateChapterId").toString(),
            r[1].chapterId());
        QCOMPARE(posted("DownloadDetailFinishNotification").size(), 1);
        QCOMPARE(posted("DownloadDetailUpdateNotification").size(), posted("DownloadUpdateNotification").size());

        // A panel in its finished mode hears nothing.
        panel->setComic(VEXODownloadComicInfoDTO(), {}, true);
        m_site->clearFaults();
        m_posted.clear();
        const int missingItems = 2 * chapters[0].pageCount - row(r[0].chapterId()).pageCompleteCount();
        m_engine->beginDownloadChapter(r[0]);
        waitIdle();
        QVERIFY(row(r[0].chapterId()).isFinishDownload());
        QVERIFY(posted("DownloadDetailUpdateNotification").isEmpty());
        QVERIFY(posted("DownloadDetailFinishNotification").isEmpty());
        QCOMPARE(posted("DownloadUpdateNotification").size(), missingItems);
    }

    // A chapter whose end was taken (the next chapter's page list came in)
    // and whose last comment list then fails keeps every item it stored:
    // those stored while no row could be written (the store lock held, as
    // a screen's delete holds it), whose write was queued before the
    // failure, and those stored after it. Started again, it asks for the
    // failed comment list alone.
    void failedEndingKeepsWhatItStored()
    {
        const QList<devsite::ChapterRef> chapters = freeChapters(2, 8);
        const QList<VEXODownloadChapterInfoDTO> r = downloadtest::addQueuedRows(*m_db, chapters);
        const devsite::ChapterRef& first = chapters[0];
        const QString failing = first.pages.last().pageId;
        const QString tucaoPath = QStringLiteral("ios/pad/get_tucao.php?image_id=");
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = 300;
        for (const devsite::PageRef& p : first.pages)
            m_site->setFault(tucaoPath + p.pageId, slow);
        devsite::FaultRule broken;
        broken.mode = devsite::Fault::Http500;
        broken.delayMs = 300;
        m_site->setFault(tucaoPath + failing, broken);
        m_site->clearRequestLog();

        m_engine->beginDownloadChapterList(r);
        const quint64 firstStart = m_engine->headGeneration();
        // The next chapter's page list is in: the first one's end is taken
        // while its comment lists still come.
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->headGeneration() != firstStart, 30000);
        platform::PersistentStoreCoordinator* store = VEXODatabaseManager::persistentStoreCoordinator();
        store->lock();
        const QString failed = QStringLiteral("'%1'下载失败，下载吐槽信息失败!").arg(r[0].chapterName());
        const bool told = QTest::qWaitFor([&] { return m_notices.contains(failed); }, 30000);
        store->unlock();
        QVERIFY(told);
        waitIdle();
        waitTasksEnded();

        // Every item on the disk is on the row; the failed one is neither.
        const VEXODownloadChapterInfoDTO after = row(r[0].chapterId());
        QVERIFY(!after.isFinishDownload());
        QStringList pagesOnDisk, tucaosOnDisk;
        for (const devsite::PageRef& p : first.pages) {
            if (QFile::exists(VEXOPersistenceManager::pageFileWithComicId(first.comicId, first.chapterId, p.pageId)))
                pagesOnDisk << p.pageId;
            if (QFile::exists(VEXOPersistenceManager::tucaoFileWithComicId(first.comicId, first.chapterId, p.pageId)))
                tucaosOnDisk << p.pageId;
        }
        QCOMPARE(pagesOnDisk.size(), first.pageCount);
        QCOMPARE(tucaosOnDisk.size(), first.pageCount - 1);
        QVERIFY(!tucaosOnDisk.contains(failing));
        const auto sortedIds = [](const QString& joined) {
            QStringList ids = joined.split(QLatin1Char(','), Qt::SkipEmptyParts);
            ids.sort();
            return ids;
        };
        pagesOnDisk.sort();
        tucaosOnDisk.sort();
        QCOMPARE(sortedIds(after.pageCompleteIds()), pagesOnDisk);
        QCOMPARE(sortedIds(after.tucaoCompleteIds()), tucaosOnDisk);
        QVERIFY(row(r[1].chapterId()).isFinishDownload());

        m_site->clearFaults();
        m_site->clearRequestLog();
        m_engine->beginDownloadChapter(after);
        waitIdle();
        QVERIFY(row(r[0].chapterId()).isFinishDownload());
        const QList<devsite::RequestRecord> again = requestsOf(first);
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.first().path, QStringLiteral("ios/pad/get_tucao.php"));
        QCOMPARE(again.first().query.value("image_id"), failing);
    }

    // Two failed attempts, then the image arrives: the chapter completes.
    void retriedPageCompletes()
    {
        const devsite::ChapterRef c = freeChapters(1, 8).first();
        const QList<VEXODownloadChapterInfoDTO> r = downloadtest::addQueuedRows(*m_db, { c });
        devsite::FaultRule fault;
        fault.mode = devsite::Fault::Http500;
        fault.count = 2;
        m_site->setFault(imagePath(c.pages.first()), fault);
        m_site->clearRequestLog();
        m_engine->beginDownloadChapter(r[0]);
        waitIdle();
        QCOMPARE(requests(imagePath(c.pages.first())).size(), 3);
        QVERIFY(row(c.chapterId).isFinishDownload());
        verifyChapterFiles(c, c.pages);
    }

    // A page list shorter or longer than the chapter's page count: the
    // chapter follows its page list and finishes, its counters exact.
    void pageListOfAnotherLength_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("delta");
        QTest::newRow("shorter") << int(devsite::Fault::ShortPageList) << -2;
        QTest::newRow("longer") << int(devsite::Fault::LongPageList) << 2;
    }
    void pageListOfAnotherLength()
    {
        QFETCH(int, mode);
        QFETCH(int, delta);
        const QList<devsite::ChapterRef> chapters = freeChapters(2, 10);
        const devsite::ChapterRef& c = chapters[0];
        const QList<VEXODownloadChapterInfoDTO> r = downloadtest::addQueuedRows(*m_db, chapters);
        devsite::FaultRule fault;
        fault.mode = devsite::Fault(mode);
        fault.amount = 2;
        fault.count = 1;
        m_site->setFault(QStringLiteral("ios/pad/chapter_127.php"), fault);

        m_engine->beginDownloadChapterList(r);
        waitIdle();
        const int listed = c.pageCount + delta;
        const VEXODownloadChapterInfoDTO done = row(c.chapterId);
        QVERIFY(done.isFinishDownload());
        QCOMPARE(done.imageCount(), listed);
        QCOMPARE(done.pageCompleteCount(), listed);
        QCOMPARE(done.downloadPercent(), 100);
        QVERIFY(row(chapters[1].chapterId).isFinishDownload());
        const VEXODownloadComicInfoDTO comic = *m_db->getDownloadComicWithComic(c.comicId);
        const bool sameComic = chapters[1].comicId == c.comicId;
        if (sameComic) {
            QCOMPARE(downloadtest::countersOf(comic),
                (QList<int> { 2, listed + chapters[1].pageCount, c.sizeKb + chapters[1].sizeKb, 0, 0, 0, 0, 0 }));
        } else {
            QCOMPARE(downloadtest::countersOf(comic), (QList<int> { 1, listed, c.sizeKb, 0, 0, 0, 0, 0 }));
        }
        QCOMPARE(posted("DownloadFinishNotification").size(), 2);
    }

    // A page list whose ids would leave the chapter folder, or cannot be
    // told apart in the done lists, fails the chapter; nothing is written
    // anywhere, and the next chapter downloads.
    void unusablePageIdsFailTheChapter_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("parent folder") << int(devsite::Fault::UnsafeId) << QStringLiteral("../%1");
        QTest::newRow("sub-folder") << int(devsite::Fault::UnsafeId) << QStringLiteral("x/%1");
        QTest::newRow("comma") << int(devsite::Fault::UnsafeId) << QStringLiteral("%1,x");
        QTest::newRow("repeated") << int(devsite::Fault::UnsafeId) << QStringLiteral("same");
        QTest::newRow("numbers read as empty ids") << int(devsite::Fault::NumbersForTexts) << QString();
    }
    void unusablePageIdsFailTheChapter()
    {
        QFETCH(int, mode);
        QFETCH(QString, pattern);
        const QList<devsite::ChapterRef> chapters = freeChapters(2, 8);
        const QList<VEXODownloadChapterInfoDTO> r = downloadtest::addQueuedRows(*m_db, chapters);
        devsite::FaultRule fault;
        fault.mode = devsite::Fault(mode);
        fault.pattern = pattern;
        fault.count = 1;
        m_site->setFault(QStringLiteral("ios/pad/chapter_127.php"), fault);
        const QStringList before = filesUnder(m_home->path());

        m_engine->beginDownloadChapterList(r);
        waitIdle();
        QCOMPARE(m_notices.first(), QStringLiteral("'%1'下载失败，取得章节信息失败!").arg(r[0].chapterName()));
        QCOMPARE(posted("DownloadFailNotification").first().info.value("DownloadUpdateChapterId").toString(),
            r[0].chapterId());
        QVERIFY(!posted("DownloadFailNotification").first().info.contains("DownloadUpdateType"));
        QVERIFY(!row(r[0].chapterId()).isFinishDownload());
        QCOMPARE(row(r[0].chapterId()).pageCompleteIds(), QString());
        // Only the second chapter's files are new.
        const QString secondFolder = VEXOPersistenceManager::chapterDirWithComicId(r[1].comicId(), r[1].chapterId());
        for (const QString& file : filesUnder(m_home->path())) {
            if (before.contains(file) || file.startsWith(secondFolder) || file.contains(QLatin1String("inkfox.sqlite")))
                continue;
            QFAIL(qPrintable(QStringLiteral("unexpected file ") + file));
        }
        QVERIFY(row(r[1].chapterId()).isFinishDownload());
    }

    // The engine goes down mid-chapter while both workers hang in a
    // transfer (cut at once, the workers joined within two seconds); a new
    // engine started from the stored row fetches only what is missing.
    void restartAfterShutdownFetchesOnlyMissingItems()
    {
        const devsite::ChapterRef c = freeChapters(1, 12).first();
        QVERIFY(c.pageCount >= 8);
        const QList<VEXODownloadChapterInfoDTO> r = downloadtest::addQueuedRows(*m_db, { c });
        const int stored = 6;
        devsite::FaultRule hang;
        hang.mode = devsite::Fault::Delay;
        hang.delayMs = 20000;
        for (int i = stored; i < c.pageCount; ++i)
            m_site->setFault(imagePath(c.pages.at(i)), hang);

        m_engine->beginDownloadChapter(r[0]);
        // Both workers are inside a hanging transfer, every earlier page is
        // recorded.
        QTRY_VERIFY_WITH_TIMEOUT(requests(imagePath(c.pages.at(stored))).size() == 1
                && requests(imagePath(c.pages.at(stored + 1))).size() == 1
                && row(c.chapterId).pageCompleteCount() == stored,
            30000);
        QVERIFY(m_engine->shutdown());
        m_engine.reset();
        m_site->clearFaults();

        const VEXODownloadChapterInfoDTO saved = row(c.chapterId);
        QCOMPARE(saved.pageCompleteCount(), stored);
        QCOMPARE(saved.tucaoCompleteCount(), 0);
        QVERIFY(!saved.isFinishDownload());
        for (int i = stored; i < c.pageCount; ++i) {
            QVERIFY(!QFile::exists(
                VEXOPersistenceManager::pageFileWithComicId(c.comicId, c.chapterId, c.pages.at(i).pageId)));
        }
        QCOMPARE(downloadtest::countersOf(*m_db->getDownloadComicWithComic(c.comicId)),
            (QList<int> { 0, 0, 0, 1, c.pageCount, c.sizeKb, stored, 0 }));

        m_site->clearRequestLog();
        makeEngine();
        // After a restart an unfinished chapter reads as paused.
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(saved)), 3);
        m_engine->beginDownloadChapter(saved);
        waitIdle();
        QVERIFY(row(c.chapterId).isFinishDownload());
        const QList<devsite::RequestRecord> again = requestsOf(c);
        QCOMPARE(again.size(), m_site->requestLog().size());
        QCOMPARE(requests(QStringLiteral("ios/pad/chapter_127.php")).size(), 0);
        QCOMPARE(requests(QStringLiteral("img/page/")).size(), c.pageCount - stored);
        for (int i = 0; i < stored; ++i)
            QVERIFY(requests(imagePath(c.pages.at(i))).isEmpty());
        QCOMPARE(requests(QStringLiteral("ios/pad/get_tucao.php")).size(), c.pageCount);
        QCOMPARE(downloadtest::countersOf(*m_db->getDownloadComicWithComic(c.comicId)),
            (QList<int> { 1, c.pageCount, c.sizeKb, 0, 0, 0, 0, 0 }));
        verifyChapterFiles(c, c.pages);
    }

    // The workers start with the first download, not with the engine
    // (the app makes its engine at launch); shutdown still joins them in
    // time, and an engine that never downloaded starts none.
    void workersStartWithTheFirstDownload()
    {
        QCOMPARE(m_engine->startedWorkerCount(), 0);
        {
            VEXODownloadManager unused;
            QCOMPARE(unused.startedWorkerCount(), 0);
            QVERIFY(unused.shutdown());
            QCOMPARE(unused.startedWorkerCount(), 0);
        }
        const QList<VEXODownloadChapterInfoDTO> r = downloadtest::addQueuedRows(*m_db, freeChapters(1, 8));
        QCOMPARE(m_engine->startedWorkerCount(), 0);
        m_engine->beginDownloadChapter(r[0]);
        QCOMPARE(m_engine->startedWorkerCount(), 4);
        waitIdle();
        QVERIFY(row(r[0].chapterId()).isFinishDownload());
        QCOMPARE(m_engine->startedWorkerCount(), 4);
        QVERIFY(m_engine->shutdown(2000));
        QCOMPARE(m_engine->startedWorkerCount(), 0);
    }

    // A chapter whose row is gone cannot be recorded; it fails at once
    // instead of staying "downloading".
    void chapterWithoutRowFails()
    {
        const QList<devsite::ChapterRef> chapters = freeChapters(1, 8);
        m_engine->beginDownloadChapter(downloadtest::recordOf(chapters.first()));
        waitIdle();
        QCOMPARE(posted("DownloadFailNotification").size(), 1);
    }

    // A page is written whole or not at all: a page cut by an earlier kill
    // is replaced, and a write that cannot happen keeps the old file and
    // leaves no part file.
    void pageFileWrittenWholeOrNotAtAll()
    {
        const QString folder = m_home->path() + QStringLiteral("/pages");
        QVERIFY(QDir().mkpath(folder));
        const QString page = folder + QStringLiteral("/1.png");
        const QByteArray bytes(300 * 1024, 'p');

        QVERIFY(VEXODownloadPageTask::writeWhole(page, bytes));
        QFile f(page);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        f.close();

        QVERIFY(VEXODownloadPageTask::writeWhole(page, QByteArray("cut")));
        QVERIFY(VEXODownloadPageTask::writeWhole(page, bytes));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        f.close();

        // A part file that is a folder cannot be written.
        QVERIFY(QDir().mkpath(page + QStringLiteral(".part")));
        QVERIFY(!VEXODownloadPageTask::writeWhole(page, QByteArray("other")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        f.close();
        QVERIFY(QDir(page + QStringLiteral(".part")).removeRecursively());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList { "1.png" });
    }

    // The disk fills while a chapter downloads: the queue pauses (the next
    // chapter is not started), the reader is told "存储空间不足" rather than
    // of a failed download, no record is left empty, and starting again
    // after space was freed goes on where it stopped. "injected": every
    // file system answers no space (platform::DiskSpace), so the page list
    // cannot be stored; "small file system": a 1.5 MB tmpfs over the
    // comic-book folder, which fills with pages (needs mount rights: skipped
    // without them).
    void fullDiskPausesTheQueue_data()
    {
        QTest::addColumn<bool>("smallFileSystem");
        QTest::newRow("injected") << false;
        QTest::newRow("small file system") << true;
    }
    void fullDiskPausesTheQueue()
    {
        QFETCH(bool, smallFileSystem);
        const QList<devsite::ChapterRef> chapters = freeChapters(2, 12);
        const QString book = VEXOUtility::comicBookDirectory();
        QVERIFY(QDir().mkpath(book));
        struct Unmount {
            QString path;
            ~Unmount()
            {
                if (!path.isEmpty())
                    QProcess::execute("umount", { path });
                platform::DiskSpace::setBytesAvailableForTesting(-1);
            }
        } unmount;
        if (smallFileSystem) {
            if (QProcess::execute("mount", { "-t", "tmpfs", "-o", "size=1536k", "tmpfs", book }) != 0)
                QSKIP("cannot mount a small file system here");
            unmount.path = book;
        } else {
            platform::DiskSpace::setBytesAvailableForTesting(0);
        }
        const QList<VEXODownloadChapterInfoDTO> r = downloadtest::addQueuedRows(*m_db, chapters);
        QString told;
        connect(m_engine.get(), &VEXODownloadManager::diskFull, this, [&](const QString& text) { told = text; });

        m_engine->beginDownloadChapterList(r);
        waitIdle();
        waitTasksEnded();
        QVERIFY(told.contains(QStringLiteral("存储空间不足")));
        QCOMPARE(m_notices, QStringList { QStringLiteral("'%1'下载暂停，存储空间不足!").arg(r[0].chapterName()) });
        QCOMPARE(posted("DownloadFailNotification").size(), 1);
        // Both paused, the second never started.
        QCOMPARE(m_engine->getDownloadStatusWithDownloadChapter(row(r[0].chapterId())), VEXODownloadChapterStatusPaused);
        QCOMPARE(m_engine->getDownloadStatusWithDownloadChapter(row(r[1].chapterId())), VEXODownloadChapterStatusPaused);
        QVERIFY(requestsOf(chapters[1]).isEmpty());
        QVERIFY(!row(r[0].chapterId()).isFinishDownload());
        if (smallFileSystem)
            QVERIFY(row(r[0].chapterId()).pageCompleteCount() > 0);
        // No record or page is left empty or cut.
        QDirIterator files(book, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo file(files.next());
            QVERIFY2(file.size() > 0, qPrintable(file.filePath()));
        }
        const QString pageList = VEXOPersistenceManager::chapterInfoFileWithComicId(r[0].comicId(), r[0].chapterId());
        QCOMPARE(QFile::exists(pageList), smallFileSystem);

        // Space freed, started again: both complete, nothing fetched twice.
        if (smallFileSystem)
            QCOMPARE(QProcess::execute("mount", { "-o", "remount,size=64m", book }), 0);
        else
            platform::DiskSpace::setBytesAvailableForTesting(-1);
        const int donePages = row(r[0].chapterId()).pageCompleteCount();
        m_site->clearRequestLog();
        m_engine->beginDownloadChapterList(r);
        waitIdle();
        QVERIFY(row(r[0].chapterId()).isFinishDownload());
        QVERIFY(row(r[1].chapterId()).isFinishDownload());
        verifyChapterFiles(chapters[0], chapters[0].pages);
        verifyChapterFiles(chapters[1], chapters[1].pages);
        int imageRequests = 0;
        for (const devsite::PageRef& p : chapters[0].pages)
            imageRequests += int(requests(imagePath(p)).size());
        QCOMPARE(imageRequests, int(chapters[0].pages.size()) - donePages);
        waitTasksEnded();
    }
};

QTEST_MAIN(TestDownloadManager)
#include "tst_downloadmanager.moc"
