// The shared person-like helper: it reaches only what a finger could reach
// and sends its events through the window.
#include "support/BusyMainThread.h"
#include "support/Person.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

class tst_Person : public QObject {
    Q_OBJECT
private slots:
    void refusesWhatAFingerCannotReach_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected"); // part of the reason
        QTest::newRow("reachable") << QStringLiteral("none") << QString();
        QTest::newRow("hidden") << QStringLiteral("hide") << QStringLiteral("hidden");
        QTest::newRow("parent hidden") << QStringLiteral("hideParent") << QStringLiteral("hidden");
        QTest::newRow("zero size") << QStringLiteral("shrink") << QStringLiteral("no size");
        QTest::newRow("outside the window") << QStringLiteral("away") << QStringLiteral("outside the window");
        QTest::newRow("covered by a sibling") << QStringLiteral("cover") << QStringLiteral("covered");
        QTest::newRow("clipped by its parent") << QStringLiteral("clip") << QStringLiteral("covered");
    }
    void refusesWhatAFingerCannotReach()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        QWidget window;
        window.resize(400, 300);
        auto* holder = new QWidget(&window);
        holder->setGeometry(0, 0, 400, 300);
        auto* button = new QPushButton(QStringLiteral("go"), holder);
        button->setGeometry(100, 100, 80, 40);
        auto* cover = new QWidget(&window);
        cover->setObjectName(QStringLiteral("mask"));
        cover->setGeometry(0, 0, 400, 300);
        cover->setVisible(setup == QLatin1String("cover"));
        if (setup == QLatin1String("hide"))
            button->hide();
        if (setup == QLatin1String("hideParent"))
            holder->hide();
        if (setup == QLatin1String("shrink"))
            button->resize(0, 0);
        if (setup == QLatin1String("away"))
            holder->setGeometry(500, 0, 400, 300);
        if (setup == QLatin1String("clip"))
            holder->setGeometry(0, 0, 120, 300); // the button's centre lies beyond
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(button, &QPushButton::clicked);

        const QString why = person::whyNotReachable(button);
        if (expected.isEmpty()) {
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QVERIFY(person::tap(button));
            QCOMPARE(clicked.count(), 1);
        } else {
            QVERIFY2(why.contains(expected), qPrintable(why));
            if (setup == QLatin1String("cover"))
                QVERIFY2(why.contains(QStringLiteral("mask")), qPrintable(why)); // names what was hit
        }
    }

    void tapFailsTheTestWhenCovered()
    {
        QWidget window;
        window.resize(200, 200);
        auto* button = new QPushButton(QStringLiteral("go"), &window);
        button->setGeometry(10, 10, 80, 40);
        auto* cover = new QWidget(&window);
        cover->setGeometry(0, 0, 200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(button, &QPushButton::clicked);
        QEXPECT_FAIL("", "the button lies under another widget", Continue);
        const bool reached = person::tap(button);
        QVERIFY(!reached);
        QCOMPARE(clicked.count(), 0);
    }

    void keysGoToTheFocus()
    {
        QWidget window;
        window.resize(200, 100);
        auto* first = new QLineEdit(&window);
        first->setGeometry(0, 0, 200, 40);
        auto* second = new QLineEdit(&window);
        second->setGeometry(0, 50, 200, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(person::tap(second));
        QTRY_VERIFY(second->hasFocus());
        person::type(second, QStringLiteral("ab漫画"));
        person::key(first, Qt::Key_Backspace); // any widget of the window: the key goes to the focus
        QCOMPARE(second->text(), QStringLiteral("ab漫"));
        QVERIFY(first->text().isEmpty());
    }

    void dragMovesThroughTheWindow()
    {
        QWidget window;
        window.resize(300, 100);
        auto* area = new QWidget(&window);
        area->setGeometry(0, 0, 300, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        struct Watcher : QObject {
            QList<QPoint> moves;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::MouseMove)
                    moves.append(static_cast<QMouseEvent*>(e)->position().toPoint());
                return false;
            }
        } watcher;
        area->installEventFilter(&watcher);
        QVERIFY(person::drag(area, QPoint(20, 50), QPoint(220, 50), 4, 1));
        QCOMPARE(watcher.moves.size(), 4);
        QCOMPARE(watcher.moves.last(), QPoint(220, 50));
    }

    // The events carry the finger's time, as a window system stamps a real
    // finger's: a drag's steps lie their step apart and a long press lifts
    // its hold after it pressed however late a busy main thread handles
    // them; a wait between single events shows; the clock runs on while the
    // app is busy; the stamps only grow.
    void stampsItsEventsAsAFingerMoves()
    {
        QWidget window;
        window.resize(300, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        struct Stamps : QObject {
            QList<QEvent::Type> types;
            QList<qint64> at;
            bool eventFilter(QObject*, QEvent* e) override
            {
                QEvent::Type t = e->type();
                // A press soon after another at the same place comes as a
                // double click, as a real finger's does.
                if (e->spontaneous() && (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick
                        || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease)) {
                    if (t == QEvent::MouseButtonDblClick)
                        t = QEvent::MouseButtonPress;
                    types.append(t);
                    at.append(qint64(static_cast<QMouseEvent*>(e)->timestamp()));
                }
                return false;
            }
        } stamps;
        window.installEventFilter(&stamps);
        {
            BusyMainThread busy(60);
            QVERIFY(person::drag(&window, QPoint(20, 50), QPoint(220, 50), 5, 16));
            QCOMPARE(stamps.at.size(), 7);
            for (int i = 1; i <= 5; ++i)
                QCOMPARE(stamps.at[i] - stamps.at[i - 1], 16);
            QVERIFY(stamps.at[6] > stamps.at[5] && stamps.at[6] - stamps.at[5] < 16);

            QVERIFY(person::longPressAt(&window, QPoint(50, 50), 300));
            QCOMPARE(stamps.types.mid(7), (QList<QEvent::Type> { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }));
            QCOMPARE(stamps.at[8] - stamps.at[7], 300);
        }
        QVERIFY(person::press(&window, QPoint(50, 50)));
        QTest::qWait(200);
        person::moveTo(&window, QPoint(60, 50));
        person::release(&window, QPoint(60, 50));
        QCOMPARE(stamps.at.size(), 12);
        QVERIFY2(stamps.at[10] - stamps.at[9] >= 200, "the rest before the move does not show");
        QVERIFY(person::tap(&window));
        QVERIFY(person::tap(&window));
        QCOMPARE(stamps.at.size(), 16);

        // The finger's clock runs on while the app is busy with an event:
        // a tap that takes the app long is followed by a gesture stamped no
        // earlier than real time allows.
        const int busyMs = 2 * QTest::mouseDoubleClickInterval;
        struct Slow : QObject {
            int ms = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::MouseButtonRelease)
                    QThread::msleep(ulong(ms));
                return false;
            }
        } slow;
        slow.ms = busyMs;
        window.installEventFilter(&slow);
        QVERIFY(person::tap(&window));
        window.removeEventFilter(&slow);
        QVERIFY(person::tap(&window));
        QCOMPARE(stamps.at.size(), 20);
        QVERIFY2(stamps.at[18] - stamps.at[16] >= busyMs,
            qPrintable(QStringLiteral("the next tap is stamped %1 ms after a tap the app took %2 ms over")
                    .arg(stamps.at[18] - stamps.at[16]).arg(busyMs)));
        for (int i = 1; i < stamps.at.size(); ++i)
            QVERIFY2(stamps.at[i] > stamps.at[i - 1], qPrintable(QStringLiteral("event %1 is stamped before the one before it").arg(i)));
    }

    // However long the steps of its gestures took a busy machine, the finger
    // begins a gesture no earlier than real time since its earlier events
    // says: the app reads, from the stamps it has had, the least the finger's
    // clock can read now (an alert notes it when it comes on screen), and a
    // finger that fell behind real time would tap before that.
    void beginsNoGestureBehindRealTime()
    {
        QWidget window;
        window.resize(300, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<qint64> presses;
        struct Presses : QObject {
            QList<qint64>* at;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->spontaneous() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick))
                    at->append(qint64(static_cast<QMouseEvent*>(e)->timestamp()));
                return false;
            }
        } filter;
        filter.at = &presses;
        window.installEventFilter(&filter);
        QVERIFY(person::tap(&window));
        QElapsedTimer since;
        since.start();
        {
            BusyMainThread busy(60);
            for (int i = 0; i < 3; ++i)
                QVERIFY(person::drag(&window, QPoint(20, 50), QPoint(220, 50), 10, 16));
        }
        const qint64 passed = since.elapsed();
        QVERIFY(person::tap(&window));
        QCOMPARE(presses.size(), 5);
        QVERIFY2(presses.last() - presses.first() >= passed,
            qPrintable(QStringLiteral("the tap is stamped %1 ms after the first, %2 ms really passed")
                           .arg(presses.last() - presses.first())
                           .arg(passed)));
    }
};

QTEST_MAIN(tst_Person)
#include "tst_person.moc"
