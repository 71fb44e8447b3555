// The line from the download tasks (workers) back to the engine (main
// thread): every call a worker posts runs on the engine's thread, in the
// order posted, and a burst of calls costs the engine's thread one wake,
// not one each; calls posted before the line is cut still run, none after.

#include "library/VEXODownloadTaskLink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The engine's stand-in: counts the queued calls Qt delivers to it.
class Engine : public QObject {
public:
    int deliveries = 0;
    std::vector<int> ran;
    std::vector<bool> onOwnThread;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::MetaCall)
            ++deliveries;
        return QObject::event(e);
    }
};

} // namespace

class TestDownloadTaskLink : public QObject {
    Q_OBJECT

private slots:
    // Items stored at full speed post their reports faster than the main
    // thread turns: those that wait are handled in one turn, in order.
    void burstRunsInOrderInOneTurn()
    {
        Engine engine;
        VEXODownloadTaskLink link(&engine);
        constexpr int kCalls = 200;
        QThread* const main = QThread::currentThread();
        std::thread worker([&] {
            for (int i = 0; i < kCalls; ++i)
                link.post([&engine, i, main] {
                    engine.ran.push_back(i);
                    engine.onOwnThread.push_back(QThread::currentThread() == main);
                });
        });
        worker.join(); // the main thread has not turned meanwhile
        QTRY_COMPARE(int(engine.ran.size()), kCalls);
        QCoreApplication::processEvents();
        for (int i = 0; i < kCalls; ++i) {
            QCOMPARE(engine.ran[size_t(i)], i);
            QVERIFY(engine.onOwnThread[size_t(i)]);
        }
        QCOMPARE(engine.deliveries, 1);
    }

    // Posted from several workers while the engine's thread turns: each
    // worker's calls in its order, none lost, fewer wakes than calls.
    void workersPostingWhileTheEngineTurns()
    {
        Engine engine;
        VEXODownloadTaskLink link(&engine);
        constexpr int kWorkers = 4;
        constexpr int kCalls = 500;
        std::vector<std::vector<int>> seen(kWorkers);
        std::atomic<int> done { 0 };
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w) {
            workers.emplace_back([&, w] {
                for (int i = 0; i < kCalls; ++i)
                    link.post([&seen, w, i] { seen[size_t(w)].push_back(i); });
                ++done;
            });
        }
        QTRY_VERIFY(done.load() == kWorkers);
        for (std::thread& worker : workers)
            worker.join();
        QTRY_VERIFY([&] {
            for (const std::vector<int>& s : seen) {
                if (int(s.size()) != kCalls)
                    return false;
            }
            return true;
        }());
        for (const std::vector<int>& s : seen) {
            for (int i = 0; i < kCalls; ++i)
                QCOMPARE(s[size_t(i)], i);
        }
        QVERIFY2(engine.deliveries < kWorkers * kCalls, qPrintable(QString::number(engine.deliveries)));
    }

    // The engine cuts the line before it goes away: what was posted before
    // still runs while the engine is there, nothing posted after it does.
    void cutLineTakesNoMore()
    {
        Engine engine;
        VEXODownloadTaskLink link(&engine);
        std::vector<int> ran;
        std::thread worker([&] {
            link.post([&ran] { ran.push_back(1); });
            link.post([&ran] { ran.push_back(2); });
        });
        worker.join();
        link.cut();
        std::thread late([&] { link.post([&ran] { ran.push_back(3); }); });
        late.join();
        QTRY_COMPARE(int(ran.size()), 2);
        QTest::qWait(50);
        QCoreApplication::processEvents();
        QCOMPARE(ran, (std::vector<int> { 1, 2 }));
    }
};

QTEST_GUILESS_MAIN(TestDownloadTaskLink)
#include "tst_downloadtasklink.moc"
