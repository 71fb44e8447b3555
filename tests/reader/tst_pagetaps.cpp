// Touches on a reader page read as the finger made them, also when the app
// was held up and handles them late and together: a quick stroke turns the
// page, a quick tap on one's own comment is no long press, taps that waited
// together flip the bars each, a double tap zooms and leaves the bars as
// they were, and a single tap's flip comes once it can be no double tap.
#include "ReaderFixture.h"
#include "platform/Animation.h"
#include "platform/NotificationCenter.h"
#include "reader/TucaoView.h"
#include "reader/VEXOComicViewManager.h"
#include "reader/VEXOPictureImageView.h"
#include "reader/VEXOReadHomePageViewController.h"
#include "reader/VEXOTuCaoMenuView.h"
#include "state/VEXOUserConfig.h"
#include "support/Person.h"
#include "support/QueuedInput.h"
#include "support/StandInWindowSystem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

class TestPageTaps : public QObject {
    Q_OBJECT

    testsupport::ReaderFixture m_fx;
    QString m_comicId;
    QString m_chapterId;

    bool openReader()
    {
        m_fx.open(m_comicId, m_chapterId);
        return m_fx.waitForReader(true);
    }
    VEXOPictureImageView* page() const { return m_fx.shownPage(); }
    QPoint middleOfPage() const { return QPoint(page()->width() / 2, page()->height() / 2); }
    // Waits long enough that the next tap is no double tap with the last.
    static void apart() { QTest::qWait(QApplication::doubleClickInterval() + 50); }
    // The reader with its bars shown or hidden, the last tap long past.
    bool openReaderWithBars(bool shown)
    {
        if (!openReader() || (shown && !m_fx.showMenu()))
            return false;
        apart();
        return m_fx.screen()->isMenuHidden() == !shown;
    }
    // A row for each state of the bars before the tap.
    static void barsShownRows()
    {
        QTest::addColumn<bool>("barsShown");
        QTest::newRow("bars hidden") << false;
        QTest::newRow("bars shown") << true;
    }

    // The bar flips the pager posts while it lives, and when each came
    // (milliseconds from its making).
    class FlipWatch : public QObject {
    public:
        FlipWatch()
        {
            m_clock.start();
            platform::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("PictureViewToolBar"),
                [this](const platform::Notification&) { m_at.append(m_clock.elapsed()); });
        }
        ~FlipWatch() override { platform::NotificationCenter::defaultCenter().removeObserver(this); }
        int count() const { return int(m_at.size()); }
        qint64 firstAt() const { return m_at.value(0, -1); }

    private:
        QElapsedTimer m_clock;
        QList<qint64> m_at;
    };

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fx.start(), qPrintable(m_fx.site().errorString()));
        const devsite::ComicRef comic = *m_fx.site().comic(m_fx.site().comicIdsOfKind(0).first());
        m_comicId = comic.comicId;
        m_chapterId = comic.chapters.first().chapterId;
    }

    void init() { m_fx.signOut(); }

    void cleanup()
    {
        platform::setAnimationTimeScale(1);
        m_fx.closeReader();
    }

    // The finger rests on the page, then strokes 150 points in 80 ms and
    // lifts while the app is held up: the moves reach the app merged into
    // one at the lift, and the page still turns.
    void aQuickStrokeAfterAStallTurnsThePage()
    {
        QVERIFY(openReader());
        QCOMPARE(m_fx.screen()->currentPageIndex(), 0);
        const QPoint from(600, 400);
        const QPoint to(450, 400);
        QueuedInput input(page());
        QVERIFY(input.press(page(), from, 0));
        for (int i = 1; i <= 8; ++i)
            input.move(page(), from + (to - from) * i / 8, 150 + 10 * i);
        input.release(page(), to, 231);
        input.deliverAfterStall(1000);
        QTRY_COMPARE(m_fx.screen()->currentPageIndex(), 1);
    }

    // A 60 ms tap on one's own comment whose release waited while the app
    // was held up past the long-press time opens no edit menu.
    void aQuickTapOnOwnCommentAfterAStallIsNoLongPress()
    {
        VEXOUserConfig::shareUserConfigInstance().setIsDisplayTuCao(true);
        m_fx.signIn(QStringLiteral("reader"));
        m_fx.clearSite();
        const QString pageId = m_fx.site().chapter(m_chapterId)->pages.first().pageId;
        const QString id = m_fx.addCommentOnSite(pageId, { 100, 120, 200, 60 });
        QVERIFY(!id.isEmpty());
        QVERIFY(openReader());
        TucaoView* bubble = m_fx.bubbleOf(id);
        QVERIFY(bubble);
        QVERIFY(bubble->takesLongPress());
        QTRY_VERIFY_WITH_TIMEOUT(bubble->isVisibleTo(page()) && bubble->opacity() > 0.99, 8000);
        int editorsAsked = 0;
        platform::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("PopUpTucaoEditView"),
            [&](const platform::Notification&) { ++editorsAsked; });
        const auto stop = qScopeGuard([this] { platform::NotificationCenter::defaultCenter().removeObserver(this); });

        const QPoint on(bubble->width() / 2, bubble->height() / 2);
        QueuedInput pressOnly(bubble);
        QVERIFY(pressOnly.press(bubble, on, 0));
        pressOnly.deliverAfterStall(0);
        QueuedInput lift(bubble, QueuedInput::SameGesture);
        lift.release(bubble, on, 60);
        lift.deliverAfterStall(1000);
        QTest::qWait(100);
        QCOMPARE(editorsAsked, 0);
    }

    // Two taps 600 ms apart that waited together are two single taps: the
    // bars flip twice.
    void tapsThatWaitedTogetherFlipTheBarsEach()
    {
        QVERIFY(openReader());
        QVERIFY(m_fx.screen()->isMenuHidden());
        FlipWatch flips;
        QueuedInput input(page());
        QVERIFY(input.tap(page(), middleOfPage(), 0, 60));
        QVERIFY(input.tap(page(), middleOfPage() + QPoint(4, 0), 600, 60));
        input.deliverAfterStall(1000);
        QTRY_COMPARE(flips.count(), 2);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QCOMPARE(flips.count(), 2);
        QVERIFY(m_fx.screen()->isMenuHidden());
    }

    // A double tap zooms and leaves the bars as they were, whenever its
    // second press comes within the platform's double-click interval of
    // the first (press to press): the bars neither flip nor flicker. The
    // second tap is made while the app is busy (it waits in the queue),
    // so the single tap's flip falls due before it is handled when it is
    // due that soon.
    void aDoubleTapOnlyZooms_data()
    {
        QTest::addColumn<bool>("barsShown");
        QTest::addColumn<int>("pressToPressMs"); // 0: the person helper's double tap
        const int interval = QApplication::doubleClickInterval();
        for (const bool shown : { false, true }) {
            const char* bars = shown ? "bars shown" : "bars hidden";
            QTest::addRow("%s, a person's double tap", bars) << shown << 0;
            for (const int ms : { 150, 250, interval - 10 })
                QTest::addRow("%s, second press %d ms after the first", bars, ms) << shown << ms;
        }
    }
    void aDoubleTapOnlyZooms()
    {
        QFETCH(bool, barsShown);
        QFETCH(int, pressToPressMs);
        constexpr int holdMs = 50;
        QVERIFY(pressToPressMs < QApplication::doubleClickInterval());
        QVERIFY(openReaderWithBars(barsShown));
        FlipWatch flips;
        const qreal zoom = page()->zoomScale();

        if (pressToPressMs == 0) {
            QVERIFY(person::doubleTapAt(page(), middleOfPage(), middleOfPage() + QPoint(3, 2)));
        } else {
            QueuedInput first(page());
            QVERIFY(first.tap(page(), middleOfPage(), 0, holdMs));
            first.deliverAfterStall(0);
            const int gapMs = pressToPressMs - holdMs;
            QueuedInput second(page(), QueuedInput::SameGesture);
            QVERIFY(second.tap(page(), middleOfPage() + QPoint(3, 2), gapMs, holdMs));
            second.deliverAfterStall(gapMs);
        }
        QTRY_VERIFY(!qFuzzyCompare(page()->zoomScale(), zoom));
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QCOMPARE(flips.count(), 0);
        QCOMPARE(m_fx.screen()->isMenuHidden(), !barsShown);
    }

    // Where the window system's clock can be asked, a double tap whose second
    // press comes 10 ms inside the platform's interval only zooms, however
    // late the window system's queue hands that press to the app (a loaded
    // machine): the first tap's flip waits until the clock has passed the
    // interval and the presses made in it have been handed over. A single
    // tap still flips once, when the interval has passed by that clock.
    void tapsByTheWindowSystemsClock_data()
    {
        QTest::addColumn<bool>("barsShown");
        QTest::addColumn<int>("secondPressMs"); // 0: a single tap
        QTest::addColumn<int>("lateMs");        // how late the queue hands over the second tap
        const int interval = QApplication::doubleClickInterval();
        for (const bool shown : { false, true }) {
            const char* bars = shown ? "bars shown" : "bars hidden";
            for (const int late : { 0, 40, 300 })
                QTest::addRow("%s, second press %d ms after, %d ms late", bars, interval - 10, late)
                    << shown << interval - 10 << late;
            QTest::addRow("%s, a single tap", bars) << shown << 0 << 0;
        }
    }
    void tapsByTheWindowSystemsClock()
    {
        QFETCH(bool, barsShown);
        QFETCH(int, secondPressMs);
        QFETCH(int, lateMs);
        constexpr int holdMs = 50;
        QVERIFY(openReaderWithBars(barsShown));
        StandInWindowSystem windowSystem(qint64(QTest::lastMouseTimestamp) + 10 * QApplication::doubleClickInterval());
        FlipWatch flips;
        const qreal zoom = page()->zoomScale();
        const qint64 start = windowSystem.now();

        QueuedInput first(page(), start);
        QVERIFY(first.tap(page(), middleOfPage(), 0, holdMs));
        first.deliverAsMade(0);
        if (secondPressMs == 0) {
            QTRY_COMPARE(flips.count(), 1);
            QVERIFY2(windowSystem.now() >= start + QApplication::doubleClickInterval(),
                "the bars flipped before the double-tap interval had passed by the window system's clock");
            QCOMPARE(m_fx.screen()->isMenuHidden(), barsShown);
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            QCOMPARE(flips.count(), 1);
            return;
        }
        QueuedInput second(page(), start);
        QVERIFY(second.tap(page(), middleOfPage() + QPoint(3, 2), secondPressMs, holdMs));
        second.deliverAsMade(lateMs);
        QTRY_VERIFY(!qFuzzyCompare(page()->zoomScale(), zoom));
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QCOMPARE(flips.count(), 0);
        QCOMPARE(m_fx.screen()->isMenuHidden(), !barsShown);
    }

    // A single tap flips the bars once, both ways, when no second press
    // can make it a double tap any more: the double-click interval after
    // its press.
    void aSingleTapFlipsTheBarsOnceTheDoubleTapWindowCloses_data() { barsShownRows(); }
    void aSingleTapFlipsTheBarsOnceTheDoubleTapWindowCloses()
    {
        QFETCH(bool, barsShown);
        QVERIFY(openReaderWithBars(barsShown));
        FlipWatch flips;
        PERSON_TAP(page());
        QTRY_COMPARE(flips.count(), 1);
        QCOMPARE(m_fx.screen()->isMenuHidden(), barsShown);
        // The person helper holds a tap 50 ms (by its stamps); the clock
        // started before the press. A little slack for coarse timers.
        const qint64 windowLeftAfterLift = QApplication::doubleClickInterval() - 50;
        QVERIFY2(flips.firstAt() >= windowLeftAfterLift - 25,
            qPrintable(QStringLiteral("the bars flipped %1 ms after the tap").arg(flips.firstAt())));
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QCOMPARE(flips.count(), 1);
    }

    // A key turn right after a tap hides the bars, as every turn does; the
    // tap's flip, still waiting for the double-tap window, does not come
    // after it and bring them back over the page.
    void aTurnRightAfterATapLeavesTheBarsHidden_data() { barsShownRows(); }
    void aTurnRightAfterATapLeavesTheBarsHidden()
    {
        QFETCH(bool, barsShown);
        QVERIFY(openReaderWithBars(barsShown));
        const int last = int(m_fx.site().chapter(m_chapterId)->pages.size()) - 1;
        PERSON_TAP(page());
        person::key(m_fx.screen(), Qt::Key_End);
        QTRY_COMPARE(m_fx.screen()->currentPageIndex(), last);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QVERIFY(m_fx.screen()->isMenuHidden());
    }
};

QTEST_MAIN(TestPageTaps)
#include "tst_pagetaps.moc"
