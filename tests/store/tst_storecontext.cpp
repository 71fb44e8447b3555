/*
 * Tests the database manager's store layer on a per-test SQLite file: how separate contexts on one
 * file see each other's saves, how a worker thread's saves are merged into the main thread's
 * objects, and that the store-wide lock keeps read-modify-write steps whole across threads and is
 * recursive. Other tests cover schema migration and damaged files when a store is opened, and
 * check that these paths make no sync calls on the main thread. MainThreadSyncs records syncs
 * between start() and stop(), and take() returns them and clears the record. Raw QSqlDatabase
 * connections with their own names inspect or alter the file outside the manager and are removed
 * once their handles are gone.
 */
#include "platform/StoreChangeAnnouncer.h"
#include "store/VEXODatabaseManager.h"
#include "support/MainThreadSyncs.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <functional>
#include <memory>

namespace {

// All rows share update time 1000 unless a test changes it, so a changed time decides the order.
VEXOBookShelf entry(const QString& id, const QString& name)
{
    VEXOBookShelf e;
    e.setComicId(id);
    e.setComicName(name);
    e.setUpdateTime(QDateTime::fromSecsSinceEpoch(1000));
    return e;
}

// The image count of 1000 equals the 2 × 500 page ids the lock test writes.
VEXODownloadChapterInfoDTO chapter(const QString& chapterId)
{
    VEXODownloadChapterInfoDTO c;
    c.setComicId(QStringLiteral("comic"));
    c.setChapterId(chapterId);
    c.setImageCount(1000);
    return c;
}

// The schema version the store file itself holds (what a checkpoint has
// put there, not what its log holds on top of it).
int storeFileVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(60))
        return -1;
    const QByteArray bytes = file.read(4);
    return bytes.size() == 4 ? qFromBigEndian<qint32>(bytes.constData()) : -1;
}

// The syncs the main thread makes in `body`, when they can be counted.
template <typename Fn>
QStringList mainThreadSyncsIn(Fn body)
{
    // Discards anything recorded before, so the result holds only the syncs made inside body.
    testsupport::MainThreadSyncs::take();
    testsupport::MainThreadSyncs::start();
    body();
    testsupport::MainThreadSyncs::stop();
    return testsupport::MainThreadSyncs::take();
}

// Runs `body` on a new thread of its own and waits for it.
template <typename Fn>
void runOnWorker(Fn body)
{
    // wait() orders the body's writes before the caller reads them (through
    // QThread's own lock, which ThreadSanitizer does not see when the thread
    // has already ended, so it reports those reads as races).
    std::unique_ptr<QThread> thread(QThread::create(body));
    thread->start();
    // Waits up to 30 s; on timeout QVERIFY returns only from this helper.
    QVERIFY(thread->wait(30000));
}

} // namespace

// Each test gets a new home directory, so every test starts without a store file.
class TestStoreContext : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;
    // The default store file of the home; the migration test copies a store here that it made
    // elsewhere.
    QString path() const { return m_home->filePath(QStringLiteral("inkfox.sqlite")); }

private slots:
    void init() { m_home = std::make_unique<testsupport::TestHome>(); }
    void cleanup() { m_home.reset(); }

    // Every page of the log in the store (the worker's checkpoint, or a run
    // killed after one): the main thread's next save begins the log anew
    // without a sync, and the change is there for the next start.
    void mainThreadSaveAfterACheckpointDoesNotSync()
    {
        if (!testsupport::MainThreadSyncs::countsSyncs)
            QSKIP("the sanitizers take the calls this test counts");
        {
            // Scoped so this manager is gone before `later` reopens the file, which shows the save
            // reached disk.
            VEXODatabaseManager db(path());
            QVERIFY(db.addBookshelfWithBookshelfList({ entry(QStringLiteral("1"), QStringLiteral("first")) }));
            runOnWorker([this] {
                // QSqlDatabase connections belong to the thread that made them, so the checkpoint
                // connection is created on the worker.
                QSqlDatabase checkpoint = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ckpt"));
                checkpoint.setDatabaseName(path());
                QVERIFY(checkpoint.open());
                QSqlQuery q(checkpoint);
                // PASSIVE gives one row: busy flag, pages in the log, pages checkpointed. Equal
                // counts mean the whole log is in the store file.
                QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) && q.next());
                QCOMPARE(q.value(0).toInt(), 0); // not busy
                QCOMPARE(q.value(1).toInt(), q.value(2).toInt()); // every page in the store
                q.finish();
                checkpoint.close();
            });
            // Removed only after the lambda's handles are destroyed, so Qt does not warn that the
            // connection is still in use.
            QSqlDatabase::removeDatabase(QStringLiteral("ckpt"));
            // Only the second save is measured; the first save may sync.
            testsupport::MainThreadSyncs::take();
            testsupport::MainThreadSyncs::start();
            const bool saved = db.addBookshelfWithBookshelfList({ entry(QStringLiteral("2"), QStringLiteral("second")) });
            testsupport::MainThreadSyncs::stop();
            QVERIFY(saved);
            const QStringList syncs = testsupport::MainThreadSyncs::take();
            QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        }
        VEXODatabaseManager later(path());
        QVERIFY(later.getBookshelfWithComicId(QStringLiteral("2")));
    }

    void unsavedChangesStayInTheirContext()
    {
        // Two managers on one file, each with its own context, stand in for two places in the app.
        VEXODatabaseManager a(path());
        VEXODatabaseManager b(path());

        // Insert.
        Bookshelf* row = a.managedObjectContext()->insertNewObject<Bookshelf>();
        row->setComicId(QStringLiteral("1"));
        row->setComicName(QStringLiteral("old"));
        // An unsaved insert is visible in its own context as the same object, and invisible to b
        // until a saves.
        QCOMPARE(a.getBookshelfWithComicId(QStringLiteral("1")), row);
        QVERIFY(!b.getBookshelfWithComicId(QStringLiteral("1")));
        QVERIFY(a.save());
        Bookshelf* seen = b.getBookshelfWithComicId(QStringLiteral("1"));
        QVERIFY(seen);
        QCOMPARE(seen->comicName(), "old");

        // Change.
        row->setComicName(QStringLiteral("new"));
        // The change marks the row updated. b keeps reading "old" until the save, after which the
        // row has no pending changes.
        QVERIFY(row->isUpdated());
        QCOMPARE(b.getBookshelfWithComicId(QStringLiteral("1"))->comicName(), "old");
        QVERIFY(a.save());
        QVERIFY(!row->hasChanges());
        QCOMPARE(b.getBookshelfWithComicId(QStringLiteral("1"))->comicName(), "new");

        // Delete.
        a.managedObjectContext()->deleteObject(row);
        QVERIFY(a.getAllBookshelf().isEmpty());
        QCOMPARE(b.getAllBookshelf().size(), 1);
        QVERIFY(a.save());
        QVERIFY(b.getAllBookshelf().isEmpty());
        QVERIFY(seen->isDeleted());
    }

    void fetchesJudgeUnsavedChangesByTheirNewValues()
    {
        VEXODatabaseManager db(path());
        QVERIFY(db.addBookshelfWithBookshelfList({ entry("1", "a"), entry("2", "b") }));
        Bookshelf* moved = db.getBookshelfWithComicId(QStringLiteral("1"));
        // Unsaved changes to both the key and the time.
        moved->setComicId(QStringLiteral("3"));
        moved->setUpdateTime(QDateTime::fromSecsSinceEpoch(5000));
        // The fetch by the old id misses and the new id finds it. With time 5000 against 1000, the
        // row now sorts first in getAllBookshelf.
        QVERIFY(!db.getBookshelfWithComicId(QStringLiteral("1")));
        QCOMPARE(db.getBookshelfWithComicId(QStringLiteral("3")), moved);
        QCOMPARE(db.getAllBookshelf().first(), moved);
    }

    void faultDropsUnsavedChanges()
    {
        VEXODatabaseManager a(path());
        VEXODatabaseManager b(path());
        QVERIFY(a.addBookshelfWithBookshelfList({ entry("1", "stored") }));
        Bookshelf* row = a.getBookshelfWithComicId(QStringLiteral("1"));
        row->setComicName(QStringLiteral("unsaved"));
        row->setIsHasUpdate(true);
        // Faulting rereads the stored values and drops the edits, so the context has nothing left
        // to save and b still sees "stored".
        a.faultWithObject(row);
        QVERIFY(row->isFault());
        QCOMPARE(row->comicName(), "stored");
        QCOMPARE(row->isHasUpdate(), false);
        QVERIFY(!row->hasChanges());
        QVERIFY(!a.managedObjectContext()->hasChanges());
        QVERIFY(a.save());
        QCOMPARE(b.getBookshelfWithComicId(QStringLiteral("1"))->comicName(), "stored");
    }

    void workerSaveReachesMainContextThroughTheMerge()
    {
        VEXODatabaseManager main(path());
        QVERIFY(main.addDownlaodChapterList({ chapter("c1") }));
        QVERIFY(main.addBookshelfWithBookshelfList({ entry("1", "shelf"), entry("2", "gone") }));
        // Rows the main thread holds while a worker writes.
        DownloadChapter* held = static_cast<DownloadChapter*>(
            main.fetchWithTemplate(QStringLiteral("GetAllDownloadChapter")).first());
        Bookshelf* shelf = main.getBookshelfWithComicId(QStringLiteral("1"));
        Bookshelf* doomed = main.getBookshelfWithComicId(QStringLiteral("2"));
        // This unsaved edit must survive the merge of the worker's saves into the same row.
        shelf->setIsNotRead(true); // an unsaved change of the main context
        QCOMPARE(held->pageCompleteIds(), "");

        // Expects three saves from the worker: the chapter update, the shelf update and the
        // delete.
        QSignalSpy spy(platform::StoreChangeAnnouncer::instance(), &platform::StoreChangeAnnouncer::contextDidSave);
        QThread* saver = nullptr;
        runOnWorker([&] {
            VEXODatabaseManager worker(path());
            auto copy = worker.getDownloadChapterWithChapterId(QStringLiteral("c1"));
            copy->setPageCompleteIds(QStringLiteral("p1"));
            copy->setIsFinishDownload(true);
            worker.updateDownloadChapter(*copy);
            VEXOBookShelf renamed = entry("1", "renamed");
            worker.updateBookshelfWithBookshelfList({ renamed });
            worker.deleteBookshelf(entry("2", ""));
            saver = QThread::currentThread();
        });
        QVERIFY(saver && saver != QThread::currentThread());

        // The merge runs on the main thread, when its event loop turns.
        QTRY_COMPARE(held->pageCompleteIds(), "p1");
        QVERIFY(held->isFinishDownload());
        QVERIFY(held->isNotRead());
        // The shelf takes the worker's name, keeps the unsaved isNotRead and so still has changes;
        // the deleted row is dropped from main's fetches.
        QCOMPARE(shelf->comicName(), "renamed");
        QVERIFY(shelf->isNotRead());
        QVERIFY(shelf->hasChanges());
        QVERIFY(doomed->isDeleted());
        QCOMPARE(main.getAllBookshelf(), QList<Bookshelf*>({ shelf }));
        QCOMPARE(spy.size(), 3);
        // Saving main's merged context afterwards must still succeed.
        QVERIFY(main.save());
    }

    void storeLockKeepsEveryReadModifyWrite()
    {
        {
            VEXODatabaseManager setup(path());
            QVERIFY(setup.addDownlaodChapter(chapter("shared")));
        }
        constexpr int rounds = 500;
        auto work = [this](const QString& tag) {
            VEXODatabaseManager db(path());
            for (int i = 0; i < rounds; ++i) {
                // Held across fetch, change and update, so the other thread can never read between
                // them. Otherwise one thread's append could overwrite the other's and fewer than
                // 1000 ids would remain.
                QMutexLocker locker(VEXODatabaseManager::persistentStoreCoordinator());
                auto row = db.getDownloadChapterWithChapterId(QStringLiteral("shared"));
                if (!row)
                    return;
                const QString id = tag + QString::number(i);
                // Appends "<tag><i>"; after a0 and then b0 the value is "a0,b0".
                row->setPageCompleteIds(row->pageCompleteIds().isEmpty() ? id : row->pageCompleteIds() + ',' + id);
                db.updateDownloadChapter(*row);
            }
        };
        std::unique_ptr<QThread> one(QThread::create(work, QStringLiteral("a")));
        std::unique_ptr<QThread> two(QThread::create(work, QStringLiteral("b")));
        one->start();
        two->start();
        QVERIFY(one->wait(60000));
        QVERIFY(two->wait(60000));

        VEXODatabaseManager check(path());
        const auto row = check.getDownloadChapterWithChapterId(QStringLiteral("shared"));
        QVERIFY(row);
        QCOMPARE(row->pageCompleteCount(), 2 * rounds);
        const QStringList ids = row->pageCompleteIds().split(',');
        // 1000 distinct ids from "a0".."a499" and "b0".."b499" mean no append was lost or doubled.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 2 * rounds);
    }

    void storeLockIsOneRecursiveLock()
    {
        auto* lock = VEXODatabaseManager::persistentStoreCoordinator();
        // Taken twice by one thread; a plain mutex would deadlock here.
        lock->lock();
        lock->lock();
        bool otherGotIt = true;
        // Held by the main thread, so the worker's tryLock must fail.
        runOnWorker([&] { otherGotIt = VEXODatabaseManager::persistentStoreCoordinator()->tryLock(); });
        QVERIFY(!otherGotIt);
        lock->unlock();
        lock->unlock();
        runOnWorker([&] {
            // Unlocked again by the worker so the lock is not left held by an ended thread.
            otherGotIt = VEXODatabaseManager::persistentStoreCoordinator()->tryLock();
            if (otherGotIt)
                VEXODatabaseManager::persistentStoreCoordinator()->unlock();
        });
        QVERIFY(otherGotIt);
    }

    // A store made by this release, opened by a release with one more
    // schema step, by a release whose step fails, and by an older release.
    void schemaStepsKeepTheLibrary_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("fileVersion");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("versionAfter");
        QTest::addColumn<bool>("stepApplied");
        // The later-step row adds a column and fills it at current + 1. The failing row makes open
        // fail and leaves the version as it was. The last row adds no step and marks the file six
        // versions ahead.
        const int current = VEXODatabaseManager::managedObjectModel().schemaVersion();
        QTest::newRow("a later step runs") << "UPDATE \"Bookshelf\" SET \"note\" = 'kept'" << current << true
                                           << current + 1 << true;
        QTest::newRow("a failing step changes nothing") << "UPDATE \"NoSuchTable\" SET x = 1" << current << false
                                                        << current << false;
        QTest::newRow("a file of a later release is left as it is") << "" << current + 6 << true << current + 6 << false;
    }
    void schemaStepsKeepTheLibrary()
    {
        QFETCH(QString, step);
        QFETCH(int, fileVersion);
        QFETCH(bool, opens);
        QFETCH(int, versionAfter);
        QFETCH(bool, stepApplied);

        // A store of this release with one shelf row, copied to a path this
        // process has not opened yet.
        const QString made = m_home->filePath(QStringLiteral("made.sqlite"));
        {
            VEXODatabaseManager db(made);
            QVERIFY(db.addBookshelfWithBookshelfList({ entry("1", "stored") }));
        }
        for (const char* suffix : { "", "-wal" }) {
            if (QFile::exists(made + suffix))
                QVERIFY(QFile::copy(made + suffix, path() + suffix));
        }
        // The connection lives in an inner scope so the handle and query are destroyed before
        // removeDatabase.
        auto raw = [&](const std::function<void(QSqlQuery&)>& body) {
            const QString name = QStringLiteral("raw-migration");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
                db.setDatabaseName(path());
                QVERIFY(db.open());
                QSqlQuery q(db);
                body(q);
            }
            QSqlDatabase::removeDatabase(name);
        };
        // Only the later-release row changes user_version.
        if (fileVersion != VEXODatabaseManager::managedObjectModel().schemaVersion())
            raw([&](QSqlQuery& q) { QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(fileVersion))); });

        const platform::ManagedObjectModel& current = VEXODatabaseManager::managedObjectModel();
        QList<platform::SchemaMigration> steps = current.migrations();
        if (!step.isEmpty())
            steps.append({ current.schemaVersion() + 1, { QStringLiteral("ALTER TABLE \"Bookshelf\" ADD COLUMN \"note\" TEXT"), step } });
        // Same entities as the current model but with the extended migration list.
        const platform::ManagedObjectModel later(current.entities(), {}, steps);
        if (!opens) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("migrating failed"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot open the store"));
        } else if (fileVersion > later.schemaVersion()) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("newer than this program"));
        }
        // The main thread migrates without a sync, and a worker's
        // checkpoint then puts the migration into the store file.
        bool added = false;
        // Only the opening and migrating are measured for syncs.
        const QStringList syncs = mainThreadSyncsIn(
            [&] { added = VEXODatabaseManager::persistentStoreCoordinator()->addPersistentStore(later, path()); });
        QCOMPARE(added, opens);
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        // The main file shows the new version only after a worker's checkpoint, hence the retrying
        // compare.
        if (stepApplied)
            QTRY_COMPARE(storeFileVersion(path()), versionAfter);

        raw([&](QSqlQuery& q) {
            QVERIFY(q.exec("PRAGMA user_version") && q.next());
            QCOMPARE(q.value(0).toInt(), versionAfter);
            q.finish();
            // For the failing row the SELECT fails because no "note" column exists, which shows
            // the ALTER was undone too.
            QCOMPARE(q.exec("SELECT \"note\" FROM \"Bookshelf\"") && q.next() && q.value(0).toString() == "kept",
                stepApplied);
            q.finish();
            QVERIFY(q.exec("SELECT \"comicName\" FROM \"Bookshelf\" WHERE \"comicId\" = '1'") && q.next());
            QCOMPARE(q.value(0).toString(), "stored");
        });
        // A failed migration or a newer file is never treated as damage and moved aside.
        QVERIFY(QDir(m_home->path()).entryList({ "inkfox.sqlite.broken-*" }, QDir::Files).isEmpty());
        if (opens) {
            // This release reads the library from the changed file as well.
            VEXODatabaseManager db(path());
            QCOMPARE(db.getBookshelfWithComicId(QStringLiteral("1"))->comicName(), "stored");
        }
    }

    void damagedStoreIsMovedAsideAndReplaced_data()
    {
        QTest::addColumn<bool>("randomBytes");
        QTest::newRow("random bytes") << true;
        QTest::newRow("malformed pages") << false;
    }
    void damagedStoreIsMovedAsideAndReplaced()
    {
        QFETCH(bool, randomBytes);
        // Fixed seed, so every run writes the same noise.
        QRandomGenerator rng(4711);
        auto noise = [&](qsizetype size) {
            QByteArray bytes(size, Qt::Uninitialized);
            for (char& c : bytes)
                c = char(rng.bounded(256));
            return bytes;
        };
        if (!randomBytes) {
            // A real SQLite file whose third page was overwritten.
            const QString name = QStringLiteral("raw-corrupt");
            {
                QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", name);
                raw.setDatabaseName(path());
                QVERIFY(raw.open());
                QSqlQuery q(raw);
                QVERIFY(raw.transaction());
                QVERIFY(q.exec("CREATE TABLE t (a TEXT)"));
                QVERIFY(q.prepare("INSERT INTO t VALUES (?)"));
                for (int i = 0; i < 500; ++i) {
                    q.addBindValue(QString(100, QLatin1Char('x')));
                    QVERIFY(q.exec());
                }
                QVERIFY(raw.commit());
            }
            QSqlDatabase::removeDatabase(name);
        }
        QByteArray junk;
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (randomBytes) {
                // Overwrites the first 64 KiB, header included.
                file.write(noise(64 * 1024));
            } else {
                QVERIFY(file.size() > 3 * 4096);
                // With SQLite's default 4096-byte pages, the third page starts at 2 × 4096.
                file.seek(2 * 4096);
                file.write(noise(4096));
            }
            // Keeps the damaged bytes, to compare with the moved-aside file later.
            file.seek(0);
            junk = file.readAll();
            // A log of noise beside the damaged file.
            QFile wal(path() + "-wal");
            QVERIFY(wal.open(QIODevice::WriteOnly));
            wal.write(noise(4096));
        }

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("was damaged; moved it to"));
        {
            // Set aside and replaced on the main thread without a sync.
            std::unique_ptr<VEXODatabaseManager> db;
            // Opening moves the damaged file aside and creates a new store, all within this
            // constructor.
            const QStringList syncs = mainThreadSyncsIn([&] { db = std::make_unique<VEXODatabaseManager>(path()); });
            QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
            // A worker's checkpoint puts what was saved into the store file.
            QTRY_COMPARE(storeFileVersion(path()), VEXODatabaseManager::managedObjectModel().schemaVersion());
            QVERIFY(db->managedObjectContext()->isOpen());
            QVERIFY(db->addBookshelfWithBookshelfList({ entry("1", "after") }));
        }

        // SQLite drops the stray log of a file that is no database while it
        // probes it; the damaged file itself is kept, byte for byte.
        const QStringList broken = QDir(m_home->path()).entryList({ "inkfox.sqlite.broken-*" }, QDir::Files);
        // Exactly one file is moved aside, and it keeps the damaged content unchanged.
        QCOMPARE(broken.size(), 1);
        QFile movedFile(m_home->filePath(broken.first()));
        QVERIFY(movedFile.open(QIODevice::ReadOnly));
        QCOMPARE(movedFile.readAll(), junk);

        QFile fresh(path());
        QVERIFY(fresh.open(QIODevice::ReadOnly));
        // The replacement begins with SQLite's 16-byte header string, so it is a real database.
        QCOMPARE(fresh.read(16), QByteArray("SQLite format 3\0", 16));
        // A new manager must read the row saved after the replacement.
        VEXODatabaseManager again(path());
        QCOMPARE(again.getBookshelfWithComicId(QStringLiteral("1"))->comicName(), "after");
    }
};

// Runs under QCoreApplication, whose event loop QTRY spins for the merge and the checkpoints.
QTEST_GUILESS_MAIN(TestStoreContext)
#include "tst_storecontext.moc"
