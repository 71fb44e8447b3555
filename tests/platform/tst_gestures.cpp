#include "platform/Animation.h"
#include "platform/Gestures.h"
#include "platform/ProgressHUD.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "support/BusyMainThread.h"
#include "support/Person.h"
#include "support/QueuedInput.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using platform::LongPressGestureRecognizer;
using platform::SwipeGestureRecognizer;
using platform::TapGestureRecognizer;

namespace {

// A scroll view that stands for a tap gesture, as a reader page does: a
// press held past the tap's limit is a hold.
class TapCountingScrollView : public platform::ScrollView {
public:
    TapCountingScrollView() { setTapMaximumPressDuration(platform::kTapMaximumPressMs); }
    int taps = 0;

protected:
    void tapped(QWidget*, const QPointF&) override { ++taps; }
};

} // namespace

class TestGestures : public QObject {
    Q_OBJECT
private slots:
    void longPressFiresAfterItsDuration_data()
    {
        QTest::addColumn<int>("move");  // points moved while held
        QTest::addColumn<bool>("fires");
        QTest::newRow("held still") << 0 << true;
        QTest::newRow("within the allowance") << 8 << true;
        QTest::newRow("beyond the allowance") << 20 << false;
    }
    void longPressFiresAfterItsDuration()
    {
        QFETCH(int, move);
        QFETCH(bool, fires);
        QWidget view;
        view.resize(200, 200);
        auto* press = new LongPressGestureRecognizer(&view);
        press->setMinimumPressDuration(0.3);
        press->setAllowableMovement(10);
        QSignalSpy began(press, &LongPressGestureRecognizer::began);
        QSignalSpy ended(press, &LongPressGestureRecognizer::ended);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QElapsedTimer clock;
        clock.start();
        QVERIFY(person::press(&view, QPoint(50, 50)));
        if (move)
            person::moveTo(&view, QPoint(50 + move, 50));
        QTest::qWait(150);
        QCOMPARE(began.count(), 0); // not before its duration
        QTest::qWait(300);
        QCOMPARE(began.count(), fires ? 1 : 0);
        if (fires) {
            QVERIFY(clock.elapsed() >= 300);
            QCOMPARE(began.first().first().toPointF(), QPointF(50 + move, 50));
        }
        person::release(&view, QPoint(50 + move, 50));
        QCOMPARE(ended.count(), fires ? 1 : 0);
    }

    void longPressTakesThePressFromAButton()
    {
        QWidget view;
        view.resize(200, 200);
        auto* button = new QPushButton(QStringLiteral("x"), &view);
        button->setGeometry(0, 0, 200, 200);
        // The recogniser sits on the button itself: it is the button's own gesture.
        auto* press = new LongPressGestureRecognizer(button);
        press->setMinimumPressDuration(0.1);
        QSignalSpy began(press, &LongPressGestureRecognizer::began);
        QSignalSpy clicked(button, &QPushButton::clicked);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(person::press(button, QPoint(50, 50)));
        QTRY_COMPARE(began.count(), 1);
        QVERIFY(!button->isDown());
        person::release(button, QPoint(50, 50));
        QCOMPARE(clicked.count(), 0);
    }

    void singleTapWaitsAndDoubleTapCancelsIt()
    {
        QWidget view;
        view.resize(200, 200);
        auto* taps = new TapGestureRecognizer(&view);
        taps->setDoubleTapEnabled(true);
        taps->setSingleTapDelay(0.2);
        QSignalSpy single(taps, &TapGestureRecognizer::tapped);
        QSignalSpy twice(taps, &TapGestureRecognizer::doubleTapped);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        PERSON_TAP_AT(&view, QPoint(40, 60));
        QCOMPARE(single.count(), 0);
        QTRY_COMPARE(single.count(), 1);
        QCOMPARE(single.first().first().toPointF(), QPointF(40, 60));

        QTest::qWait(400); // well apart from the next pair
        QVERIFY(person::doubleTapAt(&view, QPoint(100, 100), QPoint(104, 102)));
        QCOMPARE(twice.count(), 1);
        QCOMPARE(twice.first().first().toPointF(), QPointF(104, 102));
        QTest::qWait(300);
        QCOMPARE(single.count(), 1); // the held-back single was dropped

        // A press that moves is no tap; a tap on a button is the button's.
        QVERIFY(person::press(&view, QPoint(10, 10)));
        person::moveTo(&view, QPoint(60, 10));
        person::release(&view, QPoint(60, 10));
        auto* button = new QPushButton(&view);
        button->setGeometry(150, 150, 40, 40);
        button->show();
        PERSON_TAP(button);
        QTest::qWait(300);
        QCOMPARE(single.count(), 1);
        QCOMPARE(twice.count(), 1);
    }

    // A press held past the maximum press duration is a hold: no tap, with
    // double taps off or on. A press lifted within it is one.
    void holdIsNoTap_data()
    {
        QTest::addColumn<bool>("doubleTaps");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("taps");
        for (bool doubleTaps : { false, true }) {
            const char* kind = doubleTaps ? "double taps on" : "single taps";
            QTest::addRow("%s, short press", kind) << doubleTaps << 200 << true;
            QTest::addRow("%s, held 0.9 s", kind) << doubleTaps << 900 << false;
        }
    }
    void holdIsNoTap()
    {
        QFETCH(bool, doubleTaps);
        QFETCH(int, holdMs);
        QFETCH(bool, taps);
        QWidget view;
        view.resize(200, 200);
        auto* recogniser = new TapGestureRecognizer(&view);
        QCOMPARE(recogniser->maximumPressDuration(), 0.75);
        recogniser->setDoubleTapEnabled(doubleTaps);
        recogniser->setSingleTapDelay(0.05);
        QSignalSpy single(recogniser, &TapGestureRecognizer::tapped);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        PERSON_LONG_PRESS(&view, QPoint(50, 50), holdMs);
        QTest::qWait(100);
        QCOMPARE(single.count(), taps ? 1 : 0);
    }

    void swipeRightOverAVerticalTable()
    {
        QWidget panel;
        panel.resize(300, 400);
        auto* table = new platform::TableView(&panel);
        table->setGeometry(0, 0, 300, 400);
        auto* swipe = new SwipeGestureRecognizer(&panel, SwipeGestureRecognizer::Right);
        QSignalSpy swiped(swipe, &SwipeGestureRecognizer::swiped);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        // Left is not asked for.
        QVERIFY(person::press(table->contentView(), QPoint(250, 100)));
        for (int x = 230; x >= 100; x -= 20)
            person::moveTo(&panel, QPoint(x, 102));
        person::release(&panel, QPoint(100, 102));
        QCOMPARE(swiped.count(), 0);

        QVERIFY(person::press(table->contentView(), QPoint(50, 100)));
        for (int x = 70; x <= 200; x += 20)
            person::moveTo(&panel, QPoint(x, 104));
        person::release(&panel, QPoint(200, 104));
        QCOMPARE(swiped.count(), 1);
        QCOMPARE(swiped.first().first().value<SwipeGestureRecognizer::Direction>(),
            SwipeGestureRecognizer::Right);
        QCOMPARE(table->contentOffset(), QPointF(0, 0));

        // A slow stroke is no swipe.
        QVERIFY(person::press(table->contentView(), QPoint(50, 100)));
        person::moveTo(&panel, QPoint(60, 100));
        QTest::qWait(600);
        person::moveTo(&panel, QPoint(200, 100));
        person::release(&panel, QPoint(200, 100));
        QCOMPARE(swiped.count(), 1);
    }

    // A loaded machine holds the main thread up between a finger's events:
    // the app gets them late and bunched. The gestures are judged by when
    // the finger moved, so a quick stroke stays quick.
    void aBusyMainThreadChangesNoGesture_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("stallMs"); // each pass of the event loop
        QTest::newRow("a swipe is still a swipe") << "swipe" << 150;
        QTest::newRow("a flick still flicks") << "flick" << 150;
        QTest::newRow("a quick tap is still a tap") << "tap" << 800;
        QTest::newRow("a quick tap on a scroll view is no hold") << "scroll view tap" << 800;
    }
    void aBusyMainThreadChangesNoGesture()
    {
        QFETCH(QString, gesture);
        QFETCH(int, stallMs);
        platform::setAnimationTimeScale(0);
        const auto restore = qScopeGuard([] { platform::setAnimationTimeScale(1); });
        QWidget window;
        window.resize(300, 300);
        auto* swipe = new SwipeGestureRecognizer(&window, SwipeGestureRecognizer::Right);
        QSignalSpy swiped(swipe, &SwipeGestureRecognizer::swiped);
        auto* taps = new TapGestureRecognizer(&window);
        QSignalSpy tapped(taps, &TapGestureRecognizer::tapped);
        auto* scroll = new TapCountingScrollView;
        scroll->setParent(&window);
        scroll->setGeometry(0, 0, 300, 300);
        scroll->setContentSize(QSizeF(300, 3000));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The scroll view is inside the window the recognisers watch: a
        // vertical stroke is its, a horizontal one the swipe's.
        taps->setEnabled(gesture == QLatin1String("tap"));
        swipe->setEnabled(gesture == QLatin1String("swipe"));
        {
            BusyMainThread busy(stallMs);
            if (gesture == QLatin1String("swipe"))
                QVERIFY(person::drag(scroll, QPoint(40, 150), QPoint(200, 150), 8, 16));
            else if (gesture == QLatin1String("flick"))
                QVERIFY(person::drag(scroll, QPoint(150, 260), QPoint(150, 60), 8, 16));
            else
                QVERIFY(person::tap(scroll));
        }
        if (gesture == QLatin1String("swipe")) {
            QCOMPARE(swiped.count(), 1);
            QCOMPARE(swiped.first().first().value<SwipeGestureRecognizer::Direction>(), SwipeGestureRecognizer::Right);
        } else if (gesture == QLatin1String("flick")) {
            // Let go while moving: the content runs on past where the finger left it.
            QTRY_VERIFY(!scroll->isAnimating());
            QVERIFY2(scroll->contentOffset().y() > 200, qPrintable(QString::number(scroll->contentOffset().y())));
        } else if (gesture == QLatin1String("tap")) {
            QCOMPARE(tapped.count(), 1);
        } else {
            QCOMPARE(scroll->taps, 1);
        }
    }

    // A quick stroke while the app is held up reaches it as its press, one
    // move where the finger lifted (the moves in between were merged in the
    // queue) and the release. Its speed at the release is still the
    // finger's: a page turns, a list flicks on.
    void aQuickStrokeAfterAStallKeepsItsSpeed_data()
    {
        QTest::addColumn<bool>("paging");
        QTest::addColumn<int>("strokeMs"); // the finger moves 150 points in this time
        QTest::newRow("a page turns, 80 ms") << true << 80;
        QTest::newRow("a page turns, 200 ms") << true << 200;
        QTest::newRow("a list flicks on, 80 ms") << false << 80;
    }
    void aQuickStrokeAfterAStallKeepsItsSpeed()
    {
        QFETCH(bool, paging);
        QFETCH(int, strokeMs);
        platform::setAnimationTimeScale(0);
        const auto restore = qScopeGuard([] { platform::setAnimationTimeScale(1); });
        QWidget window;
        window.resize(400, 400);
        auto* scroll = new platform::ScrollView(&window);
        scroll->setGeometry(0, 0, 400, 400);
        scroll->setPagingEnabled(paging);
        scroll->setContentSize(paging ? QSizeF(4000, 400) : QSizeF(400, 4000));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The finger rests on the page a moment, then strokes (less than
        // half a page) and lifts while the app is held up.
        const QPoint from = paging ? QPoint(350, 200) : QPoint(200, 350);
        const QPoint to = paging ? QPoint(200, 200) : QPoint(200, 200);
        QueuedInput input(&window);
        QVERIFY(input.press(scroll, from, 0));
        const int start = 150;
        for (int i = 1; i <= 8; ++i)
            input.move(scroll, from + (to - from) * i / 8, start + strokeMs * i / 8);
        input.release(scroll, to, start + strokeMs + 1);
        input.deliverAfterStall(300);
        QTRY_VERIFY(!scroll->isAnimating());
        if (paging)
            QCOMPARE(scroll->contentOffset(), QPointF(400, 0));
        else
            QVERIFY2(scroll->contentOffset().y() > 200, qPrintable(QString::number(scroll->contentOffset().y())));
    }

    // The long-press timer runs on the app's time: after a stall it is due
    // before the release that waited meanwhile is handled. The release's
    // stamp decides: a short press stays a tap, one held past the duration
    // is a long press.
    void aLongPressIsDecidedByTheStamps_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("longPress");
        QTest::newRow("a 60 ms tap") << 60 << false;
        QTest::newRow("held 900 ms") << 900 << true;
    }
    void aLongPressIsDecidedByTheStamps()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, longPress);
        QWidget view;
        view.resize(200, 200);
        auto* press = new LongPressGestureRecognizer(&view);
        press->setMinimumPressDuration(0.8);
        QSignalSpy began(press, &LongPressGestureRecognizer::began);
        QSignalSpy ended(press, &LongPressGestureRecognizer::ended);
        auto* taps = new TapGestureRecognizer(&view);
        QSignalSpy tapped(taps, &TapGestureRecognizer::tapped);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // The press is handled, then the app is held up past the duration
        // while the finger lifts.
        QueuedInput pressOnly(&view);
        QVERIFY(pressOnly.press(&view, QPoint(50, 50), 0));
        pressOnly.deliverAfterStall(0);
        QueuedInput lift(&view, QueuedInput::SameGesture);
        lift.release(&view, QPoint(50, 50), holdMs);
        lift.deliverAfterStall(1000);
        QTest::qWait(50);
        QCOMPARE(began.count(), longPress ? 1 : 0);
        QCOMPARE(ended.count(), longPress ? 1 : 0);
        QCOMPARE(tapped.count(), longPress ? 0 : 1);
    }

    // Taps that waited together count as the finger made them: two taps
    // 600 ms apart are two single taps, each told once.
    void tapsThatWaitedTogetherAreEachTold()
    {
        QWidget view;
        view.resize(200, 200);
        auto* taps = new TapGestureRecognizer(&view);
        taps->setDoubleTapEnabled(true);
        taps->setDoubleTapInterval(0.4);
        taps->setSingleTapDelay(0.1);
        QSignalSpy single(taps, &TapGestureRecognizer::tapped);
        QSignalSpy twice(taps, &TapGestureRecognizer::doubleTapped);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QueuedInput input(&view);
        QVERIFY(input.tap(&view, QPoint(50, 50), 0));
        QVERIFY(input.tap(&view, QPoint(52, 50), 600));
        input.deliverAfterStall(1000);
        QTRY_COMPARE(single.count(), 2);
        QTest::qWait(200);
        QCOMPARE(single.count(), 2);
        QCOMPARE(twice.count(), 0);

        // Two taps 150 ms apart are one double tap, however late.
        QueuedInput pair(&view);
        QVERIFY(pair.tap(&view, QPoint(50, 50), 0));
        QVERIFY(pair.tap(&view, QPoint(52, 50), 150));
        pair.deliverAfterStall(1000);
        QTRY_COMPARE(twice.count(), 1);
        QTest::qWait(200);
        QCOMPARE(single.count(), 2);
    }

    // Stamps of events from sources with different clocks may run
    // backwards: a negative interval is no quick tap, no double tap, no
    // swipe and no flick.
    void stampsRunningBackwardsMakeNoQuickGesture_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("a release stamped before its press is no tap") << "tap";
        QTest::newRow("a tap stamped before the last is no double tap") << "double tap";
        QTest::newRow("a stroke stamped back is no swipe") << "swipe";
        QTest::newRow("a scroll view tap released before its press") << "scroll view tap";
    }
    void stampsRunningBackwardsMakeNoQuickGesture()
    {
        QFETCH(QString, gesture);
        QWidget window;
        window.resize(300, 300);
        auto* swipe = new SwipeGestureRecognizer(&window, SwipeGestureRecognizer::Right);
        QSignalSpy swiped(swipe, &SwipeGestureRecognizer::swiped);
        auto* taps = new TapGestureRecognizer(&window);
        taps->setDoubleTapEnabled(gesture == QLatin1String("double tap"));
        QSignalSpy tapped(taps, &TapGestureRecognizer::tapped);
        QSignalSpy doubled(taps, &TapGestureRecognizer::doubleTapped);
        auto* scroll = new TapCountingScrollView;
        scroll->setParent(&window);
        scroll->setGeometry(0, 150, 300, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWindow* w = window.windowHandle();
        // Each event at the stamp given, whatever came before.
        const auto at = [](int stamp) {
            QTest::lastMouseTimestamp = stamp - 1;
            return 1;
        };
        const int base = QTest::lastMouseTimestamp + 100000;
        const QPoint top(100, 60);
        const QPoint bottom(100, 220);
        if (gesture == QLatin1String("tap")) {
            QTest::mousePress(w, Qt::LeftButton, {}, top, at(base));
            QTest::mouseRelease(w, Qt::LeftButton, {}, top, at(base - 200));
            QCOMPARE(tapped.count(), 0);
        } else if (gesture == QLatin1String("double tap")) {
            QTest::mousePress(w, Qt::LeftButton, {}, top, at(base));
            QTest::mouseRelease(w, Qt::LeftButton, {}, top, at(base + 50));
            QTest::mousePress(w, Qt::LeftButton, {}, top, at(base - 2000));
            QTest::mouseRelease(w, Qt::LeftButton, {}, top, at(base - 1950));
            QCOMPARE(doubled.count(), 0);
        } else if (gesture == QLatin1String("swipe")) {
            QTest::mousePress(w, Qt::LeftButton, {}, top, at(base));
            for (int i = 1; i <= 6; ++i)
                QTest::mouseMove(w, top + QPoint(30 * i, 0), at(base - 1000 + 16 * i));
            QTest::mouseRelease(w, Qt::LeftButton, {}, top + QPoint(180, 0), at(base - 900));
            QCOMPARE(swiped.count(), 0);
        } else {
            QTest::mousePress(w, Qt::LeftButton, {}, bottom, at(base));
            QTest::mouseRelease(w, Qt::LeftButton, {}, bottom, at(base - 200));
            QCOMPARE(scroll->taps, 0);
        }
        // Stamps that run forwards again count as ever.
        QTest::mousePress(w, Qt::LeftButton, {}, bottom, at(base + 5000));
        QTest::mouseRelease(w, Qt::LeftButton, {}, bottom, at(base + 5050));
        QCOMPARE(scroll->taps, 1);
    }

    // A timed notice takes the touches on its box, and a stroke that begins
    // there is the page's: the notice closing by its timer while the finger
    // is down (a slow machine reaches the close in the middle of the
    // stroke) leaves the stroke going. The finger moves on at a swipe's
    // pace, by its stamps, however late the app reaches the close.
    void aSwipeGoesOnWhenTheNoticeUnderTheFingerCloses()
    {
        platform::setAnimationTimeScale(0);
        QWidget page;
        page.resize(475, 600);
        auto* swipe = new SwipeGestureRecognizer(&page, SwipeGestureRecognizer::Right);
        QSignalSpy swiped(swipe, &SwipeGestureRecognizer::swiped);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QPointer<platform::ProgressHUD> notice
            = platform::ProgressHUD::showText(&page, QStringLiteral("已添加到下载队列，去下载页面看看吧~"), 0.05);
        QVERIFY(notice);
        const QPoint from = notice->geometry().center() - QPoint(notice->width() / 4, 0);
        QVERIFY(notice->geometry().contains(from));

        QVERIFY(person::press(&page, from));
        QTRY_VERIFY(!notice || !notice->isVisible());
        for (int dx = 40; dx <= 200; dx += 40)
            person::moveTo(&page, from + QPoint(dx, 0), 16);
        person::release(&page, from + QPoint(200, 0), 16);
        platform::setAnimationTimeScale(1);
        QCOMPARE(swiped.count(), 1);
        QCOMPARE(swiped.first().first().value<SwipeGestureRecognizer::Direction>(), SwipeGestureRecognizer::Right);
    }

    void recognizerDiesWithItsView()
    {
        auto* view = new QWidget;
        view->resize(100, 100);
        auto* press = new LongPressGestureRecognizer(view);
        press->setMinimumPressDuration(0.05);
        QPointer<LongPressGestureRecognizer> guard(press);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QVERIFY(person::press(view, QPoint(10, 10)));
        delete view;
        QVERIFY(guard.isNull());
        QTest::qWait(100); // its timer died with it
        QWidget other;
        other.resize(50, 50);
        other.show();
        person::release(&other, QPoint(5, 5));
    }
};

QTEST_MAIN(TestGestures)
#include "tst_gestures.moc"
