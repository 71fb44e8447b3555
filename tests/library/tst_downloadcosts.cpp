// What a download costs besides its transfers: the syncs of the chapter's
// files, the folders it makes, the writes of its row and the main thread's
// searches for the open comic page, the looks at the free space, and what
// waits for a chapter's files to reach the disk. The suite counts the calls
// themselves: it defines fdatasync, fsync, syncfs, mkdir, statvfs, rename
// and platform::viewWithTag, which take the
// place of the C library's and the app library's for the whole process,
// note each call and hand it on (the sync of a folder the suite names, or
// of the files in it, is held back after it returned, as a slow disk would,
// and so is the rename that stores a page image into a folder it names).

#include "comic/VEXOComicHomePageView.h"
#include "library/DownloadScreenFixture.h"
#include "library/VEXODownloadDeletion.h"
#include "library/VEXODownloadDetailView.h"
#include "library/VEXODownloadHeadState.h"
#include "library/VEXODownloadManager.h"
#include "model/DownloadChapter.h"
#include "platform/NotificationCenter.h"
#include "platform/StoreChangeAnnouncer.h"
#include "store/VEXODownloadProgressStore.h"
#include "platform/ViewTag.h"
#include "state/VEXOAppGlobalData.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXOPersistenceManager.h"
#include "support/TestHome.h"

#include "devsite/DevSite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <sys/statvfs.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define INKFOX_COUNTS_CALLS 0 // the sanitizers take these calls themselves
#else
#define INKFOX_COUNTS_CALLS 1
#endif

namespace {

struct CallLog {
    std::mutex mutex;
    bool on = false;
    QHash<QString, int> syncs;  // file -> fdatasync calls
    QHash<QString, int> fullSyncs; // file or folder -> fsync calls
    QHash<QString, int> fsSyncs; // file or folder -> syncfs calls
    QHash<QString, int> mkdirs; // folder -> mkdir calls
    QHash<QString, int> spaceLooks; // folder -> statvfs calls
    QWidget* watchedRoot = nullptr;
    int walks = 0; // viewWithTag calls on watchedRoot
    // The folder whose fsync does not return until released; with
    // `holdFiles`, the syncs of the files in it instead.
    QString holdPath;
    bool holdFiles = false;
    int holding = 0; // calls held now
    bool released = false;
    std::condition_variable holdChanged;
    // The folder whose page images are stored slowly: their renames into
    // it wait until released.
    QString slowStoresIn;
    int storesHeld = 0;
    bool storesReleased = false;
};

CallLog& calls()
{
    static CallLog log;
    return log;
}

QString cleanPath(const QString& path)
{
    return QDir::cleanPath(path);
}

QString pathOfFd(int fd)
{
    char buffer[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    return n > 0 ? QFile::decodeName(QByteArray(buffer, int(n))) : QString();
}

template <typename Fn>
Fn next(const char* name)
{
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

// One more call under the key `keyOf()` names, while the log is on.
template <typename KeyOf>
void note(QHash<QString, int> CallLog::*counts, KeyOf keyOf)
{
    CallLog& log = calls();
    std::lock_guard lock(log.mutex);
    if (log.on)
        ++(log.*counts)[keyOf()];
}

// Keeps the calling thread in the sync of the held folder (or of a file in
// it) until the suite releases it (at most 30 s, so that a failed case
// cannot hang the run).
void holdIfAsked(int fd, bool folderSync)
{
    CallLog& log = calls();
    {
        std::lock_guard lock(log.mutex);
        if (log.holdPath.isEmpty())
            return;
    }
    const QString path = cleanPath(pathOfFd(fd));
    std::unique_lock lock(log.mutex);
    const bool held = log.holdFiles ? path.startsWith(log.holdPath + u'/') : folderSync && path == log.holdPath;
    if (!held || log.released)
        return;
    ++log.holding;
    log.holdChanged.notify_all();
    log.holdChanged.wait_for(lock, std::chrono::seconds(30), [&log] { return log.released; });
    --log.holding;
}

// `files`: the syncs of the files in `folder` are held, not the folder's.
void holdSyncOf(const QString& folder, bool files = false)
{
    std::lock_guard lock(calls().mutex);
    calls().holdPath = cleanPath(folder);
    calls().holdFiles = files;
    calls().holding = 0;
    calls().released = false;
}

bool isSyncHeld()
{
    std::lock_guard lock(calls().mutex);
    return calls().holding > 0;
}

void releaseSync()
{
    {
        std::lock_guard lock(calls().mutex);
        calls().released = true;
        calls().holdPath.clear();
    }
    calls().holdChanged.notify_all();
}

// The page images stored into `folder` from now on wait before they take
// their name, until releaseStores().
void slowStoresInto(const QString& folder)
{
    std::lock_guard lock(calls().mutex);
    calls().slowStoresIn = cleanPath(folder);
    calls().storesHeld = 0;
    calls().storesReleased = false;
}

int storesHeld()
{
    std::lock_guard lock(calls().mutex);
    return calls().storesHeld;
}

void releaseStores()
{
    {
        std::lock_guard lock(calls().mutex);
        calls().storesReleased = true;
        calls().slowStoresIn.clear();
    }
    calls().holdChanged.notify_all();
}

void holdStoreIfAsked(const char* to)
{
    CallLog& log = calls();
    const QString target = QFile::decodeName(to);
    std::unique_lock lock(log.mutex);
    if (log.slowStoresIn.isEmpty() || log.storesReleased || !target.endsWith(QLatin1String(".png"))
        || cleanPath(QFileInfo(target).path()) != log.slowStoresIn)
        return;
    ++log.storesHeld;
    log.holdChanged.notify_all();
    log.holdChanged.wait_for(lock, std::chrono::seconds(30), [&log] { return log.storesReleased; });
}

} // namespace

#if INKFOX_COUNTS_CALLS
extern "C" int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    note(&CallLog::syncs, [fd] { return pathOfFd(fd); });
    const int result = real(fd);
    holdIfAsked(fd, false);
    return result;
}

extern "C" int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    note(&CallLog::fullSyncs, [fd] { return pathOfFd(fd); });
    const int result = real(fd);
    holdIfAsked(fd, true);
    return result;
}

extern "C" int rename(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    holdStoreIfAsked(to);
    return real(from, to);
}

extern "C" int syncfs(int fd)
{
    static const auto real = next<int (*)(int)>("syncfs");
    note(&CallLog::fsSyncs, [fd] { return pathOfFd(fd); });
    return real(fd);
}

extern "C" int mkdir(const char* path, mode_t mode)
{
    static const auto real = next<int (*)(const char*, mode_t)>("mkdir");
    note(&CallLog::mkdirs, [path] { return cleanPath(QFile::decodeName(path)); });
    return real(path, mode);
}

extern "C" int statvfs(const char* path, struct statvfs* buffer)
{
    static const auto real = next<int (*)(const char*, struct statvfs*)>("statvfs");
    note(&CallLog::spaceLooks, [path] { return cleanPath(QFile::decodeName(path)); });
    return real(path, buffer);
}

namespace platform {
QWidget* viewWithTag(QWidget* root, int wanted)
{
    static const auto real = next<QWidget* (*)(QWidget*, int)>("_ZN8platform11viewWithTagEP7QWidgeti");
    CallLog& log = calls();
    {
        std::lock_guard lock(log.mutex);
        if (log.on && root && root == log.watchedRoot)
            ++log.walks;
    }
    return real(root, wanted);
}
} // namespace platform
#endif

class TestDownloadCosts : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_caseHome;
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<devsite::DevSite> m_site;
    std::unique_ptr<VEXODatabaseManager> m_db;
    std::unique_ptr<VEXODownloadManager> m_engine;
    QObject m_observer;
    QHash<QString, int> m_posted; // notification name -> posts
    QStringList m_notices;

private slots:
    void initTestCase()
    {
#if !INKFOX_COUNTS_CALLS
        QSKIP("the sanitizers take the calls this suite counts");
#endif
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_caseHome = std::make_unique<testsupport::TestHome>();
        VEXOAppGlobalData::shareAppGlobalData();
        m_site = std::make_unique<devsite::DevSite>();
        QVERIFY(m_site->start(0, m_caseHome->filePath(QStringLiteral("site")), 1, true));
        qputenv("INKFOX_APP_SERVER", m_site->appBaseUrl().toString().toUtf8());
        for (const char* name :
            { "ComicHomePageViewUpdateNotification", "DownloadDetailUpdateNotification", "DownloadFinishNotification" }) {
            platform::NotificationCenter::defaultCenter().addObserver(&m_observer, QString::fromLatin1(name),
                [this](const platform::Notification& n) { ++m_posted[n.name]; });
        }
    }

    void init()
    {
        m_home = std::make_unique<testsupport::TestHome>();
        QVERIFY(VEXODatabaseManager::initializeDB(VEXOPersistenceManager::dbFile()));
        m_db = std::make_unique<VEXODatabaseManager>(VEXOPersistenceManager::dbFile());
        m_engine = std::make_unique<VEXODownloadManager>();
        connect(m_engine.get(), &VEXODownloadManager::statusBarNotice, this,
            [this](const QString& text) { m_notices << text; });
        m_posted.clear();
        m_notices.clear();
    }

    void cleanup()
    {
        releaseSync();
        releaseStores();
        m_site->clearFaults();
        {
            std::lock_guard lock(calls().mutex);
            calls().on = false;
            calls().watchedRoot = nullptr;
        }
        if (m_engine) {
            QTRY_COMPARE_WITH_TIMEOUT(m_engine->operationCount(), 0, 60000);
            m_engine->shutdown();
        }
        m_engine.reset();
        m_db.reset();
        m_home.reset();
    }

    void cleanupTestCase() { m_site.reset(); }

    // Two chapters downloaded with a comic page open: the page list, page
    // images and comment files are synced once each, when their chapter is
    // done, and then the chapter folder, never the whole file system (which
    // would wait for every other program's writes); each chapter folder is
    // made once; a chapter's row is written about twice a second
    // at most and once when it ends, not for every item; and the engine
    // finds the open comic page without searching the view tree for each
    // item, while the page still hears of every item.
    void chapterDownloadCosts()
    {
        QWidget root;
        auto* comicPage = new VEXOComicHomePageView(QRect(363, 0, 661, 768), &root);
        platform::setTag(comicPage, 300000);
        for (int i = 0; i < 50; ++i)
            new QWidget(new QWidget(&root)); // the rest of a root screen
        m_engine->setRootView(&root);

        const QList<devsite::ChapterRef> chapters = downloadtest::freeChapters(*m_site, 2, 30);
        const QList<VEXODownloadChapterInfoDTO> records = downloadtest::addQueuedRows(*m_db, chapters);
        int items = 0;
        for (const devsite::ChapterRef& c : chapters)
            items += 2 * c.pageCount;

        std::atomic<int> rowWrites { 0 };
        QObject counter;
        connect(platform::StoreChangeAnnouncer::instance(), &platform::StoreChangeAnnouncer::contextDidSave, &counter,
            [&rowWrites](const platform::StoreChanges& changes) {
                for (const platform::StoreObjectChange& change : changes.updated) {
                    if (change.entityName == DownloadChapter::entityName()
                        && change.values.contains(QStringLiteral("pageCompleteIds")))
                        ++rowWrites;
                }
            },
            Qt::DirectConnection);
        {
            std::lock_guard lock(calls().mutex);
            calls().syncs.clear();
            calls().fullSyncs.clear();
            calls().fsSyncs.clear();
            calls().mkdirs.clear();
            calls().spaceLooks.clear();
            calls().walks = 0;
            calls().on = true;
            calls().watchedRoot = &root;
        }
        QElapsedTimer took;
        took.start();
        m_engine->beginDownloadChapterList(records);
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->downloadChaperList().isEmpty(), 120000);
        const qint64 elapsedMs = took.elapsed();
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->operationCount(), 0, 60000);

        QHash<QString, int> syncs, fullSyncs, fsSyncs, mkdirs, spaceLooks;
        int walks = 0;
        {
            std::lock_guard lock(calls().mutex);
            calls().on = false;
            syncs = calls().syncs;
            fullSyncs = calls().fullSyncs;
            fsSyncs = calls().fsSyncs;
            mkdirs = calls().mkdirs;
            spaceLooks = calls().spaceLooks;
            walks = calls().walks;
        }
        int syncCalls = 0;
        for (int n : syncs)
            syncCalls += n;
        for (int n : fullSyncs)
            syncCalls += n;
        for (int n : fsSyncs)
            syncCalls += n;
        QVERIFY2(fsSyncs.isEmpty(), qPrintable(QStringLiteral("syncfs from %1").arg(fsSyncs.keys().join(", "))));
        int folderCalls = 0;
        for (const devsite::ChapterRef& c : chapters)
            folderCalls += mkdirs.value(cleanPath(VEXOPersistenceManager::chapterDirWithComicId(c.comicId, c.chapterId)));
        qInfo().noquote() << QStringLiteral("%1 items in %2 ms: %3 syncs, %4 chapter-folder mkdirs, %5 row writes, "
                                            "%6 view-tree searches")
                                 .arg(items).arg(elapsedMs).arg(syncCalls).arg(folderCalls).arg(rowWrites).arg(walks);
        for (const devsite::ChapterRef& c : chapters) {
            QVERIFY(m_db->getDownloadChapterWithChapterId(c.chapterId)->isFinishDownload());
            const QString folder = VEXOPersistenceManager::chapterDirWithComicId(c.comicId, c.chapterId);
            QStringList itemFiles { VEXOPersistenceManager::chapterInfoFileWithComicId(c.comicId, c.chapterId) };
            for (const devsite::PageRef& p : c.pages) {
                itemFiles << VEXOPersistenceManager::pageFileWithComicId(c.comicId, c.chapterId, p.pageId)
                          << VEXOPersistenceManager::tucaoFileWithComicId(c.comicId, c.chapterId, p.pageId);
            }
            // Each file once, and the folder that names them once.
            QCOMPARE(fullSyncs.value(cleanPath(folder)), 1);
            for (const QString& file : itemFiles) {
                QVERIFY2(QFileInfo::exists(file), qPrintable(file));
                const int n = syncs.value(cleanPath(file)) + fullSyncs.value(cleanPath(file));
                QVERIFY2(n == 1, qPrintable(QStringLiteral("%1 synced %2 times").arg(file).arg(n)));
            }
            // The page-list task makes the folder (a first mkdir may fail
            // for a missing comic folder and be tried again).
            const int made = mkdirs.value(cleanPath(folder));
            QVERIFY2(made >= 1 && made <= 2, qPrintable(QStringLiteral("mkdir %1 times").arg(made)));
            // The free space is looked at for the page list and once for a
            // slice of pages, not for every page (the home has room for
            // many slices; the pages are far smaller than one).
            const int looks = spaceLooks.value(cleanPath(folder));
            QVERIFY2(looks >= 1 && looks <= 2,
                qPrintable(QStringLiteral("free space looked at %1 times for %2 pages").arg(looks).arg(c.pageCount)));
        }
        const int writesAllowed = 2 * int(chapters.size()) + int(elapsedMs / 500);
        QVERIFY2(rowWrites <= writesAllowed,
            qPrintable(QStringLiteral("%1 row writes for %2 items in %3 ms").arg(rowWrites).arg(items).arg(elapsedMs)));
        QCOMPARE(walks, 0);
        QCOMPARE(m_posted.value(QStringLiteral("ComicHomePageViewUpdateNotification")), items);
        QCOMPARE(m_posted.value(QStringLiteral("DownloadDetailUpdateNotification")), 0);
    }

    // A chapter's end does not wait for the disk: with the chapter folder's
    // sync (or its files' syncs) held, as beside another program's heavy
    // writing, the chapter is finished, told and counted as such at once,
    // every item on its row, and the next chapter's images go out. Its row
    // is marked as finished before its files were on the disk until the
    // syncs return (a run ended meanwhile has it checked at the next
    // start). Deleted meanwhile, it is gone with its mark and stays gone.
    void chapterEndDoesNotWaitForTheDisk_data()
    {
        QTest::addColumn<bool>("fileSyncs");
        QTest::addColumn<bool>("deleteWhileSyncing");
        QTest::newRow("folder sync held") << false << false;
        QTest::newRow("file syncs held") << true << false;
        QTest::newRow("deleted while its folder syncs") << false << true;
    }
    void chapterEndDoesNotWaitForTheDisk()
    {
        QFETCH(bool, fileSyncs);
        QFETCH(bool, deleteWhileSyncing);
        const QList<devsite::ChapterRef> chapters = downloadtest::freeChapters(*m_site, 2, 8);
        const QList<VEXODownloadChapterInfoDTO> records = downloadtest::addQueuedRows(*m_db, chapters);
        const devsite::ChapterRef& first = chapters[0];
        const devsite::ChapterRef& next = chapters[1];
        QSet<QString> nextImages;
        for (const devsite::PageRef& p : next.pages)
            nextImages.insert(QUrl(p.url).path().mid(1));
        const auto nextImageAsked = [&] {
            for (const devsite::RequestRecord& r : m_site->requestLog()) {
                if (nextImages.contains(r.path))
                    return true;
            }
            return false;
        };
        const auto row = [&](const devsite::ChapterRef& c) { return m_db->getDownloadChapterWithChapterId(c.chapterId); };
        const auto marked = [&](const devsite::ChapterRef& c) {
            for (const VEXODownloadProgressStore::UnsyncedChapter& u : VEXODownloadProgressStore::unsyncedChapters(*m_db)) {
                if (u.chapterId == c.chapterId)
                    return true;
            }
            return false;
        };
        m_site->clearRequestLog();
        const QString folder = VEXOPersistenceManager::chapterDirWithComicId(first.comicId, first.chapterId);
        holdSyncOf(folder, fileSyncs);
        m_engine->beginDownloadChapterList(records);
        QTRY_VERIFY_WITH_TIMEOUT(isSyncHeld(), 60000);

        const QString firstDone = QStringLiteral("'%1'下载完成!").arg(records[0].chapterName());
        QTRY_VERIFY_WITH_TIMEOUT(m_notices.contains(firstDone), 60000);
        QVERIFY(isSyncHeld());
        QVERIFY(row(first)->isFinishDownload());
        QCOMPARE(row(first)->pageCompleteCount(), first.pageCount);
        QCOMPARE(row(first)->tucaoCompleteCount(), first.pageCount);
        QCOMPARE(int(m_engine->getDownloadStatusWithDownloadChapter(*row(first))), 4);
        // The next chapter's syncs are not held: on a busy machine it may
        // have ended too before this looks. Each end is told once.
        const QString nextDone = QStringLiteral("'%1'下载完成!").arg(records[1].chapterName());
        QCOMPARE(m_posted.value(QStringLiteral("DownloadFinishNotification")), m_notices.contains(nextDone) ? 2 : 1);
        QTRY_VERIFY2_WITH_TIMEOUT(nextImageAsked(), "the next chapter waits for the last one's sync", 10000);
        QVERIFY(marked(first));

        if (deleteWhileSyncing) {
            QCOMPARE(VEXODownloadDeletion::deleteChapters(*m_db, *m_engine, { first.chapterId }),
                QStringList { first.chapterId });
            QVERIFY(!row(first));
        }
        releaseSync();
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->downloadChaperList().isEmpty(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->operationCount(), 0, 60000);
        QCoreApplication::processEvents();
        QVERIFY(!marked(first));
        QVERIFY(!marked(next));
        QVERIFY(row(next)->isFinishDownload());
        QCOMPARE(m_notices, (QStringList { firstDone, nextDone }));
        if (deleteWhileSyncing) {
            QVERIFY(!row(first));
            QTRY_VERIFY(!QFileInfo::exists(folder));
            return;
        }
        QVERIFY(row(first)->isFinishDownload());
        for (const devsite::ChapterRef& c : chapters) {
            for (const devsite::PageRef& p : c.pages) {
                QVERIFY(QFileInfo::exists(VEXOPersistenceManager::pageFileWithComicId(c.comicId, c.chapterId, p.pageId)));
                QVERIFY(QFileInfo::exists(VEXOPersistenceManager::tucaoFileWithComicId(c.comicId, c.chapterId, p.pageId)));
            }
        }
    }

    // Page images whose store is under way when the chapter is paused, all
    // downloads are paused, or the chapter fails, are kept: the row lists
    // every page on the disk, and starting the chapter again fetches none
    // of them.
    void storesUnderWayAtAStopAreKept_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::newRow("paused") << QStringLiteral("pause");
        QTest::newRow("all paused") << QStringLiteral("cancel");
        QTest::newRow("failed") << QStringLiteral("fail");
    }
    void storesUnderWayAtAStopAreKept()
    {
        QFETCH(QString, stop);
        const devsite::ChapterRef c = downloadtest::freeChapters(*m_site, 1, 8).first();
        const QList<VEXODownloadChapterInfoDTO> records = downloadtest::addQueuedRows(*m_db, { c });
        const QString folder = VEXOPersistenceManager::chapterDirWithComicId(c.comicId, c.chapterId);
        const QString failingImage = QUrl(c.pages.at(3).url).path().mid(1);
        if (stop == QLatin1String("fail")) {
            devsite::FaultRule broken;
            broken.mode = devsite::Fault::Http500;
            m_site->setFault(failingImage, broken);
        }
        slowStoresInto(folder);
        m_site->clearRequestLog();
        m_engine->beginDownloadChapterList(records);
        QTRY_VERIFY_WITH_TIMEOUT(storesHeld() >= 2, 60000);
        if (stop == QLatin1String("pause")) {
            m_engine->stopDownloadChapter(records[0]);
        } else if (stop == QLatin1String("cancel")) {
            m_engine->cancelAllDownload();
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(
                m_notices.contains(QStringLiteral("'%1'下载失败，下载漫画失败!").arg(records[0].chapterName())), 60000);
        }
        QVERIFY(m_engine->downloadChaperList().isEmpty());
        releaseStores();
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->operationCount(), 0, 60000);
        QCoreApplication::processEvents();

        const VEXODownloadChapterInfoDTO after = *m_db->getDownloadChapterWithChapterId(c.chapterId);
        QVERIFY(!after.isFinishDownload());
        QStringList onDisk = QDir(folder).entryList({ QStringLiteral("*.png") }, QDir::Files);
        for (QString& name : onDisk)
            name.chop(4);
        onDisk.sort();
        QVERIFY(onDisk.size() >= 2);
        QStringList recorded = after.pageCompleteIds().split(QLatin1Char(','), Qt::SkipEmptyParts);
        recorded.sort();
        QCOMPARE(recorded, onDisk);
        QCOMPARE(downloadtest::countersOf(*m_db->getDownloadComicWithComic(c.comicId)).at(6), int(onDisk.size()));

        m_site->clearFaults();
        const QList<devsite::RequestRecord> before = m_site->requestLog();
        m_engine->beginDownloadChapter(after);
        QTRY_VERIFY_WITH_TIMEOUT(m_engine->downloadChaperList().isEmpty(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->operationCount(), 0, 60000);
        QVERIFY(m_db->getDownloadChapterWithChapterId(c.chapterId)->isFinishDownload());
        for (const devsite::PageRef& p : c.pages) {
            const QString image = QUrl(p.url).path().mid(1);
            int asked = 0;
            for (const devsite::RequestRecord& r : m_site->requestLog())
                asked += r.path == image ? 1 : 0;
            if (onDisk.contains(p.pageId))
                QVERIFY2(asked == 1, qPrintable(QStringLiteral("%1 asked %2 times").arg(p.pageId).arg(asked)));
        }
    }

    // While a chapter's last comment list is slow to come (its end taken,
    // the next chapters downloading), the chapters after it that end
    // (finished, or failed) are no longer counted as downloading: the count
    // the dock's badge shows is the chapters still downloading or waiting; a
    // failed one reads paused (its row offers to start it again), not
    // waiting. Then the ends are told in queue order.
    void countsWhileAnEndWaits_data()
    {
        QTest::addColumn<bool>("laterFails");
        QTest::newRow("later chapters finish") << false;
        QTest::newRow("a later chapter fails") << true;
    }
    void countsWhileAnEndWaits()
    {
        QFETCH(bool, laterFails);
        const QList<devsite::ChapterRef> chapters = downloadtest::freeChapters(*m_site, 3, 6);
        const QList<VEXODownloadChapterInfoDTO> records = downloadtest::addQueuedRows(*m_db, chapters);
        QString count;
        QObject hearer;
        platform::NotificationCenter::defaultCenter().addObserver(&hearer,
            QStringLiteral("DownloadCountChangeNotification"),
            [&count](const platform::Notification& n) { count = n.userInfo.value(QStringLiteral("DownloadCount")).toString(); });
        devsite::FaultRule slow;
        slow.mode = devsite::Fault::Delay;
        slow.delayMs = 8000;
        m_site->setFault(QStringLiteral("ios/pad/get_tucao.php?image_id=") + chapters[0].pages.last().pageId, slow);
        if (laterFails) {
            devsite::FaultRule broken;
            broken.mode = devsite::Fault::Http500;
            m_site->setFault(QUrl(chapters[1].pages.at(1).url).path().mid(1), broken);
        }
        const auto row = [&](int i) { return *m_db->getDownloadChapterWithChapterId(chapters[i].chapterId); };
        const auto status = [&](int i) { return int(m_engine->getDownloadStatusWithDownloadChapter(row(i))); };
        m_engine->beginDownloadChapterList(records);
        QCOMPARE(count, QStringLiteral("3"));
        QTRY_VERIFY_WITH_TIMEOUT(row(2).isFinishDownload() && (laterFails || row(1).isFinishDownload()), 60000);
        QTRY_COMPARE(count, QStringLiteral("1"));
        QVERIFY(!row(0).isFinishDownload());
        QCOMPARE(status(0), 1);
        QCOMPARE(status(1), laterFails ? 3 : 4);
        QCOMPARE(status(2), 4);
        QCOMPARE(m_notices, QStringList());

        QTRY_VERIFY_WITH_TIMEOUT(m_engine->downloadChaperList().isEmpty(), 60000);
        QVERIFY(row(0).isFinishDownload());
        QCOMPARE(count, QStringLiteral("0"));
        QCOMPARE(m_notices,
            (QStringList { QStringLiteral("'%1'下载完成!").arg(records[0].chapterName()),
                laterFails ? QStringLiteral("'%1'下载失败，下载漫画失败!").arg(records[1].chapterName())
                           : QStringLiteral("'%1'下载完成!").arg(records[1].chapterName()),
                QStringLiteral("'%1'下载完成!").arg(records[2].chapterName()) }));
    }

    // The comic page and the chapter panel the engine tells follow the root
    // view: a view that loses its tag, goes away, or comes later is heard
    // of as it is now.
    void openViewsFollowTheRootView()
    {
        QWidget root;
        m_engine->setRootView(&root);
        VEXODownloadTaskReport report;
        report.chapter.setComicId(QStringLiteral("1"));
        report.chapter.setChapterId(QStringLiteral("2"));
        const auto heard = [&](const char* name) {
            m_posted.clear();
            m_engine->downloadPageTaskFinish(report);
            return m_posted.value(QString::fromLatin1(name)) == 1;
        };

        QVERIFY(!heard("ComicHomePageViewUpdateNotification"));
        auto* page = new VEXOComicHomePageView(QRect(363, 0, 661, 768));
        platform::setTag(page, 300000);
        page->setParent(&root);
        QVERIFY(heard("ComicHomePageViewUpdateNotification"));
        platform::setTag(page, 0);
        QVERIFY(!heard("ComicHomePageViewUpdateNotification"));
        platform::setTag(page, 300000);
        QVERIFY(heard("ComicHomePageViewUpdateNotification"));
        delete page;
        QVERIFY(!heard("ComicHomePageViewUpdateNotification"));

        auto* panel = new VEXODownloadDetailView(QRect(0, 0, 1024, 768), &root);
        QVERIFY(!heard("DownloadDetailUpdateNotification"));
        platform::setTag(panel, 300001);
        QVERIFY(heard("DownloadDetailUpdateNotification"));
        panel->setParent(nullptr);
        QVERIFY(!heard("DownloadDetailUpdateNotification"));
        delete panel;
    }
};

QTEST_MAIN(TestDownloadCosts)
#include "tst_downloadcosts.moc"
