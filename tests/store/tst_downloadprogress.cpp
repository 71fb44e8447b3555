/*
 * Tests how the download progress store records a chapter's pages and tucao items, and how it
 * moves a finished chapter from the comic's unfinished counters to its finished ones. Each test
 * seeds a comic row and its chapter rows through the database manager, then calls adoptPageList
 * and recordItem and checks both the chapter row and the eight comic counters. Later tests run the
 * store on worker threads, each with its own manager on the same file. They check that concurrent
 * writers and a main-thread writer holding the coordinator lock lose no counter change, and that
 * the main context's objects pick up a worker's writes.
 */
#include "model/DownloadComic.h"
#include "store/VEXODatabaseManager.h"
#include "store/VEXODownloadProgressStore.h"
#include "support/TestHome.h"

#include <QTest>
#include <QThread>

#include <memory>

namespace Progress = VEXODownloadProgressStore;
using Progress::ItemKind;
using Progress::Outcome;

namespace {

// Every comic and chapter row in these tests uses this one comic id.
const QString kComic = QStringLiteral("c1");

// The chapter name repeats the id. The image count and size given here are what queueChapters sums
// into the comic's unfinished counters.
VEXODownloadChapterInfoDTO chapterRow(const QString& chapterId, int pages, int sizeKb)
{
    VEXODownloadChapterInfoDTO c;
    c.setComicId(kComic);
    c.setChapterId(chapterId);
    c.setChapterName(chapterId);
    c.setImageCount(pages);
    c.setImageSize(sizeKb);
    return c;
}

// Builds numbered ids from 1, so ids(3) gives p1,p2,p3 and ids(2, "a") gives a1,a2.
QStringList ids(int n, const QString& prefix = QStringLiteral("p"))
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << prefix + QString::number(i);
    return list;
}

// The eight counters, in the order of the store.
QList<int> counters(const VEXODownloadComicInfoDTO& c)
{
    return { c.downloadChapterCount(), c.downloadPageCount(), c.downloadPageSize(), c.downloadingChapterCount(),
        c.downloadingPageCount(), c.downloadingPageSize(), c.downloadingCompletePageCount(),
        c.downloadingCompleteTucaoCount() };
}

// Runs body on a new thread and blocks up to 60 seconds for it to end. The unique_ptr deletes the
// thread only after that wait.
template <typename Fn>
void runOnWorker(Fn body)
{
    std::unique_ptr<QThread> thread(QThread::create(body));
    thread->start();
    QVERIFY(thread->wait(60000));
}

} // namespace

class TestDownloadProgress : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;
    // Main-thread manager; worker threads open their own on the same path.
    std::unique_ptr<VEXODatabaseManager> m_db;
    QString path() const { return m_home->filePath(QStringLiteral("inkfox.sqlite")); }

    // What the comic page does before it queues chapters: the comic's row
    // and each chapter's row, with the chapters in the unfinished counters.
    void queueChapters(const QList<VEXODownloadChapterInfoDTO>& chapters, int chaptersAlreadyDone = 0)
    {
        VEXODownloadComicInfoDTO comic;
        comic.setComicId(kComic);
        comic.setDownloadChapterCount(chaptersAlreadyDone);
        int pages = 0, size = 0;
        for (const auto& c : chapters) {
            pages += c.imageCount();
            size += c.imageSize();
        }
        comic.setDownloadingChapterCount(int(chapters.size()));
        comic.setDownloadingPageCount(pages);
        comic.setDownloadingPageSize(size);
        QVERIFY(m_db->addDownlaodComicWithComic(comic));
        QVERIFY(m_db->updateDownlaodComicWithComic(comic));
        QVERIFY(m_db->addDownlaodChapterList(chapters));
    }
    // Dereferences the lookup, so the comic row must exist when this is called.
    QList<int> comicCounters() { return counters(*m_db->getDownloadComicWithComic(kComic)); }
    VEXODownloadChapterInfoDTO row(const QString& chapterId) { return *m_db->getDownloadChapterWithChapterId(chapterId); }

private slots:
    // A fresh home per test means each test starts from a newly initialized, empty database file.
    void init()
    {
        m_home = std::make_unique<testsupport::TestHome>();
        QVERIFY(VEXODatabaseManager::initializeDB(path()));
        m_db = std::make_unique<VEXODatabaseManager>(path());
    }
    // Releases the manager before the home that holds its file.
    void cleanup()
    {
        m_db.reset();
        m_home.reset();
    }

    // Two chapters of one comic; the first completes item by item. Every
    // item is counted once, the completing item moves the chapter to the
    // finished counters, and the other chapter's share stays.
    void chapterCompletesItemByItem()
    {
        // Unfinished counters start at 2 chapters, 7 pages (2+5) and size 1000 (300+700).
        queueChapters({ chapterRow(QStringLiteral("a"), 2, 300), chapterRow(QStringLiteral("b"), 5, 700) });
        const QStringList pages = ids(2);

        // A new page list with nothing stored yet reports empty done sets.
        const Progress::ChapterProgress start = Progress::adoptPageList(*m_db, kComic, QStringLiteral("a"), pages);
        QCOMPARE(start.outcome, Outcome::Recorded);
        QVERIFY(start.pageDone.isEmpty() && start.tucaoDone.isEmpty());

        QCOMPARE(Progress::recordItem(*m_db, kComic, QStringLiteral("a"), QStringLiteral("p1"), ItemKind::Page, pages),
            Outcome::Recorded);
        QCOMPARE(Progress::recordItem(*m_db, kComic, QStringLiteral("a"), QStringLiteral("p1"), ItemKind::Page, pages),
            Outcome::AlreadyRecorded);
        QCOMPARE(Progress::recordItem(*m_db, kComic, QStringLiteral("a"), QStringLiteral("p2"), ItemKind::Page, pages),
            Outcome::Recorded);
        QCOMPARE(Progress::recordItem(*m_db, kComic, QStringLiteral("a"), QStringLiteral("p2"), ItemKind::Tucao, pages),
            Outcome::Recorded);
        QCOMPARE(row(QStringLiteral("a")).pageCompleteIds(), QStringLiteral("p1,p2"));
        QCOMPARE(row(QStringLiteral("a")).tucaoCompleteIds(), QStringLiteral("p2"));
        QCOMPARE(row(QStringLiteral("a")).downloadPercent(), 75);
        // Three items are done: pages p1 and p2 plus tucao p2. That gives 2 complete pages and 1
        // complete tucao, and 3 of 4 items is the 75 percent above.
        QCOMPARE(comicCounters(), (QList<int> { 0, 0, 0, 2, 7, 1000, 2, 1 }));

        // The fourth of four items finishes the chapter.
        QCOMPARE(Progress::recordItem(*m_db, kComic, QStringLiteral("a"), QStringLiteral("p1"), ItemKind::Tucao, pages),
            Outcome::Completed);
        const VEXODownloadChapterInfoDTO done = row(QStringLiteral("a"));
        QVERIFY(done.isFinishDownload());
        QCOMPARE(done.tucaoCompleteIds(), QStringLiteral("p2,p1"));
        QCOMPARE(done.downloadPercent(), 100);
        // Chapter a's 1, 2 and 300 move to the finished counters, b's 1, 5 and 700 stay
        // unfinished, and a's complete page and tucao counts drop to 0.
        QCOMPARE(comicCounters(), (QList<int> { 1, 2, 300, 1, 5, 700, 0, 0 }));

        // A finished chapter takes nothing more.
        QCOMPARE(Progress::recordItem(*m_db, kComic, QStringLiteral("a"), QStringLiteral("p1"), ItemKind::Page, pages),
            Outcome::AlreadyFinished);
        // Adopting a page list again is refused as well, and the counters below stay unchanged.
        QCOMPARE(Progress::adoptPageList(*m_db, kComic, QStringLiteral("a"), pages).outcome, Outcome::AlreadyFinished);
        QCOMPARE(comicCounters(), (QList<int> { 1, 2, 300, 1, 5, 700, 0, 0 }));
    }

    // The page list decides the chapter's length: the row and the comic's
    // unfinished pages follow it, so the percent reaches 100 exactly when
    // every listed page is stored.
    void pageListOfAnotherLength_data()
    {
        QTest::addColumn<int>("rowPages");
        QTest::addColumn<int>("listPages");
        // A row of 12 pages adopts a 10-page list, so the row and the comic's unfinished page
        // count become 10.
        QTest::newRow("shorter") << 12 << 10;
        QTest::newRow("longer") << 12 << 14;
        QTest::newRow("equal") << 3 << 3;
    }
    void pageListOfAnotherLength()
    {
        QFETCH(int, rowPages);
        QFETCH(int, listPages);
        queueChapters({ chapterRow(QStringLiteral("a"), rowPages, 900) });
        const QStringList pages = ids(listPages);
        QCOMPARE(Progress::adoptPageList(*m_db, kComic, QStringLiteral("a"), pages).outcome, Outcome::Recorded);
        QCOMPARE(row(QStringLiteral("a")).imageCount(), listPages);
        // Index 4 is the comic's unfinished page count.
        QCOMPARE(comicCounters().at(4), listPages);

        Outcome last = Outcome::NoRow;
        for (const QString& id : pages) {
            QCOMPARE(row(QStringLiteral("a")).isFinishDownload(), false);
            QVERIFY(row(QStringLiteral("a")).downloadPercent() < 100);
            // The tucao is recorded first so that the page is the last item of each pair, and the
            // final page returns Completed.
            Progress::recordItem(*m_db, kComic, QStringLiteral("a"), id, ItemKind::Tucao, pages);
            last = Progress::recordItem(*m_db, kComic, QStringLiteral("a"), id, ItemKind::Page, pages);
        }
        QCOMPARE(last, Outcome::Completed);
        QCOMPARE(row(QStringLiteral("a")).downloadPercent(), 100);
        // Whatever length the row had, the finished page count equals the list length.
        QCOMPARE(comicCounters(), (QList<int> { 1, listPages, 900, 0, 0, 0, 0, 0 }));
    }

    // Done lists written by an older run may repeat ids or hold ids the page
    // list no longer has; the page list task cleans them and the counters
    // with them. A chapter found complete is finished at once.
    void adoptCleansAndCompletes()
    {
        // Both chapters start with two pages and size 100.
        queueChapters({ chapterRow(QStringLiteral("a"), 2, 100), chapterRow(QStringLiteral("b"), 2, 100) });
        VEXODownloadChapterInfoDTO a = row(QStringLiteral("a"));
        a.setPageCompleteIds(QStringLiteral("p1,p1,zz"));
        QVERIFY(m_db->updateDownloadChapter(a));
        VEXODownloadChapterInfoDTO b = row(QStringLiteral("b"));
        b.setPageCompleteIds(QStringLiteral("p1,p2"));
        b.setTucaoCompleteIds(QStringLiteral("p2,p1"));
        QVERIFY(m_db->updateDownloadChapter(b));
        VEXODownloadComicInfoDTO comic = *m_db->getDownloadComicWithComic(kComic);
        // Seeded to match the lists written above: 3 page entries for a (p1, p1, zz) plus 2 for b,
        // and 2 tucao entries for b.
        comic.setDownloadingCompletePageCount(5);
        comic.setDownloadingCompleteTucaoCount(2);
        QVERIFY(m_db->updateDownlaodComicWithComic(comic));

        const Progress::ChapterProgress pa = Progress::adoptPageList(*m_db, kComic, QStringLiteral("a"), ids(2));
        QCOMPARE(pa.outcome, Outcome::Recorded);
        QCOMPARE(pa.pageDone, QSet<QString> { QStringLiteral("p1") });
        QCOMPARE(row(QStringLiteral("a")).pageCompleteIds(), QStringLiteral("p1"));
        // The complete page count falls from 5 to 3 because the duplicate p1 and the unlisted zz
        // are dropped. Chapter b's entries are untouched until b is adopted.
        QCOMPARE(comicCounters(), (QList<int> { 0, 0, 0, 2, 4, 200, 3, 2 }));

        // Chapter b already holds both pages and both tucao, so adopting its list finishes it at
        // once.
        QCOMPARE(Progress::adoptPageList(*m_db, kComic, QStringLiteral("b"), ids(2)).outcome, Outcome::Completed);
        QVERIFY(row(QStringLiteral("b")).isFinishDownload());
        // Only a's p1 remains in the complete page count, and b's 2 tucao leave the tucao count.
        QCOMPARE(comicCounters(), (QList<int> { 1, 2, 100, 1, 2, 100, 1, 0 }));
    }

    void missingRowsAndStaleCallers()
    {
        // No chapter row "none" exists, so both calls return NoRow.
        QCOMPARE(Progress::adoptPageList(*m_db, kComic, QStringLiteral("none"), ids(2)).outcome, Outcome::NoRow);
        QCOMPARE(Progress::recordItem(*m_db, kComic, QStringLiteral("none"), QStringLiteral("p1"), ItemKind::Page, ids(2)),
            Outcome::NoRow);

        // A chapter row without a comic row still records its items.
        QVERIFY(m_db->addDownlaodChapter(chapterRow(QStringLiteral("a"), 1, 10)));
        QCOMPARE(Progress::recordItem(*m_db, kComic, QStringLiteral("a"), QStringLiteral("p1"), ItemKind::Page, ids(1)),
            Outcome::Recorded);

        // A caller that is no longer wanted changes nothing.
        QCOMPARE(Progress::recordItem(*m_db, kComic, QStringLiteral("a"), QStringLiteral("p1"), ItemKind::Tucao, ids(1),
                     [] { return false; }),
            Outcome::Stale);
        // The predicate returning false makes each call return Stale.
        QCOMPARE(Progress::adoptPageList(*m_db, kComic, QStringLiteral("a"), ids(3), [] { return false; }).outcome,
            Outcome::Stale);
        QCOMPARE(row(QStringLiteral("a")).tucaoCompleteIds(), QString());
        // The stale adopt of a 3-page list left the row's count at 1. The stale tucao record also
        // left the tucao list empty.
        QCOMPARE(row(QStringLiteral("a")).imageCount(), 1);
        QVERIFY(!row(QStringLiteral("a")).isFinishDownload());
    }

    // Two workers record the items of two chapters of one comic at the same
    // time while the main thread changes the same comic row under the store
    // lock (as the comic page does when it queues a chapter): every change
    // survives, none is written back from a stale read.
    void concurrentWritersKeepExactCounters()
    {
        // Each chapter has 40 pages and size 4000, so the unfinished counters start at 2, 80 and
        // 8000.
        const int n = 40;
        queueChapters({ chapterRow(QStringLiteral("a"), n, 4000), chapterRow(QStringLiteral("b"), n, 4000) });
        // Each worker opens its own manager on the shared file. Prefixing the page ids with the
        // chapter id keeps the two chapters' items distinct.
        auto work = [this, n](const QString& chapterId) {
            VEXODatabaseManager own(path());
            const QStringList pages = ids(n, chapterId);
            Progress::adoptPageList(own, kComic, chapterId, pages);
            for (const QString& id : pages) {
                Progress::recordItem(own, kComic, chapterId, id, ItemKind::Page, pages);
                Progress::recordItem(own, kComic, chapterId, id, ItemKind::Tucao, pages);
            }
        };
        std::unique_ptr<QThread> a(QThread::create(work, QStringLiteral("a")));
        std::unique_ptr<QThread> b(QThread::create(work, QStringLiteral("b")));
        a->start();
        b->start();
        // The main thread queues a third chapter meanwhile.
        {
            // The read-modify-write of the comic row is done under the coordinator lock, so
            // workers cannot update the row between this read and the write.
            VEXODatabaseManager::persistentStoreCoordinator()->lock();
            VEXODownloadComicInfoDTO comic = *m_db->getDownloadComicWithComic(kComic);
            comic.setDownloadingChapterCount(comic.downloadingChapterCount() + 1);
            comic.setDownloadingPageCount(comic.downloadingPageCount() + 7);
            comic.setDownloadingPageSize(comic.downloadingPageSize() + 70);
            QVERIFY(m_db->updateDownlaodComicWithComic(comic));
            VEXODatabaseManager::persistentStoreCoordinator()->unlock();
        }
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        // Both chapters finish: 2, 80 and 8000 move to the finished counters. Only the main
        // thread's added 1, 7 and 70 stay unfinished.
        QCOMPARE(comicCounters(), (QList<int> { 2, 2 * n, 8000, 1, 7, 70, 0, 0 }));
        QVERIFY(row(QStringLiteral("a")).isFinishDownload());
        QVERIFY(row(QStringLiteral("b")).isFinishDownload());
    }

    // The main context's rows take in a worker's transaction once the main
    // thread runs its events.
    void mainContextMergesWorkerTransactions()
    {
        queueChapters({ chapterRow(QStringLiteral("a"), 1, 10) });
        // Fetches the comic row as a managed object of the main context, not as a DTO copy.
        const QList<platform::ManagedObject*> rows = m_db->fetchWithTemplate(
            QStringLiteral("GetDownloadComicByComicId"), { { QStringLiteral("ID"), kComic } });
        QCOMPARE(rows.size(), 1);
        auto* comicRow = static_cast<DownloadComic*>(rows.first());
        QCOMPARE(comicRow->downloadingChapterCount(), 1);

        // The worker adopts the one-page list and records its page and tucao, which completes
        // chapter a.
        runOnWorker([this] {
            VEXODatabaseManager own(path());
            Progress::adoptPageList(own, kComic, QStringLiteral("a"), ids(1));
            Progress::recordItem(own, kComic, QStringLiteral("a"), QStringLiteral("p1"), ItemKind::Page, ids(1));
            Progress::recordItem(own, kComic, QStringLiteral("a"), QStringLiteral("p1"), ItemKind::Tucao, ids(1));
        });
        // QTRY_COMPARE spins the event loop until the main context's object shows the worker's
        // write, or the wait times out.
        QTRY_COMPARE(comicRow->downloadChapterCount(), 1);
        QCOMPARE(comicRow->downloadingChapterCount(), 0);
        QCOMPARE(comicRow->downloadPageSize(), 10);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestDownloadProgress)
#include "tst_downloadprogress.moc"
