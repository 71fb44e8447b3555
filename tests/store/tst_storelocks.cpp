// No lock the main thread's saves take (the store lock, the store's write
// lock) is held across a disk sync: with the disk holding every sync of the
// store's files, the main thread saves while a worker's save begins the
// store's log anew, and while the coordinator's checkpoint begins it anew.
// The witness is that the main thread's save is done while the syncs are
// still held.

#include "store/VEXODatabaseManager.h"
#include "support/SyncCount.h"
#include "support/TestHome.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <atomic>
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

// A hold long enough never to end before a prompt save under any load;
// short enough for a save that waits for it to fail the case soon.
constexpr int kHoldMs = 20000;

// The log's checkpoint sequence (its header's fourth word): it grows each
// time a save begins the log anew.
qint64 logSequence(const QString& storePath)
{
    QFile log(storePath + QStringLiteral("-wal"));
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = log.read(16);
    return header.size() == 16 ? qFromBigEndian<quint32>(header.constData() + 12) : -1;
}

} // namespace

class TestStoreLocks : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestHome> m_home;
    QString path() const { return m_home->filePath(QStringLiteral("inkfox.sqlite")); }

private slots:
    void initTestCase()
    {
        if (!testsupport::syncs::available())
            QSKIP("the sanitizers take the calls this suite holds");
    }
    void init() { m_home = std::make_unique<testsupport::TestHome>(); }
    void cleanup()
    {
        testsupport::syncs::stop();
        m_home.reset();
    }

    // Every page of the log in the store: a worker's save (a download's
    // row) begins the log anew. Its save holds the store lock and the
    // store's write lock meanwhile, and makes no sync.
    void workerSaveBeginningTheLog()
    {
        VEXODatabaseManager db(path());
        QVERIFY(db.addBookshelfWithBookshelfList({ entry(QStringLiteral("1"), QStringLiteral("first")) }));
        {
            QSqlDatabase checkpoint = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ckpt"));
            checkpoint.setDatabaseName(path());
            QVERIFY(checkpoint.open());
            QSqlQuery q(checkpoint);
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) && q.next());
            QCOMPARE(q.value(1).toInt(), q.value(2).toInt()); // every page in the store
            q.finish();
            checkpoint.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ckpt"));
        const qint64 before = logSequence(path());

        testsupport::syncs::watch(m_home->path());
        testsupport::syncs::hold(kHoldMs);
        std::atomic<bool> workerSaved { false };
        std::unique_ptr<QThread> worker(QThread::create([this, &workerSaved] {
            VEXODatabaseManager own(path());
            workerSaved = own.addBookshelfWithBookshelfList({ entry(QStringLiteral("2"), QStringLiteral("second")) });
        }));
        worker->start();
        // The worker's save is done, or waits in a sync of the log it began.
        QTRY_VERIFY_WITH_TIMEOUT(workerSaved || testsupport::syncs::heldNow() > 0, kHoldMs);
        const bool saved = db.addBookshelfWithBookshelfList({ entry(QStringLiteral("3"), QStringLiteral("third")) });
        const bool stillHeld = !testsupport::syncs::holdExpired();
        testsupport::syncs::release();
        QVERIFY(worker->wait(30000));
        QVERIFY(saved);
        QVERIFY2(stillHeld, "the main thread's save waited for the worker's sync");
        QVERIFY(workerSaved);
        QCOMPARE(logSequence(path()), before + 1);
        QVERIFY(db.getBookshelfWithComicId(QStringLiteral("2")));
    }

    // The log past its limit: the coordinator's worker checkpoints it (with
    // the two syncs that put it in the store) and begins it anew with a
    // save of nothing, which holds the store's write lock and makes no sync.
    void checkpointBeginningTheLog()
    {
        testsupport::syncs::watch(m_home->path());
        VEXODatabaseManager db(path());
        QVERIFY(db.addBookshelfWithBookshelfList({ entry(QStringLiteral("0"), QStringLiteral("first")) }));
        const qint64 before = logSequence(path());
        // The checkpoint's own two syncs go on; any after them waits.
        testsupport::syncs::hold(kHoldMs, 2);
        // Rows enough to fill the log past its limit; the save that does
        // sets off the checkpoint.
        const QString longName(64 * 1024, QLatin1Char('x'));
        for (int i = 1; QFile(path() + QStringLiteral("-wal")).size() < platform::PersistentStoreCoordinator::checkpointLogBytes;
             ++i) {
            QVERIFY(db.addBookshelfWithBookshelfList({ entry(QString::number(i), longName) }));
            QVERIFY(i < 1000);
        }
        // The log begun anew (its save made, or in the sync of its header).
        QTRY_VERIFY_WITH_TIMEOUT(logSequence(path()) > before, kHoldMs);
        QCOMPARE(testsupport::syncs::counts().all - testsupport::syncs::heldNow(), 2);
        const bool saved = db.addBookshelfWithBookshelfList({ entry(QStringLiteral("after"), QStringLiteral("after")) });
        const bool stillHeld = !testsupport::syncs::holdExpired();
        testsupport::syncs::release();
        QVERIFY(saved);
        QVERIFY2(stillHeld, "the main thread's save waited for the checkpoint's sync");
        QVERIFY(db.getBookshelfWithComicId(QStringLiteral("after")));
    }
};

QTEST_MAIN(TestStoreLocks)
#include "tst_storelocks.moc"
