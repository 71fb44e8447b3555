// The welcome pager of the first start: over everything, paged by the
// finger, keeping its page through a turn, closed from its last page.

#include "app/VEXORootViewController.h"
#include "app/WelcomeViewController.h"
#include "platform/Animation.h"
#include "platform/DeviceScreen.h"
#include "platform/ScrollView.h"
#include "platform/TabletWindow.h"
#include "platform/ViewTag.h"
#include "state/VEXOAppGlobalData.h"
#include "support/Person.h"
#include "support/QueuedInput.h"
#include "support/TestHome.h"

#include <QTest>

#include <memory>

using platform::DeviceScreen;

namespace {

constexpr int kPortrait = platform::Orientation::Portrait;
constexpr int kLandscape = platform::Orientation::LandscapeRight;

// A slow finger drag from right to left over most of the pager's width.
void swipeLeft(WelcomeViewController* pager)
{
    platform::ScrollView* scroll = pager->welcomeScrollView();
    const QPoint from(scroll->width() - 40, scroll->height() / 2);
    const QPoint to(60, scroll->height() / 2);
    QVERIFY(person::press(scroll, from));
    for (int i = 1; i <= 8; ++i)
        person::moveTo(scroll, from + (to - from) * i / 8);
    QTest::qWait(160);
    person::release(scroll, to);
}

// Index of a child in its parent's stacking order (higher is in front).
int stackIndex(QWidget* view)
{
    return view->parentWidget()->children().indexOf(view);
}

} // namespace

class TestWelcomePager : public QObject {
    Q_OBJECT
    enum Stroke { Drag, Rested, Stalled };
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<platform::TabletWindow> m_window;
    VEXORootViewController* m_root = nullptr;

    // A root screen in a shown window on the given start.
    void makeRoot(int openCount)
    {
        VEXOAppGlobalData::shareAppGlobalData().appStatus().setAppOpenCount(openCount);
        m_window = std::make_unique<platform::TabletWindow>();
        m_root = new VEXORootViewController;
        m_window->setRootView(m_root);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(m_root->recommentView());
    }

private slots:
    void initTestCase()
    {
        qputenv("INKFOX_SECRET_BACKEND", "file");
        m_home = std::make_unique<testsupport::TestHome>();
        platform::setAnimationTimeScale(0);
    }

    void init()
    {
        DeviceScreen::mainScreen().setOrientation(kLandscape);
    }

    void cleanup()
    {
        m_window.reset();
        m_root = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void welcomePagerOnTheFirstStartOnly()
    {
        makeRoot(1);
        auto* pager = qobject_cast<WelcomeViewController*>(
            platform::viewWithTag(m_root, VEXORootViewController::kWelcomeTag));
        QVERIFY(pager);
        QCOMPARE(pager->geometry(), QRect(0, 0, 1024, 768));
        QCOMPARE(stackIndex(pager), m_root->children().indexOf(m_root->rootView()) + 1);
        QVERIFY(stackIndex(pager) > stackIndex(m_root->rootView()));

        // Swipes turn the pages; turning the device on page 3 keeps page 3,
        // with the pictures of the new orientation.
        for (int i = 0; i < 3; ++i)
            swipeLeft(pager);
        QTRY_COMPARE(pager->welcomeScrollView()->contentOffset(), QPointF(3 * 1024, 0));
        QCOMPARE(pager->currentPage(), 3);
        QCOMPARE(pager->pictureNameOf(3), QStringLiteral("welcome3"));
        DeviceScreen::mainScreen().setOrientation(kPortrait);
        QCOMPARE(pager->geometry(), QRect(0, 0, 768, 1024));
        QCOMPARE(pager->currentPage(), 3);
        QCOMPARE(pager->welcomeScrollView()->contentOffset(), QPointF(3 * 768, 0));
        QCOMPARE(pager->pictureNameOf(3), QStringLiteral("uprightwelcome3"));
        QCOMPARE(pager->pictureNameOf(4), QStringLiteral("uprightwelcome4"));

        // A tap on a picture page does not close it; a tap on the last page does.
        PERSON_TAP_AT(pager->welcomeScrollView(), QPoint(300, 300));
        QVERIFY(m_root->welcomeView());
        swipeLeft(pager);
        QTRY_COMPARE(pager->currentPage(), 4);
        swipeLeft(pager); // past the last page it stays there
        QTRY_COMPARE(pager->welcomeScrollView()->contentOffset(), QPointF(4 * 768, 0));
        QVERIFY(m_root->welcomeView());
        QWidget* last = platform::viewWithTag(pager, WelcomeViewController::kFirstPageTag + 4);
        PERSON_TAP_AT(last, QPoint(300, 300));
        QVERIFY(!m_root->welcomeView());

        cleanup();
        makeRoot(2);
        QVERIFY(!m_root->welcomeView());
    }

    // The pager turns on a quick flick past a short distance, either way
    // and in both orientations, as the reader's pager does; a short stroke
    // that comes to rest before the finger lifts leaves the page where it
    // is.
    void welcomePagerTurnsOnAFlick_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<int>("distance"); // points the finger moves, to the left when positive
        QTest::addColumn<int>("strokeMs"); // how long the move takes
        QTest::addColumn<int>("how");      // Drag, Rested, or Stalled (read after the app was held up)
        QTest::addColumn<int>("turn");     // pages turned forwards
        for (const bool portrait : { false, true }) {
            const char* way = portrait ? "portrait" : "landscape";
            QTest::addRow("%s: 250 points in 100 ms", way) << portrait << 250 << 100 << int(Drag) << 1;
            QTest::addRow("%s: 500 points in 160 ms", way) << portrait << 500 << 160 << int(Drag) << 1;
            QTest::addRow("%s: 250 points back in 100 ms", way) << portrait << -250 << 100 << int(Drag) << -1;
            QTest::addRow("%s: 250 points in 100 ms, held up", way) << portrait << 250 << 100 << int(Stalled) << 1;
            QTest::addRow("%s: 250 points back in 100 ms, held up", way) << portrait << -250 << 100 << int(Stalled) << -1;
            QTest::addRow("%s: 250 points, rested", way) << portrait << 250 << 100 << int(Rested) << 0;
        }
    }
    void welcomePagerTurnsOnAFlick()
    {
        QFETCH(bool, portrait);
        QFETCH(int, distance);
        QFETCH(int, strokeMs);
        QFETCH(int, how);
        QFETCH(int, turn);
        DeviceScreen::mainScreen().setOrientation(portrait ? kPortrait : kLandscape);
        makeRoot(1);
        WelcomeViewController* pager = m_root->welcomeView();
        QVERIFY(pager);
        platform::ScrollView* scroll = pager->welcomeScrollView();
        const int w = scroll->width();
        QCOMPARE(w, portrait ? 768 : 1024);
        // From the second page, so that a flick back has somewhere to go.
        swipeLeft(pager);
        QTRY_COMPARE(scroll->contentOffset(), QPointF(w, 0));
        QTRY_VERIFY(!scroll->isAnimating());

        const QPoint from(w / 2 + distance / 2, scroll->height() / 2);
        const QPoint to = from - QPoint(distance, 0);
        constexpr int steps = 6;
        if (how == Rested) {
            QVERIFY(person::swipe(scroll, scroll, from, to));
        } else if (how == Stalled) {
            // The finger's events wait while the app is held up; the moves
            // reach it merged into one.
            QueuedInput input(scroll);
            QVERIFY(input.press(scroll, from, 0));
            for (int i = 1; i <= steps; ++i)
                input.move(scroll, from + (to - from) * i / steps, strokeMs * i / steps);
            input.release(scroll, to, strokeMs + 8);
            input.deliverAfterStall(1000);
        } else {
            QVERIFY(person::drag(scroll, from, to, steps, strokeMs / steps));
        }
        QTRY_VERIFY(!scroll->isAnimating());
        QCOMPARE(scroll->contentOffset(), QPointF((1 + turn) * w, 0));
        QCOMPARE(pager->currentPage(), 1 + turn);
    }
};

QTEST_MAIN(TestWelcomePager)
#include "tst_welcomepager.moc"
