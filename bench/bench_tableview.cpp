// Scrolling a long table: how long one offset step takes when only the
// rows in view are laid out and cells are reused. Run with
// QT_QPA_PLATFORM=offscreen build/bench/bench_tableview.
#include "platform/Label.h"
#include "platform/TableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

using platform::IndexPath;
using platform::TableView;
using platform::TableViewCell;

namespace {

// One object serves as both data source and delegate. made counts only newly built cells, which
// shows how much reuse saved.
class Rows : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    int count = 100000;
    int made = 0;
    int numberOfRowsInSection(TableView*, int) override { return count; }
    TableViewCell* cellForRowAtIndexPath(TableView* table, const IndexPath& ip) override
    {
        // A new cell is built only when no free "row" cell can be dequeued.
        TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell) {
            cell = new TableViewCell(QStringLiteral("row"));
            ++made;
        }
        cell->textLabel()->setText(QStringLiteral("第 %1 行").arg(ip.row));
        return cell;
    }
    // Row heights cycle through 40, 60 and 80; row 4 gives 4 % 3 = 1, so 60.
    qreal heightForRowAtIndexPath(TableView*, const IndexPath& ip) override { return 40 + ip.row % 3 * 20; }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    Rows rows;
    TableView table;
    table.resize(768, 1024);
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.show();

    QElapsedTimer timer;
    timer.start();
    table.reloadData();
    out << "reloadData, " << rows.count << " rows: " << timer.nsecsElapsed() / 1e6 << " ms\n";

    const int steps = 20000;
    // end is the largest offset, the content height minus the view height, so the last step shows
    // the bottom rows.
    const qreal end = table.contentSize().height() - table.height();
    timer.restart();
    // The loop visits steps + 1 offsets from 0 to end inclusive, which is why the time per step
    // divides by steps + 1.
    for (int i = 0; i <= steps; ++i)
        table.setContentOffset(QPointF(0, end * i / steps));
    const double perStep = timer.nsecsElapsed() / 1e3 / (steps + 1);
    out << "scroll step (" << int(end / steps) << " points): " << perStep << " us\n";
    out << "cells made: " << rows.made << "\n";

    timer.restart();
    for (int i = 0; i < 200; ++i) {
        // The view jumps between the top and the bottom. processEvents lets the queued painting
        // run, so painting is part of the timing.
        table.setContentOffset(QPointF(0, (i % 2) ? end : 0));
        app.processEvents();
    }
    out << "jump end to end with painting: " << timer.nsecsElapsed() / 1e6 / 200 << " ms\n";
    return 0;
}
