/*
 * Exercises a notification center that links an owner QObject and a notification name to a
 * callback, which can be limited to one sending object. Each test registers observers with
 * addObserver, posts with postNotification or postNotificationOnMainThread, and checks the calls
 * recorded in lists or counters that the callbacks capture by reference. The tests expect plain
 * posts to run their callbacks synchronously, on the posting thread, in registration order. They
 * also expect a destroyed owner or sender to silently drop its observations, and removals,
 * additions and destructions made from inside a callback to apply only as each test describes.
 */
#include "platform/NotificationCenter.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

using platform::Notification;
using platform::NotificationCenter;

class TestNotificationCenter : public QObject {
    Q_OBJECT
private slots:
    void deliversSynchronouslyInRegistrationOrder()
    {
        NotificationCenter center;
        QObject a, b;
        QStringList calls;
        QObject poster;
        // b is registered before a, so the expected order b then a shows that delivery follows
        // registration order; the Other observation on a must stay silent for Changed.
        center.addObserver(&b, "Changed", [&](const Notification& n) {
            calls << "b:" + n.userInfo.value("DownloadCount").toString();
            QCOMPARE(n.object.data(), &poster);
            QCOMPARE(n.name, QStringLiteral("Changed"));
        });
        center.addObserver(&a, "Changed", [&](const Notification&) { calls << "a"; });
        center.addObserver(&a, "Other", [&](const Notification&) { calls << "other"; });

        // The third argument is the userInfo map, which the b callback reads to build b:3.
        center.postNotification("Changed", &poster, { { "DownloadCount", "3" } });
        // Already delivered when postNotification returns.
        QCOMPARE(calls, (QStringList { "b:3", "a" }));
    }

    void deliversOnTheWorkerThreadThatPosts()
    {
        NotificationCenter center;
        QObject owner;
        QThread* deliveredOn = nullptr;
        center.addObserver(&owner, "Worker", [&](const Notification&) {
            deliveredOn = QThread::currentThread();
        });

        // Comparing deliveredOn with the worker's QThread shows that a plain post runs its
        // callbacks on the thread that calls postNotification.
        std::unique_ptr<QThread> worker(QThread::create([&center] {
            center.postNotification("Worker");
        }));
        worker->start();
        QVERIFY(worker->wait(5000));
        QVERIFY(deliveredOn);
        QCOMPARE(deliveredOn, worker.get());
    }

    void senderFilterOnlyMatchesThatSender()
    {
        NotificationCenter center;
        QObject owner;
        auto sender = std::make_unique<QObject>();
        QObject otherSender;
        int filtered = 0;
        int any = 0;
        // The trailing argument limits this observation to posts whose object is sender; the
        // second observation has no filter and hears every Progress post.
        center.addObserver(&owner, "Progress", [&](const Notification&) { ++filtered; },
            sender.get());
        center.addObserver(&owner, "Progress", [&](const Notification&) { ++any; });

        center.postNotification("Progress", &otherSender);
        center.postNotification("Progress");
        QCOMPARE(filtered, 0);
        center.postNotification("Progress", sender.get());
        QCOMPARE(filtered, 1);
        // Three posts so far (from otherSender, with no object, and from sender) and only the last
        // one passes the filter, which gives filtered 1 and any 3.
        QCOMPARE(any, 3);

        // Once the sender is gone the filtered observation matches nothing,
        // not even a post without an object.
        sender.reset();
        center.postNotification("Progress");
        QCOMPARE(filtered, 1);
        QCOMPARE(any, 4);
    }

    void destroyedOwnerIsNotCalled()
    {
        NotificationCenter center;
        int calls = 0;
        auto owner = std::make_unique<QObject>();
        center.addObserver(owner.get(), "UserViewPostInfo", [&](const Notification&) { ++calls; });
        center.addObserver(owner.get(), "BuySuccessPost", [&](const Notification&) { ++calls; });
        QCOMPARE(center.observationCount(owner.get()), 2);
        // The raw pointer is kept only as a lookup key after the owner is destroyed; the test
        // never dereferences it.
        QObject* const gone = owner.get();

        owner.reset();
        // Destroying the owner is enough to drop both of its observations, with no removeObserver
        // call.
        QCOMPARE(center.observationCount(gone), 0);
        center.postNotification("UserViewPostInfo");
        center.postNotification("BuySuccessPost");
        QCOMPARE(calls, 0);
    }

    void removeObserverByNameAndWhole()
    {
        NotificationCenter center;
        QObject owner;
        QStringList calls;
        center.addObserver(&owner, "One", [&](const Notification&) { calls << "one"; });
        center.addObserver(&owner, "Two", [&](const Notification&) { calls << "two"; });

        // Given a name, removeObserver drops only that name's observation; without one, on the
        // later call, it drops every observation of the owner.
        center.removeObserver(&owner, "One");
        center.postNotification("One");
        center.postNotification("Two");
        QCOMPARE(calls, QStringList { "two" });

        center.removeObserver(&owner);
        center.postNotification("Two");
        QCOMPARE(calls, QStringList { "two" });

        // The owner can observe again after a removal, and a later
        // destruction still clears it.
        auto later = std::make_unique<QObject>();
        center.addObserver(later.get(), "Two", [&](const Notification&) { calls << "later"; });
        center.removeObserver(later.get());
        center.addObserver(later.get(), "Two", [&](const Notification&) { calls << "later"; });
        later.reset();
        center.postNotification("Two");
        QCOMPARE(calls, QStringList { "two" });
    }

    // An observer removed by an earlier callback of the same delivery is not
    // called; one added during a delivery first hears the next post; an
    // owner destroyed during a delivery is not called either.
    void changesDuringDelivery()
    {
        NotificationCenter center;
        QObject first, second, added;
        auto destroyedLater = std::make_unique<QObject>();
        QStringList calls;
        // During a single Tick delivery this callback removes second, destroys the owner of the
        // third observation, and adds a new one; only first may then be called.
        center.addObserver(&first, "Tick", [&](const Notification&) {
            calls << "first";
            center.removeObserver(&second);
            destroyedLater.reset();
            center.addObserver(&added, "Tick", [&](const Notification&) { calls << "added"; });
        });
        center.addObserver(&second, "Tick", [&](const Notification&) { calls << "second"; });
        center.addObserver(destroyedLater.get(), "Tick", [&](const Notification&) { calls << "destroyed"; });

        center.postNotification("Tick");
        QCOMPARE(calls, QStringList { "first" });

        calls.clear();
        // Removing first stops it from adding yet another observer, and second is already gone, so
        // only added hears this post.
        center.removeObserver(&first);
        center.postNotification("Tick");
        QCOMPARE(calls, QStringList { "added" });
    }

    // A callback that removes itself (an owner going away in its own
    // handler) does not break the delivery to the others.
    void observerRemovesItselfWhileCalled()
    {
        NotificationCenter center;
        QObject self, other;
        int selfCalls = 0, otherCalls = 0;
        // The self observer removes itself on its first call, yet other must still get both posts:
        // selfCalls 1, otherCalls 2.
        center.addObserver(&self, "Once", [&](const Notification&) {
            ++selfCalls;
            center.removeObserver(&self);
        });
        center.addObserver(&other, "Once", [&](const Notification&) { ++otherCalls; });
        center.postNotification("Once");
        center.postNotification("Once");
        QCOMPARE(selfCalls, 1);
        QCOMPARE(otherCalls, 2);
    }

    void postOnMainThreadArrivesOnMainThread()
    {
        // Uses the process-wide default center; destroying owner at the end of the test is what
        // drops this observation from it.
        NotificationCenter& center = NotificationCenter::defaultCenter();
        QObject owner;
        QThread* deliveredOn = nullptr;
        QVariantMap received;
        int calls = 0;
        center.addObserver(&owner, "ApplicationExitNotification", [&](const Notification& n) {
            deliveredOn = QThread::currentThread();
            received = n.userInfo;
            ++calls;
        });

        std::unique_ptr<QThread> worker(QThread::create([&center] {
            center.postNotificationOnMainThread("ApplicationExitNotification", nullptr,
                { { "from", "worker" } });
        }));
        worker->start();
        QVERIFY(worker->wait(5000));
        QCOMPARE(calls, 0); // queued, not delivered on the worker
        // QTRY_COMPARE runs the main event loop until the queued delivery arrives or QTest's
        // default timeout passes.
        QTRY_COMPARE(calls, 1);
        QCOMPARE(deliveredOn, QThread::currentThread());
        QCOMPARE(received.value("from").toString(), QStringLiteral("worker"));

        // Queued even from the main thread: the caller's stack unwinds first.
        center.postNotificationOnMainThread("ApplicationExitNotification");
        QCOMPARE(calls, 1);
        QTRY_COMPARE(calls, 2);
    }

    // Many threads post while the main thread adds and removes observers:
    // no crash, and every post reaches the observer that stays.
    void concurrentPostsAndRegistrations()
    {
        NotificationCenter center;
        QObject steady;
        std::atomic<int> steadyCalls { 0 };
        // The counter is atomic because the callback runs on four posting threads at once.
        center.addObserver(&steady, "Busy", [&](const Notification&) { ++steadyCalls; });

        constexpr int kThreads = 4;
        constexpr int kPosts = 500;
        std::vector<std::unique_ptr<QThread>> workers;
        for (int t = 0; t < kThreads; ++t) {
            workers.emplace_back(QThread::create([&center] {
                for (int i = 0; i < kPosts; ++i)
                    center.postNotification("Busy");
            }));
            workers.back()->start();
        }
        // Each churn owner is destroyed at the end of its iteration, so the main thread keeps
        // registering and dropping observers while the workers post.
        for (int i = 0; i < 200; ++i) {
            QObject churn;
            center.addObserver(&churn, "Busy", [](const Notification&) {});
        }
        for (auto& w : workers)
            QVERIFY(w->wait(10000));
        // 4 threads times 500 posts gives 2000 expected calls to steady; any lost delivery lowers
        // the count.
        QCOMPARE(steadyCalls.load(), kThreads * kPosts);
    }
};

// QTEST_MAIN creates the application object and the event loop that the queued main-thread
// deliveries need.
QTEST_MAIN(TestNotificationCenter)
#include "tst_notificationcenter.moc"
