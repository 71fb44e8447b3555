/*
 * Exercises a ScrollView through simulated presses, moves, wheel turns and key clicks, and checks
 * its content offset, zoom and delegate callbacks. A Recorder delegate logs the callback names in
 * order, folding consecutive did-scroll calls, and keeps every reported offset. The drag helper
 * plays a press, evenly spaced moves and a release whose timestamp says whether the finger rested.
 * Several tests set the global animation time scale to 0, and init and cleanup put it back to 1
 * around every test. Tests that read an animation midway hold the motion clock and step it by
 * hand, with a scope guard that releases it even when a check fails early.
 */
#include "platform/Animation.h"
#include "support/Person.h"
#include "platform/ScrollView.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using platform::ScrollView;

namespace {

// Records the delegate calls, folding runs of did-scroll into one entry.
class Recorder : public platform::ScrollViewDelegate {
public:
    // Callback names in call order; folding repeated didScroll makes the expected lists
    // independent of how many frames an animation drew.
    QStringList calls;
    // Each offset seen at didScroll, unfolded, so the last entry is the final reported position.
    QList<QPointF> offsets;
    // Handed back from viewForZoomingInScrollView; it stays null unless a test sets it.
    QWidget* zoomView = nullptr;
    int zooms = 0;
    // One scale per reported zoom end; zoomLimitsHold expects exactly one entry after ten wheel
    // notches.
    QList<qreal> endedZoomScales;

    void add(const QString& call)
    {
        // Only a didScroll that directly follows another is dropped: didScroll, didScroll,
        // didEndDragging:1, didScroll is recorded as didScroll, didEndDragging:1, didScroll.
        if (call == QLatin1String("didScroll") && !calls.isEmpty() && calls.last() == call)
            return;
        calls.append(call);
    }
    void scrollViewDidScroll(ScrollView* v) override
    {
        // Recorded before folding, so offsets keeps every scroll even when calls does not grow.
        offsets.append(v->contentOffset());
        add(QStringLiteral("didScroll"));
    }
    void scrollViewWillBeginDragging(ScrollView*) override { add(QStringLiteral("willBeginDragging")); }
    void scrollViewDidEndDragging(ScrollView*, bool decelerate) override
    {
        // The flag is written as 0 or 1 so it matches expectation strings such as
        // "didEndDragging:1".
        add(QStringLiteral("didEndDragging:%1").arg(int(decelerate)));
    }
    void scrollViewWillBeginDecelerating(ScrollView*) override { add(QStringLiteral("willBeginDecelerating")); }
    void scrollViewDidEndDecelerating(ScrollView*) override { add(QStringLiteral("didEndDecelerating")); }
    QWidget* viewForZoomingInScrollView(ScrollView*) override { return zoomView; }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    void scrollViewDidEndZooming(ScrollView*, QWidget*, qreal scale) override { endedZoomScales.append(scale); }
};

// Press, move in steps, optionally rest (so the release carries no speed),
// release. Points are in `frame`, a widget that does not move while the
// content scrolls; the press lands on `target` (default: `frame`).
void drag(QWidget* frame, QPoint from, QPoint to, int steps = 8, bool rest = true,
    QWidget* target = nullptr)
{
    QWidget* pressed = target ? target : frame;
    // The point is mapped from the frame into the target, so the press lands on the same screen
    // spot whichever widget receives it.
    QTest::mousePress(pressed, Qt::LeftButton, {}, pressed->mapFrom(frame, from));
    // Linear steps from the start to the end point: from (150,300) to (150,100) in 8 steps, each
    // move is 25 px up, through 275, 250 and on to 100.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(frame, from + (to - from) * i / steps);
    // A rest shows in the release's stamp: the view judges the finger by
    // its events' times.
    if (rest)
        QTest::qWait(160);
    // The last argument is QTest's event delay; 160 matches the wait so the release is stamped
    // after the rest, and -1 keeps the default.
    QTest::mouseRelease(frame, Qt::LeftButton, {}, to, rest ? 160 : -1);
}

} // namespace

// Each private slot is one test case; init and cleanup run before and after each of them.
class TestScrollView : public QObject {
    Q_OBJECT
private slots:
    // The time scale is global, so a value left by an earlier test would change this test's
    // timing.
    void init() { platform::setAnimationTimeScale(1.0); }
    void cleanup() { platform::setAnimationTimeScale(1.0); }

    void dragPastTopGoesNegativeAndBouncesBack()
    {
        ScrollView view;
        Recorder rec;
        view.setDelegate(&rec);
        view.resize(300, 400);
        view.setContentSize(QSizeF(300, 1000));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // The press at y 50 followed by moves down to y 250 pulls the content 200 px past its top
        // edge.
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(150, 50));
        for (int y = 60; y <= 250; y += 10)
            QTest::mouseMove(&view, QPoint(150, y));
        QVERIFY(view.isDragging());
        // Read while the button is still down, before any bounce can move it.
        const qreal pulled = view.contentOffset().y();
        // Past the top the content follows the finger with resistance.
        QVERIFY2(pulled < -40 && pulled > -200, qPrintable(QString::number(pulled)));
        // The rest makes the release carry no speed, so deceleration below comes only from the
        // bounce.
        QTest::qWait(160);
        // The bounce is read 50 ms into it by its own clock, held from the
        // release on: a loaded machine may let far more real time pass
        // between two looks.
        platform::holdMotionClock();
        // The guard releases the clock even if a check below returns early.
        auto running = qScopeGuard([] { platform::releaseMotionClock(); });
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 250), 160);
        QVERIFY(!view.isDragging());
        // With didScroll folded, the sequence is willBeginDragging, didScroll, didEndDragging, so
        // the end of dragging is two entries after its start.
        QCOMPARE(rec.calls.value(rec.calls.indexOf(QStringLiteral("willBeginDragging")) + 2),
            QStringLiteral("didEndDragging:1")); // the bounce counts as deceleration
        QVERIFY(view.isDecelerating());
        platform::advanceMotionClock(50);
        // QTRY waits for a frame that applies the 50 ms step; until then the offset is still the
        // pulled one.
        QTRY_VERIFY(view.contentOffset().y() != pulled);
        const qreal midway = view.contentOffset().y();
        QVERIFY2(midway > pulled && midway < 0, qPrintable(QString::number(midway)));
        // Releasing the clock lets the bounce finish in real time.
        platform::releaseMotionClock();
        QTRY_VERIFY(!view.isDecelerating());
        QCOMPARE(view.contentOffset(), QPointF(0, 0));
        QCOMPARE(rec.calls.last(), QStringLiteral("didEndDecelerating"));
        // The offset is applied as the content widget's position, which must be back at the origin
        // too.
        QCOMPARE(view.contentView()->pos(), QPoint(0, 0));
    }

    void withoutBounceDragStopsAtEdge()
    {
        ScrollView view;
        view.resize(300, 400);
        view.setContentSize(QSizeF(300, 1000));
        view.setBounces(false);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(150, 50));
        // Pulling down 100 px at the top gives nothing to show, so the offset stays clamped at 0.
        QTest::mouseMove(&view, QPoint(150, 150));
        QCOMPARE(view.contentOffset(), QPointF(0, 0));
        QTest::mouseMove(&view, QPoint(150, 20));
        // The offset follows the finger's travel from the press point, 50 - 20 = 30, not from
        // where the clamp left it.
        QCOMPARE(view.contentOffset(), QPointF(0, 30));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 20));
    }

    void delegateOrder_data()
    {
        QTest::addColumn<bool>("rest");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("drag without deceleration") << true
            << QStringList { "willBeginDragging", "didScroll", "didEndDragging:0" };
        QTest::newRow("flick with deceleration") << false
            << QStringList { "willBeginDragging", "didScroll", "didEndDragging:1",
                   "willBeginDecelerating", "didScroll", "didEndDecelerating" };
    }
    void delegateOrder()
    {
        QFETCH(bool, rest);
        QFETCH(QStringList, expected);
        platform::setAnimationTimeScale(0);
        ScrollView view;
        Recorder rec;
        view.setDelegate(&rec);
        view.resize(300, 400);
        // 3000 px of content in a 400 px view gives a largest offset of 2600, the bound checked
        // below.
        view.setContentSize(QSizeF(300, 3000));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setContentOffset(QPointF(0, 1000));
        // Clears the didScroll caused by setContentOffset, so only the drag's calls are compared.
        rec.calls.clear();
        // 200 px up from offset 1000 rests at 1200 when the finger stops; a flick carries it
        // further.
        drag(&view, QPoint(150, 300), QPoint(150, 100), 8, rest);
        QTRY_VERIFY(!view.isDecelerating());
        QCOMPARE(rec.calls, expected);
        if (rest) {
            QCOMPARE(view.contentOffset(), QPointF(0, 1200));
        } else {
            // The flick carried the content further, and it rests in range.
            QVERIFY(view.contentOffset().y() > 1200);
            QVERIFY(view.contentOffset().y() <= 2600);
        }
    }

    void pagingSnapsToWholePages_data()
    {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<int>("dx"); // finger movement
        QTest::addColumn<bool>("rest");
        QTest::addColumn<int>("page");
        // Pages are 200 px wide and the content holds 5 (offsets 0 to 800). The slow rows agree
        // with snapping to the nearest page: 60 px of 200 stays, 120 and 130 turn, and 380 from
        // page 0 lands on page 2.
        QTest::newRow("short slow drag stays") << 1 << -60 << true << 1;
        QTest::newRow("long slow drag turns") << 1 << -120 << true << 2;
        QTest::newRow("long slow drag back") << 1 << 130 << true << 0;
        // A flick turns a page with only 40 px of travel, where a slow drag of 60 px stayed.
        QTest::newRow("short flick turns") << 1 << -40 << false << 2;
        QTest::newRow("short flick back") << 2 << 40 << false << 1;
        // Page 4 is the last, so a flick onward has nowhere further to go.
        QTest::newRow("flick past the last page") << 4 << -100 << false << 4;
        QTest::newRow("drag over two pages") << 0 << -380 << true << 2;
    }
    void pagingSnapsToWholePages()
    {
        QFETCH(int, startPage);
        QFETCH(int, dx);
        QFETCH(bool, rest);
        QFETCH(int, page);
        platform::setAnimationTimeScale(0);
        ScrollView view;
        Recorder rec;
        view.setDelegate(&rec);
        view.resize(200, 100);
        view.setContentSize(QSizeF(1000, 100));
        view.setPagingEnabled(true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Page n sits at offset n * 200.
        view.setContentOffset(QPointF(startPage * 200, 0));
        // The finger starts near the edge opposite its motion, leaving room for the move.
        const QPoint from(dx < 0 ? 190 : 5, 50);
        drag(&view, from, from + QPoint(dx, 0), 6, rest);
        QTRY_VERIFY(!view.isDecelerating());
        QCOMPARE(view.contentOffset(), QPointF(page * 200, 0));
        QCOMPARE(rec.calls.last(), QStringLiteral("didEndDecelerating"));
    }

    void zoomLimitsHold()
    {
        ScrollView view;
        Recorder rec;
        view.resize(200, 200);
        // The zoomed widget fills the 200 x 200 content, and the child sits at 50,50 with size 20
        // x 20, so scaling is visible in the child's geometry.
        auto* zoomed = new QWidget(view.contentView());
        zoomed->setGeometry(0, 0, 200, 200);
        auto* child = new QWidget(zoomed);
        child->setGeometry(50, 50, 20, 20);
        rec.zoomView = zoomed;
        view.setDelegate(&rec);
        view.setContentSize(QSizeF(200, 200));
        view.setMinimumZoomScale(0.5);
        view.setMaximumZoomScale(2.0);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // 5 is clamped to the maximum 2.0, which doubles everything: zoomed 400 x 400, child at
        // 100,100 with size 40 x 40, content 400 x 400.
        view.setZoomScale(5);
        QCOMPARE(view.zoomScale(), 2.0);
        QCOMPARE(zoomed->size(), QSize(400, 400));
        QCOMPARE(child->geometry(), QRect(100, 100, 40, 40));
        QCOMPARE(view.contentSize(), QSizeF(400, 400));
        // Zoomed around the centre: the middle stays in the middle.
        QCOMPARE(view.contentOffset(), QPointF(100, 100));
        QVERIFY(rec.zooms > 0);

        view.setZoomScale(0.1);
        // 0.1 is clamped to 0.5, which halves the child to 25,25 with size 10 x 10; 100 x 100 of
        // content fits in the view, so the offset is 0.
        QCOMPARE(view.zoomScale(), 0.5);
        QCOMPARE(child->geometry(), QRect(25, 25, 10, 10));
        QCOMPARE(view.contentOffset(), QPointF(0, 0));

        // A child moved by its owner while zoomed keeps its new place.
        child->move(30, 30);
        view.setZoomScale(1);
        // At scale 0.5 the child was moved to 30,30; at scale 1 it shows at 60,60, so the moved
        // place is read back in unzoomed units and kept.
        QCOMPARE(child->geometry(), QRect(60, 60, 20, 20));

        // Ctrl+wheel zooms about the cursor and stops at the maximum; the
        // end of the gesture is reported once.
        for (int i = 0; i < 10; ++i) {
            // Each notch is an angle delta of 120 with Ctrl held, at the view's centre; ten
            // notches overrun the maximum.
            QWheelEvent wheel(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), QPoint(),
                QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&view, &wheel);
        }
        QCOMPARE(view.zoomScale(), 2.0);
        // QTRY because the end of the gesture is reported later than the last wheel event.
        QTRY_COMPARE(rec.endedZoomScales, QList<qreal> { 2.0 });

        // zoomToRect fills the bounds with the rectangle, within the limits.
        view.zoomToRect(QRectF(50, 50, 133.33, 133.33), false);
        QVERIFY(qAbs(view.zoomScale() - 1.5) < 0.01);
        QVERIFY(qAbs(view.contentOffset().x() - (116.67 * 1.5 - 100)) < 1);
    }

    void dragCancelsButtonPressButTapClicks()
    {
        ScrollView view;
        view.resize(300, 400);
        view.setContentSize(QSizeF(300, 1000));
        auto* button = new QPushButton(QStringLiteral("B"), view.contentView());
        // The button covers the top 100 px of the content, so the presses below land on it.
        button->setGeometry(0, 0, 300, 100);
        QSignalSpy clicked(button, &QPushButton::clicked);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        PERSON_TAP_AT(button, QPoint(100, 50));
        // A tap on the button clicks it once.
        QCOMPARE(clicked.count(), 1);

        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(100, 90));
        QVERIFY(button->isDown());
        // 30 px of travel from y 90 to y 60 starts a drag, and the button is let go without
        // clicking.
        QTest::mouseMove(&view, QPoint(100, 60));
        QVERIFY(view.isDragging());
        QVERIFY(!button->isDown());
        QTest::mouseMove(&view, QPoint(100, 40));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(100, 40));
        QCOMPARE(clicked.count(), 1);
        // Total travel of 90 - 40 = 50 px becomes the offset; the release after the drag adds no
        // click.
        QCOMPARE(view.contentOffset().y(), 50.0);
    }

    void innerHorizontalPagerLeavesVerticalDragToOuter()
    {
        platform::setAnimationTimeScale(0);
        ScrollView outer;
        outer.resize(300, 400);
        outer.setContentSize(QSizeF(300, 1000));
        // The inner pager has five 300 px pages side by side and covers the outer content's top
        // 150 px.
        auto* inner = new ScrollView(outer.contentView());
        inner->setGeometry(0, 0, 300, 150);
        inner->setContentSize(QSizeF(1500, 150));
        inner->setPagingEnabled(true);
        outer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&outer));

        // A vertical drag pressed on the inner pager moves only the outer view, by the 100 px of
        // travel.
        drag(&outer, QPoint(150, 120), QPoint(150, 20), 8, true, inner);
        QCOMPARE(inner->contentOffset(), QPointF(0, 0));
        QCOMPARE(outer.contentOffset(), QPointF(0, 100));

        // A horizontal drag of 150 px turns the inner pager one page, to 300, and leaves the outer
        // view where it was.
        drag(&outer, QPoint(250, 75), QPoint(100, 75), 8, true, inner);
        QTRY_VERIFY(!inner->isDecelerating());
        QCOMPARE(inner->contentOffset(), QPointF(300, 0));
        QCOMPARE(outer.contentOffset(), QPointF(0, 100));
    }

    void insetWidensRangeAndShrinksBackAtRest()
    {
        ScrollView view;
        view.resize(300, 400);
        view.setContentSize(QSizeF(300, 1000));
        view.setContentInset(QMarginsF(0, 60, 0, 0));
        // A top inset of 60 lets the content rest 60 px above its edge.
        QCOMPARE(view.minimumContentOffset(), QPointF(0, -60));
        view.setContentOffset(QPointF(0, -60));
        view.setContentInset(QMarginsF(0, 30, 0, 0));
        // Shrinking the inset while the content rests at the old minimum pulls it to the new one,
        // -30.
        QCOMPARE(view.contentOffset(), QPointF(0, -30));

        // An animated inset carries the resting content with it.
        bool done = false;
        // The inset slides linearly to zero over 0.15 s, and the resting offset should travel with
        // it.
        platform::animate(&view, 0.15, platform::Curve::Linear,
            [&](platform::Animator& a) {
                a.property(&view, "contentInset", QVariant::fromValue(QMarginsF()));
            },
            [&](bool) { done = true; });
        QTest::qWait(60);
        // At 60 ms a linear slide is partway, so the offset lies strictly between -30 and 0.
        QVERIFY(view.contentOffset().y() < 0 && view.contentOffset().y() > -30);
        QTRY_VERIFY(done);
        QCOMPARE(view.contentOffset(), QPointF(0, 0));
    }

    void wheelAndKeysScroll()
    {
        platform::setAnimationTimeScale(0);
        ScrollView view;
        Recorder rec;
        view.setDelegate(&rec);
        view.resize(300, 400);
        view.setContentSize(QSizeF(300, 1000));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QWheelEvent down(QPointF(10, 10), view.mapToGlobal(QPointF(10, 10)), QPoint(),
            QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // One notch down, angle delta -120, scrolls 48 px.
        QCoreApplication::sendEvent(&view, &down);
        QCOMPARE(view.contentOffset(), QPointF(0, 48));
        QTest::keyClick(&view, Qt::Key_End);
        // End goes to the largest offset, 1000 - 400 = 600; Down there stays put, and Up moves 40
        // px.
        QCOMPARE(view.contentOffset(), QPointF(0, 600));
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(view.contentOffset(), QPointF(0, 600));
        QTest::keyClick(&view, Qt::Key_Up);
        QCOMPARE(view.contentOffset(), QPointF(0, 560));

        // In a pager a key turns one page, reported like a drag that snaps.
        view.setContentSize(QSizeF(900, 400));
        view.setContentOffset(QPointF(0, 0));
        view.setPagingEnabled(true);
        rec.calls.clear();
        QTest::keyClick(&view, Qt::Key_Right);
        QTRY_VERIFY(!view.isDecelerating());
        QCOMPARE(view.contentOffset(), QPointF(300, 0));
        // No didScroll comes before didEndDragging because the key moves nothing until the snap
        // runs.
        QCOMPARE(rec.calls, (QStringList { "willBeginDragging", "didEndDragging:1",
                                "willBeginDecelerating", "didScroll", "didEndDecelerating" }));
        // End and Home go to the last and first page the same way, so the
        // owner hears which page is shown.
        rec.calls.clear();
        QTest::keyClick(&view, Qt::Key_End);
        QTRY_VERIFY(!view.isDecelerating());
        QCOMPARE(view.contentOffset(), QPointF(600, 0));
        QCOMPARE(rec.calls.last(), QStringLiteral("didEndDecelerating"));
        rec.calls.clear();
        QTest::keyClick(&view, Qt::Key_Home);
        QTRY_VERIFY(!view.isDecelerating());
        QCOMPARE(view.contentOffset(), QPointF(0, 0));
        QCOMPARE(rec.calls.last(), QStringLiteral("didEndDecelerating"));
    }

    // A slide ends exactly on its page, even when the frame before its last
    // came within a hair of it (a busy machine draws few frames, at odd
    // times): a pager names its page from where the content rests, and a
    // place a billionth of a point short of a page lies on the page before.
    void slideEndsExactlyOnItsPage_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("a page turned by key") << true;
        QTest::newRow("an animated scroll") << false;
    }
    void slideEndsExactlyOnItsPage()
    {
        QFETCH(bool, byKey);
        ScrollView view;
        Recorder rec;
        view.setDelegate(&rec);
        view.resize(1044, 300);
        // Four pages of 1044 px, so page 1 starts at offset 1044.
        view.setContentSize(QSizeF(1044 * 4, 300));
        view.setPagingEnabled(true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        platform::holdMotionClock();
        const auto release = qScopeGuard([] { platform::releaseMotionClock(); });
        if (byKey)
            QTest::keyClick(&view, Qt::Key_Right);
        else
            view.setContentOffset(QPointF(1044, 0), true);
        QVERIFY(view.isAnimating());
        // 0.3 s slides, eased out: 6 us before the end the content lies
        // about 1e-11 points short of the page.
        const double lead = byKey ? 0 : view.slideFrameInterval();
        platform::advanceMotionClock(300 - lead - 0.006);
        QTRY_VERIFY(view.contentOffset().x() > 1043.9999);
        const qreal nearly = view.contentOffset().x();
        // 'g', 20 prints enough digits to show how far short of the page the content still is.
        QVERIFY2(nearly < 1044.0, qPrintable(QString::number(nearly, 'g', 20)));
        // One more millisecond passes the slide's end.
        platform::advanceMotionClock(1);
        QTRY_VERIFY(!view.isAnimating());
        // Exact equality rather than a fuzzy compare, since a place a hair short would name the
        // previous page.
        QVERIFY2(view.contentOffset().x() == 1044.0, qPrintable(QString::number(view.contentOffset().x(), 'g', 20)));
        // The last offset reported to the delegate must also be the exact page.
        QCOMPARE(rec.offsets.last().x(), 1044.0);
    }

    // An owner that places the content itself when a snap begins (a pager
    // that shows another chapter) keeps it there: the snap aimed from the
    // old place does not run, and its end is told at once.
    void ownerPlacingTheContentVoidsTheSnap()
    {
        struct Placer : Recorder {
            // Inside the snap's start, the owner shrinks the content to 600 px and moves it back
            // to 0.
            void scrollViewWillBeginDecelerating(ScrollView* v) override
            {
                Recorder::scrollViewWillBeginDecelerating(v);
                v->setContentSize(QSizeF(600, 100));
                v->setContentOffset(QPointF(0, 0));
            }
        };
        platform::setAnimationTimeScale(1);
        ScrollView view;
        Placer rec;
        view.setDelegate(&rec);
        view.resize(200, 100);
        view.setContentSize(QSizeF(1000, 100));
        view.setPagingEnabled(true);
        view.setBounces(true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The drag starts from page 4 at offset 800, the last page, and ends in a flick of 130 px
        // to the left.
        view.setContentOffset(QPointF(800, 0));
        drag(&view, QPoint(190, 50), QPoint(60, 50), 6, false);
        QTRY_VERIFY(!view.isAnimating());
        // The wait is longer than the 0.3 s a snap slide lasts, so a snap that still ran would
        // have moved the content.
        QTest::qWait(400);
        QCOMPARE(view.contentOffset(), QPointF(0, 0));
        QCOMPARE(rec.calls.last(), QStringLiteral("didEndDecelerating"));
    }

    void edgeViewsFollowTheContent()
    {
        ScrollView view;
        view.resize(300, 400);
        view.setContentSize(QSizeF(300, 1000));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* header = new QWidget;
        // The edge view is parented to the scroll view itself, framed above the content top.
        view.addEdgeView(header, QRectF(0, -65, 300, 65), true);
        QCOMPARE(header->parentWidget(), &view);
        QCOMPARE(header->geometry(), QRect(0, -65, 300, 65));
        view.setContentOffset(QPointF(0, -40));
        // The frame minus the offset: -65 - (-40) = -25.
        QCOMPARE(header->geometry(), QRect(0, -25, 300, 65));
        view.resize(500, 400);
        // After the resize the header is 500 px wide, not the 300 px its frame asked for.
        QCOMPARE(header->width(), 500);
        view.setEdgeViewFrame(header, QRectF(0, 1000, 300, 65));
        // The same rule as above: 1000 - (-40) = 1040.
        QCOMPARE(header->y(), 1040);
        // The stored frame reports the widened width too, 500 rather than 300.
        QCOMPARE(view.edgeViewFrame(header), QRectF(0, 1000, 500, 65));
    }

    void destroyedDelegateIsNotCalled()
    {
        platform::setAnimationTimeScale(0);
        ScrollView view;
        view.resize(300, 400);
        view.setContentSize(QSizeF(300, 1000));
        // The delegate is also a QObject, and the check below shows the view clears its pointer
        // once it is deleted.
        struct ObjectDelegate : QObject, platform::ScrollViewDelegate {
            int scrolls = 0;
            void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
        };
        auto* d = new ObjectDelegate;
        view.setDelegate(d);
        view.setContentOffset(QPointF(0, 10));
        // One did-scroll for one offset change made without animation.
        QCOMPARE(d->scrolls, 1);
        delete d;
        QVERIFY(view.delegate() == nullptr);
        view.setContentOffset(QPointF(0, 20)); // must not touch the deleted delegate
        QCOMPARE(view.contentOffset(), QPointF(0, 20));
    }

    // An animated scroll moves at once by its first frame's step, so the
    // frame painted next already shows the move, then runs its full time.
    void animatedScrollTakesItsFirstStepAtOnce()
    {
        ScrollView view;
        view.resize(300, 400);
        view.setContentSize(QSizeF(1500, 400));
        view.setContentOffset(QPointF(0, 0));
        QElapsedTimer clock;
        clock.start();
        // true asks for an animated scroll from 0 to 300.
        view.setContentOffset(QPointF(300, 0), true);
        const qreal first = view.contentOffset().x();
        // The first frame's step has already been applied when the call returns, yet it is under
        // half the distance.
        QVERIFY2(first > 0 && first < 150, qPrintable(QString::number(first)));
        QTRY_COMPARE_WITH_TIMEOUT(view.contentOffset(), QPointF(300, 0), 2000);
        // The animation still runs at least 250 ms from its start, despite the early first step.
        QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
    }
};

// Builds main for the test class and runs every private slot.
QTEST_MAIN(TestScrollView)
#include "tst_scrollview.moc"
