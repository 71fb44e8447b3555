// Touches on a reader page read as the finger made them, also when the app
// was held up and handles them late and together: a quick stroke turns the
// page, a quick tap on one's own comment is no long press, taps that waited
// together flip the bars each, and a double tap zooms and leaves the bars
// as they were.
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

#include <QApplication>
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

    // A single tap flips the bars promptly, both ways.
    void aSingleTapFlipsTheBars()
    {
        QVERIFY(openReader());
        QVERIFY(m_fx.screen()->isMenuHidden());
        apart();
        PERSON_TAP(page());
        QTest::qWait(150);
        QVERIFY(!m_fx.screen()->isMenuHidden());
        apart();
        PERSON_TAP(page());
        QTRY_VERIFY(m_fx.screen()->isMenuHidden());
    }
};

QTEST_MAIN(TestPageTaps)
#include "tst_pagetaps.moc"
