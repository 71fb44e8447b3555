// The object store makes no disk sync on the main thread: not in its saves
// (also the one that begins the log anew after a checkpoint that took every
// page of it, which SQLite syncs otherwise), not in the schema migrations
// of a start, not when its connection closes at quit. Its worker's
// checkpoints sync what the main thread saved. MainThreadSyncs counts every
// sync of the main thread, SQLite's included.

#include "platform/PersistentStoreCoordinator.h"
#include "store/VEXODatabaseManager.h"
#include "support/MainThreadSyncs.h"
#include "support/TestHome.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

namespace {

VEXOBookShelf entry(const QString& id, const QString& name)
{
    VEXOBookShelf e;
    e.setComicId(id);
    e.setComicName(name);
    e.setUpdateTime(QDateTime::fromSecsSinceEpoch(1000));
    return e;
}

// What the main thread synced while `work` ran.
QStringList mainThreadSyncsOf(const std::function<void()>& work)
{
    testsupport::MainThreadSyncs::take();
    testsupport::MainThreadSyncs::start();
    work();
    testsupport::MainThreadSyncs::stop();
    return testsupport::MainThreadSyncs::take();
}

// A checkpoint of the store's log on a thread of its own, as the store's
// worker makes one, without the save that follows it there: with nothing
// reading, it takes every page of the log into the store.
void checkpointOnAWorker(const QString& path)
{
    bool done = false;
    std::unique_ptr<QThread> thread(QThread::create([&path, &done] {
        const QString name = QStringLiteral("checkpoint-on-a-worker");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery q(db);
                // busy, frames in the log, frames taken into the store
                done = q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) && q.next() && q.value(0).toInt() == 0
                    && q.value(1).toInt() > 0 && q.value(1).toInt() == q.value(2).toInt();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }));
    thread->start();
    QVERIFY(thread->wait(30000));
    QVERIFY(done);
}

} // namespace

class TestStoreMainSyncs : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;
    QString path() const { return m_home->filePath(QStringLiteral("inkfox.sqlite")); }

private slots:
    void initTestCase()
    {
        if (!testsupport::MainThreadSyncs::countsSyncs)
            QSKIP("the sanitizers take the calls this suite counts");
    }
    void init() { m_home = std::make_unique<testsupport::TestHome>(); }
    void cleanup() { m_home.reset(); }

    // The worker's checkpoint took every page of the log, and a save of the
    // main thread comes before the worker's own next save: that save begins
    // the log anew.
    void saveRightAfterTheWorkersCheckpoint()
    {
        VEXODatabaseManager db(path());
        QVERIFY(db.addBookshelfWithBookshelfList({ entry("1", "first") }));
        checkpointOnAWorker(path());
        if (QTest::currentTestFailed())
            return;
        const QStringList syncs
            = mainThreadSyncsOf([&] { QVERIFY(db.addBookshelfWithBookshelfList({ entry("2", "second") })); });
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        VEXODatabaseManager other(path());
        QVERIFY(other.getBookshelfWithComicId(QStringLiteral("2")));
    }

    // A store of an older schema, met at a start: its migration runs on the
    // main thread.
    void migrationAtAStart()
    {
        const QString made = m_home->filePath(QStringLiteral("made.sqlite"));
        {
            VEXODatabaseManager db(made);
            QVERIFY(db.addBookshelfWithBookshelfList({ entry("1", "stored") }));
        }
        for (const char* suffix : { "", "-wal" }) {
            if (QFile::exists(made + suffix))
                QVERIFY(QFile::copy(made + suffix, path() + suffix));
        }
        const platform::ManagedObjectModel& current = VEXODatabaseManager::managedObjectModel();
        QList<platform::SchemaMigration> steps = current.migrations();
        steps.append({ current.schemaVersion() + 1,
            { QStringLiteral("ALTER TABLE \"Bookshelf\" ADD COLUMN \"note\" TEXT"),
                QStringLiteral("UPDATE \"Bookshelf\" SET \"note\" = 'migrated'") } });
        const platform::ManagedObjectModel later(current.entities(), {}, steps);

        const QStringList syncs = mainThreadSyncsOf(
            [&] { QVERIFY(VEXODatabaseManager::persistentStoreCoordinator()->addPersistentStore(later, path())); });
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        VEXODatabaseManager db(path());
        QCOMPARE(db.getBookshelfWithComicId(QStringLiteral("1"))->comicName(), "stored");
    }

    // The app's quit closes the main thread's connection, the last one open:
    // SQLite would checkpoint the log then. The log stays, and the next
    // start reads what it holds.
    void closeAtQuit()
    {
        auto db = std::make_unique<VEXODatabaseManager>(path());
        QVERIFY(db->addBookshelfWithBookshelfList({ entry("1", "kept") }));
        const QStringList syncs = mainThreadSyncsOf([&] { db.reset(); });
        QVERIFY2(syncs.isEmpty(), qPrintable(syncs.join(u'\n')));
        VEXODatabaseManager next(path());
        QCOMPARE(next.getBookshelfWithComicId(QStringLiteral("1"))->comicName(), "kept");
    }
};

QTEST_MAIN(TestStoreMainSyncs)
#include "tst_storemainsyncs.moc"
