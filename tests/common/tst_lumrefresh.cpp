/*
 * Tests a pull-to-refresh strip that sits above a table and, optionally, a second one below it.
 * Owner is the table's data source and delegate and also the strips' delegate: it sends scroll
 * callbacks to one strip, records every refresh a strip triggers, and answers whether a load is
 * running. The tests move the table with simulated presses through its window, or by setting the
 * content offset directly. They then check the strip's state, its labels, the arrow's rotation and
 * the content inset the strip keeps while loading. Animations run at time scale zero, so each
 * change lands at once; one test sets the scale back to watch the inset animate.
 */
#include "common/LumRefreshTableHeaderView.h"
#include "platform/ActivityIndicator.h"
#include "platform/Animation.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/TableView.h"
#include "support/Person.h"
#include "support/TestHome.h"

#include <QTest>

using platform::IndexPath;
using platform::TableView;
using platform::TableViewCell;

namespace {

// A list screen as the owners build it: a table with a pull-down header
// and, optionally, a pull-up footer; scroll calls go to the header while
// the offset is negative and to the footer otherwise (all to the header
// when there is no footer).
class Owner : public platform::TableViewDataSource,
              public platform::TableViewDelegate,
              public LumRefreshTableHeaderDelegate {
public:
    explicit Owner(bool withFooter)
    {
        table.resize(300, 400);
        table.setDataSource(this);
        table.setDelegate(this);
        // The header's frame runs from y -65 to 0, just above the content, so only a pull down
        // past the top reveals it.
        header = new LumRefreshTableHeaderView(QRect(0, -65, 300, 65));
        // This lets the header also answer a pull past the bottom; headerAloneAlsoLoadsPastTheEnd
        // relies on it when there is no footer.
        header->setIsPullDownAndUp(true);
        header->setDelegate(this);
        table.addEdgeView(header, QRectF(0, -65, 300, 65), true);
        // The label is filled from lumRefreshTableHeaderDataSourceLastUpdated, which returns
        // nothing while lastUpdate is empty, so a new strip shows an empty last-updated line.
        header->refreshLastUpdatedDate();
        if (withFooter) {
            footer = new LumRefreshTableHeaderView(QRect(0, 0, 300, 65));
            footer->setDelegate(this);
            table.addEdgeView(footer, QRectF(0, 0, 300, 65), true);
        }
        table.reloadData();
        table.show();
    }

    // Picks the strip that gets a scroll callback. With a footer, an offset of -40 goes to the
    // header, and an offset of 0 or 480 goes to the footer. Without a footer, every offset goes to
    // the header.
    LumRefreshTableHeaderView* routed(platform::ScrollView* view) const
    {
        return (footer && view->contentOffset().y() >= 0) ? footer : header;
    }
    // Both the scroll and the end-of-drag callbacks go through routed, so the strip that sees the
    // drag is also the one that decides on release.
    void scrollViewDidScroll(platform::ScrollView* view) override { routed(view)->lumRefreshScrollViewDidScroll(view); }
    void scrollViewDidEndDragging(platform::ScrollView* view, bool) override
    {
        routed(view)->lumRefreshScrollViewDidEndDragging(view);
    }
    int numberOfRowsInSection(TableView*, int) override { return rows; }
    TableViewCell* cellForRowAtIndexPath(TableView* t, const IndexPath&) override
    {
        // Cells are reused under the identifier "c", and a new one is built only when none is
        // free.
        TableViewCell* cell = t->dequeueReusableCell(QStringLiteral("c"));
        return cell ? cell : new TableViewCell(QStringLiteral("c"));
    }
    void lumRefreshTableHeaderDidTriggerRefresh(LumRefreshTableHeaderView* view) override
    {
        // Appending keeps the order of triggers, so the tests can tell which strip fired and how
        // often.
        triggers.append(view);
        // From here on the strips are told a load is running, which is what stops a second pull
        // from triggering until a test clears this flag.
        loading = true;
    }
    bool lumRefreshTableHeaderDataSourceIsLoading(LumRefreshTableHeaderView*) override { return loading; }
    std::optional<QDateTime> lumRefreshTableHeaderDataSourceLastUpdated(LumRefreshTableHeaderView*) override
    {
        return lastUpdate;
    }

    TableView table;
    LumRefreshTableHeaderView* header = nullptr;
    LumRefreshTableHeaderView* footer = nullptr;
    // 20 rows give 880 points, so each row is 44 points high; 30 rows later give the 1320 the
    // footer moves to.
    int rows = 20; // 880 points of content
    bool loading = false;
    QList<LumRefreshTableHeaderView*> triggers;
    std::optional<QDateTime> lastUpdate;
};

// A finger on the table, through its window.
void press(TableView& table, int y)
{
    QVERIFY(person::press(&table, QPoint(150, y)));
}
void moveTo(TableView& table, int y)
{
    person::moveTo(&table, QPoint(150, y));
}
void release(TableView& table, int y)
{
    QTest::qWait(130); // let go without speed
    person::release(&table, QPoint(150, y));
}

} // namespace

class TestLumRefresh : public QObject {
    Q_OBJECT
private slots:
    // At time scale zero, animations finish at once, so the state, inset and offset can be
    // compared right after each step.
    void init() { platform::setAnimationTimeScale(0); }
    void cleanup() { platform::setAnimationTimeScale(1); }

    void newStripsShowTheirModes()
    {
        testsupport::TestHome home;
        Owner owner(true);
        QCOMPARE(owner.header->state(), LumRefreshNormal);
        QCOMPARE(owner.header->statusLabel()->text(), QStringLiteral("下拉更新..."));
        QVERIFY(!owner.header->inkfigImageView()->isHidden());
        QCOMPARE(owner.footer->statusLabel()->text(), QStringLiteral("上拉更新..."));
        QVERIFY(owner.footer->inkfigImageView()->isHidden());
        // The layout of the strip.
        QCOMPARE(owner.header->statusLabel()->geometry(), QRect(0, 33, 300, 15));
        QCOMPARE(owner.header->lastUpdatedLabel()->geometry(), QRect(0, 49, 300, 15));
        QCOMPARE(owner.header->arrowImage()->geometry(), QRect(25, 0, 30, 55));
        QCOMPARE(owner.header->geometry(), QRect(0, -65, 300, 65));
    }

    void stateChangesAtTheThresholdsAndTriggersOnce()
    {
        testsupport::TestHome home;
        Owner owner(false);
        QVERIFY(QTest::qWaitForWindowExposed(&owner.table));
        press(owner.table, 50);
        moveTo(owner.table, 150); // 100 down: about 48 past the top
        // Between 0 and -65 the header is revealed but not yet past its threshold.
        QVERIFY(owner.table.contentOffset().y() < 0 && owner.table.contentOffset().y() > -65);
        QCOMPARE(owner.header->state(), LumRefreshNormal);
        moveTo(owner.table, 250); // 200 down: past 65
        QVERIFY(owner.table.contentOffset().y() < -65);
        QCOMPARE(owner.header->state(), LumRefreshPulling);
        QCOMPARE(owner.header->statusLabel()->text(), QStringLiteral("松开即可刷新..."));
        QCOMPARE(owner.header->arrowImage()->rotation(), 180.0);
        moveTo(owner.table, 150);
        QCOMPARE(owner.header->state(), LumRefreshNormal);
        QCOMPARE(owner.header->arrowImage()->rotation(), 0.0);
        // Exactly 65 is not past the threshold while dragging...
        owner.table.setContentOffset(QPointF(0, -65));
        QCOMPARE(owner.header->state(), LumRefreshNormal);
        // ...but letting go there loads.
        release(owner.table, 150);
        QCOMPARE(owner.triggers.size(), 1);
        QCOMPARE(owner.header->state(), LumRefreshLoading);
        QCOMPARE(owner.header->statusLabel()->text(), QStringLiteral("加载中..."));
        QVERIFY(owner.header->activityView()->isAnimating());
        QVERIFY(owner.header->arrowImage()->isHidden());
        // After the table settles, a 60-point top inset keeps most of the 65-point header in view
        // while it loads.
        QTRY_VERIFY(!owner.table.isDecelerating());
        QCOMPARE(owner.table.contentInset(), QMarginsF(0, 60, 0, 0));
        QCOMPARE(owner.table.contentOffset(), QPointF(0, -60));

        // While the owner loads, pulls change nothing and trigger nothing.
        press(owner.table, 50);
        moveTo(owner.table, 300);
        QCOMPARE(owner.header->state(), LumRefreshLoading);
        release(owner.table, 300);
        QCOMPARE(owner.triggers.size(), 1);
        QTRY_VERIFY(!owner.table.isDecelerating());
    }

    void insetAnimatesBackWhenTheLoadFinishes()
    {
        testsupport::TestHome home;
        Owner owner(false);
        QVERIFY(QTest::qWaitForWindowExposed(&owner.table));
        press(owner.table, 50);
        moveTo(owner.table, 300);
        release(owner.table, 300);
        QTRY_VERIFY(!owner.table.isDecelerating());
        QCOMPARE(owner.table.contentOffset(), QPointF(0, -60));

        // Real time is back here, so the inset's return can be sampled partway through.
        platform::setAnimationTimeScale(1);
        owner.loading = false;
        owner.header->lumRefreshScrollViewDataSourceDidFinishedLoading(&owner.table);
        QCOMPARE(owner.header->state(), LumRefreshNormal);
        QCOMPARE(owner.header->statusLabel()->text(), QStringLiteral("下拉更新..."));
        // After 120 ms the inset should be part of the way back, between 0 and 60.
        QTest::qWait(120);
        const qreal midway = owner.table.contentInset().top();
        QVERIFY2(midway > 0 && midway < 60, qPrintable(QString::number(midway)));
        QCOMPARE(owner.table.contentOffset().y(), -midway); // the content rides along
        QTRY_COMPARE(owner.table.contentInset(), QMarginsF());
        QCOMPARE(owner.table.contentOffset(), QPointF(0, 0));
    }

    void loadingHeaderKeepsItsInset()
    {
        testsupport::TestHome home;
        Owner owner(false);
        // With the header set to Loading, each scroll clamps the top inset to the pulled distance,
        // up to 60: an offset of 100 gives 0, -90 gives 60, and -30 gives 30.
        owner.header->setState(LumRefreshLoading);
        owner.table.setContentOffset(QPointF(0, 100));
        QCOMPARE(owner.table.contentInset().top(), 0.0);
        owner.table.setContentOffset(QPointF(0, -90));
        QCOMPARE(owner.table.contentInset().top(), 60.0);
        owner.table.setContentOffset(QPointF(0, -30));
        QCOMPARE(owner.table.contentInset().top(), 30.0);
    }

    void footerLoadsMoreAndMovesBelowTheNewContent()
    {
        testsupport::TestHome home;
        Owner owner(true);
        QVERIFY(QTest::qWaitForWindowExposed(&owner.table));
        // 880 of content minus a 400-point view gives 480, the furthest offset that shows the end
        // of the content.
        owner.table.setContentOffset(QPointF(0, 480)); // the end of the content
        press(owner.table, 350);
        moveTo(owner.table, 250);
        moveTo(owner.table, 150);
        // The view's bottom edge, offset plus 400, must pass the content end 880 by more than the
        // footer's 65 points.
        QVERIFY(owner.table.contentOffset().y() + 400 > 880 + 65);
        QCOMPARE(owner.footer->state(), LumRefreshPulling);
        QCOMPARE(owner.footer->statusLabel()->text(), QStringLiteral("更多..."));
        release(owner.table, 150);
        QCOMPARE(owner.triggers, QList<LumRefreshTableHeaderView*> { owner.footer });
        QCOMPARE(owner.footer->statusLabel()->text(), QStringLiteral("加载中..."));
        QTRY_VERIFY(!owner.table.isDecelerating());
        // A 65-point bottom inset keeps the footer in view, so the offset settles at 880 + 65 -
        // 400 = 545.
        QCOMPARE(owner.table.contentInset(), QMarginsF(0, 0, 0, 65));
        QCOMPARE(owner.table.contentOffset(), QPointF(0, 880 + 65 - 400));

        // Ten more rows make 1320 points of content; finishing the load puts the footer just below
        // them and clears the inset.
        owner.rows = 30;
        owner.table.reloadData();
        owner.loading = false;
        owner.footer->lumRefreshScrollViewDataSourceDidFinishedLoading(&owner.table);
        QCOMPARE(owner.table.edgeViewFrame(owner.footer), QRectF(0, 1320, 300, 65));
        QCOMPARE(owner.table.contentInset(), QMarginsF());
        QCOMPARE(owner.footer->state(), LumRefreshNormal);
        QCOMPARE(owner.footer->statusLabel()->text(), QStringLiteral("上拉更新..."));
    }

    void headerAloneAlsoLoadsPastTheEnd()
    {
        testsupport::TestHome home;
        Owner owner(false);
        QVERIFY(QTest::qWaitForWindowExposed(&owner.table));
        // Without a footer, routed sends this bottom pull to the header, which still triggers
        // because it answers pulls at both ends.
        owner.table.setContentOffset(QPointF(0, 480));
        press(owner.table, 350);
        moveTo(owner.table, 250);
        moveTo(owner.table, 150);
        QCOMPARE(owner.header->state(), LumRefreshNormal); // a header's state follows the top only
        release(owner.table, 150);
        QCOMPARE(owner.triggers, QList<LumRefreshTableHeaderView*> { owner.header });
        QTRY_VERIFY(!owner.table.isDecelerating());
    }

    void lastUpdateTextIsShownAndStored()
    {
        testsupport::TestHome home;
        {
            Owner owner(false);
            QCOMPARE(owner.header->lastUpdatedLabel()->text(), QString());
            QCOMPARE(LumRefreshTableHeaderView::storedLastRefresh(), QString());
        }
        Owner owner(false);
        // A set date is read on refreshLastUpdatedDate, shown after a fixed prefix, and kept where
        // storedLastRefresh returns the same text.
        owner.lastUpdate = QDateTime(QDate(2024, 5, 1), QTime(10, 30));
        owner.header->refreshLastUpdatedDate();
        const QString shown = owner.header->lastUpdatedLabel()->text();
        QVERIFY2(shown.startsWith(QStringLiteral("最后更新日期: ")), qPrintable(shown));
        // The time follows the system locale's short format, so the test only checks that the time
        // appears, not the exact wording.
        QVERIFY(shown.contains(QLocale::system().toString(QTime(10, 30), QLocale::ShortFormat)));
        QCOMPARE(LumRefreshTableHeaderView::storedLastRefresh(), shown);
    }
};

QTEST_MAIN(TestLumRefresh)
#include "tst_lumrefresh.moc"
