// Hand-offs between threads that happen inside Qt, out of ThreadSanitizer's
// sight in Debian's Qt, and that the sanitizer build is told of: a thread's
// end seen through QThread::wait, a pool job's captures dropped on the
// pool's thread, the store's recursive lock. Each case shares plain memory
// across threads ordered only by that hand-off; a report means the
// sanitizer was not told. And the other way round: a program started
// through QProcess leaves the sanitizer watching the thread that started
// it. Only a build under ThreadSanitizer can tell; the others skip.

#include "platform/PersistentStoreCoordinator.h"
#include "support/SanitizerReports.h"
#include "support/TestWaits.h"

#include <QCoreApplication>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <thread>

namespace {

int g_racedOver = 0;

// A write on the main thread that races one of another thread's: nothing
// orders the two, the flag between them is relaxed.
__attribute__((noinline)) void writeAfterAStart()
{
    g_racedOver = 2;
}

// Run as a child of the suite, with the sanitizer's reports going to a
// folder of the suite's: starts a program, waits for its end, then races.
__attribute__((noinline)) int raceAfterAStart(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QProcess program;
    program.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--exit") });
    if (!program.waitForFinished(testsupport::waitMs(60000)) || program.exitCode() != 0)
        return 3;
    std::atomic<bool> written { false };
    std::thread other([&] {
        g_racedOver = 1;
        written.store(true, std::memory_order_relaxed);
    });
    while (!written.load(std::memory_order_relaxed))
        std::this_thread::yield();
    writeAfterAStart();
    other.join();
    return g_racedOver == 2 ? 0 : 4;
}

} // namespace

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

    // A started program's child ran on the starting thread's record in the
    // sanitizer, in the parent's memory, until it exec'd: afterwards a race
    // on that thread went unreported, or came with frames of some other
    // moment. The child's report names the racing write where it is made.
    void aStartedProgramLeavesItsStarterWatched()
    {
        const testsupport::ChildRun child
            = testsupport::runChildWithOwnReports({ QStringLiteral("--race-after-a-start") }, testsupport::waitMs(60000));
        QVERIFY(child.ended);
        QCOMPARE(child.exitStatus, QProcess::NormalExit);
        QCOMPARE(child.exitCode, 0);
        const QString& log = child.reports;
        QCOMPARE(log.count(QStringLiteral("WARNING: ThreadSanitizer:")), 1);
        QVERIFY2(log.contains(QStringLiteral("WARNING: ThreadSanitizer: data race")), qPrintable(log));
        // The main thread's side, whole from the racing write down to the
        // child's own function, with nothing of the program start between.
        static const QRegularExpression mainSide(QStringLiteral(
            "by main thread:\\n\\s+#0 [^\\n]*writeAfterAStart[^\\n]*\\n\\s+#1 [^\\n]*raceAfterAStart"));
        QVERIFY2(mainSide.match(log).hasMatch(), qPrintable(log));
    }
};

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--race-after-a-start") == 0)
        return raceAfterAStart(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--exit") == 0)
        return 0;
    QTEST_MAIN_SETUP()
    TestQtHandOffs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_qthandoffs.moc"
