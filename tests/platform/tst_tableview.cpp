/*
 * Exercises platform::TableView against Rows, one object that acts as both data source and
 * delegate. Rows holds the section contents and titles, counts the cells it builds per identifier,
 * and records selections and deletions. Each test builds a table through makeTable, which wires
 * source and delegate, reloads and waits for the window to show. The test then scrolls, taps or
 * drags, and checks the geometry, cell reuse and callbacks that follow. init makes animations
 * instant so offsets and states can be read right after each call, and cleanup restores the normal
 * speed.
 */
#include "platform/Animation.h"
#include "platform/Label.h"
#include "platform/TableView.h"
#include "support/Person.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using platform::IndexPath;
using platform::TableView;
using platform::TableViewCell;

namespace {

// A list of rows in sections; rows of even index use identifier "even",
// odd ones "odd". Every made cell is counted.
class Rows : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    // Starts as one empty section, so even a table with no rows reports one section; tests replace
    // it with numbered lists.
    QList<QStringList> sections { {} };
    // titles.value gives an empty string for a missing index; tests that set no titles expect row
    // 0 at y 0, so no header takes space then.
    QStringList titles;
    // Counts only cells built here, not dequeued ones, which is what the reuse test bounds.
    QHash<QString, int> made;
    QList<IndexPath> selected;
    QList<IndexPath> committed;
    // When unset the delegate returns -1, and the tests then expect the 44-point default row
    // height.
    std::function<qreal(const IndexPath&)> height;
    bool editable = true;
    // When set, each newly built cell gets one push button at x 200, used to check that taps on a
    // control reach the control and do not select the row.
    bool withButton = false;

    int numberOfSectionsInTableView(TableView*) override { return int(sections.size()); }
    int numberOfRowsInSection(TableView*, int section) override { return int(sections[section].size()); }
    QString titleForHeaderInSection(TableView*, int section) override { return titles.value(section); }
    // Asks the table for a spare cell of the row's kind first and builds one only when none is
    // free. The button is added only at construction, so a reused cell keeps a single button. The
    // text is set on every call because a reused cell still shows its previous row.
    TableViewCell* cellForRowAtIndexPath(TableView* table, const IndexPath& ip) override
    {
        const QString id = ip.row % 2 ? QStringLiteral("odd") : QStringLiteral("even");
        TableViewCell* cell = table->dequeueReusableCell(id);
        if (!cell) {
            cell = new TableViewCell(id);
            made[id]++;
            if (withButton) {
                auto* b = new QPushButton(QStringLiteral("b"), cell->contentView());
                b->setObjectName(QStringLiteral("rowButton"));
                b->setGeometry(200, 5, 60, 30);
            }
        }
        cell->textLabel()->setText(sections[ip.section][ip.row]);
        return cell;
    }
    qreal heightForRowAtIndexPath(TableView*, const IndexPath& ip) override
    {
        return height ? height(ip) : -1;
    }
    void didSelectRowAtIndexPath(TableView*, const IndexPath& ip) override { selected.append(ip); }
    // Row 0 is never editable, which the swipe test uses to check that no delete button appears
    // there.
    bool canEditRowAtIndexPath(TableView*, const IndexPath& ip) override { return editable && ip.row != 0; }
    // Only the delete style changes anything: the row leaves the model and the table reloads, so
    // five rows become four and row 3's text moves to index 2.
    void commitEditingStyle(TableView* table, TableViewCell::EditingStyle style, const IndexPath& ip) override
    {
        if (style != TableViewCell::EditingStyle::Delete)
            return;
        committed.append(ip);
        sections[ip.section].removeAt(ip.row);
        table->reloadData();
    }
};

// For example, numbered(3, "a") gives a0, a1, a2; tests compare cell texts against these strings.
QStringList numbered(int count, const QString& prefix = QStringLiteral("row "))
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << prefix + QString::number(i);
    return rows;
}

// The default size of 300 by 440 shows exactly ten 44-point rows. The reload comes after both
// source and delegate are set, so the first layout already has heights and cells.
void makeTable(TableView& table, Rows& rows, QSize size = QSize(300, 440))
{
    table.resize(size);
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.reloadData();
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
}

// Presses on target at the frame point mapped into target's coordinates, then moves over the frame
// in six equal steps. For example, going from y 284 to 184 moves about 17 points per step, so the
// table sees a drag, not a tap.
void slowDrag(QWidget* frame, QWidget* target, QPoint from, QPoint to)
{
    QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(frame, from));
    for (int i = 1; i <= 6; ++i)
        QTest::mouseMove(frame, from + (to - from) * i / 6);
    // The rest shows in the release's stamp too.
    QTest::qWait(160);
    // The release carries the 160 ms delay as well, so its timestamp also shows the pause after
    // the last move.
    QTest::mouseRelease(frame, Qt::LeftButton, {}, to, 160);
}

} // namespace

class TestTableView : public QObject {
    Q_OBJECT
private slots:
    // A time scale of 0 makes animations finish at once; cleanup sets 1.0 back for the next test.
    void init() { platform::setAnimationTimeScale(0); }
    void cleanup() { platform::setAnimationTimeScale(1.0); }

    void cellsAreReusedByIdentifier()
    {
        TableView table;
        Rows rows;
        rows.sections = { numbered(1000) };
        makeTable(table, rows);
        QCOMPARE(table.visibleCells().size(), 10);
        // 1000 rows of 44 give 44000 points of content. Steps of 37 land on offsets that split
        // rows, where up to eleven rows are partly in view.
        for (int y = 0; y <= 44000 - 440; y += 37) {
            table.setContentOffset(QPointF(0, y));
            // Only the rows in view have cells, each showing its own row
            // with the identifier of its kind.
            const QList<IndexPath> visible = table.indexPathsForVisibleRows();
            QVERIFY(visible.size() <= 11);
            for (const IndexPath& ip : visible) {
                TableViewCell* cell = table.cellForRowAtIndexPath(ip);
                QCOMPARE(cell->textLabel()->text(), QStringLiteral("row %1").arg(ip.row));
                QCOMPARE(cell->reuseIdentifier(), ip.row % 2 ? QStringLiteral("odd") : QStringLiteral("even"));
                QCOMPARE(cell->geometry(), QRect(0, ip.row * 44, 300, 44));
                QVERIFY(cell->isVisible());
            }
        }
        // Eleven rows in view split between the two kinds, so seven cells of each kind are the
        // most that may ever be built; the message prints both counts.
        QVERIFY2(rows.made.value("even") <= 7 && rows.made.value("odd") <= 7,
            qPrintable(QStringLiteral("%1 %2").arg(rows.made.value("even")).arg(rows.made.value("odd"))));
        // Every cell built is still a child of the content view, so none was deleted or built
        // outside the data source.
        QCOMPARE(table.contentView()->findChildren<TableViewCell*>().size(),
            rows.made.value("even") + rows.made.value("odd"));
    }

    void rowAndHeaderHeightsAreHonoured()
    {
        TableView table;
        Rows rows;
        rows.sections = { numbered(5, "a"), numbered(3, "b") };
        rows.titles = { "A", "B" };
        // Heights cycle 20, 30, 40 by row index, and each titled section has a 22-point header.
        rows.height = [](const IndexPath& ip) { return 20.0 + 10 * (ip.row % 3); };
        makeTable(table, rows, QSize(300, 600));
        // Section A: header 22, rows 20 30 40 20 30; section B: header 22, rows 20 30 40.
        QCOMPARE(table.rectForRowAtIndexPath(IndexPath(0, 0)), QRectF(0, 22, 300, 20));
        // Row 2 of A starts after the header and rows 0 and 1: 22 + 20 + 30 = 72.
        QCOMPARE(table.rectForRowAtIndexPath(IndexPath(0, 2)), QRectF(0, 72, 300, 40));
        // B's header follows all of A: 22 + 20 + 30 + 40 + 20 + 30 = 162.
        QCOMPARE(table.rectForHeaderInSection(1), QRectF(0, 162, 300, 22));
        // Row 2 of B starts at 162 + 22 + 20 + 30 = 234 and is 40 high, so content ends at 274.
        QCOMPARE(table.rectForRowAtIndexPath(IndexPath(1, 2)), QRectF(0, 234, 300, 40));
        QCOMPARE(table.contentSize().height(), 274.0);
        QCOMPARE(table.cellForRowAtIndexPath(IndexPath(1, 1))->geometry(), QRect(0, 204, 300, 30));
        // Row 2 of A spans 72 to 112, so y 111 is inside it and y 112 is already row 3; a row
        // excludes its bottom edge.
        QCOMPARE(table.indexPathForRowAtPoint(QPointF(10, 111)), IndexPath(0, 2));
        QCOMPARE(table.indexPathForRowAtPoint(QPointF(10, 112)), IndexPath(0, 3));
        // y 170 lies inside B's header, which spans 162 to 184.
        QVERIFY(!table.indexPathForRowAtPoint(QPointF(10, 170)).isValid()); // on a header

        // A table header view comes first and the rows follow its height.
        auto* header = new QWidget;
        header->resize(300, 100);
        table.setTableHeaderView(header);
        QCOMPARE(table.rectForRowAtIndexPath(IndexPath(0, 0)), QRectF(0, 122, 300, 20));
        // Resizing the header with no reload still moves the cells: 50 + 22 = 72, and the content
        // grows to 274 + 50 = 324.
        header->resize(300, 50);
        QCOMPARE(table.cellForRowAtIndexPath(IndexPath(0, 0))->y(), 72);
        QCOMPARE(table.contentSize().height(), 324.0);
    }

    void sectionHeaderStaysOnTopWhileItsSectionPasses()
    {
        TableView table;
        Rows rows;
        rows.sections = { numbered(20, "a"), numbered(20, "b") };
        rows.titles = { "A", "B" };
        makeTable(table, rows);
        // Finds a header as a direct Label child of the content view whose text is the section's
        // title, or returns an empty rect.
        auto headerAt = [&](int section) {
            for (QWidget* w : table.contentView()->findChildren<platform::Label*>(Qt::FindDirectChildrenOnly)) {
                if (static_cast<platform::Label*>(w)->text() == rows.titles[section])
                    return w->geometry();
            }
            return QRect();
        };
        // At offset 300, A's header, laid out at 0, is held at the top edge of the view.
        table.setContentOffset(QPointF(0, 300));
        QCOMPARE(headerAt(0).y(), 300);
        // Near its end the header is pushed up by the next one.
        const int sectionEnd = 22 + 20 * 44;
        // At offset 892, A's header would overlap B's header at 902, so it sits just above it, at
        // 880.
        table.setContentOffset(QPointF(0, sectionEnd - 10));
        QCOMPARE(headerAt(0).y(), sectionEnd - 22);
        QCOMPARE(headerAt(1).y(), sectionEnd);
    }

    void tapSelectsButNotOnButtonsOrDrags()
    {
        TableView table;
        Rows rows;
        rows.sections = { numbered(30) };
        rows.withButton = true;
        makeTable(table, rows);
        TableViewCell* cell = table.cellForRowAtIndexPath(IndexPath(0, 3));
        // The tap lands at x 50, clear of the button at x 200, so row 3 is selected and the
        // delegate hears it once.
        PERSON_TAP_AT(cell->contentView(), QPoint(50, 20));
        QCOMPARE(rows.selected, QList<IndexPath> { IndexPath(0, 3) });
        QVERIFY(cell->isSelected());
        QCOMPARE(table.indexPathForSelectedRow(), IndexPath(0, 3));

        auto* button = table.cellForRowAtIndexPath(IndexPath(0, 4))->findChild<QPushButton*>("rowButton");
        QSignalSpy clicked(button, &QPushButton::clicked);
        // A tap on row 4's button clicks it and leaves the selection list unchanged.
        PERSON_TAP(button);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(rows.selected.size(), 1);

        // Dragging row 6 up by 100 points scrolls the list by 100 and selects nothing.
        slowDrag(&table, table.cellForRowAtIndexPath(IndexPath(0, 6))->contentView(),
            QPoint(50, 6 * 44 + 20), QPoint(50, 6 * 44 - 80));
        QCOMPARE(rows.selected.size(), 1);
        QCOMPARE(table.contentOffset(), QPointF(0, 100));

        table.deselectRowAtIndexPath(IndexPath(0, 3), true);
        QVERIFY(!cell->isSelected());
        QVERIFY(!table.indexPathForSelectedRow().isValid());
    }

    // A list that reloads while a finger is on one of its rows (a download's
    // progress does that many times a second) must not drop the tap: the
    // row keeps its cell, the press its button.
    void aPressOutlivesAReload_data()
    {
        QTest::addColumn<bool>("wholeList");
        QTest::newRow("whole list") << true;
        QTest::newRow("that row") << false;
    }

    void aPressOutlivesAReload()
    {
        QFETCH(bool, wholeList);
        TableView table;
        Rows rows;
        rows.sections = { numbered(30) };
        rows.withButton = true;
        makeTable(table, rows);
        auto* button = table.cellForRowAtIndexPath(IndexPath(0, 4))->findChild<QPushButton*>("rowButton");
        QSignalSpy clicked(button, &QPushButton::clicked);
        const QPoint centre(button->width() / 2, button->height() / 2);
        // The press is held on row 4's button while the row's text changes and the table reloads,
        // either the whole list or that row only.
        QVERIFY(person::press(button, centre));
        rows.sections[0][4] = QStringLiteral("row 4, updated");
        if (wholeList)
            table.reloadData();
        else
            table.reloadRowsAtIndexPaths({ IndexPath(0, 4) });
        // The button still shows, so the cell holding the press stayed with row 4 and was not
        // swapped out.
        QVERIFY(button->isVisible());
        person::release(button, centre);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(table.cellForRowAtIndexPath(IndexPath(0, 4))->textLabel()->text(), QStringLiteral("row 4, updated"));
        // No cell left over from the reload, none on show twice.
        QCOMPARE(table.visibleCells().size(), 10);
        // visibleCells is what the table counts as on show. This loop counts the visible cell
        // widgets among all children, and both counts must be ten.
        int shown = 0;
        for (TableViewCell* cell : table.contentView()->findChildren<TableViewCell*>())
            shown += cell->isVisible() ? 1 : 0;
        QCOMPARE(shown, 10);
    }

    void swipeToDeleteCallsTheDataSource()
    {
        TableView table;
        Rows rows;
        rows.sections = { numbered(5) };
        makeTable(table, rows);
        // Row 0 cannot be edited: no button.
        TableViewCell* first = table.cellForRowAtIndexPath(IndexPath(0, 0));
        // A leftward drag of 100 points with 4 points of drift is a swipe; row 0 cannot be edited,
        // so no delete button appears.
        slowDrag(&table, first->contentView(), QPoint(250, 20), QPoint(150, 24));
        QVERIFY(!first->isShowingDeleteButton());

        TableViewCell* cell = table.cellForRowAtIndexPath(IndexPath(0, 2));
        // The same swipe on row 2 shows its delete button, without scrolling the list or selecting
        // the row.
        slowDrag(&table, cell->contentView(), QPoint(250, 2 * 44 + 20), QPoint(150, 2 * 44 + 24));
        QCOMPARE(table.contentOffset(), QPointF(0, 0)); // a swipe does not scroll
        QVERIFY(cell->isShowingDeleteButton());
        QCOMPARE(cell->deleteButton()->text(), QStringLiteral("删除"));
        QCOMPARE(table.indexPathShowingDeleteButton(), IndexPath(0, 2));
        QVERIFY(rows.selected.isEmpty());

        // A touch elsewhere puts the row back without selecting anything.
        PERSON_TAP(table.cellForRowAtIndexPath(IndexPath(0, 4))->contentView());
        QVERIFY(!cell->isShowingDeleteButton());
        QVERIFY(rows.selected.isEmpty());

        slowDrag(&table, cell->contentView(), QPoint(250, 2 * 44 + 20), QPoint(150, 2 * 44 + 24));
        QVERIFY(cell->isShowingDeleteButton());
        // The tap calls commitEditingStyle for row 2. The model drops that row and reloads, so row
        // 3's text now sits at index 2 and no row shows a button.
        PERSON_TAP(cell->deleteButton());
        QCOMPARE(rows.committed, QList<IndexPath> { IndexPath(0, 2) });
        QCOMPARE(table.numberOfRowsInSection(0), 4);
        QCOMPARE(table.cellForRowAtIndexPath(IndexPath(0, 2))->textLabel()->text(), QStringLiteral("row 3"));
        QVERIFY(!table.indexPathShowingDeleteButton().isValid());
    }

    void reloadKeepsTheOffsetWhenPossible()
    {
        TableView table;
        Rows rows;
        rows.sections = { numbered(100) };
        makeTable(table, rows);
        table.setContentOffset(QPointF(0, 2000));
        rows.sections[0][50] = QStringLiteral("changed");
        table.reloadData();
        // 100 rows allow offsets up to 4400 − 440 = 3960, so 2000 survives the reload.
        QCOMPARE(table.contentOffset(), QPointF(0, 2000));
        QCOMPARE(table.cellForRowAtIndexPath(IndexPath(0, 50))->textLabel()->text(), QStringLiteral("changed"));

        rows.sections = { numbered(50) };
        table.reloadData();
        // With 50 rows the largest offset is 2200 − 440 = 1760, so 2000 is clamped there and row
        // 49 becomes the last row in view.
        QCOMPARE(table.contentOffset(), QPointF(0, 50 * 44 - 440));
        QCOMPARE(table.indexPathsForVisibleRows().last(), IndexPath(0, 49));

        rows.sections = { {} };
        table.reloadData();
        // Without rows there is nothing to scroll: the offset returns to 0 and no cell is on show.
        QCOMPARE(table.contentOffset(), QPointF(0, 0));
        QVERIFY(table.visibleCells().isEmpty());
    }

    void scrollToRowPlacesIt()
    {
        TableView table;
        Rows rows;
        rows.sections = { numbered(100) };
        makeTable(table, rows);
        table.scrollToRowAtIndexPath(IndexPath(0, 30), TableView::ScrollPosition::Top, false);
        // Top puts row 30 at the top edge: 30 × 44 = 1320.
        QCOMPARE(table.contentOffset(), QPointF(0, 30 * 44));
        table.scrollToRowAtIndexPath(IndexPath(0, 99), TableView::ScrollPosition::Top, false);
        // Row 99 cannot reach the top edge, so the offset stops at the end of content: 4400 − 440
        // = 3960.
        QCOMPARE(table.contentOffset(), QPointF(0, 100 * 44 - 440));
        table.scrollToRowAtIndexPath(IndexPath(0, 10), TableView::ScrollPosition::None, false);
        // From 3960, row 10 at 440 lies above the view; with None the table brings it just into
        // view, which is at the top edge, 440.
        QCOMPARE(table.contentOffset(), QPointF(0, 10 * 44));
    }
};

QTEST_MAIN(TestTableView)
#include "tst_tableview.moc"
