#include "platform/Gestures.h"
#include "platform/TableView.h"
#include "support/Person.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using platform::LongPressGestureRecognizer;
using platform::SwipeGestureRecognizer;
using platform::TapGestureRecognizer;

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
        PERSON_TAP_AT(&view, QPoint(100, 100));
        PERSON_TAP_AT(&view, QPoint(104, 102));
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
