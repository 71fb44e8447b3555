/*
 * Checks the platform animation helpers with Qt Test: how a time scale turns seconds into
 * milliseconds, how animate() applies a block of geometry and alpha targets to widgets and reports
 * completion, and how an alpha is held on a widget. The time scale is process-wide, so init and
 * cleanup both reset it to 1.0. The animate tests follow one pattern: build a widget, start a
 * block, wait with qWait or the QTRY_ macros for the completion callback, then compare the final
 * property. The last test grabs the shown window from the screen to check that nested faded
 * widgets are painted.
 */
#include "platform/Animation.h"

#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class TestAnimation : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so every test starts at real time even if an earlier one set
    // a zero or half scale and then failed before its cleanup.
    void init() { platform::setAnimationTimeScale(1.0); }
    void cleanup() { platform::setAnimationTimeScale(1.0); }

    void scaledDurations_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("ms");
        // The scale multiplies the duration. At scale 1, 0.35 s gives 350 ms; at scale 0.5, 1.0 s
        // gives 500 ms. A zero scale and a negative duration both give 0 ms.
        QTest::newRow("real time") << 1.0 << 0.35 << 350;
        QTest::newRow("half") << 0.5 << 1.0 << 500;
        QTest::newRow("instant") << 0.0 << 2.0 << 0;
        QTest::newRow("negative duration") << 1.0 << -1.0 << 0;
    }
    void scaledDurations()
    {
        QFETCH(double, scale);
        QFETCH(double, seconds);
        QFETCH(int, ms);
        platform::setAnimationTimeScale(scale);
        QCOMPARE(platform::scaledMilliseconds(seconds), ms);
    }

    void zeroScaleAppliesAtOnceAndQueuesCompletion()
    {
        // With scale 0 the block's targets must land synchronously, so the comparisons right after
        // animate() see the end values without any waiting.
        platform::setAnimationTimeScale(0);
        QWidget w;
        w.setGeometry(0, 0, 10, 10);
        int calls = 0;
        bool finishedFlag = false;
        platform::animate(&w, 0.5, platform::Curve::EaseOut,
            [&](platform::Animator& a) {
                a.geometry(&w, QRect(100, 50, 20, 20));
                a.alpha(&w, 0.3);
            },
            [&](bool finished) { ++calls; finishedFlag = finished; });
        QCOMPARE(w.geometry(), QRect(100, 50, 20, 20));
        QCOMPARE(platform::alpha(&w), 0.3);
        QCOMPARE(calls, 0); // never from inside animate()
        // QTRY_COMPARE spins the event loop, letting the queued completion arrive exactly once,
        // with finished true.
        QTRY_COMPARE(calls, 1);
        QVERIFY(finishedFlag);
    }

    void runsOverTimeWithCurveAndCompletes()
    {
        QWidget w;
        w.setGeometry(0, 0, 10, 10);
        bool done = false;
        bool finishedFlag = false;
        platform::animate(&w, 0.2, platform::Curve::Linear,
            [&](platform::Animator& a) { a.geometry(&w, QRect(200, 0, 10, 10)); },
            [&](bool finished) { done = true; finishedFlag = finished; });
        // At 60 ms into a 200 ms linear run, x must lie strictly between the start and the target.
        // The wide bounds allow for timer jitter instead of expecting exactly 60.
        QTest::qWait(60);
        const int midX = w.x();
        QVERIFY2(midX > 0 && midX < 200, qPrintable(QString::number(midX)));
        QTRY_VERIFY(done);
        QVERIFY(finishedFlag);
        QCOMPARE(w.x(), 200);
    }

    void laterBlockTakesPropertyOver()
    {
        QWidget w;
        w.setGeometry(0, 0, 10, 10);
        int firstResult = -1;
        int secondResult = -1;
        platform::animate(&w, 0.3, platform::Curve::Linear,
            [&](platform::Animator& a) { a.geometry(&w, QRect(300, 0, 10, 10)); },
            [&](bool f) { firstResult = f; });
        QTest::qWait(30);
        // The second block targets the same widget's geometry 30 ms into the first. The first
        // completion must then report false and the second true.
        platform::animate(&w, 0.1, platform::Curve::Linear,
            [&](platform::Animator& a) { a.geometry(&w, QRect(0, 300, 10, 10)); },
            [&](bool f) { secondResult = f; });
        QTRY_COMPARE(secondResult, 1);
        QTRY_COMPARE(firstResult, 0);
        // Waiting past the first block's 0.3 s end shows that the taken-over block no longer
        // writes geometry.
        QTest::qWait(300);
        QCOMPARE(w.geometry(), QRect(0, 300, 10, 10));
    }

    void destroyedContextDropsCompletion()
    {
        bool called = false;
        auto* w = new QWidget;
        platform::animate(w, 0.1, platform::Curve::Linear,
            [&](platform::Animator& a) { a.geometry(w, QRect(50, 50, 10, 10)); },
            [&](bool) { called = true; });
        // Deleting the context widget before the run ends must drop the completion. A 200 ms wait
        // is twice the duration, so the callback would otherwise have fired.
        delete w;
        QTest::qWait(200);
        QVERIFY(!called);
    }

    void delayHoldsStartValue()
    {
        QWidget w;
        w.setGeometry(0, 0, 10, 10);
        bool done = false;
        // The trailing 0.15 is a start delay in seconds. At 80 ms the 50 ms run has not begun, so
        // x still holds its start value; done comes only after delay plus duration.
        platform::animate(&w, 0.05, platform::Curve::Linear,
            [&](platform::Animator& a) { a.geometry(&w, QRect(80, 0, 10, 10)); },
            [&](bool) { done = true; }, 0.15);
        QTest::qWait(80);
        QCOMPARE(w.x(), 0);
        QTRY_VERIFY(done);
        QCOMPARE(w.x(), 80);
    }

    void alphaOneRemovesEffect()
    {
        QWidget w;
        // An alpha below 1 installs a graphics effect on the widget. Setting 1.0 removes it, and
        // alpha() still reads 1.0 with no effect present.
        platform::setAlpha(&w, 0.5);
        QVERIFY(w.graphicsEffect());
        platform::setAlpha(&w, 1.0);
        QVERIFY(!w.graphicsEffect());
        QCOMPARE(platform::alpha(&w), 1.0);
    }

    // A page fading out while a notice inside it fades in: both are drawn,
    // and the toolkit does not complain of a second painter.
    void fadesInsideFadesAreDrawn_data()
    {
        QTest::addColumn<qreal>("pageAlpha");
        QTest::addColumn<qreal>("childAlpha");
        QTest::newRow("opaque page, opaque child") << 1.0 << 1.0;
        QTest::newRow("opaque page, faded child") << 1.0 << 0.5;
        QTest::newRow("faded page, opaque child") << 0.5 << 1.0;
        QTest::newRow("faded page, faded child") << 0.5 << 0.5;
    }
    void fadesInsideFadesAreDrawn()
    {
        QFETCH(qreal, pageAlpha);
        QFETCH(qreal, childAlpha);
        // Any warning matching QPainter fails the row, which catches nested opacity effects
        // opening a second painter on one device.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QPainter")));
        QWidget window;
        window.setGeometry(0, 0, 200, 200);
        QPalette black;
        black.setColor(QPalette::Window, Qt::black);
        window.setPalette(black);
        window.setAutoFillBackground(true);
        auto* page = new QWidget(&window);
        page->setGeometry(0, 0, 200, 200);
        QPalette white;
        white.setColor(QPalette::Window, Qt::white);
        page->setPalette(white);
        page->setAutoFillBackground(true);
        auto* child = new QWidget(page);
        child->setGeometry(50, 50, 100, 100);
        QPalette red;
        red.setColor(QPalette::Window, Qt::red);
        child->setPalette(red);
        child->setAutoFillBackground(true);
        // Both effects are held by running animations at the wanted alpha,
        // as a fade holds them from its first frame.
        platform::setAlpha(page, pageAlpha);
        platform::setAlpha(child, childAlpha);
        // A 30-second run keeps both effects held for the whole grab. Its targets equal the values
        // just set, so the pixels stay still while it runs.
        platform::animate(&window, 30, platform::Curve::Linear, [&](platform::Animator& a) {
            a.alpha(page, pageAlpha);
            a.alpha(child, childAlpha);
        });
        QVERIFY(page->graphicsEffect());
        QVERIFY(child->graphicsEffect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A short wait lets the paint that follows exposure finish before the screen is grabbed.
        QTest::qWait(50);
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        // (100,100) lies inside the child, which spans 50 to 150; (20,20) is on the page outside
        // the child.
        const QColor inChild = shown.pixelColor(100, 100);
        const QColor onPage = shown.pixelColor(20, 20);
        // Red over white over black, as far as each alpha lets it through.
        const qreal wantRed = pageAlpha * (childAlpha * 255 + (1 - childAlpha) * 255);
        const qreal wantGreen = pageAlpha * (1 - childAlpha) * 255;
        QVERIFY2(qAbs(inChild.red() - wantRed) <= 3 && qAbs(inChild.green() - wantGreen) <= 3,
            qPrintable(QStringLiteral("child drawn as %1").arg(inChild.name())));
        // The page's green alone shows its fade: white over black at pageAlpha gives pageAlpha ×
        // 255.
        QVERIFY2(qAbs(onPage.green() - pageAlpha * 255) <= 3,
            qPrintable(QStringLiteral("page drawn as %1").arg(onPage.name())));
    }
};

QTEST_MAIN(TestAnimation)
#include "tst_animation.moc"
