// Hand-offs between threads that happen inside Qt, out of ThreadSanitizer's
// sight in Debian's Qt, and that the sanitizer build is told of: a thread's
// end seen through QThread::wait, a pool job's captures dropped on the
// pool's thread, the store's recursive lock. Each case shares plain memory
// across threads ordered only by that hand-off; a report means the
// sanitizer was not told. Only a build under ThreadSanitizer can tell; the
// others skip.

#include "platform/PersistentStoreCoordinator.h"
#include "support/SanitizerReports.h"

#include <QObject>
#include <QString>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

class TestQtHandOffs : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (!testsupport::threadSanitizerRuns())
            QSKIP("only a build under ThreadSanitizer sees these hand-offs");
    }

    // What a thread wrote is read after wait() says it ended, and a second
    // thread then writes it again: both ordered by the first one's end.
    void finishedThreadComesBeforeItsWaiter()
    {
        const int before = testsupport::threadSanitizerReports();
        int value = 0;
        QString text;
        std::unique_ptr<QThread> first(QThread::create([&] {
            value = 1;
            text = QString::number(value) + QStringLiteral(" written on the first thread");
        }));
        first->start();
        QVERIFY(first->wait());
        QCOMPARE(value, 1);
        std::unique_ptr<QThread> second(QThread::create([&] {
            value = 2;
            text = QStringLiteral("written on the second thread");
        }));
        second->start();
        QTRY_VERIFY(second->isFinished());
        QCOMPARE(value, 2);
        QCOMPARE(text, QStringLiteral("written on the second thread"));
        QCOMPARE(testsupport::threadSanitizerReports() - before, 0);
    }

    // A job's copy of a text goes with the job on the pool's thread; the
    // main thread's own copy, dropped inside Qt afterwards, frees it.
    void poolJobDropsItsCopyFirst()
    {
        QString text = QString::number(1234567) + QStringLiteral(" a title the main thread keeps");
        std::atomic<bool> dropped { false };
        const int before = testsupport::threadSanitizerReports();
        QThreadPool pool;
        pool.start([held = testsupport::HeldText { std::make_shared<testsupport::HeldText::Gone>(&dropped), text }] { Q_UNUSED(held); });
        QTRY_VERIFY(dropped.load(std::memory_order_relaxed));
        const QString none;
        text = none; // inside Qt: the last owner, which frees the text
        QCOMPARE(testsupport::threadSanitizerReports() - before, 0);
    }

    // The store's lock guards what two threads change in turn.
    void storeLockOrdersWhatItGuards()
    {
        platform::PersistentStoreCoordinator* coordinator = platform::PersistentStoreCoordinator::shared();
        const int before = testsupport::threadSanitizerReports();
        int guarded = 0;
        std::atomic<int> turns { 0 };
        std::unique_ptr<QThread> other(QThread::create([&] {
            for (int i = 0; i < 200; ++i) {
                coordinator->lock();
                ++guarded;
                coordinator->unlock();
                turns.fetch_add(1, std::memory_order_relaxed);
            }
        }));
        other->start();
        for (int i = 0; i < 200; ++i) {
            coordinator->lock();
            coordinator->lock(); // taken again by its holder, as saves do
            ++guarded;
            coordinator->unlock();
            coordinator->unlock();
        }
        QTRY_COMPARE(turns.load(std::memory_order_relaxed), 200);
        coordinator->lock();
        QCOMPARE(guarded, 400);
        coordinator->unlock();
        QCOMPARE(testsupport::threadSanitizerReports() - before, 0);
        QVERIFY(other->wait());
    }
};

QTEST_MAIN(TestQtHandOffs)
#include "tst_qthandoffs.moc"
